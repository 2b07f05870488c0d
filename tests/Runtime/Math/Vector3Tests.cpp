/*
 * Checks vector normalisation with ordinary, huge, tiny and zero input, and that the vector
 * constants can be used at compile time.
 */
#include "Runtime/Math/Vector3.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <cmath>

namespace
{
TEST(Vector3, NormalizeRobustTable)
{
    // Each component of a normalised (1, 1, 0). Squaring 1e30 directly would overflow a float,
    // hence the huge case.
    const float h = std::sqrt(0.5F);
    struct
    {
        const char* name;
        Vector3f v;
        Vector3f expected;
        float invLength;
    } const cases[] = {
        {"unit x", {1, 0, 0}, {1, 0, 0}, 1},
        {"negative z largest", {0, 3, -4}, {0, 0.6F, -0.8F}, 0.2F},
        {"huge components without overflow", {1e30F, 1e30F, 0}, {h, h, 0}, 1.0F / (1e30F * std::sqrt(2.0F))},
        {"tiny components ignored", {5, 9e-6F, -9e-6F}, {1, 0, 0}, 0.2F},
        {"all below 1e-5", {9e-6F, -9e-6F, 0}, {0, 1, 0}, 0},
        {"zero", {0, 0, 0}, {0, 1, 0}, 0},
        {"ties pick x", {-2, 2, 2}, {-1 / std::sqrt(3.0F), 1 / std::sqrt(3.0F), 1 / std::sqrt(3.0F)}, 1 / std::sqrt(12.0F)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f out;
        // No case expects a negative value, so an output left unwritten fails.
        float inv = -1;
        NormalizeRobust(out, c.v, inv);
        EXPECT_TRUE(FloatsNear(out.GetPtr(), c.expected.GetPtr(), 3, 1e-6F));
        // The tolerance scales with the expected value; where that is 0, the result must be
        // exactly 0.
        EXPECT_NEAR(inv, c.invLength, std::fabs(c.invLength) * 1e-6F);
    }
}

TEST(Vector3, ConstantsAreReadyBeforeStaticConstructors)
{
    // Constant-initialised: usable by other static data in any order.
    static_assert(Vector3f::zero.x == 0 && Vector3f::infinityVec.y == std::numeric_limits<float>::infinity());
    EXPECT_EQ(Vector3f::epsilon, 0.00001F);
}
} // namespace
