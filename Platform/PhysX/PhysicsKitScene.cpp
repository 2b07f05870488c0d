// The kit's simulation over Bullet. One btDiscreteDynamicsWorld per scene; every actor is one
// btRigidBody (mass 0 for a static one) whose collision shape is a compound of the actor's
// shapes, or a shared empty shape while it has none (an empty compound has no bounds, which
// Bullet would take for an overflow). Shape groups filter pairs in one overlap callback per
// world: a pair collides when some group of one actor's shapes may touch some group of the
// other's. An actor whose shapes are all triggers gets no contact response.
// This file: shapes, actors and scenes; the reports and the ray casts have files of their own.
#include "Platform/PhysX/PhysicsKitSceneLocal.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace
{
// Set once, by the first CreatePhysicsKit call that brings an allocator. The hooks below use it
// without a null check, so they are installed only after it is set.
PhysicsAllocator* s_Allocator = nullptr;
bool s_CreationFails = false;

void* AlignedAllocate(size_t size, int alignment)
{
    return s_Allocator->Allocate(size, alignment);
}
void AlignedFree(void* memory)
{
    // Serves as the free half of both hook pairs, so the allocator's Free has to take back blocks
    // from the aligned and the plain hook alike.
    s_Allocator->Free(memory);
}
void* PlainAllocate(size_t size)
{
    // A plain request carries no alignment of its own, so a fixed 16 bytes is asked for.
    return s_Allocator->Allocate(size, 16);
}
} // namespace

namespace PhysicsKitBullet
{
// ---- Shapes ----------------------------------------------------------------------------------

PhysicsActor& BulletShape::GetActor() { return m_Actor; }

void BulletShape::SetGroup(int group)
{
    // Only the low five bits count, so the group stays in 0..31: 33 becomes 1 and -1 becomes 31.
    // GroupBits relies on this range when it shifts by the group.
    m_Group = group & 31;
    m_Actor.m_Scene.m_FilterChanged = true;
}

PhysicsBounds BulletShape::GetWorldBounds() const
{
    btVector3 min, max;
    // Worked out from the shape's present world transform on every call, so the bounds follow a
    // pose set since the last step.
    m_Shape->getAabb(WorldTransform(), min, max);
    return PhysicsBounds {FromBt(min), FromBt(max)};
}

float BulletShape::GetCapsuleHeight() const
{
    // Bullet's half height covers the cylinder part only, without the round caps. A capsule of
    // height 2 and radius 0.5 answers 2 here and is 3 long from tip to tip.
    return m_Type == kPhysicsShapeCapsule ? 2.0f * static_cast<const btCapsuleShape&>(*m_Shape).getHalfHeight() : 0.0f;
}

float BulletShape::GetCapsuleRadius() const
{
    return m_Type == kPhysicsShapeCapsule ? static_cast<const btCapsuleShape&>(*m_Shape).getRadius() : 0.0f;
}

void BulletShape::SetCapsuleHeight(float height)
{
    if (m_Type != kPhysicsShapeCapsule || !Finite(height) || height < 0.0f)
    {
        m_Actor.m_Scene.Report(kPhysicsErrorInvalidParameter, "PhysicsShape::SetCapsuleHeight: not a capsule, or the height is negative or not finite");
        return;
    }
    const float radius = GetCapsuleRadius();
    // The capsule is replaced by a new object with the old radius. Rebuild has to follow, because
    // the body or its compound holds a plain pointer to the shape. Mass and inertia stay as they
    // were; UpdateMassFromShapes is the call that derives them anew.
    m_Shape = std::make_unique<btCapsuleShape>(radius, height);
    m_Actor.Rebuild();
}

// The Bullet shape of a description; null when the description is unusable.
std::unique_ptr<btCollisionShape> MakeShape(const PhysicsShapeDesc& desc, BulletShape& storage, float margin)
{
    // Negative or non-finite sizes are refused, zero sizes pass. The margin reaches only the
    // convex and triangle mesh cases, and a type outside the cases ends at the null return.
    switch (desc.type)
    {
    case kPhysicsShapeBox:
        if (!Finite(desc.halfExtents) || desc.halfExtents.x < 0.0f || desc.halfExtents.y < 0.0f || desc.halfExtents.z < 0.0f)
            return nullptr;
        return std::make_unique<btBoxShape>(ToBt(desc.halfExtents));
    case kPhysicsShapeSphere:
        if (!Finite(desc.radius) || desc.radius < 0.0f)
            return nullptr;
        return std::make_unique<btSphereShape>(desc.radius);
    case kPhysicsShapeCapsule:
        if (!Finite(desc.radius) || !Finite(desc.height) || desc.radius < 0.0f || desc.height < 0.0f)
            return nullptr;
        return std::make_unique<btCapsuleShape>(desc.radius, desc.height);
    case kPhysicsShapeConvex:
    {
        if (desc.convexMesh == nullptr || desc.convexMesh->GetPoints().empty() || !Finite(desc.meshScale))
            return nullptr;
        auto hull = std::make_unique<btConvexHullShape>();
        // The false argument puts off the bounds calculation, so it runs once after the last point
        // instead of once per point. The hull copies the points and does not need the mesh
        // afterwards.
        for (const Vector3f& p : desc.convexMesh->GetPoints())
            hull->addPoint(ToBt(p), false);
        hull->recalcLocalAabb();
        hull->setLocalScaling(ToBt(desc.meshScale));
        hull->setMargin(margin);
        return hull;
    }
    case kPhysicsShapeTriangleMesh:
    {
        if (desc.triangleMesh == nullptr || desc.triangleMesh->GetTriangles().empty() || !Finite(desc.meshScale))
            return nullptr;
        // Bullet's vertex array keeps only pointers to the numbers it is given. Points and indices
        // are therefore copied into the kit shape, which owns the Bullet shape as well, and the
        // cooked mesh need not outlive it.
        for (const Vector3f& p : desc.triangleMesh->GetPoints())
        {
            storage.m_Points.push_back(p.x);
            storage.m_Points.push_back(p.y);
            storage.m_Points.push_back(p.z);
        }
        for (uint32_t index : desc.triangleMesh->GetTriangles())
            storage.m_Indices.push_back(static_cast<int>(index));
        // Made only after both arrays are full, since a later push_back could move their storage
        // and leave these pointers dangling. Counts are per triangle and per point: 6 indices and
        // 12 coordinates describe 2 triangles over 4 points.
        storage.m_MeshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(storage.m_Indices.size() / 3), storage.m_Indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(storage.m_Points.size() / 3), storage.m_Points.data(), static_cast<int>(3 * sizeof(btScalar)));
        storage.m_MeshScale = desc.meshScale;
        // The two true arguments ask for compressed tree boxes and for the tree to be built at
        // once. A scale other than 1 set afterwards makes Bullet build the tree again.
        auto mesh = std::make_unique<btBvhTriangleMeshShape>(storage.m_MeshInterface.get(), true, true);
        mesh->setLocalScaling(ToBt(desc.meshScale));
        mesh->setMargin(margin);
        return mesh;
    }
    }
    return nullptr;
}

