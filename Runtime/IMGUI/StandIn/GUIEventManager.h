#pragma once
// Stand-in for the GUI event manager of the immediate-mode GUI area: engine start-up creates it
// and shutdown destroys it. Delivering queued events and repaints to the GUI scripts comes with
// that area, which replaces this file; a repaint here is only counted.

class GUIEventManager
{
public:
    // Creates the instance (a second call keeps the first); Cleanup destroys it.
    static void Create();
    static void Cleanup();

    // Would draw every GUI script into the current frame.
    void Repaint() { ++m_RepaintCount; }
    int GetRepaintCount() const { return m_RepaintCount; }
    // Would deliver every queued input event to the GUI scripts; no event is queued yet.
    void ProcessQueuedEvents() {}
    // Whether the GUI used the last mouse event.
    bool GetMouseUsed() const { return m_MouseUsed; }

private:
    int m_RepaintCount = 0;
    bool m_MouseUsed = false;
};

// The manager, or null before GUIEventManager::Create and after GUIEventManager::Cleanup.
GUIEventManager* GetGUIEventManagerPtr();
