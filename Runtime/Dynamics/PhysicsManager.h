#pragma once
// PhysicsManager (class 55, manager-table slot 10): owns the physics kit and its scenes for the
// whole process (main, parking for the bodies of inactive game objects, secondary slots for
// cloth), keeps the stored physics settings and applies them to the kit, and is driven by the
// player loop: a fixed step simulates the main scene and writes body poses back to their
// Transforms parent before child (64 depth lists); between fixed steps interpolating bodies are
// moved between their last two poses. When the kit cannot start ("Couldn't load physics")
// every operation does nothing. Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/StandIn/PhysicsManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/RandomGeneratorState.h"

#include <cstdint>
#include <vector>

class PhysicsKit;
class PhysicsScene;
class Rigidbody;
struct PhysicsMaterialDesc;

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
    // For tests of the fallback: the kit is stopped and started again (refused while bodies live).
    static void RestartKitForTests();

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
};

// The physics manager of slot 10, or null.
PhysicsManager* GetPhysicsManagerPtr();

// The generator of the physics module; seeded with 1 at process start and at every level change.
inline RandomGeneratorState PhysicsRandomState = RandomGeneratorState::FromSeed(1);
