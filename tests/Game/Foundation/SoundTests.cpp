// The game's sounds in the player's engine, on a level of the tests' own whose audio object
// (SoundPlayer.AudioObjectName) carries an audio source and the game's behaviour
// (GameTests.SoundHost): the sound table's 48 clips from the Data folder the data builder
// writes, the bank's rules by device and volume setting, the entries, and the player's slots
// on the main thread and from worker threads through the request slot.
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Runtime/ExportGenerated/PlayerPbufferTest.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/GameResourcesBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const char kAudioObject[] = "GameAudio";   // SoundPlayer.AudioObjectName

class SoundTest : public PlayerPbufferTest
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        PlayerPbufferTest::SetUp();
        if (HasFatalFailure())
            return;
        static bool s_Loaded = false;
        if (!s_Loaded)
        {
            s_Loaded = true;
            LoadScriptLevel("gamesound", ProbeClass("SoundHost"), kAudioObject, {ClassID(AudioSource)});
        }
        holder = FindLevelObject(kAudioObject);
        ASSERT_NE(holder, nullptr);
        CallStatic(Probe(), "Setup", {});
    }

    static MonoClass* Probe() { return ProbeClass("SoundProbe"); }

    // The first audio source of the audio object (the host's, which every slot plays on).
    AudioSource& Source() { return *holder->QueryComponent<AudioSource>(); }

    std::vector<std::string> OneShotClipNames()
    {
        std::vector<std::string> names;
        for (const AudioSource::OneShot* oneShot : Source().GetOneShots())
            names.push_back(oneShot->clip.IsNull() ? "(none)" : static_cast<AudioClip*>(oneShot->clip)->GetName());
        return names;
    }

    GameObject* holder = nullptr;
};
}

// The data builder's clips are the table: ids 0-11, 30-54, 56, 70-73, 80-85, each a clip named
// by its id, holding its WAV file as the builder made it.
TEST_F(SoundTest, TheTableHas48EntriesEachWithItsClip)
{
    std::vector<int32_t> expected(std::begin(DataBuilder::kGameSoundIds), std::end(DataBuilder::kGameSoundIds));
    std::vector<int32_t> ranges;
    for (int id = 0; id <= 11; ++id)
        ranges.push_back(id);
    for (int id = 30; id <= 54; ++id)
        ranges.push_back(id);
    ranges.push_back(56);
    for (int id = 70; id <= 73; ++id)
        ranges.push_back(id);
    for (int id = 80; id <= 85; ++id)
        ranges.push_back(id);
    ASSERT_EQ(expected, ranges);
    expected.insert(expected.end(), 48, 1);
    expected.push_back(48);
    EXPECT_EQ(IntArray(CallStatic(Probe(), "Table", {})), expected);
}