// ---- Actors ----------------------------------------------------------------------------------

BulletActor::BulletActor(BulletScene& scene, const PhysicsActorDesc& desc)
    : m_Scene(scene), m_Serial(scene.m_NextSerial++), m_UserData(desc.userData), m_Dynamic(desc.body != nullptr), m_Compound(true, 0)
{
    // The target is filled in before the body is made, because the btRigidBody constructor reads
    // its starting transform from the motion state. The body begins with mass 0 and the empty
    // shape; ApplyMassProps and Rebuild supply the real ones further down.
    m_Motion.target = ToBt(desc.pose);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, &m_Motion, &scene.m_EmptyShape);
    m_Body = std::make_unique<btRigidBody>(info);
    // Leads from a Bullet body back to its actor.
    m_Body->setUserPointer(this);
    m_Body->setWorldTransform(m_Motion.target);
    m_Body->setInterpolationWorldTransform(m_Motion.target);
    if (m_Dynamic)
    {
        const PhysicsBodyDesc& body = *desc.body;
        m_Flags = body.flags;
        m_Mass = body.mass;
        m_Inertia = body.massSpaceInertia;
        m_LinearDamping = body.linearDamping;
        m_AngularDamping = body.angularDamping;
        // Kept within 1..255, so a description with 0 is saved back by SaveBodyDesc as 1.
        m_SolverIterations = std::clamp(body.solverIterationCount, 1, 255);
        m_Body->setDamping(DampingToBt(m_LinearDamping), DampingToBt(m_AngularDamping));
        // The kit's parameters are squared speeds while Bullet wants plain ones: 0.0225 becomes
        // 0.15. A negative parameter is raised to 0 first, as its root would not be a number.
        const float linearSleep = std::sqrt(std::max(0.0f, scene.m_Kit.GetParameter(kPhysicsDefaultSleepLinVelSquared)));
        const float angularSleep = std::sqrt(std::max(0.0f, scene.m_Kit.GetParameter(kPhysicsDefaultSleepAngVelSquared)));
        m_Body->setSleepingThresholds(linearSleep, angularSleep);
        // Bullet treats a body of mass 0 as static, so this call is what turns the body built
        // above into a moving one.
        ApplyMassProps();
        m_Body->setLinearVelocity(ToBt(body.linearVelocity));
        m_Body->setAngularVelocity(ToBt(body.angularVelocity));
        ApplyFactors();
    }
    PhysicsMaterialDesc material;
    // Slot 0 is filled by the scene's constructor and ReleaseMaterial never frees it, so each new
    // actor finds a material here.
    if (scene.GetMaterial(0, material))
        ApplyMaterial(material);
    // The first Rebuild puts the body into the world, still on the empty shape since no shape
    // exists yet.
    Rebuild();
}

BulletActor::~BulletActor()
{
    // Teardown goes from user to used: the world points at the body and the body points at a
    // shape, so the body leaves the world, then dies, and the shapes go last.
    if (m_InWorld)
        m_Scene.m_World->removeRigidBody(m_Body.get());
    m_Body.reset();
    m_Shapes.clear();
}

PhysicsScene& BulletActor::GetScene() { return m_Scene; }

