#pragma once
// GameObject: a named container of components, with a layer (0-31), a tag number, its own
// active flag and the cached active-in-hierarchy state. Activation walks the Transform
// hierarchy children first: components of a newly active subtree are woken (AfterLoad with the
// activation mode) after the whole subtree was walked; a deactivated subtree tells the
// components of its deepest descendants first. Active game objects sit in one of two
// engine-wide lists (tagged, untagged) that lookups by name and tag walk. Main thread only.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class AfterLoadQueue;
class Transform;
class GameObject;
class MessageIdentifier;
struct MessageData;

// A game object's membership in one of the active-object lists.
class GameObjectListNode : public ListElement
{
public:
    explicit GameObjectListNode(GameObject* gameObject) : m_GameObject(gameObject) {}
    GameObject& GetGameObject() const { return *m_GameObject; }

private:
    GameObject* m_GameObject;
};

typedef List<GameObjectListNode> GameObjectList;

class GameObject : public EditorExtension
{
public:
    static constexpr int kClassID = ClassID(GameObject);

    // (class ID, component): the class ID is cached so that queries need not touch components.
    // Serialized as a "pair" of "first" ("SInt32") and "second" ("PPtr<Component>").
    struct ComponentPair
    {
        int32_t first = 0;
        LazyObjectReference<Component> second;

        // The component (resolved), or null. Read data may list any object under any class ID,
        // and the queries trust the cached ID: a component whose real class is not the listed
        // class (or derived from it) is refused (logged against gameObjectID) and the entry's
        // reference is cleared, so that it reads as null from then on.
        Component* GetComponent(int32_t gameObjectID);

        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    typedef dynamic_array<ComponentPair> Container;   // on the BaseObject label

    GameObject(MemLabelId label, ObjectCreationMode mode);
    // Leaves its active-object list. Does not destroy components (the caller does that first).
    ~GameObject() override;

    int GetClassID() const override { return kClassID; }
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    // Stores the flags and passes them to every component.
    void SetHideFlags(int flags) override;
    // Layer 0, tag 0.
    void Reset() override;
    // Recomputes the message mask and puts the object into the list its state and tag select.
    void AfterLoad(AfterLoadMode mode) override;
    // Repairs the component list after loading (see GameObject.cpp).
    void CheckConsistency() override;

    // m_Component (left out when one object's data is copied onto another), m_Layer, m_Name,
    // m_Tag, m_IsActive. A read leaves the components unresolved and the active state to be
    // computed again.
    DECLARE_OBJECT_SERIALIZE()

    // ---- Components -------------------------------------------------------------------------
    int GetComponentCount() const { return static_cast<int>(m_Component.size()); }
    // The component at index (resolved, of the listed class or null), and its cached class ID.
    Component& GetComponentAtIndex(int index) { return *GetComponentPtrAtIndex(index); }
    Component* GetComponentPtrAtIndex(int index) { return m_Component[index].GetComponent(GetInstanceID()); }
    int GetComponentClassIDAtIndex(int index) const { return m_Component[index].first; }
    const Container& GetComponentContainerInternal() const { return m_Component; }
    Container& GetComponentContainerInternal() { return m_Component; }

    // Appends the component, hands it the hide flags and this game object, wakes it (AfterLoad
    // with the activation mode when this object is active, else 0), sends "OnDidAddComponent"
    // and updates the message mask.
    void AddComponentInternal(Component* component);
    // Removes the entry (later ones move down), clears the component's game object, updates
    // the message mask.
    void RemoveComponentAtIndex(int index);
    // Index of the component in the list, or -1.
    int GetComponentIndex(const Component* component);
    // The first component of exactly this class, or null.
    Component* FindComponentOfClass(int classID);
    // The first component whose class derives from classID, or null.
    Component* FindComponentDerivedFrom(int classID);
    int CountComponentsDerivedFrom(int classID) const;
    template<class T>
    T* QueryComponent() { return CheckedObjectCast<T>(FindComponentDerivedFrom(T::kClassID), GetInstanceID()); }

