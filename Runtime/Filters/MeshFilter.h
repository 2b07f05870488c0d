#pragma once
// MeshFilter (class 33): the component that names the mesh of its game object and hands it to
// the game object's mesh renderer. Primitives get their built-in mesh through it. Main thread
// only.
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;

class MeshFilter : public Component
{
public:
    static constexpr int kClassID = ClassID(MeshFilter);

    MeshFilter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}

    int GetClassID() const override { return kClassID; }

    // The Component fields, then "m_Mesh" ("PPtr<Mesh>").
    DECLARE_OBJECT_SERIALIZE()
    // A loaded filter hands its mesh to the game object's renderer.
    void AfterLoad(AfterLoadMode mode) override;

    // Stores the reference and hands it to the game object's mesh renderer when there is one.
    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }

    static void RegisterClass();

private:
    PPtr<Mesh> m_Mesh;
};
