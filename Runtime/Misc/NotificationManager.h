#pragma once
// NotificationManager: lets native code watch one object for one notification message without
// going through message dispatch. An observer registers a callback and user data for
// (notification, target); whoever destroys or changes the target posts the notification, and
// the first observer registered for that target is called. The notification messages are the
// identifiers with the notification option ("OnDestroyedComponent", posted by every
// component's destructor); the manager numbers them in its own list. A global game manager in
// manager-table slot 12. Main thread only.
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

class MessageIdentifier;

class NotificationManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(NotificationManager);

    // Called with the posted target (null for no target) and the observer's user data.
    typedef void NotificationCallback(Object* target, void* userData);

    // Numbers the notification messages 0, 1, ... in name order and makes one observer map
    // for each.
    NotificationManager(MemLabelId label, ObjectCreationMode mode);
    ~NotificationManager() override;

    int GetClassID() const override { return kClassID; }

    // Registers (callback, userData) under the target's instance ID (0 for no target).
    void AddObserver(const MessageIdentifier& message, NotificationCallback* callback, void* userData, Object* target);
    // Removes every observer of the message with this user data, whatever its target; true
    // when one was removed.
    bool RemoveObserver(const MessageIdentifier& message, void* userData);
    // Calls the first observer registered for the target (null = no target) and the message,
    // if any. The callback may add and remove observers.
    void PostNotification(const MessageIdentifier& message, Object* target);

    // One map per notification message.
    int GetObserverMapCount() const { return static_cast<int>(m_Observers.size()); }

    static void RegisterClass();

private:
    struct Observer
    {
        void* userData;
        NotificationCallback* callback;
    };
    // Equal keys keep their insertion order.
    typedef std::multimap<int32_t, Observer, std::less<int32_t>, STLAllocator<std::pair<const int32_t, Observer>, kMemSTL>> ObserverMap;

    ObserverMap* FindMap(const MessageIdentifier& message);

    dynamic_array<ObserverMap> m_Observers;   // by notification number
};

// The manager in slot 12; the caller knows it exists.
NotificationManager& GetNotificationManager();
// The manager in slot 12, or null.
NotificationManager* FindNotificationManager();
