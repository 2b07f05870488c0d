// The kit's simulation over Bullet. One btDiscreteDynamicsWorld per scene; every actor is one
// btRigidBody (mass 0 for a static one) whose collision shape is a compound of the actor's
// shapes, or a shared empty shape while it has none (an empty compound has no bounds, which
// Bullet would take for an overflow). Shape groups filter pairs in one overlap callback per
// world: a pair collides when some group of one actor's shapes may touch some group of the
// other's. An actor whose shapes are all triggers gets no contact response.
//
// Sections: Shapes, Actors, Scenes, Reports (contact and trigger pairs tracked after every
// internal step, joints that break, all handed out from FetchResults), Raycasts.
#include "Platform/PhysX/PhysicsKitScene.h"

#include "Platform/PhysX/PhysicsKit.h"

#include <btBulletDynamicsCommon.h>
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
PhysicsAllocator* s_Allocator = nullptr;
bool s_CreationFails = false;

void* AlignedAllocate(size_t size, int alignment)
{
    return s_Allocator->Allocate(size, alignment);
}
void AlignedFree(void* memory)
{
    s_Allocator->Free(memory);
}
void* PlainAllocate(size_t size)
{
    return s_Allocator->Allocate(size, 16);
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vector3f& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const Quaternionf& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }
bool Finite(const PhysicsPose& p) { return Finite(p.position) && Finite(p.rotation); }

btVector3 ToBt(const Vector3f& v) { return btVector3(v.x, v.y, v.z); }
Vector3f FromBt(const btVector3& v) { return Vector3f(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const Quaternionf& q)
{
    btQuaternion r(q.x, q.y, q.z, q.w);
    const btScalar length = r.length();
    return length > btScalar(1e-6) ? r / length : btQuaternion::getIdentity();
}
Quaternionf FromBt(const btQuaternion& q) { return Quaternionf(q.x(), q.y(), q.z(), q.w()); }
btTransform ToBt(const PhysicsPose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
PhysicsPose FromBt(const btTransform& t)
{
    PhysicsPose p;
    p.position = FromBt(t.getOrigin());
    p.rotation = FromBt(t.getRotation());
    return p;
}

// The kit's damping is a rate (v' = -d v); Bullet's a fraction lost per second.
btScalar DampingToBt(float rate) { return btScalar(1.0) - std::exp(-std::max(0.0f, rate)); }

class BulletKit;
class BulletScene;
class BulletActor;

// Kinematic targets: Bullet reads a kinematic body's next pose from its motion state.
struct TargetMotionState : btMotionState
{
    btTransform target = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = target; }
    void setWorldTransform(const btTransform&) override {}
};

class BulletShape final : public PhysicsShape
{
public:
    BulletShape(BulletActor& actor, const PhysicsShapeDesc& desc) : m_Actor(actor), m_Type(desc.type), m_Group(desc.group & 31), m_Trigger(desc.trigger), m_UserData(desc.userData) {}
    ~BulletShape() override = default;

    PhysicsActor& GetActor() override;
    PhysicsShapeType GetType() const override { return m_Type; }
    int GetGroup() const override { return m_Group; }
    void SetGroup(int group) override;
    bool IsTrigger() const override { return m_Trigger; }
    void* GetUserData() const override { return m_UserData; }
    void SetUserData(void* data) override { m_UserData = data; }
    PhysicsBounds GetWorldBounds() const override;
    bool Raycast(const PhysicsRay& ray, float maxDistance, uint32_t hintFlags, PhysicsRaycastHit& hit) const override;
    float GetCapsuleHeight() const override;
    void SetCapsuleHeight(float height) override;
    float GetCapsuleRadius() const override;
    btTransform WorldTransform() const;

    BulletActor& m_Actor;
    PhysicsShapeType m_Type;
    int m_Group;
    bool m_Trigger;
    void* m_UserData;
    btTransform m_LocalPose = btTransform::getIdentity();
    std::unique_ptr<btCollisionShape> m_Shape;
    // Mesh storage the Bullet shapes point into.
    std::vector<btScalar> m_Points;
    std::vector<int> m_Indices;
    std::unique_ptr<btTriangleIndexVertexArray> m_MeshInterface;
    Vector3f m_MeshScale = Vector3f(1.0f, 1.0f, 1.0f);
};

class BulletActor final : public PhysicsActor
{
public:
    BulletActor(BulletScene& scene, const PhysicsActorDesc& desc);
    ~BulletActor() override;

    PhysicsScene& GetScene() override;
    void* GetUserData() const override { return m_UserData; }
    bool IsDynamic() const override { return m_Dynamic; }

    PhysicsPose GetGlobalPose() const override { return FromBt(m_Body->getWorldTransform()); }
    void SetGlobalPose(const PhysicsPose& pose) override;
    void SetGlobalPosition(const Vector3f& position) override;
    void SetGlobalOrientation(const Quaternionf& rotation) override;
    void MoveGlobalPose(const PhysicsPose& pose) override;

    PhysicsShape* CreateShape(const PhysicsShapeDesc& desc) override;
    void ReleaseShape(PhysicsShape& shape) override;
    int GetShapeCount() const override { return static_cast<int>(m_Shapes.size()); }
    PhysicsShape* GetShape(int index) override { return index >= 0 && index < GetShapeCount() ? m_Shapes[index].get() : nullptr; }

    void SetGroup(int group) override { m_ActorGroup = group & 31; }
    int GetGroup() const override { return m_ActorGroup; }

    void RaiseBodyFlag(uint32_t flags) override;
    void ClearBodyFlag(uint32_t flags) override;
    uint32_t ReadBodyFlags() const override { return m_Flags; }
    void WakeUp(float wakeCounter) override;
    bool IsSleeping() const override;
    void SetLinearDamping(float damping) override;
    float GetLinearDamping() const override { return m_LinearDamping; }
    void SetAngularDamping(float damping) override;
    float GetAngularDamping() const override { return m_AngularDamping; }
    void SetMass(float mass) override;
    float GetMass() const override { return m_Mass; }
    void SetCMassLocalPosition(const Vector3f& position) override;
    Vector3f GetCMassLocalPosition() const override { return m_CMassLocal; }
    void SetMassSpaceInertiaTensor(const Vector3f& inertia) override;
    Vector3f GetMassSpaceInertiaTensor() const override { return m_Inertia; }
    void UpdateMassFromShapes(float density, float totalMass) override;
    void SetLinearVelocity(const Vector3f& velocity) override;
    Vector3f GetLinearVelocity() const override { return FromBt(m_Body->getLinearVelocity()); }
    void SetAngularVelocity(const Vector3f& velocity) override;
    Vector3f GetAngularVelocity() const override { return FromBt(m_Body->getAngularVelocity()); }
    void AddForce(const Vector3f& force, PhysicsForceMode mode, bool wakeUp) override;
    void SetSolverIterationCount(int count) override { m_SolverIterations = std::clamp(count, 1, 255); }
    PhysicsBodyDesc SaveBodyDesc() const override;

    // The groups of the actor's shapes, one bit each.
    uint32_t GroupBits() const;
    void Rebuild();           // shape, response and world membership after a change of shapes
    void ApplyMassProps();    // Bullet's mass and inertia from the kit's (0 while kinematic)
    void ApplyFactors();
    void ApplyGravityFlag();
    void ApplyMaterial(const PhysicsMaterialDesc& material);
    bool RefuseStatic(const char* call) const;
    bool Refuse(bool ok, const char* call) const;

    // The shape of a contact point's index: a compound names its child, else the only shape.
    BulletShape* ShapeOfIndex(int index) const;
    bool IsTriggerActor() const;

    BulletScene& m_Scene;
    uint64_t m_Serial;   // creation order: pairs are kept and reported in a stable order
    void* m_UserData;
    bool m_Dynamic;
    bool m_InWorld = false;
    int m_ActorGroup = 0;
    uint32_t m_Flags = 0;
    float m_Mass = 0.0f;
    Vector3f m_Inertia = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_CMassLocal = Vector3f(0.0f, 0.0f, 0.0f);
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    int m_SolverIterations = 4;
    TargetMotionState m_Motion;
    btCompoundShape m_Compound;
    std::unique_ptr<btRigidBody> m_Body;
    std::vector<std::unique_ptr<BulletShape>> m_Shapes;
};

// Group pairs: bit b of row a set while shapes of groups a and b may touch.
struct GroupFilter : btOverlapFilterCallback
{
    uint32_t rows[32];
    GroupFilter() { std::fill(std::begin(rows), std::end(rows), 0xFFFFFFFFu); }

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const btCollisionObject* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const btCollisionObject* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
            return false;
        const BulletActor* actorA = static_cast<const BulletActor*>(a->getUserPointer());
        const BulletActor* actorB = static_cast<const BulletActor*>(b->getUserPointer());
        if (actorA == nullptr || actorB == nullptr)
            return true;
        const uint32_t groupsA = actorA->GroupBits();
        const uint32_t groupsB = actorB->GroupBits();
        for (uint32_t bits = groupsA; bits != 0; bits &= bits - 1)
            if ((rows[__builtin_ctz(bits)] & groupsB) != 0)
                return true;
        return false;
    }
};

