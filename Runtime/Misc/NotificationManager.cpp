/*
 * Keeps one multimap of observers for each notification message, keyed by the target's instance
 * ID, with 0 standing for no target. The constructor writes each message's number into its
 * registered identifiers, and that number is the index into m_Observers. Adding, removing and
 * posting all go through FindMap, which turns an identifier into its map or reports it and returns
 * null, so a wrong message changes nothing.
 */
#include "Runtime/Misc/NotificationManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <new>

namespace
{
    Object* ProduceNotificationManager(MemLabelId label, ObjectCreationMode mode)
    {
        void* memory = MallocAlignedWithLabel(sizeof(NotificationManager), alignof(NotificationManager), label, 0, __FILE__, __LINE__);
        if (memory == nullptr)
            return nullptr;
        return new (memory) NotificationManager(label, mode);
    }
}

NotificationManager::NotificationManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_Observers(label)
{
    MessageIdentifier::SortedMessages notifications;
    MessageIdentifier::BuildSortedMessageList(notifications, true);
    // One map per number handed out below, so numbers 0 to size - 1 are valid indices.
    m_Observers.resize(notifications.size());

    int number = 0;
    for (auto& entry : notifications)
    {
        // Identifiers may share a name, and all of them get the same number: with names A and B,
        // every A gets 0 and every B gets 1.
        for (MessageIdentifier* identifier : GetMessageIdentifierRegistry())
            if (identifier->HasOption(MessageIdentifier::kUseNotificationManager) && entry.first == identifier->messageName)
                identifier->messageID = number;
        ++number;
    }
}

NotificationManager::~NotificationManager() = default;

NotificationManager::ObserverMap* NotificationManager::FindMap(const MessageIdentifier& message)
{
    // The option is tested as well as the range: the constructor does not number other
    // identifiers, so an ID of theirs that happened to be in range would select an unrelated map.
    if (!message.HasOption(MessageIdentifier::kUseNotificationManager) || message.messageID < 0
        || static_cast<size_t>(message.messageID) >= m_Observers.size())
    {
        AssertString(std::string("Not a notification message: ") + message.messageName);
        return nullptr;
    }
    return &m_Observers[message.messageID];
}

void NotificationManager::AddObserver(const MessageIdentifier& message, NotificationCallback* callback, void* userData, Object* target)
{
    // Registering the same pair twice keeps two entries; RemoveObserver then removes both.
    if (ObserverMap* map = FindMap(message))
        map->emplace(target != nullptr ? target->GetInstanceID() : 0, Observer { userData, callback });
}

bool NotificationManager::RemoveObserver(const MessageIdentifier& message, void* userData)
{
    ObserverMap* map = FindMap(message);
    if (map == nullptr)
        return false;
    bool removed = false;
    // The maps are ordered by target, not by user data, so the whole map is walked. erase returns
    // the following entry, hence the step forward only when nothing was erased.
    for (auto it = map->begin(); it != map->end();)
    {
        if (it->second.userData == userData)
        {
            it = map->erase(it);
            removed = true;
        }
        else
        {
            ++it;
        }
    }
    return removed;
}

void NotificationManager::PostNotification(const MessageIdentifier& message, Object* target)
{
    ObserverMap* map = FindMap(message);
    if (map == nullptr)
        return;
    // Observers of one target follow each other in the order they registered (a multimap
    // inserts after its equal keys); the first is the one called. find would answer any of them.
    const int32_t targetID = target != nullptr ? target->GetInstanceID() : 0;
    // With keys 5, 5, 9, target 5 finds the first 5, while target 7 lands on 9 and is turned away
    // by the key comparison.
    auto found = map->lower_bound(targetID);
    if (found == map->end() || found->first != targetID)
        return;
    // A copy: the callback may remove its own entry.
    const Observer observer = found->second;
    observer.callback(target, observer.userData);
}

void NotificationManager::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(GlobalGameManager)) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GlobalGameManager), "NotificationManager", sizeof(NotificationManager),
                              &ProduceNotificationManager, false);
}

NotificationManager& GetNotificationManager()
{
    return static_cast<NotificationManager&>(GetGameManager(kNotificationManagerSlot));
}

NotificationManager* FindNotificationManager()
{
    GameManager* manager = FindGameManager(kNotificationManagerSlot);
    // The class is checked before the cast, so a manager of another class in the slot gives null
    // too.
    return manager != nullptr && manager->IsDerivedFrom(ClassID(NotificationManager)) ? static_cast<NotificationManager*>(manager) : nullptr;
}
