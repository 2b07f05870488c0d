/*
 * Keeps one kit actor in line with the component's stored settings and with the Transform. The
 * stored fields are the lasting copy: setters write both field and actor, and AfterLoad pushes the
 * fields again once CreateActor has put the actor in the scene that fits the game object's active
 * state. Moving between scenes means saving the body, releasing the actor and building a new one,
 * with the colliders re-creating their shapes on it. Transform changes flow into the actor through
 * OnTransformChanged, which ignores those made by interpolation or pose write-back. The
 * interpolation node and the depth link tie the body to the manager's lists and exist there only
 * for an actor in the main scene.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include "Runtime/Animation/Animator.h"

#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t kBodySettingsMetaFlags = 2048;
constexpr uint32_t kConstraintsMetaFlags = 0x400001;
constexpr float kWakeCounter = 0.39999998f;
// Lower bound that CheckConsistency puts on the mass, so zero and negative masses do not last.
constexpr float kMinimumMass = 0.0000001f;

void OnRigidbodyTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Rigidbody*>(receiver)->OnTransformChanged(data.GetInt());
}

void OnRigidbodyAnimatorMove(Object* receiver, int, MessageData& data)
{
    // The message carries the record's address as an integer; zero means there is no record.
    if (data.data != 0)
        static_cast<Rigidbody*>(receiver)->OnAnimatorMove(*reinterpret_cast<AnimatorMoveRecord*>(data.data));
}

// v rotated by the unit quaternion q.
Vector3f Rotated(const Quaternionf& q, const Vector3f& v)
{
    // The conjugate is the inverse only for a unit quaternion; any other length would also scale
    // the vector.
    const Quaternionf r = q * Quaternionf(v.x, v.y, v.z, 0.0f) * Conjugate(q);
    return Vector3f(r.x, r.y, r.z);
}

Transform* BodyTransformOf(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

bool GameObjectActive(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// The colliders whose shapes sit on the actor.
std::vector<Collider*> CollidersOf(PhysicsActor& actor)
{
    // A copy of the list lets callers release or rebuild shapes while going through it. Shapes
    // without user data are left out.
    std::vector<Collider*> colliders;
    for (int i = 0; i < actor.GetShapeCount(); ++i)
        if (Collider* collider = static_cast<Collider*>(actor.GetShape(i)->GetUserData()))
            colliders.push_back(collider);
    return colliders;
}
} // namespace

void Rigidbody::RegisterClass()
{
    // The base class must be known before a class that names it as its base is registered.
    if (Object::GetClassInfo(ClassID(Component)) == nullptr)
        Component::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Component), "Rigidbody", sizeof(Rigidbody), &ProduceObject<Rigidbody>, false);
}

void Rigidbody::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnTransformChanged, &OnRigidbodyTransformChanged, kIntMessageParameter);
    RegisterMessageCallback(kClassID, kOnAnimatorMoveBuiltin, &OnRigidbodyAnimatorMove, kAnimatorMoveMessageParameter);
}

Rigidbody::Rigidbody(MemLabelId label, ObjectCreationMode mode) : Component(label, mode)
{
    // Leads from an entry of the manager's depth list back to its body.
    m_DepthLink.body = this;
}

Rigidbody::~Rigidbody()
{
    // No restore here: colliders must not build shapes on a body that is being destroyed.
    ReleaseActor(false);
    // Needed as well, because ReleaseActor returns early when there is no actor.
    m_DepthLink.RemoveFromList();
}

template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    transfer.SetVersion(2);
    // The order of these calls is the stored layout, so moving, adding or dropping one changes how
    // existing data is read.
    transfer.Transfer(m_Mass, "m_Mass", kBodySettingsMetaFlags);
    transfer.Transfer(m_Drag, "m_Drag", kBodySettingsMetaFlags);
    transfer.Transfer(m_AngularDrag, "m_AngularDrag", kBodySettingsMetaFlags);
    transfer.Transfer(m_UseGravity, "m_UseGravity", kBodySettingsMetaFlags);
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // Three one-byte fields come before this, and the integer that follows must start aligned.
    transfer.Align();
    transfer.Transfer(m_Constraints, "m_Constraints", kConstraintsMetaFlags);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
}

IMPLEMENT_OBJECT_SERIALIZE(Rigidbody)

void Rigidbody::CheckConsistency()
{
    Component::CheckConsistency();
    // Written as a negated comparison so that NaN, which fails every comparison, is replaced too.
    if (!(m_Mass > kMinimumMass))
        m_Mass = kMinimumMass;
}

void Rigidbody::Reset()
{
    Component::Reset();
    // Set before SetIsKinematic runs below, whose call of UpdateInterpolationNode then frees the
    // node.
    m_Interpolate = 0;
    // With a live actor the defaults go through the setters, so that the body changes along with
    // the fields.
    if (m_Actor != nullptr)
    {
        SetMass(1.0f);
        SetAngularDrag(0.05f);
        SetDrag(0.0f);
        m_Actor->ClearBodyFlag(kPhysicsBodyFreezeAll);
        m_Constraints = 0;
        SetIsKinematic(false);
        SetUseGravity(true);
        SetCollisionDetectionMode(0);
        return;
    }
    m_Mass = 1.0f;
    m_AngularDrag = 0.05f;
    m_Drag = 0.0f;
    m_Constraints = 0;
    m_IsKinematic = false;
    m_UseGravity = true;
    m_CollisionDetection = 0;
}

void Rigidbody::CreateActor(bool active)
{
    PhysicsScene* scene = active ? PhysicsManager::GetMainScene() : PhysicsManager::GetParkingScene();
    // An actor already in the wanted scene is kept as it is, settings included; AfterLoad relies
    // on its setters to refresh it.
    if (scene == nullptr || (m_Actor != nullptr && m_InMainScene == active))
        return;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    PhysicsBodyDesc body;
    body.wakeUpCounter = kWakeCounter;
    body.solverIterationCount = manager != nullptr ? manager->GetSolverIterationCount() : 6;
    std::vector<Collider*> colliders;
    if (m_Actor != nullptr)
    {
        // The colliders get their shapes back on the new actor once it exists: re-created while
        // the body has none, each collider would ask the body for an actor again.
        body = m_Actor->SaveBodyDesc();
        // Collected before the release, which takes the shapes off the actor and then destroys it.
        colliders = CollidersOf(*m_Actor);
        ReleaseActor(false);
    }
    else
    {
        // Unit inertia serves until there are shapes to work it out from; UpdateMassDistribution
        // falls back to the same value.
        body.massSpaceInertia = Vector3f(1.0f, 1.0f, 1.0f);
        body.mass = m_Mass;
        body.linearDamping = m_Drag;
        body.angularDamping = m_AngularDrag;
        // The kit's gravity flag is the reverse of m_UseGravity. Only the freeze bits of the
        // constraints pass, so a stray bit cannot switch on some other body flag.
        body.flags = (m_UseGravity ? 0u : kPhysicsBodyDisableGravity) | (m_IsKinematic ? kPhysicsBodyKinematic : 0u) |
                     (static_cast<uint32_t>(m_Constraints) & kPhysicsBodyFreezeAll);
    }
    PhysicsActorDesc desc;
    desc.body = &body;
    // The contact report casts this pointer straight back to Rigidbody, so it must stay exactly
    // that type.
    desc.userData = this;
    m_Actor = scene->CreateActor(desc);
    // Set before UpdateInterpolationNode, which reads it. If creation failed, m_Actor is null and
    // a later call tries again.
    m_InMainScene = active;
    // The new actor needs its contact group set from the messages the game object handles.
    if (m_Actor != nullptr && active)
        if (GameObject* gameObject = GetGameObjectPtr())
            SupportedMessagesDidChange(gameObject->GetSupportedMessages());
    UpdateInterpolationNode();
    for (Collider* collider : colliders)
        collider->RecreateWithRigidbody(this);
}

void Rigidbody::ReleaseActor(bool restore)
{
    if (m_Actor == nullptr)
        return;
    // Listed first, because releasing the shapes empties the actor that the list is read from.
    std::vector<Collider*> colliders = CollidersOf(*m_Actor);
    for (Collider* collider : colliders)
        collider->ReleaseShape();
    m_Actor->GetScene().ReleaseActor(*m_Actor);
    // Cleared before any collider is restored, so none of them can reach the released actor.
    m_Actor = nullptr;
    if (restore)
        for (Collider* collider : colliders)
            collider->RecreateWithRigidbody(this);
    if (m_InterpolationNode != nullptr)
    {
        m_InterpolationNode->~RigidbodyInterpolationNode();
        MIREL_FREE(kMemPhysics, m_InterpolationNode);
        m_InterpolationNode = nullptr;
    }
    // SetCollisionDetectionMode compares against this value, so after a release only a mode other
    // than the stored one refreshes the colliders.
    m_AppliedCollisionDetection = m_CollisionDetection;
    m_DepthLink.RemoveFromList();
}

void Rigidbody::AfterLoad(AfterLoadMode mode)
{
    Component::AfterLoad(mode);
    const bool active = GameObjectActive(*this);
    CreateActor(active);
    // The actor may be an older one, or carry a body saved from one, so loaded fields have not
    // reached it yet. The setters push each of them.
    if ((mode & 1) == 0 && m_Actor != nullptr)
    {
        SetIsKinematic(m_IsKinematic);
        SetMass(m_Mass);
        SetDrag(m_Drag);
        SetAngularDrag(m_AngularDrag);
        SetUseGravity(m_UseGravity);
        SetCollisionDetectionMode(m_CollisionDetection);
        // Raising only adds bits, so the old freeze bits have to go first.
        m_Actor->ClearBodyFlag(kPhysicsBodyFreezeAll);
        m_Constraints &= static_cast<int>(kPhysicsBodyFreezeAll);
        m_Actor->RaiseBodyFlag(static_cast<uint32_t>(m_Constraints));
    }
    UpdateInterpolationNode();
    if (active)
        PushTransformPose();
    // PushTransformPose raises the mark for every body, but only a kinematic one may keep it.
    if (!m_IsKinematic)
        m_MovedByTransform = false;
    // Sent once the actor exists and has its pose, so colliders that rebuild now find the body
    // ready.
    if ((mode & kAfterLoadActivation) != 0)
        if (Transform* transform = BodyTransformOf(*this))
        {
            MessageData data;
            transform->SendMessageToHierarchy(kForceRecreateCollider, data);
        }
    // Comes last because the link is added only for an actor in the main scene.
    UpdateDepthOrdering();
}

void Rigidbody::Deactivate(DeactivateOperation operation)
{
    // A game object about to be destroyed gets no parked actor; the destructor releases the one it
    // has.
    if (operation != kWillDestroyGameObjectDeactivate)
        CreateActor(false);
    // CreateActor may have returned early or not been called, so the link is removed here in any
    // case.
    m_DepthLink.RemoveFromList();
}

void Rigidbody::SupportedMessagesDidChange(uint32_t mask)
{
    if (m_Actor == nullptr)
        return;
    // Stay outranks enter and exit: an object that handles both gets group 2, and one that handles
    // neither gets 0.
    m_Actor->SetGroup((mask & kSupportsCollisionStay) != 0 ? 2 : (mask & kSupportsCollisionEnterExit) != 0 ? 1 : 0);
}

// These read the actor, not the Transform, and answer zero or identity without one. While
// interpolation moves the Transform, the two can differ.
Vector3f Rigidbody::GetVelocity() const { return m_Actor != nullptr ? m_Actor->GetLinearVelocity() : Vector3f(0.0f, 0.0f, 0.0f); }
Vector3f Rigidbody::GetAngularVelocity() const { return m_Actor != nullptr ? m_Actor->GetAngularVelocity() : Vector3f(0.0f, 0.0f, 0.0f); }
Vector3f Rigidbody::GetPosition() const { return m_Actor != nullptr ? m_Actor->GetGlobalPose().position : Vector3f(0.0f, 0.0f, 0.0f); }
Quaternionf Rigidbody::GetRotation() const { return m_Actor != nullptr ? m_Actor->GetGlobalPose().rotation : Quaternionf::identity; }
bool Rigidbody::IsSleeping() const { return m_Actor != nullptr && m_Actor->IsSleeping(); }

void Rigidbody::SetMass(float mass)
{
    // Stored first, since UpdateMassDistribution reads the field.
    m_Mass = mass;
    if (m_MassFromShapes)
        UpdateMassDistribution();
    else if (m_Actor != nullptr)
        m_Actor->SetMass(mass);
}

void Rigidbody::SetDrag(float drag)
{
    m_Drag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetLinearDamping(drag);
}

void Rigidbody::SetAngularDrag(float drag)
{
    m_AngularDrag = drag;
    if (m_Actor != nullptr)
        m_Actor->SetAngularDamping(drag);
}

void Rigidbody::UpdateMassDistribution()
{
    if (!m_MassFromShapes || m_Actor == nullptr)
        return;
    bool solid = false;
    // Triggers carry no mass, so one solid shape is enough to derive the distribution from the
    // shapes.
    for (int i = 0; i < m_Actor->GetShapeCount(); ++i)
        solid = solid || !m_Actor->GetShape(i)->IsTrigger();
    if (solid)
    {
        // Density 0 tells the kit to go by the total mass given instead.
        m_Actor->UpdateMassFromShapes(0.0f, m_Mass);
        return;
    }
    // With no solid shape there is nothing to derive from: a mass of 5 with one trigger gives mass
    // 5, its centre at the actor's origin and unit inertia.
    m_Actor->SetMass(m_Mass);
    m_Actor->SetCMassLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    m_Actor->SetMassSpaceInertiaTensor(Vector3f(1.0f, 1.0f, 1.0f));
}

void Rigidbody::ApplyBodyFlag(uint32_t flag, bool raise)
{
    if (m_Actor == nullptr)
        return;
    if (raise)
        m_Actor->RaiseBodyFlag(flag);
    else
        m_Actor->ClearBodyFlag(flag);
}

void Rigidbody::SetUseGravity(bool use)
{
    ApplyBodyFlag(kPhysicsBodyDisableGravity, !use);
    // A sleeping body is not simulated, so without the wake-up it would hang in place after
    // gravity came back.
    if (use && m_Actor != nullptr)
        m_Actor->WakeUp(kWakeCounter);
    m_UseGravity = use;
}

void Rigidbody::SetIsKinematic(bool kinematic)
{
    ApplyBodyFlag(kPhysicsBodyKinematic, kinematic);
    m_IsKinematic = kinematic;
    UpdateInterpolationNode();
    m_MovedByTransform = false;
}

void Rigidbody::SetConstraints(int constraints)
{
    // Bits outside the freeze mask are dropped, so GetConstraints may answer less than was passed
    // in.
    m_Constraints = constraints & static_cast<int>(kPhysicsBodyFreezeAll);
    if (m_Actor == nullptr)
        return;
    // Without clearing first, going from one frozen axis to another would leave both frozen.
    m_Actor->ClearBodyFlag(kPhysicsBodyFreezeAll);
    m_Actor->RaiseBodyFlag(static_cast<uint32_t>(m_Constraints));
}

void Rigidbody::SetCollisionDetectionMode(int mode)
{
    // Compared with the applied mode rather than the stored one: loading fills
    // m_CollisionDetection directly, so a loaded 1 with 0 applied still refreshes the colliders.
    if (mode == m_AppliedCollisionDetection)
        return;
    m_CollisionDetection = m_AppliedCollisionDetection = mode;
    if (m_Actor != nullptr)
        for (Collider* collider : CollidersOf(*m_Actor))
            collider->RefreshContinuousCollision();
}

void Rigidbody::SetInterpolation(int mode)
{
    // Out-of-range modes are pulled in: -1 becomes 0, which drops the node, and 5 becomes 2.
    m_Interpolate = static_cast<uint8_t>(std::clamp(mode, 0, 2));
    UpdateInterpolationNode();
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor != nullptr)
        m_Actor->SetLinearVelocity(velocity);
}

void Rigidbody::AddForceUnlessKinematic(const Vector3f& force, int mode)
{
    if (m_Actor != nullptr && !m_IsKinematic)
        m_Actor->AddForce(force, static_cast<PhysicsForceMode>(mode), true);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    if (m_Actor == nullptr)
        return;
    // A kinematic body gets a target that the kit moves it to in the next step, with the position
    // kept from its current pose. A dynamic body is turned at once.
    if (m_IsKinematic)
    {
        PhysicsPose pose = m_Actor->GetGlobalPose();
        pose.rotation = rotation;
        m_Actor->MoveGlobalPose(pose);
        m_MovedByTransform = false;
    }
    else
        m_Actor->SetGlobalOrientation(rotation);
}

void Rigidbody::UpdateInterpolationNode()
{
    // A node is kept only while all three hold: a mode is set, the body is in the main scene and
    // it has an actor.
    if (m_Interpolate == 0 || !m_InMainScene || m_Actor == nullptr)
    {
        if (m_InterpolationNode != nullptr)
        {
            m_InterpolationNode->~RigidbodyInterpolationNode();
            MIREL_FREE(kMemPhysics, m_InterpolationNode);
            m_InterpolationNode = nullptr;
        }
        return;
    }
    // Returning here keeps a node from being added to the manager's list twice.
    if (m_InterpolationNode != nullptr)
        return;
    // Placement new on labelled memory, so every release has to call the destructor and then free
    // with the same label.
    m_InterpolationNode = new (MIREL_MALLOC(kMemPhysics, sizeof(RigidbodyInterpolationNode))) RigidbodyInterpolationNode();
    m_InterpolationNode->body = this;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AddToInterpolationList(*m_InterpolationNode);
}

void Rigidbody::UpdateDepthOrdering()
{
    // Unlinking first makes repeated calls harmless and moves the body to its new depth; if the
    // test below fails, it stays out of the list.
    m_DepthLink.RemoveFromList();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Transform* transform = BodyTransformOf(*this);
    if (m_InMainScene && m_Actor != nullptr && manager != nullptr && transform != nullptr)
        manager->AddToDepthList(transform->GetHierarchyDepth(), m_DepthLink);
}

void Rigidbody::PushTransformPose()
{
    Transform* transform = BodyTransformOf(*this);
    if (m_Actor == nullptr || transform == nullptr)
        return;
    PhysicsPose pose;
    transform->GetPositionAndRotation(pose.position, pose.rotation);
    m_Actor->SetGlobalPose(pose);
    // The target is set as well, so that an earlier one does not pull the body away in the next
    // step.
    if (m_IsKinematic)
        m_Actor->MoveGlobalPose(pose);
    m_MovedByTransform = true;
}

int Rigidbody::OnTransformChanged(int mask)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    Transform* transform = BodyTransformOf(*this);
    if (m_Actor == nullptr || transform == nullptr)
        return 0;
    // Interpolation moves the Transform of its own accord.
    if (manager != nullptr && !manager->GetRigidbodyTransformMessages())
        return 0;
    // Pose write-back: the change came from the actor.
    if (manager != nullptr && !manager->GetColliderTransformMessages() && !m_IsKinematic && !m_Actor->IsSleeping())
        return 0;
    const bool position = (mask & Transform::kPositionChanged) != 0;
    const bool rotation = (mask & Transform::kRotationChanged) != 0;
    // A scale change brings in both position and rotation, whichever other bits are set.
    const bool full = (position && rotation) || (mask & Transform::kScaleChanged) != 0;
    if (!full && !position && !rotation)
        return 0;
    // Starting from the actor's pose keeps the half that did not change: with only the rotation
    // bit set, the actor's own position stays and just the rotation comes from the Transform.
    PhysicsPose pose = m_Actor->GetGlobalPose();
    Vector3f worldPosition;
    Quaternionf worldRotation;
    transform->GetPositionAndRotation(worldPosition, worldRotation);
    if (full || position)
        pose.position = worldPosition;
    if (full || rotation)
        pose.rotation = worldRotation;
    if (m_IsKinematic)
    {
        // With bit 0x10 set the kinematic body is not placed at once; it only gets the target and
        // travels there during the step.
        if ((mask & 0x10) == 0)
            m_Actor->SetGlobalPose(pose);
        m_Actor->MoveGlobalPose(pose);
        m_MovedByTransform = true;
    }
    else
    {
        m_Actor->SetGlobalPose(pose);
        // Tells the node that this pose was set outright rather than reached by a step.
        if (m_InterpolationNode != nullptr)
            m_InterpolationNode->teleported = 1;
    }
    return 1;
}

void Rigidbody::OnAnimatorMove(AnimatorMoveRecord& record)
{
    // One record can reach several receivers; the first to use it marks it, and later ones leave
    // it alone.
    if (m_Actor == nullptr || record.handled != 0)
        return;
    const Quaternionf rotation = m_Actor->GetGlobalPose().rotation;
    const Quaternionf inverse = Conjugate(rotation);
    const Vector3f velocity = m_Actor->GetLinearVelocity();
    // Turns the frame's movement into a speed: 0.1 units in a frame of 0.02 seconds becomes 5
    // units per second.
    const Vector3f animated = record.deltaPosition * GetTimeManager().GetInvDeltaTime();
    // In the body's frame: x and z are the animation's, y blends the body's with the animation's.
    const Vector3f localVelocity = Rotated(inverse, velocity);
    const Vector3f localAnimated = Rotated(inverse, animated);
    const float weight = record.gravityWeight;
    // With weight 0.25, a body falling at -4 and an animation rising at 2 give 0.25 * -4 + 0.75 *
    // 2 = 0.5. Weight 1 keeps the body's own vertical speed and weight 0 takes the animation's.
    const Vector3f blended(localAnimated.x, weight * localVelocity.y + (1.0f - weight) * localAnimated.y, localAnimated.z);
    // A body with gravity switched off has nothing to offset. At weight 1 the added force is zero.
    if ((m_Actor->ReadBodyFlags() & kPhysicsBodyDisableGravity) == 0)
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            m_Actor->AddForce(manager->GetGravity() * -(1.0f - weight), kPhysicsForce, true);
    // Goes back to world space with the rotation read at the start, so it has to come before
    // MoveRotation changes the pose.
    m_Actor->SetLinearVelocity(Rotated(rotation, blended));
    MoveRotation(record.rotation);
    record.handled = 1;
}
