/*
 * Wraps one Bullet world per scene so that the rest of the engine sees only the kit's interfaces.
 * The kit owns its scenes, an actor owns its shapes and one rigid body, and a joint owns one
 * constraint between bodies. Poses and vectors cross over through ToBt and FromBt, and Finite is
 * the test for bad numbers before they do. On the way back, GroupFilter finds the actor of a
 * Bullet object through its user pointer. What happens in a step is gathered per actor pair in the
 * scene and stays there until FetchResults, so the raw pointers kept in those records must be
 * cleared when an actor or shape goes.
 */
#pragma once
// Inside the kit's Bullet scenes: the classes behind PhysicsScene, PhysicsActor, PhysicsShape and
// PhysicsJoint and the conversions between the kit's numbers and Bullet's. Only the kit's own
// files include this (PhysicsKitScene.cpp: shapes, actors, scenes; PhysicsKitScene_Reports.cpp;
// PhysicsKitScene_Raycasts.cpp).
#include "Platform/PhysX/PhysicsKitScene.h"

#include "Platform/PhysX/PhysicsKit.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace PhysicsKitBullet
{
// False for a NaN and for both infinities. The overloads below build on this one, so a single bad
// component refuses the whole vector, quaternion or pose.
inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(const Vector3f& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const Quaternionf& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }
inline bool Finite(const PhysicsPose& p) { return Finite(p.position) && Finite(p.rotation); }

inline btVector3 ToBt(const Vector3f& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3f FromBt(const btVector3& v) { return Vector3f(v.x(), v.y(), v.z()); }
// Bullet expects unit rotations, so the length is divided out here: (0, 0, 0, 2) becomes (0, 0, 0,
// 1). A length of nearly zero gives the identity instead of a division by zero. An infinite
// component would pass the comparison and come out as NaN, so test with Finite first.
inline btQuaternion ToBt(const Quaternionf& q)
{
    btQuaternion r(q.x, q.y, q.z, q.w);
    const btScalar length = r.length();
    return length > btScalar(1e-6) ? r / length : btQuaternion::getIdentity();
}
inline Quaternionf FromBt(const btQuaternion& q) { return Quaternionf(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const PhysicsPose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline PhysicsPose FromBt(const btTransform& t)
{
    PhysicsPose p;
    p.position = FromBt(t.getOrigin());
    // Bullet keeps the rotation as a matrix and derives the quaternion from it. The result can
    // differ in sign from the one that was set, as q and -q are the same rotation, so don't
    // compare the components directly.
    p.rotation = FromBt(t.getRotation());
    return p;
}

// The kit's damping is a rate (v' = -d v); Bullet's a fraction lost per second.
inline btScalar DampingToBt(float rate) { return btScalar(1.0) - std::exp(-std::max(0.0f, rate)); }

class BulletKit;
class BulletScene;
class BulletActor;

// Kinematic targets: Bullet reads a kinematic body's next pose from its motion state.
struct TargetMotionState : btMotionState
{
    // The target stays until it is replaced. A kinematic body placed elsewhere without a new
    // target is taken back to the old one by the next step.
    btTransform target = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = target; }
    // Bullet offers the interpolated poses of moving bodies here. They are dropped because
    // GetGlobalPose reads the body itself.
    void setWorldTransform(const btTransform&) override {}
};

// One collision shape of an actor. It refers to its actor by reference and is owned by that
// actor's m_Shapes, so it cannot outlive it.
class BulletShape final : public PhysicsShape
{
public:
    // Copies only the plain fields. The local pose, the Bullet shape and the mesh storage keep
    // their defaults and have to be filled in before the shape is used. The mask keeps the group
    // within 0..31: 33 becomes 1 and -1 becomes 31.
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
    // Bullet's view of the points and indices above. It keeps raw pointers into both vectors and
    // copies nothing, so neither may be resized or reassigned while a Bullet shape uses it.
    std::unique_ptr<btTriangleIndexVertexArray> m_MeshInterface;
    Vector3f m_MeshScale = Vector3f(1.0f, 1.0f, 1.0f);
};

// One rigid body together with the kit's own copy of its settings. The getters for mass, inertia,
// damping and flags return that copy, because Bullet's values are converted or, for a kinematic
// body, zero. Pose and velocity come from the body, which the getters use without a null check, so
// m_Body must exist for the actor's whole life.
class BulletActor final : public PhysicsActor
{
public:
    BulletActor(BulletScene& scene, const PhysicsActorDesc& desc);
    ~BulletActor() override;

    PhysicsScene& GetScene() override;
    void* GetUserData() const override { return m_UserData; }
    bool IsDynamic() const override { return m_Dynamic; }

    // The pose after the last internal step, without the interpolation Bullet applies for motion
    // states.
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
    // The rate as the kit knows it, not Bullet's fraction: a rate of 1 is about 0.632 after
    // DampingToBt.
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
    // Only stored, since Bullet has no iteration count per body. A count of 0 becomes 1 and 1000
    // becomes 255.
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
    // Keeps the real mass while the body is kinematic and Bullet's own is 0, so that it can be
    // restored when the flag is cleared.
    float m_Mass = 0.0f;
    Vector3f m_Inertia = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_CMassLocal = Vector3f(0.0f, 0.0f, 0.0f);
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    int m_SolverIterations = 4;
    TargetMotionState m_Motion;
    // A Bullet compound holds raw pointers to its children and deletes none of them. A child must
    // be taken out before the BulletShape that owns it is destroyed.
    btCompoundShape m_Compound;
    // Declared after m_Motion and m_Compound because the body can point to both: members are
    // destroyed in reverse order, so the body goes first.
    std::unique_ptr<btRigidBody> m_Body;
    std::vector<std::unique_ptr<BulletShape>> m_Shapes;
};

// Group pairs: bit b of row a set while shapes of groups a and b may touch.
struct GroupFilter : btOverlapFilterCallback
{
    // The table has to stay symmetric. The filter looks only at the rows of the first proxy's
    // groups, and Bullet may pass two proxies in either order, so a change for a and b must set
    // bit b of row a and bit a of row b.
    uint32_t rows[32];
    GroupFilter() { std::fill(std::begin(rows), std::end(rows), 0xFFFFFFFFu); }

    // Bullet asks this when two bounds begin to overlap, and a refused pair never reaches the
    // narrow phase. An installed callback replaces Bullet's own test of collision groups and
    // masks, so every rule has to be applied here.
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const btCollisionObject* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const btCollisionObject* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        // Neither body can be pushed, so there is no contact to solve. The test does not look at
        // triggers: a kinematic body and a static trigger are refused as well.
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject())
            return false;
        // The cast is unchecked: the user pointer of an object in this world must be null or a
        // BulletActor. Objects without an actor collide with everything that passed the test
        // above.
        const BulletActor* actorA = static_cast<const BulletActor*>(a->getUserPointer());
        const BulletActor* actorB = static_cast<const BulletActor*>(b->getUserPointer());
        if (actorA == nullptr || actorB == nullptr)
            return true;
        const uint32_t groupsA = actorA->GroupBits();
        const uint32_t groupsB = actorB->GroupBits();
        // Visits the set bits from the lowest up, as bits & (bits - 1) clears the lowest one.
        // Groups 1 and 3 give 1010 in binary, then 1000, then 0. The loop condition also keeps 0
        // away from __builtin_ctz, whose result is undefined for it. One permitted combination of
        // groups accepts the whole actor pair, even if other shapes of the two may not touch.
        for (uint32_t bits = groupsA; bits != 0; bits &= bits - 1)
            if ((rows[__builtin_ctz(bits)] & groupsB) != 0)
                return true;
        // Also the answer when either actor has no group bits at all.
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
    // The shift binds tighter than the mask: for a = 2 and b = 5 this is bit 5 of row 2. Only row
    // a is read, so the answer for (b, a) agrees only while the table is symmetric.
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
    // Pairs hold raw actor pointers from the step until the fetch, so this has to run before an
    // actor is deleted.
    void ForgetActor(const BulletActor& actor);
    // The contact streams and trigger fields of the pairs name shapes by raw pointer, so a shape
    // has to be forgotten before it is destroyed.
    void ForgetShape(const BulletShape& shape);
    bool CastRay(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance, bool any, PhysicsRaycastHit* hit) const;

    BulletKit& m_Kit;
    // The order of these members matters. The dispatcher is built from the configuration, and the
    // world uses the dispatcher, broad phase, solver and configuration by pointer. Declared after
    // them, the world is created last and destroyed before them.
    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    btEmptyShape m_EmptyShape;
    GroupFilter m_Filter;
    // Bullet caches a pair once the filter has accepted it and does not ask again while the bounds
    // overlap. A change of the rows alone therefore leaves pairs that already overlap with their
    // old answer.
    bool m_FilterChanged = false;
    uint32_t m_PairFlags[32][32] = {};
    // With these defaults one call advances at most 8 / 60, about 0.133 seconds, however long the
    // elapsed time is.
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
        // Collected over all internal steps between two fetches: a pair that starts and stops
        // touching in that time has 2 | 4 = 6.
        uint32_t events = 0;           // contact events since the last fetch
        // Two flags rather than one state, because an actor can enter and leave a trigger between
        // two fetches and both changes have to survive.
        bool entered = false, left = false;   // trigger changes since the last fetch
        BulletShape* triggerShape = nullptr;
        BulletShape* otherShape = nullptr;
        // Kept as an impulse, while the report carries a force: an impulse of 0.5 over a step of
        // 1/60 second is a force of 30.
        btVector3 normalImpulse = btVector3(0, 0, 0);
        btVector3 frictionImpulse = btVector3(0, 0, 0);
        std::vector<StreamPair> stream;   // of the last internal step that touched
    };
    // Keyed by the serials of the two actors, the lower first, so actors 7 and 3 share the entry
    // (3, 7) whichever way round Bullet names them. Serials give the same order in every run,
    // which addresses would not, and a new actor at a reused address does not inherit an old pair.
    std::map<std::pair<uint64_t, uint64_t>, TrackedPair> m_Pairs;
    float m_ReportedElapsed = 0.0f;
    int m_TicksSinceFetch = 0;   // internal steps since the last fetch: none, nothing to report
    PhysicsTriggerReport* m_TriggerReport = nullptr;
    PhysicsContactReport* m_ContactReport = nullptr;
    PhysicsUserNotify* m_Notify = nullptr;
    // The word class also declares BulletJoint in the namespace, as its definition only follows
    // below.
    std::vector<class BulletJoint*> m_Joints;
    // Mutable because ray casts are const, atomic because several threads may cast at once.
    // Relaxed order is enough for a counter that guards no other data.
    mutable std::atomic<uint64_t> m_ShapeRaycasts {0};
};

class BulletJoint final : public PhysicsJoint
{
public:
    void* GetUserData() const override { return m_UserData; }
    void SetUserData(void* data) override { m_UserData = data; }

    void* m_UserData = nullptr;
    // Bullet's constraint refers to its bodies by reference, so it must leave the world and be
    // destroyed before either actor's body.
    std::unique_ptr<btFixedConstraint> m_Constraint;
    BulletActor* m_Actors[2] = {nullptr, nullptr};
    bool m_Broken = false;       // disabled by Bullet in a step
    bool m_Reported = false;
    float m_BreakImpulse = 0.0f;
};

// Owns the scenes as raw pointers: CreateScene adds one, and ReleaseScene or the destructor
// deletes it. Each scene keeps a reference to the kit, so none may outlive it.
class BulletKit final : public PhysicsKit
{
public:
    explicit BulletKit(PhysicsErrorStream* errors) : m_Errors(errors)
    {
        std::fill(std::begin(m_Parameters), std::end(m_Parameters), 0.0f);
        m_Parameters[kPhysicsSkinWidth] = 0.025f;
        // Sleep thresholds are stored as squares, here 0.0225 and 0.0196, so a value given to
        // SetParameter must be squared too.
        m_Parameters[kPhysicsDefaultSleepLinVelSquared] = 0.15f * 0.15f;
        m_Parameters[kPhysicsDefaultSleepAngVelSquared] = 0.14f * 0.14f;
        m_Parameters[kPhysicsBounceThreshold] = -2.0f;
        m_Parameters[kPhysicsMaxAngularVelocity] = 7.0f;
    }
    ~BulletKit() override
    {
        // Ends because ReleaseScene removes the entry on each pass. The newest scene goes first,
        // while the kit's parameters and error stream still exist for its destructor.
        while (!m_Scenes.empty())
            ReleaseScene(*m_Scenes.back());
    }
    void SetParameter(int parameter, float value) override
    {
        // Numbers 1..127 are accepted. The check comes before the write, so a refused value leaves
        // the old one in place.
        if (parameter <= 0 || parameter >= kPhysicsParameterCount || !Finite(value))
        {
            Report(kPhysicsErrorInvalidParameter, "PhysicsKit::SetParameter: unknown parameter or value not finite");
            return;
        }
        m_Parameters[parameter] = value;
    }
    float GetParameter(int parameter) const override
    {
        // An unknown number gives 0 without a report, the same answer as for a parameter that was
        // never set.
        return parameter > 0 && parameter < kPhysicsParameterCount ? m_Parameters[parameter] : 0.0f;
    }
    PhysicsScene* CreateScene() override
    {
        m_Scenes.push_back(new BulletScene(*this));
        return m_Scenes.back();
    }
    void ReleaseScene(PhysicsScene& scene) override
    {
        // Compares addresses only, so a scene of another kit is ignored without being touched.
        auto it = std::find(m_Scenes.begin(), m_Scenes.end(), &scene);
        if (it == m_Scenes.end())
            return;
        // Taken off the list before the delete, so the list never holds a scene that is being
        // destroyed.
        m_Scenes.erase(it);
        delete &scene;
    }
    PhysicsErrorStream* GetErrorStream() const override { return m_Errors; }
    void Report(int code, const char* message) const
    {
        // File and line are those of this function for every message, so the text itself has to
        // name the refused call. Without an error stream the message is dropped.
        if (m_Errors != nullptr)
            m_Errors->ReportError(code, message, __FILE__, __LINE__);
    }

    PhysicsErrorStream* m_Errors;
    float m_Parameters[kPhysicsParameterCount];
    std::vector<PhysicsScene*> m_Scenes;
};
} // namespace PhysicsKitBullet
