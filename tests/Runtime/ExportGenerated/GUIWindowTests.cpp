// Windows declared from compiled managed code and called back by the engine's window list: the
// forms and the rect a move leaves, the managed call-back's layout and skin, the bracket around
// the window pass, and dragging by the whole window.
#include "Runtime/BaseClasses/ScriptingBridge.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
// The mode is passed by address as a plain int to the managed probe, so these numbers have to
// agree with the ones its script tests for.
enum { kWindowRecord = 0, kWindowDrag = 1, kWindowAddEntry = 2, kWindowDisturb = 3 };

// Native tests and managed probe share state here: Declare fills the engine's list in
// `state->windows`, CallDelegate skips that list and enters the managed call-back directly, and
// the probe keeps what the window function saw until the next "Reset". A test therefore resets the
// probe before the step whose calls it counts.
class GUIWindowTest : public InsideOnGUITest
{
protected:
    void SetUp() override
    {
        InsideOnGUITest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before `state` is used.
        if (HasFatalFailure())
            return;
        Window("Reset");
        // Opens the OnGUI bracket that TearDown closes with EndOnGUI; declarations and window
        // passes in the tests run between the two.
        state->BeginOnGUI(m_List);
    }

    void TearDown() override
    {
        state->EndOnGUI();
        // Drops the windows a test declared, so that their stored rects and styles end with it.
        state->windows.reset();
        // The matrix lives on the managed side and kWindowDisturb changes it, so it is put back
        // while the base fixture is still up.
        Window("ResetMatrix");
        InsideOnGUITest::TearDown();
    }

    MonoObject* Window(const char* method, void** arguments = nullptr, int count = 0)
    {
        // A managed exception arrives in `raised` and does not unwind into C++. The check is
        // non-fatal: the test goes on with whatever result came back, and the failure names the
        // probe method.
        MonoObject* result = Probe("GUIWindowProbe", method, arguments, count);
        EXPECT_EQ(raised, "") << method;
        return result;
    }

    // GUI.Window in one of its six forms; answers the rect.
    std::vector<float> Declare(int form, int id, const std::vector<float>& rect, int mode, MonoObject* style = nullptr)
    {
        // The managed side writes the resulting rect into this array. In the argument list, value
        // types go by address while arrays and objects go as the reference itself, as Mono's
        // invoke expects.
        MonoArray* result = Floats(4);
        void* arguments[] = {&form, &id, Floats({rect[0], rect[1], rect[2], rect[3]}), &mode, style, result};
        Window("Window", arguments, 6);
        return Read(result);
    }

    void CallDelegate(int mode, int id, MonoObject* skin, int forceRect, float width, float height, MonoObject* style)
    {
        // `skin` and `style` may be null and then reach the managed method as null references; the
        // other arguments are values and are passed by address.
        void* arguments[] = {&mode, &id, skin, &forceRect, &width, &height, style};
        Window("CallWindowDelegate", arguments, 7);
    }

    MonoObject* WindowTopLevel(int id)
    {
        void* arguments[] = {&id};
        return Window("WindowTopLevel", arguments, 1);
    }

    MonoObject* ObjectOf(const char* method, MonoObject* object)
    {
        void* arguments[] = {object};
        return Window(method, arguments, 1);
    }

    // The rect of a layout entry through the layout probe.
    std::vector<float> RectOf(MonoObject* entry)
    {
        // ReadEntry fills fourteen floats; the rect is the four at indices 4 to 7, and the end
        // iterator at 8 is exclusive.
        MonoArray* result = Floats(14);
        void* arguments[] = {entry, result};
        Probe("GUILayoutProbe", "ReadEntry", arguments, 2);
        const std::vector<float> all = Read(result);
        return std::vector<float>(all.begin() + 4, all.begin() + 8);
    }

    // The new skin also becomes the current one, so a test that makes two has to call SetSkin to
    // go back to the first.
    MonoObject* NewSkin() { return Window("UseNewSkin"); }
    void SetSkin(MonoObject* skin)
    {
        void* arguments[] = {skin};
        Window("SetSkin", arguments, 1);
    }
    MonoObject* SkinStyle(MonoObject* skin, const char* getter) { return Call("GUISkin", getter, skin, nullptr, 0); }

