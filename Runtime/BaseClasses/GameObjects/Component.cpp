/*
 * Ties a component to its game object and repairs that tie. Name and message calls go through the
 * owner, and fall back or do nothing without one. CheckConsistency mends a one-sided link, or
 * records an ownerless component in a process-wide map keyed by instance ID. An observer added
 * with the map entry removes it when the destructor posts the destruction notice.
 */
#include "Runtime/BaseClasses/GameObjects/Component.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Misc/NotificationManager.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <map>
#include <string>

namespace
{
    // One entry per invalid object; it is also the user data of the entry's observer, so that
    // the observer can be removed alone.
    struct InvalidObject
    {
        int32_t instanceID;
        std::string reason;
    };

    std::map<int32_t, InvalidObject*>& InvalidObjects()
    {
        // Allocated once and not deleted, so components destroyed late in process exit can still
        // reach the map.
        static std::map<int32_t, InvalidObject*>* objects = new std::map<int32_t, InvalidObject*>();
        return *objects;
    }

    void ForgetInvalidObject(Object* target, void* userData)
    {
        InvalidObject* entry = static_cast<InvalidObject*>(userData);
        InvalidObjects().erase(entry->instanceID);
        if (NotificationManager* notifications = FindNotificationManager())
            notifications->RemoveObserver(kOnDestroyedComponent, entry);
        // Deleted last: the erase reads its instance ID, and the observer removal uses its address
        // as the key.
        delete entry;
    }

    void RecordInvalidObject(Component& component, const char* reason)
    {
        const int32_t instanceID = component.GetInstanceID();
        // The emplace both tests and reserves the slot: a second record for ID 42 finds the key,
        // returns before allocating, and leaves the first reason in place.
        auto inserted = InvalidObjects().emplace(instanceID, nullptr);
        if (!inserted.second)
            return;   // once per object
        InvalidObject* entry = new InvalidObject { instanceID, reason };
        inserted.first->second = entry;
        if (NotificationManager* notifications = FindNotificationManager())
            notifications->AddObserver(kOnDestroyedComponent, &ForgetInvalidObject, entry, &component);
    }
}

// The text belongs to the map entry, so the pointer is valid only until that entry is forgotten.
const char* GetInvalidObjectReason(int32_t instanceID)
{
    auto found = InvalidObjects().find(instanceID);
    return found != InvalidObjects().end() ? found->second->reason.c_str() : nullptr;
}

Component::Component(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
{
}

Component::~Component()
{
    // Derived parts are already destroyed here, so observers may use the pointer only as a
    // Component; virtual calls reach this class's versions.
    if (NotificationManager* notifications = FindNotificationManager())
        notifications->PostNotification(kOnDestroyedComponent, this);
}

const char* Component::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return GetClassName().c_str();
}

void Component::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
}

void Component::SendMessageToGameObject(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageToComponents(message, data);
}

void Component::CheckConsistency()
{
    GameObject* gameObject = GetGameObjectPtr();
    // Tested before the general repair below, which would otherwise append this one as a second
    // Transform.
    if (gameObject != nullptr && gameObject->GetComponentIndex(this) == -1 && IsDerivedFrom(ClassID(Transform))
        && gameObject->FindComponentOfClass(ClassID(Transform)) != nullptr)
    {
        // A game object holds one Transform: this one stays off it.
        ErrorStringObject("CheckConsistency: GameObject does not reference this Transform and holds another one. Taking the Transform off the game object.",
                          gameObject->GetInstanceID());
        SetGameObjectInternal(nullptr);
        // Clearing the local too skips the re-adding below and lets the component be recorded as
        // invalid.
        gameObject = nullptr;
    }
    if (gameObject != nullptr && gameObject->GetComponentIndex(this) == -1)
    {
        ErrorStringObject(std::string("CheckConsistency: GameObject does not reference component ") + GetClassName() + ". Fixing.",
                          gameObject->GetInstanceID());
        gameObject->AddComponentInternal(this);
    }

    // A behaviour without a game object is accepted, so it gets no record.
    if (IsDerivedFrom(ClassID(Behaviour)))
        return;

    if (gameObject == nullptr)
        RecordInvalidObject(*this, "GameObject pointer is invalid");
}

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    // Copying data onto another component leaves the target attached to its own game object.
    if ((transfer.GetFlags() & kTransferCopySerializedData) == 0)
        transfer.Transfer(m_GameObject, "m_GameObject", kComponentReferenceMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(Component)

void Component::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(EditorExtension)) == nullptr)
        EditorExtension::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(EditorExtension), "Component", sizeof(Component), &ProduceObject<Component>, false);
}
