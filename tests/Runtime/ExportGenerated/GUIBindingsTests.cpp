// The GUI, GUIClip, GUIUtility, GUILayoutUtility and GUISettings bindings against the real GUI
// state, clip stack, controls and window list: called through the runtime as scripts call them
// (private calls by name, public ones from the tests' compiled GUIBindingsProbe).
#include "tests/Runtime/ExportGenerated/GUIBindingsTest.h"

#include "PlatformDependent/iPhonePlayer/SystemServices.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Shaders/Material.h"
#include "tests/Support/LogCapture.h"

#include <functional>

namespace
{
std::string GUITextOf(const UTF16String* text)
{
    if (text == nullptr)
        return "<none>";
    std::string ascii;
    for (int i = 0; i < text->GetLength(); ++i)
        ascii += static_cast<char>(text->GetText()[i]);
    return ascii;
}
}

// ---- Tooltips -------------------------------------------------------------------------------

TEST_F(GUIBindingsTest, TheTooltipGetterPrefersTheMouseTooltipAndAnswersNullForNone)
{
    // The mouse tooltip wins whenever there is one, and the set tooltip is the fallback. The
    // fallback works in one direction: with just a tooltip set, the mouse tooltip getter still
    // answers null.
    struct Case
    {
        const char* name;
        const char* mouse;     // null: none
        const char* tooltip;
        const char* expectTooltip;   // null: a null string
        const char* expectMouse;
    } const cases[] = {
        {"both", "under the mouse", "set", "under the mouse", "under the mouse"},
        {"tooltip only", nullptr, "set", "set", nullptr},
        {"mouse tooltip only", "under the mouse", nullptr, "under the mouse", "under the mouse"},
        {"neither", nullptr, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const UTF16String mouse(c.mouse), tooltip(c.tooltip);
        // Passing null takes away what the row before has set, since the rows share one GUI state.
        state->SetMouseTooltip(c.mouse != nullptr ? &mouse : nullptr);
        state->SetTooltip(c.tooltip != nullptr ? &tooltip : nullptr);
        // StringOrNull turns a null string into "<null>", which keeps it apart from an empty one.
        EXPECT_EQ(StringOrNull(Call("GUI", "Internal_GetTooltip")), c.expectTooltip != nullptr ? c.expectTooltip : "<null>");
        EXPECT_EQ(StringOrNull(Call("GUI", "Internal_GetMouseTooltip")), c.expectMouse != nullptr ? c.expectMouse : "<null>");
        // The public property turns none into "".
        EXPECT_EQ(StringOrNull(Probe("GUIBindingsProbe", "Tooltip")), c.expectTooltip != nullptr ? c.expectTooltip : "");
    }
}

TEST_F(GUIBindingsTest, SettingTheTooltipStoresBothTooltips_AnEmptyOneReadsAsNull)
{
    // A null and an empty text are both stored as an empty text, not as no tooltip, and it is the
    // getters that answer null for it. Hence the separate columns for what is stored and what is
    // read.
    struct Case
    {
        const char* name;
        const char* text;   // null: a null string
        const char* stored;
        const char* read;   // "<null>": the getters answer null
    } const cases[] = {
        {"a text", "Opens the map", "Opens the map", "Opens the map"},
        {"empty", "", "", "<null>"},
        {"null", nullptr, "", "<null>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        void* arguments[] = {c.text != nullptr ? ScriptingStringNew(c.text) : nullptr};
        Call("GUI", "Internal_SetTooltip", arguments, 1);
        ASSERT_EQ(raised, "");
        EXPECT_EQ(GUITextOf(state->GetMouseTooltip()), c.stored);
        // Taking the mouse tooltip away leaves the other one to be looked at alone, so the next
        // check cannot be met by the mouse tooltip.
        state->SetMouseTooltip(nullptr);
        EXPECT_EQ(GUITextOf(state->GetTooltip()), c.stored) << "the tooltip itself is set too";
        // Set again because the mouse tooltip was just cleared, and the getters below are to see
        // both.
        Call("GUI", "Internal_SetTooltip", arguments, 1);
        EXPECT_EQ(StringOrNull(Call("GUI", "Internal_GetTooltip")), c.read);
        EXPECT_EQ(StringOrNull(Call("GUI", "Internal_GetMouseTooltip")), c.read);
        // The MouseTooltip property hands the null on, while the Tooltip property turns it into
        // "".
        EXPECT_EQ(StringOrNull(Probe("GUIBindingsProbe", "MouseTooltip")), c.read);
    }
}

// ---- Control IDs and the flags of the GUI state ---------------------------------------------

TEST_F(GUIBindingsTest, GetPermanentControlIDAnswersTheCounterThenMovesItOn)
{
    // Read on entry rather than assumed, so the test does not depend on where the counter stands.
    // The calls must answer n and n + 1 and leave the counter at n + 2.
    const int before = GetGUIIDState().nextID;
    const int first = IntResult(Call("GUIUtility", "GetPermanentControlID"));
    const int second = IntResult(Call("GUIUtility", "GetPermanentControlID"));
    EXPECT_EQ(first, before);
    EXPECT_EQ(second, before + 1);
    EXPECT_EQ(GetGUIIDState().nextID, before + 2);
}

TEST_F(GUIBindingsTest, ControlIDsComeFromTheCurrentListAndTheRectFormRecordsTheRect)
{
    BehaviourGUIState list;
    state->GetEvent().type = InputEvent::kMouseDown;
    // Makes the local list the one that control IDs are drawn from until EndOnGUI.
    state->BeginOnGUI(list);
    int32_t hint = 7, focus = kFocusKeyboard;
    Rectf rect(3, 4, 50, 20);
    void* plain[] = {&hint, &focus};
    void* withRect[] = {&hint, &focus, &rect};
    const int first = IntResult(Call("GUIUtility", "GetControlID", plain, 2));
    const int second = IntResult(Call("GUIUtility", "INTERNAL_CALL_Internal_GetNextControlID2", withRect, 3));
    // Ended before the checks: a failing ASSERT returns at once and would leave the GUI state
    // inside an OnGUI call whose list is gone.
    state->EndOnGUI();
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].id, first);
    EXPECT_EQ(list.entries[1].id, second);
    // Both calls pass hint 7 and the same focus type, and still get an entry and an ID of their
    // own.
    EXPECT_NE(first, second);
    const Rectf& recorded = list.entries[1].rect;
    EXPECT_EQ((std::vector<float>{recorded.x, recorded.y, recorded.width, recorded.height}), (std::vector<float>{3, 4, 50, 20}));
}

