// The audio kit layer over the loopback device: texts of its codes, what its decoders read from
// each format and what they refuse, sample-exact start delays on the DSP clock, group gains,
// the rolloff and DSP callbacks on the mixer thread, lock regions, user sounds, streams, stale
// channels, and the WAV writer's file.
#include "Platform/FMOD/AudioKit.h"
#include "Platform/FMOD/Internal/AudioKitLocal.h"

#include "tests/Platform/FMOD/AudioFixtures.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace FMOD;

namespace
{
// The rate of most fixtures and, as the WAV writer test checks, of the mix itself, so a sound made
// at this rate plays one source frame per mixed frame and frame counts can be compared directly.
constexpr int kRate = 44100;

// A system on the silent output whose mix advances only by mixFrames, with a DSP on the master
// group that keeps every mixed block.
class AudioKitTest : public ::testing::Test
{
protected:
    // The output and the manual clock are chosen before init, because an open system refuses a new
    // output. The recorder goes on the master group last, once init has made that group available.
    void SetUp() override
    {
        ASSERT_EQ(System_Create(&system), kOK);
        ASSERT_EQ(system->setOutput(kOutputNoSound), kOK);
        // With the manual clock nothing is mixed between two mixFrames calls, so a test can change
        // several settings and have them all in place before the next block.
        ASSERT_EQ(system->setManualClock(true), kOK);
        ASSERT_EQ(system->init(32, 0, nullptr), kOK);
        ASSERT_EQ(system->getMasterChannelGroup(&master), kOK);
        DSPDescription recorder;
        recorder.read = &Record;
        // Record is static and gets no object, so the fixture travels as the unit's user data.
        recorder.userData = this;
        ASSERT_EQ(system->createDSP(&recorder, &recordDSP), kOK);
        ASSERT_EQ(master->addDSP(recordDSP), kOK);
    }
    // Runs before the fixture's members are destroyed, so the recorder's pointer to the fixture
    // stays valid until the system is gone. The pointer is null when System_Create failed.
    void TearDown() override
    {
        if (system != nullptr)
            system->release();
    }

    // Appends the block it is given to the recording and copies it on unchanged, so recording does
    // not alter the output. It also notes the thread it runs on, which other tests compare with
    // the thread of their own callbacks.
    static Result Record(DSPState* state, float* in, float* out, unsigned length, int inChannels, int)
    {
        void* user = nullptr;
        state->instance->getUserData(&user);
        AudioKitTest* self = static_cast<AudioKitTest*>(user);
        self->mixed.insert(self->mixed.end(), in, in + size_t(length) * size_t(inChannels));
        std::memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
        self->mixerThread = std::this_thread::get_id();
        return kOK;
    }

    // Checks the result code against expect itself and returns the sound, so a test of a refusal
    // only has to compare the pointer with null. The caller releases what it gets.
    Sound* Create(const std::vector<uint8_t>& bytes, uint32_t mode, int suggestedType = 0, Result expect = kOK)
    {
        CreateSoundInfo info;
        // In memory mode the name argument is a pointer to the data, so the byte count has to come
        // from here.
        info.length = unsigned(bytes.size());
        info.suggestedSoundType = suggestedType;
        Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(reinterpret_cast<const char*>(bytes.data()), mode | kModeOpenMemory, &info, &sound), expect);
        return sound;
    }

    // The first frame index of the recorded mix whose left sample is not zero, or -1.
    long FirstSound() const
    {
        // Samples are interleaved in stereo, so the step of 2 visits left samples only, and half
        // the index is the frame.
        for (size_t i = 0; i < mixed.size(); i += 2)
            if (mixed[i] != 0.0f)
                return long(i / 2);
        return -1;
    }
    // Looks at both channels from the given frame on. It gives 0 when nothing was recorded from
    // there, so a test that expects silence should also know that frames were mixed.
    float Peak(size_t fromFrame = 0) const
    {
        float peak = 0;
        for (size_t i = fromFrame * 2; i < mixed.size(); ++i)
            peak = std::max(peak, std::fabs(mixed[i]));
        return peak;
    }

    System* system = nullptr;
    ChannelGroup* master = nullptr;
    DSP* recordDSP = nullptr;
    std::vector<float> mixed;   // stereo frames; written on the mixer thread, read after mixFrames
    std::thread::id mixerThread;
};

