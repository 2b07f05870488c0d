/*
 * Keeps one physics shape in step with its collider's game object, on the actor of the nearest
 * rigidbody up the hierarchy or on a static actor the collider then owns. CreateShape is the
 * centre: loading, enabling, a forced re-creation, a scale change and a trigger change lead to it,
 * and it drops the old shape before asking the concrete kind for a new description. m_Shape and
 * m_StaticActor are the state: a shape without a static actor belongs to a rigidbody, whose mass
 * distribution is refreshed when the shape comes or goes. Layer changes and moves of static
 * colliders are applied in place.
 */
#include "Runtime/Dynamics/Collider.h"

#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Utilities/Logging/Logging.h"

namespace
{
// The existing shape changes group without being rebuilt. With no shape nothing is lost, as
// CreateShape reads the layer itself.
void OnColliderLayersChanged(Object* receiver, int, MessageData&)
{
    Collider* collider = static_cast<Collider*>(receiver);
    if (collider->GetShape() != nullptr && collider->GetGameObjectPtr() != nullptr)
        collider->GetShape()->SetGroup(static_cast<int>(collider->GetGameObjectPtr()->GetLayer()));
}

void OnColliderForceRecreate(Object* receiver, int, MessageData&)
{
    static_cast<Collider*>(receiver)->RecreateWithRigidbody(nullptr);
}

void OnColliderTransformChanged(Object* receiver, int, MessageData& data)
{
    // PhysicsManager clears this flag while it writes simulated poses to transforms; reacting then
    // would rebuild the shapes of child colliders during its write-back.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && !manager->GetColliderTransformMessages())
        return;
    static_cast<Collider*>(receiver)->TransformChanged(data.GetInt());
}

// v rotated by the unit quaternion q.
Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    // Computes v + w * t + axis x t with t = 2 * (axis x v), which avoids building a matrix. A
    // quarter turn about z, q = (0, 0, 0.7071, 0.7071), on v = (1, 0, 0) gives t = (0, 1.4142, 0)
    // and the sum (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) = (0, 1, 0).
    const Vector3f axis(q.x, q.y, q.z);
    const Vector3f t = Cross(axis, v) * 2.0f;
    return v + t * q.w + Cross(axis, t);
}

Transform* TransformOf(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}
} // namespace

void Collider::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Component)) == nullptr)
        Component::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Component), "Collider", sizeof(Collider), &ProduceNothing, true);
}

void Collider::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnLayersChanged, &OnColliderLayersChanged, kNoMessageParameter);
    RegisterMessageCallback(kClassID, kForceRecreateCollider, &OnColliderForceRecreate, kNoMessageParameter);
    RegisterMessageCallback(kClassID, kOnTransformChanged, &OnColliderTransformChanged, kIntMessageParameter);
}

Collider::Collider(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

Collider::~Collider()
{
    // Derived parts are gone by now; a collider's owner releases the shape first (Deactivate or
    // the derived destructor). This only catches what is left.
    if (m_Shape != nullptr)
        Collider::ReleaseShape();
}

void Collider::AfterLoad(AfterLoadMode mode)
{
    Component::AfterLoad(mode);
    RecreateWithRigidbody(nullptr);
}

void Collider::Deactivate(DeactivateOperation operation)
{
    ReleaseShape();
}

Rigidbody* Collider::FindBody()
{
    // The walk starts at the collider's own transform, so a rigidbody on the same game object wins
    // over one on a parent.
    for (Transform* transform = TransformOf(*this); transform != nullptr; transform = transform->GetParent())
    {
        GameObject* gameObject = transform->GetHoldingGameObject();
        if (gameObject == nullptr)
            continue;
        if (Rigidbody* body = gameObject->QueryComponent<Rigidbody>())
            return body;
    }
    return nullptr;
}

void Collider::RecreateWithRigidbody(Rigidbody* body)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive() && m_Enabled != 0)
        CreateShape(body);
}

