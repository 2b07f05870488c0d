#pragma once
// Event listener lists: singly linked lists of listeners that an object owns and fires itself
// (renderers tell interested parties about their events this way). A list is a plain head
// pointer held by its owner; its nodes come from one engine-wide pool, "EventManager". New
// listeners go to the front. Main thread only.
#include "Runtime/Utilities/MemoryPool.h"

class Object;

class EventManager
{
public:
    typedef void EventCallback(void* userData, Object* sender, int eventType);

    struct EventEntry
    {
        void* userData;
        EventEntry* next;
        EventCallback* callback;
    };

    EventManager();

    // A node for the listener, linked before next; the caller stores it as the new head.
    EventEntry* AddEvent(EventCallback* callback, void* userData, EventEntry* next);
    // Calls every listener from the head to the end. A listener may remove itself while it is
    // called (not another one).
    static void InvokeEvent(EventEntry* head, Object* sender, int eventType);
    // Removes the first listener with this callback and user data; the new head.
    EventEntry* RemoveEvent(EventEntry* head, EventCallback* callback, void* userData);
    // Returns every node of the list to the pool; the caller then clears its head.
    void RemoveAllEvents(EventEntry* head);

    const MemoryPool& GetPool() const { return m_Pool; }

private:
    MemoryPool m_Pool;
};

// The one manager, created on first use and kept for the rest of the run.
EventManager& GetEventManager();
