// The audio clip over the kit: the mode its sound is made with (a table of clip kinds), the three
// load modes (the image freed once the kit holds a decoded or compressed copy, kept for a stream
// from memory), the streamed resource window read as size then offset, stream instances (one
// sound per play at a time, a finished one reused), the shape read from the sound, and bad input
// (truncated, garbage, a window past its file) leaving no sound and the kit's error in the
// manager. Runs with SDL_AUDIODRIVER naming no driver (set by ctest): the silent output.
#include "Runtime/Audio/AudioClip.h"

#include "Platform/FMOD/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/Transfer/FileCache.h"
#include "tests/Platform/FMOD/AudioFixtures.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace TransferTest;

namespace
{
constexpr int kRate = 22050;
constexpr int kFrames = 2205;   // 0.1 s

class AudioClipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        AudioManager::SetOutputOptions(nullptr, true);
        m_Manager = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->Reset();
        m_Manager->AfterLoad(kAfterLoadFromDisk);
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
        SetGameManager(kAudioManagerSlot, m_Manager);
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectWithLabel(object);
        SetGameManager(kAudioManagerSlot, nullptr);
        DeleteObjectWithLabel(m_Manager);
        AudioManager::SetOutputOptions(nullptr, false);
    }
    AudioClip& MakeClip()
    {
        Object* object = CreateObjectOfClass(ClassID(AudioClip), 0, kMemBaseObject, kCreateObjectDefault);
        EXPECT_NE(object, nullptr);
        object->Reset();
        m_Objects.push_back(object);
        return *static_cast<AudioClip*>(object);
    }
    AudioClip& MakeClip(const std::vector<uint8_t>& image, int type, int loadMode, bool is3D = true)
    {
        AudioClip& clip = MakeClip();
        clip.SetAudioData(image.data(), image.size(), type, 0, is3D, loadMode);
        return clip;
    }
    // Reads a clip's stored form with a streamed resource image attached, as a level file with
    // a ".resS" companion is read.
    AudioClip& ReadWithStreamedImage(const Bytes& stored, ResourceImage& image)
    {
        AudioClip& clip = MakeClip();
        const dynamic_array<uint8_t> array = ToArray(stored);
        MemoryCacheReader cacher(array);
        BinaryReadTransfer transfer;
        transfer.GetCachedReader().InitRead(cacher, 0, array.size());
        transfer.GetCachedReader().SetResourceImages(nullptr, nullptr, &image);
        clip.TransferRead(transfer);
        transfer.GetCachedReader().EndRead();
        return clip;
    }
    static Bytes StoredStreamedClip(int type, uint32_t size, uint32_t offset)
    {
        StreamBuilder stored;
        stored.Str("Streamed").I32(0).I32(type).U8(0).U8(0).Pad().I32(AudioClip::kStreamFromDisk).U32(size).U32(offset);
        return stored.Get();
    }
    static std::vector<uint8_t> Wav16(int channels = 1) { return AudioFixtures::Wav(AudioFixtures::Sine(kFrames, channels, kRate, 440.0f), channels, kRate, 16); }
    // Mixes until every channel started so far has run out (the manual clock).
    void MixPast(double seconds)
    {
        m_Manager->AdvanceMix(seconds);
        m_Manager->Update();
    }

    AudioManager* m_Manager = nullptr;

private:
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(AudioClipTest, TheModeFollowsTheClipsKind)
{
    TempFolder folder;
    const std::vector<uint8_t> wav = Wav16();
    ASSERT_TRUE(AudioFixtures::WriteFile(folder / "level0.resS", wav));
    ResourceImage image(folder / "level0.resS", true);

    const struct
    {
        const char* name;
        int loadMode;
        int type;
        bool is3D;
        uint32_t expected;
    } cases[] = {
        {"3D, decoded at load, WAV", 0, 20, true, 0x4008852},
        {"3D, compressed, MPEG", 1, 13, true, 0x400CA52},
        {"2D, compressed, type 14 streams from memory", 1, 14, false, 0x40088CA},
        {"2D, compressed, WAV stays a compressed sample", 1, 20, false, 0x4008A4A},
        {"3D, decoded at load, MOD seeks accurately", 0, 12, true, 0x400C852},
        {"3D, compressed, XM", 1, 21, true, 0x400CA52},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        AudioClip& clip = MakeClip(wav, each.type, each.loadMode, each.is3D);
        EXPECT_EQ(clip.CalculateFMODMode(), each.expected);
    }

    // From the streamed resource file (stored 2D): a stream, neither memory nor sample.
    AudioClip& streamed = ReadWithStreamedImage(StoredStreamedClip(20, uint32_t(wav.size()), 0), image);
    EXPECT_EQ(streamed.CalculateFMODMode(), 0x40080CAu);
    // Script clips: user-fed, a stream when asked.
    AudioClip& user = MakeClip();
    ASSERT_TRUE(user.InitUserClip("User", 16, 1, 8000, false, false));
    EXPECT_EQ(user.CalculateFMODMode(), 0x400844Au);
    AudioClip& userStream = MakeClip();
    ASSERT_TRUE(userStream.InitUserClip("UserStream", 16, 1, 8000, true, true));
    EXPECT_EQ(userStream.CalculateFMODMode(), 0x40084D2u);
}

