#pragma once
// Four-lane float vector for the math kernels: SSE on x86-64, plain floats elsewhere. Every
// operation is a separate IEEE single-precision multiply or add (never fused), so a kernel
// written with these gives bit-for-bit the results of scalar code doing the same operations in
// the same order. Internal to Runtime/Math.
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define MIREL_SIMD_SSE 1
#else
#define MIREL_SIMD_SSE 0
#endif

namespace simd
{
#if MIREL_SIMD_SSE

struct float4
{
    __m128 v;
};

inline float4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
inline void Store(float* p, float4 a) { _mm_storeu_ps(p, a.v); }
// Writes lanes 0..2 only (12 bytes), for the last element of an output.
inline void Store3(float* p, float4 a)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(p), a.v);
    _mm_store_ss(p + 2, _mm_movehl_ps(a.v, a.v));
}
inline float4 Broadcast(const float* p) { return {_mm_load1_ps(p)}; }
inline float4 Splat(float f) { return {_mm_set1_ps(f)}; }
// Lane i of a in all four lanes. An integer shuffle: newer cores run it on two ports, where the
// float shuffle behind Broadcast has one.
template<int i>
inline float4 Lane(float4 a)
{
    return {_mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(a.v), _MM_SHUFFLE(i, i, i, i)))};
}
inline float4 operator+(float4 a, float4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline float4 operator*(float4 a, float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
// Lanes 0..2 of xyz, lane 3 of w (bit-exact).
inline float4 SelectXYZ_W(float4 xyz, float4 w)
{
    const __m128 zw = _mm_unpackhi_ps(xyz.v, w.v); // xyz.z, w.z, xyz.w, w.w
    return {_mm_shuffle_ps(xyz.v, zw, _MM_SHUFFLE(3, 0, 1, 0))};
}
inline void Transpose(float4& a, float4& b, float4& c, float4& d) { _MM_TRANSPOSE4_PS(a.v, b.v, c.v, d.v); }
inline void Prefetch(const void* p) { _mm_prefetch(static_cast<const char*>(p), _MM_HINT_T0); }

#else

struct float4
{
    float v[4];
};

inline float4 Load(const float* p)
{
    float4 r;
    std::memcpy(r.v, p, 16);
    return r;
}
inline void Store(float* p, float4 a) { std::memcpy(p, a.v, 16); }
inline void Store3(float* p, float4 a) { std::memcpy(p, a.v, 12); }
inline float4 Broadcast(const float* p) { return {{*p, *p, *p, *p}}; }
inline float4 Splat(float f) { return {{f, f, f, f}}; }
template<int i>
inline float4 Lane(float4 a)
{
    return {{a.v[i], a.v[i], a.v[i], a.v[i]}};
}
inline float4 operator+(float4 a, float4 b) { return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}}; }
inline float4 operator*(float4 a, float4 b) { return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}}; }
inline float4 SelectXYZ_W(float4 xyz, float4 w) { return {{xyz.v[0], xyz.v[1], xyz.v[2], w.v[3]}}; }
inline void Transpose(float4& a, float4& b, float4& c, float4& d)
{
    float m[16];
    std::memcpy(m, a.v, 16);
    std::memcpy(m + 4, b.v, 16);
    std::memcpy(m + 8, c.v, 16);
    std::memcpy(m + 12, d.v, 16);
    a = {{m[0], m[4], m[8], m[12]}};
    b = {{m[1], m[5], m[9], m[13]}};
    c = {{m[2], m[6], m[10], m[14]}};
    d = {{m[3], m[7], m[11], m[15]}};
}
inline void Prefetch(const void* p) { __builtin_prefetch(p); }

#endif
} // namespace simd
