#pragma once
// Axis-aligned rectangle of floats: x, y, width, height.
#include <cstring>
#include <type_traits>

struct Rectf
{
    float x, y, width, height;

    Rectf() = default; // uninitialised
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }

    bool operator==(const Rectf& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const Rectf& r) const { return !(*this == r); }

    // This becomes the overlap of this and other; disjoint rectangles give a zero width and/or
    // height (never a negative one).
    void Intersect(const Rectf& other);
};

// Sets a 16-byte value of four floats (vector, rectangle or colour) to zero.
template<class T>
inline void ZeroFloat4(T& value)
{
    static_assert(sizeof(T) == 16 && std::is_trivially_copyable_v<T>, "ZeroFloat4 takes a four-float value");
    std::memset(static_cast<void*>(&value), 0, 16);
}
