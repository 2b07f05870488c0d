#pragma once
// The parameter of the collision messages ("OnCollisionEnter", "OnCollisionExit",
// "OnCollisionStay"): one contact pair of a fixed step as the kit reported it. Filled by the
// contact report while the step's results are fetched, read by the dispatch after the pose
// write-back and by ConvertCollisionToScripting; gone when the step's dispatch ends (never keep
// a pointer to one past a message).
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Collider;
class Rigidbody;

// One point of the pair's contact stream, in stream order.
struct ContactPointRecord
{
    Collider* colliders[2];   // the stream pair's first and second shape; null for a deleted shape
    Vector3f point;
    Vector3f normal;          // the normal of the point's patch (from side B towards side A)
};

struct CollisionRecord
{
    uint32_t events = 0;      // kit contact events: 2 start touch, 4 end touch, 8 touch
    // Set while dispatching: 0 while the message goes to side A (the other body is B), 1 while
    // it goes to side B (the other body is A).
    uint8_t side = 0;
    Rigidbody* rigidbodies[2] = {nullptr, nullptr};   // the actors' user data (A, B)
    Collider* colliders[2] = {nullptr, nullptr};      // each actor's first shape's; null without one
    Vector3f normalForce = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f frictionForce = Vector3f(0.0f, 0.0f, 0.0f);
    // A's linear velocity minus B's; a body that is not dynamic counts as at rest.
    Vector3f relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    std::vector<ContactPointRecord> contacts;
};