// Checks both sides of the known range, 0 to 95. The trailing spaces in the texts of 25 and 36 are
// part of what is compared.
TEST(AudioKitErrors, TextsOfCodes)
{
    const struct
    {
        Result code;
        const char* text;
    } cases[] = {
        {0, "No errors."},
        {25, "Unsupported file or audio format. "},
        {36, "An invalid object handle was used. "},
        {96, "Unknown error."},
        {-1, "Unknown error."},
        {100000, "Unknown error."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(FMOD_ErrorString(c.code), c.text);
    }
    // Each code in between must have some text other than the fallback; the texts themselves are
    // not checked here.
    for (Result code = 1; code <= 95; ++code)
        EXPECT_STRNE(FMOD_ErrorString(code), "Unknown error.") << code;
}

// Every format is opened both as a sample and as a stream, and both must report the same type,
// format, channels, rate and length.
TEST_F(AudioKitTest, DecodesEachFormatWithItsShape)
{
    // A tenth of a second in both shapes: 4410 frames at 44100 Hz and 2205 at 22050 Hz, so the
    // lengths in samples differ while those in milliseconds agree.
    const std::vector<float> mono = AudioFixtures::Sine(4410, 1, kRate, 441.0f);
    const std::vector<float> stereo = AudioFixtures::Sine(2205, 2, 22050, 441.0f);
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int suggested;
        int type, format, channels, frequency;
        unsigned samples;   // 0: only more than zero
    } cases[] = {
        {"wav 16 mono", AudioFixtures::Wav(mono, 1, kRate, 16), 0, kSoundTypeWAV, kFormatPCM16, 1, kRate, 4410},
        {"wav 8 stereo", AudioFixtures::Wav(stereo, 2, 22050, 8), 0, kSoundTypeWAV, kFormatPCM8, 2, 22050, 2205},
        {"wav 24", AudioFixtures::Wav(mono, 1, kRate, 24), 0, kSoundTypeWAV, kFormatPCM24, 1, kRate, 4410},
        {"wav 32", AudioFixtures::Wav(mono, 1, kRate, 32), 0, kSoundTypeWAV, kFormatPCM32, 1, kRate, 4410},
        {"wav float", AudioFixtures::Wav(mono, 1, kRate, 32, true), 0, kSoundTypeWAV, kFormatPCMFloat, 1, kRate, 4410},
        {"aiff", AudioFixtures::Aiff16(stereo, 2, 22050), 0, kSoundTypeAIFF, kFormatPCM16, 2, 22050, 2205},
        {"mpeg", AudioFixtures::Mpeg(AudioFixtures::Sine(44100, 1, kRate, 441.0f), 1, kRate), 13, kSoundTypeMPEG, kFormatPCM16, 1, kRate, 0},
        {"module, suggested", AudioFixtures::TrackerModule(), kSoundTypeMOD, kSoundTypeMOD, kFormatPCM16, 2, 44100, 0},
        {"module, unsuggested", AudioFixtures::TrackerModule(), 0, kSoundTypeMOD, kFormatPCM16, 2, 44100, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The libsndfile fixtures come back empty when the format cannot be written; stopping here
        // tells that apart from a decoder that fails.
        ASSERT_FALSE(c.bytes.empty());
        for (uint32_t mode : {kModeCreateSample, kModeCreateStream})
        {
            Sound* sound = Create(c.bytes, mode, c.suggested);
            ASSERT_NE(sound, nullptr);
            int type = -1, format = -1, channels = -1, bits = -1;
            EXPECT_EQ(sound->getFormat(&type, &format, &channels, &bits), kOK);
            EXPECT_EQ(type, c.type);
            EXPECT_EQ(format, c.format);
            EXPECT_EQ(channels, c.channels);
            float frequency = 0;
            EXPECT_EQ(sound->getDefaults(&frequency, nullptr, nullptr, nullptr), kOK);
            EXPECT_EQ(frequency, float(c.frequency));
            unsigned samples = 0, ms = 0;
            EXPECT_EQ(sound->getLength(&samples, kTimeUnitPCM), kOK);
            EXPECT_EQ(sound->getLength(&ms, kTimeUnitMs), kOK);
            if (c.samples != 0)
                EXPECT_EQ(samples, c.samples);
            else
                EXPECT_GT(samples, 0u);
            // Milliseconds are rounded down: 2205 frames at 22050 Hz give exactly 100. The 64-bit
            // product matters for long sounds, as 32 bits overflow from 4,294,968 samples on.
            EXPECT_EQ(ms, unsigned(uint64_t(samples) * 1000 / unsigned(c.frequency)));
            sound->release();
        }
    }
}

// Bad data has to give its own code and leave the sound pointer null, for memory images as well as
// for windows into a file.
TEST_F(AudioKitTest, RefusesBadDataWithItsCode)
{
    std::vector<uint8_t> wav = AudioFixtures::Wav(AudioFixtures::Sine(1000, 1, kRate, 440.0f), 1, kRate, 16);
    std::vector<uint8_t> garbage(3000);
    // A fixed arithmetic pattern instead of random bytes, so each run offers the decoders the same
    // data.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 7919u >> 3);
    // The 20 bytes of "header only" end right after the size of the fmt chunk, so the RIFF tags
    // are there but no format field is.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        Result code;
    } cases[] = {
        {"garbage", garbage, kErrFormat},
        {"header only", std::vector<uint8_t>(wav.begin(), wav.begin() + 20), kErrFormat},
        {"one byte", std::vector<uint8_t>(1, 'R'), kErrFormat},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (uint32_t mode : {kModeCreateSample, kModeCreateStream})
            EXPECT_EQ(Create(c.bytes, mode, 0, c.code), nullptr);
    }
    // A file window past the file's end, and a file that is not there.
    TempFolder folder;
    const std::string path = folder.Path() + "/clip.wav";
    ASSERT_TRUE(AudioFixtures::WriteFile(path, wav));
    // The WAV has 44 + 2000 = 2044 bytes. The first window starts inside the file but ends 100
    // bytes past its end; the second starts one byte past the end.
    const struct
    {
        const char* name;
        std::string path;
        unsigned offset, length;
        Result code;
    } windows[] = {
        {"window past the end", path, 100, unsigned(wav.size()), kErrBadFile},
        {"offset past the end", path, unsigned(wav.size()) + 1, 10, kErrBadFile},
        {"no file", folder.Path() + "/none.wav", 0, 0, kErrFileNotFound},
    };
    for (const auto& w : windows)
    {
        SCOPED_TRACE(w.name);
        CreateSoundInfo info;
        info.fileOffset = w.offset;
        info.length = w.length;
        Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(w.path.c_str(), kModeCreateStream, &info, &sound), w.code);
        EXPECT_EQ(sound, nullptr);
    }
    // The whole window reads as the file.
    CreateSoundInfo info;
    // The counterpart of the refusals above: offset 0 with the exact file size must be accepted,
    // so the bounds check may not be off by one.
    info.length = unsigned(wav.size());
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), kModeCreateStream, &info, &sound), kOK);
    sound->release();
}

// Raw data has no header, so channels, rate and format come from the creation info alone.
TEST_F(AudioKitTest, RawDataReadsWithTheGivenShape)
{
    // 2000 bytes in 2 channels of 2 bytes make 500 frames. The counting bytes would show a shift
    // or a swap in the comparison below.
    std::vector<uint8_t> raw(2000);
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = uint8_t(i);
    CreateSoundInfo info;
    info.length = unsigned(raw.size());
    info.numChannels = 2;
    info.defaultFrequency = 8000;
    info.format = kFormatPCM16;
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(raw.data()), kModeOpenMemory | kModeOpenRaw | kModeCreateSample, &info, &sound), kOK);
    unsigned samples = 0;
    EXPECT_EQ(sound->getLength(&samples, kTimeUnitPCM), kOK);
    EXPECT_EQ(samples, 500u);
    // The samples as they were.
    void *p1, *p2;
    unsigned l1, l2;
    ASSERT_EQ(sound->lock(0, 2000, &p1, &p2, &l1, &l2), kOK);
    // The whole region must be in the first part before memcmp reads 2000 bytes from it.
    ASSERT_EQ(l1, 2000u);
    EXPECT_EQ(std::memcmp(p1, raw.data(), raw.size()), 0);
    sound->unlock(p1, p2, l1, l2);
    sound->release();
}

