#pragma once
// Scalar references for the math kernels, written straight from the arithmetic the kernels
// promise (same operations, same order), plus random inputs free of denormals. Shared by the
// tests and the math benchmark.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace reference
{
namespace
{
// Written out element by element (no inner loops), so that the scalar build is decent scalar code.

// out = a * b, column j = ((a.c0*b[4j] + a.c1*b[4j+1]) + a.c2*b[4j+2]) + a.c3*b[4j+3].
inline void MultiplyMatrices(const float* a, const float* b, float* out)
{
    float r[16];
    for (int j = 0; j < 4; ++j)
    {
        const float b0 = b[4 * j], b1 = b[4 * j + 1], b2 = b[4 * j + 2], b3 = b[4 * j + 3];
        r[4 * j + 0] = ((a[0] * b0 + a[4] * b1) + a[8] * b2) + a[12] * b3;
        r[4 * j + 1] = ((a[1] * b0 + a[5] * b1) + a[9] * b2) + a[13] * b3;
        r[4 * j + 2] = ((a[2] * b0 + a[6] * b1) + a[10] * b2) + a[14] * b3;
        r[4 * j + 3] = ((a[3] * b0 + a[7] * b1) + a[11] * b2) + a[15] * b3;
    }
    std::memcpy(out, r, sizeof(r));
}

inline void Transpose(const float* m, float* out)
{
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r[4 * c + row] = m[4 * row + c];
    std::memcpy(out, r, sizeof(r));
}

// Skinning: blended matrix M, then p' = ((c0*x + c1*y) + c2*z) + c3, directions without c3.
inline void BlendBones(const float* bones, const int* index, const float* weight, int count, float* m)
{
    const float* b0 = bones + 16 * index[0];
    for (int e = 0; e < 16; ++e)
        m[e] = b0[e] * weight[0];
    for (int b = 1; b < count; ++b)
    {
        const float* bone = bones + 16 * index[b];
        const float w = weight[b];
        for (int e = 0; e < 16; ++e)
            m[e] = m[e] + bone[e] * w;
    }
}

inline void SkinPoint(const float* m, const float* p, float* out)
{
    const float x = p[0], y = p[1], z = p[2];
    const float r0 = ((m[0] * x + m[4] * y) + m[8] * z) + m[12];
    const float r1 = ((m[1] * x + m[5] * y) + m[9] * z) + m[13];
    const float r2 = ((m[2] * x + m[6] * y) + m[10] * z) + m[14];
    out[0] = r0;
    out[1] = r1;
    out[2] = r2;
}

inline void SkinDirection(const float* m, const float* d, float* out)
{
    const float x = d[0], y = d[1], z = d[2];
    const float r0 = (m[0] * x + m[4] * y) + m[8] * z;
    const float r1 = (m[1] * x + m[5] * y) + m[9] * z;
    const float r2 = (m[2] * x + m[6] * y) + m[10] * z;
    out[0] = r0;
    out[1] = r1;
    out[2] = r2;
}

// Vertex transform: p' = ((c3 + c0*x) + c1*y) + c2*z.
inline void TransformPoint(const float* m, const float* p, float* out)
{
    const float x = p[0], y = p[1], z = p[2];
    const float r0 = ((m[12] + m[0] * x) + m[4] * y) + m[8] * z;
    const float r1 = ((m[13] + m[1] * x) + m[5] * y) + m[9] * z;
    const float r2 = ((m[14] + m[2] * x) + m[6] * y) + m[10] * z;
    out[0] = r0;
    out[1] = r1;
    out[2] = r2;
}

// Uniform floats in [lo, hi] with no denormals (values below 1e-30 in magnitude become 0).
class RandomFloats
{
public:
    explicit RandomFloats(uint32_t seed) : m_Engine(seed) {}
    float Next(float lo = -2.0F, float hi = 2.0F)
    {
        float v = std::uniform_real_distribution<float>(lo, hi)(m_Engine);
        return (v > -1e-30F && v < 1e-30F) ? 0.0F : v;
    }
    void Fill(float* p, size_t count, float lo = -2.0F, float hi = 2.0F)
    {
        for (size_t i = 0; i < count; ++i)
            p[i] = Next(lo, hi);
    }
    int NextInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_Engine); }

private:
    std::mt19937 m_Engine;
};
} // namespace
} // namespace reference