// The answer is turned round: true means the caller must stop. Callers pass the condition that has
// to hold and return when this says true, by which time the error is already reported.
bool BulletActor::Refuse(bool ok, const char* call) const
{
    if (!ok)
        m_Scene.Report(kPhysicsErrorInvalidParameter, call);
    return !ok;
}

// Same sense as Refuse, with its own error code. Callers test it first in an || chain, so a static
// actor given bad numbers causes one report, not two.
bool BulletActor::RefuseStatic(const char* call) const
{
    if (!m_Dynamic)
        m_Scene.Report(kPhysicsErrorInvalidOperation, call);
    return !m_Dynamic;
}

uint32_t BulletActor::GroupBits() const
{
    // One bit per group in use: shapes in groups 0 and 3 give 1 + 8 = 9, and two shapes in the
    // same group still give one bit.
    uint32_t bits = 0;
    for (const auto& shape : m_Shapes)
        bits |= 1u << shape->m_Group;
    // An actor without shapes counts as being in group 0.
    return bits != 0 ? bits : 1u;
}

// Brings the Bullet body in line with the actor's shapes and flags. The body is taken out and
// added again because Bullet sorts it into static or moving when it is added, so shape, flags and
// mass must all be settled before addRigidBody.
void BulletActor::Rebuild()
{
    if (m_InWorld)
        m_Scene.m_World->removeRigidBody(m_Body.get());
    // Children are taken from the end, since Bullet fills the gap of a removed child with the last
    // one.
    while (m_Compound.getNumChildShapes() > 0)
        m_Compound.removeChildShapeByIndex(m_Compound.getNumChildShapes() - 1);
    // Starts false for an actor without shapes, and a single ordinary shape is enough to clear it.
    // An actor mixing triggers and solid shapes therefore keeps its contact response.
    bool allTriggers = !m_Shapes.empty();
    for (const auto& shape : m_Shapes)
    {
        m_Compound.addChildShape(shape->m_LocalPose, shape->m_Shape.get());
        allTriggers = allTriggers && shape->m_Trigger;
    }
    // One shape at the actor's origin collides as itself: a compound of one child would only add
    // a level to every contact test.
    btCollisionShape* shape = &m_Compound;
    // A lone shape that is moved or turned against the actor has to stay in the compound, since
    // only the compound stores the local pose; used directly it would sit at the actor's origin.
    if (m_Shapes.empty())
        shape = &m_Scene.m_EmptyShape;
    else if (m_Shapes.size() == 1 && m_Shapes[0]->m_LocalPose.getOrigin().isZero() && m_Shapes[0]->m_LocalPose.getRotation() == btQuaternion::getIdentity())
        shape = m_Shapes[0]->m_Shape.get();
    m_Body->setCollisionShape(shape);
    // Both flags are cleared and then worked out afresh, so adding a solid shape to a trigger
    // actor, or clearing the kinematic flag, takes effect on the next Rebuild.
    int flags = m_Body->getCollisionFlags() & ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (allTriggers)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (m_Dynamic && (m_Flags & kPhysicsBodyKinematic) != 0)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    m_Body->setCollisionFlags(flags);
    // Only a kinematic body reads its targets from the motion state; a dynamic one without it
    // spares Bullet the interpolated pose it would hand the motion state every step.
    // (Set only when it changes: setting it moves the body to the motion state's target, and a
    // kinematic move still to come must not happen early.)
    btMotionState* motion = m_Dynamic && (m_Flags & kPhysicsBodyKinematic) != 0 ? &m_Motion : nullptr;
    if (m_Body->getMotionState() != motion)
        m_Body->setMotionState(motion);
    // A kinematic body must not fall asleep, or it would stop following its targets. Bullet's
    // setActivationState will not leave DISABLE_DEACTIVATION, which is why the way back uses
    // forceActivationState.
    if (m_Dynamic && (m_Flags & kPhysicsBodyKinematic) != 0)
        m_Body->setActivationState(DISABLE_DEACTIVATION);
    else if (m_Body->getActivationState() == DISABLE_DEACTIVATION)
        m_Body->forceActivationState(ACTIVE_TAG);
    ApplyMassProps();
    m_Scene.m_World->addRigidBody(m_Body.get());
    m_InWorld = true;
    // Comes after addRigidBody because adding may hand the body the world's gravity. A body with
    // gravity disabled gets it set back to zero here.
    ApplyGravityFlag();
}

void BulletActor::ApplyMassProps()
{
    if (!m_Dynamic)
        return;
    // Bullet sees a kinematic body with mass 0, while m_Mass and m_Inertia keep the real values.
    // Clearing the kinematic flag later restores them through Rebuild.
    if ((m_Flags & kPhysicsBodyKinematic) != 0)
        m_Body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    else
        m_Body->setMassProps(m_Mass, ToBt(m_Inertia));
    // setMassProps takes the inertia in the body's own axes; this refreshes the world-space
    // inverse from it and the current rotation.
    m_Body->updateInertiaTensor();
    ApplyFactors();
}