// A lock that runs past the end is split in two. The sample holds 100 frames of 2 bytes, 200 bytes
// in all, so 40 bytes from 180 give 20 up to the end and 20 from the start.
TEST_F(AudioKitTest, LockWrapsToTheStart)
{
    Sound* sound = Create(AudioFixtures::Wav(std::vector<float>(100, 0.25f), 1, kRate, 16), kModeCreateSample);
    ASSERT_NE(sound, nullptr);
    void *p1, *p2;
    unsigned l1, l2;
    ASSERT_EQ(sound->lock(180, 40, &p1, &p2, &l1, &l2), kOK);
    EXPECT_EQ(l1, 20u);
    EXPECT_EQ(l2, 20u);
    ASSERT_NE(p2, nullptr);
    // The second part must be the start of the same buffer, which puts it exactly 180 bytes before
    // the first.
    EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 180);
    EXPECT_EQ(sound->unlock(p1, p2, l1, l2), kOK);
    // A stream of the same data must refuse the lock; any error code will do.
    Sound* stream = Create(AudioFixtures::Wav(std::vector<float>(100, 0.25f), 1, kRate, 16), kModeCreateStream);
    EXPECT_NE(stream->lock(0, 10, &p1, &p2, &l1, &l2), kOK);
    stream->release();
    sound->release();
}

TEST_F(AudioKitTest, StartDelayIsSampleExactOnTheDSPClock)
{
    Sound* sound = Create(AudioFixtures::Wav(std::vector<float>(4000, 0.5f), 1, kRate, 16), kModeCreateSample | kMode2D);
    ASSERT_NE(sound, nullptr);
    // 1000 is not a multiple of the 1024-frame block, so this also shows that the clock counts the
    // frames asked for, not whole blocks.
    ASSERT_EQ(system->mixFrames(1000), kOK);
    // Starts at 1 so that the check for 0 shows the call really wrote it.
    unsigned high = 1, low = 0;
    ASSERT_EQ(system->getDSPClock(&high, &low), kOK);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(low, 1000u);
    Channel channel;
    // Started paused, so that the delay is in place before the channel can be heard.
    ASSERT_EQ(system->playSound(sound, true, &channel), kOK);
    // The delay is an absolute clock time, given as high and low halves: here 1000 + 300 = 1300.
    ASSERT_EQ(channel.setDelay(0, low + 300), kOK);
    ASSERT_EQ(channel.setPaused(false), kOK);
    // Drops the first 1000 frames, so the recording starts at clock 1000 and the sound must begin
    // at its frame 300.
    mixed.clear();
    ASSERT_EQ(system->mixFrames(2048), kOK);
    EXPECT_EQ(FirstSound(), 300);
    EXPECT_GT(Peak(), 0.2f);
    sound->release();
}

// A channel is a handle that goes stale when its sound ends, when it is stopped or when it was
// never played; calls on it then answer with an error.
TEST_F(AudioKitTest, FinishedChannelAnswersInvalidHandle)
{
    Sound* sound = Create(AudioFixtures::Wav(std::vector<float>(500, 0.5f), 1, kRate, 16), kModeCreateSample);
    ASSERT_NE(sound, nullptr);
    Channel channel;
    ASSERT_EQ(system->playSound(sound, false, &channel), kOK);
    bool playing = false;
    EXPECT_EQ(channel.isPlaying(&playing), kOK);
    EXPECT_TRUE(playing);
    int marker = 0;
    EXPECT_EQ(channel.setUserData(&marker), kOK);
    // The 500 frames are over well within these 2048, so the channel has ended by itself when the
    // call returns.
    ASSERT_EQ(system->mixFrames(2048), kOK);
    EXPECT_EQ(channel.isPlaying(&playing), kErrInvalidHandle);
    // isPlaying writes false even though it returns an error, so a caller that looks only at the
    // flag still gets the right answer.
    EXPECT_FALSE(playing);
    void* data = nullptr;
    EXPECT_EQ(channel.getUserData(&data), kErrInvalidHandle);
    EXPECT_EQ(Channel().stop(), kErrInvalidHandle);
    // A new play gets a fresh handle; the old one stays stale even on the same slot.
    Channel again;
    ASSERT_EQ(system->playSound(sound, true, &again), kOK);
    EXPECT_NE(again, channel);
    EXPECT_EQ(channel.setPaused(false), kErrInvalidHandle);
    EXPECT_EQ(again.stop(), kOK);
    EXPECT_EQ(again.stop(), kErrInvalidHandle);
    sound->release();
}

// Fills all 32 channels given to init. One more play must still succeed, by ending the channel
// with the highest priority number.
TEST_F(AudioKitTest, ChannelsOfAFullSystemAreStolen)
{
    Sound* sound = Create(AudioFixtures::Wav(std::vector<float>(100, 0.1f), 1, kRate, 16), kModeCreateSample);
    std::vector<Channel> channels(32);
    // Paused channels do not play out, so every slot stays taken until the extra play.
    for (Channel& c : channels)
        ASSERT_EQ(system->playSound(sound, true, &c), kOK);
    // The other channels keep their default priority, so channel 5 is the one expected to go while
    // its neighbour 4 stays.
    ASSERT_EQ(channels[5].setPriority(200), kOK);   // the least important
    Channel extra;
    ASSERT_EQ(system->playSound(sound, true, &extra), kOK);
    bool playing = false;
    EXPECT_EQ(channels[5].isPlaying(&playing), kErrInvalidHandle);
    EXPECT_EQ(channels[4].isPlaying(&playing), kOK);
    sound->release();
    EXPECT_EQ(extra.isPlaying(&playing), kErrInvalidHandle);   // releasing a sound ends its channels
}