TEST_F(GUIBindingsTest, StateFlagsAndNumbersReadAndWriteTheGUIState)
{
    // Each row pairs a script property with direct access to the GUI state field behind it, so the
    // setter is checked against the field and the getter against a value that did not come through
    // the setter.
    struct Case
    {
        const char* className;
        const char* getter;
        const char* setter;   // null: read-only
        bool isBool;
        int32_t value;
        // These capture by reference and read the state when called, so they see what the binding
        // has just written.
        std::function<int32_t()> native;
        std::function<void(int32_t)> setNative;
    } const cases[] = {
        {"GUI", "get_enabled", "set_enabled", true, 0, [&] { return state->enabled; }, [&](int32_t v) { state->enabled = v; }},
        {"GUI", "get_changed", "set_changed", true, 1, [&] { return state->changed; }, [&](int32_t v) { state->changed = v; }},
        {"GUI", "get_depth", "set_depth", false, -3, [&] { return state->depth; }, [&](int32_t v) { state->depth = v; }},
        {"GUIUtility", "get_keyboardControl", "set_keyboardControl", false, 17, [&] { return state->keyboardControl; },
         [&](int32_t v) { state->keyboardControl = v; }},
        {"GUIUtility", "Internal_GetHotControl", "Internal_SetHotControl", false, 42, [&] { return state->GetIDState().hotControl; },
         [&](int32_t v) { state->GetIDState().hotControl = v; }},
        {"GUIUtility", "get_mouseUsed", "set_mouseUsed", true, 1, [&] { return state->mouseUsed; }, [&](int32_t v) { state->mouseUsed = v; }},
        {"GUIUtility", "Internal_GetGUIDepth", nullptr, false, 2, [&] { return state->onGUIDepth; }, [&](int32_t v) { state->onGUIDepth = v; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.getter);
        if (c.setter != nullptr)
        {
            // A managed bool is one byte and an int four, so the argument has to point at a
            // variable of the matching type.
            MonoBoolean flag = c.value != 0;
            int32_t number = c.value;
            void* arguments[] = {c.isBool ? static_cast<void*>(&flag) : static_cast<void*>(&number)};
            Call(c.className, c.setter, arguments, 1);
            ASSERT_EQ(raised, "");
            EXPECT_EQ(c.native(), c.value) << "stored in the GUI state";
        }
        // The getter reads the state, whatever wrote it.
        const int32_t other = c.isBool ? (c.value != 0 ? 0 : 1) : c.value + 5;
        c.setNative(other);
        MonoObject* result = Call(c.className, c.getter);
        ASSERT_NE(result, nullptr) << raised;
        // A boxed bool is read as one byte; reading it as an int32_t would take in bytes that are
        // not part of the value.
        EXPECT_EQ(c.isBool ? *static_cast<MonoBoolean*>(mono_object_unbox(result)) : IntResult(result), other);
    }
    // The loop left 47 there, which would count as a control holding the mouse.
    state->GetIDState().hotControl = 0;
}

TEST_F(GUIBindingsTest, EachColourSetterChangesOnlyItsOwnColour)
{
    // Binary fractions that a float holds exactly, so the checks need no tolerance. They all
    // differ, so swapped channels would show.
    const float value[] = {0.25f, 0.5f, 0.75f, 0.125f};
    for (int which = 0; which < 3; ++which)
    {
        SCOPED_TRACE(which);
        // Reset in each round, or the colour set in the round before would look like a change made
        // by this one.
        state->color = state->backgroundColor = state->contentColor = ColorRGBAf(1, 1, 1, 1);
        // Room for three colours of four floats: colour i starts at i * 4, so the green of the
        // content colour is element 9.
        MonoArray* result = Floats(12);
        int32_t index = which;
        void* arguments[] = {&index, Floats({value[0], value[1], value[2], value[3]}), result};
        Probe("GUIBindingsProbe", "SetColor", arguments, 3);
        ASSERT_EQ(raised, "");
        // The order has to match the index given to the probe: 0 colour, 1 background, 2 content.
        const ColorRGBAf* native[] = {&state->color, &state->backgroundColor, &state->contentColor};
        const std::vector<float> read = Read(result);
        for (int i = 0; i < 3; ++i)
        {
            const ColorRGBAf expected = i == which ? ColorRGBAf(value[0], value[1], value[2], value[3]) : ColorRGBAf(1, 1, 1, 1);
            // Red and alpha are checked in the GUI state, green and blue through the getters, so
            // the four channels are covered between them.
            EXPECT_EQ(native[i]->r, expected.r);
            EXPECT_EQ(native[i]->a, expected.a);
            EXPECT_EQ(read[i * 4 + 1], expected.g) << "read back through the getter";
            EXPECT_EQ(read[i * 4 + 2], expected.b);
        }
    }
}

TEST_F(GUIBindingsTest, NamedControlsTakeAndReportFocus)
{
    BehaviourGUIState list;
    state->BeginOnGUI(list);
    void* name[] = {ScriptingStringNew("ok")};
    // The name goes to the next control that asks for an ID, so it has to be given before
    // GetControlID and inside the same OnGUI call.
    Call("GUI", "SetNextControlName", name, 1);
    int32_t hint = 3, focus = kFocusKeyboard;
    void* idArguments[] = {&hint, &focus};
    const int id = IntResult(Call("GUIUtility", "GetControlID", idArguments, 2));
    state->EndOnGUI();

    Call("GUI", "FocusControl", name, 1);
    EXPECT_EQ(state->keyboardControl, id);
    EXPECT_EQ(StringOrNull(Call("GUI", "GetNameOfFocusedControl")), "ok");
    void* unknown[] = {ScriptingStringNew("cancel")};
    // A name that no control has takes the focus away instead of leaving it on the control that
    // had it.
    Call("GUI", "FocusControl", unknown, 1);
    EXPECT_EQ(state->keyboardControl, 0);
    EXPECT_EQ(StringOrNull(Call("GUI", "GetNameOfFocusedControl")), "") << "empty, not null";
}

TEST_F(GUIBindingsTest, TheCopyBufferAndTextFieldInputGoToTheirServices)
{
    // The last three bytes are a single character in UTF-8, so the text must survive the way into
    // a UTF-16 managed string and back, which a copy of single bytes would not manage.
    void* text[] = {ScriptingStringNew("Gold: 12\xE2\x82\xAC")};
    Call("GUIUtility", "set_systemCopyBuffer", text, 1);
    EXPECT_EQ(GetSystemCopyBuffer(), "Gold: 12\xE2\x82\xAC");
    SetSystemCopyBuffer("from the system");
    EXPECT_EQ(StringOrNull(Call("GUIUtility", "get_systemCopyBuffer")), "from the system");
    // The copy buffer is not part of the GUI state that the fixture renews, so the text would
    // outlast the test.
    SetSystemCopyBuffer("");

    // A manager that is already there is used and kept; one made here is taken out of its slot and
    // deleted at the end.
    const bool hadInput = GetInputManagerPtr() != nullptr;
    if (!hadInput)
        SetGameManager(kInputManagerSlot, static_cast<InputManager*>(CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault)));
    for (const bool value : {true, false})
    {
        MonoBoolean flag = value;
        void* arguments[] = {&flag};
        Call("GUIUtility", "set_textFieldInput", arguments, 1);
        EXPECT_EQ(GetInputManager().GetTextFieldInput(), value);
        EXPECT_EQ(BoolResult(Call("GUIUtility", "get_textFieldInput")), value);
    }
    if (!hadInput)
    {
        // Fetched before the slot is cleared, since the slot is where the pointer comes from.
        Object* input = GetInputManagerPtr();
        SetGameManager(kInputManagerSlot, nullptr);
        DeleteObjectWithLabel(input);
    }
}

