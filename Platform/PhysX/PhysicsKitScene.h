#pragma once
// The physics kit's simulation as the engine uses it: the SDK's numbered parameters, scenes with
// their materials, group filters and timing, actors (static, dynamic or kinematic bodies) and
// their shapes. This player's kit runs on Bullet (one discrete dynamics world per scene); the
// Bullet types stay inside PhysicsKitScene.cpp. Every call checks its numbers: a NaN or infinite
// pose, velocity, force or mass is refused through the error stream and changes nothing.
// Main thread only (a secondary scene may be stepped on one worker while nothing else uses it).
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PhysicsConvexMesh;
class PhysicsTriangleMesh;
class PhysicsActor;
class PhysicsJoint;
class PhysicsShape;

// Where the kit's messages go. Kit error codes: kPhysicsErrorInvalidParameter for a refused
// argument, kPhysicsErrorInvalidOperation for a call the object's state does not allow.
constexpr int kPhysicsErrorInvalidParameter = 1;
constexpr int kPhysicsErrorInvalidOperation = 2;
class PhysicsErrorStream
{
public:
    virtual ~PhysicsErrorStream() = default;
    virtual void ReportError(int code, const char* message, const char* file, int line) = 0;
    virtual void Print(const char* message) = 0;
};

// Where the kit's memory comes from (every Bullet allocation once the kit is started).
class PhysicsAllocator
{
public:
    virtual ~PhysicsAllocator() = default;
    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void Free(void* memory) = 0;
};

// SDK parameters the engine sets (the kit stores every number it is given).
enum PhysicsParameter
{
    kPhysicsSkinWidth = 1,
    kPhysicsDefaultSleepLinVelSquared = 2,
    kPhysicsDefaultSleepAngVelSquared = 3,
    kPhysicsBounceThreshold = 4,     // negative: relative speeds below its magnitude do not bounce
    kPhysicsMaxAngularVelocity = 7,
    kPhysicsParameterCount = 128,
};

// Body flags.
constexpr uint32_t kPhysicsBodyDisableGravity = 1;
constexpr uint32_t kPhysicsBodyFreezePositionX = 2;
constexpr uint32_t kPhysicsBodyFreezePositionY = 4;
constexpr uint32_t kPhysicsBodyFreezePositionZ = 8;
constexpr uint32_t kPhysicsBodyFreezeRotationX = 16;
constexpr uint32_t kPhysicsBodyFreezeRotationY = 32;
constexpr uint32_t kPhysicsBodyFreezeRotationZ = 64;
constexpr uint32_t kPhysicsBodyFreezeAll = 126;
constexpr uint32_t kPhysicsBodyKinematic = 128;

// Force modes of PhysicsActor::AddForce.
enum PhysicsForceMode
{
    kPhysicsForce = 0,
    kPhysicsImpulse = 1,
    kPhysicsVelocityChange = 2,
    kPhysicsSmoothImpulse = 3,
    kPhysicsSmoothVelocityChange = 4,
    kPhysicsAcceleration = 5,
};

struct PhysicsPose
{
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
};

// What a dynamic body starts with, and what PhysicsActor::SaveBodyDesc gives back.
struct PhysicsBodyDesc
{
    float mass = 0.0f;
    Vector3f massSpaceInertia = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f linearVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    float wakeUpCounter = 0.4f;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    uint32_t flags = 0;
    int solverIterationCount = 4;
};

// An actor: with body a dynamic (or kinematic) one, without a static one.
struct PhysicsActorDesc
{
    PhysicsPose pose;
    const PhysicsBodyDesc* body = nullptr;
    void* userData = nullptr;
};

enum PhysicsShapeType
{
    kPhysicsShapeBox,
    kPhysicsShapeSphere,
    kPhysicsShapeCapsule,   // along the local y axis
    kPhysicsShapeConvex,
    kPhysicsShapeTriangleMesh,
};

struct PhysicsShapeDesc
{
    PhysicsShapeType type = kPhysicsShapeBox;
    PhysicsPose localPose;
    Vector3f halfExtents = Vector3f(0.5f, 0.5f, 0.5f); // box
    float radius = 0.5f;                                // sphere, capsule
    float height = 1.0f;                                // capsule: the cylinder between the caps
    const PhysicsConvexMesh* convexMesh = nullptr;      // read at creation; scaled by meshScale
    const PhysicsTriangleMesh* triangleMesh = nullptr;
    Vector3f meshScale = Vector3f(1.0f, 1.0f, 1.0f);
    int group = 0;                                      // 0..31
    bool trigger = false;
    void* userData = nullptr;
};

