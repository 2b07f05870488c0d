#pragma once
// Four-lane arithmetic of the pose operations (SSE): vectors and quaternions (x, y, z, w) held
// in one register, products, rotations, reciprocals refined by one Newton step, and
// normalisation through a reciprocal square root estimate refined by two Newton steps. A
// quaternion too short to normalise (a zero rotation of bad input) becomes the identity, so that
// no NaN reaches a pose. Internal to the library and its tests.
#include "Runtime/torvane/Xform.h"

#include <cmath>
#include <cstdint>
#include <xmmintrin.h>

namespace torvane::lanes
{
    inline __m128 Load(const float4& v) { return _mm_load_ps(&v.x); }
    inline void Store(float4& v, __m128 x) { _mm_store_ps(&v.x, x); }
    inline float4 ToFloat4(__m128 x)
    {
        float4 v;
        _mm_store_ps(&v.x, x);
        return v;
    }

    template<int X, int Y, int Z, int W>
    inline __m128 Swizzle(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(W, Z, Y, X)); }

    // The dot product of all four lanes, in every lane.
    inline __m128 Dot4(__m128 a, __m128 b)
    {
        __m128 m = _mm_mul_ps(a, b);
        m = _mm_add_ps(m, Swizzle<1, 0, 3, 2>(m));
        return _mm_add_ps(m, Swizzle<2, 3, 0, 1>(m));
    }
    // The dot product of the first three lanes, in every lane.
    inline __m128 Dot3(__m128 a, __m128 b)
    {
        const __m128 m = _mm_mul_ps(a, b);
        return _mm_add_ps(_mm_add_ps(Swizzle<0, 0, 0, 0>(m), Swizzle<1, 1, 1, 1>(m)), Swizzle<2, 2, 2, 2>(m));
    }
    inline float First(__m128 v) { return _mm_cvtss_f32(v); }

    // 1 / sqrt(x): the estimate and two Newton steps y = y (1.5 - 0.5 x y y).
    inline __m128 ReciprocalSqrt(__m128 x)
    {
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 threeHalves = _mm_set1_ps(1.5f);
        __m128 y = _mm_rsqrt_ps(x);
        y = _mm_mul_ps(y, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(half, x), _mm_mul_ps(y, y))));
        y = _mm_mul_ps(y, _mm_sub_ps(threeHalves, _mm_mul_ps(_mm_mul_ps(half, x), _mm_mul_ps(y, y))));
        return y;
    }

    // 1 / x: the estimate and one Newton step y = y (2 - x y).
    inline __m128 Reciprocal(__m128 x)
    {
        const __m128 y = _mm_rcp_ps(x);
        return _mm_mul_ps(y, _mm_sub_ps(_mm_set1_ps(2.0f), _mm_mul_ps(x, y)));
    }

    inline constexpr float kMinSquaredLength = 1e-24f;

    // q / |q|; the identity for a quaternion of (nearly) zero length or one that is not finite.
    inline __m128 NormalizeQuat(__m128 q)
    {
        const __m128 d = Dot4(q, q);
        const float length2 = First(d);
        if (!(length2 > kMinSquaredLength) || !std::isfinite(length2))
            return _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
        return _mm_mul_ps(q, ReciprocalSqrt(d));
    }

    // NormalizeQuat of four quaternions at once, in place: the lanes of the four are regrouped
    // so that one estimate and its two steps serve all four, with the same sums and products per
    // quaternion as NormalizeQuat (the same results, bit for bit).
    inline void NormalizeQuats4(float4& a, float4& b, float4& c, float4& d)
    {
        const __m128 qa = Load(a), qb = Load(b), qc = Load(c), qd = Load(d);
        __m128 x = qa, y = qb, z = qc, w = qd;
        _MM_TRANSPOSE4_PS(x, y, z, w);
        const __m128 length2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_add_ps(_mm_mul_ps(z, z), _mm_mul_ps(w, w)));
        const __m128 valid = _mm_and_ps(_mm_cmpgt_ps(length2, _mm_set1_ps(kMinSquaredLength)), _mm_cmplt_ps(length2, _mm_set1_ps(INFINITY)));
        const __m128 factor = ReciprocalSqrt(length2);
        const int ok = _mm_movemask_ps(valid);
        const __m128 identity = _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f);
        Store(a, ok & 1 ? _mm_mul_ps(qa, Swizzle<0, 0, 0, 0>(factor)) : identity);
        Store(b, ok & 2 ? _mm_mul_ps(qb, Swizzle<1, 1, 1, 1>(factor)) : identity);
        Store(c, ok & 4 ? _mm_mul_ps(qc, Swizzle<2, 2, 2, 2>(factor)) : identity);
        Store(d, ok & 8 ? _mm_mul_ps(qd, Swizzle<3, 3, 3, 3>(factor)) : identity);
    }

    // NormalizeQuat of the rotations of count transforms, in place, four at a time.
    inline void NormalizeRotations(xform* x, uint32_t count)
    {
        uint32_t i = 0;
        for (; i + 4 <= count; i += 4)
            NormalizeQuats4(x[i].q, x[i + 1].q, x[i + 2].q, x[i + 3].q);
        for (; i < count; ++i)
            Store(x[i].q, NormalizeQuat(Load(x[i].q)));
    }
    // v / |v| over three lanes (fourth lane 0); zero for a vector of (nearly) zero length.
    inline __m128 Normalize3(__m128 v)
    {
        const __m128 d = Dot3(v, v);
        const float length2 = First(d);
        if (!(length2 > kMinSquaredLength) || !std::isfinite(length2))
            return _mm_setzero_ps();
        return _mm_mul_ps(_mm_and_ps(v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))), ReciprocalSqrt(d));
    }
    inline float Length3(__m128 v) { return std::sqrt(First(Dot3(v, v))); }

    inline __m128 Conjugate(__m128 q) { return _mm_xor_ps(q, _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f)); }
    inline __m128 Cross(__m128 a, __m128 b)
    {
        const __m128 r = _mm_sub_ps(_mm_mul_ps(a, Swizzle<1, 2, 0, 3>(b)), _mm_mul_ps(Swizzle<1, 2, 0, 3>(a), b));
        return _mm_and_ps(Swizzle<1, 2, 0, 3>(r), _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
    }

    // Hamilton product a b.
    inline __m128 QuatMul(__m128 a, __m128 b)
    {
        const __m128 aw = Swizzle<3, 3, 3, 3>(a);
        const __m128 r0 = _mm_mul_ps(aw, b);
        const __m128 r1 = _mm_mul_ps(_mm_mul_ps(Swizzle<0, 1, 2, 0>(a), Swizzle<3, 3, 3, 0>(b)), _mm_setr_ps(1.0f, 1.0f, 1.0f, -1.0f));
        const __m128 r2 = _mm_mul_ps(_mm_mul_ps(Swizzle<1, 2, 0, 1>(a), Swizzle<2, 0, 1, 1>(b)), _mm_setr_ps(1.0f, 1.0f, 1.0f, -1.0f));
        const __m128 r3 = _mm_mul_ps(Swizzle<2, 0, 1, 2>(a), Swizzle<1, 2, 0, 2>(b));
        return _mm_sub_ps(_mm_add_ps(_mm_add_ps(r0, r1), r2), r3);
    }

    // q v conjugate(q) for the vector part of v; fourth lane 0. Uses v + 2w (u x v) + 2 u x (u x v).
    inline __m128 Rotate(__m128 q, __m128 v)
    {
        const __m128 u = _mm_and_ps(q, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
        const __m128 vv = _mm_and_ps(v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
        const __m128 uv = Cross(u, vv);
        const __m128 two = _mm_set1_ps(2.0f);
        const __m128 w = Swizzle<3, 3, 3, 3>(q);
        return _mm_add_ps(vv, _mm_mul_ps(two, _mm_add_ps(_mm_mul_ps(w, uv), Cross(u, uv))));
    }

    // b negated when its dot product with a is negative.
    inline __m128 AlignSign(__m128 a, __m128 b)
    {
        return First(Dot4(a, b)) < 0.0f ? _mm_sub_ps(_mm_setzero_ps(), b) : b;
    }

    // Per component base^exponent with the single-precision power function. A base of 1 in
    // every lane (the scale of most nodes) gives 1 without the calls, as the function would.
    inline __m128 Pow(__m128 base, float exponent)
    {
        if (_mm_movemask_ps(_mm_cmpeq_ps(base, _mm_set1_ps(1.0f))) == 0xf)
            return base;
        alignas(16) float b[4];
        _mm_store_ps(b, base);
        return _mm_setr_ps(std::pow(b[0], exponent), std::pow(b[1], exponent), std::pow(b[2], exponent), std::pow(b[3], exponent));
    }

    inline __m128 Identity() { return _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f); }

    // The override blend of LerpRigPoseMasked over the first count nodes of d, 0 < weight < 1:
    // each node whose mask word has both blend bits moves towards the source node sourceOf(i,
    // t, q, s) gives (t linear, q linear towards it, negated when their dot product is negative,
    // then normalised, the rotations four at a time as they come; s d^(1-w) s^w).
    template<class SourceOf>
    inline void LerpNodesMasked(xform* d, uint32_t count, float weight, const uint32_t* mask, uint32_t blendBits, SourceOf sourceOf)
    {
        const __m128 w = _mm_set1_ps(weight);
        float4* pending[4];
        uint32_t waiting = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            if ((mask[i] & blendBits) != blendBits)
                continue;
            __m128 st, sq, ss;
            sourceOf(i, st, sq, ss);
            const __m128 dt = Load(d[i].t);
            const __m128 dq = Load(d[i].q);
            Store(d[i].t, _mm_add_ps(dt, _mm_mul_ps(_mm_sub_ps(st, dt), w)));
            sq = AlignSign(dq, sq);
            Store(d[i].q, _mm_add_ps(dq, _mm_mul_ps(_mm_sub_ps(sq, dq), w)));
            Store(d[i].s, _mm_mul_ps(Pow(Load(d[i].s), 1.0f - weight), Pow(ss, weight)));
            pending[waiting++] = &d[i].q;
            if (waiting == 4)
            {
                NormalizeQuats4(*pending[0], *pending[1], *pending[2], *pending[3]);
                waiting = 0;
            }
        }
        for (uint32_t k = 0; k < waiting; ++k)
            Store(*pending[k], NormalizeQuat(Load(*pending[k])));
    }

    // One transform added into the sums of a weighted blend: t + w x.t, q + w x.q (x.q negated
    // when its dot product with q is negative), s x.s^w.
    inline void AccumulateWeighted(__m128& t, __m128& q, __m128& s, const xform& x, float weight)
    {
        const __m128 w = _mm_set1_ps(weight);
        t = _mm_add_ps(t, _mm_mul_ps(w, Load(x.t)));
        q = _mm_add_ps(q, _mm_mul_ps(w, AlignSign(q, Load(x.q))));
        s = _mm_mul_ps(s, Pow(Load(x.s), weight));
    }

    // The rotation by angle (radians) about a unit axis.
    inline __m128 AxisAngle(__m128 axis, float angle)
    {
        const float s = std::sin(0.5f * angle);
        const __m128 v = _mm_mul_ps(axis, _mm_setr_ps(s, s, s, 0.0f));
        return _mm_add_ps(_mm_and_ps(v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))), _mm_setr_ps(0.0f, 0.0f, 0.0f, std::cos(0.5f * angle)));
    }

    // MultiplyXform and InverseMultiplyXform in four lanes.
    inline void Multiply(const xform& a, const xform& b, xform& out)
    {
        const __m128 aq = Load(a.q);
        const __m128 as = Load(a.s);
        const __m128 t = _mm_add_ps(Load(a.t), Rotate(aq, _mm_mul_ps(as, Load(b.t))));
        const __m128 q = QuatMul(aq, Load(b.q));
        const __m128 s = _mm_mul_ps(as, Load(b.s));
        Store(out.t, t);
        Store(out.q, q);
        Store(out.s, s);
    }
    inline void InverseMultiply(const xform& a, const xform& b, xform& out)
    {
        const __m128 cq = Conjugate(Load(a.q));
        const __m128 as = Load(a.s);
        __m128 t = _mm_div_ps(Rotate(cq, _mm_sub_ps(Load(b.t), Load(a.t))), as);
        t = _mm_and_ps(t, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
        const __m128 q = QuatMul(cq, Load(b.q));
        const __m128 s = _mm_div_ps(Load(b.s), as);
        Store(out.t, t);
        Store(out.q, q);
        Store(out.s, s);
    }
}