TEST_F(GUIBindingsTest, TheWindowsEatenFlagGoesToTheEventManager)
{
    // The manager is made only when there is none, and then removed again below, so one that was
    // there before stays.
    const bool hadManager = GetGUIEventManagerPtr() != nullptr;
    if (!hadManager)
        GUIEventManager::Create();
    for (const bool value : {true, false})
    {
        MonoBoolean flag = value;
        void* arguments[] = {&flag};
        Call("GUIUtility", "SetDidGUIWindowsEatLastEvent", arguments, 1);
        EXPECT_EQ(GetGUIEventManager().GetDidGUIWindowsEatLastEvent(), value);
    }
    if (!hadManager)
        GUIEventManager::Cleanup();
    // TearDown looks at this pointer before it gives the state its own event back, so null makes
    // it skip that step.
    state = nullptr;   // the manager's cleanup took the GUI state with it
}

TEST_F(GUIBindingsTest, FixedAnswersWhateverTheState)
{
    // A disabled and an enabled GUI have to give the same answers.
    for (const int32_t enabled : {0, 1})
    {
        state->enabled = enabled;
        MonoObject* speed = Call("GUISettings", "Internal_GetCursorFlashSpeed");
        ASSERT_NE(speed, nullptr) << raised;
        EXPECT_EQ(*static_cast<float*>(mono_object_unbox(speed)), 2.0f);
        EXPECT_TRUE(BoolResult(Call("GUI", "get_usePageScrollbars")));
    }
}