class BulletScene final : public PhysicsScene
{
public:
    explicit BulletScene(BulletKit& kit);
    ~BulletScene() override;

    void SetGravity(const Vector3f& gravity) override;
    Vector3f GetGravity() const override { return FromBt(m_World->getGravity()); }
    void SetTiming(float maxTimeStep, int maxIter, int method) override;

    int CreateMaterial(const PhysicsMaterialDesc& desc) override;
    bool SetMaterial(int index, const PhysicsMaterialDesc& desc) override;
    bool GetMaterial(int index, PhysicsMaterialDesc& desc) const override;
    void ReleaseMaterial(int index) override;
    int GetMaterialCount() const override;

    void SetGroupCollisionFlag(int a, int b, bool collide) override;
    bool GetGroupCollisionFlag(int a, int b) const override { return (m_Filter.rows[a & 31] >> (b & 31) & 1u) != 0; }
    void SetActorGroupPairFlags(int a, int b, uint32_t flags) override;
    uint32_t GetActorGroupPairFlags(int a, int b) const override { return m_PairFlags[a & 31][b & 31]; }

    PhysicsActor* CreateActor(const PhysicsActorDesc& desc) override;
    void ReleaseActor(PhysicsActor& actor) override;
    int GetActorCount() const override { return static_cast<int>(m_Actors.size()); }
    int GetJointCount() const override { return static_cast<int>(m_Joints.size()); }
    int GetClothCount() const override { return 0; }

