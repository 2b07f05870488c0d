// The game's behaviour: its start hook in order (a trace of its log lines) and once only, the
// display scale and device generation rules, the settings record and the notice table it loads,
// the update hook's steps and a race for a request slot, the pause and quit hooks, the 47 key
// pairs, the on-screen keyboard requests, and a press reported once per GUI event of its frame.
#include "tests/Game/Controller/HostTestLevel.h"

#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIKeyboardTestHooks.h"
#include "Runtime/Graphics/ScreenManager.h"

#include <algorithm>

namespace
{
using ScriptHostTest = HostLevelTest;

MonoClass* Calls() { return ProbeClass("HostCalls"); }
MonoClass* Host() { return GameClass("Game.Foundation", "ScriptHost"); }

bool Bool(MonoObject* boxed) { return *static_cast<bool*>(mono_object_unbox(boxed)); }

// Whether lines holds each of expected in that order (others between them).
::testing::AssertionResult InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    size_t at = 0;
    for (const std::string& wanted : expected)
    {
        while (at < lines.size() && lines[at].find(wanted) == std::string::npos)
            ++at;
        if (at == lines.size())
        {
            std::string all;
            for (const std::string& line : lines)
                all += line + "\n";
            return ::testing::AssertionFailure() << "'" << wanted << "' is missing or out of order in:\n" << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}
}

TEST_F(ScriptHostTest, TheStartHookRunsItsStepsInOrder)
{
    EXPECT_TRUE(InOrder(StartLines(), {"Screen 320 x 240", "Main thread GameMain", "Provider 0, agent 0",
                                       "Painter UiPainter1x, display scale 1",
                                       "Login settings not stored",
                                       "Start-up: variant 0 was chosen before"}));
    // The game's font starts from its stored glyph texture without an error line; no stand-in
    // is asked for on the way.
    for (const std::string& line : StartLines())
    {
        EXPECT_EQ(line.find("No Texture memory available to upload"), std::string::npos) << line;
        EXPECT_EQ(line.find("[stand-in]"), std::string::npos) << line;
    }
    // Start, display scale 1 (320 x 240), surface, controller, the level's behaviour, 30 frames
    // per second, in the background, the controller's instance, the settings, the 48 sounds,
    // the notice screen; the painter's layout of the 320 x 240 screen: bar 240 / 12 raised to
    // 50, command buttons 88 wide, the right slot at 320 - 88 - 2, the corner slot at 320 - 2.
    // The controller's fonts, one of each start-up kind, and the line heights layout code reads.
    EXPECT_EQ(IntArray(CallStatic(Calls(), "StartFonts", {})), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 16, 1, 1}));
    EXPECT_EQ(IntArray(CallStatic(Calls(), "StartState", {})), (std::vector<int32_t>{1, 1, 1, 1, 1, 30, 1, 1, 1, 48, 1, 50, 88, 230, 318}));
}

