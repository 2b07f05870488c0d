#pragma once
// Colour of four floats: red, green, blue, alpha, nominally 0..1 (not clamped).

struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() = default; // uninitialised, like the other plain math values
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }
};
