#include "Runtime/BaseClasses/GameObjects/GameObject.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/HierarchyWalk.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Serialize/AfterLoadQueue.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

namespace
{
    // Built on first use; they live until the process ends.
    GameObjectList& TaggedGameObjects()
    {
        static GameObjectList* list = new GameObjectList();
        return *list;
    }

    GameObjectList& UntaggedGameObjects()
    {
        static GameObjectList* list = new GameObjectList();
        return *list;
    }

    constexpr uint8_t kActiveNotComputed = 255;
    constexpr int kMaxLayer = 31;
    constexpr int kHideFlagsOfForeignComponent = 13;
    constexpr const char* kOneTransformOnly =
        "A game object can only hold one Transform component. The further Transform stored with it is left out of the game object.";

    Transform* FindTransform(GameObject& gameObject)
    {
        return CheckedObjectCast<Transform>(gameObject.FindComponentOfClass(ClassID(Transform)), gameObject.GetInstanceID());
    }

    // The game object whose Transform is the father of this game object's Transform; null for a
    // root.
    GameObject* FatherGameObject(GameObject& gameObject)
    {
        Transform* transform = FindTransform(gameObject);
        Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
        return father != nullptr ? father->GetHoldingGameObject() : nullptr;
    }
}

GameObjectLists GetGameObjectLists()
{
    return GameObjectLists { TaggedGameObjects(), UntaggedGameObjects() };
}

GameObject::GameObject(MemLabelId label, ObjectCreationMode mode)
    : EditorExtension(label, mode)
    , m_Component(kMemBaseObject)
    , m_Layer(0)
    , m_Tag(0)
    , m_IsActive(false)
    , m_ActiveCached(kActiveNotComputed)
    , m_IsDestroying(false)
    , m_ActivationInProgress(false)
    , m_SupportedMessages(0)
    , m_ActiveGONode(this)
{
}

GameObject::~GameObject()
{
    m_ActiveGONode.RemoveFromList();
}

void GameObject::SetName(const char* name)
{
    m_Name = name != nullptr ? name : "";
}

void GameObject::SetHideFlags(int flags)
{
    Object::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = GetComponentPtrAtIndex(static_cast<int>(i)))
            component->SetHideFlags(flags);
}

std::atomic<uint64_t> GameObject::s_LayerStamp{1};

void GameObject::Reset()
{
    m_Layer = 0;
    LayerWritten();
    m_Tag = 0;
}

// ---- Components ---------------------------------------------------------------------------------

Component* GameObject::ComponentPair::GetComponent(int32_t gameObjectID)
{
    if (!second.IsResolved())
        second.Resolve(gameObjectID);
    Component* component = second.Get();
    if (component != nullptr && CheckedObjectCast(component, first, gameObjectID) == nullptr)
    {
        second.SetObject(nullptr);
        return nullptr;
    }
    return component;
}

void GameObject::AddComponentInternal(Component* component)
{
    ComponentPair entry;
    entry.first = component->GetClassID();
    entry.second.SetObject(component);
    m_Component.push_back(entry);

    component->SetHideFlags(GetHideFlags());
    component->SetGameObjectInternal(this);
    // Waking the component runs its callbacks, which may destroy it or this game object: both
    // are held by instance ID across it (when registered).
    const int32_t instanceID = GetInstanceID();
    const int32_t componentID = component->GetInstanceID();
    const bool registered = Object::FindByInstanceID(instanceID) == this && Object::FindByInstanceID(componentID) == component;
    component->AfterLoad(IsActive() ? kAfterLoadActivation : kAfterLoadFromCode);
    if (registered && (Object::FindByInstanceID(instanceID) != this || Object::FindByInstanceID(componentID) != component))
        return;

    MessageData data;
    data.SetPointer(component, ClassID(Component));
    SendMessageToComponents(kOnDidAddComponent, data);
    UpdateSupportedMessages();
}

void GameObject::RemoveComponentAtIndex(int index)
{
    Component* component = GetComponentPtrAtIndex(index);
    m_Component.erase(m_Component.begin() + index);
    if (component != nullptr)
        component->SetGameObjectInternal(nullptr);
    UpdateSupportedMessages();
}

int GameObject::GetComponentIndex(const Component* component)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (GetComponentPtrAtIndex(static_cast<int>(i)) == component)
            return static_cast<int>(i);
    return -1;
}

Component* GameObject::FindComponentOfClass(int classID)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].first == classID)
            return GetComponentPtrAtIndex(static_cast<int>(i));
    return nullptr;
}

