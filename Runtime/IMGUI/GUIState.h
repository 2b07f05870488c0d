#pragma once
// The immediate-mode GUI's state while a script's OnGUI runs.
//
// GUIState (one global instance, GetGUIState): the event being delivered, the colours and flags
// scripts set through GUI, keyboard and hot control, named controls, tooltips, the clip and the
// window list. The keyboard control, the focused-window flag, the window list and the name map
// persist between events: the event manager moves them in before and out after every event
// (LoadPersistentState / SavePersistentState); everything else per call is reset by BeginOnGUI.
//
// BehaviourGUIState (one per script component and per window): the control-ID list that keeps a
// control's ID stable across the layout, event and repaint passes, and the keyboard-focus order
// of the last key-down pass used for Tab cycling.
//
// GUIIDState: the one source of control IDs (they grow without bound, never reused) and the hot
// control. Main thread only.
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GUIState;
class GUIWindowList;
class InputEvent;
class UTF16String;

// How a control takes part in keyboard focus (the managed FocusType).
enum FocusType
{
    kFocusPlain = 0,      // named by SetNextControlName, not Tab-focusable
    kFocusKeyboard = 1,   // named and Tab-focusable
    kFocusPassive = 2,    // neither
    // any other value: named and Tab-focusable
};

struct GUIIDState
{
    int32_t nextID = 1;       // the next control ID handed out
    int32_t hotControl = 0;   // the control that holds the mouse; 0 = none
};
// Made on first use; lives for the whole run.
GUIIDState& GetGUIIDState();

struct ControlIDEntry
{
    int32_t hint;       // the caller's control kind
    int32_t id;
    bool focusable;
    Rectf rect;         // (-1, -1, -1, -1) until recorded
};

class BehaviourGUIState
{
public:
    enum TabState
    {
        kLookingForKeyboardControl = 1,
        kJustSawKeyboardControl = 2,
        kFoundNext = 3,
    };

    // Start of an OnGUI call: focus bookkeeping reset, the entry scan back at the first entry.
    void BeginOnGUI();
    // The ID of the next control with this hint (-1 for a used event, which takes no entry);
    // during an enabled key-down pass also records the focus order around the keyboard control.
    int GetNextControlID(GUIState& state, int hint, int focusType);
    // The same, also storing the rect of a focusable control outside layout and used events.
    int GetNextControlIDForRect(GUIState& state, int hint, int focusType, const Rectf& rect);

    int tabState = kLookingForKeyboardControl;
    int32_t firstKeyControl = -1;   // first focusable control ID of the call
    int32_t lastKeyControl = -1;    // last focusable control ID
    int32_t previousKeyControl = -1;   // last focusable ID before the keyboard control
    int32_t nextKeyControl = -1;    // first focusable ID after the keyboard control
    bool hasKeyboardControl = false;   // the keyboard control belongs to this list
    std::vector<ControlIDEntry> entries;   // kept for the life of the owner
    uint32_t index = 0;             // position after the last entry handed out

private:
    int FindOrAddHint(GUIIDState& ids, int hint, bool focusable);
};

// A named control: its ID and the window whose function ran when it was named (-1 outside).
struct NamedControl
{
    int32_t controlID;
    int32_t windowID;
};
typedef std::map<std::string, NamedControl> NamedControlMap;

// What survives between events; owned by the event manager between them.
struct GUIPersistentState
{
    GUIPersistentState();
    ~GUIPersistentState();

    int32_t keyboardControl = 0;
    int32_t focusedWindow = 1;
    std::unique_ptr<GUIWindowList> windows;          // absent until a window is made
    std::unique_ptr<NamedControlMap> namedControls;  // absent until a control is named
};

class GUIState
{
public:
    // The global state: Create from the event manager's Create, Cleanup from its Cleanup.
    static void Create();
    static void Cleanup();

    GUIState();
    ~GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;

    // The event being delivered: the state's own record until SetEvent points it elsewhere (the
    // script side's master event record). Not owned when set; the caller keeps it alive.
    InputEvent& GetEvent() { return *m_CurrentEvent; }
    const InputEvent& GetEvent() const { return *m_CurrentEvent; }
    void SetEvent(InputEvent* event);
    // Copies the event into the current event record.
    void SetMasterEvent(const InputEvent& event);

