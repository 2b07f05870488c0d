#pragma once
// The hot 4x4 matrix kernels: plain functions over caller-owned arrays of 16 column-major floats
// (the layout of Matrix4x4f). No allocation, no state, no error reporting. Products are
// accumulated column by column as a.col0*b0 + a.col1*b1 + a.col2*b2 + a.col3*b3 in that order,
// in single precision without fused multiply-adds; the vector forms match scalar code doing the
// same operations bit for bit.
#include <cstddef>

// Source first. source and destination may be the same matrix.
void CopyMatrix4x4(const float* source, float* destination);
// destination[4c + r] = source[4r + c]; reads all of source first, so both may be the same.
void TransposeMatrix4x4Neon(const float* source, float* destination);
// out = a * b; reads all input first, so out may be a or b.
void MultiplyMatrices4x4Neon(const float* a, const float* b, float* out);
// out[i] = a[i] * b[i] for i < count; out must not overlap a or b.
void MultiplyMatrixArrayNeon(const float* a, const float* b, float* out, size_t count);
// out[i] = base * (a[i] * b[i]) for i < count; out must not overlap the inputs.
void MultiplyMatrixArrayWithBaseNeon(const float* base, const float* a, const float* b, float* out, size_t count);