// Material 0 of a scene is the default every shape uses.
struct PhysicsMaterialDesc
{
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f;
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    Vector3f dirOfAnisotropy = Vector3f(1.0f, 0.0f, 0.0f);
    uint32_t flags = 0;
    int frictionCombineMode = 0;
    int restitutionCombineMode = 0;
};

struct PhysicsBounds
{
    Vector3f min;
    Vector3f max;
};

// ---- Reports ---------------------------------------------------------------------------------
// The scene hands its reports to the installed objects from FetchResults, after the step: never
// from inside Bullet's step. The objects only copy what they are given (the engine queues it).

// Trigger statuses.
constexpr int kPhysicsTriggerEnter = 1;
constexpr int kPhysicsTriggerLeave = 2;
constexpr int kPhysicsTriggerStay = 4;

// Contact events of a pair, and the report flags of an actor-group pair that ask for them.
constexpr uint32_t kPhysicsContactStartTouch = 2;
constexpr uint32_t kPhysicsContactEndTouch = 4;
constexpr uint32_t kPhysicsContactTouch = 8;

class PhysicsTriggerReport
{
public:
    virtual ~PhysicsTriggerReport() = default;
    // triggerShape belongs to an actor whose shapes are all triggers; status one of the three.
    virtual void OnTrigger(PhysicsShape& triggerShape, PhysicsShape& otherShape, int status) = 0;
};

// The contact stream of a pair: shape pairs, each with patches (one normal each), each with
// points. A shape released since the step is null (the kit marks it deleted).
struct PhysicsContactPatch
{
    Vector3f normal;                 // from the pair's second actor towards its first
    std::vector<Vector3f> points;    // world space
};
struct PhysicsContactShapePair
{
    PhysicsShape* shapes[2];
    std::vector<PhysicsContactPatch> patches;
};
struct PhysicsContactPair
{
    PhysicsActor* actors[2];
    Vector3f sumNormalForce;      // impulses of the step divided by its elapsed time
    Vector3f sumFrictionForce;
    std::vector<PhysicsContactShapePair> stream;
};

class PhysicsContactReport
{
public:
    virtual ~PhysicsContactReport() = default;
    // events: the kContact bits of the step, masked by the report flags of the pair's actor groups.
    virtual void OnContactNotify(const PhysicsContactPair& pair, uint32_t events) = 0;
};

class PhysicsUserNotify
{
public:
    virtual ~PhysicsUserNotify() = default;
    // A joint whose break impulse was exceeded in the step; true: the kit releases the joint.
    virtual bool OnJointBreak(float breakingImpulse, PhysicsJoint& joint) = 0;
    virtual void OnWake(PhysicsActor** actors, int count) = 0;
    virtual void OnSleep(PhysicsActor** actors, int count) = 0;
};

// A joint that holds two actors (or one actor to the world) at their pose of its creation,
// until an impulse above its break impulse breaks it.
struct PhysicsFixedJointDesc
{
    PhysicsActor* actors[2] = {nullptr, nullptr};   // the second may be null: the world
    float maxImpulse = 3.402823466e+38f;           // the largest finite float: unbreakable
    void* userData = nullptr;
};

class PhysicsJoint
{
public:
    virtual ~PhysicsJoint() = default;
    virtual void* GetUserData() const = 0;
    virtual void SetUserData(void* data) = 0;
};

// ---- Raycasts --------------------------------------------------------------------------------
constexpr int kPhysicsStaticShapes = 1;
constexpr int kPhysicsAllShapes = 3;
constexpr uint32_t kPhysicsRaycastImpact = 2;
constexpr uint32_t kPhysicsRaycastNormal = 4;

struct PhysicsRay
{
    Vector3f origin;
    Vector3f direction;   // unit length
};

struct PhysicsRaycastHit
{
    PhysicsShape* shape = nullptr;
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    float distance = 0.0f;
    int faceID = 0;        // the triangle of a triangle mesh, else 0
    float u = 0.0f;        // barycentric coordinates of the point in that triangle
    float v = 0.0f;
};