TEST_F(AudioKitTest, GroupGainsMultiplyDownTheTree)
{
    Sound* sound = Create(AudioFixtures::Wav(std::vector<float>(20000, 0.5f), 1, kRate, 16), kModeCreateSample);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("MainMix", &group), kOK);
    ASSERT_EQ(master->addGroup(group), kOK);
    ChannelGroup* parent = nullptr;
    EXPECT_EQ(group->getParentGroup(&parent), kOK);
    EXPECT_EQ(parent, master);
    Channel channel;
    ASSERT_EQ(system->playSound(sound, false, &channel), kOK);
    ASSERT_EQ(channel.setChannelGroup(group), kOK);
    // Only frames from 2048 on count for the full level, which leaves the start of the sound out
    // of the measurement. The test mixes 16384 frames in all, fewer than the 20000 of the sound,
    // so the end is never reached.
    ASSERT_EQ(system->mixFrames(4096), kOK);
    const float full = Peak(2048);
    ASSERT_GT(full, 0.1f);
    // The expected factor is the product of both volumes, such as 0.5 x 0.5 = 0.25, and a group at
    // zero silences its channel.
    const struct
    {
        float groupVolume, masterVolume, expected;
    } cases[] = {{0.5f, 1.0f, 0.5f}, {0.5f, 0.5f, 0.25f}, {0.0f, 1.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        group->setVolume(c.groupVolume);
        master->setVolume(c.masterVolume);
        ASSERT_EQ(system->mixFrames(2048), kOK);   // the gain ramps in this block
        mixed.clear();
        ASSERT_EQ(system->mixFrames(2048), kOK);
        EXPECT_NEAR(Peak(), full * c.expected, 0.01f);
    }
    // No cycles.
    EXPECT_EQ(group->addGroup(master), kErrInvalidParam);
    sound->release();
    group->release();
}

// The callback receives only the channel and the distance, so what it saw is kept in globals; a
// test resets the count before it relies on it.
std::atomic<int> gRolloffCalls{0};
std::atomic<float> gRolloffDistance{0};
std::thread::id gRolloffThread;
// Gives half gain when the channel carries user data and full gain otherwise, so the test switches
// the gain by setting or clearing the marker.
float HalfGainRolloff(Channel channel, float distance)
{
    void* data = nullptr;
    channel.getUserData(&data);   // callbacks may call back into the kit
    gRolloffDistance = distance;
    gRolloffThread = std::this_thread::get_id();
    ++gRolloffCalls;
    return data != nullptr ? 0.5f : 1.0f;
}

TEST_F(AudioKitTest, CustomRolloffGainComesFromTheCallbackOnTheMixerThread)
{
    ASSERT_EQ(system->set3DRolloffCallback(&HalfGainRolloff), kOK);
    Sound* flat = Create(AudioFixtures::Wav(std::vector<float>(30000, 0.5f), 1, kRate, 16), kModeCreateSample | kMode3D);
    Sound* custom = Create(AudioFixtures::Wav(std::vector<float>(30000, 0.5f), 1, kRate, 16), kModeCreateSample | kMode3D | kMode3DCustomRolloff);
    // The listener stands at the origin and the sound 4 units ahead, which is the distance the
    // callback must be told.
    const Vector listener{0, 0, 0}, forward{0, 0, 1}, up{0, 1, 0}, at{0, 0, 4};
    ASSERT_EQ(system->set3DListenerAttributes(0, &listener, nullptr, &forward, &up), kOK);
    gRolloffCalls = 0;
    // A sound without the custom bit never asks the callback.
    Channel channel;
    ASSERT_EQ(system->playSound(flat, false, &channel), kOK);
    channel.set3DAttributes(&at, nullptr);
    ASSERT_EQ(system->mixFrames(2048), kOK);
    EXPECT_EQ(gRolloffCalls.load(), 0);
    // Stops the flat sound so that the level measured below comes from the custom one alone.
    channel.stop();
    int marker = 0;
    ASSERT_EQ(system->playSound(custom, true, &channel), kOK);
    channel.set3DAttributes(&at, nullptr);
    channel.setUserData(&marker);
    channel.setPaused(false);
    // 4096 frames are 4 blocks of 1024, hence 4 calls. Setting the channel up while paused must
    // not have added any.
    ASSERT_EQ(system->mixFrames(4096), kOK);
    EXPECT_EQ(gRolloffCalls.load(), 4);   // once per block
    EXPECT_FLOAT_EQ(gRolloffDistance.load(), 4.0f);
    EXPECT_EQ(gRolloffThread, mixerThread);
    EXPECT_NE(gRolloffThread, std::this_thread::get_id());
    // The second half of the recording, after the gain has settled at 0.5.
    const float half = Peak(2048);
    channel.setUserData(nullptr);
    // Lets the gain move from 0.5 to 1 in frames that are thrown away; the next request measures
    // the settled level, which must be double.
    ASSERT_EQ(system->mixFrames(2048), kOK);
    mixed.clear();
    ASSERT_EQ(system->mixFrames(2048), kOK);
    EXPECT_NEAR(half * 2.0f, Peak(), 0.02f);
    system->set3DRolloffCallback(nullptr);
    flat->release();
    custom->release();
}

// Written by the unit while it runs and read by the test between mixes.
struct DSPCounter
{
    std::atomic<int> calls{0};
    unsigned length = 0;
};
Result CountingDSP(DSPState* state, float* in, float* out, unsigned length, int channels, int)
{
    void* user = nullptr;
    state->instance->getUserData(&user);
    DSPCounter* counter = static_cast<DSPCounter*>(user);
    ++counter->calls;
    counter->length = length;
    for (size_t i = 0; i < size_t(length) * size_t(channels); ++i)
        out[i] = 0.25f;   // a generator: overwrites what it is given
    return kOK;
}

