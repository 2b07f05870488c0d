// The central controller on the host level's controller: key routing and slots, hit tests,
// formatting, the notice bar, commands and soft keys and their sound, the music fades, the
// permission checks, the keyboard form's checksum, floating texts, the zoom's settling and
// pinch, the busy transition, the frame counter, the keyboard layout height, failures of screens
// and of queued items.
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/Controller/HostTestLevel.h"

#include <algorithm>

#include <cmath>

namespace
{
using GameControllerTest = HostLevelTest;

std::vector<std::string> Strings(const char* method, std::vector<void*> arguments)
{
    return StringArray(CallStatic(ProbeClass("ControllerProbe"), method, std::move(arguments)));
}

std::vector<std::string> Lines(std::initializer_list<std::string> lines)
{
    return std::vector<std::string>(lines);
}

// Two fingers (ids 1 and 2) at (x1, y) and (x2, y), view points; phase of both.
void TwoFingers(int phase, float x1, float x2, float y)
{
    UITouch first, second;
    first.id = 1;
    second.id = 2;
    first.phase = second.phase = static_cast<UITouchPhase>(phase);
    first.x = first.previousX = x1;
    second.x = second.previousX = x2;
    first.y = first.previousY = second.y = second.previousY = y;
    const UITouchSet touches = {first, second};
    UIEvent event;
    event.allTouches = touches;
    if (phase == UITouchPhaseBegan)
        iPhoneInput::TouchesBegan(touches, event);
    else if (phase == UITouchPhaseMoved)
        iPhoneInput::TouchesMoved(touches, event);
    else
        iPhoneInput::TouchesEnded(touches, event);
}
}

TEST_F(GameControllerTest, AKeyGoesToTheFirstReceiverAndSetsItsSlot)
{
    const struct
    {
        const char* shown;
        int code;
        std::vector<std::string> expected;
    } cases[] = {
        {"overlay", -1, Lines({"overlay.KeyPressed -1", "held 2", "pressed 2", "released"})},
        {"dialog", -5, Lines({"dialog.KeyPressed -5", "held 5", "pressed 5", "released"})},
        {"popup", -3, Lines({"held 4", "pressed 4", "released"})},
        {"screen", -4, Lines({"screen.KeyPressed -4", "held 6", "pressed 6", "released"})},
        {"screen", 97, Lines({"screen.KeyPressed 97", "held", "pressed", "released"})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.shown) + " " + std::to_string(c.code));
        int code = c.code;
        EXPECT_EQ(Strings("RouteKey", {NewString(c.shown), &code}), c.expected);
    }
}

TEST_F(GameControllerTest, KeySlotsFollowTheKeypadAndAReleaseMovesHeldToReleased)
{
    const std::pair<int, int> slots[] = {{-1, 2}, {-38, 2}, {-3, 4}, {-5, 5}, {10, 5}, {-4, 6}, {-2, 8}, {-39, 8},
                                         {42, 10}, {35, 11}, {-6, 12}, {-21, 12}, {-7, 13}, {-22, 13}};
    for (const auto& [code, slot] : slots)
    {
        SCOPED_TRACE(code);
        int key = code;
        const std::string s = " " + std::to_string(slot);
        EXPECT_EQ(Strings("PressAndRelease", {&key}),
                  Lines({"held" + s, "pressed" + s, "released", "held", "pressed" + s, "released" + s, "held", "pressed", "released" + s}));
    }
}

TEST_F(GameControllerTest, HitTestsIncludeTheEdges)
{
    const struct
    {
        int px, py;
        bool inside;
    } cases[] = {{15, 15, true}, {16, 15, false}, {10, 10, true}, {9, 10, false}, {15, 16, false}, {12, 14, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.px) + ", " + std::to_string(c.py));
        int px = c.px, py = c.py, x = 10, y = 10, w = 5, h = 5;
        MonoObject* result = CallStatic(Probe(), "HitTest", {&px, &py, &x, &y, &w, &h});
        EXPECT_EQ(*static_cast<bool*>(mono_object_unbox(result)), c.inside);
    }
}