class PhysicsScene
{
public:
    virtual ~PhysicsScene() = default;

    virtual void SetGravity(const Vector3f& gravity) = 0;
    virtual Vector3f GetGravity() const = 0;
    // Method 0: fixed sub-steps of maxTimeStep, at most maxIter a call; method 1: each simulate
    // call is one step of exactly its elapsed time.
    virtual void SetTiming(float maxTimeStep, int maxIter, int method) = 0;

    virtual int CreateMaterial(const PhysicsMaterialDesc& desc) = 0;   // its index
    virtual bool SetMaterial(int index, const PhysicsMaterialDesc& desc) = 0;
    virtual bool GetMaterial(int index, PhysicsMaterialDesc& desc) const = 0;
    virtual void ReleaseMaterial(int index) = 0;
    virtual int GetMaterialCount() const = 0;

    // Shapes of groups a and b touch only while the pair's flag is set (default: every pair).
    virtual void SetGroupCollisionFlag(int a, int b, bool collide) = 0;
    virtual bool GetGroupCollisionFlag(int a, int b) const = 0;
    // Actor groups 0..31; report flags of a pair (kept for the contact reports).
    virtual void SetActorGroupPairFlags(int a, int b, uint32_t flags) = 0;
    virtual uint32_t GetActorGroupPairFlags(int a, int b) const = 0;

    // Null (through the error stream) for a pose or body with bad numbers.
    virtual PhysicsActor* CreateActor(const PhysicsActorDesc& desc) = 0;
    virtual void ReleaseActor(PhysicsActor& actor) = 0;
    virtual int GetActorCount() const = 0;
    virtual int GetJointCount() const = 0;
    virtual int GetClothCount() const = 0;

    // The report objects (null: none). Owned by the caller; they stay installed until replaced.
    virtual void SetUserTriggerReport(PhysicsTriggerReport* report) = 0;
    virtual PhysicsTriggerReport* GetUserTriggerReport() const = 0;
    virtual void SetUserContactReport(PhysicsContactReport* report) = 0;
    virtual PhysicsContactReport* GetUserContactReport() const = 0;
    virtual void SetUserNotify(PhysicsUserNotify* notify) = 0;
    virtual PhysicsUserNotify* GetUserNotify() const = 0;

    // Null (through the error stream) for actors of another scene or a negative break impulse.
    virtual PhysicsJoint* CreateFixedJoint(const PhysicsFixedJointDesc& desc) = 0;
    virtual void ReleaseJoint(PhysicsJoint& joint) = 0;

    // The closest shape (kind: kPhysicsStaticShapes or kPhysicsAllShapes) of the groups in
    // groupMask the ray meets within maxDistance; the ray's numbers must be finite.
    virtual bool RaycastClosestShape(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance, PhysicsRaycastHit& hit) const = 0;
    virtual bool RaycastAnyShape(const PhysicsRay& ray, int kind, uint32_t groupMask, float maxDistance) const = 0;
    // Up to capacity shapes whose world bounds overlap the box; the number written.
    virtual int OverlapAABBShapes(const PhysicsBounds& bounds, int kind, uint32_t groupMask, PhysicsShape** shapes, int capacity) const = 0;
    // Ray casts that reached a shape (PhysicsShape::Raycast), for tests of what a query costs.
    virtual uint64_t GetShapeRaycastCount() const = 0;

    // Advances the scene by elapsed seconds (0 only brings the broad phase up to date).
    virtual void Simulate(float elapsed) = 0;
    virtual void FlushStream() = 0;
    virtual void FetchResults() = 0;
    virtual void FlushCaches() = 0;
};

class PhysicsShape
{
public:
    virtual ~PhysicsShape() = default;
    virtual PhysicsActor& GetActor() = 0;
    virtual PhysicsShapeType GetType() const = 0;
    virtual int GetGroup() const = 0;
    virtual void SetGroup(int group) = 0;
    virtual bool IsTrigger() const = 0;
    virtual void* GetUserData() const = 0;
    virtual void SetUserData(void* data) = 0;
    virtual PhysicsBounds GetWorldBounds() const = 0;
    // This shape alone against the ray (unit direction, finite numbers) within maxDistance; hint
    // flags kPhysicsRaycastImpact | kPhysicsRaycastNormal fill point and normal. Reads the shape
    // only: callers on several threads need no lock while nothing changes the scene.
    virtual bool Raycast(const PhysicsRay& ray, float maxDistance, uint32_t hintFlags, PhysicsRaycastHit& hit) const = 0;
    virtual float GetCapsuleHeight() const = 0;
    virtual void SetCapsuleHeight(float height) = 0;
    virtual float GetCapsuleRadius() const = 0;
};

