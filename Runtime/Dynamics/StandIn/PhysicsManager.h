#pragma once
// Stand-in for the raycast queries of the script bindings and the records they and the physics
// reports fill. The raycasts and reports of the physics area replace this file.
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Vector2.h"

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

// The scene queries of the script bindings. The raycasts against the kit's scenes are still to
// come: the default query hits nothing; tests install a scene of their own.
class PhysicsRaycastQuery
{
public:
    virtual ~PhysicsRaycastQuery() = default;

    // The closest shape hit by the ray (unit direction) within distance (finite) among shapes on
    // the layers of layerMask; fills every field of hit. The default query hits nothing.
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
inline PhysicsRaycastQuery g_Query;
inline PhysicsRaycastQuery* g_Installed = nullptr;
}

// The query the scripts' raycasts go to: the one installed with SetPhysicsRaycastQuery, else the
// default that hits nothing.
inline PhysicsRaycastQuery& GetPhysicsRaycastQuery()
{
    return PhysicsStandIn::g_Installed != nullptr ? *PhysicsStandIn::g_Installed : PhysicsStandIn::g_Query;
}

// Installs another query (a test's scene); null goes back to the default.
inline void SetPhysicsRaycastQuery(PhysicsRaycastQuery* query)
{
    PhysicsStandIn::g_Installed = query;
}