// The getters hand out the engine's own GUI materials (none without the built-in shaders, as in
// this program; the pixel tests of the GUI area draw with them).
TEST_F(GUIBindingsTest, TheGUIMaterialGettersAnswerTheEnginesMaterials)
{
    const struct
    {
        const char* getter;
        Mirel::Material* material;
    } cases[] = {{"get_blendMaterial", GetGUIBlendMaterial()}, {"get_blitMaterial", GetGUIBlitMaterial()}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.getter);
        MonoObject* wrapper = Call("GUI", c.getter);
        EXPECT_EQ(raised, "");
        // Compares the objects themselves: the getter must answer the wrapper that belongs to the
        // material, not a second one for it.
        EXPECT_EQ(wrapper, GetScriptingWrapper(c.material));
        if (wrapper != nullptr)
        {
            EXPECT_EQ(mono_object_get_class(wrapper), EngineClass("Material"));
        }
    }
    // Checked just for not raising, as the call has no result to look at.
    Call("GUI", "InitializeGUIClipTexture");
    EXPECT_EQ(raised, "");
}

// ---- The clip stack -------------------------------------------------------------------------

TEST_F(GUIBindingsTest, ClipThenUnclipGivesThePointBackUnderAnInvertibleMatrix)
{
    // Column-major: element (row r, column c) is number r + 4c.
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Elements 12 and 13 hold the move. Going into clip space applies the inverse, so (12.5, -7)
    // becomes ((12.5 - 30) / 2, (-7 - 40) / 2) = (-8.75, -23.5).
    const std::vector<float> scaleAndMove = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 30, 40, 0, 1};
    // Takes (x, y) to (-y, x), so its inverse takes (x, y) to (y, -x), and (12.5, -7) becomes (-7,
    // -12.5).
    const std::vector<float> quarterTurn = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The zero in element 10 makes the determinant 0, so there is no inverse to clip with.
    const std::vector<float> flatZ = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    struct Case
    {
        const char* name;
        std::vector<float> matrix;
        Vector2f clipped;           // the point (12.5, -7) in clip space
        bool refused;
    } const cases[] = {
        {"identity", identity, Vector2f(12.5f, -7.0f), false},
        {"scale 2 and move (30, 40)", scaleAndMove, Vector2f(-8.75f, -23.5f), false},
        {"quarter turn", quarterTurn, Vector2f(-7.0f, -12.5f), false},
        {"no depth: refused, the identity stays", flatZ, Vector2f(12.5f, -7.0f), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A refused matrix leaves the one before it in place. Without this reset that would be the
        // quarter turn of the preceding row and not the identity the last row expects.
        GUIClip::SetMatrix(*state, Matrix4x4f::identity);
        // Made after the reset, so it holds what this row logs.
        LogCapture log;
        MonoArray* matrix = Floats(16);
        std::memcpy(ScriptingArrayElements(matrix, sizeof(float)), c.matrix.data(), sizeof(float) * 16);
        // The probe fills 20 floats: the clipped point in 0 and 1, the point after unclipping in 2
        // and 3, and GUI.matrix in the 16 from 4 on.
        MonoArray* result = Floats(20);
        void* arguments[] = {matrix, Floats({12.5f, -7.0f}), result};
        Probe("GUIBindingsProbe", "ClipRoundTrip", arguments, 3);
        ASSERT_EQ(raised, "");
        const std::vector<float> read = Read(result);
        // The points have gone through a computed inverse and get a tolerance, while the matrix is
        // merely stored and read back and is compared exactly.
        EXPECT_NEAR(read[0], c.clipped.x, 1e-4f);
        EXPECT_NEAR(read[1], c.clipped.y, 1e-4f);
        EXPECT_NEAR(read[2], 12.5f, 1e-4f);
        EXPECT_NEAR(read[3], -7.0f, 1e-4f);
        const std::vector<float>& kept = c.refused ? identity : c.matrix;
        EXPECT_EQ(std::vector<float>(read.begin() + 4, read.end()), kept) << "GUI.matrix reads what the GUI state holds";
        EXPECT_EQ(std::memcmp(GUIClip::GetMatrix(*state).GetPtr(), kept.data(), sizeof(float) * 16), 0);
        EXPECT_EQ(log.Contains("Ignoring invalid matrix"), c.refused);
    }
}

