#pragma once
// PhysicsManager (class 55, manager-table slot 10): owns the physics kit and its scenes for the
// whole process (main, parking for the bodies of inactive game objects, secondary slots for
// cloth), keeps the stored physics settings and applies them to the kit, and is driven by the
// player loop: a fixed step simulates the main scene and writes body poses back to their
// Transforms parent before child (64 depth lists); between fixed steps interpolating bodies are
// moved between their last two poses. When the kit cannot start ("Couldn't load physics")
// every operation does nothing. After the write-back the step's reports become messages:
// triggers, then collisions, then broken joints. Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/RandomGeneratorState.h"

#include <cstdint>
#include <deque>
#include <vector>

class Collider;
class PhysicsKit;
class PhysicsScene;
class Ray;
class Rigidbody;
struct PhysicsMaterialDesc;

// What a ray cast found, in the order the scripts' record holds it.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID;     // the triangle of a mesh collider, else 0
    float distance;
    Vector2f uv;        // barycentric u, v of the point in that triangle
    Collider* collider;
};

// One per rigidbody that interpolates or extrapolates while its actor is in the main scene;
// owned by the rigidbody, linked in the manager's interpolation list.
struct RigidbodyInterpolationNode : ListElement
{
    Vector3f previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf previousRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Rigidbody* body = nullptr;
    int teleported = 1;
};

// A rigidbody's link into one depth list.
struct RigidbodyDepthLink : ListElement
{
    Rigidbody* body = nullptr;
};

// The stored reference to the default physic material ("PPtr<PhysicMaterial>").
struct PhysicMaterialReference
{
    int32_t instanceID = 0;
};

class PhysicsManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(PhysicsManager);
    static constexpr int kDepthListCount = 64;

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsManager() override;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    // Starts the kit and creates the scenes; "Couldn't load physics" when the kit cannot start.
    static void InitializeClass();
    static void CleanupClass();

    // "m_Gravity", "m_DefaultMaterial", the five kit-held keys ("m_BounceThreshold",
    // "m_SleepVelocity", "m_SleepAngularVelocity", "m_MaxAngularVelocity",
    // "m_MinPenetrationForPenalty"), "m_SolverIterationCount", "m_RaycastsHitTriggers", alignment,
    // "m_LayerCollisionMatrix".
    DECLARE_OBJECT_SERIALIZE()
    void Reset() override;
    void AfterLoad(AfterLoadMode mode) override;
    void AfterLevelObjectsDestroyed() override { RecreateSceneIfEmpty(); }

    // ---- Player-loop hooks -------------------------------------------------------------------
    void ResetInterpolations();
    void FixedUpdate();
    void InterpolateRigidbodies();
    void SimulateClothScenes();
    void SimulateZeroStep();

    // ---- Settings ----------------------------------------------------------------------------
    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    void SetLayerCollisionMatrix(const std::vector<uint32_t>& rows);
    void ApplyLayerCollisionMatrix();
    void ApplyDefaultMaterial();
    void SetDefaultMaterialInstanceID(int32_t instanceID) { m_DefaultMaterial.instanceID = instanceID; }
    // Re-creates the main scene when nothing is left in it (after a level's objects are gone),
    // keeping every scene material.
    void RecreateSceneIfEmpty();

    // ---- Raycasts against the main scene -----------------------------------------------------
    // The closest shape on the layers of layerMask the ray (unit direction) meets within
    // distance (+infinity: any distance); hit filled, false for no hit. Origins, directions and
    // distances that are not numbers (or infinite, save the distance) hit nothing and reach no
    // kit call. Virtual so that tests of the callers can answer with hits of their own.
    virtual bool RaycastClosest(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask);
    // Whether any such shape is met (lens-flare occlusion).
    bool RaycastAny(const Ray& ray, float distance, int layerMask) override;

    // ---- Reports -------------------------------------------------------------------------------
    // Releases the installed report objects and installs new ones on the main scene, filling this
    // manager's queues.
    void InstallReports();
    // Reads each report object back from the main scene, uninstalls and deletes it.
    static void ReleasePhysicsReports();
    // The queues: filled while a step's results are fetched, empty after the step's dispatch.
    // (Deques: a record stays where it is while a handler queues more.)
    std::deque<TriggerEventRecord>& GetTriggerQueue() { return m_TriggerQueue; }
    std::deque<CollisionRecord>& GetCollisionQueue() { return m_CollisionQueue; }
    std::deque<JointBreakRecord>& GetJointBreakQueue() { return m_JointBreakQueue; }
    // The dispatches of FixedUpdate, each with immediate destruction forbidden: records queued by
    // a handler are handled in the same pass; each empties its queue.
    void ProcessTriggers();
    void ProcessCollisions();
    void ProcessJointBreaks();
    // How a broken joint's object is destroyed (the game-object utility's destroy, installed at
    // engine start; the scene model cannot reach it itself). Null: broken joints stay.
    using DestroyObjectFunction = void (*)(Object* object);
    static void SetDestroyObjectFunction(DestroyObjectFunction destroy);

    // ---- Bodies ------------------------------------------------------------------------------
    // Links the rigidbody into the list of depth (63 and more: list 63, with an error).
    void AddToDepthList(int depth, RigidbodyDepthLink& link);
    void AddToInterpolationList(RigidbodyInterpolationNode& node) { m_InterpolationList.push_back(node); }
    List<RigidbodyDepthLink>& GetDepthList(int depth) { return m_DepthLists[depth]; }
    // Pose write-back in progress clears it: Transform changes of awake dynamic bodies are ours.
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessages; }
    void SetColliderTransformMessages(bool on) { m_ColliderTransformMessages = on; }
    bool GetRigidbodyTransformMessages() const { return m_RigidbodyTransformMessages; }

    // The kit objects; null when the kit could not start.
    static PhysicsKit* GetKit();
    static PhysicsScene* GetMainScene();
    static PhysicsScene* GetParkingScene();
    static int GetSecondarySceneSlotCount();

private:
    static void CreatePhysicsScene();
    void ReadKitHeldValue(float value, int parameter, int kind);

    Vector3f m_Gravity;
    bool m_RaycastsHitTriggers;
    bool m_ColliderTransformMessages;
    bool m_RigidbodyTransformMessages;
    PhysicMaterialReference m_DefaultMaterial;
    int m_SolverIterationCount;
    List<RigidbodyInterpolationNode> m_InterpolationList;
    float m_SmoothedClothDelta;
    List<RigidbodyDepthLink> m_DepthLists[kDepthListCount];
    std::vector<uint32_t> m_LayerCollisionMatrix;
    std::deque<TriggerEventRecord> m_TriggerQueue;
    std::deque<CollisionRecord> m_CollisionQueue;
    std::deque<JointBreakRecord> m_JointBreakQueue;
};

// The physics manager of slot 10, or null.
PhysicsManager* GetPhysicsManagerPtr();

// The generator of the physics module; seeded with 1 at process start and at every level change.
inline RandomGeneratorState PhysicsRandomState = RandomGeneratorState::FromSeed(1);
