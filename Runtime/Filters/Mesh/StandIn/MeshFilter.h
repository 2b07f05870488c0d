#pragma once
// Stand-in for what primitives need of the mesh filter: giving it its mesh. The class is not
// registered in this player yet, so callers find it by its name; a class registered under the
// name "MeshFilter" derives from this. The meshes area replaces this file with the class.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

class MeshFilter : public Component
{
public:
    using Component::Component;

    // Stores the mesh and hands it to the game object's mesh renderer when there is one.
    virtual void SetSharedMesh(PPtr<Object> mesh) = 0;
};