TEST_F(GUIBindingsTest, PushedClipsMoveUnclippedRectsAndPopBalancesThem)
{
    MonoArray* result = Floats(4);
    // A clip at (10, 20), a scroll offset of (3, 4) and a rect at (1, 2) of size 5 by 6. The
    // offsets add up to x = 10 + 3 + 1 = 14 and y = 20 + 4 + 2 = 26, and the size stays.
    void* arguments[] = {Floats({10, 20, 100, 100}), Floats({3, 4}), Floats({1, 2, 5, 6}), result};
    Probe("GUIBindingsProbe", "UnclipRectInside", arguments, 4);
    ASSERT_EQ(raised, "");
    EXPECT_EQ(Read(result), (std::vector<float>{14, 26, 5, 6}));
    // The one left is the root clip that SetUp opened.
    EXPECT_EQ(state->clip.stack.size(), 1u) << "the pop took the pushed clip off";
}

// ---- Controls -------------------------------------------------------------------------------

TEST_F(GUIBindingsTest, TheButtonAndToggleHandleTheMouseThroughTheGUIState)
{
    MonoObject* style = NewStyle();
    MonoObject* content = NewContent("Play", "");
    void* stylePointer = NativeStylePointer(style);
    // A null pointer here would make the controls raise instead of handling the mouse.
    ASSERT_NE(stylePointer, nullptr);
    // One list serves the whole test. The button is given no ID of its own, and its release has to
    // find the ID that its press made hot.
    BehaviourGUIState list;
    Rectf rect(0, 0, 10, 10);
    // One event through one OnGUI call: the control's answer.
    const auto pass = [&](int type, const char* method, bool value) {
        // Set again on each pass, because a press that was handled leaves the event as kUsed.
        state->GetEvent().type = type;
        state->GetEvent().mousePosition = Vector2f(5, 5);
        state->BeginOnGUI(list);
        GUIClip::BeginOnGUI(*state);
        int32_t id = 99;
        MonoBoolean flag = value;
        // The content is an object and is passed as it is. The rect and the native style pointer
        // are values, so their addresses are passed.
        void* button[] = {&rect, content, &stylePointer};
        void* toggle[] = {&rect, &id, &flag, content, &stylePointer};
        // Compared as a std::string, since == on two char pointers would compare addresses.
        const bool isToggle = std::string(method) == "INTERNAL_CALL_DoToggle";
        const bool answer = BoolResult(Call("GUI", method, isToggle ? toggle : button, isToggle ? 5 : 3));
        EXPECT_EQ(raised, "");
        // The clip was opened last, so it is closed first.
        GUIClip::EndOnGUI(*state);
        state->EndOnGUI();
        return answer;
    };
    for (const bool value : {false, true})
    {
        SCOPED_TRACE(value);
        // A press answers the value passed in; the toggle flips on the release, false to true and
        // true to false.
        EXPECT_EQ(pass(InputEvent::kMouseDown, "INTERNAL_CALL_DoToggle", value), value);
        EXPECT_EQ(state->GetIDState().hotControl, 99) << "the press makes the given ID hot";
        EXPECT_EQ(state->GetEvent().type, InputEvent::kUsed);
        // Cleared so that the 1 expected below has to come from the release.
        state->changed = 0;
        EXPECT_EQ(pass(InputEvent::kMouseUp, "INTERNAL_CALL_DoToggle", value), !value);
        EXPECT_EQ(state->changed, 1);
        EXPECT_EQ(state->GetIDState().hotControl, 0);
    }
    EXPECT_FALSE(pass(InputEvent::kMouseDown, "INTERNAL_CALL_DoButton", false));
    // The ID is the button's own choice, so all the test can ask is that there is one.
    EXPECT_NE(state->GetIDState().hotControl, 0);
    EXPECT_TRUE(pass(InputEvent::kMouseUp, "INTERNAL_CALL_DoButton", false));
}