void Collider::CreateShape(Rigidbody* body)
{
    // Released ahead of the checks below, so a failure further down leaves the collider without a
    // shape, not with an outdated one.
    ReleaseShape();
    PhysicsScene* scene = PhysicsManager::GetMainScene();
    Transform* transform = TransformOf(*this);
    GameObject* gameObject = GetGameObjectPtr();
    if (scene == nullptr || transform == nullptr || gameObject == nullptr)
        return;
    if (body == nullptr)
        body = FindBody();
    // The collider may be set up before its rigidbody has an actor; the actor is made here so that
    // the shape has something to sit on.
    if (body != nullptr && body->GetActor() == nullptr)
        body->CreateActor(gameObject->IsActive());

    PhysicsShapeDesc desc;
    // The kind logs why it has nothing to collide with.
    if (!FillShapeDesc(desc, transform->GetWorldScaleLossy()))
        return;
    desc.group = static_cast<int>(gameObject->GetLayer());
    desc.trigger = m_IsTrigger;
    desc.userData = this;
    // The shape's pose in the actor's frame (no scale): the collider's world pose seen from the
    // body, then the kind's own offset.
    PhysicsPose world;
    transform->GetPositionAndRotation(world.position, world.rotation);
    PhysicsActor* actor = nullptr;
    if (body != nullptr && body->GetActor() != nullptr && body->IsInMainScene())
    {
        actor = body->GetActor();
        Transform* bodyTransform = TransformOf(*body);
        // On the body's own transform the relative pose is the identity, and the kind's offset in
        // desc.localPose stands as it is.
        if (bodyTransform != nullptr && bodyTransform != transform)
        {
            Vector3f bodyPosition;
            Quaternionf bodyRotation;
            bodyTransform->GetPositionAndRotation(bodyPosition, bodyRotation);
            // The conjugate inverts a unit quaternion. With the body at (10, 0, 0) turned 90
            // degrees about z and the collider at (10, 2, 0), the difference (0, 2, 0) turned back
            // gives the offset (2, 0, 0).
            const Quaternionf inverse = Conjugate(bodyRotation);
            const Vector3f offset = RotateVectorByQuat(inverse, world.position - bodyPosition);
            const Quaternionf relative = inverse * world.rotation;
            desc.localPose.position = offset + RotateVectorByQuat(relative, desc.localPose.position);
            desc.localPose.rotation = relative * desc.localPose.rotation;
        }
    }
    else
    {
        PhysicsActorDesc actorDesc;
        actorDesc.pose = world;
        // GetRigidbody reads an actor's user data as a Rigidbody, so a static actor has to carry
        // null.
        actorDesc.userData = nullptr;
        m_StaticActor = scene->CreateActor(actorDesc);
        actor = m_StaticActor;
    }
    if (actor == nullptr)
        return;
    m_Shape = actor->CreateShape(desc);
    if (m_Shape == nullptr && m_StaticActor != nullptr)
    {
        scene->ReleaseActor(*m_StaticActor);
        m_StaticActor = nullptr;
    }
    UpdateAttachedMass();
}

void Collider::ReleaseShape()
{
    if (m_Shape == nullptr && m_StaticActor == nullptr)
        return;
    if (m_StaticActor != nullptr)
    {
        // The shape goes with its static actor, so it is not released separately, and there is no
        // body whose mass would change.
        m_StaticActor->GetScene().ReleaseActor(*m_StaticActor);
        m_StaticActor = nullptr;
        m_Shape = nullptr;
        return;
    }
    // Fetched before the release, because GetRigidbody reaches the body through m_Shape.
    Rigidbody* body = GetRigidbody();
    m_Shape->GetActor().ReleaseShape(*m_Shape);
    m_Shape = nullptr;
    if (body != nullptr)
        body->UpdateMassDistribution();
}

Rigidbody* Collider::GetRigidbody()
{
    if (m_Shape == nullptr || m_StaticActor != nullptr)
        return nullptr;
    return static_cast<Rigidbody*>(m_Shape->GetActor().GetUserData());
}

void Collider::UpdateAttachedMass()
{
    if (Rigidbody* body = GetRigidbody())
        body->UpdateMassDistribution();
}

void Collider::TransformChanged(int changeMask)
{
    if (m_Shape == nullptr)
        return;
    // The world scale is built into the shape's sizes, so a new scale needs a new shape even when
    // the position changed as well.
    if ((changeMask & Transform::kScaleChanged) != 0)
    {
        RecreateIfHasShape();
        return;
    }
    if (m_StaticActor != nullptr)
    {
        Transform* transform = TransformOf(*this);
        PhysicsPose pose;
        transform->GetPositionAndRotation(pose.position, pose.rotation);
        m_StaticActor->SetGlobalPose(pose);
        return;
    }
    // A collider below its rigidbody moved relative to it: its shape is placed again. The body's
    // own moves are the rigidbody's.
    Rigidbody* body = GetRigidbody();
    if (body != nullptr && body->GetGameObjectPtr() != GetGameObjectPtr())
        RecreateIfHasShape();
}

void Collider::RecreateIfHasShape()
{
    // The argument is evaluated before CreateShape releases the shape, so the new shape goes back
    // to the same body.
    if (m_Shape != nullptr)
        CreateShape(GetRigidbody());
}

void Collider::SetEnabled(bool enabled)
{
    if ((m_Enabled != 0) == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    if (enabled)
        RecreateWithRigidbody(nullptr);
    else
        ReleaseShape();
}

void Collider::SetIsTrigger(bool trigger)
{
    m_IsTrigger = trigger;
    RecreateIfHasShape();
}
