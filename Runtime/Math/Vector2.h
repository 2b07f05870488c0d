#pragma once
// Two-float vector: screen positions, hot spots, texture coordinates.

struct Vector2f
{
    float x, y;

    Vector2f() = default; // uninitialised, like the other plain math values
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }
};
