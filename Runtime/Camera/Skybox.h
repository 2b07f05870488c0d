#pragma once
// Skybox drawing: a camera that clears with the skybox draws a unit cube around itself between
// the opaque and the transparent queues, scaled far beyond the scene and projected with an
// infinite far plane. A six-pass material draws one face per pass (position and one texture
// coordinate from the cube table); any other material draws the whole cube once per pass with
// the cube's own positions as three-component texture coordinates (a cube-map direction). Main
// thread only.
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"

class Camera;
namespace Mirel
{
class Material;
}

// Skybox: a camera's own sky. While enabled on the camera's game object, its material replaces
// the render settings' skybox material for that camera. It is in no update list.
class Skybox : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(Skybox);

    Skybox(MemLabelId label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    // No material.
    void Reset() override;

    // The Behaviour fields, then "m_Material" ("PPtr<Material>").
    DECLARE_OBJECT_SERIALIZE()

    // The material, resolved (loading it when needed), or null.
    Mirel::Material* GetMaterial() const;
    void SetMaterial(Mirel::Material* material);

    static void RegisterClass();
    // No class callbacks of its own (and Behaviour's must not run again).
    static void InitializeClass() = delete;
    static void CleanupClass() = delete;

private:
    PPtr<Mirel::Material> m_Material;
};

// Vertex of the face table: position, then texture coordinate.
struct SkyboxVertex
{
    float x, y, z, u, v;
};
// Four rows per face, faces +z, -z, +x, -x, +y, -y.
extern const SkyboxVertex kSkyboxCube[24];

// The material the camera's skybox is drawn with: the material of the camera's game object's
// Skybox component when that is enabled and its material resolves, else the render settings'
// skybox material, or null.
Mirel::Material* GetCameraSkyboxMaterial(const Camera& camera);

// Draws the material as the camera's skybox; the device matrices are restored afterwards.
void DrawSkybox(Mirel::Material& material, Camera& camera);
