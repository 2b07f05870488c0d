// The audio manager over the kit: its six stored values, the set-up's steps without an output
// driver (the silent output), the speaker mode lowered to the driver's (except 7) or refused and
// set back to stereo with the fallback message, the DSP buffer size, the groups it builds, the
// rebuild when "Default Speaker Mode" changes at AfterLoad, and the kit errors it keeps.
// Runs with SDL_AUDIODRIVER naming no driver (set by ctest): the device has no drivers.
#include "Runtime/Audio/AudioManager.h"

#include "Platform/FMOD/AudioKit.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Platform/FMOD/AudioFixtures.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace TransferTest;

namespace
{
class AudioManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        AudioManager::SetOutputOptions(nullptr, true);
        m_Manager = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->Reset();
    }
    void TearDown() override
    {
        DeleteObjectWithLabel(m_Manager);
        AudioManager::SetOutputOptions(nullptr, false);
    }
    AudioManager& Manager() { return *m_Manager; }
    int KitSpeakerMode()
    {
        int mode = -1;
        Manager().GetFMODSystem()->getSpeakerMode(&mode);
        return mode;
    }

    AudioManager* m_Manager = nullptr;
};

TEST_F(AudioManagerTest, TheStoredFormIsSixValuesAndRoundTrips)
{
    Manager().SetVolume(0.75f);
    Manager().SetDefaultSpeakerMode(5);
    Manager().SetDSPBufferSize(512);
    dynamic_array<uint8_t> data;
    WriteObjectToVector(Manager(), data, 0);
    StreamBuilder expected;
    expected.F32(0.75f).F32(1.0f).F32(347.0f).F32(1.0f).I32(5).I32(512);
    EXPECT_TRUE(SameBytes(expected.Get(), ToBytes(data)));

    AudioManager* other = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
    other->Reset();
    ReadObjectFromVector(*other, data, 0);
    EXPECT_EQ(other->GetVolume(), 0.75f);
    EXPECT_EQ(other->GetDefaultSpeakerMode(), 5);
    EXPECT_EQ(other->GetDSPBufferSize(), 512);
    dynamic_array<uint8_t> again;
    WriteObjectToVector(*other, again, 0);
    EXPECT_TRUE(SameBytes(ToBytes(data), ToBytes(again)));
    DeleteObjectWithLabel(other);
}

TEST_F(AudioManagerTest, WithoutADriverTheSilentOutputIsSetUpWithTheGroups)
{
    LogCapture log;
    Manager().AfterLoad(kAfterLoadFromDisk);
    ASSERT_NE(Manager().GetFMODSystem(), nullptr);
    EXPECT_EQ(log.Count(), 0u);
    int output = -1;
    Manager().GetFMODSystem()->getOutput(&output);
    EXPECT_EQ(output, FMOD::kOutputNoSound);
    FMOD::ChannelGroup* parent = nullptr;
    Manager().GetChannelsMainMix()->getParentGroup(&parent);
    EXPECT_EQ(parent, Manager().GetMasterGroup());
    Manager().GetChannelsIgnoreMix()->getParentGroup(&parent);
    EXPECT_EQ(parent, Manager().GetMasterGroup());
    Manager().GetChannelsPreview()->getParentGroup(&parent);
    EXPECT_EQ(parent, nullptr);
    // The script buffers: 4096 floats, and a block times max(output, input channels).
    EXPECT_EQ(Manager().GetScriptPCMCapacity(), 4096u);
    EXPECT_EQ(Manager().GetScriptFilterCapacity(), 1024u * 6u);
    // Update runs the kit; the silent output still mixes.
    Manager().Update();
    Manager().AdvanceMix(0.5);
    unsigned low = 0;
    Manager().GetFMODSystem()->getDSPClock(nullptr, &low);
    EXPECT_EQ(low, 22050u);
}

