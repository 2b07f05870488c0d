#include "Runtime/Math/MatrixKernels.h"

#include "Runtime/Math/Internal/SimdFloat4.h"

using namespace simd;

namespace
{
struct Columns
{
    float4 c0, c1, c2, c3;
};

inline Columns LoadColumns(const float* m) { return {Load(m), Load(m + 4), Load(m + 8), Load(m + 12)}; }

inline void StoreColumns(float* m, const Columns& c)
{
    Store(m, c.c0);
    Store(m + 4, c.c1);
    Store(m + 8, c.c2);
    Store(m + 12, c.c3);
}

// One output column: a.col0*b[0] + a.col1*b[1] + a.col2*b[2] + a.col3*b[3], left to right.
inline float4 MultiplyColumn(const Columns& a, float4 b)
{
    return ((a.c0 * Lane<0>(b) + a.c1 * Lane<1>(b)) + a.c2 * Lane<2>(b)) + a.c3 * Lane<3>(b);
}

inline float4 MultiplyColumn(const Columns& a, const float* bColumn)
{
    return MultiplyColumn(a, Load(bColumn));
}

// a * b with b's columns in registers.
inline Columns Multiply(const Columns& a, const Columns& b)
{
    return {MultiplyColumn(a, b.c0), MultiplyColumn(a, b.c1), MultiplyColumn(a, b.c2), MultiplyColumn(a, b.c3)};
}

inline Columns Multiply(const Columns& a, const float* b)
{
    return {MultiplyColumn(a, b), MultiplyColumn(a, b + 4), MultiplyColumn(a, b + 8), MultiplyColumn(a, b + 12)};
}
} // namespace

void CopyMatrix4x4(const float* source, float* destination)
{
    StoreColumns(destination, LoadColumns(source));
}

void TransposeMatrix4x4Neon(const float* source, float* destination)
{
    Columns m = LoadColumns(source);
    Transpose(m.c0, m.c1, m.c2, m.c3);
    StoreColumns(destination, m);
}

void MultiplyMatrices4x4Neon(const float* a, const float* b, float* out)
{
    // Every column of the result is formed before the first store, so out may alias a or b.
    const Columns result = Multiply(LoadColumns(a), b);
    StoreColumns(out, result);
}

void MultiplyMatrixArrayNeon(const float* a, const float* b, float* out, size_t count)
{
    for (size_t i = 0; i < count; ++i, a += 16, b += 16, out += 16)
    {
        Prefetch(a + 64);
        Prefetch(b + 64);
        StoreColumns(out, Multiply(LoadColumns(a), b));
    }
}

void MultiplyMatrixArrayWithBaseNeon(const float* base, const float* a, const float* b, float* out, size_t count)
{
    const Columns baseColumns = LoadColumns(base);
    for (size_t i = 0; i < count; ++i, a += 16, b += 16, out += 16)
    {
        Prefetch(a + 64);
        Prefetch(b + 64);
        // The product a * b stays in registers for the second product.
        StoreColumns(out, Multiply(baseColumns, Multiply(LoadColumns(a), b)));
    }
}
