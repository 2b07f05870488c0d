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

// Colour of four bytes in memory order r, g, b, a (4 bytes). Stored as one little-endian UInt32
// whose bytes are that memory order.
struct ColorRGBA32
{
    unsigned char r, g, b, a;

    ColorRGBA32() = default; // uninitialised
    constexpr ColorRGBA32(unsigned char inR, unsigned char inG, unsigned char inB, unsigned char inA) : r(inR), g(inG), b(inB), a(inA) {}

    bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }
};

static_assert(sizeof(ColorRGBA32) == 4, "four bytes, no padding");
