#pragma once
// A player Data folder of one level ("mainData", its assets in "sharedassets0.assets") for the
// physics step: an orthographic camera at (0, kPhysicsLevelCameraHeight, 0) looking along +z
// (its view half kPhysicsLevelViewHalfHeight high) clearing to kPhysicsLevelBackground, the
// game object kPhysicsLevelCubeName (the built-in unit cube in kPhysicsLevelCubeColor, with a
// Rigidbody) at height kPhysicsLevelStartHeight, and kPhysicsLevelFloorName (the built-in cube
// scaled to kPhysicsLevelFloorScale in kPhysicsLevelFloorColor) whose top is at height 0; both at
// depth kPhysicsLevelDepth. Colliders have no stored form: the level holds none, whoever runs it
// adds them. Needs no script.
#include <string>

namespace DataBuilder
{
    inline constexpr const char* kPhysicsLevelCubeName = "Falling Cube";
    inline constexpr const char* kPhysicsLevelFloorName = "Floor";
    inline constexpr float kPhysicsLevelStartHeight = 5.0f;
    inline constexpr float kPhysicsLevelCameraHeight = 2.5f;
    inline constexpr float kPhysicsLevelViewHalfHeight = 3.5f;
    inline constexpr float kPhysicsLevelDepth = 5.0f;
    inline constexpr float kPhysicsLevelFloorScale[3] = { 6.0f, 1.0f, 2.0f };
    inline constexpr float kPhysicsLevelBackground[3] = { 0.05f, 0.05f, 0.3f };
    inline constexpr float kPhysicsLevelCubeColor[3] = { 0.9f, 0.2f, 0.1f };
    inline constexpr float kPhysicsLevelFloorColor[3] = { 0.5f, 0.5f, 0.5f };

    // Writes the folder (it must exist). The class registry must be initialised.
    bool WritePhysicsLevelPlayerData(const std::string& folder);
}
