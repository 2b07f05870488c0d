#pragma once
// The navigation level: a floor, a wall across its middle and a cube, seen from above by an
// orthographic camera, with the level's navigation mesh baked from the floor and the wall
// (Recast) and written beside the level as Detour tile bytes. A level cannot hold a navigation
// mesh, so the player's test build reads the tile file and installs it through the level's
// NavMeshSettings, then puts a NavMeshAgent on the cube.
#include <string>
#include <vector>

namespace DataBuilder
{
    // World layout (y up): the floor's top at y 0 over x, z in [-kNavigationFloorHalf,
    // kNavigationFloorHalf]; the wall over x in [-kNavigationWallHalfLength, ...], z in
    // [-kNavigationWallHalfDepth, ...], kNavigationWallHeight high; the cube (1 unit) centred
    // half a unit above the floor at kNavigationCubeStart.
    inline constexpr float kNavigationFloorHalf = 10.0f;
    inline constexpr float kNavigationWallHalfLength = 6.0f;
    inline constexpr float kNavigationWallHalfDepth = 0.5f;
    inline constexpr float kNavigationWallHeight = 2.5f;
    inline constexpr float kNavigationCubeStart[3] = {0.0f, 0.5f, -5.0f};
    inline constexpr const char* kNavigationCubeName = "Walker";
    // The camera looks straight down from above the origin: screen right is +x, screen up +z,
    // and the view is kNavigationViewHalfHeight world units from its centre to its top edge.
    inline constexpr float kNavigationViewHalfHeight = 11.0f;
    inline constexpr float kNavigationBackground[3] = {0.0f, 0.0f, 0.0f};
    inline constexpr float kNavigationFloorColor[3] = {0.3f, 0.3f, 0.3f};
    inline constexpr float kNavigationWallColor[3] = {0.1f, 0.2f, 0.9f};
    inline constexpr float kNavigationCubeColor[3] = {0.9f, 0.1f, 0.1f};
    // The tile bytes, relative to the Data folder.
    inline constexpr const char* kNavigationTileFile = "Navigation/WallFloor.tile";

    // The triangles the navigation mesh is baked from (the floor slab and the wall box).
    void NavigationLevelGeometry(std::vector<float>& vertices, std::vector<int>& triangles);
    // Writes the Data folder of the navigation level and its tile file. False on failure.
    bool WriteNavigationPlayerData(const std::string& folder);
}
