#pragma once
// Four-float vector: tangents (w = handedness) and other four-component values.

struct Vector4f
{
    float x, y, z, w;

    Vector4f() = default; // uninitialised, like the other plain math values
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vector4f& v) const { return !(*this == v); }
};