TEST_F(GameControllerTest, NumbersGetGroupsOfThreeAndAmountsTheirSeparatorOnlyBetweenTwo)
{
    int none = 0;
    const std::vector<std::string> texts = Strings("Format", {&none, &none, &none});
    ASSERT_EQ(texts.size(), 4u);
    const std::string group = texts[2], between = texts[3];
    const struct
    {
        int n, a, b;
        std::string number;
        bool amountsEmpty, amountsSeparated;
    } cases[] = {
        {1000000, 0, 0, "1" + group + "000" + group + "000", true, false},
        {5, 3, 0, "5", false, false},
        {1005, 0, 4, "1" + group + "005", false, false},
        {999, 2, 7, "999", false, true},
        {123456, -1, 0, "123" + group + "456", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.n);
        int n = c.n, a = c.a, b = c.b;
        const std::vector<std::string> result = Strings("Format", {&n, &a, &b});
        EXPECT_EQ(result[0], c.number);
        EXPECT_EQ(result[1].empty(), c.amountsEmpty) << result[1];
        EXPECT_EQ(result[1].find(between) != std::string::npos, c.amountsSeparated) << result[1];
    }
}

// A notice shows a hidden bar at 1; it grows one pixel per update up to the notice font's
// height + 2 while a notice is queued, and shrinks one pixel per update to 0 once none is.
TEST_F(GameControllerTest, TheNoticeBarMovesOnePixelPerFrame)
{
    int frames = 40;
    const std::vector<int32_t> heights = IntArray(CallStatic(Probe(), "NoticeBar", {&frames}));
    ASSERT_EQ(heights.size(), 81u);
    const int full = heights.back();
    ASSERT_GT(full, 2);
    ASSERT_LT(full, frames);
    for (int i = 0; i < frames; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(heights[i], std::min(i + 2, full));
        EXPECT_EQ(heights[frames + i], std::max(full - i - 1, 0));
    }
}

TEST_F(GameControllerTest, AnActionBeatsAListenerBeatsTheDialogBeatsTheScreen)
{
    const struct
    {
        bool action, listener, dialog;
        std::vector<std::string> expected;   // Execute, then the screen's HandleCommand
    } cases[] = {
        {true, true, true, Lines({"action.Run", "--", "action.Run"})},
        {false, true, true, Lines({"listener.OnListenerCommand 3 9", "--", "listener.OnListenerCommand 3 9"})},
        {false, false, true, Lines({"dialog.OnCommand 3", "--", "screen.OnCommand 3"})},
        {false, false, false, Lines({"screen.OnCommand 3", "--", "screen.OnCommand 3"})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.action) + std::to_string(c.listener) + std::to_string(c.dialog));
        bool action = c.action, listener = c.listener, dialog = c.dialog;
        EXPECT_EQ(Strings("Choose", {&action, &listener, &dialog}), c.expected);
    }
}

