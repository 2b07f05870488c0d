#pragma once
// Stand-in for the calls other areas make into the physics integration: the player loop's hooks
// into the physics manager of manager-table slot 10, the physics random state, and the scene
// queries of the script bindings. There is no physics scene yet, so every step has nothing to
// simulate and every query hits nothing. The physics area replaces this file.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/RandomGeneratorState.h"

#include <cstdint>
#include <vector>

class Collider;
class Rigidbody;

// What a ray cast found, in the order the scripts' record holds it.
struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID;
    float distance;
    Vector2f uv;
    Collider* collider;
};

// One touching point of a collision, between the pair's first and second collider.
struct ContactPoint
{
    Vector3f point;
    Vector3f normal;
    Collider* collider[2];
};

// A collision between two bodies as the physics scene reports it. flipped selects the side the
// record is seen from when it is handed to a script (see ConvertCollisionToScripting).
struct Collision
{
    bool flipped;
    Rigidbody* rigidbodies[2];
    Collider* colliders[2];
    Vector3f relativeVelocity;
    std::vector<ContactPoint> contacts;
};

class PhysicsManager
{
public:
    virtual ~PhysicsManager() = default;

    // Before the first fixed step of a frame: interpolated bodies back on their physics pose.
    void ResetInterpolations() {}
    // One fixed step of the physics scene.
    void FixedUpdate() {}
    // After the fixed steps: interpolated bodies between the last two poses.
    void InterpolateRigidbodies() {}
    // After the late update pass, while the device is valid.
    void SimulateClothScenes() {}
    // Instead of fixed steps when the time scale is 0.
    void SimulateZeroStep() {}

    // The closest shape hit by the ray (unit direction) within distance (finite) among shapes on
    // the layers of layerMask; fills every field of hit. The empty scene hits nothing.
    virtual bool RaycastClosest(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask)
    {
        (void)ray;
        (void)distance;
        (void)hit;
        (void)layerMask;
        return false;
    }
};

namespace PhysicsStandIn
{
inline PhysicsManager g_Manager;
inline PhysicsManager* g_Installed = nullptr;
}

// The physics manager the scripts' queries go to: the one installed with SetPhysicsManager, else
// the stand-in's empty scene.
inline PhysicsManager& GetPhysicsManager()
{
    return PhysicsStandIn::g_Installed != nullptr ? *PhysicsStandIn::g_Installed : PhysicsStandIn::g_Manager;
}

// Installs another manager (a test's scene); null goes back to the stand-in's.
inline void SetPhysicsManager(PhysicsManager* manager)
{
    PhysicsStandIn::g_Installed = manager;
}

// The physics manager while slot 10 holds one, else null.
inline PhysicsManager* GetPhysicsManagerPtr()
{
    return FindGameManager(kPhysicsManagerSlot) != nullptr ? &PhysicsStandIn::g_Manager : nullptr;
}

// The generator of the physics module; seeded with 1 at process start and at every level change.
inline RandomGeneratorState PhysicsRandomState = RandomGeneratorState::FromSeed(1);
