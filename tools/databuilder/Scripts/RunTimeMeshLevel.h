#pragma once
// A level whose script fills a mesh at run time: an orthographic camera that clears to a solid
// colour, a game object with a mesh filter and a mesh renderer whose mesh is an empty mesh asset
// (drawn unlit in its vertex colours, both faces), and the script component, whose serialized
// field "target" references that mesh. What the camera sees is described below, so that a test
// can work out where the filled mesh lands on the screen.
//
// The scripting runtime must be up, with the script's assembly loaded.
#include <string>

namespace DataBuilder
{
    class FileSet;
    class ObjectStore;

    // The camera sits on the z axis at this z, looking along +z with +y up, orthographic with
    // this half height in world units (the width follows the screen's aspect), and is drawn
    // after the cameras of depth 0.
    inline constexpr float kRunTimeMeshCameraZ = -10.0f;
    inline constexpr float kRunTimeMeshOrthographicSize = 1.0f;
    inline constexpr float kRunTimeMeshCameraDepth = 1.0f;
    inline constexpr float kRunTimeMeshBackground[3] = { 0.1f, 0.1f, 0.1f };
    // The game object that holds the mesh and the script, at the origin.
    inline constexpr const char* kRunTimeMeshObjectName = "Run-time mesh";
    inline constexpr const char* kRunTimeMeshCameraName = "Run-time mesh camera";

    // Adds the level to the files: its managers and the scene into level, the mesh, shader,
    // material and script assets into level + ".assets" (its PreloadData at path ID 1). The
    // script is MirelTests-like: class scriptClass of nameSpace in the assembly of that full
    // name. False when an object could not be made.
    bool AddRunTimeMeshLevel(ObjectStore& store, FileSet& files, const std::string& level, const std::string& scriptClass,
                             const std::string& nameSpace, const std::string& assemblyName);
}