// Each load mode with its data: what the clip keeps of the image, whether it streams, and the
// shape it reads from the sound.
TEST_F(AudioClipTest, LoadModesKeepOrFreeTheImage)
{
    const std::vector<uint8_t> wav = Wav16(2);
    const std::vector<uint8_t> mpeg = AudioFixtures::Mpeg(AudioFixtures::Sine(kRate / 2, 1, kRate, 440.0f), 1, kRate);
    ASSERT_FALSE(mpeg.empty());
    const std::vector<uint8_t> module = AudioFixtures::TrackerModule();
    const struct
    {
        const char* name;
        const std::vector<uint8_t>& image;
        int type;
        int loadMode;
        bool keepsImage;
        bool streams;
        int channels;
    } cases[] = {
        {"WAV decoded at load", wav, 20, 0, false, false, 2},
        {"WAV compressed", wav, 20, 1, false, false, 2},
        {"MPEG compressed: a compressed sample", mpeg, 13, 1, false, false, 1},
        {"type 14 compressed: a stream from memory keeps the image", wav, 14, 1, true, true, 2},
        {"MPEG decoded at load", mpeg, 13, 0, false, false, 1},
        {"tracker module decoded at load", module, 12, 0, false, false, 0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        AudioClip& clip = MakeClip(each.image, each.type, each.loadMode, false);
        clip.AfterLoad(kAfterLoadFromDisk);
        ASSERT_TRUE(clip.ReadyToPlay()) << m_Manager->GetLastError();
        EXPECT_EQ(clip.GetLoadState(), 0);
        EXPECT_EQ(!clip.GetAudioData().empty(), each.keepsImage);
        EXPECT_EQ(clip.IsStream(), each.streams);
        EXPECT_EQ(clip.GetStreamInstanceCount(), each.streams ? 1u : 0u);
        EXPECT_EQ(clip.GetSoundType(), each.type) << "a stored type is kept";
        EXPECT_FALSE(clip.Is3D()) << "from the sound's mode";
        EXPECT_GT(clip.GetFrequency(), 0);
        if (each.channels > 0)
            EXPECT_EQ(clip.GetChannels(), each.channels);
        else
            EXPECT_GT(clip.GetChannels(), 0);
        if (&each.image == &wav)
        {
            EXPECT_EQ(clip.GetSampleCount(), kFrames);
            EXPECT_NEAR(clip.GetLengthSeconds(), 0.1f, 0.0011f);
            EXPECT_EQ(clip.GetBitsPerSample(), 16);
        }
        else
        {
            EXPECT_GT(clip.GetSampleCount(), 0);
            EXPECT_GT(clip.GetLengthSeconds(), 0.0f);
        }
    }
    // The loading thread's after-load made the sound: the main thread's integration keeps it.
    AudioClip& threaded = MakeClip(wav, 20, 0);
    threaded.AfterLoadOnLoadingThread();
    FMOD::Sound* sound = threaded.GetSound();
    ASSERT_NE(sound, nullptr);
    threaded.AfterLoad(kAfterLoadThreadedIntegration);
    EXPECT_EQ(threaded.GetSound(), sound);
}

// What a clip reports of its memory: the kit's use of the sound when decoded at load or kept as a
// compressed sample; the kept image as well when it streams from memory (type 14).
TEST_F(AudioClipTest, TheRuntimeMemorySizeFollowsTheLoadModeAndTheType)
{
    const std::vector<uint8_t> wav = Wav16(2);
    const struct
    {
        const char* name;
        int type;
        int loadMode;
        bool addsImage;
    } cases[] = {
        {"decoded at load: the sound", 20, 0, false},
        {"a compressed sample: the sound", 20, 1, false},
        {"type 14 streams from memory: the image and the sound", 14, 1, true},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        AudioClip& clip = MakeClip(wav, each.type, each.loadMode, false);
        ASSERT_TRUE(clip.LoadSound()) << m_Manager->GetLastError();
        unsigned used = 0;
        ASSERT_EQ(clip.GetSound()->getMemoryUsed(&used), FMOD::kOK);
        EXPECT_GT(used, 0u);
        const size_t image = each.addsImage ? clip.GetAudioData().capacity() : 0;
        EXPECT_EQ(clip.GetRuntimeMemorySize(), used + image);
        if (each.addsImage)
        {
            EXPECT_GE(image, wav.size());
        }
    }
}

// Read with a streamed resource image, the stored form ends with the size and then the offset of
// the data in that file; the clip plays from that window.
TEST_F(AudioClipTest, AStreamedClipReadsItsWindowOfTheResourceFile)
{
    TempFolder folder;
    const std::vector<uint8_t> wav = Wav16();
    std::vector<uint8_t> file(100, 0xAB);   // something else first
    file.insert(file.end(), wav.begin(), wav.end());
    file.resize(file.size() + 60, 0xCD);    // and after
    ASSERT_TRUE(AudioFixtures::WriteFile(folder / "level0.resS", file));
    ResourceImage image(folder / "level0.resS", true);

    AudioClip& clip = ReadWithStreamedImage(StoredStreamedClip(20, uint32_t(wav.size()), 100), image);
    EXPECT_EQ(std::string(clip.GetName()), "Streamed");
    EXPECT_EQ(clip.GetResourceSize(), wav.size());
    EXPECT_EQ(clip.GetResourceOffset(), 100u);
    EXPECT_EQ(clip.GetResourcePath(), folder / "level0.resS");
    EXPECT_TRUE(clip.GetAudioData().empty());
    ASSERT_TRUE(clip.LoadSound()) << m_Manager->GetLastError();
    EXPECT_TRUE(clip.IsStream());
    EXPECT_EQ(clip.GetSampleCount(), kFrames);
    EXPECT_EQ(clip.GetRuntimeMemorySize(), 64000u) << "the kit's stream buffer";
}

// A streamed clip plays each of its sounds on one channel at a time: two plays at once make two
// instances; a third play after the first finished reuses that instance.
TEST_F(AudioClipTest, StreamInstancesArePerPlayAndReused)
{
    AudioClip& clip = MakeClip(Wav16(), 14, AudioClip::kCompressedInMemory);
    ASSERT_TRUE(clip.LoadSound()) << m_Manager->GetLastError();
    ASSERT_TRUE(clip.IsStream());
    EXPECT_EQ(clip.GetStreamInstanceCount(), 1u);

    FMOD::Channel first = clip.CreateChannel();
    ASSERT_TRUE(first);
    EXPECT_EQ(clip.GetStreamInstanceCount(), 1u) << "the first play takes the sound made at load";
    FMOD::Channel second = clip.CreateChannel();
    ASSERT_TRUE(second);
    EXPECT_EQ(clip.GetStreamInstanceCount(), 2u) << "the first is paused, so busy";
    EXPECT_FALSE(first == second);

    ASSERT_EQ(first.setPaused(false), FMOD::kOK);
    MixPast(0.5);
    bool playing = true;
    EXPECT_EQ(first.isPlaying(&playing), FMOD::kErrInvalidHandle) << "the first has finished";
    FMOD::Channel third = clip.CreateChannel();
    ASSERT_TRUE(third);
    EXPECT_EQ(clip.GetStreamInstanceCount(), 2u) << "the finished instance is reused";
    bool paused = false;
    EXPECT_EQ(second.getPaused(&paused), FMOD::kOK) << "the second still holds its instance";
    uint32_t mode = 0;
    third.getMode(&mode);
    EXPECT_NE(mode & FMOD::kMode3D, 0u);

    // A clip that does not stream plays its one sound on every channel.
    AudioClip& sample = MakeClip(Wav16(), 20, AudioClip::kDecompressOnLoad, false);
    ASSERT_TRUE(sample.LoadSound());
    FMOD::Channel a = sample.CreateChannel(), b = sample.CreateChannel();
    EXPECT_TRUE(a);
    EXPECT_TRUE(b);
    EXPECT_EQ(sample.GetStreamInstanceCount(), 0u);
    sample.UnloadSound();
    EXPECT_FALSE(sample.ReadyToPlay());
    EXPECT_FALSE(sample.CreateChannel()) << "no sound, no channel";
}

// An MPEG stream goes to the hardware decoder first; this kit has none (25), so it is made again
// for the MPEG decoder.
TEST_F(AudioClipTest, AnMpegStreamRefusedByTheHardwareDecoderIsMadeAgain)
{
    TempFolder folder;
    const std::vector<uint8_t> mpeg = AudioFixtures::Mpeg(AudioFixtures::Sine(kRate / 2, 1, kRate, 440.0f), 1, kRate);
    ASSERT_FALSE(mpeg.empty());
    ASSERT_TRUE(AudioFixtures::WriteFile(folder / "level0.resS", mpeg));
    ResourceImage image(folder / "level0.resS", true);
    AudioClip& clip = ReadWithStreamedImage(StoredStreamedClip(13, uint32_t(mpeg.size()), 0), image);
    ASSERT_TRUE(clip.LoadSound()) << m_Manager->GetLastError();
    EXPECT_EQ(clip.GetSoundType(), 13);
    EXPECT_TRUE(clip.CreateChannel());
}

// Bad data never makes a sound: the clip is not ready, sources get no channel, and the manager's
// last error holds the kit's code and its text; nothing is logged.
TEST_F(AudioClipTest, BadInputMakesNoSoundAndKeepsTheKitsError)
{
    const std::vector<uint8_t> wav = Wav16();
    std::vector<uint8_t> truncated(wav.begin(), wav.begin() + 30);
    std::vector<uint8_t> garbage(512);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 37 + 11);
    const struct
    {
        const char* name;
        std::vector<uint8_t> image;
        int type;
        int loadMode;
    } cases[] = {
        {"truncated WAV header", truncated, 20, 0},
        {"garbage as WAV", garbage, 20, 0},
        {"garbage as a tracker module", garbage, 12, 0},
        {"garbage streamed from memory", garbage, 14, 1},
        {"garbage as compressed MPEG", garbage, 13, 1},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        LogCapture log;
        AudioClip& clip = MakeClip(each.image, each.type, each.loadMode);
        clip.AfterLoad(kAfterLoadFromDisk);
        EXPECT_FALSE(clip.ReadyToPlay());
        EXPECT_EQ(clip.GetLoadState(), 3);
        EXPECT_EQ(clip.GetSampleCount(), 0);
        EXPECT_FALSE(clip.CreateChannel());
        EXPECT_NE(m_Manager->GetLastErrorCode(), 0);
        EXPECT_EQ(m_Manager->GetLastError(), FMOD::FMOD_ErrorString(m_Manager->GetLastErrorCode()));
        EXPECT_EQ(log.Count(), 0u);
    }

    // A window that runs past its file.
    TempFolder folder;
    ASSERT_TRUE(AudioFixtures::WriteFile(folder / "level0.resS", wav));
    ResourceImage image(folder / "level0.resS", true);
    AudioClip& past = ReadWithStreamedImage(StoredStreamedClip(20, uint32_t(wav.size()), 64), image);
    EXPECT_FALSE(past.LoadSound());
    EXPECT_FALSE(past.ReadyToPlay());
    EXPECT_NE(m_Manager->GetLastErrorCode(), 0);
    EXPECT_EQ(m_Manager->GetLastError(), FMOD::FMOD_ErrorString(m_Manager->GetLastErrorCode()));
}

