#pragma once
// Corners of view frusta and of slices of them, and the spheres that bound the slices (for
// shadow cascades).
//
// Frustum corner order: near face first, then far, each face (-1,-1), (+1,-1), (+1,+1), (-1,+1)
// in normalised device x and y; index 0 = (-1,-1,-1) ... 7 = (-1,+1,+1).
class Matrix4x4f;
struct Vector3f;

// Corners of the cube [-1, 1]³ taken through m (the inverse of a view-projection matrix) with the
// perspective divide; a corner whose w is within 1e-7 of zero comes out as (0, 0, 0).
void GetFrustumCornersFromInverseMatrix(const Matrix4x4f& m, Vector3f out[8]);
// The slice between fractions t0 and t1 of the way from the near face to the far face.
void GetFrustumSliceCorners(const Vector3f corners[8], float t0, float t1, Vector3f out[8]);
// Sphere through four points (determinants in double precision). Coplanar points are not
// guarded against and give a non-finite sphere.
void CircumsphereOfFourPoints(const Vector3f points[4], Vector3f& center, float& radius);
// Bounding sphere of a slice, from corners 0 and 3 (near face) and 5 and 7 (far face): the sphere
// with diameter 5-7 when it holds 0 and 3, else the one with diameter 0-3 when it holds 5 and 7,
// else the circumsphere of the four.
void CalculateSliceBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
