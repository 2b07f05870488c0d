#include "Runtime/IMGUI/GUIEventManager.h"

#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/UserAuthorizationManager.h"

namespace
{
    GUIEventManager* s_GUIEventManager = nullptr;
    const GUIScriptCallbacks* s_ScriptCallbacks = nullptr;

    // The dispatch always asks for the default skin.
    constexpr int kDefaultSkinMode = 0;

    float RealtimeSinceStartup()
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? static_cast<float>(time->GetRealtimeSinceStartup()) : 0.0f;
    }

    // A behaviour of the depth list, or null once something destroyed it during the event.
    Behaviour* StillAlive(int32_t instanceID)
    {
        Object* object = Object::FindByInstanceID(instanceID);
        return object != nullptr ? static_cast<Behaviour*>(object) : nullptr;
    }
}

void SetGUIScriptCallbacks(const GUIScriptCallbacks* callbacks)
{
    s_ScriptCallbacks = callbacks;
}

const GUIScriptCallbacks* GetGUIScriptCallbacks()
{
    return s_ScriptCallbacks;
}

void GUIEventManager::Create()
{
    if (s_GUIEventManager != nullptr)
        return;
    s_GUIEventManager = new GUIEventManager();
    GUIState::Create();
}

void GUIEventManager::Cleanup()
{
    GUIState::Cleanup();
    delete s_GUIEventManager;
    s_GUIEventManager = nullptr;
}

GUIEventManager* GetGUIEventManagerPtr()
{
    return s_GUIEventManager;
}

GUIEventManager& GetGUIEventManager()
{
    return *s_GUIEventManager;
}

GUIEventManager::GUIEventManager()
{
    // The last event starts all zero: a repaint before any input is at (0, 0).
    m_LastEvent.type = 0;
}

GUIEventManager::~GUIEventManager()
{
    // Unlinks the nodes still in the list (the script components keep them).
    m_Scripts.clear();
}

int GUIEventManager::GetScriptCount() const
{
    return m_Scripts.size();
}

void GUIEventManager::AddGUIScript(BehaviourListNode& node)
{
    m_Scripts.push_back(node);
}

// ---- Queue ----------------------------------------------------------------------------------

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    const bool knownButton = event.button >= 0 && event.button < 32;
    if (event.type == InputEvent::kMouseDown && knownButton)
        m_MouseButtonMask |= 1u << event.button;
    else if (event.type == InputEvent::kMouseUp && knownButton)
        m_MouseButtonMask &= ~(1u << event.button);

    if (event.type == InputEvent::kMouseMove)
    {
        m_LastEvent = event;
        return;
    }
    if (event.type == InputEvent::kIgnore)
        return;
    if (event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp || event.type == InputEvent::kKeyDown)
        m_LastInputEventTime = RealtimeSinceStartup();
    m_LastEvent = event;
    m_Events.push_back(event);
}

void GUIEventManager::ProcessQueuedEvents()
{
    while (!m_Events.empty())
    {
        // A copy: a script may queue further events, which can move the queue's storage.
        const InputEvent event = m_Events.front();
        DoGUIEvent(event, true);
        m_Events.pop_front();
    }
}

void GUIEventManager::Repaint()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    // The last event's position and modifiers, but no key: a script that reads the current
    // event's key code in every event of a frame sees a key-down once, in its own event.
    InputEvent repaint(m_LastEvent);
    repaint.type = InputEvent::kRepaint;
    repaint.keycode = 0;
    repaint.character = 0;
    DoGUIEvent(repaint, false);
}

// ---- Delivery -------------------------------------------------------------------------------