// Floats written to a clip read from data land in the sound's own format, clamped to its range
// (1.0 is the largest 16-bit value, not −32768) and with NaN as 0; reading converts back.
TEST_F(AudioClipTest, SamplesAreWrittenInTheSoundsFormatAndClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        int bits;
        float written;
        int expected;
    } cases[] = {
        {"0.5 into 16-bit", 16, 0.5f, 16384},
        {"-1.0 into 8-bit", 8, -1.0f, -128},
        {"1.0 into 16-bit is clamped", 16, 1.0f, 32767},
        {"NaN into 16-bit", 16, nan, 0},
        {"1.0 into 32-bit", 32, 1.0f, 2147483647},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        const std::vector<uint8_t> wav = AudioFixtures::Wav(std::vector<float>(64, 0.25f), 1, kRate, each.bits);
        AudioClip& clip = MakeClip(wav, 20, AudioClip::kDecompressOnLoad);
        ASSERT_TRUE(clip.LoadSound()) << m_Manager->GetLastError();
        ASSERT_EQ(clip.GetBitsPerSample(), each.bits);
        const float values[2] = {each.written, each.written};
        ASSERT_TRUE(clip.SetData(values, 2, 10));
        void *p1 = nullptr, *p2 = nullptr;
        unsigned l1 = 0, l2 = 0;
        const unsigned bytes = unsigned(each.bits / 8);
        ASSERT_EQ(clip.GetSound()->lock(10 * bytes, 2 * bytes, &p1, &p2, &l1, &l2), FMOD::kOK);
        int64_t stored = 0;
        if (each.bits == 8)
            stored = *static_cast<int8_t*>(p1);
        else if (each.bits == 16)
            stored = *static_cast<int16_t*>(p1);
        else
            stored = *static_cast<int32_t*>(p1);
        clip.GetSound()->unlock(p1, p2, l1, l2);
        EXPECT_EQ(stored, each.expected);
        float back[3] = {7, 7, 7};
        ASSERT_TRUE(clip.GetData(back, 3, 9));
        EXPECT_NEAR(back[0], 0.25f, 0.01f) << "the sample before is kept";
        EXPECT_NEAR(back[1], float(double(each.expected) / double(int64_t(1) << (each.bits - 1))), 1e-6);
    }

    // A streamed clip has no samples to give.
    LogCapture log;
    AudioClip& streamed = MakeClip(Wav16(), 14, AudioClip::kCompressedInMemory);
    ASSERT_TRUE(streamed.LoadSound());
    float out[4] = {1, 2, 3, 4};
    EXPECT_FALSE(streamed.GetData(out, 4, 0));
    EXPECT_FALSE(streamed.SetData(out, 4, 0));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_TRUE(log.Contains("Cannot get data from streamed sample"));
    EXPECT_TRUE(log.Contains("Cannot set data on streamed sample"));
}

