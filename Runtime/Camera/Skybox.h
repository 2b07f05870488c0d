#pragma once
// Skybox drawing: a camera that clears with the skybox draws a unit cube around itself between
// the opaque and the transparent queues, scaled far beyond the scene and projected with an
// infinite far plane. A six-pass material draws one face per pass (position and one texture
// coordinate from the cube table); any other material draws the whole cube once per pass with
// the cube's own positions as three-component texture coordinates (a cube-map direction). Main
// thread only.
class Camera;
namespace Mirel
{
class Material;
}

// Vertex of the face table: position, then texture coordinate.
struct SkyboxVertex
{
    float x, y, z, u, v;
};
// Four rows per face, faces +z, -z, +x, -x, +y, -y.
extern const SkyboxVertex kSkyboxCube[24];

// The material the camera's skybox is drawn with: the render settings' skybox material, or
// null.
Mirel::Material* GetCameraSkyboxMaterial(const Camera& camera);

// Draws the material as the camera's skybox; the device matrices are restored afterwards.
void DrawSkybox(Mirel::Material& material, Camera& camera);