void BulletActor::ApplyFactors()
{
    if (!m_Dynamic)
        return;
    // A frozen axis gets factor 0 and a free one 1, so freezing only position Y gives (1, 0, 1).
    // Bullet multiplies forces and impulses by these factors.
    m_Body->setLinearFactor(btVector3((m_Flags & kPhysicsBodyFreezePositionX) ? 0.0f : 1.0f, (m_Flags & kPhysicsBodyFreezePositionY) ? 0.0f : 1.0f,
                                      (m_Flags & kPhysicsBodyFreezePositionZ) ? 0.0f : 1.0f));
    m_Body->setAngularFactor(btVector3((m_Flags & kPhysicsBodyFreezeRotationX) ? 0.0f : 1.0f, (m_Flags & kPhysicsBodyFreezeRotationY) ? 0.0f : 1.0f,
                                       (m_Flags & kPhysicsBodyFreezeRotationZ) ? 0.0f : 1.0f));
}

void BulletActor::ApplyGravityFlag()
{
    if (!m_Dynamic)
        return;
    int flags = m_Body->getFlags();
    if ((m_Flags & kPhysicsBodyDisableGravity) != 0)
    {
        // The flag keeps later gravity changes of the world away from this body, and the explicit
        // zero removes what it has already been given. Both are needed.
        m_Body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    else
    {
        m_Body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(m_Scene.m_World->getGravity());
    }
}

void BulletActor::ApplyMaterial(const PhysicsMaterialDesc& material)
{
    // A Bullet body has one friction value for sliding, and it is taken from the dynamic friction.
    m_Body->setFriction(material.dynamicFriction);
    m_Body->setRestitution(material.restitution);
}

// Puts the body at the pose at once, unlike MoveGlobalPose, which waits for the next step.
void BulletActor::SetGlobalPose(const PhysicsPose& pose)
{
    if (Refuse(Finite(pose), "PhysicsActor::SetGlobalPose: the pose is not finite"))
        return;
    const btTransform t = ToBt(pose);
    m_Body->setWorldTransform(t);
    // The interpolation pose and the motion target move along. With an old target left behind, a
    // kinematic body would jump back to it on the next step.
    m_Body->setInterpolationWorldTransform(t);
    m_Motion.target = t;
    // A body put somewhere else is woken: asleep it would hang where it was put (a kinematic body
    // never sleeps, a static one has nothing to wake).
    if (m_Dynamic && (m_Flags & kPhysicsBodyKinematic) == 0)
        m_Body->activate(true);
    // Refreshes the body's broadphase box now, so that queries made before the next step look for
    // it in the new place.
    if (m_InWorld)
        m_Scene.m_World->updateSingleAabb(m_Body.get());
}

void BulletActor::SetGlobalPosition(const Vector3f& position)
{
    PhysicsPose pose = GetGlobalPose();
    pose.position = position;
    // Checked here as well as in SetGlobalPose, so the report names the call that was really made
    // and only one error is raised.
    if (Refuse(Finite(position), "PhysicsActor::SetGlobalPosition: the position is not finite"))
        return;
    SetGlobalPose(pose);
}

void BulletActor::SetGlobalOrientation(const Quaternionf& rotation)
{
    PhysicsPose pose = GetGlobalPose();
    pose.rotation = rotation;
    if (Refuse(Finite(rotation), "PhysicsActor::SetGlobalOrientation: the rotation is not finite"))
        return;
    SetGlobalPose(pose);
}

void BulletActor::MoveGlobalPose(const PhysicsPose& pose)
{
    if (RefuseStatic("PhysicsActor::MoveGlobalPose: the actor is static") || Refuse(Finite(pose), "PhysicsActor::MoveGlobalPose: the pose is not finite"))
        return;
    if ((m_Flags & kPhysicsBodyKinematic) == 0)
    {
        m_Scene.Report(kPhysicsErrorInvalidOperation, "PhysicsActor::MoveGlobalPose: the body is not kinematic");
        return;
    }
    // Only the target is stored. Bullet reads it from the motion state during the next step, so of
    // two moves made before that step the second one counts.
    m_Motion.target = ToBt(pose);
}

PhysicsShape* BulletActor::CreateShape(const PhysicsShapeDesc& desc)
{
    if (Refuse(Finite(desc.localPose), "PhysicsActor::CreateShape: the local pose is not finite"))
        return nullptr;
    auto shape = std::make_unique<BulletShape>(*this, desc);
    shape->m_LocalPose = ToBt(desc.localPose);
    // The new shape is passed along as storage: a triangle mesh leaves its copied points and
    // indices in it. A failure here returns before the actor has been changed.
    shape->m_Shape = MakeShape(desc, *shape, m_Scene.m_Kit.GetParameter(kPhysicsSkinWidth));
    if (shape->m_Shape == nullptr)
    {
        m_Scene.Report(kPhysicsErrorInvalidParameter, "PhysicsActor::CreateShape: the shape description is unusable");
        return nullptr;
    }
    // The vector holds owning pointers, so the pointer returned below stays good when more shapes
    // are added. It ends with ReleaseShape or with the actor.
    m_Shapes.push_back(std::move(shape));
    m_Scene.m_FilterChanged = true;
    Rebuild();
    return m_Shapes.back().get();
}

void BulletActor::ReleaseShape(PhysicsShape& shape)
{
    // Matched by address; a shape this actor does not hold is left alone without a report.
    auto it = std::find_if(m_Shapes.begin(), m_Shapes.end(), [&](const auto& held) { return held.get() == &shape; });
    if (it == m_Shapes.end())
        return;
    // Out of the compound first: the compound points at the shape.
    std::unique_ptr<BulletShape> gone = std::move(*it);
    m_Shapes.erase(it);
    Rebuild();
    // The shape is still alive during this call and is destroyed when gone leaves scope.
    m_Scene.ForgetShape(*gone);
}

void BulletActor::RaiseBodyFlag(uint32_t flags)
{
    if (RefuseStatic("PhysicsActor::RaiseBodyFlag: the actor is static"))
        return;
    const uint32_t before = m_Flags;
    m_Flags |= flags;
    // The exclusive or leaves only bits that really changed, so raising the kinematic flag a
    // second time keeps the body's velocity and its pending target.
    if (((before ^ m_Flags) & kPhysicsBodyKinematic) != 0)
    {
        // Must come before Rebuild: attaching the motion state moves the body to the target, which
        // may date from an earlier pose. With the current transform as target the body stays where
        // it is.
        m_Motion.target = m_Body->getWorldTransform();
        m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        Rebuild();
    }
    ApplyFactors();
    ApplyGravityFlag();
}

void BulletActor::ClearBodyFlag(uint32_t flags)
{
    if (RefuseStatic("PhysicsActor::ClearBodyFlag: the actor is static"))
        return;
    const uint32_t before = m_Flags;
    m_Flags &= ~flags;
    // Turning kinematic off needs no new target, because Rebuild detaches the motion state. The
    // body starts from rest with its stored mass.
    if (((before ^ m_Flags) & kPhysicsBodyKinematic) != 0)
    {
        m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        Rebuild();
        // After Rebuild, which has by then lifted the ban on sleeping; the body begins awake and
        // with its idle time reset.
        m_Body->activate(true);
    }
    ApplyFactors();
    ApplyGravityFlag();
}

void BulletActor::WakeUp(float wakeCounter)
{
    if (RefuseStatic("PhysicsActor::WakeUp: the actor is static"))
        return;
    m_Body->activate(true);
}

bool BulletActor::IsSleeping() const
{
    // A body that Bullet merely considers ready for sleep still counts as awake, and a static
    // actor is never reported as sleeping.
    return m_Dynamic && m_Body->getActivationState() == ISLAND_SLEEPING;
}

void BulletActor::SetLinearDamping(float damping)
{
    if (RefuseStatic("PhysicsActor::SetLinearDamping: the actor is static") || Refuse(Finite(damping) && damping >= 0.0f, "PhysicsActor::SetLinearDamping: the damping is negative or not finite"))
        return;
    // The kit's own number is stored, so SaveBodyDesc returns it unconverted. Bullet sets both
    // dampings in one call, hence the angular one is passed again.
    m_LinearDamping = damping;
    m_Body->setDamping(DampingToBt(m_LinearDamping), DampingToBt(m_AngularDamping));
}

void BulletActor::SetAngularDamping(float damping)
{
    if (RefuseStatic("PhysicsActor::SetAngularDamping: the actor is static") || Refuse(Finite(damping) && damping >= 0.0f, "PhysicsActor::SetAngularDamping: the damping is negative or not finite"))
        return;
    m_AngularDamping = damping;
    m_Body->setDamping(DampingToBt(m_LinearDamping), DampingToBt(m_AngularDamping));
}

void BulletActor::SetMass(float mass)
{
    if (RefuseStatic("PhysicsActor::SetMass: the actor is static") || Refuse(Finite(mass) && mass > 0.0f, "PhysicsActor::SetMass: the mass is not positive or not finite"))
        return;
    // The inertia is not scaled along with the mass. On a kinematic body the new mass is only
    // remembered until the flag is cleared.
    m_Mass = mass;
    ApplyMassProps();
}

void BulletActor::SetCMassLocalPosition(const Vector3f& position)
{
    if (RefuseStatic("PhysicsActor::SetCMassLocalPosition: the actor is static") || Refuse(Finite(position), "PhysicsActor::SetCMassLocalPosition: the position is not finite"))
        return;
    m_CMassLocal = position;
}

void BulletActor::SetMassSpaceInertiaTensor(const Vector3f& inertia)
{
    if (RefuseStatic("PhysicsActor::SetMassSpaceInertiaTensor: the actor is static") ||
        Refuse(Finite(inertia) && inertia.x >= 0.0f && inertia.y >= 0.0f && inertia.z >= 0.0f, "PhysicsActor::SetMassSpaceInertiaTensor: the inertia is negative or not finite"))
        return;
    // Zero is allowed per axis: Bullet then uses an inverse inertia of 0, and torques do not turn
    // the body about that axis.
    m_Inertia = inertia;
    ApplyMassProps();
}

void BulletActor::UpdateMassFromShapes(float density, float totalMass)
{
    if (RefuseStatic("PhysicsActor::UpdateMassFromShapes: the actor is static") ||
        Refuse(Finite(density) && Finite(totalMass) && density >= 0.0f && totalMass >= 0.0f && (density > 0.0f || totalMass > 0.0f),
               "PhysicsActor::UpdateMassFromShapes: density and total mass must be finite, not negative, and one of them positive"))
        return;
    // The total mass counts only when the density is 0; a positive density replaces it.
    float mass = totalMass;
    if (density > 0.0f)
    {
        btVector3 min, max;
        // The volume is that of the box around all shapes in the actor's own axes, not of the
        // shapes themselves. A sphere of radius 1 counts as 2 x 2 x 2 = 8, so density 3 gives mass
        // 24.
        m_Compound.getAabb(btTransform::getIdentity(), min, max);
        const btVector3 size = max - min;
        mass = density * size.x() * size.y() * size.z();
    }
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // One shape at the actor's origin gives its own inertia; several take the compound's box.
    if (m_Shapes.size() == 1 && m_Shapes[0]->m_LocalPose.getOrigin().isZero())
        m_Shapes[0]->m_Shape->calculateLocalInertia(mass, inertia);
    else if (!m_Shapes.empty())
        m_Compound.calculateLocalInertia(mass, inertia);
    // Stored on the actor before being applied, so that later Rebuild calls and kinematic changes
    // use the derived values.
    m_Mass = mass;
    m_Inertia = FromBt(inertia);
    m_CMassLocal = Vector3f(0.0f, 0.0f, 0.0f);
    ApplyMassProps();
}

void BulletActor::SetLinearVelocity(const Vector3f& velocity)
{
    if (RefuseStatic("PhysicsActor::SetLinearVelocity: the actor is static") || Refuse(Finite(velocity), "PhysicsActor::SetLinearVelocity: the velocity is not finite"))
        return;
    // A frozen axis keeps no velocity.
    m_Body->setLinearVelocity(ToBt(velocity) * m_Body->getLinearFactor());
    // Setting a velocity does not wake a Bullet body by itself; asleep it would keep the number
    // without moving.
    m_Body->activate(true);
}

void BulletActor::SetAngularVelocity(const Vector3f& velocity)
{
    if (RefuseStatic("PhysicsActor::SetAngularVelocity: the actor is static") || Refuse(Finite(velocity), "PhysicsActor::SetAngularVelocity: the velocity is not finite"))
        return;
    m_Body->setAngularVelocity(ToBt(velocity) * m_Body->getAngularFactor());
    m_Body->activate(true);
}

void BulletActor::AddForce(const Vector3f& force, PhysicsForceMode mode, bool wakeUp)
{
    if (RefuseStatic("PhysicsActor::AddForce: the actor is static") || Refuse(Finite(force), "PhysicsActor::AddForce: the force is not finite"))
        return;
    // A kinematic body follows its targets, so a force on it is dropped without an error.
    if ((m_Flags & kPhysicsBodyKinematic) != 0)
        return;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case kPhysicsForce:
        // Gathers until the next simulated step, where it acts over time; the impulse and velocity
        // modes below change the velocity at once.
        m_Body->applyCentralForce(f);
        break;
    case kPhysicsAcceleration:
        // Multiplying by the mass cancels the division Bullet makes: acceleration 3 on mass 2
        // becomes force 6, and 6 / 2 is 3 again.
        m_Body->applyCentralForce(f * m_Mass);
        break;
    case kPhysicsImpulse:
    case kPhysicsSmoothImpulse:
        // Divided by the mass: an impulse of 6 on mass 2 adds a velocity of 3.
        m_Body->applyCentralImpulse(f);
        break;
    case kPhysicsVelocityChange:
    case kPhysicsSmoothVelocityChange:
        // setLinearVelocity ignores the freeze factors, so they are applied by hand. The mass
        // plays no part in this mode.
        m_Body->setLinearVelocity(m_Body->getLinearVelocity() + f * m_Body->getLinearFactor());
        break;
    default:
        m_Scene.Report(kPhysicsErrorInvalidParameter, "PhysicsActor::AddForce: unknown force mode");
        return;
    }
    if (wakeUp)
        m_Body->activate(true);
}