    void SetUserTriggerReport(PhysicsTriggerReport* report) override { m_TriggerReport = report; }
    PhysicsTriggerReport* GetUserTriggerReport() const override { return m_TriggerReport; }
    void SetUserContactReport(PhysicsContactReport* report) override { m_ContactReport = report; }
    PhysicsContactReport* GetUserContactReport() const override { return m_ContactReport; }
    void SetUserNotify(PhysicsUserNotify* notify) override { m_Notify = notify; }
    PhysicsUserNotify* GetUserNotify() const override { return m_Notify; }

    PhysicsJoint* CreateFixedJoint(const PhysicsFixedJointDesc& desc) override;
    void ReleaseJoint(PhysicsJoint& joint) override;

    bool RaycastClosestShape(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance, PhysicsRaycastHit& hit) const override;
    bool RaycastAnyShape(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance) const override;
    int OverlapAABBShapes(const PhysicsBounds& bounds, int kind, uint32_t groupMask, PhysicsShape** shapes, int capacity) const override;
    uint64_t GetShapeRaycastCount() const override { return m_ShapeRaycasts.load(std::memory_order_relaxed); }

    void Simulate(float elapsed) override;
    void FlushStream() override {}
    void FetchResults() override;
    void FlushCaches() override {}

    void Report(int code, const char* message) const;
    // Reports
    void TrackContacts();
    void ForgetActor(const BulletActor& actor);
    void ForgetShape(const BulletShape& shape);
    bool CastRay(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance, bool any, PhysicsRaycastHit* hit) const;

    BulletKit& m_Kit;
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    btEmptyShape m_EmptyShape;
    GroupFilter m_Filter;
    bool m_FilterChanged = false;
    uint32_t m_PairFlags[32][32] = {};
    float m_MaxTimeStep = 1.0f / 60.0f;
    int m_MaxIter = 8;
    int m_TimingMethod = 0;
    std::vector<PhysicsMaterialDesc> m_Materials;
    std::vector<bool> m_MaterialUsed;
    std::vector<BulletActor*> m_Actors;
    uint64_t m_NextSerial = 1;

    // ---- Reports: filled after each internal step, handed out (and cleared) by FetchResults.
    struct StreamPair
    {
        BulletShape* shapes[2];
        std::vector<PhysicsContactPatch> patches;
    };
    struct TrackedPair
    {
        BulletActor* actors[2];        // the lower serial first
        bool trigger = false;          // one actor is all triggers: overlap reports, no contacts
        bool touching = false;
        bool seen = false;             // in the internal step just done
        uint32_t events = 0;           // contact events since the last fetch
        bool entered = false, left = false;   // trigger changes since the last fetch
        BulletShape* triggerShape = nullptr;
        BulletShape* otherShape = nullptr;
        btVector3 normalImpulse = btVector3(0, 0, 0);
        btVector3 frictionImpulse = btVector3(0, 0, 0);
        std::vector<StreamPair> stream;   // of the last internal step that touched
    };
    std::map<std::pair<uint64_t, uint64_t>, TrackedPair> m_Pairs;
    float m_ReportedElapsed = 0.0f;
    int m_TicksSinceFetch = 0;   // internal steps since the last fetch: none, nothing to report
    PhysicsTriggerReport* m_TriggerReport = nullptr;
    PhysicsContactReport* m_ContactReport = nullptr;
    PhysicsUserNotify* m_Notify = nullptr;
    std::vector<class BulletJoint*> m_Joints;
    mutable std::atomic<uint64_t> m_ShapeRaycasts {0};
};

class BulletJoint final : public PhysicsJoint
{
public:
    void* GetUserData() const override { return m_UserData; }
    void SetUserData(void* data) override { m_UserData = data; }

    void* m_UserData = nullptr;
    std::unique_ptr<btFixedConstraint> m_Constraint;
    BulletActor* m_Actors[2] = {nullptr, nullptr};
    bool m_Broken = false;       // disabled by Bullet in a step
    bool m_Reported = false;
    float m_BreakImpulse = 0.0f;
};

class BulletKit final : public PhysicsKit
{
public:
    explicit BulletKit(PhysicsErrorStream* errors) : m_Errors(errors)
    {
        std::fill(std::begin(m_Parameters), std::end(m_Parameters), 0.0f);
        m_Parameters[kPhysicsSkinWidth] = 0.025f;
        m_Parameters[kPhysicsDefaultSleepLinVelSquared] = 0.15f * 0.15f;
        m_Parameters[kPhysicsDefaultSleepAngVelSquared] = 0.14f * 0.14f;
        m_Parameters[kPhysicsBounceThreshold] = -2.0f;
        m_Parameters[kPhysicsMaxAngularVelocity] = 7.0f;
    }
    ~BulletKit() override
    {
        while (!m_Scenes.empty())
            ReleaseScene(*m_Scenes.back());
    }
    void SetParameter(int parameter, float value) override
    {
        if (parameter <= 0 || parameter >= kPhysicsParameterCount || !Finite(value))
        {
            Report(kPhysicsErrorInvalidParameter, "PhysicsKit::SetParameter: unknown parameter or value not finite");
            return;
        }
        m_Parameters[parameter] = value;
    }
    float GetParameter(int parameter) const override
    {
        return parameter > 0 && parameter < kPhysicsParameterCount ? m_Parameters[parameter] : 0.0f;
    }
    PhysicsScene* CreateScene() override
    {
        m_Scenes.push_back(new BulletScene(*this));
        return m_Scenes.back();
    }
    void ReleaseScene(PhysicsScene& scene) override
    {
        auto it = std::find(m_Scenes.begin(), m_Scenes.end(), &scene);
        if (it == m_Scenes.end())
            return;
        m_Scenes.erase(it);
        delete &scene;
    }
    PhysicsErrorStream* GetErrorStream() const override { return m_Errors; }
    void Report(int code, const char* message) const
    {
        if (m_Errors != nullptr)
            m_Errors->ReportError(code, message, __FILE__, __LINE__);
    }

