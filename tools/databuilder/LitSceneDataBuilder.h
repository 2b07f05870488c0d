#pragma once
// A player Data folder whose one level is a lit scene: a camera that clears with a six-coloured
// skybox (its own Skybox component's material; the render settings' grey sky is not shown) and
// draws through the vertex-lit loop, a directional light, and a quad facing the camera whose
// material is lit per vertex (a skinned mesh, placed by its one bone). Everything the scene is
// made of is described below, so that a test can work out the frame the player must show (the
// sky's face per view ray, the quad's lit colour) and compare the player's screenshot with it.
//
// The class registry must be initialised.
#include <string>
#include <vector>

class Mesh;
class Object;
struct Vector3f;
namespace Mirel { class Material; }

namespace DataBuilder
{
    class FileSet;
    class ObjectStore;

    // The camera sits at the origin turned about +y by the yaw, so it looks along
    // (sin yaw, 0, cos yaw) and sees the +z face of the sky on its left and the +x face on its
    // right; vertical field of view in degrees.
    inline constexpr float kLitSceneCameraYaw = 45.0f;
    inline constexpr float kLitSceneFieldOfView = 60.0f;
    // The sky material's pass colours, one pass per face: +z, -z, +x, -x, +y, -y.
    inline constexpr float kLitSceneSkyFaces[6][3] = {
        { 0.8f, 0.2f, 0.2f }, { 0.2f, 0.8f, 0.2f }, { 0.2f, 0.3f, 0.9f },
        { 0.9f, 0.9f, 0.2f }, { 0.2f, 0.9f, 0.9f }, { 0.9f, 0.2f, 0.9f },
    };
    // The quad: a square of this half size facing the camera, its centre on the view axis at
    // this distance.
    inline constexpr float kLitSceneQuadDistance = 5.0f;
    inline constexpr float kLitSceneQuadHalfSize = 1.0f;
    // The quad's material: this colour as its diffuse and ambient colour, lit per vertex.
    inline constexpr float kLitSceneQuadColor[3] = { 0.9f, 0.6f, 0.3f };
    // The render settings' ambient light.
    inline constexpr float kLitSceneAmbient[3] = { 0.4f, 0.4f, 0.4f };
    // The directional light: its colour and intensity, and the angle in degrees between the
    // direction towards it and the quad's normal (it is the camera's rotation pitched down).
    inline constexpr float kLitSceneLightColor[3] = { 1.0f, 0.9f, 0.8f };
    inline constexpr float kLitSceneLightIntensity = 0.7f;
    inline constexpr float kLitSceneLightAngle = 60.0f;

    // Writes the whole Data folder (the global managers, the lit level in "mainData" with its
    // "sharedassets0.assets", the built-in resources) into folder, which must exist.
    // gles11: the player settings allow only an OpenGL ES 1.1 context, so the camera draws
    // through the vertex-lit loop as on a device without programmable shading; otherwise an
    // OpenGL ES 2.0 context, and the camera's own rendering path is the vertex-lit one.
    bool WriteLitScenePlayerData(const std::string& folder, bool gles11);

    // Pieces the scene builders share.
    // "(r,g,b,1)" for a shader text.
    std::string ColorText(const float c[3]);
    // A shader asset holding the text (compiled when the player loads it) and a material over
    // it, both appended to assets; null when either class makes no object.
    Mirel::Material* MakeShadedMaterial(ObjectStore& store, const std::string& name, const std::string& shaderText,
                                        std::vector<Object*>& assets);
    // A mesh asset of two triangles (corners 0, 1, 2 and 0, 2, 3) with the one normal at every
    // corner and its bounds; null when the mesh class makes no object or takes no indices.
    Mesh* MakeQuadMeshAsset(ObjectStore& store, const std::string& name, const Vector3f corners[4], const Vector3f& normal);
    // The level managers at the path IDs after the global managers', the render settings with
    // the ambient and (when not null) the sky material.
    bool AddLevelManagers(ObjectStore& store, FileSet& files, const std::string& level, const float ambient[3], Mirel::Material* sky);
    // The assets in the shared file after a preload table that lists them all.
    bool WriteSceneAssets(ObjectStore& store, FileSet& files, const std::string& shared, const std::vector<Object*>& assets);
}