// Follows one unit through its uses: in a group it runs once per block, bypassed it is not called,
// and played on a channel it is a source of its own.
TEST_F(AudioKitTest, DSPUnitsRunPerBlockUnlessBypassed)
{
    DSPCounter counter;
    DSPDescription description;
    description.read = &CountingDSP;
    description.userData = &counter;
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSP(&description, &dsp), kOK);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("Filters", &group), kOK);
    ASSERT_EQ(master->addGroup(group), kOK);
    ASSERT_EQ(group->addDSP(dsp), kOK);
    // 3072 frames are 3 blocks. No channel plays in the group, so the unit has to run on an empty
    // mix too.
    ASSERT_EQ(system->mixFrames(3072), kOK);
    EXPECT_EQ(counter.calls.load(), 3);
    EXPECT_EQ(counter.length, 1024u);
    EXPECT_FLOAT_EQ(Peak(), 0.25f);   // the recorder on the master runs after it
    // The count has to stay at 3, and as nothing else plays the mix falls back to silence.
    dsp->setBypass(true);
    mixed.clear();
    ASSERT_EQ(system->mixFrames(2048), kOK);
    EXPECT_EQ(counter.calls.load(), 3);
    EXPECT_FLOAT_EQ(Peak(), 0.0f);
    // Played on a channel, a DSP is a source at the channel's volume.
    dsp->setBypass(false);
    // Taken out of the group first, so that the unit runs only as the channel's source and the
    // count rises by exactly one for the single block.
    dsp->remove();
    Channel channel;
    ASSERT_EQ(system->playDSP(dsp, false, &channel), kOK);
    channel.setVolume(0.5f);
    mixed.clear();
    ASSERT_EQ(system->mixFrames(1024), kOK);
    EXPECT_EQ(counter.calls.load(), 4);
    // The generator's 0.25 at channel volume 0.5.
    EXPECT_FLOAT_EQ(Peak(), 0.125f);
    dsp->release();
    // The channel has already ended here, yet a null pointer gives the parameter error: the
    // argument is checked before the handle.
    EXPECT_EQ(channel.isPlaying(nullptr), kErrInvalidParam);
    bool playing = true;
    EXPECT_EQ(channel.isPlaying(&playing), kErrInvalidHandle);
    group->release();
}

// A unit that keeps the peak of what it is given and passes on silence.
std::atomic<float> gSilencerInputPeak{0};
Result Silencer(DSPState*, float* in, float* out, unsigned length, int channels, int)
{
    float peak = 0;
    for (size_t i = 0; i < size_t(length) * size_t(channels); ++i)
    {
        peak = std::max(peak, std::fabs(in[i]));
        out[i] = 0.0f;
    }
    // Stores the peak of the latest block and not a running maximum, so values from the block in
    // which the unit was added are forgotten.
    gSilencerInputPeak = peak;
    return kOK;
}

// Plays one sound twice, at volume 1 in the master group and at 0.5 in the wet group. The shares
// of the sum are 1 / 1.5 and 0.5 / 1.5, the two thirds and one third used below.
TEST_F(AudioKitTest, AGroupsUnitProcessesThatGroupsMixOnly)
{
    Sound* sound = Create(AudioFixtures::Wav(std::vector<float>(40000, 0.5f), 1, kRate, 16), kModeCreateSample);
    ChannelGroup* wet = nullptr;
    ASSERT_EQ(system->createChannelGroup("Wet Group", &wet), kOK);
    ASSERT_EQ(master->addGroup(wet), kOK);
    Channel dry, filtered;
    ASSERT_EQ(system->playSound(sound, false, &dry), kOK);
    ASSERT_EQ(system->playSound(sound, false, &filtered), kOK);
    ASSERT_EQ(filtered.setChannelGroup(wet), kOK);
    filtered.setVolume(0.5f);
    ASSERT_EQ(system->mixFrames(2048), kOK);
    // Skips the first block, so that the start of the channels does not count.
    const float both = Peak(1024);
    ASSERT_GT(both, 0.1f);

    DSPDescription description;
    description.read = &Silencer;
    DSP* silencer = nullptr;
    ASSERT_EQ(system->createDSP(&description, &silencer), kOK);
    ASSERT_EQ(wet->addDSP(silencer), kOK);
    // The channel changes over to the processed path in these frames; they are cleared so that
    // only the settled mix is measured.
    ASSERT_EQ(system->mixFrames(2048), kOK);
    mixed.clear();
    ASSERT_EQ(system->mixFrames(2048), kOK);
    // The unit hears the filtered channel alone (a third of both) and silences it; the dry one
    // reaches the master untouched.
    EXPECT_NEAR(gSilencerInputPeak.load(), both / 3.0f, 0.01f);
    EXPECT_NEAR(Peak(), both * 2.0f / 3.0f, 0.01f);
    bool playing = false;
    EXPECT_EQ(filtered.isPlaying(&playing), kOK) << "the channel moved to the group's device and plays on";

    // Without its unit the group's channel is part of the main mix again.
    ASSERT_EQ(silencer->remove(), kOK);
    // The way back gets its own blocks to settle before the level is compared with the one from
    // the beginning.
    ASSERT_EQ(system->mixFrames(2048), kOK);
    mixed.clear();
    ASSERT_EQ(system->mixFrames(2048), kOK);
    EXPECT_NEAR(Peak(), both, 0.01f);
    silencer->release();
    sound->release();
    wet->release();
}

// Levels are given in millibels, hundredths of a decibel, and become linear gains as 10^(mB /
// 2000): -1000 gives 10^-0.5 = 0.316228 and 200 gives 10^0.1 = 1.258925. Percentages become
// fractions.
TEST(AudioKitReverb, PropertiesBecomeEAXReverbParameters)
{
    ReverbProperties p;
    p.environment = 0;
    p.environmentDiffusion = 0.5f;
    p.room = -1000;
    p.roomHF = -100;
    p.roomLF = -2000;
    p.decayTime = 1.49f;
    p.decayHFRatio = 0.83f;
    p.decayLFRatio = 1.0f;
    p.reflections = -2602;
    p.reflectionsDelay = 0.007f;
    p.reverb = 200;
    p.reverbDelay = 0.011f;
    p.modulationTime = 0.25f;
    p.modulationDepth = 0.0f;
    p.hfReference = 5000.0f;
    p.lfReference = 250.0f;
    p.diffusion = 100.0f;
    p.density = 60.0f;
    p.flags = 0x3F;
    const ReverbMix mix = ReverbMixOf(p);
    const struct
    {
        const char* name;
        float got, expected;
    } rows[] = {
        {"room -1000 mB", mix.gain, 0.316228f},
        {"room HF -100 mB", mix.gainHF, 0.891251f},
        {"room LF -2000 mB", mix.gainLF, 0.1f},
        {"reflections -2602 mB", mix.reflectionsGain, 0.0500035f},
        {"reverb 200 mB", mix.lateReverbGain, 1.258925f},
        {"density 60 %", mix.density, 0.6f},
        {"diffusion 100 % x environment diffusion 0.5", mix.diffusion, 0.5f},
        {"decay time", mix.decayTime, 1.49f},
        {"decay HF ratio", mix.decayHFRatio, 0.83f},
        {"reflections delay", mix.reflectionsDelay, 0.007f},
        {"reverb delay", mix.lateReverbDelay, 0.011f},
        {"HF reference", mix.hfReference, 5000.0f},
        {"LF reference", mix.lfReference, 250.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.got, row.expected, 1e-5f);
    }
    EXPECT_TRUE(mix.decayHFLimit);
    // Differs from 0x3F only in bit 0x20, so that bit alone must switch the high-frequency decay
    // limit.
    p.flags = 0x1F;
    p.room = -10000;
    p.decayTime = 100.0f;
    EXPECT_FALSE(ReverbMixOf(p).decayHFLimit);
    // The expected gain is so small that the tolerance of the table, 1e-5, would accept zero as
    // well; hence the tighter one.
    EXPECT_NEAR(ReverbMixOf(p).gain, 1e-5f, 1e-9f) << "-10000 mB is -100 dB";
    EXPECT_EQ(ReverbMixOf(p).decayTime, 20.0f) << "held in the effect's range";
}