    PhysicsErrorStream* m_Errors;
    float m_Parameters[kPhysicsParameterCount];
    std::vector<PhysicsScene*> m_Scenes;
};

// ---- Shapes ----------------------------------------------------------------------------------

PhysicsActor& BulletShape::GetActor() { return m_Actor; }

void BulletShape::SetGroup(int group)
{
    m_Group = group & 31;
    m_Actor.m_Scene.m_FilterChanged = true;
}

PhysicsBounds BulletShape::GetWorldBounds() const
{
    btVector3 min, max;
    m_Shape->getAabb(WorldTransform(), min, max);
    return PhysicsBounds {FromBt(min), FromBt(max)};
}

float BulletShape::GetCapsuleHeight() const
{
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
    m_Shape = std::make_unique<btCapsuleShape>(radius, height);
    m_Actor.Rebuild();
}

// The Bullet shape of a description; null when the description is unusable.
std::unique_ptr<btCollisionShape> MakeShape(const PhysicsShapeDesc& desc, BulletShape& storage, float margin)
{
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
        for (const Vector3f& p : desc.triangleMesh->GetPoints())
        {
            storage.m_Points.push_back(p.x);
            storage.m_Points.push_back(p.y);
            storage.m_Points.push_back(p.z);
        }
        for (uint32_t index : desc.triangleMesh->GetTriangles())
            storage.m_Indices.push_back(static_cast<int>(index));
        storage.m_MeshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(storage.m_Indices.size() / 3), storage.m_Indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(storage.m_Points.size() / 3), storage.m_Points.data(), static_cast<int>(3 * sizeof(btScalar)));
        storage.m_MeshScale = desc.meshScale;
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
    m_Motion.target = ToBt(desc.pose);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, &m_Motion, &scene.m_EmptyShape);
    m_Body = std::make_unique<btRigidBody>(info);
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
        m_SolverIterations = std::clamp(body.solverIterationCount, 1, 255);
        m_Body->setDamping(DampingToBt(m_LinearDamping), DampingToBt(m_AngularDamping));
        const float linearSleep = std::sqrt(std::max(0.0f, scene.m_Kit.GetParameter(kPhysicsDefaultSleepLinVelSquared)));
        const float angularSleep = std::sqrt(std::max(0.0f, scene.m_Kit.GetParameter(kPhysicsDefaultSleepAngVelSquared)));
        m_Body->setSleepingThresholds(linearSleep, angularSleep);
        ApplyMassProps();
        m_Body->setLinearVelocity(ToBt(body.linearVelocity));
        m_Body->setAngularVelocity(ToBt(body.angularVelocity));
        ApplyFactors();
    }
    PhysicsMaterialDesc material;
    if (scene.GetMaterial(0, material))
        ApplyMaterial(material);
    Rebuild();
}

BulletActor::~BulletActor()
{
    if (m_InWorld)
        m_Scene.m_World->removeRigidBody(m_Body.get());
    m_Body.reset();
    m_Shapes.clear();
}

PhysicsScene& BulletActor::GetScene() { return m_Scene; }

bool BulletActor::Refuse(bool ok, const char* call) const
{
    if (!ok)
        m_Scene.Report(kPhysicsErrorInvalidParameter, call);
    return !ok;
}

bool BulletActor::RefuseStatic(const char* call) const
{
    if (!m_Dynamic)
        m_Scene.Report(kPhysicsErrorInvalidOperation, call);
    return !m_Dynamic;
}

uint32_t BulletActor::GroupBits() const
{
    uint32_t bits = 0;
    for (const auto& shape : m_Shapes)
        bits |= 1u << shape->m_Group;
    return bits != 0 ? bits : 1u;
}

void BulletActor::Rebuild()
{
    if (m_InWorld)
        m_Scene.m_World->removeRigidBody(m_Body.get());
    while (m_Compound.getNumChildShapes() > 0)
        m_Compound.removeChildShapeByIndex(m_Compound.getNumChildShapes() - 1);
    bool allTriggers = !m_Shapes.empty();
    for (const auto& shape : m_Shapes)
    {
        m_Compound.addChildShape(shape->m_LocalPose, shape->m_Shape.get());
        allTriggers = allTriggers && shape->m_Trigger;
    }
    // One shape at the actor's origin collides as itself: a compound of one child would only add
    // a level to every contact test.
    btCollisionShape* shape = &m_Compound;
    if (m_Shapes.empty())
        shape = &m_Scene.m_EmptyShape;
    else if (m_Shapes.size() == 1 && m_Shapes[0]->m_LocalPose.getOrigin().isZero() && m_Shapes[0]->m_LocalPose.getRotation() == btQuaternion::getIdentity())
        shape = m_Shapes[0]->m_Shape.get();
    m_Body->setCollisionShape(shape);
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
    if (m_Dynamic && (m_Flags & kPhysicsBodyKinematic) != 0)
        m_Body->setActivationState(DISABLE_DEACTIVATION);
    else if (m_Body->getActivationState() == DISABLE_DEACTIVATION)
        m_Body->forceActivationState(ACTIVE_TAG);
    ApplyMassProps();
    m_Scene.m_World->addRigidBody(m_Body.get());
    m_InWorld = true;
    ApplyGravityFlag();
}