// A clip's stored "m_Format" comes from its file and may disagree with what its image decodes
// to. Sample access sizes and converts by the sound alone: the last frames written and read back
// (the regions end at the sound's last byte) land exactly, and not one float past the array is
// touched.
TEST_F(AudioClipTest, SampleAccessFollowsTheSoundWhenTheStoredFormatDisagrees)
{
    const struct
    {
        const char* name;
        int bits;
        bool isFloat;
        int storedFormat;
        int channels;
        bool writable;   // 24-bit sounds have no writer
    } cases[] = {
        {"8-bit stored as 16-bit", 8, false, FMOD::kFormatPCM16, 1, true},
        {"8-bit stored as float", 8, false, FMOD::kFormatPCMFloat, 2, true},
        {"16-bit stored as 32-bit", 16, false, FMOD::kFormatPCM32, 1, true},
        {"24-bit stored as 8-bit", 24, false, FMOD::kFormatPCM8, 1, false},
        {"24-bit stored as 16-bit", 24, false, FMOD::kFormatPCM16, 2, false},
        {"float stored as 8-bit", 32, true, FMOD::kFormatPCM8, 1, true},
        {"float stored as 16-bit", 32, true, FMOD::kFormatPCM16, 2, true},
        {"32-bit stored as 24-bit", 32, false, FMOD::kFormatPCM24, 1, true},
        {"16-bit stored as an unknown format", 16, false, 9, 1, true},
    };
    constexpr int kClipFrames = 48, kFramesUsed = 4, kGuard = 16;
    constexpr float kSentinel = 1234.5f;
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        const std::vector<float> original(size_t(kClipFrames * each.channels), 0.25f);
        const std::vector<uint8_t> wav = AudioFixtures::Wav(original, each.channels, kRate, each.bits, each.isFloat);
        AudioClip& clip = MakeClip();
        clip.SetAudioData(wav.data(), wav.size(), FMOD::kSoundTypeWAV, each.storedFormat, false, AudioClip::kDecompressOnLoad);
        ASSERT_TRUE(clip.LoadSound()) << m_Manager->GetLastError();
        ASSERT_EQ(clip.GetSampleCount(), kClipFrames);
        ASSERT_EQ(clip.GetChannels(), each.channels);
        EXPECT_EQ(clip.GetSampleFormat(), each.storedFormat) << "the stored format stays as stored";

        const size_t used = size_t(kFramesUsed * each.channels);
        std::vector<float> written(used);
        for (size_t i = 0; i < used; ++i)
            written[i] = (i % 2 == 0 ? 0.5f : -0.25f);
        const int offset = kClipFrames - kFramesUsed;
        LogCapture log;
        EXPECT_EQ(clip.SetData(written.data(), kFramesUsed, offset), each.writable);

        std::vector<float> back(used + kGuard, kSentinel);
        ASSERT_TRUE(clip.GetData(back.data(), kFramesUsed, offset));
        for (size_t i = 0; i < used; ++i)
            EXPECT_FLOAT_EQ(back[i], each.writable ? written[i] : 0.25f) << "sample " << i;
        for (size_t i = used; i < back.size(); ++i)
            ASSERT_EQ(back[i], kSentinel) << "float " << i << " past the " << used << " asked for";

        // The samples before the written ones are the image's own.
        std::vector<float> before(size_t(each.channels) + kGuard, kSentinel);
        ASSERT_TRUE(clip.GetData(before.data(), 1, offset - 1));
        EXPECT_FLOAT_EQ(before[0], 0.25f);
        EXPECT_EQ(before[size_t(each.channels)], kSentinel);
    }
}