PhysicsBodyDesc BulletActor::SaveBodyDesc() const
{
    PhysicsBodyDesc desc;
    // Mass and inertia come from the actor's fields, since Bullet holds zeros for a kinematic
    // body.
    desc.mass = m_Mass;
    desc.massSpaceInertia = m_Inertia;
    desc.linearVelocity = GetLinearVelocity();
    desc.angularVelocity = GetAngularVelocity();
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    desc.flags = m_Flags;
    desc.solverIterationCount = m_SolverIterations;
    return desc;
}

// ---- Scenes ----------------------------------------------------------------------------------

BulletScene::BulletScene(BulletKit& kit) : m_Kit(kit), m_Dispatcher(&m_Configuration)
{
    m_World = std::make_unique<btDiscreteDynamicsWorld>(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration);
    m_World->getPairCache()->setOverlapFilterCallback(&m_Filter);
    // The false argument places the callback after each internal substep, so contacts are tracked
    // per substep even when one Simulate call runs several. The lambda captures nothing, as Bullet
    // takes a plain function pointer, and finds the scene through the world's user info.
    m_World->setInternalTickCallback([](btDynamicsWorld* world, btScalar) { static_cast<BulletScene*>(world->getWorldUserInfo())->TrackContacts(); }, this, false);
    // Replaces Bullet's own default gravity, so nothing falls until SetGravity is called.
    m_World->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    // Material 0: the default every shape uses.
    m_Materials.push_back(PhysicsMaterialDesc());
    // Runs parallel to m_Materials: both vectors grow together and share their indices.
    m_MaterialUsed.push_back(true);
}

