#pragma once
// Test doubles for the scene model: a component of any component class that records what the
// engine does to it, game objects with transforms, hierarchies and their clean-up.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <functional>
#include <string>
#include <vector>

// What happened to test components, in order.
struct ComponentEvent
{
    int32_t instanceID;
    std::string what;   // "AfterLoad", "Deactivate", "WillDestroy", "MaskChanged", "Message"
    int value;          // the mode, operation, mask or message ID

    bool operator==(const ComponentEvent& other) const
    {
        return instanceID == other.instanceID && what == other.what && value == other.value;
    }
};

inline std::vector<ComponentEvent>& ComponentEvents()
{
    static std::vector<ComponentEvent> events;
    return events;
}

// Events of one kind, as instance IDs in order.
inline std::vector<int32_t> EventIDs(const std::string& what)
{
    std::vector<int32_t> ids;
    for (const ComponentEvent& event : ComponentEvents())
        if (event.what == what)
            ids.push_back(event.instanceID);
    return ids;
}

// Stands in for a component of any component class (the class ID it was given).
class TestComponent : public Component
{
public:
    TestComponent(MemLabelId label, int classID) : Component(label, kCreateObjectDefault), m_ClassID(classID) {}

    int GetClassID() const override { return m_ClassID; }
    void AfterLoad(AfterLoadMode mode) override
    {
        ComponentEvents().push_back({ GetInstanceID(), "AfterLoad", static_cast<int>(mode) });
        if (onAfterLoad)
            onAfterLoad(*this);
    }
    void Deactivate(DeactivateOperation operation) override
    {
        ComponentEvents().push_back({ GetInstanceID(), "Deactivate", static_cast<int>(operation) });
        if (onDeactivate)
            onDeactivate(*this);
    }
    void WillDestroyComponent() override { ComponentEvents().push_back({ GetInstanceID(), "WillDestroy", 0 }); }
    uint32_t GetMessageSupportMask() override { return supportMask; }
    void SupportedMessagesDidChange(uint32_t mask) override
    {
        ComponentEvents().push_back({ GetInstanceID(), "MaskChanged", static_cast<int>(mask) });
    }

    uint32_t supportMask = 0;
    std::function<void(TestComponent&)> onAfterLoad;
    std::function<void(TestComponent&)> onDeactivate;
    // Called by the test message handlers after they recorded the message.
    std::function<void(TestComponent&, int messageID, MessageData&)> onMessage;

private:
    int m_ClassID;
};

// A registered test component of classID (on the BaseObject label).
inline TestComponent* NewTestComponent(int classID)
{
    TestComponent* component = new (MIREL_MALLOC(kMemBaseObject, sizeof(TestComponent))) TestComponent(kMemBaseObject, classID);
    Object::AssignNewInstanceID(component);
    return component;
}

// Records the message on the receiver and runs its hook: the native handler of the test classes.
inline void RecordTestMessage(Object* receiver, int messageID, MessageData& data)
{
    TestComponent& component = static_cast<TestComponent&>(*receiver);
    ComponentEvents().push_back({ component.GetInstanceID(), "Message", messageID });
    if (component.onMessage)
        component.onMessage(component, messageID, data);
}

// A game object made as code makes one: created through its class, reset and named.
inline GameObject* NewGameObject(const char* name)
{
    GameObject* gameObject = static_cast<GameObject*>(CreateObjectOfClass(ClassID(GameObject), 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    return gameObject;
}

// A game object with a Transform (and optionally under a parent).
inline GameObject* NewGameObjectWithTransform(const char* name, GameObject* parent = nullptr)
{
    GameObject* gameObject = NewGameObject(name);
    Transform* transform = static_cast<Transform*>(CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();   // the identity pose, as code-made transforms get it
    gameObject->AddComponentInternal(transform);
    if (parent != nullptr)
        transform->SetParent(parent->QueryComponent<Transform>());
    return gameObject;
}

// Deletes a game object, everything below it and all their components, children first.
inline void DestroyHierarchy(GameObject* gameObject)
{
    if (Transform* transform = gameObject->QueryComponent<Transform>())
    {
        while (transform->GetChildrenCount() > 0)
        {
            Transform* child = transform->GetChild(transform->GetChildrenCount() - 1);
            transform->GetChildrenInternal().pop_back();
            child->SetParentInternal(nullptr);
            DestroyHierarchy(child->GetGameObjectPtr());
        }
        transform->RemoveFromParentChildren();
    }
    while (gameObject->GetComponentCount() > 0)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(gameObject->GetComponentCount() - 1);
        gameObject->RemoveComponentAtIndex(gameObject->GetComponentCount() - 1);
        DeleteObjectImmediate(component);
    }
    DeleteObjectImmediate(gameObject);
}