TEST_F(AudioManagerTest, SpeakerModeIsLoweredToTheDriversOrFallsBackToStereo)
{
    // The silent output's driver speaks 7.1 (mode 6).
    const struct
    {
        const char* name;
        int setting;
        int kitMode;
        bool fallback;
    } cases[] = {
        {"stereo kept", 2, 2, false},
        {"above the driver's: lowered", 8, 6, false},
        {"7 kept", 7, 7, false},
        {"refused: stereo", 0, 2, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioManager* manager = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        manager->SetDefaultSpeakerMode(c.setting);
        LogCapture log;
        manager->AfterLoad(kAfterLoadFromDisk);
        ASSERT_NE(manager->GetFMODSystem(), nullptr);
        int mode = -1;
        manager->GetFMODSystem()->getSpeakerMode(&mode);
        EXPECT_EQ(mode, c.kitMode);
        EXPECT_EQ(manager->GetAppliedSpeakerMode(), c.setting);
        EXPECT_EQ(log.Contains("FMOD could not set speaker mode to the one specified in the project settings. Falling back to stereo."), c.fallback);
        DeleteObjectWithLabel(manager);
    }
}

TEST_F(AudioManagerTest, DSPBufferSizeZeroKeepsTheKits)
{
    for (int size : {0, 512})
    {
        SCOPED_TRACE(size);
        AudioManager* manager = static_cast<AudioManager*>(CreateObjectOfClass(ClassID(AudioManager), 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        manager->SetDSPBufferSize(size);
        manager->AfterLoad(kAfterLoadFromDisk);
        unsigned length = 0;
        manager->GetFMODSystem()->getDSPBufferSize(&length, nullptr);
        EXPECT_EQ(length, size == 0 ? 1024u : 512u);
        DeleteObjectWithLabel(manager);
    }
}

TEST_F(AudioManagerTest, AChangedSpeakerModeAtAfterLoadRebuildsTheKit)
{
    Manager().AfterLoad(kAfterLoadFromDisk);
    Manager().AdvanceMix(0.1);
    unsigned low = 0;
    Manager().GetFMODSystem()->getDSPClock(nullptr, &low);
    ASSERT_GT(low, 0u);
    // The same settings again: nothing rebuilt, the volume applied.
    Manager().SetVolume(0.5f);
    Manager().AfterLoad(kAfterLoadFromDisk);
    Manager().GetFMODSystem()->getDSPClock(nullptr, &low);
    EXPECT_GT(low, 0u);
    float volume = 0;
    Manager().GetChannelsMainMix()->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    // A new speaker mode: closed and set up again (a fresh clock, the new mode).
    Manager().SetDefaultSpeakerMode(5);
    Manager().AfterLoad(kAfterLoadFromDisk);
    Manager().GetFMODSystem()->getDSPClock(nullptr, &low);
    EXPECT_EQ(low, 0u);
    EXPECT_EQ(KitSpeakerMode(), 5);
    EXPECT_EQ(Manager().GetAppliedSpeakerMode(), 5);
    Manager().GetChannelsMainMix()->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
}

TEST_F(AudioManagerTest, KitErrorsAreKeptWithTheirText)
{
    Manager().AfterLoad(kAfterLoadFromDisk);
    {
        LogCapture log;
        EXPECT_TRUE(Manager().ValidateFMODResult(0, "never logged "));
        EXPECT_FALSE(Manager().ValidateFMODResult(36, "FMOD failed to do it ... "));
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.Contains("FMOD failed to do it ... An invalid object handle was used. "));
        EXPECT_EQ(Manager().GetLastErrorCode(), 36);
    }
    // A sound the kit cannot read: none, the error kept, nothing logged.
    LogCapture log;
    std::vector<uint8_t> garbage(512, 0x5A);
    FMOD::CreateSoundInfo info;
    info.length = unsigned(garbage.size());
    EXPECT_EQ(Manager().CreateFMODSound(reinterpret_cast<const char*>(garbage.data()), info, FMOD::kModeOpenMemory | FMOD::kModeCreateSample, false), nullptr);
    EXPECT_EQ(Manager().GetLastErrorCode(), 25);
    EXPECT_EQ(Manager().GetLastError(), "Unsupported file or audio format. ");
    EXPECT_EQ(log.Count(), 0u);
    // A good one comes back with loop off, and plays paused.
    const std::vector<uint8_t> wav = AudioFixtures::Wav(AudioFixtures::Sine(1000, 1, 22050, 440.0f), 1, 22050, 16);
    info.length = unsigned(wav.size());
    info.suggestedSoundType = FMOD::kSoundTypeMPEG;
    FMOD::Sound* sound = Manager().CreateFMODSound(reinterpret_cast<const char*>(wav.data()), info, FMOD::kModeOpenMemory | FMOD::kModeCreateStream | FMOD::kModeLoopNormal, false);
    ASSERT_NE(sound, nullptr);
    uint32_t mode = 0;
    sound->getMode(&mode);
    EXPECT_EQ(mode & (FMOD::kModeLoopOff | FMOD::kModeLoopNormal), FMOD::kModeLoopOff);
    FMOD::Channel channel = Manager().PlaySound(sound);
    ASSERT_FALSE(channel.IsNull());
    bool paused = false;
    channel.getPaused(&paused);
    EXPECT_TRUE(paused);
    sound->release();
}
} // namespace