BulletScene::~BulletScene()
{
    // Joints go before the actors they refer to, and the world goes last because each dying actor
    // still takes its body out of it. Both loops rely on a release removing its entry from the
    // list.
    while (!m_Joints.empty())
        ReleaseJoint(*m_Joints.back());
    while (!m_Actors.empty())
        ReleaseActor(*m_Actors.back());
    m_World.reset();
}

void BulletScene::Report(int code, const char* message) const
{
    m_Kit.Report(code, message);
}

void BulletScene::SetGravity(const Vector3f& gravity)
{
    if (!Finite(gravity))
    {
        Report(kPhysicsErrorInvalidParameter, "PhysicsScene::SetGravity: the gravity is not finite");
        return;
    }
    m_World->setGravity(ToBt(gravity));
    // Bullet passes new world gravity only to bodies that are awake; this loop reaches the
    // sleeping ones too and keeps gravity-free bodies at zero.
    for (BulletActor* actor : m_Actors)
        actor->ApplyGravityFlag();
}

void BulletScene::SetTiming(float maxTimeStep, int maxIter, int method)
{
    // A refused call leaves the previous timing fully in place, since nothing is stored until all
    // three values pass.
    if (!Finite(maxTimeStep) || maxTimeStep <= 0.0f || maxIter < 1 || (method != 0 && method != 1))
    {
        Report(kPhysicsErrorInvalidParameter, "PhysicsScene::SetTiming: unusable timing");
        return;
    }
    m_MaxTimeStep = maxTimeStep;
    m_MaxIter = maxIter;
    m_TimingMethod = method;
}

