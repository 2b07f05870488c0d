#pragma once
// Clipping of convex polygons by a plane, and the projected bounds of clipped polygons.
//
// Polygon lists: packed vertices, one 8-bit vertex count per polygon, polygon i's vertices right
// after those of polygon i-1.
#include <cstdint>

class Matrix4x4f;
class MinMaxAABB;
struct Plane;
struct Vector3f;

// One Sutherland-Hodgman pass keeping the part in front of the plane (normal·v + d >= 0). Edges
// are walked from vertex i to i+1 (wrapping), so a polygon wholly in front comes out starting
// from its second vertex. Each new vertex where an edge crosses the plane is also appended to
// onPlanePoints[onPlaneCount++]. Fewer than 3 input vertices give 0. Returns outCount != 0.
// Counts are 8-bit: outVertices and onPlanePoints are indexed modulo 256, so arrays of 256
// entries can never be overrun (a convex polygon of n vertices yields at most n + 1).
bool ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount, Vector3f* outVertices,
                             uint8_t& onPlaneCount, Vector3f* onPlanePoints);

// Clips every polygon by plane, projects the surviving vertices through m (with the perspective
// divide; w within 1e-7 of zero gives (0, 0, 0)) and grows bounds (initialised by the caller) to
// contain them. Finally clamps x and y of bounds to [-1, 1]; z is not clamped.
void CalculateProjectedPolygonsBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount, const Plane& plane,
                                      const Matrix4x4f& m, MinMaxAABB& bounds);