TEST_F(ScriptHostTest, ASecondStartChangesNothing)
{
    LogCapture log;
    EXPECT_EQ(IntArray(CallStatic(Calls(), "StartAgain", {})), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(ScriptHostTest, DisplayScaleTwoIsForMoreThan640By480)
{
    const struct
    {
        float width, height;
        int scale;
    } cases[] = {{640, 480, 1}, {641, 480, 2}, {480, 640, 1}, {480, 320, 1}, {640, 960, 2}, {1024, 768, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        float width = c.width, height = c.height;
        EXPECT_EQ(CallInt(Host(), "DisplayScaleFor", {&width, &height}), c.scale);
    }
}

TEST_F(ScriptHostTest, GenerationsOneTwoFourAndFiveAreOlderDevices)
{
    for (int generation = -1; generation <= 20; ++generation)
    {
        SCOPED_TRACE(generation);
        int value = generation;
        const bool older = generation == 1 || generation == 2 || generation == 4 || generation == 5;
        EXPECT_EQ(Bool(CallStatic(Host(), "IsNewerGeneration", {&value})), !older);
    }
}

// Two booleans into stored option flags 1 and 2 (the fixed server); flag 3 follows flag 2; a
// missing, empty or unreadable record keeps the defaults (reads past a short record give false).
TEST_F(ScriptHostTest, LoadSettingsReadsTwoFlagsAndFlagThreeFollowsTheSecond)
{
    const struct
    {
        const char* record;
        std::vector<int32_t> flags;
    } cases[] = {
        {"-", {0, 0, 0}},   {"", {0, 0, 0}},     {"0000", {0, 0, 0}}, {"0100", {1, 0, 0}},
        {"0001", {0, 1, 1}}, {"0101", {1, 1, 1}}, {"01", {1, 0, 0}},  {"zz01", {0, 0, 0}},
        {"010", {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.record);
        LogCapture log;
        EXPECT_EQ(IntArray(CallStatic(Calls(), "LoadSettings", {NewString(c.record)})), c.flags);
    }
}

// The notice screen's table: a count, then that many signed bytes; no record keeps the table.
TEST_F(ScriptHostTest, TheNoticeTableIsACountAndItsValues)
{
    const struct
    {
        const char* record;
        std::vector<int32_t> table;
    } cases[] = {
        {"-", {9}}, {"00", {}}, {"0305FF07", {5, -1, 7}}, {"0305", {5, 0, 0}}, {"0105FF", {5}}, {"xy", {9}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.record);
        LogCapture log;
        EXPECT_EQ(IntArray(CallStatic(Calls(), "LoadNoticeTable", {NewString(c.record)})), c.table);
    }
}

TEST_F(ScriptHostTest, TheUpdateHookRunsTheKeyboardTheControllerThePumpsThenOneReceivedMessage)
{
    EXPECT_EQ(StringArray(CallStatic(Calls(), "UpdateSteps", {})),
              (std::vector<std::string>{"KeyboardInput.Poll", "ScriptHost.UpdateController", "LocalStore.Pump", "GameImage.Pump", "DataStream.Pump",
                                        "SoundPlayer.Pump", "SmsBridge.Pump", "ScriptHost.ProcessQueuedMessage", "WebDownload.Poll"}));
}

// Of two threads asking the store's slot, the one that claimed it is served by the next update
// hook; the one asking meanwhile is refused at once, with an error line.
TEST_F(ScriptHostTest, OfTwoRequestersOfASlotOneIsServedAndOneRefused)
{
    LogCapture log;
    EXPECT_EQ(StringArray(CallStatic(Calls(), "SlotRace", {})),
              (std::vector<std::string>{"claimed 3", "first 3", "second null", "state 0", "updates 1"}));
    EXPECT_EQ(log.CountContaining("SlotRaceRecord"), 1u);
}

TEST_F(ScriptHostTest, ThePauseHookResumesTheGameScreenAsItsStateSays)
{
    const struct
    {
        const char* name;
        bool paused, withScreen, boxShowing;
        size_t resumed, commands;
    } cases[] = {
        {"no screen, pausing", true, false, true, 0, 0},  {"no screen, resuming", false, false, false, 0, 0},
        {"pausing, box up", true, true, true, 1, 0},      {"pausing, no box", true, true, false, 0, 0},
        {"resuming offline", false, true, false, 1, 1},   {"resuming offline, box up", false, true, true, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        bool paused = c.paused, withScreen = c.withScreen, boxShowing = c.boxShowing;
        CallStatic(Calls(), "Pause", {&paused, &withScreen, &boxShowing});
        EXPECT_EQ(log.CountContaining("[observed] GameScreen.ResumeAfterPause"), c.resumed);
        // The server list's command 0 logs in again.
        EXPECT_EQ(log.CountContaining("MessageBox.Show 'Logging in...'"), c.commands);
    }
}

TEST_F(ScriptHostTest, TheQuitHookWarns)
{
    LogCapture log;
    CallStatic(Calls(), "Quit", {});
    EXPECT_EQ(log.CountContaining("The game is quitting"), 1u);
}

TEST_F(ScriptHostTest, TheKeyMapHoldsItsFortySevenPairsAndNothingElse)
{
    MonoClass* keyMap = GameClass("Game.Foundation", "KeyMap");
    EXPECT_EQ(CallInt(Calls(), "KeyMapCount", {}), 47);
    std::vector<std::pair<int, int>> pairs;
    for (int c = 'a'; c <= 'z'; ++c)
        pairs.push_back({c, c});
    for (int c = '0'; c <= '9'; ++c)
        pairs.push_back({c, c});
    pairs.insert(pairs.end(), {{32, 32}, {46, 46}, {64, 64}, {273, -1}, {274, -2}, {276, -3}, {275, -4}, {13, -5}, {8, -8}, {282, -21}, {283, -22}});
    ASSERT_EQ(pairs.size(), 47u);
    for (int engine = -5; engine < 400; ++engine)
    {
        const auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == engine; });
        int code = engine;
        EXPECT_EQ(CallInt(keyMap, "Translate", {&code}), pair != pairs.end() ? pair->second : 0) << engine;
    }
}

TEST_F(ScriptHostTest, KeyboardModesOpenTheirTypes)
{
    const struct
    {
        int mode;
        unsigned type;
        bool secure;
    } cases[] = {{0, 1, false}, {1, 4, false}, {2, 1, true}, {3, 4, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        UIKeyboardResetForTests();
        int mode = c.mode;
        bool listener = false;
        CallStatic(Calls(), "OpenKeyboard", {&mode, &listener});
        const UIKeyboardConfiguration& opened = UIKeyboardGetConfiguration();
        EXPECT_EQ(opened.keyboardType, c.type);
        EXPECT_EQ(opened.secure, c.secure);
        EXPECT_FALSE(opened.autocorrection);
        EXPECT_FALSE(opened.multiline);
        EXPECT_EQ(opened.placeholder, "Name");
    }
    UIKeyboardResetForTests();
}

TEST_F(ScriptHostTest, AFinishedKeyboardIsClearedAndForgottenWithOrWithoutAListener)
{
    for (bool withListener : {true, false})
    {
        SCOPED_TRACE(withListener);
        UIKeyboardResetForTests();
        int mode = 0;
        CallStatic(Calls(), "OpenKeyboard", {&mode, &withListener});
        UIKeyboardInsertText("Wq");
        EXPECT_EQ(StringArray(CallStatic(Calls(), "PollKeyboard", {}))[1], "kept") << "not done yet";
        UIKeyboardPressReturn();
        EXPECT_EQ(StringArray(CallStatic(Calls(), "PollKeyboard", {})),
                  (std::vector<std::string>{withListener ? "Wq" : "(no listener)", "forgotten", ""}));
    }
    UIKeyboardResetForTests();
}

// The engine's mouse answers per frame: the frame of a touch's start has its mouse-down event
// and its repaint, and each reports the press.
TEST_F(ScriptHostTest, APressIsReportedOnceForEachGuiEventOfItsFrame)
{
    LogCapture log;
    Frame(UITouchPhaseBegan, 100, 60);
    const size_t presses = log.CountContaining("[host] press at (100, 60)");
    Frame(UITouchPhaseEnded, 100, 60);
    const size_t releases = log.CountContaining("[host] release at (100, 60)");
    Frame();
    EXPECT_GE(presses, 2u);
    EXPECT_GE(releases, 2u);
    EXPECT_EQ(log.CountContaining("[host] press"), presses) << "no press in the later frames";
}

// A screen wider than 1200 pixels is halved: an iPad's 1024 x 768 points at scale 2 give 2048 x
// 1536 pixels and a logical 1024 x 768. Press, hold and release all report logical coordinates,
// and a touch at the physical bottom-right corner is at the logical size.
TEST_F(ScriptHostTest, OnAScreenWiderThan1200PixelsTouchesReportLogicalCoordinates)
{
    // The level's own screen again afterwards, also when a check fails.
    struct WideScreen
    {
        WideScreen(int width, int height, float pointsWide, float pointsHigh)
        {
            GetScreenManager()->SetSize(width, height);
            iPhoneInput::SetTouchViewSize(pointsWide, pointsHigh);
            CallStatic(GameClass("Game.Foundation", "ScreenScaler"), "Init", {});
        }
        ~WideScreen()
        {
            GetScreenManager()->SetSize(kPlayerPbufferWidth, kPlayerPbufferHeight);
            iPhoneInput::SetTouchViewSize(kPlayerPbufferWidth, kPlayerPbufferHeight);
            CallStatic(GameClass("Game.Foundation", "ScreenScaler"), "Init", {});
        }
    } wide(2048, 1536, 1024, 768);

    const struct
    {
        const char* name;
        float x, y;            // view points, from the top left
        const char* logical;   // "(x, y)"
    } cases[] = {
        {"the bottom-right corner", 1024, 768, "(1024, 768)"},
        {"the middle", 512, 384, "(512, 384)"},
        {"near the top left", 10, 20, "(10, 20)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Frame(UITouchPhaseBegan, c.x, c.y);
        Frame();
        Frame(UITouchPhaseEnded, c.x, c.y);
        Frame();
        EXPECT_TRUE(log.Contains(std::string("[host] press at ") + c.logical));
        EXPECT_TRUE(log.Contains(std::string("[host] held at ") + c.logical));
        EXPECT_TRUE(log.Contains(std::string("[host] release at ") + c.logical));
    }
}