int BulletScene::CreateMaterial(const PhysicsMaterialDesc& desc)
{
    // The first released slot is used again before the table grows: with 1, 2 and 3 made and 2
    // released, the next material gets 2. The search starts at 1, as slot 0 belongs to the
    // default.
    for (size_t i = 1; i < m_Materials.size(); ++i)
    {
        if (!m_MaterialUsed[i])
        {
            m_Materials[i] = desc;
            m_MaterialUsed[i] = true;
            return static_cast<int>(i);
        }
    }
    m_Materials.push_back(desc);
    m_MaterialUsed.push_back(true);
    return static_cast<int>(m_Materials.size() - 1);
}

bool BulletScene::SetMaterial(int index, const PhysicsMaterialDesc& desc)
{
    if (index < 0 || index >= static_cast<int>(m_Materials.size()) || !m_MaterialUsed[index] || !Finite(desc.dynamicFriction) ||
        !Finite(desc.staticFriction) || !Finite(desc.restitution))
    {
        Report(kPhysicsErrorInvalidParameter, "PhysicsScene::SetMaterial: no such material, or numbers not finite");
        return false;
    }
    m_Materials[index] = desc;
    // Bodies take their friction and restitution from material 0, so only a change to that one has
    // to be passed on to the actors.
    if (index == 0)
        for (BulletActor* actor : m_Actors)
            actor->ApplyMaterial(desc);
    return true;
}

bool BulletScene::GetMaterial(int index, PhysicsMaterialDesc& desc) const
{
    if (index < 0 || index >= static_cast<int>(m_Materials.size()) || !m_MaterialUsed[index])
        return false;
    desc = m_Materials[index];
    return true;
}

void BulletScene::ReleaseMaterial(int index)
{
    // The slot is marked free rather than erased, which keeps the indices of the other materials
    // valid. Index 0 and indices out of range are ignored.
    if (index > 0 && index < static_cast<int>(m_Materials.size()))
        m_MaterialUsed[index] = false;
}

int BulletScene::GetMaterialCount() const
{
    // Includes the default, so a new scene answers 1.
    return static_cast<int>(std::count(m_MaterialUsed.begin(), m_MaterialUsed.end(), true));
}

void BulletScene::SetGroupCollisionFlag(int a, int b, bool collide)
{
    a &= 31;
    b &= 31;
    if (collide)
    {
        // Both rows are written so that the table stays symmetric: for groups 2 and 5, row 2 gets
        // bit 5 (32) and row 5 gets bit 2 (4).
        m_Filter.rows[a] |= 1u << b;
        m_Filter.rows[b] |= 1u << a;
    }
    else
    {
        m_Filter.rows[a] &= ~(1u << b);
        m_Filter.rows[b] &= ~(1u << a);
    }
    m_FilterChanged = true;
}

void BulletScene::SetActorGroupPairFlags(int a, int b, uint32_t flags)
{
    // Stored in both orders, so a lookup need not care which group comes first.
    m_PairFlags[a & 31][b & 31] = flags;
    m_PairFlags[b & 31][a & 31] = flags;
}