void BulletActor::ApplyMassProps()
{
    if (!m_Dynamic)
        return;
    if ((m_Flags & kPhysicsBodyKinematic) != 0)
        m_Body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    else
        m_Body->setMassProps(m_Mass, ToBt(m_Inertia));
    m_Body->updateInertiaTensor();
    ApplyFactors();
}

void BulletActor::ApplyFactors()
{
    if (!m_Dynamic)
        return;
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
    m_Body->setFriction(material.dynamicFriction);
    m_Body->setRestitution(material.restitution);
}

void BulletActor::SetGlobalPose(const PhysicsPose& pose)
{
    if (Refuse(Finite(pose), "PhysicsActor::SetGlobalPose: the pose is not finite"))
        return;
    const btTransform t = ToBt(pose);
    m_Body->setWorldTransform(t);
    m_Body->setInterpolationWorldTransform(t);
    m_Motion.target = t;
    // A body put somewhere else is woken: asleep it would hang where it was put (a kinematic body
    // never sleeps, a static one has nothing to wake).
    if (m_Dynamic && (m_Flags & kPhysicsBodyKinematic) == 0)
        m_Body->activate(true);
    if (m_InWorld)
        m_Scene.m_World->updateSingleAabb(m_Body.get());
}

void BulletActor::SetGlobalPosition(const Vector3f& position)
{
    PhysicsPose pose = GetGlobalPose();
    pose.position = position;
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
    m_Motion.target = ToBt(pose);
}

PhysicsShape* BulletActor::CreateShape(const PhysicsShapeDesc& desc)
{
    if (Refuse(Finite(desc.localPose), "PhysicsActor::CreateShape: the local pose is not finite"))
        return nullptr;
    auto shape = std::make_unique<BulletShape>(*this, desc);
    shape->m_LocalPose = ToBt(desc.localPose);
    shape->m_Shape = MakeShape(desc, *shape, m_Scene.m_Kit.GetParameter(kPhysicsSkinWidth));
    if (shape->m_Shape == nullptr)
    {
        m_Scene.Report(kPhysicsErrorInvalidParameter, "PhysicsActor::CreateShape: the shape description is unusable");
        return nullptr;
    }
    m_Shapes.push_back(std::move(shape));
    m_Scene.m_FilterChanged = true;
    Rebuild();
    return m_Shapes.back().get();
}

void BulletActor::ReleaseShape(PhysicsShape& shape)
{
    auto it = std::find_if(m_Shapes.begin(), m_Shapes.end(), [&](const auto& held) { return held.get() == &shape; });
    if (it == m_Shapes.end())
        return;
    // Out of the compound first: the compound points at the shape.
    std::unique_ptr<BulletShape> gone = std::move(*it);
    m_Shapes.erase(it);
    Rebuild();
    m_Scene.ForgetShape(*gone);
}

