/*
 * Carries the immediate-mode GUI through one event. The persistent fields are moved in, BeginOnGUI
 * installs a control list, the script's calls draw IDs from it, and EndOnGUI and
 * SavePersistentState close the two brackets. An ID request runs from GetControlID through
 * NextControlID to the current list, whose FindOrAddHint reuses a stored entry or takes a number
 * from the shared GUIIDState. A key-down pass leaves the neighbours of the keyboard control in the
 * list, and CycleKeyboardFocus reads them afterwards. The event filters answer from the enabled
 * flag, the clip and the hot control without changing the event.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
    GUIState* s_GUIState = nullptr;

    bool IsFocusable(int focusType) { return focusType != kFocusPlain && focusType != kFocusPassive; }
}

GUIIDState& GetGUIIDState()
{
    static GUIIDState ids;
    return ids;
}

// ---- BehaviourGUIState ----------------------------------------------------------------------

void BehaviourGUIState::BeginOnGUI()
{
    tabState = kLookingForKeyboardControl;
    firstKeyControl = lastKeyControl = previousKeyControl = nextKeyControl = -1;
    hasKeyboardControl = false;
    index = 0;
}

int BehaviourGUIState::FindOrAddHint(GUIIDState& ids, int hint, bool focusable)
{
    // A control keeps its ID while the controls before it ask with the same hints; a skipped
    // control makes the scan jump to the next entry of the wanted hint.
    for (size_t i = index; i < entries.size(); ++i)
    {
        if (entries[i].hint != hint)
            continue;
        index = static_cast<uint32_t>(i + 1);
        if (entries[i].id != 0)
            return entries[i].id;
        break;
    }
    // With no entry to reuse, the new one goes to the end and the scan position with it, so the
    // remaining controls of this call are appended too. Stored hints A, B and a call asking A, X,
    // B give A, B, X, B: the second B has a new ID, and the next call with A, X, B finds entries
    // 0, 2 and 3 again.
    const int32_t id = ids.nextID++;
    entries.push_back(ControlIDEntry{hint, id, focusable, Rectf(-1.0f, -1.0f, -1.0f, -1.0f)});
    index = static_cast<uint32_t>(entries.size());
    return id;
}

int BehaviourGUIState::GetNextControlID(GUIState& state, int hint, int focusType)
{
    const InputEvent& event = state.GetEvent();
    // Nothing is taken from the list once the event is used, so a control that consumes the event
    // midway does not disturb the entries behind it.
    if (event.type == InputEvent::kUsed)
        return -1;
    const bool focusable = IsFocusable(focusType);
    const int id = FindOrAddHint(state.GetIDState(), hint, focusable);

    // With focusable IDs 5, 6, 7 and keyboard control 6: 5 becomes first and previous, 6 sets
    // hasKeyboardControl, 7 becomes next, and lastKeyControl ends at 7. If the keyboard control is
    // not in this list, previousKeyControl ends as the last ID, so it means something only
    // together with hasKeyboardControl.
    if (focusable && event.type == InputEvent::kKeyDown && state.enabled == 1)
    {
        if (tabState == kJustSawKeyboardControl)
        {
            nextKeyControl = id;
            tabState = kFoundNext;
        }
        else if (tabState == kLookingForKeyboardControl)
        {
            if (firstKeyControl == -1)
                firstKeyControl = id;
            if (id == state.keyboardControl)
            {
                tabState = kJustSawKeyboardControl;
                hasKeyboardControl = true;
            }
            else
            {
                previousKeyControl = id;
            }
        }
        lastKeyControl = id;
    }
    return id;
}

int BehaviourGUIState::GetNextControlIDForRect(GUIState& state, int hint, int focusType, const Rectf& rect)
{
    const int id = GetNextControlID(state, hint, focusType);
    const int type = state.GetEvent().type;
    // GetNextControlID leaves index one past the entry it handed out, so that entry is index - 1.
    // A used event took no entry, and writing then would overwrite the rect of an earlier control.
    if (type != InputEvent::kLayout && type != InputEvent::kUsed && IsFocusable(focusType) && index > 0 && index <= entries.size())
        entries[index - 1].rect = rect;
    return id;
}

// ---- GUIPersistentState ---------------------------------------------------------------------

GUIPersistentState::GUIPersistentState() = default;
GUIPersistentState::~GUIPersistentState() = default;

// ---- GUIState: life and events --------------------------------------------------------------

void GUIState::Create()
{
    if (s_GUIState == nullptr)
        s_GUIState = new GUIState();
}

void GUIState::Cleanup()
{
    delete s_GUIState;
    s_GUIState = nullptr;
}

GUIState& GetGUIState()
{
    return *s_GUIState;
}

GUIState* GetGUIStatePtr()
{
    return s_GUIState;
}

GUIState::GUIState() : m_IDState(&GetGUIIDState()), m_OwnedEvent(std::make_unique<InputEvent>())
{
    // Set in the body, not in the initializer list: m_CurrentEvent is declared before
    // m_OwnedEvent, so it would be initialized from a pointer not yet constructed.
    m_CurrentEvent = m_OwnedEvent.get();
}

GUIState::~GUIState() = default;

void GUIState::SetEvent(InputEvent* event)
{
    m_CurrentEvent = event != nullptr ? event : m_OwnedEvent.get();
}

void GUIState::SetMasterEvent(const InputEvent& event)
{
    *m_CurrentEvent = event;
}

// The moves leave the record's two pointers null and destroy any window list or name map the state
// still held. Without a matching save the record stays empty.
void GUIState::LoadPersistentState(GUIPersistentState& from)
{
    keyboardControl = from.keyboardControl;
    focusedWindow = from.focusedWindow;
    windows = std::move(from.windows);
    namedControls = std::move(from.namedControls);
}

void GUIState::SavePersistentState(GUIPersistentState& to)
{
    to.keyboardControl = keyboardControl;
    to.focusedWindow = focusedWindow;
    to.windows = std::move(windows);
    to.namedControls = std::move(namedControls);
}

// The enclosing list is not remembered: a nested call must fetch it with GetCurrentList first and
// put it back after EndOnGUI, which clears it.
void GUIState::BeginOnGUI(BehaviourGUIState& list)
{
    m_CurrentList = &list;
    color = backgroundColor = contentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    enabled = 1;
    changed = 0;
    depth = 1;
    list.BeginOnGUI();
    ++onGUIDepth;
}

void GUIState::EndOnGUI()
{
    m_NextControlName.reset();
    m_MouseTooltip.reset();
    m_Tooltip.reset();
    m_CurrentList = nullptr;
    --onGUIDepth;
}

// ---- Control IDs and names ------------------------------------------------------------------

int GUIState::GetControlID(int hint, int focusType)
{
    return NextControlID(hint, focusType, nullptr);
}

int GUIState::GetControlIDForRect(int hint, int focusType, const Rectf& rect)
{
    return NextControlID(hint, focusType, &rect);
}

int GUIState::NextControlID(int hint, int focusType, const Rectf* rect)
{
    if (m_CurrentList == nullptr)
        return GetPermanentControlID();
    const int id = rect != nullptr ? m_CurrentList->GetNextControlIDForRect(*this, hint, focusType, *rect)
                                   : m_CurrentList->GetNextControlID(*this, hint, focusType);
    if (focusType != kFocusPassive && m_NextControlName != nullptr)
        NameControl(*m_NextControlName, id);
    return id;
}

int GUIState::GetPermanentControlID()
{
    return m_IDState->nextID++;
}

void GUIState::NameControl(const std::string& name, int controlID)
{
    if (namedControls == nullptr)
        namedControls = std::make_unique<NamedControlMap>();
    const GUIWindow* window = windows != nullptr ? windows->currentWindow : nullptr;
    (*namedControls)[name] = NamedControl{controlID, window != nullptr ? window->id : -1};
    // The name may be the very string m_NextControlName owns, so the reset has to come after its
    // last use.
    m_NextControlName.reset();
}

void GUIState::SetNextControlName(const std::string& name)
{
    m_NextControlName = std::make_unique<std::string>(name);
}

std::string GUIState::GetNameOfFocusedControl() const
{
    if (namedControls == nullptr)
        return std::string();
    for (const auto& [name, control] : *namedControls)
        if (control.controlID == keyboardControl)
            return name;
    return std::string();
}

void GUIState::FocusControl(const std::string& name)
{
    const NamedControl* found = nullptr;
    if (namedControls != nullptr)
    {
        NamedControlMap::const_iterator it = namedControls->find(name);
        if (it != namedControls->end())
            found = &it->second;
    }
    // A control named outside a window carries window ID -1, so focusing it takes the focus from
    // the windows just as an unknown name does.
    keyboardControl = found != nullptr ? found->controlID : 0;
    if (windows != nullptr)
        GUIWindows::FocusWindow(*this, found != nullptr ? found->windowID : -1);
}

// ---- Tooltips -------------------------------------------------------------------------------

void GUIState::SetTooltip(const UTF16String* text)
{
    m_Tooltip = text != nullptr ? std::make_unique<UTF16String>(*text) : nullptr;
}

void GUIState::SetMouseTooltip(const UTF16String* text)
{
    m_MouseTooltip = text != nullptr ? std::make_unique<UTF16String>(*text) : nullptr;
}

const UTF16String* GUIState::GetTooltip() const
{
    return m_MouseTooltip != nullptr ? m_MouseTooltip.get() : m_Tooltip.get();
}

// ---- Event filters --------------------------------------------------------------------------

int GUIState::GetFilteredEventType(const InputEvent& event) const
{
    const int type = event.type;
    if (enabled == 0)
        return type == InputEvent::kRepaint || type == InputEvent::kLayout || type == InputEvent::kUsed ? type : InputEvent::kIgnore;
    if (clip.IsInsideVisibleRect(event.mousePosition))
        return type;
    // Presses and releases outside the clip (the two unnamed codes behave like them).
    if (type == InputEvent::kMouseDown || type == InputEvent::kMouseUp || type == 9 || type == 10)
        return InputEvent::kIgnore;
    return type;
}

int GUIState::GetEventTypeForControl(const InputEvent& event, int controlID) const
{
    const int hot = m_IDState->hotControl;
    if (hot == 0)
        return GetFilteredEventType(event);
    const int type = event.type;
    // Both range tests rely on the numeric order of the event types. In an enabled GUI these
    // events reach every control while the mouse is inside the clip, even if another control is
    // hot; outside it only the hot and the keyboard control see them.
    if (type >= InputEvent::kKeyDown && type <= InputEvent::kScrollWheel)
    {
        if (enabled == 0)
            return InputEvent::kIgnore;
        if (clip.IsInsideVisibleRect(event.mousePosition) || controlID == hot)
            return type;
        return controlID == keyboardControl ? type : InputEvent::kIgnore;
    }
    if (type >= InputEvent::kMouseDown && type <= InputEvent::kMouseDrag)
    {
        if (enabled == 0)
            return InputEvent::kIgnore;
        if (clip.IsInsideVisibleRect(event.mousePosition))
            return type;
        return controlID == hot ? type : InputEvent::kIgnore;
    }
    return type;
}

// ---- Keyboard focus -------------------------------------------------------------------------

int GUIState::FindNextKeyboardControl(const std::vector<BehaviourGUIState*>& lists, bool forward)
{
    const int count = static_cast<int>(lists.size());
    if (count == 0)
        return 0;
    int owner = -1;
    for (int i = 0; i < count; ++i)
    {
        if (lists[static_cast<size_t>(i)]->hasKeyboardControl)
        {
            owner = i;
            break;
        }
    }
    if (forward)
    {
        if (owner >= 0 && lists[static_cast<size_t>(owner)]->nextKeyControl != -1)
            return lists[static_cast<size_t>(owner)]->nextKeyControl;
        // From the list after the owner (the first list without one), forward, wrapping; the
        // owner's own list comes last, for its first control.
        const int start = owner >= 0 ? owner + 1 : 0;
        // With three lists and owner 1 the order is 2, 0, 1. With owner 2, start is 3 and the
        // remainder brings it to 0.
        for (int step = 0; step < count; ++step)
        {
            const BehaviourGUIState* list = lists[static_cast<size_t>((start + step) % count)];
            if (list->firstKeyControl != -1)
                return list->firstKeyControl;
        }
        return 0;
    }
    if (owner >= 0 && lists[static_cast<size_t>(owner)]->previousKeyControl != -1)
        return lists[static_cast<size_t>(owner)]->previousKeyControl;
    const int start = owner >= 0 ? owner - 1 : count - 1;
    for (int step = 0; step < count; ++step)
    {
        // The C++ remainder of a negative number is not positive, so count is added before the
        // second remainder. With three lists and owner 0, start is -1 and the order is 2, 1, 0.
        const BehaviourGUIState* list = lists[static_cast<size_t>(((start - step) % count + count) % count)];
        if (list->lastKeyControl != -1)
            return list->lastKeyControl;
    }
    return 0;
}

// Must run after the key-down pass and before the lists begin another OnGUI call, because
// BehaviourGUIState::BeginOnGUI clears the IDs read here.
void GUIState::CycleKeyboardFocus(const std::vector<BehaviourGUIState*>& lists, bool forward)
{
    keyboardControl = FindNextKeyboardControl(lists, forward);
}