    int Calls() { return IntResult(Window("Calls")); }

    // Handed to BeginOnGUI in SetUp and kept as a member so that it outlives the test body, up to
    // EndOnGUI in TearDown.
    BehaviourGUIState m_List;
};
}

TEST_F(GUIWindowTest, EachFormRegistersTheWindowWithTheCurrentSkinAndItsTitleAndStyle)
{
    MonoObject* skin = NewSkin();
    MonoObject* skinWindowStyle = SkinStyle(skin, "get_window");
    ASSERT_NE(skinWindowStyle, nullptr);
    MonoObject* given = NewStyle();
    struct Case
    {
        const char* name;
        bool titled;
        bool givenStyle;
    };
    // Listed in the order of the form numbers, because the loop index is both the form and the
    // index here. Forms 0 to 2 take no style, 3 to 5 do, and the two image forms leave the title
    // empty.
    const Case cases[] = {
        {"text", true, false},   {"image", false, false},   {"content", true, false},
        {"text, style", true, true}, {"image, style", false, true}, {"content, style", true, true},
    };
    for (int form = 0; form < 6; ++form)
    {
        const Case& c = cases[form];
        SCOPED_TRACE(c.name);
        const int id = 300 + form;
        // `given` is passed for all six forms, so the first three also show that a form without a
        // style parameter falls back to the skin's window style.
        EXPECT_EQ(Declare(form, id, {10, 20, 100, 60}, kWindowRecord, given), (std::vector<float>{10, 20, 100, 60}));
        const GUIWindow* window = state->windows != nullptr ? state->windows->Find(id) : nullptr;
        ASSERT_NE(window, nullptr);
        // Built from pointer and length, so the comparison does not depend on a terminator in the
        // title's UTF-16 text.
        const std::u16string title(reinterpret_cast<const char16_t*>(window->titleText.GetText()), window->titleText.GetLength());
        EXPECT_EQ(title, c.titled ? u"T" : u"");
        EXPECT_EQ(ScriptingGCHandleGetTarget(window->style), c.givenStyle ? given : skinWindowStyle);
        EXPECT_EQ(ScriptingGCHandleGetTarget(window->skin), skin);
        EXPECT_NE(ScriptingGCHandleGetTarget(window->function), nullptr);
        EXPECT_TRUE(window->forceRect);
    }
}

TEST_F(GUIWindowTest, TheStoredRectWinsAfterAMoveAndOnlyForTheNextDeclaration)
{
    NewSkin();
    const std::vector<float> declared{10, 20, 100, 60}, moved{40, 50, 100, 60};
    EXPECT_EQ(Declare(0, 7, declared, kWindowRecord), declared);
    int id = 7;
    void* arguments[] = {&id, Floats({moved[0], moved[1], moved[2], moved[3]})};
    // Changes the rect stored for id 7. The next declaration answers 40, 50 in place of its own
    // 10, 20 and uses the move up, so the one after it answers 10, 20 again.
    Window("MoveWindow", arguments, 2);
    EXPECT_EQ(Declare(0, 7, declared, kWindowRecord), moved) << "the window stays where it was moved to";
    EXPECT_EQ(Declare(0, 7, declared, kWindowRecord), declared) << "later declarations place it again";
}

