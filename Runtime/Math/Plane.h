#pragma once
// Plane as normal and distance: the signed distance of p is normal·p + d, and p is behind the
// plane when that is below 0. 16 bytes, so plane arrays (a frustum is six) are packed.
#include "Runtime/Math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default; // uninitialised
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}
    constexpr Plane(float a, float b, float c, float d) : normal(a, b, c), distance(d) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

static_assert(sizeof(Plane) == 16, "plane arrays are packed 16 bytes a plane");