void BulletActor::RaiseBodyFlag(uint32_t flags)
{
    if (RefuseStatic("PhysicsActor::RaiseBodyFlag: the actor is static"))
        return;
    const uint32_t before = m_Flags;
    m_Flags |= flags;
    if (((before ^ m_Flags) & kPhysicsBodyKinematic) != 0)
    {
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
    if (((before ^ m_Flags) & kPhysicsBodyKinematic) != 0)
    {
        m_Body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        m_Body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
        Rebuild();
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
    return m_Dynamic && m_Body->getActivationState() == ISLAND_SLEEPING;
}

void BulletActor::SetLinearDamping(float damping)
{
    if (RefuseStatic("PhysicsActor::SetLinearDamping: the actor is static") || Refuse(Finite(damping) && damping >= 0.0f, "PhysicsActor::SetLinearDamping: the damping is negative or not finite"))
        return;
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
    m_Inertia = inertia;
    ApplyMassProps();
}

void BulletActor::UpdateMassFromShapes(float density, float totalMass)
{
    if (RefuseStatic("PhysicsActor::UpdateMassFromShapes: the actor is static") ||
        Refuse(Finite(density) && Finite(totalMass) && density >= 0.0f && totalMass >= 0.0f && (density > 0.0f || totalMass > 0.0f),
               "PhysicsActor::UpdateMassFromShapes: density and total mass must be finite, not negative, and one of them positive"))
        return;
    float mass = totalMass;
    if (density > 0.0f)
    {
        btVector3 min, max;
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
    if ((m_Flags & kPhysicsBodyKinematic) != 0)
        return;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case kPhysicsForce:
        m_Body->applyCentralForce(f);
        break;
    case kPhysicsAcceleration:
        m_Body->applyCentralForce(f * m_Mass);
        break;
    case kPhysicsImpulse:
    case kPhysicsSmoothImpulse:
        m_Body->applyCentralImpulse(f);
        break;
    case kPhysicsVelocityChange:
    case kPhysicsSmoothVelocityChange:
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
    m_World->setInternalTickCallback([](btDynamicsWorld* world, btScalar) { static_cast<BulletScene*>(world->getWorldUserInfo())->TrackContacts(); }, this, false);
    m_World->setGravity(btVector3(0.0f, 0.0f, 0.0f));
    // Material 0: the default every shape uses.
    m_Materials.push_back(PhysicsMaterialDesc());
    m_MaterialUsed.push_back(true);
}

BulletScene::~BulletScene()
{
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
    for (BulletActor* actor : m_Actors)
        actor->ApplyGravityFlag();
}

void BulletScene::SetTiming(float maxTimeStep, int maxIter, int method)
{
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
    if (index > 0 && index < static_cast<int>(m_Materials.size()))
        m_MaterialUsed[index] = false;
}

int BulletScene::GetMaterialCount() const
{
    return static_cast<int>(std::count(m_MaterialUsed.begin(), m_MaterialUsed.end(), true));
}

void BulletScene::SetGroupCollisionFlag(int a, int b, bool collide)
{
    a &= 31;
    b &= 31;
    if (collide)
    {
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
        if (!Finite(body.mass) || body.mass < 0.0f || !Finite(body.massSpaceInertia) || !Finite(body.linearVelocity) ||
            !Finite(body.angularVelocity) || !Finite(body.linearDamping) || !Finite(body.angularDamping))
        {
            Report(kPhysicsErrorInvalidParameter, "PhysicsScene::CreateActor: the body description has numbers that are negative or not finite");
            return nullptr;
        }
    }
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
    BulletActor& gone = static_cast<BulletActor&>(actor);
    // Joints on the actor go with it.
    for (size_t i = m_Joints.size(); i-- > 0;)
        if (m_Joints[i]->m_Actors[0] == &gone || m_Joints[i]->m_Actors[1] == &gone)
            ReleaseJoint(*m_Joints[i]);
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
    if (m_FilterChanged)
    {
        // Pairs the filter now refuses (or allows) are found again.
        for (BulletActor* actor : m_Actors)
            if (actor->m_InWorld && actor->m_Body->getBroadphaseHandle() != nullptr)
                m_Broadphase.getOverlappingPairCache()->cleanProxyFromPairs(actor->m_Body->getBroadphaseHandle(), &m_Dispatcher);
        m_FilterChanged = false;
    }
    if (elapsed <= 0.0f)
    {
        m_World->updateAabbs();
        return;
    }
    m_ReportedElapsed += elapsed;
    if (m_TimingMethod == 1)
        m_World->stepSimulation(elapsed, 0, elapsed);
    else
        m_World->stepSimulation(elapsed, m_MaxIter, m_MaxTimeStep);
    const float maxAngular = m_Kit.GetParameter(kPhysicsMaxAngularVelocity);
    if (maxAngular > 0.0f)
    {
        for (BulletActor* actor : m_Actors)
        {
            if (!actor->m_Dynamic)
                continue;
            const btVector3 w = actor->m_Body->getAngularVelocity();
            const btScalar length = w.length();
            if (length > maxAngular)
                actor->m_Body->setAngularVelocity(w * (maxAngular / length));
        }
    }
}
// ---- Reports ---------------------------------------------------------------------------------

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

// ---- Raycasts --------------------------------------------------------------------------------

bool FiniteRay(const PhysicsRay& ray)
{
    return Finite(ray.origin) && Finite(ray.direction);
}

// The stretch [near, far] of the ray (t from its origin) inside the box; false when it misses.
bool ClipToBox(const PhysicsRay& ray, const btVector3& min, const btVector3& max, float maxDistance, float& nearT, float& farT)
{
    nearT = 0.0f;
    farT = maxDistance;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = ray.origin[axis], d = ray.direction[axis];
        if (std::fabs(d) < 1e-20f)
        {
            if (o < min[axis] || o > max[axis])
                return false;
            continue;
        }
        float t0 = (min[axis] - o) / d, t1 = (max[axis] - o) / d;
        if (t0 > t1)
            std::swap(t0, t1);
        nearT = std::max(nearT, t0);
        farT = std::min(farT, t1);
        if (nearT > farT)
            return false;
    }
    return true;
}

btTransform BulletShape::WorldTransform() const
{
    return m_Actor.m_Body->getWorldTransform() * m_LocalPose;
}

// Keeps the nearest hit of one shape and the triangle it lies in.
struct ShapeRayResult : btCollisionWorld::RayResultCallback
{
    btVector3 normal;
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        if (result.m_hitFraction > m_closestHitFraction)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        normal = normalInWorldSpace ? result.m_hitNormalLocal : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }
};

// Boxes and spheres are cast exactly (Bullet's convex cast may report a grazing hit a few
// millimetres off the shape); a ray that starts inside one does not hit it.
bool AnalyticRaycast(const BulletShape& shape, const btTransform& world, const PhysicsRay& ray, float maxDistance, float& distance, btVector3& normal)
{
    const btVector3 origin = ToBt(ray.origin), direction = ToBt(ray.direction);
    if (shape.m_Type == kPhysicsShapeSphere)
    {
        const btScalar radius = static_cast<const btSphereShape&>(*shape.m_Shape).getRadius();
        const btVector3 offset = origin - world.getOrigin();
        const btScalar b = offset.dot(direction), c = offset.dot(offset) - radius * radius;
        const btScalar discriminant = b * b - c;
        if (c <= 0.0f || b > 0.0f || discriminant < 0.0f)
            return false;
        distance = -b - std::sqrt(discriminant);
        normal = (offset + direction * distance) / radius;
        return distance <= maxDistance;
    }
    const btVector3 half = static_cast<const btBoxShape&>(*shape.m_Shape).getHalfExtentsWithMargin();
    const btMatrix3x3 toLocal = world.getBasis().transpose();
    const btVector3 o = toLocal * (origin - world.getOrigin()), d = toLocal * direction;
    btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
    int enterAxis = -1;
    btScalar enterSign = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(d[axis]) < btScalar(1e-12))
        {
            if (o[axis] < -half[axis] || o[axis] > half[axis])
                return false;
            continue;
        }
        btScalar t0 = (-half[axis] - o[axis]) / d[axis], t1 = (half[axis] - o[axis]) / d[axis];
        btScalar sign = -1.0f;
        if (t0 > t1)
        {
            std::swap(t0, t1);
            sign = 1.0f;
        }
        if (t0 > enter)
        {
            enter = t0;
            enterAxis = axis;
            enterSign = sign;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    if (enterAxis < 0 || enter < 0.0f || enter > maxDistance)
        return false;
    btVector3 local(0.0f, 0.0f, 0.0f);
    local[enterAxis] = enterSign;
    distance = enter;
    normal = world.getBasis() * local;
    return true;
}

bool BulletShape::Raycast(const PhysicsRay& ray, float maxDistance, uint32_t hintFlags, PhysicsRaycastHit& hit) const
{
    if (!FiniteRay(ray) || std::isnan(maxDistance) || maxDistance < 0.0f)
        return false;
    m_Actor.m_Scene.m_ShapeRaycasts.fetch_add(1, std::memory_order_relaxed);
    const btTransform world = WorldTransform();
    if (m_Type == kPhysicsShapeBox || m_Type == kPhysicsShapeSphere)
    {
        float distance;
        btVector3 normal;
        if (!AnalyticRaycast(*this, world, ray, std::min(maxDistance, FLT_MAX), distance, normal))
            return false;
        hit = PhysicsRaycastHit();
        hit.shape = const_cast<BulletShape*>(this);
        hit.distance = distance;
        if ((hintFlags & kPhysicsRaycastImpact) != 0)
            hit.point = ray.origin + ray.direction * distance;
        if ((hintFlags & kPhysicsRaycastNormal) != 0)
            hit.normal = FromBt(normal);
        return true;
    }
    btVector3 min, max;
    m_Shape->getAabb(world, min, max);
    const btVector3 pad(0.01f, 0.01f, 0.01f);
    float nearT, farT;
    if (!ClipToBox(ray, min - pad, max + pad, std::min(maxDistance, FLT_MAX), nearT, farT))
        return false;
    // Cast over the stretch inside the shape's bounds only (a ray of any length stays finite),
    // begun a little before them: far from the origin a float step is larger than a centimetre.
    const float margin = 0.01f + 1e-5f * std::max(std::fabs(nearT), std::fabs(farT));
    const float startT = std::max(0.0f, nearT - margin);
    const float endT = std::min(maxDistance, farT + margin);
    if (!(endT > startT))
        return false;
    const btVector3 origin = ToBt(ray.origin), direction = ToBt(ray.direction);
    const btTransform from(btQuaternion::getIdentity(), origin + direction * startT);
    const btTransform to(btQuaternion::getIdentity(), origin + direction * endT);
    ShapeRayResult result;
    btCollisionWorld::rayTestSingle(from, to, m_Actor.m_Body.get(), m_Shape.get(), world, result);
    if (!result.hasHit())
        return false;
    const float distance = startT + result.m_closestHitFraction * (endT - startT);
    if (distance > maxDistance)
        return false;
    hit = PhysicsRaycastHit();
    hit.shape = const_cast<BulletShape*>(this);
    hit.distance = distance;
    if ((hintFlags & kPhysicsRaycastImpact) != 0)
        hit.point = ray.origin + ray.direction * distance;
    if ((hintFlags & kPhysicsRaycastNormal) != 0)
        hit.normal = FromBt(result.normal.safeNormalize());
    if (m_Type == kPhysicsShapeTriangleMesh && result.triangle >= 0 && 3 * static_cast<size_t>(result.triangle) + 2 < m_Indices.size())
    {
        hit.faceID = result.triangle;
        btVector3 corner[3];
        for (int k = 0; k < 3; ++k)
        {
            const size_t index = static_cast<size_t>(m_Indices[3 * result.triangle + k]);
            corner[k] = world * (btVector3(m_Points[3 * index], m_Points[3 * index + 1], m_Points[3 * index + 2]) * ToBt(m_MeshScale));
        }
        // point = (1 - u - v) corner0 + u corner1 + v corner2
        const btVector3 e1 = corner[1] - corner[0], e2 = corner[2] - corner[0], p = (origin + direction * distance) - corner[0];
        const btScalar d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), p1 = p.dot(e1), p2 = p.dot(e2);
        const btScalar det = d11 * d22 - d12 * d12;
        if (std::fabs(det) > 1e-20f)
        {
            hit.u = (d22 * p1 - d12 * p2) / det;
            hit.v = (d11 * p2 - d12 * p1) / det;
        }
    }
    return true;
}