    // Moves the persistent part in from the manager's record, and back out (the record holds
    // it again, the state no longer does).
    void LoadPersistentState(GUIPersistentState& from);
    void SavePersistentState(GUIPersistentState& to);

    // Bracket of one OnGUI call: colours white, enabled, unchanged, depth 1, the list's
    // bookkeeping reset; the end frees the next control name and the tooltips.
    void BeginOnGUI(BehaviourGUIState& list);
    void EndOnGUI();

    // A control ID: the ID source's next one outside OnGUI, else the current list's; a control
    // that can take a name gets the pending next control name.
    int GetControlID(int hint, int focusType);
    int GetControlIDForRect(int hint, int focusType, const Rectf& rect);
    // The ID source's next ID (a control ID that no list keeps).
    int GetPermanentControlID();

    void SetNextControlName(const std::string& name);
    // The first name, in name order, of the keyboard control; "" when none.
    std::string GetNameOfFocusedControl() const;
    // Focuses the named control and its window; an unknown name removes keyboard focus.
    void FocusControl(const std::string& name);
    const NamedControlMap* GetNamedControls() const { return namedControls.get(); }

    // Owned copies; null clears. The tooltip getter answers the mouse tooltip when set.
    void SetTooltip(const UTF16String* text);
    void SetMouseTooltip(const UTF16String* text);
    const UTF16String* GetTooltip() const;
    const UTF16String* GetMouseTooltip() const { return m_MouseTooltip.get(); }

    // The event type scripts see through Event.type: disabled GUI sees only repaint, layout and
    // used events; a mouse press or release outside the current clip reads as ignored.
    int GetFilteredEventType(const InputEvent& event) const;
    // The type one control sees: with a hot control, mouse events outside the clip reach only
    // the hot control and key events only the hot and the keyboard control.
    int GetEventTypeForControl(const InputEvent& event, int controlID) const;

    // Tab (forward) or Shift-Tab across the lists: the keyboard control becomes the next or
    // previous focusable control, wrapping across lists; 0 when none is focusable.
    void CycleKeyboardFocus(const std::vector<BehaviourGUIState*>& lists, bool forward);
    static int FindNextKeyboardControl(const std::vector<BehaviourGUIState*>& lists, bool forward);

    BehaviourGUIState* GetCurrentList() const { return m_CurrentList; }
    // Puts back the list of an enclosing OnGUI call after a nested one (a window's) ended.
    void SetCurrentList(BehaviourGUIState* list) { m_CurrentList = list; }
    GUIIDState& GetIDState() const { return *m_IDState; }

    // ---- Fields scripts read and write through GUI and GUIUtility ---------------------------
    int32_t keyboardControl = 0;                       // persistent
    std::unique_ptr<NamedControlMap> namedControls;    // persistent; created on first use
    std::unique_ptr<GUIWindowList> windows;            // persistent; created on first use
    ColorRGBAf color{1, 1, 1, 1};
    ColorRGBAf backgroundColor{1, 1, 1, 1};
    ColorRGBAf contentColor{1, 1, 1, 1};
    int32_t enabled = 1;
    int32_t changed = 0;
    int32_t depth = 0;
    int32_t focusedWindow = 1;                         // persistent
    GUIClipState clip;
    int32_t mouseUsed = 0;
    int32_t onGUIDepth = 0;                            // OnGUI calls in progress

private:
    // The two ID calls; rect null for none.
    int NextControlID(int hint, int focusType, const Rectf* rect);
    void NameControl(const std::string& name, int controlID);

    std::unique_ptr<std::string> m_NextControlName;
    std::unique_ptr<UTF16String> m_MouseTooltip;
    std::unique_ptr<UTF16String> m_Tooltip;
    BehaviourGUIState* m_CurrentList = nullptr;
    GUIIDState* m_IDState;
    InputEvent* m_CurrentEvent;
    std::unique_ptr<InputEvent> m_OwnedEvent;
};

// The global state; GetGUIStatePtr is null before GUIState::Create and after Cleanup.
GUIState& GetGUIState();
GUIState* GetGUIStatePtr();