// The weight is 1 up to the minimum distance and falls in a straight line to 0 at the maximum. At
// x = 14 the distance is 4, giving (6 - 4) / (6 - 2) = 0.5; x = 7 is 3 away on the other side and
// gives 0.75.
TEST(AudioKitReverb, TheListenersDistanceWeighsAReverb)
{
    Reverb::State reverb;
    reverb.position = Vector{10.0f, 0.0f, 0.0f};
    reverb.minDistance = 2.0f;
    reverb.maxDistance = 6.0f;
    const struct
    {
        float x, weight;
    } rows[] = {{10.0f, 1.0f}, {12.0f, 1.0f}, {14.0f, 0.5f}, {16.0f, 0.0f}, {40.0f, 0.0f}, {7.0f, 0.75f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.x);
        EXPECT_FLOAT_EQ(ReverbWeight(reverb, Vector{row.x, 0.0f, 0.0f}), row.weight);
    }
}

TEST_F(AudioKitTest, AnActiveReverbAroundTheListenerLeavesATail)
{
    // A short burst: the dry mix is silent after it; with reverb the tail goes on.
    std::vector<float> burst(2000, 0.0f);
    // A square wave with a period of 100 frames, 441 Hz, which stops abruptly after 2000 frames.
    for (size_t i = 0; i < burst.size(); ++i)
        burst[i] = (i % 100) < 50 ? 0.5f : -0.5f;
    Sound* sound = Create(AudioFixtures::Wav(burst, 1, kRate, 16), kModeCreateSample);
    // Plays the burst once and returns the peak from frame 4096 on. The burst itself ends at frame
    // 2000, so without an effect that part must be exactly silent.
    auto tailPeak = [&]() {
        Channel channel;
        EXPECT_EQ(system->playSound(sound, false, &channel), kOK);
        mixed.clear();
        EXPECT_EQ(system->mixFrames(16384), kOK);
        float peak = 0;
        for (size_t i = 4096 * 2; i < mixed.size(); ++i)
            peak = std::max(peak, std::fabs(mixed[i]));
        return peak;
    };
    // The dry run comes before any reverb exists and shows that the later tail is due to the
    // reverb.
    EXPECT_EQ(tailPeak(), 0.0f);
    Reverb* reverb = nullptr;
    ASSERT_EQ(system->createReverb(&reverb), kOK);
    ReverbProperties hall;
    hall.environment = 7;
    hall.room = -1000;
    hall.roomHF = -500;
    hall.decayTime = 3.92f;
    hall.decayHFRatio = 0.7f;
    hall.reflections = -1230;
    hall.reflectionsDelay = 0.02f;
    hall.reverb = -2;
    hall.reverbDelay = 0.029f;
    hall.diffusion = 100;
    hall.density = 100;
    hall.flags = 0x3F;
    ASSERT_EQ(reverb->setProperties(&hall), kOK);
    const Vector at{0.0f, 0.0f, 0.0f};
    // Full strength within 5 units of the origin and none from 20 on. The weight of 1 expected
    // below relies on the listener being within the inner distance, though no position has been
    // set for it yet.
    ASSERT_EQ(reverb->set3DAttributes(&at, 5.0f, 20.0f), kOK);
    ASSERT_EQ(reverb->setActive(true), kOK);
    EXPECT_GT(tailPeak(), 0.001f);
    EXPECT_EQ(system->GetState()->reverbApplied.weight, 1.0f);
    // Far outside it: nothing.
    const Vector far{0.0f, 0.0f, 100.0f};
    ASSERT_EQ(system->set3DListenerAttributes(0, &far, nullptr, nullptr, nullptr), kOK);
    // Mixed without a new burst, so that the change can take effect and what is left of the
    // earlier tail is not counted in the next measurement.
    ASSERT_EQ(system->mixFrames(16384), kOK);
    EXPECT_EQ(tailPeak(), 0.0f);
    EXPECT_EQ(system->GetState()->reverbApplied.weight, 0.0f);
    reverb->release();
    sound->release();
}

struct UserFeed
{
    std::atomic<int> reads{0};
    std::atomic<unsigned> bytes{0};
    std::thread::id thread;
};
// The read callback gets only the sound, the buffer and its size, so its counts live in a global
// that each test resets for itself.
UserFeed gFeed;
// The length is in bytes, so a quarter of it is the number of floats to write.
Result FillHalf(Sound*, void* data, unsigned length)
{
    float* out = static_cast<float*>(data);
    for (unsigned i = 0; i < length / 4; ++i)
        out[i] = 0.5f;
    ++gFeed.reads;
    gFeed.bytes += length;
    gFeed.thread = std::this_thread::get_id();
    return kOK;
}

