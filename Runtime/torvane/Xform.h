#pragma once
// Geometric values of the library: four-float vectors and the transform of one node (16-byte
// aligned, read and written four lanes at a time). Quaternions are (x, y, z, w); products of
// quaternions are Hamilton products; rotate(q, v) = q v conjugate(q); products, quotients and
// powers of scales are per component.
#include "Runtime/torvane/Memory.h"

namespace torvane
{
    struct alignas(16) float4
    {
        float x, y, z, w;
    };
    static_assert(sizeof(float4) == 16);

    // t translation (fourth lane 0), q rotation, s scale. Identity: t 0, q (0, 0, 0, 1), s 1.
    struct alignas(16) xform
    {
        float4 t;
        float4 q;
        float4 s;
    };
    static_assert(sizeof(xform) == 48 && alignof(xform) == 16);

    inline constexpr xform kIdentityXform = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};

    // t = a.t + rotate(a.q, a.s * b.t); q = a.q b.q; s = a.s * b.s.
    xform MultiplyXform(const xform& a, const xform& b);
    // The x with MultiplyXform(a, x) = b: t = rotate(conj(a.q), b.t - a.t) / a.s;
    // q = conj(a.q) b.q; s = b.s / a.s. The inverse of x is InverseMultiplyXform(x, identity).
    xform InverseMultiplyXform(const xform& a, const xform& b);
    // t = w * x.t; q = (w * q.xyz, q.w) normalised (scales the tangent of the half angle, not
    // the angle); s = x.s to the power w.
    xform WeightXform(const xform& x, float w);

    // Every allocation that creates an xform writes the identity.
    template<>
    struct RecordDefaults<xform>
    {
        static constexpr bool kHasDefaults = true;
        static void Write(xform& x) { x = kIdentityXform; }
    };
}