void GUIEventManager::DoGUIEvent(const InputEvent& delivered, bool frontToBack)
{
    GUIState& state = GetGUIState();
    const GUIScriptCallbacks* scripts = s_ScriptCallbacks;

    if (scripts != nullptr && scripts->makeMasterEventCurrent != nullptr)
        scripts->makeMasterEventCurrent();
    else if (scripts == nullptr)
        state.SetEvent(nullptr);   // no script side (any more): the state's own record
    state.SetMasterEvent(delivered);
    InputEvent& event = state.GetEvent();
    state.LoadPersistentState(m_PersistentState);

    Component* dialogComponent = GetUserAuthorizationManager().Update();
    Behaviour* dialog = dialogComponent != nullptr ? static_cast<Behaviour*>(dialogComponent) : nullptr;
    if (scripts == nullptr || (m_Scripts.empty() && dialog == nullptr))
    {
        SavePersistentState(state);
        m_MouseUsed = false;
        return;
    }
    // The screen manager of this platform never locks the cursor, so the mouse position is
    // always the real one.

    const int typeOnEntry = event.type;
    int tabDirection = 0;
    if (typeOnEntry == InputEvent::kKeyDown && (event.character == '\t' || event.character == 25))
        tabDirection = (event.modifiers & 1u) != 0 ? -1 : 1;

    // Collection pass: scripts without automatic layout get the event at once; the rest wait
    // for the layout pass. Each node goes back to the manager's list before its script is
    // looked at, so scripts that add or remove GUI scripts leave the walk intact.
    bool used = false;
    m_LayoutScripts.clear();
    if (dialog != nullptr)
    {
        m_LayoutScripts.push_back(dialog->GetInstanceID());
    }
    else
    {
        BehaviourList pending;
        pending.append(m_Scripts);
        while (!pending.empty())
        {
            BehaviourListNode& node = pending.front();
            m_Scripts.push_back(node);
            Behaviour& behaviour = *node.GetBehaviour();
            if (scripts->getUseGUILayout(behaviour))
                m_LayoutScripts.push_back(behaviour.GetInstanceID());
            else if (!used)
                used = scripts->doGUI(behaviour, 0, kDefaultSkinMode);
        }
    }

    // Layout pass: orders the layout scripts by the depth their OnGUI ended with.
    m_DepthList.clear();
    if (!m_LayoutScripts.empty())
    {
        event.type = InputEvent::kLayout;
        GUIWindows::BeginWindows(state, true);
        for (int32_t id : m_LayoutScripts)
        {
            Behaviour* behaviour = StillAlive(id);
            if (behaviour == nullptr)
                continue;
            scripts->doGUI(*behaviour, 1, kDefaultSkinMode);
            const DepthEntry entry{state.depth, id, scripts->doGUI, scripts->getGUIState};
            // Stable insertion by ascending depth: equal depths keep the list's order.
            std::vector<DepthEntry>::iterator at = m_DepthList.end();
            while (at != m_DepthList.begin() && (at - 1)->depth > entry.depth)
                --at;
            m_DepthList.insert(at, entry);
        }
        GUIClip::BeginOnGUI(state);
        GUIWindows::EndWindows(state);
        GUIClip::EndOnGUI(state);
        event.type = typeOnEntry;
    }

    // The windows come right before the first script of depth 1 or more (front to back) and
    // right after it has painted (back to front); without one, at the last script.
    size_t windowsAt = m_DepthList.size();
    for (size_t i = 0; i < m_DepthList.size(); ++i)
    {
        if (m_DepthList[i].depth >= 1)
        {
            windowsAt = i;
            break;
        }
    }
    if (windowsAt == m_DepthList.size() && !m_DepthList.empty())
        windowsAt = m_DepthList.size() - 1;

    if (frontToBack)
    {
        state.mouseUsed = m_MouseUsed ? 1 : 0;
        for (size_t i = 0; i < m_DepthList.size() && !used; ++i)
        {
            const bool windowsNow = i == windowsAt;
            if (windowsNow)
                GUIWindows::BeginWindows(state, true);
            if (Behaviour* behaviour = StillAlive(m_DepthList[i].instanceID))
                used = m_DepthList[i].doGUI(*behaviour, 1, kDefaultSkinMode);
            if (windowsNow)
                GUIWindows::EndWindows(state);
        }
        if (typeOnEntry == InputEvent::kMouseDown && !used)
            state.keyboardControl = 0;
        if (typeOnEntry == InputEvent::kMouseDown || typeOnEntry == InputEvent::kMouseUp)
            state.mouseUsed = state.mouseUsed != 0 || used ? 1 : 0;
    }
    else
    {
        state.mouseUsed = 0;
        m_MouseUsed = false;
        GUIWindows::BeginWindows(state, true);
        for (size_t i = m_DepthList.size(); i-- > 0;)
        {
            if (Behaviour* behaviour = StillAlive(m_DepthList[i].instanceID))
                m_DepthList[i].doGUI(*behaviour, 1, kDefaultSkinMode);
            if (i == windowsAt)
            {
                GUIClip::BeginOnGUI(state);
                GUIWindows::EndWindows(state);
                GUIClip::EndOnGUI(state);
            }
        }
    }

    if (tabDirection != 0 && !used && !m_DepthList.empty())
    {
        m_FocusLists.clear();
        if (BehaviourGUIState* window = GUIWindows::GetFocusedWindowState(state))
        {
            m_FocusLists.push_back(window);
        }
        else
        {
            for (const DepthEntry& entry : m_DepthList)
                if (Behaviour* behaviour = StillAlive(entry.instanceID))
                    m_FocusLists.push_back(&entry.getGUIState(*behaviour));
        }
        state.CycleKeyboardFocus(m_FocusLists, tabDirection == 1);
    }

    SavePersistentState(state);
    m_MouseUsed = state.mouseUsed != 0;
}

void GUIEventManager::SavePersistentState(GUIState& state)
{
    state.SavePersistentState(m_PersistentState);
    if (m_PersistentState.windows != nullptr)
        m_PersistentState.windows->ReleaseScriptReferences();
}