bool ShapeMatches(const BulletShape& shape, int kind, uint32_t groupMask)
{
    return (groupMask >> shape.m_Group & 1u) != 0 && (kind != kPhysicsStaticShapes || !shape.m_Actor.m_Dynamic);
}

// Bodies the broad phase finds along the ray; each of their shapes is cast on its own.
struct BroadphaseRay : btBroadphaseRayCallback
{
    const PhysicsRay* ray;
    int kind;
    uint32_t groupMask;
    float maxDistance;
    bool any;
    bool found = false;
    PhysicsRaycastHit best;

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (any && found)
            return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* actor = static_cast<const BulletActor*>(object->getUserPointer());
        if (actor == nullptr)
            return true;
        for (const auto& shape : actor->m_Shapes)
        {
            if (!ShapeMatches(*shape, kind, groupMask))
                continue;
            PhysicsRaycastHit hit;
            const float limit = found ? best.distance : maxDistance;
            if (shape->Raycast(*ray, limit, kPhysicsRaycastImpact | kPhysicsRaycastNormal, hit) && (!found || hit.distance < best.distance))
            {
                best = hit;
                found = true;
                if (any)
                    return false;
            }
        }
        return true;
    }
};

bool BulletScene::CastRay(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance, bool any, PhysicsRaycastHit* hit) const
{
    if (!FiniteRay(ray) || std::isnan(maxDistance) || maxDistance < 0.0f)
    {
        Report(kPhysicsErrorInvalidParameter, "PhysicsScene::Raycast: the ray or the distance is not a number");
        return false;
    }
    // The broad phase walks a finite segment: the ray clipped to the bounds of everything in it.
    btVector3 worldMin, worldMax;
    m_Broadphase.getBroadphaseAabb(worldMin, worldMax);
    float nearT, farT;
    if (!ClipToBox(ray, worldMin - btVector3(1, 1, 1), worldMax + btVector3(1, 1, 1), std::min(maxDistance, FLT_MAX), nearT, farT))
        return false;
    BroadphaseRay callback;
    callback.ray = &ray;
    callback.kind = kind;
    callback.groupMask = groupMask;
    callback.maxDistance = maxDistance;
    callback.any = any;
    const btVector3 origin = ToBt(ray.origin), direction = ToBt(ray.direction);
    const btVector3 from = origin + direction * nearT, to = origin + direction * farT;
    // As Bullet's own ray test: the inverse of the unit direction, the length as the limit.
    const btVector3 delta = to - from;
    for (int axis = 0; axis < 3; ++axis)
        callback.m_rayDirectionInverse[axis] = direction[axis] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[axis];
    callback.m_signs[0] = callback.m_rayDirectionInverse[0] < 0.0;
    callback.m_signs[1] = callback.m_rayDirectionInverse[1] < 0.0;
    callback.m_signs[2] = callback.m_rayDirectionInverse[2] < 0.0;
    callback.m_lambda_max = direction.dot(delta);
    const_cast<btDbvtBroadphase&>(m_Broadphase).rayTest(from, to, callback);
    if (callback.found && hit != nullptr)
        *hit = callback.best;
    return callback.found;
}