// The same user sound is made both ways: as a sample it is filled inside createSound on the
// calling thread, as a stream only once it plays, on the mixer thread.
TEST_F(AudioKitTest, UserSoundsAreFilledAtCreationOrWhilePlaying)
{
    CreateSoundInfo info;
    info.numChannels = 2;
    info.defaultFrequency = kRate;
    info.format = kFormatPCMFloat;
    // 10000 frames of 2 floats are 80000 bytes, or 20000 floats; with at most 4096 floats a chunk
    // that takes at least 5 reads.
    info.length = 10000 * 2 * 4;
    info.pcmReadCallback = &FillHalf;
    gFeed.reads = 0;
    gFeed.bytes = 0;
    Sound* sample = nullptr;
    ASSERT_EQ(system->createSound("user", kModeOpenUser | kModeCreateSample, &info, &sample), kOK);
    // The byte counts must add up to the declared length exactly, so the last chunk is shortened
    // and nothing is asked for twice.
    EXPECT_EQ(gFeed.bytes.load(), info.length);
    EXPECT_GT(gFeed.reads.load(), 1);   // in chunks of at most 4096 floats
    EXPECT_EQ(gFeed.thread, std::this_thread::get_id());
    void *p1, *p2;
    unsigned l1, l2;
    ASSERT_EQ(sample->lock(0, 8, &p1, &p2, &l1, &l2), kOK);
    EXPECT_EQ(static_cast<float*>(p1)[1], 0.5f);
    sample->unlock(p1, p2, l1, l2);

    // Reset so that the next check shows that creating a stream does not read yet.
    gFeed.reads = 0;
    Sound* stream = nullptr;
    ASSERT_EQ(system->createSound("user", kModeOpenUser | kModeCreateStream, &info, &stream), kOK);
    EXPECT_EQ(gFeed.reads.load(), 0);
    Channel channel;
    ASSERT_EQ(system->playSound(stream, false, &channel), kOK);
    ASSERT_EQ(system->mixFrames(2048), kOK);
    EXPECT_GT(gFeed.reads.load(), 0);
    EXPECT_EQ(gFeed.thread, mixerThread);
    EXPECT_GT(Peak(), 0.2f);
    stream->release();
    sample->release();
}

// A sound decoded whole at creation may take kMaximumDecodedSampleBytes with its mixing copies. A
// small module that lasts for hours, and a user sound that declares as much, are refused with
// kErrMemory from their declared length, without decoding (the reader is never asked); the same
// module plays as a stream. A module that fits is decoded whole.
TEST_F(AudioKitTest, ASampleBeyondTheMemoryBudgetIsRefusedFromItsDeclaredLength)
{
    // A pattern lasts about 155 s, so 10 orders make 1550 s, nearly 26 minutes, and 128 make 19840
    // s, about 5.5 hours.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t mode;
        Result code;
    } cases[] = {
        {"a 26-minute module as a sample", AudioFixtures::SlowTrackerModule(10), kModeCreateSample, kErrMemory},
        {"a 26-minute module as a compressed sample", AudioFixtures::SlowTrackerModule(10), kModeCreateCompressedSample, kErrMemory},
        {"a 5.5-hour module as a sample", AudioFixtures::SlowTrackerModule(128), kModeCreateSample, kErrMemory},
        {"the 5.5-hour module as a stream", AudioFixtures::SlowTrackerModule(128), kModeCreateStream, kOK},
        {"an 8-second module as a sample", AudioFixtures::TrackerModule(), kModeCreateSample, kOK},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Keeps the point of the test in view: the file is tiny, so its size says nothing about
        // how much memory decoding it would take.
        ASSERT_LT(c.bytes.size(), 4096u);
        // Create has compared the code already, so a refused case has nothing left to check and no
        // sound to release.
        Sound* sound = Create(c.bytes, c.mode, kSoundTypeMOD, c.code);
        if (c.code != kOK)
            continue;
        ASSERT_NE(sound, nullptr);
        unsigned ms = 0;
        ASSERT_EQ(sound->getLength(&ms, kTimeUnitMs), kOK);
        if (c.mode & kModeCreateStream)
            EXPECT_GT(ms, 5u * 3600 * 1000) << "the stream keeps the module's whole length";
        else
            EXPECT_LT(ms, 60u * 1000);
        sound->release();
    }

    CreateSoundInfo info;
    info.numChannels = 1;
    info.defaultFrequency = kRate;
    info.format = kFormatPCMFloat;
    info.length = unsigned(kMaximumDecodedSampleBytes);   // a quarter of it in float samples alone, far more with the copies
    info.pcmReadCallback = &FillHalf;
    // Earlier tests used the same counter; only from zero does the last check show that the
    // refusal came before any read.
    gFeed.reads = 0;
    Sound* user = nullptr;
    EXPECT_EQ(system->createSound("user", kModeOpenUser | kModeCreateSample, &info, &user), kErrMemory);
    EXPECT_EQ(user, nullptr);
    EXPECT_EQ(gFeed.reads.load(), 0);
}

TEST_F(AudioKitTest, StreamsPlayToTheirEndAndLoop)
{
    const std::vector<uint8_t> wav = AudioFixtures::Wav(std::vector<float>(6000, 0.5f), 1, kRate, 16);
    Sound* stream = Create(wav, kModeCreateStream | kModeLoopOff);
    ASSERT_NE(stream, nullptr);
    Channel channel;
    ASSERT_EQ(system->playSound(stream, false, &channel), kOK);
    // 4096 of the 6000 frames are mixed, so the stream must still be playing; the next request
    // goes far beyond its end.
    ASSERT_EQ(system->mixFrames(4096), kOK);
    bool playing = false;
    EXPECT_EQ(channel.isPlaying(&playing), kOK);
    ASSERT_EQ(system->mixFrames(16384), kOK);
    EXPECT_EQ(channel.isPlaying(&playing), kErrInvalidHandle);
    // Looping, it goes on.
    ASSERT_EQ(stream->setMode(kModeLoopNormal), kOK);
    // The stream whose first play ran to its end is started again. 30000 frames are five times its
    // length, so it has to go round several times to be still playing.
    ASSERT_EQ(system->playSound(stream, false, &channel), kOK);
    ASSERT_EQ(system->mixFrames(30000), kOK);
    EXPECT_EQ(channel.isPlaying(&playing), kOK);
    stream->release();
}

