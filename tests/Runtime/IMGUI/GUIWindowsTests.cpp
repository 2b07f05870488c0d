// The GUI windows on a GUI state of the test's own, with a native driver in place of the script
// side: window functions are fake script objects held through a fake scripting bridge, and the
// driver records every window function call as "ID@event type" (running an action of the test
// inside it where one is set).
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
class GUIWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Test = this;
        SetGUIWindowCallbacks(&kDriver);
    }
    void TearDown() override
    {
        SetGUIWindowCallbacks(nullptr);
        // The windows free their handles while the fake bridge still lives.
        state.windows.reset();
        s_Test = nullptr;
    }

    static ScriptingObjectPtr Object(int index) { return reinterpret_cast<ScriptingObjectPtr>(&s_Objects[index]); }

    // A script's registration of a window with a function and a style.
    Rectf Register(int id, const Rectf& rect)
    {
        GUIContent title;
        title.text = UTF16String("Title");
        const int index = id < 0 ? 20 : id;   // the fake objects of window -1
        return GUIWindows::DoWindow(state, id, rect, Object(index), title, Object(10 + index), nullptr, false);
    }

    void SetEvent(int type, Vector2f mouse)
    {
        InputEvent& event = state.GetEvent();
        event.type = type;
        event.mousePosition = mouse;
        event.delta = Vector2f(0, 0);
    }

    // One event as the event manager delivers it to the windows, the scripts registering
    // their windows in between. Every event other than layout comes after a layout pass of its
    // own (whose window calls are not recorded), as the event manager sends them.
    void Deliver(int type, Vector2f mouse, const std::function<void()>& registerWindows)
    {
        if (type != InputEvent::kLayout)
        {
            const size_t before = m_Calls.size();
            Pass(InputEvent::kLayout, mouse, registerWindows);
            m_Calls.resize(before);
        }
        Pass(type, mouse, registerWindows);
    }
    void Pass(int type, Vector2f mouse, const std::function<void()>& registerWindows)
    {
        SetEvent(type, mouse);
        GUIWindows::BeginWindows(state, true);
        registerWindows();
        GUIClip::BeginOnGUI(state);
        GUIWindows::EndWindows(state);
        GUIClip::EndOnGUI(state);
    }

    std::string TakeCalls()
    {
        std::string joined;
        for (const std::string& call : m_Calls)
            joined += (joined.empty() ? "" : ",") + call;
        m_Calls.clear();
        return joined;
    }

    int FrontID() const { return state.windows->windows.front()->id; }

    FakeScriptingBridge bridge;
    GUIState state;
    std::function<void(int id)> duringCall;     // runs inside every window function call
    std::vector<std::string> styleDraws;        // "ID hover on"

private:
    static void CallWindow(ScriptingObjectPtr function, int id, ScriptingObjectPtr, bool, float, float, ScriptingObjectPtr)
    {
        EXPECT_EQ(function, Object(id < 0 ? 20 : id));
        s_Test->m_Calls.push_back(std::to_string(id) + "@" + std::to_string(s_Test->state.GetEvent().type));
        if (s_Test->duringCall)
            s_Test->duringCall(id);
    }
    static void DrawStyle(GUIState&, ScriptingObjectPtr style, const Rectf&, const GUIContent& title, bool hover, bool, bool on, bool)
    {
        const int id = static_cast<int>(reinterpret_cast<int*>(style) - s_Objects) - 10;
        EXPECT_EQ(title.text.GetLength(), 5);
        s_Test->styleDraws.push_back(std::to_string(id) + (hover ? " hover" : "") + (on ? " on" : ""));
    }

    static inline GUIWindowsTest* s_Test = nullptr;
    static inline int s_Objects[32] = {};
    static constexpr GUIWindowCallbacks kDriver = {&CallWindow, &DrawStyle};
    std::vector<std::string> m_Calls;
};

// Window 1 at (0, 0, 100, 100) in front of window 2 at (50, 50, 100, 100).
const Rectf kFront(0, 0, 100, 100);
const Rectf kBack(50, 50, 100, 100);

