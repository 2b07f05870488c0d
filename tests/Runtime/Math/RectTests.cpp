/*
 * Checks that intersecting two rectangles gives the same result in either order, and that
 * ZeroFloat4 clears all four values.
 */
#include "Runtime/Math/Rect.h"

#include <gtest/gtest.h>

namespace
{
TEST(Rect, IntersectTable)
{
    // Without overlap the size is clamped to 0: for spans 0..1 and 3..4, x becomes 3 and 1 - 3 =
    // -2 becomes width 0.
    struct
    {
        const char* name;
        Rectf a, b, expected;
    } const cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 2, 10, 4}, {5, 2, 5, 4}},
        {"contained", {0, 0, 10, 10}, {2, 3, 1, 1}, {2, 3, 1, 1}},
        {"touching edge", {0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {"disjoint in x", {0, 0, 1, 1}, {3, 0, 1, 1}, {3, 0, 0, 1}},
        {"disjoint in both", {0, 0, 1, 1}, {3, 4, 1, 1}, {3, 4, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rectf r = c.a;
        r.Intersect(c.b);
        EXPECT_EQ(r, c.expected);
        Rectf s = c.b;
        s.Intersect(c.a);
        EXPECT_EQ(s, c.expected) << "symmetric";
    }
}

TEST(Rect, ZeroFloat4)
{
    Rectf r(1, 2, 3, 4);
    ZeroFloat4(r);
    EXPECT_EQ(r, Rectf(0, 0, 0, 0));
}
} // namespace
