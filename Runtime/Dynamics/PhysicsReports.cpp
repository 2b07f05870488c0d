/*
 * Copies kit events into plain records: trigger, contact and joint-break reports go to queues
 * handed in by reference, which must outlive the report objects, while controller hits collect in
 * the report itself. Engine objects are found again through the user data of shapes and actors.
 * The collider and body pointers in a record are therefore borrowed, and hold good only while
 * those objects live.
 */
#include "Runtime/Dynamics/PhysicsReports.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Collider.h"

namespace
{
Collider* ColliderOf(const PhysicsShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->GetUserData()) : nullptr;
}

Collider* FirstColliderOf(PhysicsActor* actor)
{
    return actor != nullptr && actor->GetShapeCount() > 0 ? ColliderOf(actor->GetShape(0)) : nullptr;
}
}

void TriggerMessage::OnTrigger(PhysicsShape& triggerShape, PhysicsShape& otherShape, int status)
{
    m_Queue.push_back(TriggerEventRecord {status, ColliderOf(&triggerShape), ColliderOf(&otherShape)});
}

void ContactMessage::OnContactNotify(const PhysicsContactPair& pair, uint32_t events)
{
    // The reference stays valid while the record is filled, since nothing else is pushed onto the
    // queue before the method ends.
    CollisionRecord& record = m_Queue.emplace_back();
    record.events = events;
    for (int side = 0; side < 2; ++side)
    {
        PhysicsActor* actor = pair.actors[side];
        record.rigidbodies[side] = actor != nullptr ? static_cast<Rigidbody*>(actor->GetUserData()) : nullptr;
        // This is the collider of the actor's first shape, which need not be the one touched; the
        // contacts below name the touching pair.
        record.colliders[side] = FirstColliderOf(actor);
    }
    record.normalForce = pair.sumNormalForce;
    record.frictionForce = pair.sumFrictionForce;
    // Missing and non-dynamic actors count as still, so a body moving at (3, 0, 0) into a wall
    // gives (3, 0, 0) as side 0 and (-3, 0, 0) as side 1.
    auto velocityOf = [](PhysicsActor* actor) { return actor != nullptr && actor->IsDynamic() ? actor->GetLinearVelocity() : Vector3f(0.0f, 0.0f, 0.0f); };
    record.relativeVelocity = velocityOf(pair.actors[0]) - velocityOf(pair.actors[1]);
    for (const PhysicsContactShapePair& shapes : pair.stream)
    {
        Collider* first = ColliderOf(shapes.shapes[0]);
        Collider* second = ColliderOf(shapes.shapes[1]);
        // Patches are flattened: two patches of four points and one point give five records, each
        // with its own patch's normal.
        for (const PhysicsContactPatch& patch : shapes.patches)
            for (const Vector3f& point : patch.points)
                record.contacts.push_back(ContactPointRecord {{first, second}, point, patch.normal});
    }
}

bool BrokenJointMessage::OnJointBreak(float breakingImpulse, PhysicsJoint& joint)
{
    // No engine joint component exists in this player yet, so there is no kit-joint pointer of
    // its own to clear: the user data is the engine object that stands for the joint, and the
    // answer true lets the kit release the joint.
    const Object* object = static_cast<const Object*>(joint.GetUserData());
    m_Queue.push_back(JointBreakRecord {breakingImpulse, object != nullptr ? object->GetInstanceID() : 0});
    return true;
}

int ControllerHitReport::OnShapeHit(const ControllerShapeHit& hit)
{
    GameObject* gameObject = hit.controller != nullptr ? hit.controller->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr || !gameObject->WillHandleMessage(kOnControllerColliderHit))
        return 0;
    m_Records.push_back(ControllerColliderHitRecord {
        ColliderOf(hit.shape),
        Vector3f(static_cast<float>(hit.worldPosition[0]), static_cast<float>(hit.worldPosition[1]), static_cast<float>(hit.worldPosition[2])),
        hit.worldNormal, hit.direction, hit.length});
    return 0;
}

ControllerHitReport& GetControllerHitReport()
{
    static ControllerHitReport report;
    return report;
}