Component* GameObject::FindComponentDerivedFrom(int classID)
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Object::IsDerivedFromClassID(m_Component[i].first, classID))
            return GetComponentPtrAtIndex(static_cast<int>(i));
    return nullptr;
}

int GameObject::CountComponentsDerivedFrom(int classID) const
{
    int count = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Object::IsDerivedFromClassID(m_Component[i].first, classID))
            ++count;
    return count;
}

// ---- Layer and tag ------------------------------------------------------------------------------

void GameObject::SetLayer(int layer)
{
    if (layer < 0 || layer > kMaxLayer)
    {
        ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...31]", GetInstanceID());
        return;
    }
    m_Layer = static_cast<uint32_t>(layer);
    LayerWritten();
    MessageData data;
    SendMessageToComponents(kOnLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    if (IsActive())
        UpdateActiveListMembership(true);
    MessageData data;
    SendMessageToComponents(kOnLayersChanged, data);
}

void GameObject::UpdateActiveListMembership(bool active)
{
    m_ActiveGONode.RemoveFromList();
    if (active)
        (m_Tag != 0 ? TaggedGameObjects() : UntaggedGameObjects()).push_back(m_ActiveGONode);
}

// ---- Active state -------------------------------------------------------------------------------

bool GameObject::IsActive()
{
    if (m_ActiveCached != kActiveNotComputed)
        return m_ActiveCached == 1;

    // The walk goes up, one game object at a time, to the first whose state is known or to a
    // root, then fills every cache on the way from the top down: it uses no stack per level. Each
    // step goes from a game object's Transform to its father and to the game object holding that
    // father (Transform::GetHoldingGameObject), so the chain of game objects is the chain of
    // transforms, which ends: links read from a file are checked before they are followed, and
    // SetParent refuses a loop. Nothing is marked during the walk, so an object loaded by it that
    // asks for a state gets a true answer.
    constexpr size_t kInlineChain = 16;
    GameObject* inlineChain[kInlineChain];
    dynamic_array<GameObject*> longChain(kMemTempOverflow);
    size_t length = 0;
    auto append = [&](GameObject* gameObject) {
        if (length < kInlineChain)
            inlineChain[length] = gameObject;
        else
        {
            if (length == kInlineChain)
                longChain.assign(inlineChain, inlineChain + kInlineChain);
            longChain.push_back(gameObject);
        }
        ++length;
    };

    bool fatherActive = true;
    for (GameObject* current = this; current != nullptr;)
    {
        append(current);
        GameObject* father = FatherGameObject(*current);
        if (father != nullptr && father->m_ActiveCached != kActiveNotComputed)
        {
            fatherActive = father->m_ActiveCached == 1;
            break;
        }
        current = father;
    }

    GameObject* const* chain = length <= kInlineChain ? inlineChain : longChain.data();
    for (size_t i = length; i-- > 0;)
    {
        GameObject& gameObject = *chain[i];
        const bool active = fatherActive && gameObject.m_IsActive && !gameObject.IsPersistent();
        gameObject.m_ActiveCached = active ? 1 : 0;
        fatherActive = active;
    }
    return m_ActiveCached == 1;
}