class PhysicsActor
{
public:
    virtual ~PhysicsActor() = default;

    virtual PhysicsScene& GetScene() = 0;
    virtual void* GetUserData() const = 0;
    virtual bool IsDynamic() const = 0;

    virtual PhysicsPose GetGlobalPose() const = 0;
    // Setting the pose (or a part of it) wakes a sleeping dynamic body.
    virtual void SetGlobalPose(const PhysicsPose& pose) = 0;
    virtual void SetGlobalPosition(const Vector3f& position) = 0;
    virtual void SetGlobalOrientation(const Quaternionf& rotation) = 0;
    // A kinematic body reaches the pose in the next step (and pushes what it meets).
    virtual void MoveGlobalPose(const PhysicsPose& pose) = 0;

    virtual PhysicsShape* CreateShape(const PhysicsShapeDesc& desc) = 0;
    virtual void ReleaseShape(PhysicsShape& shape) = 0;
    virtual int GetShapeCount() const = 0;
    virtual PhysicsShape* GetShape(int index) = 0;

    virtual void SetGroup(int group) = 0;
    virtual int GetGroup() const = 0;

    // Dynamic actors only (a static one reports an invalid operation).
    virtual void RaiseBodyFlag(uint32_t flags) = 0;
    virtual void ClearBodyFlag(uint32_t flags) = 0;
    virtual uint32_t ReadBodyFlags() const = 0;
    virtual void WakeUp(float wakeCounter) = 0;
    virtual bool IsSleeping() const = 0;
    virtual void SetLinearDamping(float damping) = 0;
    virtual float GetLinearDamping() const = 0;
    virtual void SetAngularDamping(float damping) = 0;
    virtual float GetAngularDamping() const = 0;
    virtual void SetMass(float mass) = 0;
    virtual float GetMass() const = 0;
    virtual void SetCMassLocalPosition(const Vector3f& position) = 0;
    virtual Vector3f GetCMassLocalPosition() const = 0;
    virtual void SetMassSpaceInertiaTensor(const Vector3f& inertia) = 0;
    virtual Vector3f GetMassSpaceInertiaTensor() const = 0;
    // Mass and inertia from the shapes: density 0 takes totalMass over the shapes' volumes.
    virtual void UpdateMassFromShapes(float density, float totalMass) = 0;
    virtual void SetLinearVelocity(const Vector3f& velocity) = 0;
    virtual Vector3f GetLinearVelocity() const = 0;
    virtual void SetAngularVelocity(const Vector3f& velocity) = 0;
    virtual Vector3f GetAngularVelocity() const = 0;
    virtual void AddForce(const Vector3f& force, PhysicsForceMode mode, bool wakeUp) = 0;
    virtual void SetSolverIterationCount(int count) = 0;
    virtual PhysicsBodyDesc SaveBodyDesc() const = 0;
};

class PhysicsKit
{
public:
    virtual ~PhysicsKit() = default;
    virtual void SetParameter(int parameter, float value) = 0;
    virtual float GetParameter(int parameter) const = 0;
    virtual PhysicsScene* CreateScene() = 0;
    virtual void ReleaseScene(PhysicsScene& scene) = 0;
    virtual PhysicsErrorStream* GetErrorStream() const = 0;
};

// Starts the kit: every Bullet allocation goes through allocator from now on (the allocator and
// the error stream outlive the kit). Null when the kit cannot start (or a test asked it to fail).
PhysicsKit* CreatePhysicsKit(PhysicsAllocator* allocator, PhysicsErrorStream* errorStream);
void ReleasePhysicsKit(PhysicsKit* kit);
// For tests of the engine's fallback: the next CreatePhysicsKit calls fail.
void SetPhysicsKitCreationFails(bool fails);
