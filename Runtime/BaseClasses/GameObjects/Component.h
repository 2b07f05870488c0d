#pragma once
// Component: the base of everything a game object is made of (its Transform, renderers,
// behaviours, colliders, script components). A component belongs to at most one game object,
// held as a lazy reference that a read transfer fills with an unresolved instance ID.
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/LazyObjectReference.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>

class GameObject;
class MessageIdentifier;
struct MessageData;

// Why a component leaves the active hierarchy.
enum DeactivateOperation
{
    kNormalDeactivate = 0,                     // its game object became inactive
    kWillDestroySingleComponentDeactivate = 2, // the component is about to be destroyed
    kWillDestroyGameObjectDeactivate = 3,      // its game object is about to be destroyed
};

// Meta flags of the references between game objects and their components.
constexpr uint32_t kComponentReferenceMetaFlags = 0x10041;

// Bits of the message-support mask (Component::GetMessageSupportMask, combined per game object).
enum MessageSupportMask
{
    kSupportsCollisionStay = 1,        // "OnCollisionStay"
    kSupportsCollisionEnterExit = 2,   // "OnCollisionEnter" or "OnCollisionExit"
    kSupportsTransformChanged = 8,     // "OnTransformChanged"
    kSupportsWillRenderObject = 16,    // "OnWillRenderObject"
    kSupportsVelocityChanged = 32,     // tested before "OnDidVelocityChange" is sent
    kSupportsAnimatorMove = 64,        // "OnAnimatorMove"
    kSupportsAnimatorIK = 128,         // "OnAnimatorIK"
};

class Component : public EditorExtension
{
public:
    static constexpr int kClassID = ClassID(Component);

    Component(MemLabelId label, ObjectCreationMode mode);
    // Posts "OnDestroyedComponent" with this component to the notification manager.
    ~Component() override;

    // Message kinds this component wants its game object to track. Default 0.
    virtual uint32_t GetMessageSupportMask() { return 0; }
    // The game object's combined mask changed.
    virtual void SupportedMessagesDidChange(uint32_t mask) {}
    // The owning game object is about to be destroyed.
    virtual void WillDestroyComponent() {}
    // The component leaves the active hierarchy.
    virtual void Deactivate(DeactivateOperation operation) {}

    int GetClassID() const override { return kClassID; }
    // The game object's name, or the class name without a game object.
    const char* GetName() const override;
    // Names the game object; nothing without one.
    void SetName(const char* name) override;
    void CheckConsistency() override;

    // m_GameObject, a "PPtr<GameObject>"; left out when one object's data is copied onto another.
    DECLARE_OBJECT_SERIALIZE()

    // The owning game object (resolved on first use), or null.
    GameObject* GetGameObjectPtr() const;
    GameObject& GetGameObject() const { return *GetGameObjectPtr(); }
    // The owner's instance ID without resolving; 0 for none.
    int32_t GetGameObjectInstanceID() const { return m_GameObject.GetInstanceID(); }
    // For the game object's own bookkeeping.
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject.SetObject(gameObject); }

    // Sends the message to the components of the game object, when there is one.
    void SendMessageToGameObject(const MessageIdentifier& message, MessageData& data);

    static void RegisterClass();

private:
    // Mutable: resolving in place is not a change of the component.
    mutable LazyObjectReference<GameObject> m_GameObject;
};

// The engine-wide list of invalid objects that Component::CheckConsistency fills ("GameObject
// pointer is invalid" for a component without game object). The reason recorded for an
// instance ID, or null. An entry goes when "OnDestroyedComponent" is posted for its object.
const char* GetInvalidObjectReason(int32_t instanceID);
