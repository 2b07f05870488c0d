#include "Runtime/BaseClasses/EventManager.h"

#include <new>

namespace
{
    constexpr int kEventPoolBubbleSize = 4096;
}

EventManager::EventManager()
    : m_Pool(false, "EventManager", sizeof(EventEntry), kEventPoolBubbleSize, kMemPoolAlloc)
{
}

EventManager::EventEntry* EventManager::AddEvent(EventCallback* callback, void* userData, EventEntry* next)
{
    void* block = m_Pool.Allocate();
    if (block == nullptr)
        return next;   // logged by the pool; the list stays as it was
    return new (block) EventEntry{ userData, next, callback };
}

void EventManager::InvokeEvent(EventEntry* head, Object* sender, int eventType)
{
    // The next node is read before the call: a listener may remove itself while it is called,
    // and its node goes back to the pool.
    for (EventEntry* entry = head; entry != nullptr;)
    {
        EventEntry* next = entry->next;
        entry->callback(entry->userData, sender, eventType);
        entry = next;
    }
}

EventManager::EventEntry* EventManager::RemoveEvent(EventEntry* head, EventCallback* callback, void* userData)
{
    EventEntry* previous = nullptr;
    for (EventEntry* entry = head; entry != nullptr; previous = entry, entry = entry->next)
    {
        if (entry->callback != callback || entry->userData != userData)
            continue;
        EventEntry* next = entry->next;
        m_Pool.Deallocate(entry);
        if (previous == nullptr)
            return next;
        previous->next = next;
        return head;
    }
    return head;
}

void EventManager::RemoveAllEvents(EventEntry* head)
{
    while (head != nullptr)
    {
        EventEntry* next = head->next;
        m_Pool.Deallocate(head);
        head = next;
    }
}

EventManager& GetEventManager()
{
    static EventManager* manager = new EventManager();
    return *manager;
}
