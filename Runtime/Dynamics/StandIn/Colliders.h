#pragma once
// Stand-in for what primitives need of the physics integration's colliders: the capsule
// collider's height. The collider classes are not registered in this player yet, so callers find
// them by name; a class registered under the name "CapsuleCollider" derives from this. The
// physics area replaces this file with the classes.
#include "Runtime/BaseClasses/Component.h"

class CapsuleCollider : public Component
{
public:
    using Component::Component;

    // Stores the height when it changed and resizes the collider's physics shape.
    virtual void SetHeight(float height) = 0;
};
