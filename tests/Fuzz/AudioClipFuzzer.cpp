// Fuzz target: an audio clip's stored form and what the runtime does with it above the kit's
// decoders: the clip's sound made from what it read, its samples read and written through
// GetData and SetData, a source playing it while the mixer runs, the samples read again and
// the clip reloaded under the playing source, a one-shot, and the source's updates that drop
// the channels that finished.
// Input:
//   byte 0: the steps, one bit each: 0 write samples, 1 read samples before playing, 2 play on a
//           source and mix, 3 read while it plays, 4 reload the clip while it plays, 5 a one-shot,
//           6 the 3D update after the mix, 7 stop before the reload;
//   byte 1: the frames of each sample access (4 × its low 6 bits, 1 for 0) and, in its top two
//           bits, the offset's share of the clip's length;
//   byte 2: bit 0 the mixer runs on its own from the play to the update (as with an output
//           device), so the reads, writes, one-shot and reload meet a mix in progress;
//   the clip's stream (its stored form: name, "m_Format", "m_Type", "m_3D", "m_UseHardware",
//   "m_Stream", "m_AudioData").
// Checks: a sample access touches no float past the frames × channels it was given (the arrays
// carry guards); a clip with a sound has 1..8 channels and a frequency above 0; after the update
// every one-shot the source keeps still plays, and its main channel is valid or forgotten.
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/FMOD/AudioKit.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr float kGuardValue = 1234.5f;
constexpr size_t kGuardFloats = 64;

AudioManager* g_Manager = nullptr;
AudioSource* g_Source = nullptr;

template<class T>
T& AddTo(GameObject& object)
{
    std::string error;
    Component* component = AddComponentChecked(object, T::kClassID, nullptr, &error);
    if (component == nullptr)
    {
        std::fprintf(stderr, "fuzz_audio_clip: %s\n", error.c_str());
        std::abort();
    }
    return *static_cast<T*>(component);
}

// Reads or writes `frames` frames at `offset` through an array with guards after it.
void Access(AudioClip& clip, bool write, int frames, int offset)
{
    const int channels = clip.GetChannels();
    if (channels <= 0)
        return;
    const size_t used = size_t(frames) * size_t(channels);
    std::vector<float> array(used + kGuardFloats, kGuardValue);
    for (size_t i = 0; i < used; ++i)
        array[i] = float(int(i % 17) - 8) / 8.0f;
    if (write)
        clip.SetData(array.data(), frames, offset);
    else
        clip.GetData(array.data(), frames, offset);
    for (size_t i = used; i < array.size(); ++i)
        MIREL_FUZZ_CHECK(array[i] == kGuardValue, "%s of %d frame(s) x %d channel(s) at %d wrote float %zu", write ? "SetData" : "GetData",
                         frames, channels, offset, i);
}

void CheckShape(AudioClip& clip)
{
    if (clip.GetSound() == nullptr)
        return;
    MIREL_FUZZ_CHECK(clip.GetChannels() >= 1 && clip.GetChannels() <= 8 && clip.GetFrequency() > 0, "channels %d frequency %d",
                     clip.GetChannels(), clip.GetFrequency());
}

void Mix(unsigned frames)
{
    g_Manager->Update();
    g_Manager->GetFMODSystem()->mixFrames(frames);
}

// Mixes block after block on a thread of its own until stopped.
class FreeMixer
{
public:
    explicit FreeMixer(bool run)
    {
        if (run)
            m_Thread = std::thread([this] {
                for (int blocks = 0; !m_Stop.load(std::memory_order_relaxed) && blocks < 64; ++blocks)
                    g_Manager->GetFMODSystem()->mixFrames(256);
            });
    }
    ~FreeMixer() { Stop(); }
    void Stop()
    {
        m_Stop.store(true, std::memory_order_relaxed);
        if (m_Thread.joinable())
            m_Thread.join();
    }

private:
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // No output device: the kit mixes on its silent output, on the manual clock.
    setenv("SDL_AUDIODRIVER", "mirel-no-driver", 1);
    InitializeEngineClassesOnce();
    InheritMessageHandlersOnce();
    if (GetTimeManagerPtr() == nullptr)
        SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
    AudioManager::SetOutputOptions(nullptr, true);
    g_Manager = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
    g_Manager->Reset();
    SetGameManager(kAudioManagerSlot, g_Manager);
    g_Manager->AfterLoad(kAfterLoadFromDisk);
    if (g_Manager->GetFMODSystem() == nullptr)
    {
        std::fprintf(stderr, "fuzz_audio_clip: the audio kit did not start: %s\n", g_Manager->GetLastError().c_str());
        std::abort();
    }
    GameObject& ears = CreateGameObject("Ears", "Transform", nullptr);
    AddTo<AudioListener>(ears);
    GameObject& object = CreateGameObject("Source", "Transform", nullptr);
    object.QueryComponent<Transform>()->SetPosition(Vector3f(3.0f, 0.0f, 4.0f));
    g_Source = &AddTo<AudioSource>(object);
    g_Source->SetPlayOnAwake(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t steps = data[0];
    const bool freeMixer = (data[2] & 1) != 0;
    const int frames = data[1] & 0x3F ? (data[1] & 0x3F) * 4 : 1;
    const int offsetShare = data[1] >> 6;   // 0, 1/3, 2/3 or all of the clip's length

    AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(ClassID(AudioClip), 0, kMemBaseObject, kCreateObjectDefault));
    clip->Reset();
    dynamic_array<uint8_t> stream(kMemDynamicArray);
    stream.assign(data + 3, data + size);
    ReadObjectFromVector(*clip, stream, 0);
    clip->AfterLoad(kAfterLoadFromDisk);
    CheckShape(*clip);
    const int offset = clip->GetSampleCount() / 3 * offsetShare;

    if (steps & 0x01)
        Access(*clip, true, frames, offset);
    if (steps & 0x02)
        Access(*clip, false, frames, offset);
    if (steps & 0x04)
    {
        g_Source->SetAudioClip(clip);
        g_Source->SetLoop((steps & 0x40) != 0);
        g_Source->Play();
        Mix(512);
        FreeMixer mixer(freeMixer);
        if (steps & 0x20)
            g_Source->PlayOneShot(*clip, 0.5f);
        if (steps & 0x08)
            Access(*clip, false, frames, offset);
        if (steps & 0x80)
            g_Source->Stop();
        if (steps & 0x10)
        {
            clip->ReloadFromDisk();
            CheckShape(*clip);
        }
        mixer.Stop();
        Mix(512);
        if (steps & 0x40)
            g_Source->UpdateChannels();
        for (const AudioSource::OneShot* oneShot : g_Source->GetOneShots())
        {
            bool playing = false;
            FMOD::Channel channel = oneShot->channel;
            MIREL_FUZZ_CHECK(!(steps & 0x40) || (channel.isPlaying(&playing) == FMOD::kOK && playing),
                             "the update kept a one-shot that does not play");
        }
        if (steps & 0x40)
        {
            bool paused = false;
            FMOD::Channel channel = g_Source->GetChannel();
            MIREL_FUZZ_CHECK(!channel || channel.getPaused(&paused) == FMOD::kOK,
                             "the update kept a main channel that is gone");
        }
        if (steps & 0x08)
            Access(*clip, true, frames, offset);
        g_Source->Stop();
        g_Source->SetAudioClip(nullptr);
    }
    DeleteObjectWithLabel(clip);
    return 0;
}