PhysicsActor* BulletScene::CreateActor(const PhysicsActorDesc& desc)
{
    if (!Finite(desc.pose))
    {
        Report(kPhysicsErrorInvalidParameter, "PhysicsScene::CreateActor: the pose is not finite");
        return nullptr;
    }
    if (desc.body != nullptr)
    {
        const PhysicsBodyDesc& body = *desc.body;
        // The numbers are checked before the actor exists, because its constructor has no way to
        // refuse. A mass of 0 passes here, though SetMass would not take it.
        if (!Finite(body.mass) || body.mass < 0.0f || !Finite(body.massSpaceInertia) || !Finite(body.linearVelocity) ||
            !Finite(body.angularVelocity) || !Finite(body.linearDamping) || !Finite(body.angularDamping))
        {
            Report(kPhysicsErrorInvalidParameter, "PhysicsScene::CreateActor: the body description has numbers that are negative or not finite");
            return nullptr;
        }
    }
    // The constructor already puts the body into the world. The scene owns the actor until
    // ReleaseActor or its own end.
    BulletActor* actor = new BulletActor(*this, desc);
    m_Actors.push_back(actor);
    return actor;
}

void BulletScene::ReleaseActor(PhysicsActor& actor)
{
    auto it = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (it == m_Actors.end())
        return;
    m_Actors.erase(it);
    // The cast holds because the address was found among this scene's own actors. The joint loop
    // below runs from the back, so removing an entry does not shift those still to be looked at.
    BulletActor& gone = static_cast<BulletActor&>(actor);
    // Joints on the actor go with it.
    for (size_t i = m_Joints.size(); i-- > 0;)
        if (m_Joints[i]->m_Actors[0] == &gone || m_Joints[i]->m_Actors[1] == &gone)
            ReleaseJoint(*m_Joints[i]);
    // Done while the actor still exists; after the delete its address must not remain in the
    // scene's records.
    ForgetActor(gone);
    delete &gone;
}

void BulletScene::Simulate(float elapsed)
{
    if (!Finite(elapsed) || elapsed < 0.0f)
    {
        Report(kPhysicsErrorInvalidParameter, "PhysicsScene::Simulate: the elapsed time is negative or not finite");
        return;
    }
    // Several group changes between two steps set the same flag and are dealt with together here.
    if (m_FilterChanged)
    {
        // Pairs the filter now refuses (or allows) are found again.
        for (BulletActor* actor : m_Actors)
            if (actor->m_InWorld && actor->m_Body->getBroadphaseHandle() != nullptr)
                m_Broadphase.getOverlappingPairCache()->cleanProxyFromPairs(actor->m_Body->getBroadphaseHandle(), &m_Dispatcher);
        m_FilterChanged = false;
    }
    // Zero time refreshes the bounds and takes no step: velocities, contacts and kinematic targets
    // wait for a call with real time.
    if (elapsed <= 0.0f)
    {
        m_World->updateAabbs();
        return;
    }
    m_ReportedElapsed += elapsed;
    // With method 1, zero substeps makes Bullet take a single step of the whole elapsed time.
    // Otherwise it takes fixed steps: with a step of 0.02 and a limit of 8, 0.05 runs two steps
    // and carries 0.01 over, while 0.5 would need 25, runs 8 and loses the rest.
    if (m_TimingMethod == 1)
        m_World->stepSimulation(elapsed, 0, elapsed);
    else
        m_World->stepSimulation(elapsed, m_MaxIter, m_MaxTimeStep);
    // The limit is applied once after all substeps, so within a call a body may spin faster. A
    // parameter of 0 or less turns it off.
    const float maxAngular = m_Kit.GetParameter(kPhysicsMaxAngularVelocity);
    if (maxAngular > 0.0f)
    {
        for (BulletActor* actor : m_Actors)
        {
            if (!actor->m_Dynamic)
                continue;
            const btVector3 w = actor->m_Body->getAngularVelocity();
            const btScalar length = w.length();
            // Scaling the whole vector keeps the axis of rotation: with a limit of 7, (0, 14, 0)
            // is halved to (0, 7, 0).
            if (length > maxAngular)
                actor->m_Body->setAngularVelocity(w * (maxAngular / length));
        }
    }
}
} // namespace PhysicsKitBullet

using namespace PhysicsKitBullet;

PhysicsKit* CreatePhysicsKit(PhysicsAllocator* allocator, PhysicsErrorStream* errorStream)
{
    // Tested before the allocator is looked at, so a call made to fail leaves no allocator
    // installed.
    if (s_CreationFails)
        return nullptr;
    // The first allocator stays for the process: blocks Bullet holds must go back where they came from.
    if (allocator != nullptr && s_Allocator == nullptr)
    {
        // Assigned before the hooks go in, as they use it from the first allocation on. Allocators
        // given by later calls are ignored.
        s_Allocator = allocator;
        btAlignedAllocSetCustomAligned(&AlignedAllocate, &AlignedFree);
        btAlignedAllocSetCustom(&PlainAllocate, &AlignedFree);
    }
    return new BulletKit(errorStream);
}

void ReleasePhysicsKit(PhysicsKit* kit)
{
    // The allocator and Bullet's hooks stay installed after this, so the allocator has to outlive
    // the kit. A null kit is harmless to delete.
    delete kit;
}

void SetPhysicsKitCreationFails(bool fails)
{
    // Holds for every later CreatePhysicsKit call until it is set back to false; kits that already
    // exist are not affected.
    s_CreationFails = fails;
}
