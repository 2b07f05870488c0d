/*
 * Gives each audio test a fresh manager, put in the global manager table before its AfterLoad sets
 * up the kit. Tests build a scene through the Make functions, which record the root objects and
 * clips for the clean-up, and then move the clock themselves with Mix(). CaptureMix() puts a
 * pass-through unit on the master group, whose callback fills the fixture's single MixCapture
 * under its lock. TearDown works from the users towards what they use: objects, capture unit,
 * clips and finally the manager that owns the kit.
 */
#pragma once
// An audio manager on the kit's manual clock in slot 3 and a time manager in slot 0, game
// objects with sources and listeners made in code, clips of given samples, and a capture of the
// final mix (a DSP on the master group that records what passes through it).
#include "Platform/FMOD/AudioKit.h"
#include "Platform/FMOD/Internal/AudioKitLocal.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Platform/FMOD/AudioFixtures.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace AudioSourceTest
{
// The clips' sample rate, not the mixer's. The manager tests advance the mix by 0.5 s and read
// 22050 clock ticks, so the output runs at 44100 and one clip frame lasts two mixed frames.
constexpr int kRate = 22050;

// Records the interleaved mix that reaches the master group's units, block after block.
struct MixCapture
{
    // Guards the samples between the mixing callback and the test that clears or reads them.
    std::mutex lock;
    std::vector<float> samples;
    // Taken from each block received; dividing a sample's index by it gives the frame.
    int channels = 2;
    static FMOD::Result Read(FMOD::DSPState* state, float* in, float* out, unsigned length, int inChannels, int)
    {
        // The kit calls a plain function, so the capture to fill travels as the unit's user data.
        void* data = nullptr;
        state->instance->getUserData(&data);
        MixCapture& capture = *static_cast<MixCapture*>(data);
        std::lock_guard<std::mutex> guard(capture.lock);
        capture.channels = inChannels;
        capture.samples.insert(capture.samples.end(), in, in + size_t(length) * size_t(inChannels));
        // The input is passed on unchanged, so recording does not alter what the mix sounds like.
        std::copy(in, in + size_t(length) * size_t(inChannels), out);
        return FMOD::kOK;
    }
};

class AudioFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        // The time manager is made only when the slot is empty and is not removed by TearDown, so
        // its time carries over between tests. A test that depends on the step must call
        // ResetTime() first.
        if (GetTimeManagerPtr() == nullptr)
            SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
        AudioManager::SetOutputOptions(nullptr, true);
        m_Manager = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->Reset();
        SetGameManager(kAudioManagerSlot, m_Manager);
        m_Manager->AfterLoad(kAfterLoadFromDisk);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObjectHierarchy(**it);
        m_Objects.clear();
        if (m_CaptureDSP != nullptr)
            m_CaptureDSP->release();
        m_CaptureDSP = nullptr;
        for (Object* clip : m_Clips)
            DeleteObjectWithLabel(clip);
        m_Clips.clear();
        // The slot is emptied before the manager is deleted, so the table does not point at a dead
        // object.
        SetGameManager(kAudioManagerSlot, nullptr);
        DeleteObjectWithLabel(m_Manager);
        AudioManager::SetOutputOptions(nullptr, false);
    }

    AudioManager& Manager() { return *m_Manager; }
    FMOD::System& Kit() { return *m_Manager->GetFMODSystem(); }

    GameObject& MakeObject(const char* name, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f), GameObject* parent = nullptr)
    {
        GameObject& object = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = *object.QueryComponent<Transform>();
        // The parent is attached first, so attaching can no longer shift the position set after
        // it.
        if (parent != nullptr)
            transform.SetParent(parent->QueryComponent<Transform>());
        transform.SetPosition(position);
        // Only roots are recorded. Destroying a root takes its children along, so a recorded child
        // would be destroyed twice.
        if (parent == nullptr)
            m_Objects.push_back(&object);
        return object;
    }
    template<class T>
    T& Add(GameObject& object)
    {
        std::string error;
        Component* component = AddComponentChecked(object, T::kClassID, nullptr, &error);
        // The ASSERT macros return without a value, which does not compile in a function returning
        // a reference; hence EXPECT with the error text.
        EXPECT_NE(component, nullptr) << error;
        return *static_cast<T*>(component);
    }
    // A source that does not start by itself.
    AudioSource& MakeSource(GameObject& object)
    {
        AudioSource& source = Add<AudioSource>(object);
        source.SetPlayOnAwake(false);
        return source;
    }
    // A clip of the samples (mono 16-bit WAV at kRate), decoded at load.
    AudioClip& MakeClip(const std::vector<float>& samples, bool is3D, int channels = 1)
    {
        Object* object = CreateObjectOfClass(ClassID(AudioClip), 0, kMemBaseObject, kCreateObjectDefault);
        object->Reset();
        // Recorded before loading, so TearDown deletes the clip even when the load fails.
        m_Clips.push_back(object);
        AudioClip& clip = *static_cast<AudioClip*>(object);
        const std::vector<uint8_t> image = AudioFixtures::Wav(samples, channels, kRate, 16);
        clip.SetAudioData(image.data(), image.size(), FMOD::kSoundTypeWAV, 0, is3D, 0);
        EXPECT_TRUE(clip.LoadSound()) << Manager().GetLastError();
        return clip;
    }
    AudioClip& ToneClip(bool is3D) { return MakeClip(AudioFixtures::Sine(kRate, 1, kRate, 440.0f), is3D); }
    // Every sample the same value: the first sample of the clip is not 0.
    AudioClip& ConstantClip(float value, int frames, bool is3D) { return MakeClip(std::vector<float>(size_t(frames), value), is3D); }

    // Starts recording the final mix.
    MixCapture& CaptureMix()
    {
        // Call this at most once in a test: there is one m_CaptureDSP for TearDown to release, and
        // a second call would overwrite it.
        FMOD::DSPDescription description;
        description.read = &MixCapture::Read;
        description.userData = &m_Capture;
        EXPECT_EQ(Kit().createDSP(&description, &m_CaptureDSP), FMOD::kOK);
        EXPECT_EQ(Manager().GetMasterGroup()->addDSP(m_CaptureDSP), FMOD::kOK);
        return m_Capture;
    }
    // A failed ASSERT leaves only this helper; the calling test goes on.
    void Mix(unsigned frames) { ASSERT_EQ(Kit().mixFrames(frames), FMOD::kOK); }
    uint64_t Clock()
    {
        unsigned high = 0, low = 0;
        Kit().getDSPClock(&high, &low);
        return (uint64_t(high) << 32) | low;
    }
    // The kit's record of a channel (null when it finished).
    FMOD::Voice* VoiceOf(FMOD::Channel channel)
    {
        // Mirrors the memory of FMOD::Channel to get at its parts. The assertion compares sizes
        // only, so a new field order in Channel has to be repeated here.
        struct Peek
        {
            FMOD::System* system;
            uint32_t index, generation;
        };
        static_assert(sizeof(Peek) == sizeof(FMOD::Channel));
        Peek peek;
        std::memcpy(&peek, &channel, sizeof(peek));
        return peek.system == nullptr ? nullptr : FMOD::FindVoice(peek.system, peek.index, peek.generation);
    }
    FMOD::System::State& KitState() { return *Kit().GetState(); }

    AudioManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Clips;
    FMOD::DSP* m_CaptureDSP = nullptr;
    MixCapture m_Capture;
};
} // namespace AudioSourceTest
