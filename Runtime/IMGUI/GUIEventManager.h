#pragma once
// GUIEventManager: the engine-wide queue of GUI input events and their delivery to the script
// components that have OnGUI.
//
// The platform input layer queues mouse and key events (QueueEvent); the player loop delivers
// them once per frame, front to back (ProcessQueuedEvents), and every rendered frame delivers a
// repaint, back to front (Repaint). For each event: the scripts without automatic layout first,
// at once; then a layout pass of the layout scripts, which orders them by GUI.depth; then the
// ordered delivery with the window pass at the first script of depth 1 or more; then Tab focus
// cycling. The GUI state that must outlive one event (keyboard focus, the window list, named
// controls) is kept here between events. Whether the GUI took the mouse since the last repaint
// is read by the player loop for the scripts' mouse events.
//
// The script side (calling OnGUI, the master event of the script API) is installed by the
// scripting bridge (SetGUIScriptCallbacks); without it no script is called. Main thread only.
#include "Runtime/BaseClasses/GameObjects/BehaviourManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

#include <deque>
#include <vector>

class Behaviour;

// What the dispatch needs of a script component with OnGUI.
struct GUIScriptCallbacks
{
    // Makes the script side's master event the current Event (its record becomes the GUI
    // state's current event).
    void (*makeMasterEventCurrent)();
    // The script's useGUILayout flag.
    bool (*getUseGUILayout)(Behaviour& behaviour);
    // One OnGUI call for the GUI state's current event; true when the event got used.
    bool (*doGUI)(Behaviour& behaviour, int layoutType, int skinMode);
    // The behaviour's control-ID list, made on first use.
    BehaviourGUIState& (*getGUIState)(Behaviour& behaviour);
};
// Installs the callbacks (not owned); null removes them.
void SetGUIScriptCallbacks(const GUIScriptCallbacks* callbacks);
const GUIScriptCallbacks* GetGUIScriptCallbacks();

class GUIEventManager
{
public:
    // Creates the manager and then the global GUI state (a second call keeps both); Cleanup
    // destroys the state, then the manager.
    static void Create();
    static void Cleanup();

    GUIEventManager();
    ~GUIEventManager();
    GUIEventManager(const GUIEventManager&) = delete;
    GUIEventManager& operator=(const GUIEventManager&) = delete;

    // Queues an event of the platform input layer: a mouse move only becomes the last event, an
    // ignored event is dropped; presses and releases keep the button mask (buttons 0 to 31).
    void QueueEvent(const InputEvent& event);
    // Appends a script's GUI node to the OnGUI list (a node in another list moves). The node
    // leaves by unlinking itself.
    void AddGUIScript(BehaviourListNode& node);
    // Delivers and removes every queued event, front to back; events queued meanwhile too.
    void ProcessQueuedEvents();
    // Delivers a repaint at the last event's mouse position, back to front.
    void Repaint();
    // Delivers one event: front to back for queued events, back to front for repaints.
    void DoGUIEvent(const InputEvent& event, bool frontToBack);

    bool GetMouseUsed() const { return m_MouseUsed; }
    void SetDidGUIWindowsEatLastEvent(bool eaten) { m_WindowsAteLastEvent = eaten; }
    bool GetDidGUIWindowsEatLastEvent() const { return m_WindowsAteLastEvent; }
    // Real time since start-up (seconds) of the last queued mouse press, release or key press.
    float GetLastInputEventTime() const { return m_LastInputEventTime; }
    uint32_t GetMouseButtonMask() const { return m_MouseButtonMask; }
    const InputEvent& GetLastEvent() const { return m_LastEvent; }
    size_t GetQueuedEventCount() const { return m_Events.size(); }
    // The index-th event still queued (0: the next one delivered); index < GetQueuedEventCount.
    const InputEvent& GetQueuedEvent(size_t index) const { return m_Events[index]; }
    // Between events: what survives them (inside a delivery the GUI state holds it).
    GUIPersistentState& GetPersistentState() { return m_PersistentState; }
    int GetScriptCount() const;

private:
    // One layout script of an event, ordered by the GUI.depth its layout pass ended with.
    struct DepthEntry
    {
        int depth;
        int32_t instanceID;     // of the behaviour: one that gets destroyed meanwhile is skipped
        bool (*doGUI)(Behaviour&, int, int);
        BehaviourGUIState& (*getGUIState)(Behaviour&);
    };

    // Moves the persistent part back out of the GUI state; the windows let go of their script
    // references.
    void SavePersistentState(GUIState& state);

    BehaviourList m_Scripts;            // nodes inside the script components, in joining order
    std::deque<InputEvent> m_Events;
    bool m_MouseUsed = false;
    bool m_WindowsAteLastEvent = false;
    uint32_t m_MouseButtonMask = 0;
    // Rebuilt for every event; its storage is kept, so a frame's delivery allocates nothing
    // for it once it has grown to the number of layout scripts.
    std::vector<DepthEntry> m_DepthList;
    std::vector<int32_t> m_LayoutScripts;   // instance IDs, collection order
    std::vector<BehaviourGUIState*> m_FocusLists;
    float m_LastInputEventTime = 0.0f;
    InputEvent m_LastEvent;
    GUIPersistentState m_PersistentState;
};

// The manager, or null before GUIEventManager::Create and after GUIEventManager::Cleanup.
GUIEventManager* GetGUIEventManagerPtr();
GUIEventManager& GetGUIEventManager();
