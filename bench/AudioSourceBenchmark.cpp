// 64 playing 3D sources through the audio system: each iteration is one frame of
// AudioManager::Update (every source's 3D update of its channel, the listener, the scheduled
// list) and the kit's mix of 1024 frames (with the rolloff callback per source and block),
// against a plain loop that mixes the same decoded samples with a 1/distance gain and a
// constant-power pan into a stereo buffer, in the same run. Real time: the kit mixes on its own
// thread while the caller waits. Goal: the audio system <= 3x the plain loop.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "bench/SideBySideCases.h"
#include "tests/Platform/FMOD/AudioFixtures.h"

#include "Platform/FMOD/AudioKit.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr int kSources = 64;
constexpr int kRate = 44100;
constexpr unsigned kBlock = 1024;

std::vector<float> SourceSamples(int i)
{
    return AudioFixtures::Sine(kRate, 1, kRate, 110.0f + 17.0f * float(i), 0.01f);
}

Vector3f SourcePosition(int i)
{
    const float angle = 6.2831853f * float(i) / float(kSources);
    const float distance = 1.0f + float(i % 8);
    return Vector3f(std::sin(angle) * distance, 0.0f, std::cos(angle) * distance);
}

struct Engine
{
    AudioManager* manager = nullptr;
    std::vector<GameObject*> objects;
    std::vector<Object*> clips;

    Engine()
    {
        InitializeEngine();
        Object::InitializeInstanceIDCounter();
        if (GetTimeManagerPtr() == nullptr)
            SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
        AudioManager::SetOutputOptions(nullptr, true);
        manager = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        SetGameManager(kAudioManagerSlot, manager);
        manager->AfterLoad(kAfterLoadFromDisk);
        GameObject& ears = CreateGameObject("Ears", "Transform", "AudioListener", nullptr);
        objects.push_back(&ears);
        for (int i = 0; i < kSources; ++i)
        {
            AudioClip* clip = static_cast<AudioClip*>(CreateObjectOfClass(ClassID(AudioClip), 0, kMemBaseObject, kCreateObjectDefault));
            clip->Reset();
            const std::vector<uint8_t> wav = AudioFixtures::Wav(SourceSamples(i), 1, kRate, 32, true);
            clip->SetAudioData(wav.data(), wav.size(), FMOD::kSoundTypeWAV, 0, true, 0);
            clip->LoadSound();
            clips.push_back(clip);
            GameObject& object = CreateGameObject("Source", "Transform", nullptr);
            object.QueryComponent<Transform>()->SetPosition(SourcePosition(i));
            AudioSource* source = static_cast<AudioSource*>(AddComponentChecked(object, ClassID(AudioSource), nullptr, nullptr));
            source->SetPlayOnAwake(false);
            source->SetAudioClip(clip);
            source->SetLoop(true);
            source->Play();
            objects.push_back(&object);
        }
        manager->Update();
    }
    ~Engine()
    {
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
        SetGameManager(kAudioManagerSlot, nullptr);
        DeleteObjectWithLabel(manager);
        for (Object* clip : clips)
            DeleteObjectWithLabel(clip);
    }
};

Engine* g_Engine = nullptr;   // made by the first run, kept until the rounds are done

void BM_AudioSystemFrame(benchmark::State& state)
{
    if (g_Engine == nullptr)
        g_Engine = new Engine();
    Engine* engine = g_Engine;
    for (auto _ : state)
    {
        engine->manager->Update();
        engine->manager->GetFMODSystem()->mixFrames(kBlock);
    }
    state.counters["playing"] = double(engine->manager->CountPlayingSources());
}

void BM_PlainGainPanLoop(benchmark::State& state)
{
    std::vector<std::vector<float>> samples;
    std::vector<float> left(kSources), right(kSources);
    for (int i = 0; i < kSources; ++i)
    {
        samples.push_back(SourceSamples(i));
        const Vector3f p = SourcePosition(i);
        const float d = std::sqrt(p.x * p.x + p.z * p.z);
        const float gain = std::min(1.0f, 1.0f / d);
        const float pan = p.x / std::max(d, 1e-6f);
        const float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
        left[size_t(i)] = gain * std::cos(angle);
        right[size_t(i)] = gain * std::sin(angle);
    }
    std::vector<float> mix(kBlock * 2);
    size_t position = 0;
    for (auto _ : state)
    {
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (int i = 0; i < kSources; ++i)
        {
            const std::vector<float>& s = samples[size_t(i)];
            const float l = left[size_t(i)], r = right[size_t(i)];
            for (unsigned f = 0; f < kBlock; ++f)
            {
                const float x = s[(position + f) % s.size()];
                mix[f * 2] += x * l;
                mix[f * 2 + 1] += x * r;
            }
        }
        position = (position + kBlock) % size_t(kRate);
        benchmark::DoNotOptimize(mix.data());
    }
}
} // namespace

BENCHMARK(BM_AudioSystemFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainGainPanLoop)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reference table, then the pair in alternating rounds (bench/SideBySideCases.h), on real
    // time: the mixing runs on the device's thread while the caller waits.
    SideBySide::RunReferenceTable("^BM_(AudioSystemFrame|PlainGainPanLoop)/");
    std::printf("\n64 playing 3D sources, 1024 frames per frame of the player, side by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases("the audio system against the plain loop", {"AudioManager::Update and the kit's mix", &BM_AudioSystemFrame, {}, true},
                             {"plain gain-and-pan loop", &BM_PlainGainPanLoop, {}, true}, SideBySide::Goal::kAtMost, 3.0, SideBySide::kCaseReal,
                             "us real", 1e3);
    delete g_Engine;
    g_Engine = nullptr;
    return 0;
}