TEST_F(GUIBindingsTest, TheLabelSetsTheMouseTooltipOnlyOnARepaintUnderTheMouse)
{
    // Away from repaints the label changes nothing (no drawing is needed to see that).
    MonoObject* style = NewStyle();
    // Has a tooltip, so its absence below comes from the event type and not from an empty text.
    MonoObject* content = NewContent("Gold", "Your gold");
    void* stylePointer = NativeStylePointer(style);
    Rectf rect(0, 0, 10, 10);
    for (const int type : {InputEvent::kMouseDown, InputEvent::kLayout})
    {
        SCOPED_TRACE(type);
        state->GetEvent().type = type;
        // Inside the rect of 10 by 10, so the label is under the mouse and still sets no tooltip.
        state->GetEvent().mousePosition = Vector2f(5, 5);
        GUIClip::BeginOnGUI(*state);
        void* arguments[] = {&rect, content, &stylePointer};
        Call("GUI", "INTERNAL_CALL_DoLabel", arguments, 3);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(state->GetMouseTooltip(), nullptr);
        // The label must not use the event up, so that a control after it can still take the
        // press.
        EXPECT_EQ(state->GetEvent().type, type);
    }
}

// A null native style or a null content raises NullReferenceException before the control
// touches the GUI state (the press inside would otherwise make the control hot and use it).
TEST_F(GUIBindingsTest, ControlsRaiseForANullStyleOrContentAndChangeNothing)
{
    MonoObject* style = NewStyle();
    MonoObject* content = NewContent("Play", "");
    // Allocated without running the constructor, so its m_Ptr is still null.
    MonoObject* unmade = mono_object_new(mono_domain_get(), EngineClass("GUIStyle"));   // no engine record
    struct Case
    {
        const char* name;
        const char* method;
        bool nullStyle;   // else a null content
        // Counts only together with nullStyle, where it picks the source of the null pointer.
        bool unmadeStyle;
    } const cases[] = {
        {"label, null style", "INTERNAL_CALL_DoLabel", true, false},
        {"button, null style", "INTERNAL_CALL_DoButton", true, false},
        {"toggle, null style", "INTERNAL_CALL_DoToggle", true, false},
        {"button, style without a record", "INTERNAL_CALL_DoButton", true, true},
        {"toggle, style without a record", "INTERNAL_CALL_DoToggle", true, true},
        {"label, null content", "INTERNAL_CALL_DoLabel", false, false},
        {"button, null content", "INTERNAL_CALL_DoButton", false, false},
        {"toggle, null content", "INTERNAL_CALL_DoToggle", false, false},
        {"window, null title", "DoWindow", false, false},
    };
    Rectf rect(0, 0, 10, 10);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        state->GetEvent().type = InputEvent::kMouseDown;
        state->GetEvent().mousePosition = Vector2f(5, 5);
        GUIClip::BeginOnGUI(*state);
        // The null pointer is either passed outright or read from the style that was never
        // constructed. In the remaining rows the style is valid and the content is what is
        // missing.
        void* stylePointer = c.nullStyle ? (c.unmadeStyle ? NativeStylePointer(unmade) : nullptr) : NativeStylePointer(style);
        MonoObject* passed = c.nullStyle ? content : nullptr;
        int32_t id = 99;
        const int windowID = 5;
        MonoBoolean flag = 0;
        void* control[] = {&rect, passed, &stylePointer};
        void* toggle[] = {&rect, &id, &flag, passed, &stylePointer};
        const std::string method = c.method;
        // The toggle takes an ID and its current value as well, and the window goes through the
        // fixture's helper with a valid style, since its row is about the title.
        if (method == "INTERNAL_CALL_DoToggle")
            Call("GUI", c.method, toggle, 5);
        else if (method == "DoWindow")
            DoWindow(windowID, {0, 0, 10, 10}, passed, style);
        else
            Call("GUI", c.method, control, 3);
        EXPECT_EQ(raised, "System.NullReferenceException");
        EXPECT_EQ(state->GetEvent().type, InputEvent::kMouseDown);
        // A press at (5, 5) is inside the rect, so a control that did its work before the null
        // check would have become hot and used the event.
        EXPECT_EQ(state->GetIDState().hotControl, 0);
        // Holds for the rows before too: the state starts without a window list, and none of the
        // calls may make one.
        EXPECT_EQ(state->windows, nullptr);
    }
}

