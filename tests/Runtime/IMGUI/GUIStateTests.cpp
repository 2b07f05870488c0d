/*
 * Exercises the GUI state by acting as a script's OnGUI call: set the event type, BeginOnGUI with
 * a control list, ask for controls, EndOnGUI. The list belongs to the caller and outlives the
 * call, which is how control IDs stay the same from one pass to the next and how key-down passes
 * leave behind what Tab cycling reads. Other tests cover event filtering, control names, tooltips
 * and the persistent state that moves in and out. New IDs and the hot control live in the shared
 * GetGUIIDState(), so tests compare IDs with each other rather than with fixed numbers.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Input/InputEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// One control a script asks for in one pass: its hint and focus type, and whether it is drawn.
struct ControlCall
{
    // Matched against the list's entries in order; controls may share a hint, and then their order
    // tells them apart.
    int hint;
    // A focus type constant or a plain number; a type without a constant, such as 7, is allowed.
    int focus;
};

class GUIStateTest : public ::testing::Test
{
protected:
    // One OnGUI call of `list` for an event of `type` that asks for the controls in order.
    std::vector<int> Pass(BehaviourGUIState& list, int type, const std::vector<ControlCall>& controls)
    {
        // The type has to be set before the controls are asked for, because it decides whether IDs
        // are given out and whether focus data is recorded.
        state.GetEvent().type = type;
        state.BeginOnGUI(list);
        std::vector<int> ids;
        for (const ControlCall& control : controls)
            ids.push_back(state.GetControlID(control.hint, control.focus));
        state.EndOnGUI();
        return ids;
    }

    // Fresh for each test, unlike the ID source, which keeps counting from test to test.
    GUIState state;
};

// Each request scans the list forward from the last match for an entry with the same hint. A match
// returns the stored ID, and a miss appends a new entry, so repeating the same calls repeats the
// same IDs.
TEST_F(GUIStateTest, ControlIDsStayStableAcrossLayoutEventAndRepaint_AndWhenAControlIsSkipped)
{
    BehaviourGUIState list;
    const std::vector<ControlCall> all = {{10, kFocusPlain}, {10, kFocusPlain}, {20, kFocusKeyboard}, {30, kFocusPlain}};
    const std::vector<int> layout = Pass(list, InputEvent::kLayout, all);
    ASSERT_EQ(layout.size(), 4u);
    // New IDs come from the one source, one after the other: two buttons of one hint are n, n+1.
    EXPECT_EQ(layout[1], layout[0] + 1);
    EXPECT_EQ(layout[3], layout[0] + 3);
    EXPECT_EQ(Pass(list, InputEvent::kMouseDown, all), layout);
    EXPECT_EQ(Pass(list, InputEvent::kRepaint, all), layout);

    // The control of hint 20 is not drawn in this event: the one after it keeps its ID, and the
    // next pass with every control gets the same IDs again.
    const std::vector<int> skipped = Pass(list, InputEvent::kMouseUp, {{10, kFocusPlain}, {10, kFocusPlain}, {30, kFocusPlain}});
    EXPECT_EQ(skipped, (std::vector<int>{layout[0], layout[1], layout[3]}));
    EXPECT_EQ(Pass(list, InputEvent::kRepaint, all), layout);
    // Skipping a control neither removed its entry nor added one.
    EXPECT_EQ(list.entries.size(), 4u);

    // A hint not seen from the scan position on gets a new ID at the end.
    const int next = GetGUIIDState().nextID;
    // Hint 30 matches the fourth entry, which puts the scan at the end of the list. The two
    // entries of hint 10 lie behind it, so the second request finds nothing and becomes a fifth
    // entry.
    const std::vector<int> added = Pass(list, InputEvent::kRepaint, {{30, kFocusPlain}, {10, kFocusPlain}});
    EXPECT_EQ(added, (std::vector<int>{layout[3], next}));
    EXPECT_EQ(list.entries.size(), 5u);
}

// A used event short-circuits the lookup: the result is -1 and the list stays empty. Without a
// current list there is nothing to match against, so even a repeated hint takes the next number
// from the source.
TEST_F(GUIStateTest, AUsedEventGivesMinusOneAndNoEntry_OutsideOnGUIEveryCallIsANewID)
{
    BehaviourGUIState list;
    EXPECT_EQ(Pass(list, InputEvent::kUsed, {{1, kFocusKeyboard}, {2, kFocusPlain}}), (std::vector<int>{-1, -1}));
    EXPECT_TRUE(list.entries.empty());

    const int first = state.GetControlID(1, kFocusPlain);
    EXPECT_EQ(state.GetControlID(1, kFocusPlain), first + 1);
    // Permanent IDs come from the same counter as control IDs, so the two kinds cannot collide.
    EXPECT_EQ(state.GetPermanentControlID(), first + 2);
}

// A rect is stored only when the focus type can take the keyboard and the event is neither layout
// nor used. Otherwise the entry is still created, with (-1, -1, -1, -1) as its rect.
TEST_F(GUIStateTest, RectsAreKeptForFocusableControlsOutsideLayoutAndUsedEvents)
{
    struct Case
    {
        const char* name;
        int type;
        int focus;
        bool kept;
    };
    const Case cases[] = {
        {"keyboard control at mouse down", InputEvent::kMouseDown, kFocusKeyboard, true},
        {"keyboard control at repaint", InputEvent::kRepaint, kFocusKeyboard, true},
        {"keyboard control at layout", InputEvent::kLayout, kFocusKeyboard, false},
        {"plain control", InputEvent::kRepaint, kFocusPlain, false},
        {"passive control", InputEvent::kRepaint, kFocusPassive, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new list for each case, so a rect kept by an earlier case cannot be found again.
        BehaviourGUIState list;
        state.GetEvent().type = c.type;
        state.BeginOnGUI(list);
        state.GetControlIDForRect(5, c.focus, Rectf(1, 2, 3, 4));
        state.EndOnGUI();
        ASSERT_EQ(list.entries.size(), 1u);
        EXPECT_EQ(list.entries[0].rect == Rectf(1, 2, 3, 4), c.kept);
        // Checked as well as the line above, so that a rect which is neither the given one nor the
        // unset one fails.
        EXPECT_EQ(list.entries[0].rect == Rectf(-1, -1, -1, -1), !c.kept);
    }
}

TEST_F(GUIStateTest, KeyDownRecordsFirstLastPreviousAndNextFocusableAroundTheKeyboardControl)
{
    BehaviourGUIState list;
    // The controls at index 1, 3, 4 and 5 can take the keyboard; the plain one at 0 and the
    // passive one at 2 cannot.
    const std::vector<ControlCall> controls = {{1, kFocusPlain}, {2, kFocusKeyboard}, {3, kFocusPassive}, {4, kFocusKeyboard}, {5, 7}, {6, kFocusKeyboard}};
    const std::vector<int> ids = Pass(list, InputEvent::kLayout, controls);

    // Outside key-down passes nothing is recorded.
    state.keyboardControl = ids[3];
    Pass(list, InputEvent::kRepaint, controls);
    EXPECT_EQ(list.firstKeyControl, -1);
    EXPECT_FALSE(list.hasKeyboardControl);

    // With the focus on index 3, the pass meets index 1 first, which becomes both first and
    // previous. Index 3 is the focused control itself, index 4 becomes next, and index 5 only
    // moves last.
    Pass(list, InputEvent::kKeyDown, controls);
    EXPECT_EQ(list.firstKeyControl, ids[1]);
    EXPECT_EQ(list.previousKeyControl, ids[1]);
    EXPECT_EQ(list.nextKeyControl, ids[4]);   // focus type 7 counts as focusable
    EXPECT_EQ(list.lastKeyControl, ids[5]);
    EXPECT_TRUE(list.hasKeyboardControl);
    EXPECT_EQ(list.tabState, BehaviourGUIState::kFoundNext);

    // A disabled GUI records nothing either.
    BehaviourGUIState disabled;
    state.GetEvent().type = InputEvent::kKeyDown;
    state.BeginOnGUI(disabled);
    // Set after BeginOnGUI, which turns the GUI on again; set earlier it would have no effect.
    state.enabled = 0;
    state.GetControlID(2, kFocusKeyboard);
    state.EndOnGUI();
    EXPECT_EQ(disabled.firstKeyControl, -1);
    EXPECT_EQ(disabled.lastKeyControl, -1);
}

// CycleKeyboardFocus works from what the key-down passes recorded in each list, so a case runs in
// three steps: a layout pass to get IDs, a key-down pass with the focus set, then the cycling.
TEST_F(GUIStateTest, TabAndShiftTabMoveAcrossListsWithWrapAround)
{
    // Lists of controls (true: Tab-focusable); the keyboard control and the expected result are
    // (list, control) positions, {-1, -1} for none.
    struct Position
    {
        int list;
        int control;
    };
    struct Case
    {
        const char* name;
        std::vector<std::vector<bool>> lists;
        // Where the focus is before the key; it may be on a control that Tab cannot reach.
        Position focused;
        bool forward;
        Position expected;
    };
    // For example, in the second row the focus is on the last control of list 0, which has no next
    // control. The search goes on to list 1, whose first control is not focusable, so the result
    // is (1, 1).
    const Case cases[] = {
        {"Tab inside a list", {{true, false, true}}, {0, 0}, true, {0, 2}},
        {"Tab from the last of a list goes to the next list", {{true, true}, {false, true}}, {0, 1}, true, {1, 1}},
        {"Tab from the last list wraps to the first", {{true}, {true, true}}, {1, 1}, true, {0, 0}},
        {"Tab skips lists without focusable controls", {{true}, {false}, {}, {true}}, {0, 0}, true, {3, 0}},
        {"Tab without focus goes to the first focusable", {{false}, {true, true}}, {-1, -1}, true, {1, 0}},
        {"Tab in the only list wraps to its own first", {{true, true}}, {0, 1}, true, {0, 0}},
        {"Shift-Tab inside a list", {{true, true, true}}, {0, 2}, false, {0, 1}},
        {"Shift-Tab from the first of the first list goes to the last of the last", {{true, true}, {true, true}}, {0, 0}, false, {1, 1}},
        {"Shift-Tab without focus goes to the last focusable", {{true, true}, {true, false}}, {-1, -1}, false, {1, 0}},
        {"nothing focusable: Tab", {{false}, {false, false}}, {0, 0}, true, {-1, -1}},
        {"nothing focusable: Shift-Tab", {{false}, {}}, {-1, -1}, false, {-1, -1}},
        {"no lists", {}, {-1, -1}, true, {-1, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sized once and not resized afterwards, so the pointers collected below stay valid.
        std::vector<BehaviourGUIState> lists(c.lists.size());
        std::vector<std::vector<int>> ids;
        for (size_t i = 0; i < c.lists.size(); ++i)
        {
            std::vector<ControlCall> controls;
            for (size_t k = 0; k < c.lists[i].size(); ++k)
                controls.push_back({static_cast<int>(k), c.lists[i][k] ? kFocusKeyboard : kFocusPlain});
            ids.push_back(Pass(lists[i], InputEvent::kLayout, controls));
        }
        // The IDs exist only after the layout pass, so the focused position is turned into an ID
        // here. 0 stands for no focus.
        state.keyboardControl = c.focused.list >= 0 ? ids[c.focused.list][c.focused.control] : 0;
        std::vector<BehaviourGUIState*> pointers;
        for (size_t i = 0; i < c.lists.size(); ++i)
        {
            std::vector<ControlCall> controls;
            for (size_t k = 0; k < c.lists[i].size(); ++k)
                controls.push_back({static_cast<int>(k), c.lists[i][k] ? kFocusKeyboard : kFocusPlain});
            // Repeats the layout calls exactly, so the IDs match and the lists now hold the focus
            // data for this keyboard control.
            EXPECT_EQ(Pass(lists[i], InputEvent::kKeyDown, controls), ids[i]);
            pointers.push_back(&lists[i]);
        }
        state.CycleKeyboardFocus(pointers, c.forward);
        // When nothing can take the focus, the old focus is dropped and the result is 0.
        EXPECT_EQ(state.keyboardControl, c.expected.list >= 0 ? ids[c.expected.list][c.expected.control] : 0);
    }
}

TEST_F(GUIStateTest, FilteredEventTypes_EnabledClipAndHotControl)
{
    // The two numbers need only differ from each other and from 0, which means no control.
    const int kThis = 100, kOther = 200;
    struct Case
    {
        const char* name;
        int enabled;
        bool inside;
        int hot;        // 0: none
        int keyboard;
        int type;
        int expected;
    };
    // Disabled lets only repaint, layout and used through. Outside the clip, mouse presses and
    // releases are ignored while drags and keys pass. While another control is hot, an outside
    // mouse event is ignored and a key event reaches only the keyboard control; the hot control
    // itself gets mouse events even from outside.
    const Case cases[] = {
        {"disabled: repaint passes", 0, true, 0, 0, InputEvent::kRepaint, InputEvent::kRepaint},
        {"disabled: layout passes", 0, true, 0, 0, InputEvent::kLayout, InputEvent::kLayout},
        {"disabled: used passes", 0, true, 0, 0, InputEvent::kUsed, InputEvent::kUsed},
        {"disabled: mouse down is ignored", 0, true, 0, 0, InputEvent::kMouseDown, InputEvent::kIgnore},
        {"disabled: key down is ignored", 0, true, 0, 0, InputEvent::kKeyDown, InputEvent::kIgnore},
        {"inside: mouse down passes", 1, true, 0, 0, InputEvent::kMouseDown, InputEvent::kMouseDown},
        {"outside: mouse down is ignored", 1, false, 0, 0, InputEvent::kMouseDown, InputEvent::kIgnore},
        {"outside: mouse up is ignored", 1, false, 0, 0, InputEvent::kMouseUp, InputEvent::kIgnore},
        {"outside: code 9 is ignored", 1, false, 0, 0, 9, InputEvent::kIgnore},
        {"outside: code 10 is ignored", 1, false, 0, 0, 10, InputEvent::kIgnore},
        {"outside: drag passes", 1, false, 0, 0, InputEvent::kMouseDrag, InputEvent::kMouseDrag},
        {"outside: key down passes", 1, false, 0, 0, InputEvent::kKeyDown, InputEvent::kKeyDown},
        {"hot this, outside: mouse down reaches it", 1, false, kThis, 0, InputEvent::kMouseDown, InputEvent::kMouseDown},
        {"hot other, outside: mouse down is ignored", 1, false, kOther, 0, InputEvent::kMouseDown, InputEvent::kIgnore},
        {"hot other, outside: drag is ignored", 1, false, kOther, 0, InputEvent::kMouseDrag, InputEvent::kIgnore},
        {"hot other, inside: mouse down passes", 1, true, kOther, 0, InputEvent::kMouseDown, InputEvent::kMouseDown},
        {"hot other, disabled: mouse down is ignored", 0, true, kOther, 0, InputEvent::kMouseDown, InputEvent::kIgnore},
        {"hot other, outside: key down reaches the keyboard control", 1, false, kOther, kThis, InputEvent::kKeyDown, InputEvent::kKeyDown},
        {"hot other, outside: key up misses other controls", 1, false, kOther, kOther + 1, InputEvent::kKeyUp, InputEvent::kIgnore},
        {"hot this, outside: scroll wheel reaches it", 1, false, kThis, 0, InputEvent::kScrollWheel, InputEvent::kScrollWheel},
        {"hot other, disabled: key down is ignored", 0, true, kOther, kThis, InputEvent::kKeyDown, InputEvent::kIgnore},
        {"hot other, disabled: repaint passes", 0, false, kOther, 0, InputEvent::kRepaint, InputEvent::kRepaint},
    };
    GUIIDState& ids = GetGUIIDState();
    // The hot control is shared beyond this fixture, so the old value is put back at the end of
    // the test.
    const int hotBefore = ids.hotControl;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InputEvent event;
        event.type = c.type;
        // The clip below spans 0 to 10 on both axes, so x = 5 is inside and x = 50 is outside.
        event.mousePosition = c.inside ? Vector2f(5.0f, 5.0f) : Vector2f(50.0f, 5.0f);
        state.clip.visibleRect = Rectf(0.0f, 0.0f, 10.0f, 10.0f);
        state.enabled = c.enabled;
        state.keyboardControl = c.keyboard;
        ids.hotControl = c.hot;
        EXPECT_EQ(state.GetEventTypeForControl(event, kThis), c.expected);
        // With no hot control the per-control result must equal the general filter; with one, only
        // the per-control call is checked.
        if (c.hot == 0)
        {
            EXPECT_EQ(state.GetFilteredEventType(event), c.expected);
        }
    }
    ids.hotControl = hotBefore;
}

// A name given by SetNextControlName waits for the next control that is not passive and is then
// stored with that control's ID.
TEST_F(GUIStateTest, NamedControls_TheNextControlTakesTheName_FocusAndLookupByName)
{
    BehaviourGUIState list;
    state.GetEvent().type = InputEvent::kLayout;
    state.BeginOnGUI(list);
    state.SetNextControlName("zeta");
    const int passive = state.GetControlID(1, kFocusPassive);   // does not take the name
    // The name is still pending after the passive control, so this one gets it.
    const int zeta = state.GetControlID(2, kFocusPlain);
    state.SetNextControlName("alpha");
    const int alpha = state.GetControlID(3, kFocusKeyboard);
    const int unnamed = state.GetControlID(4, kFocusKeyboard);
    state.EndOnGUI();

    ASSERT_NE(state.GetNamedControls(), nullptr);
    EXPECT_EQ(state.GetNamedControls()->size(), 2u);
    EXPECT_EQ(state.GetNamedControls()->at("zeta").controlID, zeta);
    // No window is involved in this pass, and -1 records that.
    EXPECT_EQ(state.GetNamedControls()->at("zeta").windowID, -1);
    EXPECT_NE(passive, zeta);
    // Nothing has the focus yet, so the answer is an empty name rather than a failure.
    EXPECT_EQ(state.GetNameOfFocusedControl(), "");

    state.FocusControl("alpha");
    EXPECT_EQ(state.keyboardControl, alpha);
    EXPECT_EQ(state.GetNameOfFocusedControl(), "alpha");
    state.keyboardControl = unnamed;
    EXPECT_EQ(state.GetNameOfFocusedControl(), "");

    // Two names of one control: the first in name order answers. A name given again moves.
    state.GetEvent().type = InputEvent::kRepaint;
    // The same list and hints as before, so the IDs repeat. "beta" is added to the control that
    // already has "zeta", and "alpha" is given to hint 3 and then to hint 4, where it stays.
    state.BeginOnGUI(list);
    state.GetControlID(1, kFocusPassive);
    state.SetNextControlName("beta");
    state.GetControlID(2, kFocusPlain);
    state.SetNextControlName("alpha");
    state.GetControlID(3, kFocusKeyboard);
    state.SetNextControlName("alpha");
    state.GetControlID(4, kFocusKeyboard);
    state.EndOnGUI();
    state.keyboardControl = zeta;
    // Both "beta" and "zeta" refer to this control, and "beta" sorts first.
    EXPECT_EQ(state.GetNameOfFocusedControl(), "beta");
    state.FocusControl("alpha");
    EXPECT_EQ(state.keyboardControl, unnamed);

    // An unknown name clears the focus instead of leaving it on the old control.
    state.FocusControl("no such control");
    EXPECT_EQ(state.keyboardControl, 0);
}

TEST_F(GUIStateTest, TooltipPrecedence_TheMouseTooltipWins_BothEndWithTheCall)
{
    BehaviourGUIState list;
    // The two texts have different lengths, 10 and 9, so comparing lengths is enough to tell which
    // tooltip is returned.
    const UTF16String script("script tip");
    const UTF16String mouse("mouse tip");
    state.BeginOnGUI(list);
    EXPECT_EQ(state.GetTooltip(), nullptr);
    state.SetTooltip(&script);
    ASSERT_NE(state.GetTooltip(), nullptr);
    EXPECT_EQ(state.GetTooltip()->GetLength(), script.GetLength());
    EXPECT_NE(state.GetTooltip()->GetText(), script.GetText());   // an owned copy
    EXPECT_EQ(state.GetMouseTooltip(), nullptr);
    state.SetMouseTooltip(&mouse);
    ASSERT_NE(state.GetTooltip(), nullptr);
    EXPECT_EQ(state.GetTooltip()->GetLength(), mouse.GetLength());
    // Removing the mouse tooltip uncovers the script tooltip, which was hidden but not
    // overwritten.
    state.SetMouseTooltip(nullptr);
    EXPECT_EQ(state.GetTooltip()->GetLength(), script.GetLength());
    // Set again so that both tooltips are present when the call ends and the clearing of both is
    // tested.
    state.SetMouseTooltip(&mouse);
    state.EndOnGUI();
    EXPECT_EQ(state.GetTooltip(), nullptr);
    EXPECT_EQ(state.GetMouseTooltip(), nullptr);
}

// The fields are first given values a previous call might have left, so that the checks show
// BeginOnGUI sets them and does not just find the defaults.
TEST_F(GUIStateTest, BeginOnGUIResetsThePerCallStateAndCountsTheDepth)
{
    BehaviourGUIState list;
    state.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    state.enabled = 0;
    state.changed = 1;
    state.depth = -3;
    state.BeginOnGUI(list);
    EXPECT_EQ(state.GetCurrentList(), &list);
    EXPECT_EQ(state.color.r, 1.0f);
    EXPECT_EQ(state.enabled, 1);
    EXPECT_EQ(state.changed, 0);
    EXPECT_EQ(state.depth, 1);
    EXPECT_EQ(state.onGUIDepth, 1);
    // A script may change its depth during the call, and the caller can still read it after
    // EndOnGUI.
    state.depth = -1;
    state.EndOnGUI();
    EXPECT_EQ(state.GetCurrentList(), nullptr);
    EXPECT_EQ(state.depth, -1);   // kept until the next call begins
    EXPECT_EQ(state.onGUIDepth, 0);
}

// LoadPersistentState takes the named controls out of the kept record and SavePersistentState
// returns them, so the map has one owner at a time.
TEST_F(GUIStateTest, ThePersistentStateMovesInAndBackOut)
{
    GUIPersistentState kept;
    kept.keyboardControl = 42;
    kept.focusedWindow = 0;
    kept.namedControls = std::make_unique<NamedControlMap>();
    (*kept.namedControls)["field"] = NamedControl{42, -1};
    // Moving a unique_ptr does not move the map, so its address identifies it on both sides.
    const NamedControlMap* map = kept.namedControls.get();

    state.LoadPersistentState(kept);
    EXPECT_EQ(state.keyboardControl, 42);
    EXPECT_EQ(state.focusedWindow, 0);
    EXPECT_EQ(state.GetNamedControls(), map);
    // While loaded, the kept record has no map; code that reads names from it has to wait for the
    // save.
    EXPECT_EQ(kept.namedControls, nullptr);
    EXPECT_EQ(state.GetNameOfFocusedControl(), "field");

    // Changed while loaded, so the save must write the current value 7 and not the 42 that came
    // in.
    state.keyboardControl = 7;
    state.SavePersistentState(kept);
    EXPECT_EQ(kept.keyboardControl, 7);
    EXPECT_EQ(kept.namedControls.get(), map);
    EXPECT_EQ(state.GetNamedControls(), nullptr);
}
}