// Builds its own system instead of using the fixture, which is bound to the silent output.
TEST(AudioKitOutput, WavWriterHoldsTheMixedFrames)
{
    TempFolder folder;
    const std::string path = folder.Path() + "/mix.wav";
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOK);
    ASSERT_EQ(system->setOutput(kOutputWavWriter), kOK);
    ASSERT_EQ(system->setOutputFile(path.c_str()), kOK);
    ASSERT_EQ(system->setManualClock(true), kOK);
    ASSERT_EQ(system->init(8, 0, nullptr), kOK);
    // Once the system is open, its output can no longer be changed.
    EXPECT_EQ(system->setOutput(kOutputNoSound), kErrInitialization);
    CreateSoundInfo info;
    // At half the output rate, so the sound also has to be resampled on its way to the file.
    const std::vector<uint8_t> wav = AudioFixtures::Wav(std::vector<float>(2000, 0.5f), 1, 22050, 16);
    info.length = unsigned(wav.size());
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(reinterpret_cast<const char*>(wav.data()), kModeOpenMemory | kModeCreateSample, &info, &sound), kOK);
    Channel channel;
    ASSERT_EQ(system->playSound(sound, false, &channel), kOK);
    ASSERT_EQ(system->mixFrames(5 * 1024), kOK);
    // The file is read only after the release, when the writer has finished with it.
    ASSERT_EQ(system->release(), kOK);

    SF_INFO sfInfo{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sfInfo);
    ASSERT_NE(file, nullptr);
    // The file must hold the frames asked for and no more, even though the sound ends before them.
    EXPECT_EQ(sfInfo.frames, 5 * 1024);
    EXPECT_EQ(sfInfo.channels, 2);
    EXPECT_EQ(sfInfo.samplerate, kRate);
    std::vector<float> frames(size_t(sfInfo.frames) * 2);
    sf_readf_float(file, frames.data(), sfInfo.frames);
    sf_close(file);
    float peak = 0;
    for (float f : frames)
        peak = std::max(peak, std::fabs(f));
    EXPECT_GT(peak, 0.2f);
    // 2000 frames at 22050 Hz are about 4000 output frames: the end is silent.
    EXPECT_EQ(frames[frames.size() - 2], 0.0f);
}

// Walks through a system's life: settings before init, the refusal of a second init, then close
// and a new setup of the same object.
TEST(AudioKitSettings, SettingsBeforeInitAndRefusals)
{
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOK);
    EXPECT_EQ(system->setSpeakerMode(9), kErrInvalidParam);
    EXPECT_EQ(system->setSpeakerMode(kSpeakerMode5Point1), kOK);
    EXPECT_EQ(system->setDSPBufferSize(512, 4), kOK);
    EXPECT_EQ(system->setOutput(kOutputNoSound), kOK);
    int drivers = -1;
    EXPECT_EQ(system->getNumDrivers(&drivers), kOK);
    EXPECT_EQ(drivers, 1);   // the silent output is its own driver
    EXPECT_EQ(system->setManualClock(true), kOK);
    ASSERT_EQ(system->init(16, 0, nullptr), kOK);
    EXPECT_EQ(system->init(16, 0, nullptr), kErrInitialization);
    int outputs = 0, inputs = 0;
    EXPECT_EQ(system->getSoftwareFormat(nullptr, nullptr, &outputs, &inputs), kOK);
    // 5.1 has six output channels, so the speaker mode chosen before init has reached the mix.
    EXPECT_EQ(outputs, 6);
    unsigned length = 0;
    EXPECT_EQ(system->getDSPBufferSize(&length, nullptr), kOK);
    EXPECT_EQ(length, 512u);
    // One block at the buffer size set above. The clock call after it passes null for the high
    // half, which callers may leave out.
    EXPECT_EQ(system->mixFrames(512), kOK);
    unsigned low = 0;
    system->getDSPClock(nullptr, &low);
    EXPECT_EQ(low, 512u);
    // Closed, it can be set up again.
    EXPECT_EQ(system->close(), kOK);
    EXPECT_EQ(system->setSpeakerMode(kSpeakerModeStereo), kOK);
    EXPECT_EQ(system->init(16, 0, nullptr), kOK);
    system->release();
}
// Without device output the auto-detected output finds no driver, gives stereo, cannot be
// opened, and SDL's audio is never started.
TEST(AudioKitSettings, WithoutDeviceOutputSDLAudioIsNotStarted)
{
    // A precondition: if audio were already running, the checks for 0 further down would say
    // nothing about this code.
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "no test of this program starts SDL's audio";
    // The switch applies beyond this system, so it is turned back on at the end for the tests that
    // follow.
    SetDeviceOutputAvailable(false);
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system), kOK);
    int drivers = -1;
    EXPECT_EQ(system->getNumDrivers(&drivers), kOK);
    EXPECT_EQ(drivers, 0);
    // The helpers are asked directly too, since each of them could start SDL's audio on its own.
    EXPECT_EQ(SDLDriverCount(), 0);
    EXPECT_EQ(SDLDriverChannels(0), 2);
    // Starts as success so that the error code read afterwards must have been set by the call.
    Result result = kOK;
    EXPECT_EQ(MakeSDLOutput(0, 2, 44100, result), nullptr);
    EXPECT_EQ(result, kErrOutputInit);
    EXPECT_EQ(system->init(16, 0, nullptr), kErrOutputInit);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // As the player does on no driver: the silent output.
    EXPECT_EQ(system->setOutput(kOutputNoSound), kOK);
    EXPECT_EQ(system->init(16, 0, nullptr), kOK);
    system->release();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    SetDeviceOutputAvailable(true);
}
// The OpenAL setting the kit needs is in the environment once prepared; a value the user set stays.
TEST(AudioKitSettings, PreparedEnvironmentKeepsTheUsersValue)
{
    const char* const before = std::getenv("ALSOFT_DRIVERS");
    // A copy, because the pointer from getenv may no longer be valid once the variable is changed;
    // after the loop, before serves only to tell unset from set.
    const std::string kept = before != nullptr ? before : "";
    // Unset must become "null", while a value that is already there, "pulse" for one, must come
    // through unchanged.
    const struct
    {
        const char* set;        // nullptr: unset first
        const char* expected;
    } cases[] = {{nullptr, "null"}, {"pulse", "pulse"}, {"null", "null"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set != nullptr ? c.set : "(unset)");
        if (c.set != nullptr)
            setenv("ALSOFT_DRIVERS", c.set, 1);
        else
            unsetenv("ALSOFT_DRIVERS");
        PrepareProcessEnvironment();
        const char* value = std::getenv("ALSOFT_DRIVERS");
        ASSERT_NE(value, nullptr);
        EXPECT_STREQ(value, c.expected);
    }
    // Puts the variable back as it was, including unset, so that later tests in this process see
    // the environment they started with.
    if (before != nullptr)
        setenv("ALSOFT_DRIVERS", kept.c_str(), 1);
    else
        unsetenv("ALSOFT_DRIVERS");
}
} // namespace