// ---- Windows --------------------------------------------------------------------------------

TEST_F(GUIBindingsTest, TheWindowCallKeepsTheMovedRectOnce)
{
    MonoObject* style = NewStyle();
    MonoObject* title = NewContent("Inventory", "Your things");
    // The two rects differ in position and share their size, as a dragged window's would.
    const std::vector<float> asked = {10, 20, 200, 100}, moved = {50, 60, 200, 100};
    // Passes the same arguments on each call, so a different answer can come only from what the
    // window list has kept.
    const auto doWindow = [&] { return DoWindow(7, asked, title, style); };
    EXPECT_EQ(doWindow(), asked);
    ASSERT_NE(state->windows, nullptr);
    const GUIWindow* window = state->windows->Find(7);
    // Stops the test before the pointer is followed below.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GUITextOf(&window->titleText), "Inventory");
    EXPECT_EQ(GUITextOf(&window->titleTooltip), "Your things");
    EXPECT_NE(window->style, 0u);
    EXPECT_TRUE(window->used);
    EXPECT_TRUE(window->forceRect);

    int32_t id = 7;
    void* moveArguments[] = {&id, Floats({moved[0], moved[1], moved[2], moved[3]})};
    Probe("GUIBindingsProbe", "MoveWindow", moveArguments, 2);
    ASSERT_EQ(raised, "");
    // Asked before the next window call, which uses the move up.
    EXPECT_EQ(WindowRect(7), moved);

    // The move counts for a single call. This one answers {50, 60, 200, 100}, and the next is back
    // at {10, 20, 200, 100} because the window is called with force-rect on.
    EXPECT_EQ(doWindow(), moved) << "the move wins over the rect passed in";
    EXPECT_EQ(doWindow(), asked) << "once";
    EXPECT_EQ(WindowRect(8), (std::vector<float>{0, 0, 0, 0})) << "an unknown window";
}

