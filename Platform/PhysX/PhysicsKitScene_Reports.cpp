// The kit's reports: after every internal step the actor pairs that touch (and the trigger pairs
// that overlap) are tracked, and joints Bullet disabled are noted; FetchResults hands it all to
// the installed report objects, never from inside Bullet's step.
#include "Platform/PhysX/PhysicsKitSceneLocal.h"

#include <cfloat>

namespace PhysicsKitBullet
{
BulletShape* BulletActor::ShapeOfIndex(int index) const
{
    if (m_Shapes.empty())
        return nullptr;
    if (m_Body->getCollisionShape() == &m_Compound && index >= 0 && index < GetShapeCount())
        return m_Shapes[index].get();
    return m_Shapes[0].get();
}

bool BulletActor::IsTriggerActor() const
{
    return (m_Body->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// After every internal step: which actor pairs touch (a manifold point no further apart than the
// skin width), with the impulses of the step and the points. Pairs of two trigger actors report
// nothing.
void BulletScene::TrackContacts()
{
    ++m_TicksSinceFetch;
    const float touchDistance = std::max(0.0f, m_Kit.GetParameter(kPhysicsSkinWidth));
    for (auto& [key, pair] : m_Pairs)
    {
        pair.seen = false;
        pair.stream.clear();
    }
    const int manifolds = m_Dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        const btPersistentManifold* manifold = m_Dispatcher.getManifoldByIndexInternal(m);
        BulletActor* first = static_cast<BulletActor*>(manifold->getBody0()->getUserPointer());
        BulletActor* second = static_cast<BulletActor*>(manifold->getBody1()->getUserPointer());
        if (first == nullptr || second == nullptr || first == second)
            continue;
        const bool triggerFirst = first->IsTriggerActor(), triggerSecond = second->IsTriggerActor();
        if (triggerFirst && triggerSecond)
            continue;
        // Pairs whose actor groups ask for no report are not kept at all (most of a busy scene).
        if (!triggerFirst && !triggerSecond && m_PairFlags[first->m_ActorGroup][second->m_ActorGroup] == 0)
            continue;
        int touching = 0;
        for (int i = 0; i < manifold->getNumContacts(); ++i)
            touching += manifold->getContactPoint(i).getDistance() <= touchDistance ? 1 : 0;
        if (touching == 0)
            continue;
        // Kept with the lower serial first; a manifold the other way round is mirrored.
        const bool swap = second->m_Serial < first->m_Serial;
        BulletActor* a = swap ? second : first;
        BulletActor* b = swap ? first : second;
        TrackedPair& pair = m_Pairs[{a->m_Serial, b->m_Serial}];
        pair.actors[0] = a;
        pair.actors[1] = b;
        pair.seen = true;
        const btScalar sign = swap ? -1.0f : 1.0f;
        int firstIndex = -1;
        for (int i = 0; i < manifold->getNumContacts(); ++i)
            if (manifold->getContactPoint(i).getDistance() <= touchDistance)
            {
                firstIndex = i;
                break;
            }
        const btManifoldPoint& lead = manifold->getContactPoint(firstIndex);
        BulletShape* shapeFirst = first->ShapeOfIndex(lead.m_index0);
        BulletShape* shapeSecond = second->ShapeOfIndex(lead.m_index1);
        if (triggerFirst || triggerSecond)
        {
            pair.trigger = true;
            pair.triggerShape = triggerFirst ? shapeFirst : shapeSecond;
            pair.otherShape = triggerFirst ? shapeSecond : shapeFirst;
            continue;
        }
        StreamPair streamPair;
        streamPair.shapes[0] = swap ? shapeSecond : shapeFirst;
        streamPair.shapes[1] = swap ? shapeFirst : shapeSecond;
        for (int i = 0; i < manifold->getNumContacts(); ++i)
        {
            const btManifoldPoint& point = manifold->getContactPoint(i);
            if (point.getDistance() > touchDistance)
                continue;
            const btVector3 normal = point.m_normalWorldOnB * sign;
            pair.normalImpulse += normal * point.getAppliedImpulse();
            pair.frictionImpulse += (point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 + point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2) * sign;
            // Points whose normals agree share a patch.
            if (streamPair.patches.empty() || streamPair.patches.back().normal.x * normal.x() + streamPair.patches.back().normal.y * normal.y() +
                                                      streamPair.patches.back().normal.z * normal.z() < 0.999f)
                streamPair.patches.push_back(PhysicsContactPatch {FromBt(normal), {}});
            streamPair.patches.back().points.push_back(FromBt(point.getPositionWorldOnB()));
        }
        pair.stream.push_back(std::move(streamPair));
    }
    for (auto& [key, pair] : m_Pairs)
    {
        if (pair.seen && !pair.touching)
        {
            pair.touching = true;
            pair.events |= kPhysicsContactStartTouch;
            pair.entered = true;
        }
        else if (!pair.seen && pair.touching)
        {
            pair.touching = false;
            pair.events |= kPhysicsContactEndTouch;
            pair.left = true;
        }
        if (pair.seen)
            pair.events |= kPhysicsContactTouch;
    }
    for (BulletJoint* joint : m_Joints)
        if (!joint->m_Broken && !joint->m_Constraint->isEnabled())
        {
            // Bullet keeps the impulse of the constraint's last row only: the break impulse,
            // which some row reached, is the least it was.
            joint->m_Broken = true;
            joint->m_BreakImpulse = std::max(std::fabs(joint->m_Constraint->internalGetAppliedImpulse()), joint->m_Constraint->getBreakingImpulseThreshold());
        }
}

void BulletScene::FetchResults()
{
    const float elapsed = m_ReportedElapsed;
    m_ReportedElapsed = 0.0f;
    // A fetch after a step of no time (the broad phase brought up to date) reports nothing.
    if (m_TicksSinceFetch == 0)
        return;
    m_TicksSinceFetch = 0;
    // What a callback does to the scene must not pull the pairs from under the walk: copy first.
    std::vector<TrackedPair> pairs;
    pairs.reserve(m_Pairs.size());
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
    {
        TrackedPair& pair = it->second;
        pairs.push_back(pair);
        pair.events = 0;
        pair.entered = pair.left = false;
        pair.normalImpulse = pair.frictionImpulse = btVector3(0, 0, 0);
        it = pair.touching ? std::next(it) : m_Pairs.erase(it);
    }
    for (const TrackedPair& pair : pairs)
    {
        if (pair.trigger)
        {
            if (m_TriggerReport == nullptr || pair.triggerShape == nullptr || pair.otherShape == nullptr)
                continue;
            if (pair.entered)
                m_TriggerReport->OnTrigger(*pair.triggerShape, *pair.otherShape, kPhysicsTriggerEnter);
            else if (pair.touching)
                m_TriggerReport->OnTrigger(*pair.triggerShape, *pair.otherShape, kPhysicsTriggerStay);
            if (pair.left && !pair.touching)
                m_TriggerReport->OnTrigger(*pair.triggerShape, *pair.otherShape, kPhysicsTriggerLeave);
            continue;
        }
        const uint32_t events = pair.events & GetActorGroupPairFlags(pair.actors[0]->m_ActorGroup, pair.actors[1]->m_ActorGroup);
        if (events == 0 || m_ContactReport == nullptr)
            continue;
        PhysicsContactPair report;
        report.actors[0] = pair.actors[0];
        report.actors[1] = pair.actors[1];
        const btScalar perSecond = elapsed > 0.0f ? 1.0f / elapsed : 0.0f;
        report.sumNormalForce = FromBt(pair.normalImpulse * perSecond);
        report.sumFrictionForce = FromBt(pair.frictionImpulse * perSecond);
        for (const StreamPair& streamPair : pair.stream)
            report.stream.push_back(PhysicsContactShapePair {{streamPair.shapes[0], streamPair.shapes[1]}, streamPair.patches});
        m_ContactReport->OnContactNotify(report, events);
    }
    for (size_t i = 0; i < m_Joints.size();)
    {
        BulletJoint* joint = m_Joints[i];
        if (joint->m_Broken && !joint->m_Reported)
        {
            joint->m_Reported = true;
            if (m_Notify != nullptr && m_Notify->OnJointBreak(joint->m_BreakImpulse, *joint))
            {
                ReleaseJoint(*joint);
                continue;
            }
        }
        ++i;
    }
}

void BulletScene::ForgetActor(const BulletActor& actor)
{
    for (auto it = m_Pairs.begin(); it != m_Pairs.end();)
        it = it->second.actors[0] == &actor || it->second.actors[1] == &actor ? m_Pairs.erase(it) : std::next(it);
}

// A released shape stays in the reports still to come as a deleted one (null).
void BulletScene::ForgetShape(const BulletShape& shape)
{
    for (auto& [key, pair] : m_Pairs)
    {
        if (pair.triggerShape == &shape)
            pair.triggerShape = nullptr;
        if (pair.otherShape == &shape)
            pair.otherShape = nullptr;
        for (StreamPair& streamPair : pair.stream)
            for (BulletShape*& held : streamPair.shapes)
                if (held == &shape)
                    held = nullptr;
    }
}

PhysicsJoint* BulletScene::CreateFixedJoint(const PhysicsFixedJointDesc& desc)
{
    auto ours = [&](PhysicsActor* actor) { return std::find(m_Actors.begin(), m_Actors.end(), actor) != m_Actors.end(); };
    if (desc.actors[0] == nullptr || !ours(desc.actors[0]) || (desc.actors[1] != nullptr && !ours(desc.actors[1])) || desc.actors[0] == desc.actors[1] ||
        std::isnan(desc.maxImpulse) || desc.maxImpulse < 0.0f)
    {
        Report(kPhysicsErrorInvalidParameter, "PhysicsScene::CreateFixedJoint: actors not of this scene, or a negative break impulse");
        return nullptr;
    }
    auto* joint = new BulletJoint();
    joint->m_UserData = desc.userData;
    joint->m_Actors[0] = static_cast<BulletActor*>(desc.actors[0]);
    joint->m_Actors[1] = static_cast<BulletActor*>(desc.actors[1]);
    btRigidBody& bodyA = *joint->m_Actors[0]->m_Body;
    btRigidBody& bodyB = joint->m_Actors[1] != nullptr ? *joint->m_Actors[1]->m_Body : btTypedConstraint::getFixedBody();
    // Both frames at the second body's pose: the first is held where it is now relative to it.
    const btTransform frameB = btTransform::getIdentity();
    const btTransform frameA = bodyA.getWorldTransform().inverse() * bodyB.getWorldTransform();
    joint->m_Constraint = std::make_unique<btFixedConstraint>(bodyA, bodyB, frameA, frameB);
    joint->m_Constraint->setBreakingImpulseThreshold(std::min(desc.maxImpulse, FLT_MAX));
    m_World->addConstraint(joint->m_Constraint.get(), true);
    m_Joints.push_back(joint);
    return joint;
}

void BulletScene::ReleaseJoint(PhysicsJoint& joint)
{
    auto it = std::find(m_Joints.begin(), m_Joints.end(), &joint);
    if (it == m_Joints.end())
        return;
    m_World->removeConstraint((*it)->m_Constraint.get());
    delete *it;
    m_Joints.erase(it);
}
} // namespace PhysicsKitBullet
