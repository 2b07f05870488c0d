#pragma once
// Stand-in for what other areas need of the physics integration's bodies and colliders: the
// classes' places in the hierarchy (Rigidbody 54, Collider 56, both components), a collider's
// rigidbody and the capsule collider's height. The classes are not registered with code of
// their own in this player yet (their rows are pending), so no such object is created from
// data; callers find the capsule collider by name (a class registered under the name
// "CapsuleCollider" derives from it). The physics area replaces this file with the classes.
#include "Runtime/BaseClasses/Component.h"

class Rigidbody : public Component
{
public:
    static constexpr int kClassID = ClassID(Rigidbody);
    using Component::Component;
    int GetClassID() const override { return kClassID; }
};

class Collider : public Component
{
public:
    static constexpr int kClassID = ClassID(Collider);
    using Component::Component;
    int GetClassID() const override { return kClassID; }

    // The rigidbody of the collider's physics body; null when it has none (no body exists here).
    virtual Rigidbody* GetRigidbody() { return nullptr; }
};

class CapsuleCollider : public Collider
{
public:
    using Collider::Collider;

    // Stores the height when it changed and resizes the collider's physics shape.
    virtual void SetHeight(float height) = 0;
};
