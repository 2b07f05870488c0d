/*
 * Computes quaternion products, transform composition, pose blends and muscle-value rotations one
 * component at a time. Library records enter through ToQuat, ToVec and ToXf, which widen floats to
 * double and drop the fourth lane of translations and scales; AxesValues reads its record
 * directly. Mul sets the convention for the rest: the right factor acts first, and Rotate,
 * Multiply and AxesValues rely on that order. The functions share no state, so they can be called
 * in any order.
 */
#pragma once
// The scalar reference of the pose arithmetic, in double precision: plain loops of the same
// formulas as the four-lane library code, which the tests compare against (and the benchmark
// times in float form).
#include "Runtime/torvane/Records.h"

#include <algorithm>
#include <cmath>

namespace TorvaneReference
{
    // The scalar part comes last, and the brace initialisers depend on that order: {0, 0, 0, 1} is
    // the identity.
    struct Quat
    {
        double x, y, z, w;
    };
    struct Vec
    {
        double x, y, z;
    };
    struct Xf
    {
        Vec t;
        Quat q;
        Vec s;
    };

    inline Quat ToQuat(const torvane::float4& q) { return {q.x, q.y, q.z, q.w}; }
    inline Vec ToVec(const torvane::float4& v) { return {v.x, v.y, v.z}; }
    inline Xf ToXf(const torvane::xform& x) { return {ToVec(x.t), ToQuat(x.q), ToVec(x.s)}; }

