// 64 channels of looping samples mixed through the audio kit layer (its mixer thread, group
// gains, per-block voice updates) against the same sources on an OpenAL Soft loopback context
// driven directly, 1024 frames per iteration, in the same run. Real time: the layer mixes on its
// own thread while the caller waits. Goal: the layer <= 1.15x the direct context.
//
// Measured (15 vCPUs, shared; each run is 5 interleaved rounds of both, keeping each one's
// best round; real time per block):
//   before: 2.59x, and 3.25x at load 11.9 (layer 339 us, direct 104 us): the two thread
//           wake-ups of each request (caller to mixer and back) cost more than the block.
//   after, 9 runs at load 11.2-19.4: ratio min 0.90x, median 1.12x; layer min 60.0 us,
//           median 74.1 us; direct min 55.7 us, median 65.6 us.
//   again, 7 runs at load 3.6-22.7: ratio min 0.86x, median 1.08x; layer min 57.4 us,
//           median 65.4 us; direct min 51.8 us, median 61.7 us.
// What went: the wake-ups (the caller and the mixer watch the request a short while before
// sleeping), working out unchanged voices' AL settings and the submixes every block, the copies
// of the unit lists and a stream buffer list allocated per block; the lock is let go while a
// block renders. What is left beyond the render is about 3 us per block (the voices' walks
// before and after it, and the hand-over).
#include "Platform/FMOD/AudioKit.h"
#include "bench/SideBySideCases.h"
#include "tests/Platform/FMOD/AudioFixtures.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>
#include <vector>

namespace
{
constexpr int kChannels = 64;
constexpr int kRate = 44100;
constexpr unsigned kBlock = 1024;

// Mono samples of different pitches, each a second long.
std::vector<std::vector<float>> Sources()
{
    std::vector<std::vector<float>> sources;
    for (int i = 0; i < kChannels; ++i)
        sources.push_back(AudioFixtures::Sine(kRate, 1, kRate, 110.0f + 17.0f * float(i), 0.01f));
    return sources;
}

void BM_KitLayerMix(benchmark::State& state)
{
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->setOutput(FMOD::kOutputNoSound);
    system->setManualClock(true);
    system->init(kChannels, 0, nullptr);
    FMOD::ChannelGroup* group = nullptr;
    system->createChannelGroup("MainMix", &group);
    FMOD::ChannelGroup* master = nullptr;
    system->getMasterChannelGroup(&master);
    master->addGroup(group);
    std::vector<FMOD::Sound*> sounds;
    for (const std::vector<float>& source : Sources())
    {
        const std::vector<uint8_t> wav = AudioFixtures::Wav(source, 1, kRate, 32, true);
        FMOD::CreateSoundInfo info;
        info.length = unsigned(wav.size());
        FMOD::Sound* sound = nullptr;
        system->createSound(reinterpret_cast<const char*>(wav.data()), FMOD::kModeOpenMemory | FMOD::kModeCreateSample | FMOD::kModeLoopNormal | FMOD::kMode2D, &info, &sound);
        FMOD::Channel channel;
        system->playSound(sound, false, &channel);
        channel.setChannelGroup(group);
        sounds.push_back(sound);
    }
    system->mixFrames(kBlock);
    for (auto _ : state)
        system->mixFrames(kBlock);
    system->release();
}

void BM_DirectLoopbackMix(benchmark::State& state)
{
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, kRate,
                                 ALC_MONO_SOURCES, kChannels, ALC_STEREO_SOURCES, kChannels, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcSetThreadContext(context);
    std::vector<ALuint> buffers(kChannels), sources(kChannels);
    alGenBuffers(kChannels, buffers.data());
    alGenSources(kChannels, sources.data());
    const std::vector<std::vector<float>> samples = Sources();
    for (int i = 0; i < kChannels; ++i)
    {
        alBufferData(buffers[size_t(i)], AL_FORMAT_MONO_FLOAT32, samples[size_t(i)].data(), ALsizei(samples[size_t(i)].size() * sizeof(float)), kRate);
        alSourcei(sources[size_t(i)], AL_BUFFER, ALint(buffers[size_t(i)]));
        alSourcei(sources[size_t(i)], AL_LOOPING, AL_TRUE);
        alSourcei(sources[size_t(i)], AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcePlay(sources[size_t(i)]);
    }
    std::vector<float> mix(kBlock * 2);
    alcRenderSamplesSOFT(device, mix.data(), kBlock);
    for (auto _ : state)
    {
        alcRenderSamplesSOFT(device, mix.data(), kBlock);
        benchmark::DoNotOptimize(mix.data());
    }
    alDeleteSources(kChannels, sources.data());
    alDeleteBuffers(kChannels, buffers.data());
    alcSetThreadContext(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}
} // namespace

BENCHMARK(BM_KitLayerMix)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectLoopbackMix)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reference table, then the pair in alternating rounds (bench/SideBySideCases.h), on real
    // time: the mixing runs on the device's thread while the caller waits.
    SideBySide::RunReferenceTable("^BM_(KitLayerMix|DirectLoopbackMix)/");
    std::printf("\n64 channels, 1024 frames per block, side by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases("the kit layer against the loopback context", {"through the kit layer", &BM_KitLayerMix, {}, true},
                             {"loopback context directly", &BM_DirectLoopbackMix, {}, true}, SideBySide::Goal::kAtMost, 1.15, SideBySide::kCaseReal,
                             "us real", 1e3);
    return 0;
}
