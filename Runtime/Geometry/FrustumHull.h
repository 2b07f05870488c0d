#pragma once
// The focus hull of directional shadows: the part of a view frustum inside a box, extruded
// against the light direction to where it leaves the box.
#include "Runtime/Utilities/dynamic_array.h"

class MinMaxAABB;
struct Vector3f;

// corners: the 8 frustum corners (near face, then far face). For every vertex q of the frustum
// clipped to box, appends q and, unless the ray q - direction·t (t >= 0) misses the box, the
// point where that ray leaves it. Appends nothing when the frustum lies outside the box.
void CalculateFrustumHullInBox(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box, dynamic_array<Vector3f>& points);