    inline Quat Mul(const Quat& a, const Quat& b)
    {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    inline Quat Conj(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }
    inline double Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    inline Quat Normalize(const Quat& q)
    {
        const double l = std::sqrt(Dot(q, q));
        // A length near zero yields the identity instead of a division by zero. A NaN length fails
        // the comparison as well and ends up there too.
        return l > 1e-12 ? Quat {q.x / l, q.y / l, q.z / l, q.w / l} : Quat {0, 0, 0, 1};
    }
    inline Vec Rotate(const Quat& q, const Vec& v)
    {
        // The conjugate equals the inverse only for a unit quaternion; one of length 2 would also
        // scale the vector by 4.
        const Quat r = Mul(Mul(q, Quat {v.x, v.y, v.z, 0}), Conj(q));
        return {r.x, r.y, r.z};
    }
    inline Quat AxisAngle(const Vec& axis, double angle)
    {
        // The axis must have unit length, as it is not normalised here.
        const double s = std::sin(angle / 2);
        return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
    }

    inline Xf Multiply(const Xf& a, const Xf& b)
    {
        // The parent's scale acts on the child's offset before the parent's rotation. With scale
        // (2, 1, 1) and a quarter turn about z, an offset (1, 0, 0) becomes (2, 0, 0) and then (0,
        // 2, 0).
        const Vec st = {a.s.x * b.t.x, a.s.y * b.t.y, a.s.z * b.t.z};
        const Vec r = Rotate(a.q, st);
        return {{a.t.x + r.x, a.t.y + r.y, a.t.z + r.z}, Mul(a.q, b.q), {a.s.x * b.s.x, a.s.y * b.s.y, a.s.z * b.s.z}};
    }

    // Override blend of one node.
    inline Xf Lerp(const Xf& d, const Xf& s, double w)
    {
        // q and -q are the same rotation, so the source is flipped onto the destination's side;
        // otherwise the blend could take the long way round.
        Quat sq = s.q;
        if (Dot(d.q, sq) < 0)
            sq = {-sq.x, -sq.y, -sq.z, -sq.w};
        // Scales blend geometrically: 1 and 4 at weight 0.5 give 2, not 2.5. They have to be
        // positive, since a negative base with a fractional exponent gives NaN.
        return {{d.t.x + (s.t.x - d.t.x) * w, d.t.y + (s.t.y - d.t.y) * w, d.t.z + (s.t.z - d.t.z) * w},
                Normalize({d.q.x + (sq.x - d.q.x) * w, d.q.y + (sq.y - d.q.y) * w, d.q.z + (sq.z - d.q.z) * w, d.q.w + (sq.w - d.q.w) * w}),
                {std::pow(d.s.x, 1 - w) * std::pow(s.s.x, w), std::pow(d.s.y, 1 - w) * std::pow(s.s.y, w), std::pow(d.s.z, 1 - w) * std::pow(s.s.z, w)}};
    }

    // Weighted sum of one node over several poses.
    inline Xf Blend(const Xf* poses, const double* weights, int count)
    {
        // The rotation sum starts at zero, so the first pose has a dot of 0, is not flipped and
        // sets the side for later ones. Scale starts at 1 because it is a product.
        Xf r = {{0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1}};
        double total = 0;
        for (int k = 0; k < count; ++k)
        {
            const double w = weights[k];
            total += w;
            r.t = {r.t.x + w * poses[k].t.x, r.t.y + w * poses[k].t.y, r.t.z + w * poses[k].t.z};
            Quat q = poses[k].q;
            if (Dot(r.q, q) < 0)
                q = {-q.x, -q.y, -q.z, -q.w};
            r.q = {r.q.x + w * q.x, r.q.y + w * q.y, r.q.z + w * q.z, r.q.w + w * q.w};
            r.s = {r.s.x * std::pow(poses[k].s.x, w), r.s.y * std::pow(poses[k].s.y, w), r.s.z * std::pow(poses[k].s.z, w)};
        }
        // Weight missing from a total of 1 goes to the identity rotation: a total of 0.25 adds
        // 0.75 to w. Translations are not rescaled, so they shrink with the total.
        r.q.w += std::clamp(1 - total, 0.0, 1.0);
        r.q = Normalize(r.q);
        return r;
    }

    // The rotation of muscle values through an axes record (null: none).
    inline Quat AxesValues(const torvane::NodeAxes* axes, const torvane::float4& v)
    {
        if (axes == nullptr)
            return Normalize({v.x, v.y, v.z, 1});
        Quat r;
        if (axes->m_Type == 3)
        {
            // The x turn acts first, then y, then z. Values are radians here; limits and signs are
            // not read.
            r = Mul(Mul(AxisAngle({0, 0, 1}, v.z), AxisAngle({0, 1, 0}, v.y)), AxisAngle({1, 0, 0}, v.x));
        }
        else
        {
            const double values[3] = {v.x, v.y, v.z};
            const double mins[3] = {axes->m_LimitMin.x, axes->m_LimitMin.y, axes->m_LimitMin.z};
            const double maxs[3] = {axes->m_LimitMax.x, axes->m_LimitMax.y, axes->m_LimitMax.z};
            const double signs[3] = {axes->m_Sgn.x, axes->m_Sgn.y, axes->m_Sgn.z};
            double t[3];
            for (int i = 0; i < 3; ++i)
            {
                // A limit on the wrong side of zero leaves the value unscaled, and a limit of 0
                // removes it.
                const double a = values[i] >= 0 ? (maxs[i] > 0 ? values[i] * maxs[i] : maxs[i] < 0 ? values[i] : 0)
                                                : (mins[i] < 0 ? -values[i] * mins[i] : mins[i] > 0 ? values[i] : 0);
                t[i] = std::tan(std::clamp(a / 2, -1.5707954, 1.5707973)) * (std::signbit(signs[i]) ? -1 : 1);
            }
            // These are products written out: type 1 is (0, t1, t2, 1) * (t0, 0, 0, 1), the x
            // twist acting first, and type 2 is the same pair in the opposite order.
            if (axes->m_Type == 1)
                r = {t[0], t[1] + t[0] * t[2], t[2] - t[0] * t[1], 1};
            else if (axes->m_Type == 2)
                r = {t[0], t[1] - t[0] * t[2], t[2] + t[0] * t[1], 1};
            else
                r = {t[0], t[1], t[2], 1};
            r = Normalize(r);
        }
        return Normalize(Mul(Mul(ToQuat(axes->m_PreQ), r), Conj(ToQuat(axes->m_PostQ))));
    }
}
