/*
 * Composes, un-composes and weights node transforms with plain float4 arithmetic. MultiplyXform
 * scales, rotates, then translates; InverseMultiplyXform undoes these steps in the opposite order.
 * Both need a unit a.q, since the conjugate stands in for the inverse, and neither normalises its
 * result.
 */
#include "Runtime/torvane/Xform.h"

#include <cmath>

namespace torvane
{
namespace
{
    float4 Add(const float4& a, const float4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    float4 Sub(const float4& a, const float4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    float4 Mul(const float4& a, const float4& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
    float4 Div(const float4& a, const float4& b) { return {a.x / b.x, a.y / b.y, a.z / b.z, a.w / b.w}; }
    float4 Conjugate(const float4& q) { return {-q.x, -q.y, -q.z, q.w}; }

    // Hamilton product a b.
    float4 QuatMul(const float4& a, const float4& b)
    {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }

    // q v conjugate(q) of the vector part of v; the fourth lane of the result is 0.
    float4 Rotate(const float4& q, const float4& v)
    {
        const float4 pure = {v.x, v.y, v.z, 0.0f};
        float4 r = QuatMul(QuatMul(q, pure), Conjugate(q));
        r.w = 0.0f;
        return r;
    }
}

xform MultiplyXform(const xform& a, const xform& b)
{
    xform r;
    // With a.s 2, a.q a quarter turn about z and a.t (5, 0, 0), a b.t of (1, 0, 0) becomes (2, 0,
    // 0), then (0, 2, 0), then (5, 2, 0).
    r.t = Add(a.t, Rotate(a.q, Mul(a.s, b.t)));
    r.q = QuatMul(a.q, b.q);
    r.s = Mul(a.s, b.s);
    return r;
}

xform InverseMultiplyXform(const xform& a, const xform& b)
{
    xform r;
    // The x, y and z of a.s must be non-zero, or the quotient is infinite or NaN.
    r.t = Div(Rotate(Conjugate(a.q), Sub(b.t, a.t)), a.s);
    r.t.w = 0.0f;   // 0 / s.w stays 0 for any non-zero s.w; keep it 0 for s.w = 0 too
    r.q = QuatMul(Conjugate(a.q), b.q);
    r.s = Div(b.s, a.s);
    return r;
}

xform WeightXform(const xform& x, float w)
{
    xform r;
    r.t = {w * x.t.x, w * x.t.y, w * x.t.z, w * x.t.w};
    // A quarter turn at w = 0.5 has its half-angle tangent cut from 1 to 0.5, which gives about 53
    // degrees, not 45.
    const float4 q = {w * x.q.x, w * x.q.y, w * x.q.z, x.q.w};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // The length is 0 for a half turn (q.w 0) at w = 0; the identity avoids dividing by it.
    r.q = length > 0.0f ? float4 {q.x / length, q.y / length, q.z / length, q.w / length} : float4 {0.0f, 0.0f, 0.0f, 1.0f};
    // Each power is 1 at w = 0. A negative component needs a whole w, as pow otherwise gives NaN.
    r.s = {std::pow(x.s.x, w), std::pow(x.s.y, w), std::pow(x.s.z, w), std::pow(x.s.w, w)};
    return r;
}
}