void GameObject::Activate()
{
    if (IsActive())
        return;
    m_IsActive = true;
    ActivateInternal(kNormalDeactivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (IsActive())
    {
        m_IsActive = false;
        ActivateInternal(operation);
    }
    else
    {
        m_IsActive = false;
    }
}

namespace
{
    // A game object in one of the walks below, with its transform and the next of its children.
    struct GameObjectWalkFrame
    {
        GameObject* gameObject;
        Transform* transform;
        int nextChild;
        bool changed;   // ActivateRecursively: the state changed
    };

    // The next child transform's game object (children no game object holds are passed over).
    bool NextChildGameObject(GameObjectWalkFrame& parent, GameObjectWalkFrame& child)
    {
        if (parent.transform == nullptr)
            return false;
        while (parent.nextChild < parent.transform->GetChildrenCount())
        {
            Transform* childTransform = parent.transform->GetChild(parent.nextChild++);
            GameObject* childObject = childTransform != nullptr ? childTransform->GetHoldingGameObject() : nullptr;
            if (childObject != nullptr)
            {
                child = GameObjectWalkFrame {childObject, nullptr, 0, false};
                return true;
            }
        }
        return false;
    }
}

void GameObject::MarkActiveRecursively(bool state)
{
    // Children before their parent, depth first.
    WalkHierarchy(
        GameObjectWalkFrame {this, nullptr, 0, false},
        [](GameObjectWalkFrame& frame) {
            frame.transform = FindTransform(*frame.gameObject);
            return true;
        },
        &NextChildGameObject, [state](GameObjectWalkFrame& frame) { frame.gameObject->m_IsActive = state; });
}

void GameObject::SetActiveRecursively(bool state)
{
    MarkActiveRecursively(state);
    ActivateInternal(kNormalDeactivate);
}

void GameObject::RefreshActiveState()
{
    if (m_ActiveCached != kActiveNotComputed)
        ActivateInternal(kNormalDeactivate);
}

void GameObject::ActivateInternal(DeactivateOperation operation)
{
    AfterLoadQueue queue;
    ActivateRecursively(operation, queue);
    queue.RunAllScriptOrdered(kAfterLoadActivation);
}

void GameObject::ActivateRecursively(DeactivateOperation operation, AfterLoadQueue& queue)
{
    // Children first: a whole subtree is walked before the parent's components are touched.
    WalkHierarchy(
        GameObjectWalkFrame {this, nullptr, 0, false},
        [](GameObjectWalkFrame& frame) { return frame.gameObject->EnterActivation(frame.changed, frame.transform); }, &NextChildGameObject,
        [operation, &queue](GameObjectWalkFrame& frame) { frame.gameObject->LeaveActivation(frame.changed, operation, queue); });
}

bool GameObject::EnterActivation(bool& changed, Transform*& transform)
{
    if (m_ActivationInProgress)
    {
        ErrorStringObject("GameObject is already being activated or deactivated.", GetInstanceID());
        return false;
    }
    m_ActivationInProgress = true;

    if (m_ActiveCached == kActiveNotComputed)
    {
        IsActive();
        changed = true;
    }
    else
    {
        const uint8_t old = m_ActiveCached;
        m_ActiveCached = kActiveNotComputed;
        IsActive();
        changed = old != m_ActiveCached;
    }
    transform = FindTransform(*this);
    return true;
}

void GameObject::LeaveActivation(bool changed, DeactivateOperation operation, AfterLoadQueue& queue)
{
    if (changed)
    {
        const bool active = m_ActiveCached == 1;
        // Indexing: a component's Deactivate may change the list.
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* component = GetComponentPtrAtIndex(static_cast<int>(i));
            if (component == nullptr)
                continue;
            if (active)
            {
                component->SetGameObjectInternal(this);
                queue.Add(component);
            }
            else
            {
                component->Deactivate(operation);
            }
        }
        UpdateActiveListMembership(active);
    }

    m_ActivationInProgress = false;
}

void GameObject::AfterLoad(AfterLoadMode mode)
{
    UpdateSupportedMessages();
    UpdateActiveListMembership(IsActive());
}

// ---- Messages and destruction -------------------------------------------------------------------

void GameObject::SendMessageToComponents(const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GetMessageHandler();
    const int messageID = message.messageID;
    // The size is re-read after every delivery: a handler may add or remove components.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        if (!handler.HasMessageBit(classID, messageID))
            continue;
        if (Component* component = GetComponentPtrAtIndex(static_cast<int>(i)))
            handler.HandleMessage(component, classID, messageID, data);
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler& handler = GetMessageHandler();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int classID = m_Component[i].first;
        if (!handler.HasMessageBit(classID, message.messageID))
            continue;
        Component* component = GetComponentPtrAtIndex(static_cast<int>(i));
        if (component != nullptr && handler.CanHandleMessage(component, classID, message))
            return true;
    }
    return false;
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t old = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsDestroying)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = GetComponentPtrAtIndex(static_cast<int>(i)))
            mask |= component->GetMessageSupportMask();
    m_SupportedMessages = mask;
    if (mask == old)
        return;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = GetComponentPtrAtIndex(static_cast<int>(i)))
            component->SupportedMessagesDidChange(mask);
}

void GameObject::WillDestroy()
{
    m_IsDestroying = true;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* component = GetComponentPtrAtIndex(static_cast<int>(i)))
            component->WillDestroyComponent();
}

// ---- Consistency after loading ------------------------------------------------------------------

