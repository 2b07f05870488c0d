/*
 * The comparisons return a gtest result instead of asserting, so a test wraps them in EXPECT_TRUE
 * and still gets the differing indices and values. The random builders draw from the generator
 * passed in and advance it, so the inputs depend on its seed and on the order of the calls.
 */
#pragma once
// Comparison helpers for the math tests: whole-array comparisons that report every mismatching
// element, and random well-conditioned inputs.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "tests/Runtime/Math/KernelReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

// Fills output buffers past their end, so that a kernel writing too far shows.
constexpr uint8_t kSentinelByte = 0xA5;

// Compares representations, not values: 0 and -0 differ, while NaNs with the same bits match.
inline ::testing::AssertionResult FloatsBitEqual(const float* actual, const float* expected, size_t count)
{
    std::ostringstream diff;
    int mismatches = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (std::memcmp(&actual[i], &expected[i], sizeof(float)) != 0)
        {
            // The count covers all mismatches, but only the first 8 are listed.
            if (++mismatches <= 8)
                diff << "\n  [" << i << "] actual " << actual[i] << " expected " << expected[i];
        }
    }
    if (mismatches == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatches << " of " << count << " floats differ:" << diff.str();
}

inline ::testing::AssertionResult FloatsNear(const float* actual, const float* expected, size_t count, float tolerance)
{
    std::ostringstream diff;
    int mismatches = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // Written as a negated <= so that a NaN on either side counts as a mismatch. Two equal
        // infinities also fail, because their difference is NaN.
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
        {
            if (++mismatches <= 8)
                diff << "\n  [" << i << "] actual " << actual[i] << " expected " << expected[i];
        }
    }
    if (mismatches == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatches << " of " << count << " floats differ by more than " << tolerance << ":" << diff.str();
}

inline ::testing::AssertionResult MatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance)
{
    return FloatsNear(actual.GetPtr(), expected.GetPtr(), 16, tolerance);
}

inline Quaternionf RandomRotation(reference::RandomFloats& random)
{
    Quaternionf q(random.Next(-1, 1), random.Next(-1, 1), random.Next(-1, 1), random.Next(-1, 1));
    // A very short quaternion would be normalized by a length near zero, so a fixed one takes its
    // place.
    if (Magnitude(q) < 0.1F)
        q = Quaternionf(0.3F, -0.2F, 0.5F, 0.8F);
    return Normalize(q);
}

inline Vector3f RandomVector(reference::RandomFloats& random, float lo = -2.0F, float hi = 2.0F)
{
    return Vector3f(random.Next(lo, hi), random.Next(lo, hi), random.Next(lo, hi));
}

// Sixteen independent values in [-2, 2]: generally not affine, and not guaranteed to be
// invertible.
inline Matrix4x4f RandomMatrix(reference::RandomFloats& random)
{
    Matrix4x4f m;
    random.Fill(m.GetPtr(), 16);
    return m;
}

// Translation, rotation and a positive scale in [0.5, 2].
inline Matrix4x4f RandomTRS(reference::RandomFloats& random)
{
    Matrix4x4f m;
    // Scales of at least 0.5 keep the matrix invertible, with a determinant between 0.125 and 8 up
    // to rounding.
    m.SetTRS(RandomVector(random, -10, 10), RandomRotation(random), RandomVector(random, 0.5F, 2.0F));
    return m;
}