    // ---- Layer, tag, name -------------------------------------------------------------------
    uint32_t GetLayer() const { return m_Layer; }
    uint32_t GetLayerMask() const { return 1u << m_Layer; }
    // Layers of 32 and more are refused with an error; otherwise stores it and sends
    // "OnLayersChanged".
    void SetLayer(int layer);
    // A number that changes with every write of any game object's layer (SetLayer, Reset, a
    // read of serialized data, which may run on the loading thread): layers read while it stays
    // the same are still current.
    static uint64_t GetLayerStamp() { return s_LayerStamp.load(std::memory_order_relaxed); }
    uint16_t GetTag() const { return m_Tag; }
    // Stores it, moves an active object to the list the tag selects, sends "OnLayersChanged".
    void SetTag(uint16_t tag);

    // ---- Active state -----------------------------------------------------------------------
    // The object's own flag.
    bool IsSelfActive() const { return m_IsActive; }
    // Active in the hierarchy: its own flag, not persistent, and the parent's game object
    // active too. Cached until activation starts on the object.
    bool IsActive();
    void Activate();
    void Deactivate(DeactivateOperation operation = kNormalDeactivate);
    // Sets the own flag of this object and of everything below it, then activates.
    void SetActiveRecursively(bool state);
    // Re-runs activation when the state was computed (the Transform calls it after the parent
    // changed).
    void RefreshActiveState();
    bool IsActivating() const { return m_ActivationInProgress; }
    bool IsDestroying() const { return m_IsDestroying; }

    // ---- Messages and destruction -----------------------------------------------------------
    // Delivers the message to every component whose class handles it. The list is re-read
    // after every delivery: handlers may add or remove components.
    void SendMessageToComponents(const MessageIdentifier& message, MessageData& data);
    // Some component's class handles the message and the component can handle it.
    bool WillHandleMessage(const MessageIdentifier& message);
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    // ORs the components' masks; tells every component when the result changed.
    void UpdateSupportedMessages();
    // Marks the object as being destroyed and calls WillDestroyComponent on every component.
    void WillDestroy();

    bool GetIsStatic() const { return false; }
    bool IsStaticBatchable() const { return false; }
    void SetIsStatic(bool) {}

    // Test and debug access to the cached state (0, 1, or 255 = not computed).
    uint8_t GetCachedActiveStateInternal() const { return m_ActiveCached; }
    bool IsInActiveListInternal() const { return m_ActiveGONode.IsInList(); }
    // Setters for the read transfer's callers and tests building objects by hand.
    void SetSelfActiveInternal(bool active) { m_IsActive = active; }

    static void RegisterClass();

private:
    void ActivateInternal(DeactivateOperation operation);
    // Both walk the hierarchy below with their stack in memory (HierarchyWalk.h), in the order
    // of a recursive walk.
    void ActivateRecursively(DeactivateOperation operation, AfterLoadQueue& queue);
    void MarkActiveRecursively(bool state);
    // One game object's steps of the activation walk: before its children (false: it is being
    // activated already, logged; its subtree is left out) and after them.
    bool EnterActivation(bool& changed, Transform*& transform);
    void LeaveActivation(bool changed, DeactivateOperation operation, AfterLoadQueue& queue);
    // Puts the object at the end of the list its tag selects when active, else takes it out.
    void UpdateActiveListMembership(bool active);

    Container m_Component;
    uint32_t m_Layer;
    static void LayerWritten() { s_LayerStamp.fetch_add(1, std::memory_order_relaxed); }
    static std::atomic<uint64_t> s_LayerStamp;
    uint16_t m_Tag;
    bool m_IsActive;
    uint8_t m_ActiveCached;              // 0, 1, 255 = not computed
    bool m_IsDestroying;
    bool m_ActivationInProgress;
    uint32_t m_SupportedMessages;
    STLString m_Name;
    GameObjectListNode m_ActiveGONode;
};

// The two active-object lists: active objects with a tag other than 0, and with tag 0.
struct GameObjectLists
{
    GameObjectList& tagged;
    GameObjectList& untagged;
};
GameObjectLists GetGameObjectLists();

// Component accessor defined here, where GameObject is complete.
inline GameObject* Component::GetGameObjectPtr() const { return m_GameObject.Get(); }
