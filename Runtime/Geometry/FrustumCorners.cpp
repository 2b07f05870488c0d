/*
 * Finds the corners of a view frustum, cuts a slice out of it and fits a sphere around such a
 * slice. The functions share one corner order: 0 to 3 are the near face, 4 to 7 the far face, and
 * corners i and 4 + i lie on the same side edge. CalculateSliceBoundingSphere tries two cheap
 * spheres before it falls back on CircumsphereOfFourPoints.
 */
#include "Runtime/Geometry/FrustumCorners.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cmath>

void GetFrustumCornersFromInverseMatrix(const Matrix4x4f& m, Vector3f out[8])
{
    static const float kCube[8][3] = {
        {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},
    };
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f p(kCube[i][0], kCube[i][1], kCube[i][2]);
        const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
        // A w this close to 0 has no usable finite point, so the corner becomes the origin instead
        // of being divided.
        if (std::fabs(w) > 1e-7F)
            out[i] = m.MultiplyPoint3(p) * (1.0F / w);
        else
            out[i] = Vector3f::zero;
    }
}

void GetFrustumSliceCorners(const Vector3f corners[8], float t0, float t1, Vector3f out[8])
{
    // Computed into a copy first, so out may be corners.
    Vector3f slice[8];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& nearCorner = corners[i];
        const Vector3f& farCorner = corners[4 + i];
        // t0 and t1 are fractions along the side edges and are not clamped. With near depth 1 and
        // far depth 101, 0.1 gives depth 11.
        slice[i] = nearCorner * (1.0F - t0) + farCorner * t0;
        slice[4 + i] = nearCorner * (1.0F - t1) + farCorner * t1;
    }
    for (int i = 0; i < 8; ++i)
        out[i] = slice[i];
}

// Solves the sphere equation by Cramer's rule, with s, the squared length of each point, replacing
// one column at a time. The points must not share a plane, as detA would then be 0. For (0,0,0),
// (2,0,0), (0,2,0), (0,0,2), detA is -8 and the other three are -16, giving center (1,1,1) and
// radius sqrt(3).
void CircumsphereOfFourPoints(const Vector3f points[4], Vector3f& center, float& radius)
{
    // One row per point; the columns are chosen per determinant.
    Matrix4x4f a, dx, dy, dz, c;
    for (int r = 0; r < 4; ++r)
    {
        const Vector3f& p = points[r];
        const float s = SqrMagnitude(p);
        const float rowA[4] = {p.x, p.y, p.z, 1};
        const float rowDx[4] = {s, p.y, p.z, 1};
        const float rowDy[4] = {p.x, s, p.z, 1};
        const float rowDz[4] = {p.x, p.y, s, 1};
        const float rowC[4] = {s, p.x, p.y, p.z};
        for (int col = 0; col < 4; ++col)
        {
            a.Get(r, col) = rowA[col];
            dx.Get(r, col) = rowDx[col];
            dy.Get(r, col) = rowDy[col];
            dz.Get(r, col) = rowDz[col];
            c.Get(r, col) = rowC[col];
        }
    }
    const float detA = static_cast<float>(a.GetDeterminant());
    const float scale = 0.5F / detA;
    center = Vector3f(static_cast<float>(dx.GetDeterminant()), static_cast<float>(dy.GetDeterminant()), static_cast<float>(dz.GetDeterminant())) * scale;
    radius = std::sqrt(SqrMagnitude(center) - static_cast<float>(c.GetDeterminant()) / detA);
}

void CalculateSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius)
{
    // Two corners of the near face (one side) and two of the far face (a diagonal).
    const Vector3f& p0 = corners[0];
    const Vector3f& p1 = corners[3];
    const Vector3f& p2 = corners[5];
    const Vector3f& p3 = corners[7];

    // The far diagonal serves as diameter. With square faces of half size 1 and 10, r2 is 200: at
    // slice depth 5 the near corners are at squared distance 27 and fit, at depth 20 they are at
    // 402 and the search goes on.
    Vector3f candidate = (p2 + p3) * 0.5F;
    float r2 = SqrMagnitude(p2 - candidate);
    if (SqrMagnitude(p0 - candidate) <= r2 && SqrMagnitude(p1 - candidate) <= r2)
    {
        center = candidate;
        radius = std::sqrt(r2);
        return;
    }

    candidate = (p0 + p1) * 0.5F;
    r2 = SqrMagnitude(p0 - candidate);
    if (SqrMagnitude(p2 - candidate) <= r2 && SqrMagnitude(p3 - candidate) <= r2)
    {
        center = candidate;
        radius = std::sqrt(r2);
        return;
    }

    const Vector3f points[4] = {p0, p1, p2, p3};
    CircumsphereOfFourPoints(points, center, radius);
}