// A 2-KB tracker module that plays for 26 minutes, kept decoded or compressed in memory, would
// need gigabytes decoded: the clip is refused with an error that names it and says what to do,
// and keeps its image (a later reload still has it).
TEST_F(AudioClipTest, AClipTooLongToDecodeIsRefusedWithAnError)
{
    const std::vector<uint8_t> module = AudioFixtures::SlowTrackerModule(10);
    for (int loadMode : {int(AudioClip::kDecompressOnLoad), int(AudioClip::kCompressedInMemory)})
    {
        SCOPED_TRACE(loadMode);
        AudioClip& clip = MakeClip(module, FMOD::kSoundTypeMOD, loadMode);
        clip.SetName("Endless");
        LogCapture log;
        EXPECT_FALSE(clip.LoadSound());
        EXPECT_FALSE(clip.ReadyToPlay());
        EXPECT_EQ(clip.GetSound(), nullptr);
        EXPECT_EQ(m_Manager->GetLastErrorCode(), FMOD::kErrMemory);
        EXPECT_EQ(log.CountContaining("The AudioClip Endless is too long to decode into memory (more than 256 MB with its mixing copies); "
                                      "load it as a stream"),
                  1u);
        EXPECT_FALSE(clip.GetAudioData().empty());
    }
}