TEST_F(GUIWindowsTest, AClickRaisesFocusesAndDeliversToThatWindowOnly_AClickOutsideClearsTheFocus)
{
    const auto both = [&] { Register(1, kFront); Register(2, kBack); };
    Deliver(InputEvent::kLayout, Vector2f(0, 0), both);
    EXPECT_EQ(TakeCalls(), "1@8,2@8");
    ASSERT_EQ(FrontID(), 1);
    EXPECT_EQ(state.windows->focusedWindow, -1);

    // Where both overlap the front window gets the click; then window 2 by its own part.
    Deliver(InputEvent::kMouseDown, Vector2f(75, 75), both);
    EXPECT_EQ(TakeCalls(), "1@0");
    Deliver(InputEvent::kMouseDown, Vector2f(140, 140), both);
    EXPECT_EQ(TakeCalls(), "2@0");
    EXPECT_EQ(FrontID(), 2);
    EXPECT_EQ(state.windows->focusedWindow, 2);
    EXPECT_EQ(state.windows->windows[0]->depth, 0);
    EXPECT_EQ(state.windows->windows[1]->depth, 1);
    // Raised: the overlap now belongs to window 2.
    Deliver(InputEvent::kMouseDown, Vector2f(75, 75), both);
    EXPECT_EQ(TakeCalls(), "2@0");
    EXPECT_EQ(GUIWindows::GetFocusedWindowState(state), &state.windows->windows[0]->controlIDs);

    Deliver(InputEvent::kMouseDown, Vector2f(500, 500), both);
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_EQ(state.windows->focusedWindow, -1);
    EXPECT_EQ(GUIWindows::GetFocusedWindowState(state), nullptr);
    // Every event let go of the functions: the handles of the last registration are freed.
    EXPECT_TRUE(bridge.live.empty());
}

