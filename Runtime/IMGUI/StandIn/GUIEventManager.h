#pragma once
// Stand-in for the GUI event manager of the immediate-mode GUI area: engine start-up creates it
// and shutdown destroys it. Script components with OnGUI join its script list while enabled.
// Delivering queued events and repaints to the GUI scripts comes with that area, which replaces
// this file; a repaint here is only counted.
#include "Runtime/BaseClasses/BehaviourManager.h"

#include <map>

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

    // The GUI scripts, per execution order (ascending) in joining order. A node leaves by
    // unlinking itself (BaseBehaviourManager::RemoveBehaviour); the manager unlinks the rest
    // when it goes.
    void AddScript(BehaviourListNode& node, int executionOrder)
    {
        node.RemoveFromList();
        m_Scripts[executionOrder].push_back(node);
    }
    int GetScriptCount() const
    {
        int count = 0;
        for (const auto& each : m_Scripts)
            count += each.second.size();
        return count;
    }

private:
    std::map<int, BehaviourList> m_Scripts;
    int m_RepaintCount = 0;
    bool m_MouseUsed = false;
};

// The manager, or null before GUIEventManager::Create and after GUIEventManager::Cleanup.
GUIEventManager* GetGUIEventManagerPtr();
