// Fuzz target: the stored forms of the audio source (settings and its three curves) and of the
// audio manager, then their use after reading. A source read onto a playing GameObject runs its
// consistency check and after-load, plays a clip (and a one-shot), is updated in 3D against a
// listener and answers the mixer's rolloff; a manager read in place of the running one runs its
// after-load (a changed speaker mode rebuilds the kit and reloads the clip), then plays.
// Input:
//   byte 0: bit 0 the manager's stream (else the source's); bit 1 a one-shot as well; bits 2-3
//           the listener's distance (0, 1, 40 or 1000 units);
//   the object's stream (a source's without its "m_GameObject", as data copied onto a component).
// Checks: after its consistency check a source's settings are in their ranges and its curves
// have keys; every rolloff gain, from the main thread or the mixer's callback, lies in [0, 1];
// after a manager input the start settings are read back and the kit plays the clip again.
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
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Platform/FMOD/AudioFixtures.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace
{
AudioManager* g_Manager = nullptr;
AudioSource* g_Source = nullptr;
GameObject* g_Ears = nullptr;
AudioClip* g_Clip = nullptr;
std::vector<uint8_t> g_ClipImage;
dynamic_array<uint8_t>* g_ManagerStart = nullptr;
dynamic_array<uint8_t>* g_SourceStart = nullptr;

template<class T>
T& AddTo(GameObject& object)
{
    std::string error;
    Component* component = AddComponentChecked(object, T::kClassID, nullptr, &error);
    if (component == nullptr)
    {
        std::fprintf(stderr, "fuzz_audio_settings: %s\n", error.c_str());
        std::abort();
    }
    return *static_cast<T*>(component);
}

// The clip the source plays: a short 3D tone decoded at load (made again after a kit rebuild
// dropped its sound, since its image is freed once decoded).
bool LoadClip()
{
    g_Clip->SetAudioData(g_ClipImage.data(), g_ClipImage.size(), FMOD::kSoundTypeWAV, 0, true, AudioClip::kDecompressOnLoad);
    return g_Clip->LoadSound();
}

void CheckGain(float gain, float distance, const char* from)
{
    MIREL_FUZZ_CHECK(gain >= 0.0f && gain <= 1.0f, "%s gain %g at distance %g (mode %d, min %g, max %g)", from, gain, distance,
                     g_Source->GetRolloffMode(), g_Source->GetMinDistance(), g_Source->GetMaxDistance());
}

void CheckSourceSettings(AudioSource& source)
{
    MIREL_FUZZ_CHECK(source.GetVolume() >= 0.0f && source.GetVolume() <= 1.0f, "volume %g", source.GetVolume());
    MIREL_FUZZ_CHECK(source.GetPriority() >= 0 && source.GetPriority() <= 255, "priority %d", source.GetPriority());
    MIREL_FUZZ_CHECK(source.GetPitch() >= -3.0f && source.GetPitch() <= 3.0f, "pitch %g", source.GetPitch());
    MIREL_FUZZ_CHECK(source.GetDopplerLevel() >= 0.0f && source.GetDopplerLevel() <= 5.0f, "Doppler level %g", source.GetDopplerLevel());
    MIREL_FUZZ_CHECK(source.GetMinDistance() >= 0.0f && source.GetMaxDistance() >= source.GetMinDistance(), "distances %g, %g",
                     source.GetMinDistance(), source.GetMaxDistance());
    AnimationCurve* curves[] = {&source.GetRolloffCustomCurve(), &source.GetPanLevelCustomCurve(), &source.GetSpreadCustomCurve()};
    for (AnimationCurve* curve : curves)
    {
        MIREL_FUZZ_CHECK(curve->GetKeyCount() > 0, "a curve without keys after the consistency check");
        if (curve->GetKeyCount() == 1)
            MIREL_FUZZ_CHECK(curve->GetKey(0).value >= 0.0f && curve->GetKey(0).value <= 1.0f, "a single key of value %g", curve->GetKey(0).value);
    }
}

void Mix(unsigned frames)
{
    g_Manager->Update();
    g_Manager->GetFMODSystem()->mixFrames(frames);
}

void PlayAndUpdate(bool oneShot)
{
    if (g_Clip->GetSound() == nullptr && !LoadClip())
        return;
    g_Source->SetAudioClip(g_Clip);
    g_Source->Play();
    if (oneShot)
        g_Source->PlayOneShot(*g_Clip, 0.75f);
    Mix(256);
    g_Source->UpdateChannels();
    Mix(256);
    const float inf = std::numeric_limits<float>::infinity();
    const float max = g_Source->GetMaxDistance(), min = g_Source->GetMinDistance();
    const float distances[] = {0.0f, 0.5f, min, (min + max) / 2, max, 2 * max, 1e30f, inf, std::numeric_limits<float>::quiet_NaN()};
    const FMOD::Channel channel = g_Source->GetChannel();
    for (float d : distances)
    {
        CheckGain(g_Source->CalculateRolloff(d), d, "main thread");
        if (channel)
            CheckGain(AudioSource::RolloffCallback(channel, d), d, "callback");
    }
    g_Source->Stop();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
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
        std::fprintf(stderr, "fuzz_audio_settings: the audio kit did not start: %s\n", g_Manager->GetLastError().c_str());
        std::abort();
    }
    g_ManagerStart = new dynamic_array<uint8_t>(kMemDynamicArray);
    WriteObjectToVector(*g_Manager, *g_ManagerStart, 0);

    g_Ears = &CreateGameObject("Ears", "Transform", nullptr);
    AddTo<AudioListener>(*g_Ears);
    GameObject& object = CreateGameObject("Source", "Transform", nullptr);
    g_Source = &AddTo<AudioSource>(object);
    g_Source->SetPlayOnAwake(false);
    g_SourceStart = new dynamic_array<uint8_t>(kMemDynamicArray);
    WriteObjectToVector(*g_Source, *g_SourceStart, kTransferCopySerializedData);

    g_ClipImage = AudioFixtures::Wav(AudioFixtures::Sine(2048, 1, 22050, 440.0f), 1, 22050, 16);
    g_Clip = static_cast<AudioClip*>(CreateObjectOfClass(ClassID(AudioClip), 0, kMemBaseObject, kCreateObjectDefault));
    g_Clip->Reset();
    if (!LoadClip())
    {
        std::fprintf(stderr, "fuzz_audio_settings: the clip did not load: %s\n", g_Manager->GetLastError().c_str());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool manager = (data[0] & 1) != 0;
    const bool oneShot = (data[0] & 2) != 0;
    static const float kListenerDistances[] = {0.0f, 1.0f, 40.0f, 1000.0f};
    g_Ears->QueryComponent<Transform>()->SetPosition(Vector3f(kListenerDistances[(data[0] >> 2) & 3], 0.0f, 0.0f));
    dynamic_array<uint8_t> stream(kMemDynamicArray);
    stream.assign(data + 1, data + size);

    if (manager)
    {
        ReadObjectFromVector(*g_Manager, stream, 0);
        g_Manager->CheckConsistency();
        g_Manager->AfterLoad(kAfterLoadFromDisk);
        PlayAndUpdate(oneShot);
        // Back to the start settings; a kit a bad setting left without its set-up is made again.
        ReadObjectFromVector(*g_Manager, *g_ManagerStart, 0);
        g_Manager->AfterLoad(kAfterLoadFromDisk);
        if (g_Manager->GetMasterGroup() == nullptr)
            g_Manager->ReloadFMODSounds();
        MIREL_FUZZ_CHECK(g_Manager->GetMasterGroup() != nullptr, "the kit did not start again with the start settings: %s",
                         g_Manager->GetLastError().c_str());
        MIREL_FUZZ_CHECK(g_Clip->GetSound() != nullptr || LoadClip(), "the clip does not load on the restarted kit: %s", g_Manager->GetLastError().c_str());
        return 0;
    }

    ReadObjectFromVector(*g_Source, stream, kTransferCopySerializedData);
    g_Source->CheckConsistency();
    g_Source->AfterLoad(kAfterLoadFromDisk);
    CheckSourceSettings(*g_Source);
    g_Source->SetEnabled(true);
    PlayAndUpdate(oneShot);
    ReadObjectFromVector(*g_Source, *g_SourceStart, kTransferCopySerializedData);
    g_Source->CheckConsistency();
    g_Source->AfterLoad(kAfterLoadFromDisk);
    return 0;
}
