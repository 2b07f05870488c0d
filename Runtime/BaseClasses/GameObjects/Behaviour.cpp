/*
 * Keeps a behaviour's registration with its managers in step with two inputs: its own switch and
 * the active state of its game object. Switching, loading and deactivation all end in
 * UpdateEnabledState, which compares the wanted state with the stored one and joins or leaves only
 * on a difference. The class callbacks create and delete the shared update lists.
 */
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"

#include "Runtime/BaseClasses/GameObjects/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace
{
    constexpr uint32_t kEnabledMetaFlags = 257;
}

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_Enabled(1)
    , m_IsAddedToManager(0)
{
}

Behaviour::~Behaviour() = default;

bool Behaviour::IsGameObjectActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

void Behaviour::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    // Stored first because UpdateEnabledState reads it; on an inactive game object the new value
    // only waits for a later AfterLoad.
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    const bool shouldBeAdded = active && m_Enabled != 0;
    if (shouldBeAdded == (m_IsAddedToManager != 0))
        return;
    // The flag first: the subclass's join or leave may ask for it.
    m_IsAddedToManager = shouldBeAdded ? 1 : 0;
    if (shouldBeAdded)
        AddToManager();
    else
        RemoveFromManager();
}

void Behaviour::AfterLoad(AfterLoadMode mode)
{
    Component::AfterLoad(mode);
    UpdateEnabledState(IsGameObjectActive());
}

void Behaviour::Deactivate(DeactivateOperation operation)
{
    Component::Deactivate(operation);
    // Passes false instead of asking the game object, which may still be active when only this
    // component is being destroyed.
    UpdateEnabledState(false);
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

void Behaviour::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Component)) == nullptr)
        Component::RegisterClass();
    // Pure virtual members rule out instances, so the producer is ProduceNothing.
    Object::RegisterClassInfo(kClassID, ClassID(Component), "Behaviour", sizeof(Behaviour), &ProduceNothing, true);
}

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled", kEnabledMetaFlags);
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)