TEST_F(GUIWindowTest, TheCallBackBeginsTheWindowsLayoutAndLaysItOutAfterTheFunction)
{
    MonoObject* skin = NewSkin();
    MonoObject* padded = NewStyle();
    // Four different non-zero values, so any side of the padding that leaked into the root group's
    // rect would show up in the expected numbers.
    GetNativeRecord<GUIStyle>(padded)->Padding() = {3, 5, 2, 4};
    struct Case
    {
        const char* name;
        int forceRect;
        MonoObject* style;
        MonoObject* expectedStyle;
        std::vector<float> rect;   // of the window's root group afterwards
    };
    MonoObject* none = Call("GUIStyle", "get_none");
    const Case cases[] = {
        // Fixed to the window's size, whatever the style's padding.
        {"forced", 1, padded, padded, {0, 0, 120, 80}},
        // Without options the group has bounds 0 and is placed with size 0.
        {"not forced", 0, padded, padded, {0, 0, 0, 0}},
        // A window without a style lays out as one with the empty style.
        {"no style", 1, nullptr, none, {0, 0, 120, 80}},
    };
    int id = 400;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets an id of its own (401, 402, 403, then 404 below), so no case finds the
        // layout groups cached for an earlier one.
        ++id;
        Window("Reset");
        state->GetEvent().type = InputEvent::kLayout;
        CallDelegate(kWindowRecord, id, skin, c.forceRect, 120, 80, c.style);
        EXPECT_EQ(Calls(), 1);
        EXPECT_EQ(IntResult(Window("SeenID")), id);
        MonoObject* top = WindowTopLevel(id);
        EXPECT_EQ(Window("SeenTopLevel"), top) << "the function runs in the window's own layout";
        EXPECT_EQ(IntResult(ObjectOf("GroupWindowID", top)), id);
        EXPECT_EQ(ObjectOf("GroupStyle", top), c.expectedStyle);
        EXPECT_EQ(RectOf(top), c.rect);
    }

    // What the function adds on the layout event is placed after it ran.
    ++id;
    // The event is still the layout event set in the loop, which the placement of the added entry
    // depends on.
    CallDelegate(kWindowAddEntry, id, skin, 1, 120, 80, nullptr);
    MonoObject* added = Window("AddedEntry");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(RectOf(added), (std::vector<float>{0, 0, 50, 20}));
}

TEST_F(GUIWindowTest, OtherEventsRunTheFunctionInTheGroupsOfTheLayoutEvent)
{
    MonoObject* skin = NewSkin();
    const int id = 501;
    state->GetEvent().type = InputEvent::kLayout;
    CallDelegate(kWindowRecord, id, skin, 1, 90, 30, nullptr);
    MonoObject* laidOut = Window("SeenTopLevel");
    ASSERT_NE(laidOut, nullptr);
    for (int type : {InputEvent::kRepaint, InputEvent::kMouseDown, InputEvent::kMouseUp})
    {
        SCOPED_TRACE(type);
        state->GetEvent().type = type;
        // The size differs from the 90 by 30 of the layout event on purpose: if one of these
        // events laid the group out again, its rect would become 200 by 200.
        CallDelegate(kWindowRecord, id, skin, 1, 200, 200, nullptr);
        EXPECT_EQ(Window("SeenTopLevel"), laidOut);
        EXPECT_EQ(RectOf(laidOut), (std::vector<float>{0, 0, 90, 30})) << "no layout outside the layout event";
    }
    state->GetEvent().type = InputEvent::kLayout;
    CallDelegate(kWindowRecord, id, skin, 1, 90, 30, nullptr);
    // A new layout event builds a new root group even for the same id and size, so the comparison
    // is by object identity.
    EXPECT_NE(Window("SeenTopLevel"), laidOut);
}

TEST_F(GUIWindowTest, TheWindowFunctionSeesTheSkinItWasDeclaredWith)
{
    // Through the call-back directly: the window's skin inside, the caller's after.
    MonoObject* outer = NewSkin();
    MonoObject* inner = NewSkin();
    SetSkin(outer);
    state->GetEvent().type = InputEvent::kRepaint;
    CallDelegate(kWindowRecord, 601, inner, 1, 50, 50, nullptr);
    EXPECT_EQ(Window("SeenSkin"), inner);
    EXPECT_EQ(Window("Skin"), outer);

    // Through the engine's window pass: declared while one skin is current, run after the script
    // changed the skin.
    Window("Reset");
    state->GetEvent().type = InputEvent::kLayout;
    SetSkin(inner);
    Declare(0, 602, {0, 0, 50, 50}, kWindowRecord);
    SetSkin(outer);
    // In the layout event the window functions run here, not in Declare, so the skin has to come
    // from the window's record: by now `outer` is current.
    GUIWindows::EndWindows(*state);
    EXPECT_EQ(Calls(), 1);
    EXPECT_EQ(Window("SeenSkin"), inner);
    EXPECT_EQ(Window("Skin"), outer);
}