// The kit's sounds end with its system: closing unloads every clip first, and a changed speaker
// mode reloads every clip's sound on the new system (a clip that still has its image gets a new
// sound; one whose image was freed and that is in no file stays without one).
TEST_F(AudioClipTest, ClipsLetGoOfTheirSoundsWhenTheKitIsRebuilt)
{
    AudioClip& streamed = MakeClip(Wav16(), 14, AudioClip::kCompressedInMemory);
    AudioClip& decoded = MakeClip(Wav16(), 20, AudioClip::kDecompressOnLoad);
    ASSERT_TRUE(streamed.LoadSound());
    ASSERT_TRUE(decoded.LoadSound());
    ASSERT_TRUE(streamed.CreateChannel());

    m_Manager->SetDefaultSpeakerMode(FMOD::kSpeakerModeMono);
    m_Manager->AfterLoad(kAfterLoadFromDisk);
    ASSERT_EQ(m_Manager->GetAppliedSpeakerMode(), FMOD::kSpeakerModeMono);
    EXPECT_TRUE(streamed.ReadyToPlay());
    EXPECT_EQ(streamed.GetStreamInstanceCount(), 1u) << "one new sound, no old instance";
    EXPECT_EQ(streamed.GetSampleCount(), kFrames);
    EXPECT_TRUE(streamed.CreateChannel());
    EXPECT_FALSE(decoded.ReadyToPlay());

    m_Manager->CloseFMOD();
    EXPECT_FALSE(streamed.ReadyToPlay());
    EXPECT_EQ(streamed.GetSound(), nullptr);
    EXPECT_EQ(streamed.GetStreamInstanceCount(), 0u);
}