TEST_F(GUIWindowsTest, EventsGoToTheWindowUnderTheMouse_OrToTheFocusedOneByTypeAndHotControl)
{
    // Window 1 focused; the mouse over window 2 only.
    const Rectf left(0, 0, 100, 100), right(200, 0, 100, 100);
    const auto both = [&] { Register(1, left); Register(2, right); };
    Deliver(InputEvent::kLayout, Vector2f(0, 0), both);
    GUIWindows::FocusWindow(state, 1);
    TakeCalls();

    struct Case
    {
        const char* name;
        int type;
        bool hot;
        const char* calls;
    } const cases[] = {
        {"mouse up", InputEvent::kMouseUp, false, "2@1"},
        {"mouse up, hot control", InputEvent::kMouseUp, true, "1@1"},
        {"mouse move", InputEvent::kMouseMove, false, "2@2"},
        {"drag", InputEvent::kMouseDrag, false, "2@3"},
        {"drag, hot control", InputEvent::kMouseDrag, true, "1@3"},
        {"key down", InputEvent::kKeyDown, false, "1@4"},
        {"key up, hot control", InputEvent::kKeyUp, true, "1@5"},
        {"type 9", 9, false, "2@9"},
        {"type 10", 10, true, "2@10"},
        {"type 13", 13, false, "1@13"},
        {"type 15", 15, false, "2@15"},
        {"type 16", 16, false, "1@16"},
        {"repaint: only painted, back to front", InputEvent::kRepaint, false, "2@7,1@7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        state.GetIDState().hotControl = c.hot ? 12345 : 0;
        Deliver(c.type, Vector2f(250, 50), both);
        EXPECT_EQ(TakeCalls(), c.calls);
        EXPECT_EQ(state.windows->focusedWindow, 1);
    }
    state.GetIDState().hotControl = 0;
}

TEST_F(GUIWindowsTest, ALayoutPassDeletesTheWindowsNobodyRegistered_AndTheirFocus)
{
    Deliver(InputEvent::kLayout, Vector2f(0, 0), [&] { Register(1, kFront); Register(2, kBack); });
    Deliver(InputEvent::kMouseDown, Vector2f(140, 140), [&] { Register(1, kFront); Register(2, kBack); });
    ASSERT_EQ(state.windows->focusedWindow, 2);
    TakeCalls();

    // Only a layout pass deletes: between layout passes the window stays.
    SetEvent(InputEvent::kKeyDown, Vector2f(0, 0));
    GUIWindows::EndWindows(state);
    EXPECT_EQ(state.windows->windows.size(), 2u);
    Deliver(InputEvent::kLayout, Vector2f(0, 0), [&] { Register(1, kFront); });
    EXPECT_EQ(TakeCalls(), "1@8");
    ASSERT_EQ(state.windows->windows.size(), 1u);
    EXPECT_EQ(FrontID(), 1);
    EXPECT_EQ(state.windows->focusedWindow, -1);
    EXPECT_EQ(GUIWindows::GetWindowRect(state, 2).width, 0.0f);
}

TEST_F(GUIWindowsTest, MoveWindowHoldsForOneRegistration_ThenTheScriptsRectAgain)
{
    EXPECT_EQ(GUIWindows::GetWindowRect(state, 1).width, 0.0f);
    GUIWindows::MoveWindow(state, 1, Rectf(1, 2, 3, 4));   // no list yet: nothing
    Register(1, kFront);
    GUIWindows::MoveWindow(state, 7, Rectf(1, 2, 3, 4));   // unknown ID: nothing
    GUIWindows::MoveWindow(state, 1, Rectf(30, 40, 50, 60));
    EXPECT_EQ(GUIWindows::GetWindowRect(state, 1), Rectf(30, 40, 50, 60));
    EXPECT_EQ(Register(1, kFront), Rectf(30, 40, 50, 60));
    EXPECT_EQ(Register(1, kFront), kFront);
    // A move to the same rect is no move.
    GUIWindows::MoveWindow(state, 1, kFront);
    EXPECT_EQ(Register(1, kBack), kBack);
}

TEST_F(GUIWindowsTest, DragWindowMovesTheWindowWithTheMouse_AndOnlyInsideAWindowFunction)
{
    {
        LogCapture log;
        GUIWindows::DragWindow(state, Rectf(0, 0, 100, 20));
        EXPECT_TRUE(log.Contains("Dragwindow can only be called within a window callback"));
    }
    const Rectf start(50, 50, 100, 100);
    Rectf rect = start;
    const auto registerOne = [&] { rect = Register(1, rect); };
    Deliver(InputEvent::kLayout, Vector2f(0, 0), registerOne);
    duringCall = [&](int) { GUIWindows::DragWindow(state, Rectf(0, 0, 100, 20)); };

    // A press on the title bar (window-local (10, 5)) takes the mouse.
    Deliver(InputEvent::kMouseDown, Vector2f(60, 55), registerOne);
    const int hot = state.GetIDState().hotControl;
    EXPECT_NE(hot, 0);
    EXPECT_EQ(state.GetEvent().type, InputEvent::kUsed);
    // Dragged to (80, 75), out of the old rect's title bar: the corner follows the mouse.
    Deliver(InputEvent::kMouseDrag, Vector2f(80, 75), registerOne);
    EXPECT_EQ(state.GetEvent().type, InputEvent::kUsed);
    EXPECT_EQ(GUIWindows::GetWindowRect(state, 1), Rectf(70, 70, 100, 100));
    // The script's next registration gets the dragged rect back.
    EXPECT_EQ(rect, Rectf(70, 70, 100, 100));
    Deliver(InputEvent::kMouseUp, Vector2f(80, 75), registerOne);
    EXPECT_EQ(state.GetIDState().hotControl, 0);
    EXPECT_EQ(state.GetEvent().type, InputEvent::kUsed);
    // A press below the title bar is not a drag.
    Deliver(InputEvent::kMouseDown, Vector2f(80, 120), registerOne);
    EXPECT_EQ(state.GetIDState().hotControl, 0);
    EXPECT_EQ(state.GetEvent().type, InputEvent::kMouseDown);
    EXPECT_EQ(TakeCalls(), "1@8,1@0,1@3,1@1,1@0");
}

// A repaint paints every window back to front over its style; the mouse over a window marks
// the mouse used (so the scene's mouse events are not sent).
TEST_F(GUIWindowsTest, ARepaintOverAWindowMarksTheMouseUsed_AndDrawsTheStylesBackToFront)
{
    InitializeEngineClassesOnce();
    GfxDeviceNull device;
    SetGfxDevice(&device);
    if (GetScreenManager() == nullptr)
        InitializeScreenManager();
    GetScreenManager()->SetSize(320, 240);

    const auto both = [&] { Register(1, kFront); Register(2, kBack); };
    Deliver(InputEvent::kLayout, Vector2f(0, 0), both);
    GUIWindows::FocusWindow(state, 2);
    EXPECT_EQ(TakeCalls(), "1@8,2@8");
    EXPECT_TRUE(styleDraws.empty());
    struct Case
    {
        const char* name;
        Vector2f mouse;
        int mouseUsed;
        std::vector<std::string> draws;
    } const cases[] = {
        {"over window 2", Vector2f(140, 140), 1, {"2 hover on", "1"}},
        {"over both", Vector2f(75, 75), 1, {"2 hover on", "1 hover"}},
        {"over none", Vector2f(300, 10), 0, {"2 on", "1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        state.mouseUsed = 0;
        styleDraws.clear();
        Deliver(InputEvent::kRepaint, c.mouse, both);
        EXPECT_EQ(state.mouseUsed, c.mouseUsed);
        EXPECT_EQ(styleDraws, c.draws);
        EXPECT_EQ(TakeCalls(), "2@7,1@7");
    }
    SetGfxDevice(nullptr);
}
}

namespace
{
TEST_F(GUIWindowsTest, BringToFrontAndToBackReorderTheWindows_UnknownIDsChangeNothing)
{
    GUIWindows::BringWindowToFront(state, 1);   // no list yet: nothing
    const auto three = [&] { Register(1, kFront); Register(2, kBack); Register(3, kBack); };
    Deliver(InputEvent::kLayout, Vector2f(0, 0), three);
    const auto order = [&] {
        std::string ids;
        for (const std::unique_ptr<GUIWindow>& window : state.windows->windows)
            ids += std::to_string(window->id);
        return ids;
    };
    EXPECT_EQ(order(), "123");
    GUIWindows::BringWindowToFront(state, 3);
    GUIWindows::BringWindowToBack(state, 1);
    GUIWindows::BringWindowToFront(state, 9);
    GUIWindows::BringWindowToBack(state, 9);
    TakeCalls();
    Deliver(InputEvent::kLayout, Vector2f(0, 0), three);
    EXPECT_EQ(order(), "321");
    EXPECT_EQ(TakeCalls(), "3@8,2@8,1@8");
    for (size_t i = 0; i < state.windows->windows.size(); ++i)
        EXPECT_EQ(state.windows->windows[i]->depth, static_cast<int32_t>(i));
    // A click on the back window's own part raises it.
    Deliver(InputEvent::kMouseDown, Vector2f(10, 10), three);
    EXPECT_EQ(order(), "132");
}

// Inside a window function: the window's own control-ID list and the focused-window flag only
// for the focused window; afterwards the caller's list and flag again. A
// control named there belongs to the window, so focusing it by name focuses the window.
TEST_F(GUIWindowsTest, AWindowFunctionRunsWithTheWindowsOwnListAndState_AndNamedControlsFocusTheirWindow)
{
    BehaviourGUIState script;
    std::vector<std::string> seen;
    duringCall = [&](int id) {
        GUIWindow* window = state.windows->Find(id);
        EXPECT_EQ(state.GetCurrentList(), &window->controlIDs);
        EXPECT_EQ(state.windows->currentWindow, window);
        seen.push_back(std::to_string(id) + (state.focusedWindow != 0 ? " focused" : ""));
        state.SetNextControlName("field" + std::to_string(id));
        state.GetControlID(7, kFocusKeyboard);
    };
    const auto both = [&] { Register(1, kFront); Register(2, kBack); };
    // As inside a script's OnGUI call.
    state.BeginOnGUI(script);
    Deliver(InputEvent::kLayout, Vector2f(0, 0), both);
    Deliver(InputEvent::kMouseDown, Vector2f(140, 140), both);
    EXPECT_EQ(state.GetCurrentList(), &script);
    EXPECT_EQ(state.focusedWindow, 1);
    EXPECT_EQ(state.windows->currentWindow, nullptr);
    state.EndOnGUI();
    // Two layout passes (the second before the press), then the press.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "1", "2", "2 focused"}));

    ASSERT_NE(state.GetNamedControls(), nullptr);
    EXPECT_EQ(state.GetNamedControls()->at("field1").windowID, 1);
    state.FocusControl("field1");
    EXPECT_EQ(state.windows->focusedWindow, 1);
    EXPECT_EQ(state.keyboardControl, state.GetNamedControls()->at("field1").controlID);
    state.FocusControl("no such control");
    EXPECT_EQ(state.windows->focusedWindow, -1);
}
}

namespace
{
// A script's window pass inside a window function (the scripts may open one of their own): its
// layout deletes the windows not registered since, but never the window whose function runs,
// whose record the running call still uses.
TEST_F(GUIWindowsTest, ALayoutPassInsideAWindowFunctionKeepsTheRunningWindow)
{
    const auto both = [&] { Register(1, kFront); Register(2, kBack); };
    Deliver(InputEvent::kLayout, Vector2f(0, 0), both);
    TakeCalls();
    bool nested = false;
    duringCall = [&](int id) {
        if (id != 1 || nested)
            return;
        nested = true;
        GUIWindows::BeginWindows(state, false);
        GUIWindows::EndWindows(state);
        EXPECT_EQ(state.windows->currentWindow, state.windows->Find(1));
    };
    Deliver(InputEvent::kLayout, Vector2f(0, 0), both);
    EXPECT_TRUE(nested);
    EXPECT_EQ(TakeCalls(), "1@8,1@8");
    ASSERT_EQ(state.windows->windows.size(), 1u);
    EXPECT_EQ(FrontID(), 1);
    EXPECT_EQ(state.windows->currentWindow, nullptr);
}

// Window IDs are the scripts' own, -1 among them: with no window focused, a key press reaches
// no window, and window -1 is no focused window.
TEST_F(GUIWindowsTest, AWindowWithIDMinusOneIsNotTheFocusedWindowWhenNoneIs)
{
    const auto one = [&] { Register(-1, kFront); };
    Deliver(InputEvent::kLayout, Vector2f(0, 0), one);
    TakeCalls();
    Deliver(InputEvent::kKeyDown, Vector2f(10, 10), one);
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_EQ(GUIWindows::GetFocusedWindowState(state), nullptr);
}
}

namespace
{
// A window registered under a GUI matrix that scales by 2: the press and the drag are in screen
// space, the window's rect stays in the matrix's GUI space.
TEST_F(GUIWindowsTest, DragWindowUnderAScalingMatrixMovesTheRectInGUISpace)
{
    Matrix4x4f scale = Matrix4x4f::identity;
    scale.Get(0, 0) = 2.0f;
    scale.Get(1, 1) = 2.0f;
    Rectf rect(10, 10, 50, 50);
    const auto registerScaled = [&] {
        GUIClip::SetMatrix(state, scale);
        rect = Register(1, rect);
    };
    Deliver(InputEvent::kLayout, Vector2f(0, 0), registerScaled);
    duringCall = [&](int) { GUIWindows::DragWindow(state, Rectf(0, 0, 50, 10)); };
    // Screen (30, 24): GUI (15, 12), window-local (5, 2), on the drag rect.
    Deliver(InputEvent::kMouseDown, Vector2f(30, 24), registerScaled);
    EXPECT_NE(state.GetIDState().hotControl, 0);
    // Screen (50, 44): the corner moves by (20, 20) on the screen, (10, 10) in GUI space.
    Deliver(InputEvent::kMouseDrag, Vector2f(50, 44), registerScaled);
    EXPECT_EQ(GUIWindows::GetWindowRect(state, 1), Rectf(20, 20, 50, 50));
    Deliver(InputEvent::kMouseUp, Vector2f(50, 44), registerScaled);
    EXPECT_EQ(state.GetIDState().hotControl, 0);
    EXPECT_EQ(TakeCalls(), "1@8,1@0,1@3,1@1");
}
}
