#pragma once
// Bakes Detour tile data from a triangle soup with Recast: the floor meshes of the data
// builder's navigation level and the fixtures of the navigation tests. One tile covers the
// whole input. Not part of the player.
#include <cstdint>
#include <vector>

namespace DataBuilder
{
struct NavMeshBakeSettings
{
    float cellSize = 0.2f;
    float cellHeight = 0.1f;
    float agentHeight = 2.0f;
    float agentRadius = 0.4f;
    float agentClimb = 0.4f;
    float maxSlopeDegrees = 45.0f;
};

// One off-mesh connection from start to end (both ways), radius in world units.
struct NavMeshBakeLink
{
    float start[3];
    float end[3];
    float radius;
};

// vertices: x, y, z per vertex; triangles: three vertex indices each (counter-clockwise seen
// from above is walkable when flat). Walkable polygons get flags 1 and area 0. False when Recast
// or Detour refuses (the message goes to standard error).
bool BakeNavMeshTile(const std::vector<float>& vertices, const std::vector<int>& triangles, const NavMeshBakeSettings& settings,
                     const std::vector<NavMeshBakeLink>& links, std::vector<uint8_t>& tileData);

// Appends an axis-aligned box (12 triangles, outward faces) to a triangle soup.
void AppendBox(std::vector<float>& vertices, std::vector<int>& triangles, const float minimum[3], const float maximum[3]);
}