TEST_F(GUIWindowTest, TheWindowPassBracketKeepsTheCallersLayoutAndMatrix)
{
    NewSkin();
    struct Case
    {
        const char* name;
        int which;   // 0 BeginWindows, 1 EndWindows
        int eventType;
    };
    const Case cases[] = {
        {"begin, mouse down", 0, InputEvent::kMouseDown},
        {"begin, mouse up", 0, InputEvent::kMouseUp},
        {"end, layout", 1, InputEvent::kLayout},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Window 700 and the changed matrix of the previous case would otherwise carry over into
        // this one.
        state->windows.reset();
        Window("ResetMatrix");
        // The script's own layout, then a window over the mouse whose function selects another
        // cache and changes the matrix.
        state->GetEvent().type = InputEvent::kLayout;
        int owner = 7001;
        float size = 10;
        // A managed bool is one byte, so the argument needs Mono's own type.
        MonoBoolean whole = false;
        void* begin[] = {&owner, &size, &size, &whole};
        Probe("GUILayoutProbe", "LayoutOwner", begin, 4);
        // These three references are the caller's layout state before the pass; afterwards the
        // same objects have to be current again, not equal copies.
        MonoObject* top = Window("CurrentTopLevel");
        MonoObject* stack = Window("CurrentGroupStack");
        MonoObject* windows = Window("CurrentWindows");
        Declare(0, 700, {0, 0, 100, 100}, kWindowDisturb);
        // Clears the record after the declaration, so that the single call expected below can only
        // come from the pass.
        Window("Reset");
        state->GetEvent().type = c.eventType;
        // The point 20, 20 lies inside the 100 by 100 window, so the mouse events find it. The
        // event's position and the clip's absolute position are kept equal.
        state->GetEvent().mousePosition = Vector2f(20, 20);
        state->clip.absoluteMousePosition = Vector2f(20, 20);

        MonoArray* translation = Floats(2);
        int which = c.which;
        void* arguments[] = {&which, translation};
        Window("WindowPass", arguments, 2);
        EXPECT_EQ(Calls(), 1) << "the window function ran in the pass";
        EXPECT_EQ(Read(translation), (std::vector<float>{3, 4}));
        EXPECT_EQ(Window("CurrentTopLevel"), top);
        EXPECT_EQ(Window("CurrentGroupStack"), stack);
        EXPECT_EQ(Window("CurrentWindows"), windows);
    }
}

TEST_F(GUIWindowTest, DragWindowWithoutARectDragsFromAnywhereInTheFirst10000Units)
{
    NewSkin();
    struct Case
    {
        float x, y;
        bool drags;
    };
    // The window is 20000 units wide and high, so all four points hit it and only the drag area's
    // limit of 10000 separates them: 9999.5 drags, 10000.5 on either axis does not.
    const Case cases[] = {
        {0.5f, 0.5f, true},
        {9999.5f, 9999.5f, true},
        {10000.5f, 10, false},
        {10, 10000.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        state->windows.reset();
        // A drag that starts takes the hot control, and a value left by the previous case would
        // make a point that does not drag look as if it did.
        GetGUIIDState().hotControl = 0;
        state->GetEvent().type = InputEvent::kLayout;
        Declare(0, 800, {0, 0, 20000, 20000}, kWindowDrag);
        state->GetEvent().type = InputEvent::kMouseDown;
        state->GetEvent().mousePosition = Vector2f(c.x, c.y);
        state->clip.absoluteMousePosition = Vector2f(c.x, c.y);
        GUIWindows::BeginWindows(*state, false);
        EXPECT_EQ(Calls(), 1);
        EXPECT_EQ(GetGUIIDState().hotControl != 0, c.drags);
        // Starting a drag also consumes the mouse down; outside the drag area the event keeps its
        // type.
        EXPECT_EQ(state->GetEvent().type == InputEvent::kUsed, c.drags);
        Window("Reset");
    }
    // This state is reached through a global accessor, not the fixture, so the last case's value
    // is cleared for the tests that follow.
    GetGUIIDState().hotControl = 0;
}
