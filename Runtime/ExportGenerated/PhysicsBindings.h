#pragma once
// The managed forms of the physics records, as the script bindings write them: the field order
// of MirelEngine.RaycastHit and MirelEngine.ContactPoint, with managed references (8 bytes on
// this 64-bit player) where the engine's records hold collider pointers.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdint>

struct CollisionRecord;

// MirelEngine.RaycastHit: 40 bytes of values, then the collider reference.
struct ScriptingRaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID;
    float distance;
    Vector2f uv;
    MonoObject* collider;
};

// MirelEngine.ContactPoint.
struct ScriptingContactPoint
{
    Vector3f point;
    Vector3f normal;
    MonoObject* thisCollider;
    MonoObject* otherCollider;
};

// A new managed MirelEngine.Collision for a collision message to a script, seen from the side
// the record's side byte names as the receiver: side 0 (A receives), B's rigidbody and collider,
// the relative velocity negated, each contact as stored; side 1 (B receives), A's rigidbody and
// collider, the velocity as stored, each contact's this collider its second one and its normal
// negated. Null when the engine module has no Collision or ContactPoint class.
MonoObject* ConvertCollisionToScripting(const CollisionRecord& collision);