TEST_F(GUIBindingsTest, WindowFocusAndOrderGoToTheWindowList)
{
    MonoObject* style = NewStyle();
    // The texts are empty but the object is there, since a null title would raise.
    MonoObject* title = NewContent("", "");
    for (int32_t id : {1, 2})
        EXPECT_EQ(DoWindow(id, {0, 0, 10, 10}, title, style), (std::vector<float>{0, 0, 10, 10}));
    int32_t two = 2;
    void* argument[] = {&two};
    Call("GUI", "FocusWindow", argument, 1);
    EXPECT_EQ(state->windows->focusedWindow, 2);
    Call("GUI", "UnfocusWindow");
    // -1 stands for no focused window, as 0 could be a window's ID.
    EXPECT_EQ(state->windows->focusedWindow, -1);

    Call("GUI", "BringWindowToFront", argument, 1);
    // A smaller depth is nearer the front, so window 2 must end up below window 1 in number here
    // and above it once it is sent to the back.
    EXPECT_LT(state->windows->Find(2)->depth, state->windows->Find(1)->depth);
    Call("GUI", "BringWindowToBack", argument, 1);
    EXPECT_GT(state->windows->Find(2)->depth, state->windows->Find(1)->depth);
}

// The window call takes the style and the skin as their managed classes, the objects the window
// keeps weak references to.
TEST_F(GUIBindingsTest, TheWindowCallTakesAGUIStyleAndAGUISkin)
{
    for (const char* name : {"DoWindow", "INTERNAL_CALL_DoWindow"})
    {
        SCOPED_TRACE(name);
        // 7 is the number of parameters, which is part of how the method is looked up.
        MonoMethod* method = EngineMethod("GUI", name, 7);
        ASSERT_NE(method, nullptr);
        MonoMethodSignature* signature = mono_method_signature(method);
        // Has to start as null: Mono keeps its place in the parameter list here and answers null
        // after the last one.
        void* iterator = nullptr;
        std::vector<MonoClass*> parameters;
        while (MonoType* type = mono_signature_get_params(signature, &iterator))
            parameters.push_back(mono_class_from_mono_type(type));
        // Guards the indexing below, which counts from 0: the style is the fifth parameter and the
        // skin the sixth.
        ASSERT_EQ(parameters.size(), 7u);
        EXPECT_EQ(parameters[4], EngineClass("GUIStyle"));
        EXPECT_EQ(parameters[5], EngineClass("GUISkin"));
    }
}
