#pragma once
// INavHeightSource: samples ground heights of the objects a navigation mesh lists as height
// sources. Installed in the engine core (SetNavHeightSource); nothing installs one in this
// player, so the navigation height query then answers from the height mesh alone.
#include "Runtime/NavMesh/NavMesh.h"

class Object;
struct Vector3f;

class INavHeightSource
{
public:
    virtual ~INavHeightSource() = default;
    // The height of the object's ground under point; false when it has none there.
    virtual bool GetHeight(Object* object, const NavMeshHeightSource& entry, const Vector3f& point, float& height) = 0;
};
