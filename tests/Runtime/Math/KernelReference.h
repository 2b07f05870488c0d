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
// out = a * b, column j = ((a.c0*b[4j] + a.c1*b[4j+1]) + a.c2*b[4j+2]) + a.c3*b[4j+3].
inline void MultiplyMatrices(const float* a, const float* b, float* out)
{
    float r[16];
    for (int j = 0; j < 4; ++j)
        for (int row = 0; row < 4; ++row)
            r[4 * j + row] = ((a[row] * b[4 * j] + a[4 + row] * b[4 * j + 1]) + a[8 + row] * b[4 * j + 2]) + a[12 + row] * b[4 * j + 3];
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
    for (int e = 0; e < 16; ++e)
    {
        float v = bones[16 * index[0] + e] * weight[0];
        for (int b = 1; b < count; ++b)
            v = v + bones[16 * index[b] + e] * weight[b];
        m[e] = v;
    }
}

inline void SkinPoint(const float* m, const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = ((m[r] * p[0] + m[4 + r] * p[1]) + m[8 + r] * p[2]) + m[12 + r];
}

inline void SkinDirection(const float* m, const float* d, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = (m[r] * d[0] + m[4 + r] * d[1]) + m[8 + r] * d[2];
}

// Vertex transform: p' = ((c3 + c0*x) + c1*y) + c2*z.
inline void TransformPoint(const float* m, const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = ((m[12 + r] + m[r] * p[0]) + m[4 + r] * p[1]) + m[8 + r] * p[2];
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
} // namespace reference
