#pragma once
// Axis-aligned boxes in two forms: AABB (centre and non-negative half sizes) and MinMaxAABB
// (minimum and maximum corners; empty is minimum +∞, maximum −∞), with their corners,
// transforms and unions.
#include "Runtime/Math/Vector3.h"

struct Quaternionf;
class Matrix4x4f;
class MinMaxAABB;

// 24 bytes: centre, then extents.
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default; // uninitialised
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    explicit AABB(const MinMaxAABB& box);

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    // Grows the box to contain point.
    void Encapsulate(const Vector3f& point);

    // Centre and extents zero.
    static const AABB zero;
};

inline constexpr AABB AABB::zero(Vector3f::zero, Vector3f::zero); // constant-initialised

// 24 bytes: minimum, then maximum.
class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    // Starts empty.
    constexpr MinMaxAABB() : m_Min(Vector3f::infinityVec), m_Max(-Vector3f::infinityVec.x, -Vector3f::infinityVec.y, -Vector3f::infinityVec.z) {}
    constexpr MinMaxAABB(const Vector3f& mn, const Vector3f& mx) : m_Min(mn), m_Max(mx) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.GetMin()), m_Max(box.GetMax()) {}

    void Init() { *this = MinMaxAABB(); }
    // Empty when the minimum is exactly (+∞, +∞, +∞) or the maximum exactly (−∞, −∞, −∞).
    bool IsEmpty() const;
    void Encapsulate(const Vector3f& p)
    {
        m_Min = Min(m_Min, p);
        m_Max = Max(m_Max, p);
    }
    Vector3f GetCenter() const { return (m_Max + m_Min) * 0.5F; }
    Vector3f GetExtent() const { return (m_Max - m_Min) * 0.5F; }
};

// Corners with bit 0 of the index selecting +x, bit 1 +y, bit 2 +z.
void GetAABBCorners(const AABB& box, Vector3f out[8]);
// Corners around the min-z face from (min, min), then the same four at max z.
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8]);

// centre' = M * centre; extent'_i = Σ_j |M(i,j) * extent_j| over the 3x3 part.
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
// Bounds of the 8 transformed corners (exact for any matrix with an affine bottom row).
void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& out);
void TransformAABBByPositionRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The box in the space whose origin is position and whose rotation is rotation.
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// Union of a and b; empty inputs are skipped, two empty inputs give the empty box.
void MinMaxBoxUnion(MinMaxAABB& out, const MinMaxAABB& a, const MinMaxAABB& b);