// The bank's rules, from one sounding one-shot at volume 1 with track 80 last played at 123.
TEST_F(SoundTest, TheBankPlaysOnlyOnASoundDeviceWithTheVolumeNotZero)
{
    enum { kEffect = 0, kMusic = 1, kStop = 2, kSetVolume = 3, kFadeOut = 4, kStopThenMusic = 5 };
    const int kNoScreen = -1;
    const struct
    {
        const char* name;
        bool newer;
        int volume;
        int op;
        std::vector<int32_t> expected;   // one-shots, volume x 100, fade-in, fade-out, 80 kept, table
    } cases[] = {
        {"effect, no options screen yet", true, kNoScreen, kEffect, {2, 100, 1, 0, 1, 1}},
        {"effect at volume 10", true, 10, kEffect, {2, 100, 1, 0, 1, 1}},
        {"effect at volume 0: nothing, no fade-in", true, 0, kEffect, {1, 100, 0, 0, 1, 1}},
        {"music: the rest stops, silent start, fade-in", true, 100, kMusic, {1, 0, 1, 0, 0, 1}},
        {"music at volume 0: nothing", true, 0, kMusic, {1, 100, 0, 0, 1, 1}},
        {"stop: silence, track times reset", true, kNoScreen, kStop, {0, 100, 0, 0, 0, 1}},
        {"stop at volume 0 still stops", true, 0, kStop, {0, 100, 0, 0, 0, 1}},
        {"stop, then music 80 from volume 0", true, 50, kStopThenMusic, {1, 0, 1, 0, 0, 1}},
        {"set volume", true, kNoScreen, kSetVolume, {1, 50, 0, 0, 1, 1}},
        {"fade out", true, kNoScreen, kFadeOut, {1, 100, 0, 1, 1, 1}},
        {"older device: effect does nothing", false, kNoScreen, kEffect, {1, 100, 0, 0, 0, 0}},
        {"older device: music does nothing", false, kNoScreen, kMusic, {1, 100, 0, 0, 0, 0}},
        {"older device: stop does nothing", false, kNoScreen, kStop, {1, 100, 0, 0, 0, 0}},
        {"older device: set volume acts", false, kNoScreen, kSetVolume, {1, 50, 0, 0, 0, 0}},
        {"older device: fade out acts", false, kNoScreen, kFadeOut, {1, 100, 0, 1, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoBoolean newer = c.newer ? 1 : 0;
        int volume = c.volume, op = c.op;
        EXPECT_EQ(IntArray(CallStatic(Probe(), "Operate", {&newer, &volume, &op})), c.expected);
    }
    // The last music case played track 80's clip, alone.
    MonoBoolean newer = 1;
    int volume = 100, op = kMusic;
    CallStatic(Probe(), "Operate", {&newer, &volume, &op});
    EXPECT_EQ(OneShotClipNames(), std::vector<std::string>{"Sounds/80"});
}

// An entry plays its clip as a one-shot of the host and records the time; a missing clip plays
// nothing and still records it; a resource that is no clip fails the cast.
TEST_F(SoundTest, EntriesPlayTheirClipOrNothingAndRecordTheTime)
{
    EXPECT_EQ(IntArray(CallStatic(Probe(), "PlayEntry", {NewString("Sounds/42")})), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(OneShotClipNames(), std::vector<std::string>{"Sounds/42"});
    EXPECT_EQ(IntArray(CallStatic(Probe(), "PlayEntry", {NewString("Sounds/none")})), (std::vector<int32_t>{0, 0, 1}));
    std::string raised;
    CallStatic(Probe(), "PlayEntry", {NewString("Images/Palette")}, &raised);
    EXPECT_EQ(raised.rfind("InvalidCastException", 0), 0u) << raised;
}

// On the main thread: a load adds an audio source to the audio object, a play sounds the clip
// once at its volume scale on the object's first source, a stop silences it; slots outside 0 to
// 19 fail out of range, and a slot never loaded stops nothing.
TEST_F(SoundTest, SlotsLoadPlayAndStopOnTheAudioObject)
{
    const int sourcesBefore = UnboxInt(CallStatic(Probe(), "SourceCount", {}));
    int slot = 4;
    CallStatic(Probe(), "Load", {NewString("Sounds/9"), &slot});
    EXPECT_EQ(UnboxInt(CallStatic(Probe(), "SourceCount", {})), sourcesBefore + 1);
    float volume = 0.25f;
    CallStatic(Probe(), "Play", {&volume, &slot});
    ASSERT_EQ(Source().GetOneShots().size(), 1u);
    EXPECT_EQ(OneShotClipNames(), std::vector<std::string>{"Sounds/9"});
    EXPECT_FLOAT_EQ(Source().GetOneShots()[0]->volumeScale, 0.25f);
    CallStatic(Probe(), "Stop", {&slot});
    EXPECT_TRUE(Source().GetOneShots().empty());

    CallStatic(Probe(), "Play", {&volume, &slot});
    int unloaded = 5;
    CallStatic(Probe(), "Stop", {&unloaded});
    EXPECT_EQ(Source().GetOneShots().size(), 1u) << "an unloaded slot stops nothing";

    const struct
    {
        const char* method;
        int slot;
    } outOfRange[] = {{"Load", 20}, {"Load", -1}, {"Play", 20}, {"Play", -1}, {"Stop", 20}, {"Stop", -1}};
    for (const auto& c : outOfRange)
    {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.slot));
        int s = c.slot;
        std::string raised;
        if (std::string(c.method) == "Load")
            CallStatic(Probe(), "Load", {NewString("Sounds/9"), &s}, &raised);
        else if (std::string(c.method) == "Play")
            CallStatic(Probe(), "Play", {&volume, &s}, &raised);
        else
            CallStatic(Probe(), "Stop", {&s}, &raised);
        EXPECT_EQ(raised.rfind("IndexOutOfRangeException", 0), 0u) << raised;
    }
}

// Each request of a worker thread goes through the slot and is done by the pump; the requester
// logs its waiting time, and the slot is idle again. A failing request is logged by the pump,
// which frees the slot.
TEST_F(SoundTest, WorkerRequestsGoThroughTheSlot)
{
    const int sourcesBefore = UnboxInt(CallStatic(Probe(), "SourceCount", {}));
    const struct
    {
        const char* name;
        int kind;
        int slot;
        size_t oneShots;   // afterwards
        int sourcesAdded;
    } cases[] = {
        {"load", 2, 6, 0, 1}, {"play", 3, 6, 1, 1}, {"stop", 4, 6, 0, 1}, {"play out of range", 3, 20, 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        int kind = c.kind, slot = c.slot;
        float volume = 0.5f;
        EXPECT_EQ(UnboxInt(CallStatic(Probe(), "FromWorker", {&kind, NewString("Sounds/33"), &volume, &slot})), 0);
        EXPECT_EQ(Source().GetOneShots().size(), c.oneShots);
        EXPECT_EQ(UnboxInt(CallStatic(Probe(), "SourceCount", {})), sourcesBefore + c.sourcesAdded);
        if (c.slot < 20)
            EXPECT_TRUE(log.Contains(" ms")) << "the requester logs its waiting time";
        else
            EXPECT_TRUE(log.Contains("IndexOutOfRangeException")) << "the pump logs the failure";
    }
}

// A second request while one is posted is refused with an error line; the first one is done.
TEST_F(SoundTest, ABusySlotRefusesASecondRequest)
{
    LogCapture log;
    EXPECT_EQ(IntArray(CallStatic(Probe(), "BusySlot", {NewString("Sounds/1")})), (std::vector<int32_t>{2, 0, 0}));
    EXPECT_TRUE(log.Contains("refused"));
}

// The first worker's load is done, and a second worker asks to play before the first has looked
// at the slot again: the slot is still held for the first, so the play is refused, nothing
// sounds, and the first reports its load done.
TEST_F(SoundTest, ADoneRequestHoldsTheSlotUntilItsRequesterHasSeenIt)
{
    LogCapture log;
    EXPECT_EQ(IntArray(CallStatic(Probe(), "ServedInTurn", {NewString("Sounds/1")})), (std::vector<int32_t>{0, 0}));
    EXPECT_TRUE(log.Contains("refused"));
    EXPECT_TRUE(log.Contains("load of Sounds/1 into sound slot 1) done after"));
}

// 100 polls of 5 ms without a pump: an error line, the request still posted, and done by the
// next pump.
TEST_F(SoundTest, AnUnpumpedRequestTimesOutAfter100PollsAndStaysPosted)
{
    const int sourcesBefore = UnboxInt(CallStatic(Probe(), "SourceCount", {}));
    LogCapture log;
    EXPECT_EQ(IntArray(CallStatic(Probe(), "Unpumped", {NewString("Sounds/2")})), (std::vector<int32_t>{2, 0}));
    EXPECT_TRUE(log.Contains("timed out after 500 ms"));
    EXPECT_EQ(UnboxInt(CallStatic(Probe(), "SourceCount", {})), sourcesBefore + 1);
}