void GameObject::CheckConsistency()
{
    // Entries whose component is neither in memory nor loadable.
    for (size_t i = 0; i < m_Component.size();)
    {
        const int32_t instanceID = m_Component[i].second.GetInstanceID();
        if (InstanceIDToObject(instanceID) == nullptr)
        {
            ErrorStringObject(std::string("Component ") + ClassIDToString(m_Component[i].first)
                              + " could not be loaded when loading game object. Cleaning up!", GetInstanceID());
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        ++i;
    }

    for (size_t i = 0; i < m_Component.size(); ++i)
        GetComponentPtrAtIndex(static_cast<int>(i));

    for (size_t i = 0; i < m_Component.size();)
    {
        Component* component = GetComponentPtrAtIndex(static_cast<int>(i));
        if (component == nullptr)
        {
            ErrorStringObject(std::string("Failed to load component (") + ClassIDToString(m_Component[i].first) + ")! Removing it!",
                              GetInstanceID());
            m_Component.erase(m_Component.begin() + i);
            continue;
        }
        GameObject* owner = component->GetGameObjectPtr();
        if (owner == this)
        {
            // The list's class IDs are what the component lookups go by: an entry stored under
            // another class than its component's takes the component's, so that a Transform
            // listed as something else is still found as the game object's Transform.
            m_Component[i].first = component->GetClassID();
            ++i;
        }
        else if (owner == nullptr)
        {
            // Examined again on the next pass of the loop, now with its owner set.
            component->SetGameObjectInternal(this);
            ErrorStringObject(std::string("Component (") + component->GetClassName() + ") has a broken GameObject reference. Fixing!",
                              GetInstanceID());
        }
        else
        {
            ErrorStringObject(std::string("Failed to load component (") + component->GetClassName() + ")! Removing it!", GetInstanceID());
            component->SetHideFlags(kHideFlagsOfForeignComponent);
            m_Component.erase(m_Component.begin() + i);
        }
    }

    // One Transform: a further one (stored under another class) is taken off the game object.
    bool hasTransform = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        if (m_Component[i].first != ClassID(Transform) || !hasTransform)
        {
            hasTransform = hasTransform || m_Component[i].first == ClassID(Transform);
            ++i;
            continue;
        }
        ErrorStringObject(kOneTransformOnly, GetInstanceID());
        GetComponentPtrAtIndex(static_cast<int>(i))->SetGameObjectInternal(nullptr);
        m_Component.erase(m_Component.begin() + i);
    }
    if (!hasTransform)
    {
        ErrorStringObject("Transform component could not be found on game object. Adding one!", GetInstanceID());
        // As the game-object utility produces a component for adding.
        Object* created = CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault);
        if (created != nullptr)
        {
            Component* transform = static_cast<Component*>(created);
            transform->Reset();
            AddComponentInternal(transform);
            transform->Reset();
            transform->PostReset();
            transform->AfterLoad(kAfterLoadCopySerializedData);
        }
    }

    UpdateSupportedMessages();
}

// ---- Serialized form -----------------------------------------------------------------------------

template<class TransferFunction>
void GameObject::ComponentPair::Transfer(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(first, "first", "SInt32");
    transfer.Transfer(second, "second");
}

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    if ((transfer.GetFlags() & kTransferCopySerializedData) == 0)
        transfer.Transfer(m_Component, "m_Component", kComponentReferenceMetaFlags);
    transfer.TransferWithTypeString(m_Layer, "m_Layer", "UInt32");
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
    if constexpr (TransferFunction::kIsReading)
    {
        // A game object holds one Transform (the one its hierarchy links go through): a further
        // entry of that class is left out, by the class the list names, so nothing is loaded for
        // it. Its transform then holds no game object (Transform::GetHoldingGameObject).
        if ((transfer.GetFlags() & kTransferCopySerializedData) == 0)
        {
            bool hasTransform = false;
            for (size_t i = 0; i < m_Component.size();)
            {
                if (m_Component[i].first != ClassID(Transform))
                {
                    ++i;
                    continue;
                }
                if (!hasTransform)
                {
                    hasTransform = true;
                    ++i;
                    continue;
                }
                ErrorStringObject(kOneTransformOnly, GetInstanceID());
                m_Component.erase(m_Component.begin() + i);
            }
        }
        // Layers index 32-bit masks everywhere: a stored layer outside 0-31 is refused as
        // SetLayer refuses it.
        if (m_Layer > static_cast<uint32_t>(kMaxLayer))
        {
            ErrorStringObject("A game object can only be in one layer. The layer needs to be in the range [0...31]", GetInstanceID());
            m_Layer = 0;
        }
        m_ActiveCached = kActiveNotComputed;
        LayerWritten();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)

void GameObject::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(EditorExtension)) == nullptr)
        EditorExtension::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(EditorExtension), "GameObject", sizeof(GameObject), &ProduceObject<GameObject>, false);
}