// Every executed command sounds effect 7, whichever way it runs; no command, no sound.
TEST_F(GameControllerTest, EachExecutedCommandPlaysEffectSeven)
{
    const struct
    {
        const char* way;
        std::vector<int32_t> played;
    } cases[] = {{"action", {1, 1}}, {"listener", {1, 1}}, {"dialog", {1, 1}}, {"screen", {1, 1}}, {"none", {0, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.way);
        EXPECT_EQ(IntArray(CallStatic(Probe(), "CommandEffect", {NewString(c.way)})), c.played);
    }
}

// 0.02 a frame: out to 0 (then the music stops), in until volume x 100 reaches the setting.
TEST_F(GameControllerTest, TheMusicFadesTwoHundredthsAFrame)
{
    const struct
    {
        const char* name;
        bool fadeOut;
        float volume;
        int setting;
        std::vector<int32_t> expected; // updates, volume x 1000, music play times reset
    } cases[] = {
        {"out from 0.1", true, 0.1f, 10, {5, 0, 1}},     {"out from 0.01", true, 0.01f, 10, {1, 0, 1}},
        {"in to 10", false, 0.0f, 10, {5, 100, 0}},      {"in to 50 from 0.5", false, 0.5f, 50, {1, 520, 0}},
        {"in to 0", false, 0.3f, 0, {1, 320, 0}},        {"in to 100", false, 0.0f, 100, {50, 1000, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool fadeOut = c.fadeOut;
        float volume = c.volume;
        int setting = c.setting;
        const std::vector<int32_t> result = IntArray(CallStatic(Probe(), "Fade", {&fadeOut, &volume, &setting}));
        ASSERT_EQ(result.size(), 3u);
        EXPECT_NEAR(result[0], c.expected[0], 1) << "updates";
        EXPECT_NEAR(result[1], c.expected[1], 20) << "volume x 1000";
        EXPECT_EQ(result[2], c.expected[2]) << "music stopped";
    }
}

// The notice screen closes the menus and the chat; game mode 8 forbids the chat alone.
TEST_F(GameControllerTest, TheNoticeScreenAndGameModeEightCloseWhatTheyMust)
{
    const struct
    {
        const char* current;
        int mode;
        std::vector<int32_t> expected; // main menu, quick menu, chat
    } cases[] = {
        {"game", 0, {1, 1, 1}}, {"game", 8, {1, 1, 0}}, {"notice", 0, {0, 0, 0}}, {"notice", 8, {0, 0, 0}}, {"screen", 0, {1, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.current) + " mode " + std::to_string(c.mode));
        int mode = c.mode;
        EXPECT_EQ(IntArray(CallStatic(Probe(), "Permissions", {NewString(c.current), &mode})), c.expected);
    }
}

// A size change lays the game hall's icon grid out again while the hall is current: four
// columns of the width / 4, at most 100 x unit, centred.
TEST_F(GameControllerTest, ASizeChangeLaysTheCurrentHallsGridOutAgain)
{
    for (const bool current : {true, false})
    {
        SCOPED_TRACE(current ? "hall current" : "hall not current");
        int width = 800;
        MonoBoolean hall = current;
        const std::vector<int32_t> got = IntArray(CallStatic(Probe(), "HallRelayout", {&width, &hall}));
        ASSERT_EQ(got.size(), 3u);
        const int cell = std::min(width / 4, 100 * got[0]);
        const std::vector<int32_t> expected = current ? std::vector<int32_t>{got[0], cell, (width - 4 * cell) / 2 + cell / 2}
                                                      : std::vector<int32_t>{got[0], -1, -1};
        EXPECT_EQ(got, expected);
    }
}

// 1 plus the class library's hash of each label (h = 31 h + unit), wrapping at 32 bits.
TEST_F(GameControllerTest, TheKeyboardFormsChecksumSumsItsLabelsHashes)
{
    const auto hash = [](const std::u16string& text) {
        uint32_t h = 0;
        for (char16_t unit : text)
            h = h * 31u + unit;
        return h;
    };
    const struct
    {
        const char* name;
        std::vector<std::string> labels;
        std::vector<std::u16string> units;
        bool form;
    } cases[] = {
        {"no form", {}, {}, false},
        {"no commands", {}, {}, true},
        {"one unit", {"a"}, {u"a"}, true},
        {"odd and even lengths", {"OK", "Back", "Login"}, {u"OK", u"Back", u"Login"}, true},
        {"wrapping", {"A long label that wraps the hash", "\xc3\xa9t\xc3\xa9"}, {u"A long label that wraps the hash", u"\u00e9t\u00e9"}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint32_t expected = 1;
        for (const std::u16string& units : c.units)
            expected += hash(units);
        MonoArray* labels = c.form ? NewStringArray(c.labels) : nullptr;
        EXPECT_EQ(static_cast<uint32_t>(CallInt(Probe(), "SumListValues", {labels})), expected);
    }
}

TEST_F(GameControllerTest, EveryConstructorStartsTheOptionsAtMinusOne)
{
    EXPECT_EQ(IntArray(CallStatic(Probe(), "NewCommandOptions", {})), (std::vector<int32_t>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 5, 6, 7, 8}));
}

// A soft key's command runs only on a release over the key that was pressed; every release
// resets the three key states.
TEST_F(GameControllerTest, ASoftKeyFiresOnlyOnAReleaseOverThePressedKey)
{
    const struct
    {
        int pressed, released;
        std::vector<std::string> expected;
    } cases[] = {
        {0, 0, Lines({"left.Run", "states 0 0 0"})},
        {1, 1, Lines({"middle.Run", "states 0 0 0"})},
        {2, 2, Lines({"right.Run", "states 0 0 0"})},
        {0, 1, Lines({"states 0 0 0"})},
        {2, -1, Lines({"states 0 0 0"})},
        {-1, 0, Lines({"states 0 0 0"})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.pressed) + " -> " + std::to_string(c.released));
        int pressed = c.pressed, released = c.released;
        EXPECT_EQ(Strings("SoftKeys", {&pressed, &released}), c.expected);
    }
    EXPECT_EQ(IntArray(CallStatic(Probe(), "ExecuteNull", {})), (std::vector<int32_t>{1, 1})) << "a null command keeps the pointer flags";
}

TEST_F(GameControllerTest, FloatingAmountsWaitOutTheirDelayLiveFortyOneFramesAndDrift)
{
    MonoArray* amounts = mono_array_new(mono_domain_get(), mono_get_int32_class(), 3);
    const int32_t values[] = {0, 25, -7};
    for (int i = 0; i < 3; ++i)
        mono_array_set(amounts, int32_t, i, values[i]);
    const std::vector<std::string> texts = StringArray(CallStatic(Probe(), "FloatingTexts", {amounts}));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "");
    EXPECT_EQ(texts[1].substr(texts[1].size() - 2), "25");
    EXPECT_GT(texts[1].size(), 2u) << "a positive amount has the plus text";
    EXPECT_EQ(texts[2], "-7");

    // Delay 10, speed -2: ten updates still (y 100), then +4, +4, and -2 per update; the
    // 41st moving update takes it out of the list.
    int speed = -2, delay = 10, frames = 51;
    const std::vector<int32_t> steps = IntArray(CallStatic(Probe(), "FloatingSteps", {&speed, &delay, &frames}));
    ASSERT_EQ(steps.size(), 4u * frames);
    int y = 100;
    for (int frame = 0; frame < frames; ++frame)
    {
        SCOPED_TRACE(frame);
        const int age = frame < 10 ? 0 : frame - 9;
        if (frame >= 10)
            y += age < 3 ? 4 : -2;
        const int32_t* step = &steps[4 * frame];
        EXPECT_EQ(step[0], age <= 40 ? 1 : 0) << "in the list";
        EXPECT_EQ(step[1], y);
        EXPECT_EQ(step[2], frame < 10 ? 9 - frame : 0);
        EXPECT_EQ(step[3], age);
    }
}

// No finger down: a gesture that ended with both fingers settles on the nearer step (with the
// way chosen from the zoom), one that ended finger by finger on the way chosen last time.
TEST_F(GameControllerTest, TheZoomSettlesOnItsSteps)
{
    const struct
    {
        const char* name;
        float zoom;
        int direction;
        bool pinchActive;
        float rest;
    } cases[] = {
        {"both lifted at 1.3", 1.3f, -1, true, 1.5f}, {"both lifted at 1.2", 1.2f, 1, true, 1.0f},
        {"both lifted at 1.9", 1.9f, 1, true, 1.5f},  {"both lifted at 2.1", 2.1f, 1, true, 2.0f},
        {"both lifted at 2.2", 2.2f, 1, true, 2.0f},  {"one by one at 1.3 after -1", 1.3f, -1, false, 1.0f},
        {"one by one at 1.3 after +1", 1.3f, 1, false, 1.5f}, {"at a step", 1.5f, -1, false, 1.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        float zoom = c.zoom;
        int direction = c.direction, frames = 60;
        bool pinch = c.pinchActive;
        const std::vector<float> zooms = FloatArray(CallStatic(Probe(), "Settle", {&zoom, &direction, &pinch, &frames}));
        ASSERT_EQ(zooms.size(), 62u);
        EXPECT_EQ(zooms[59], c.rest);
        EXPECT_EQ(zooms[60], c.zoom == c.rest ? (c.pinchActive ? 1.0f : 0.0f) : 0.0f) << "the gesture ends at the step";
        // It moves by a fifth of the rest: monotonically toward the step.
        for (int i = 1; i < 60; ++i)
            EXPECT_LE(std::fabs(zooms[i] - c.rest), std::fabs(zooms[i - 1] - c.rest) + 1e-6f) << i;
    }
}

// Two fingers spreading from a zoom of 2.0 and closing from 1.2, through the player's input
// layer: the zoom stays in [1.0, 2.2]; lifting them together settles it on a step.
TEST_F(GameControllerTest, APinchStaysWithinItsBounds)
{
    const struct
    {
        float start;
        bool spread;
        float bound;
    } cases[] = {{2.0f, true, 2.2f}, {1.2f, false, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        CallStatic(Probe(), "Reset", {});
        float start = c.start;
        CallStatic(Probe(), "SetZoom", {&start});
        auto fingers = [&](int phase, int step) {
            const float half = c.spread ? 10.0f + 10.0f * step : 150.0f - 10.0f * step;
            TwoFingers(phase, 160 - half, 160 + half, 120);
        };
        fingers(UITouchPhaseBegan, 0);
        Frame();
        float extreme = c.start;
        for (int step = 1; step <= 14; ++step)
        {
            fingers(UITouchPhaseMoved, step);
            Frame();
            const std::vector<float> state = FloatArray(CallStatic(Probe(), "ZoomState", {}));
            EXPECT_GE(state[0], 1.0f);
            EXPECT_LE(state[0], 2.2f);
            EXPECT_EQ(state[1], 1.0f) << "a pinch is active";
            extreme = c.spread ? std::max(extreme, state[0]) : std::min(extreme, state[0]);
        }
        EXPECT_FLOAT_EQ(extreme, c.bound);
        fingers(UITouchPhaseEnded, 14);
        for (int i = 0; i < 40; ++i)
            Frame();
        const std::vector<float> state = FloatArray(CallStatic(Probe(), "ZoomState", {}));
        EXPECT_EQ(state[0], c.spread ? 2.0f : 1.0f);
        // A gesture ends when the zoom snaps to a step; one already on a step (1.0) stays
        // active until a frame with one finger, as the next tap's first frame is.
        EXPECT_EQ(state[1], c.spread ? 0.0f : 1.0f);
    }
}

// While busy the screen is neither updated nor painted and the pointer flags stay; without a
// transition both run and the flags are cleared by the update.
TEST_F(GameControllerTest, TheBusyTransitionSuspendsTheScreen)
{
    for (int state : {0, -1})
    {
        SCOPED_TRACE(state);
        CallStatic(Probe(), "BeginFrameWith", {&state});
        Frame();
        const std::vector<std::string> trace = Strings("Trace", {});
        const bool updated = std::find(trace.begin(), trace.end(), "screen.Update") != trace.end();
        const bool painted = std::find(trace.begin(), trace.end(), "screen.Paint") != trace.end();
        EXPECT_EQ(updated, state != 0);
        EXPECT_EQ(painted, state != 0);
        const std::vector<int32_t> kept = {1, 1}, cleared = {0, 0};
        EXPECT_EQ(IntArray(CallStatic(Probe(), "PointerFlags", {})), state == 0 ? kept : cleared);
    }
}

TEST_F(GameControllerTest, TheFrameCounterWrapsPastTenThousand)
{
    const std::pair<int, std::vector<int32_t>> cases[] = {{9999, {10000, 0}}, {10000, {0, 1}}, {10001, {0, 1}}, {0, {1, 2}}};
    for (const auto& [start, expected] : cases)
    {
        SCOPED_TRACE(start);
        int value = start;
        EXPECT_EQ(IntArray(CallStatic(Probe(), "FrameCounterAfter", {&value})), expected);
    }
}

// Each test of the host level starts from the game's start state whatever an earlier test left:
// every static back at its start value (the initializer's where there is one), then the start
// hook run again, which makes a new controller.
TEST_F(GameControllerTest, TheStaticsAnEarlierTestLeftAreBackAtTheirStartValues)
{
    MonoObject* text = CallStatic(ProbeClass("HostProbe"), "LeftThenRestarted", {});
    EXPECT_EQ(text != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(text)) : "<null>",
              "counter 0 timeout 20000 screen start notices 0 controller new");
}

TEST_F(GameControllerTest, WideScreensLose162MoreAboveTheKeyboardExceptAt1024)
{
    const struct
    {
        float width, height, keyboard;
        int expected;
    } cases[] = {{1024, 768, 264, 504}, {960, 640, 200, 278}, {1136, 640, 200, 278}, {959, 640, 200, 440}, {480, 320, 162, 158}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        float width = c.width, height = c.height, keyboard = c.keyboard;
        EXPECT_EQ(CallInt(Probe(), "KeyboardLayoutHeight", {&width, &height, &keyboard}), c.expected);
    }
}

// A failing update or paint is logged once and the next frame runs normally.
TEST_F(GameControllerTest, AFailingScreenIsLoggedAndTheNextFrameRuns)
{
    LogCapture log;
    EXPECT_EQ(Strings("FailingUpdate", {}), Lines({"screen.Update", "--", "screen.Update", "screen.ProcessInput"}));
    EXPECT_EQ(log.CountContaining("screen update fails"), 1u);

    bool fail = true;
    CallStatic(Probe(), "FailNextPaint", {&fail});
    log.Clear();
    Frame();
    EXPECT_EQ(log.CountContaining("screen paint fails"), 1u);
    fail = false;
    CallStatic(Probe(), "FailNextPaint", {&fail});
    log.Clear();
    Frame();
    EXPECT_EQ(log.CountContaining("fails"), 0u);
    const std::vector<std::string> trace = Strings("Trace", {});
    EXPECT_NE(std::find(trace.begin(), trace.end(), "screen.Paint"), trace.end());
}

// A panel style outside the painter's table is the runtime's index error: the controller's
// paint guard logs it, and the next frame paints a good style as before.
TEST_F(GameControllerTest, ABadPanelStyleIsLoggedByThePaintGuardAndTheNextFrameRuns)
{
    const struct
    {
        int style;
        size_t errors;
    } cases[] = {{3, 1}, {0, 0}, {7, 1}, {2, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        int style = c.style;
        CallStatic(Probe(), "PaintPanel", {&style});
        LogCapture log;
        Frame();
        EXPECT_EQ(log.CountContaining("IndexOutOfRangeException"), c.errors);
        const std::vector<std::string> trace = Strings("Trace", {});
        const std::string painted = "screen.Paint panel " + std::to_string(c.style);
        EXPECT_EQ(std::find(trace.begin(), trace.end(), painted) != trace.end(), c.errors == 0);
    }
}

// A fault that recurs every frame is logged once, with its stack (the operation that failed
// named in it), not once a frame; after a frame that paints through, the same fault is logged
// again.
TEST_F(GameControllerTest, AFaultEveryFrameIsLoggedOnceWithItsStack)
{
    int bad = 7, good = 2;
    CallStatic(Probe(), "PaintPanel", {&bad});
    LogCapture log;
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(log.CountContaining("IndexOutOfRangeException"), 1u);
    EXPECT_EQ(log.CountContaining("DrawPanel"), 1u) << "the stack names the painter's operation";
    CallStatic(Probe(), "PaintPanel", {&good});
    Frame();
    CallStatic(Probe(), "PaintPanel", {&bad});
    Frame();
    Frame();
    EXPECT_EQ(log.CountContaining("IndexOutOfRangeException"), 2u);
}

// One queued item per update; an item that is no action is logged and dropped.
TEST_F(GameControllerTest, QueuedActionsRunOnePerUpdateAndStrangersAreDropped)
{
    LogCapture log;
    bool stranger = false;
    int updates = 3;
    EXPECT_EQ(Strings("Queue", {&stranger, &updates}), Lines({"first.Run", "second.Run", "", "left 0"}));
    EXPECT_EQ(log.CountContaining("IUiAction"), 0u);
    stranger = true;
    EXPECT_EQ(Strings("Queue", {&stranger, &updates}), Lines({"", "first.Run", "second.Run", "left 0"}));
    EXPECT_EQ(log.CountContaining("is no IUiAction"), 1u);
}
