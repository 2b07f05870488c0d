/*
 * Handles the component side of an animator: its stored fields, its membership in the manager's
 * lists, and when its library records are dropped. Loading on an active game object binds at once;
 * changing the Pelmor or controller, or a message that a controller, clip or motion changed, only
 * releases, and a later update binds again. The two list indices tell whether the manager holds
 * the animator, with -1 meaning not in that list. Class initialisation creates the manager and the
 * name-hash table, and clean-up destroys the manager.
 */
#include "Runtime/Animation/Animator.h"

#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Clips/TorvaneSupport.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/InstalledClassRegistration.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/torvane/ControllerRecords.h"
#include "Runtime/torvane/PlugNames.h"

// The two references name classes this player does not register: their type names are fixed.
template<int kTag>
struct SerializeTraits<ForeignReference<kTag>> : SerializeTraitsDefaults
{
    static constexpr size_t kMinimumStreamSize = 8;
    // Tag 0 is the type of m_Pelmor, tag 1 that of m_Controller; the tag exists so that each gets
    // its own type name.
    static const char* GetTypeString() { return kTag == 0 ? "PPtr<Pelmor>" : "PPtr<AnimatorController>"; }
    template<class TransferFunction>
    static void Transfer(ForeignReference<kTag>& data, TransferFunction& transfer) { transfer.TransferPPtr(data); }
};

Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Allocator(label), m_ControllerLink(this)
{
}

Animator::~Animator()
{
    // Runs in the body because the records belong to m_Allocator, a member destroyed only after
    // the body ends.
    ReleaseBindings();
    m_ControllerLink.RemoveFromList();
    RemoveFromManager();
}

// ---- Stored form --------------------------------------------------------------------------------

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // The order of these calls is the stored order, so moving one changes the layout of the data.
    transfer.Transfer(m_Pelmor, "m_Pelmor");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion");
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    // No alignment step follows the two bools.
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)

// ---- Life ---------------------------------------------------------------------------------------

void Animator::AfterLoad(AfterLoadMode mode)
{
    Behaviour::AfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
        Initialize();
}

void Animator::AddToManager()
{
    // Leaving first keeps the animator from being listed twice, and also drops one that is now
    // disabled or inactive, since the checks below return without adding.
    RemoveFromManager();
    GameObject* gameObject = GetGameObjectPtr();
    if (!GetEnabled() || gameObject == nullptr || !gameObject->IsActive())
        return;
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->Add(*this, m_AnimatePhysics);
}

void Animator::RemoveFromManager()
{
    if (m_FrameListIndex < 0 && m_FixedListIndex < 0)
        return;
    if (AnimatorManager* manager = GetAnimatorManager())
        manager->Remove(*this);
    // Reset even when the manager is already gone, so a second call returns at the first test.
    m_FrameListIndex = m_FixedListIndex = -1;
}

void Animator::SetAnimatePhysics(bool animatePhysics)
{
    // For example, frame index 3 and fixed index -1 count as listed: AddToManager sets both to -1,
    // then adds again by the new flag. An unlisted animator only stores the flag for its next
    // AddToManager.
    const bool listed = m_FrameListIndex >= 0 || m_FixedListIndex >= 0;
    m_AnimatePhysics = animatePhysics;
    if (listed)
        AddToManager();
}

void Animator::SetPelmor(const Pelmor* pelmor)
{
    // The records were made from the old Pelmor, so they go before the pointer changes.
    ReleaseBindings();
    m_PelmorObject = pelmor;
}

void Animator::SetController(AnimatorController* controller)
{
    ReleaseBindings();
    m_ControllerObject = controller;
}

void Animator::ForgetController(AnimatorController* controller)
{
    if (m_ControllerObject == controller)
    {
        ReleaseBindings();
        m_ControllerObject = nullptr;
    }
    // Done even when the controller is not the current one, in which case the bindings stay.
    m_ControllerLink.RemoveFromList();
}

// ---- Culling ------------------------------------------------------------------------------------

bool Animator::EvaluateCulling()
{
    // Cleared before the mode test, so an animator switched to always animate keeps no renderers
    // from an earlier call.
    m_CullingRenderers.Clear();
    if (m_CullingMode != kCullingBasedOnRenderers)
        return true;
    m_CullingRenderers.Collect(GetGameObjectPtr());
    return m_CullingRenderers.AnySeen();
}

// ---- Messages and registration ------------------------------------------------------------------

namespace
{
    void OnTransformChangedMessage(Object* receiver, int, MessageData& data)
    {
        static_cast<Animator*>(receiver)->OnTransformChanged(data.GetInt());
    }

    void OnReleaseMessage(Object* receiver, int, MessageData&)
    {
        static_cast<Animator*>(receiver)->ReleaseBindings();
    }
}

void Animator::RegisterClass()
{
    // The base class must be known before a class naming it as parent registers; the test avoids
    // registering it twice.
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "Animator", sizeof(Animator), &ProduceObject<Animator>, false);
}

void Animator::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnTransformChanged, &OnTransformChangedMessage, kIntMessageParameter);
    RegisterMessageCallback(kClassID, kOnDidModifyAnimatorController, &OnReleaseMessage, kNoMessageParameter);
    RegisterMessageCallback(kClassID, kOnDidModifyAnimationClipDelete, &OnReleaseMessage, kNoMessageParameter);
    // A clip's curves changed: its constant and the bindings made from it are stale too.
    RegisterMessageCallback(kClassID, kOnDidModifyMotion, &OnReleaseMessage, kNoMessageParameter);
    AnimatorManager::Create();
    BuildNameHashTable();
}

void Animator::CleanupClass()
{
    AnimatorManager::Destroy();
}

void InstallAnimatorClassRegistration()
{
    InstallClassRegistration(ClassID(Animator), &Animator::RegisterClass, &Animator::InitializeClass, nullptr, &Animator::CleanupClass);
}