bool BulletScene::RaycastClosestShape(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance, PhysicsRaycastHit& hit) const
{
    return CastRay(ray, kind, groupMask, maxDistance, false, &hit);
}

bool BulletScene::RaycastAnyShape(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance) const
{
    return CastRay(ray, kind, groupMask, maxDistance, true, nullptr);
}

struct BroadphaseBox : btBroadphaseAabbCallback
{
    btVector3 min, max;
    int kind;
    uint32_t groupMask;
    PhysicsShape** shapes;
    int capacity;
    int count = 0;

    bool process(const btBroadphaseProxy* proxy) override
    {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* actor = static_cast<const BulletActor*>(object->getUserPointer());
        if (actor == nullptr)
            return true;
        for (const auto& shape : actor->m_Shapes)
        {
            if (count >= capacity)
                return false;
            if (!ShapeMatches(*shape, kind, groupMask))
                continue;
            btVector3 shapeMin, shapeMax;
            shape->m_Shape->getAabb(shape->WorldTransform(), shapeMin, shapeMax);
            if (TestAabbAgainstAabb2(min, max, shapeMin, shapeMax))
                shapes[count++] = shape.get();
        }
        return count < capacity;
    }
};

int BulletScene::OverlapAABBShapes(const PhysicsBounds& bounds, int kind, uint32_t groupMask, PhysicsShape** shapes, int capacity) const
{
    if (!Finite(bounds.min) || !Finite(bounds.max) || shapes == nullptr || capacity <= 0)
        return 0;
    BroadphaseBox callback;
    callback.min = ToBt(bounds.min);
    callback.max = ToBt(bounds.max);
    callback.kind = kind;
    callback.groupMask = groupMask;
    callback.shapes = shapes;
    callback.capacity = capacity;
    const_cast<btDbvtBroadphase&>(m_Broadphase).aabbTest(callback.min, callback.max, callback);
    return callback.count;
}

} // namespace

PhysicsKit* CreatePhysicsKit(PhysicsAllocator* allocator, PhysicsErrorStream* errorStream)
{
    if (s_CreationFails)
        return nullptr;
    // The first allocator stays for the process: blocks Bullet holds must go back where they came from.
    if (allocator != nullptr && s_Allocator == nullptr)
    {
        s_Allocator = allocator;
        btAlignedAllocSetCustomAligned(&AlignedAllocate, &AlignedFree);
        btAlignedAllocSetCustom(&PlainAllocate, &AlignedFree);
    }
    return new BulletKit(errorStream);
}

void ReleasePhysicsKit(PhysicsKit* kit)
{
    delete kit;
}

void SetPhysicsKitCreationFails(bool fails)
{
    s_CreationFails = fails;
}
