// The game's pure helpers in the embedded runtime: ScreenMath's tables, angles and square root,
// EasedMover, IntMath, ArrayUtil, RandomSource's bounds, ScreenScaler and SetColor.
#include "tests/Game/GameTestModule.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace
{
class ScreenMathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        math = GameClass("Game.Foundation", "ScreenMath");
        ASSERT_NE(math, nullptr);
        CallStatic(math, "InitTables", {});
    }
    int Call1(const char* method, int a) { return CallInt(math, method, {&a}); }
    int Call2(const char* method, int a, int b) { return CallInt(math, method, {&a, &b}); }
    MonoClass* math = nullptr;
};
}

// The probe module loads and calls into the game's module.
TEST(GameTestModuleTest, TheProbeModuleReachesTheGameModule)
{
    int rgb = 0xFFFFFF;
    EXPECT_EQ(FloatArray(CallStatic(ProbeClass("FoundationProbe"), "SurfaceColor", {&rgb})),
              (std::vector<float>{0.99609375f, 0.99609375f, 0.99609375f}));
}

TEST_F(ScreenMathTest, TableLookupsFoldIntoTheQuadrants)
{
    const int sin90 = Call1("SinTable", 90), cos0 = Call1("CosTable", 0);
    EXPECT_EQ(sin90, 1024);
    EXPECT_EQ(cos0, 1024);
    const struct
    {
        const char* method;
        int degrees;
        int expected;
    } cases[] = {
        {"SinTable", 270, -sin90}, {"SinTable", -90, -sin90}, {"CosTable", 180, -cos0}, {"SinTable", 30, 512},
        {"SinTable", 150, 512}, {"SinTable", 210, -512}, {"SinTable", 330, -512}, {"CosTable", 60, 512},
        {"CosTable", 120, -512}, {"CosTable", 240, -512}, {"CosTable", 300, 512}, {"SinTable", 360, 0},
        {"TanTable", 45, 1024}, {"TanTable", 135, -1024}, {"TanTable", 225, 1024}, {"TanTable", 315, -1024},
        {"TanTable", 90, -32767},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + "(" + std::to_string(c.degrees) + ")");
        EXPECT_EQ(Call1(c.method, c.degrees), c.expected);
    }
}

TEST_F(ScreenMathTest, AnglesAndFolding)
{
    const struct
    {
        const char* method;
        int a, b;
        int expected;
    } cases[] = {
        {"Angle", 0, 5, 90}, {"Angle", 0, 0, 270}, {"Angle", 0, -5, 270}, {"Angle", -3, 0, 180}, {"Angle", 3, -3, 315},
        {"Angle", 3, 3, 45}, {"Angle", -3, 3, 135}, {"Angle", -3, -3, 225}, {"Angle", 5, 0, 0},
        {"AngleFolded", 3, -3, 45}, {"AngleFolded", 3, 3, 45},
        {"AngleDelta", 350, 10, 20}, {"AngleDelta", 10, 350, -20}, {"AngleDelta", 0, 180, 180}, {"AngleDelta", 0, 181, -179},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + "(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")");
        EXPECT_EQ(Call2(c.method, c.a, c.b), c.expected);
    }
    for (const auto& [degrees, expected] : std::vector<std::pair<int, int>>{{720, 360}, {-30, 330}, {359, 359}, {360, 0}, {0, 0}})
    {
        SCOPED_TRACE(degrees);
        EXPECT_EQ(Call1("NormalizeAngle", degrees), expected);
    }
}

// Newton's iteration from (n + 1) / 2, stopping when two estimates differ by at most 1: within
// one of the exact floor of the root, and the values the iteration gives (1 gives 0: from 1 the
// next estimate is 0, one apart, and the iteration stops there).
TEST_F(ScreenMathTest, SqrtFollowsTheIterationWithinOneOfTheRoot)
{
    const std::pair<int, int> cases[] = {{0, 0}, {-4, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {100, 10}, {99, 9}, {101, 10},
                                          {10000, 100}, {1 << 20, 1024}};
    for (const auto& [n, expected] : cases)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(Call1("Sqrt", n), expected);
    }
    for (int n = 1; n < 200000; n += 997)
    {
        const int root = Call1("Sqrt", n);
        EXPECT_LE(std::abs(root - static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))))), 1) << n;
    }
    int x1 = 0, y1 = 0, x2 = 3, y2 = 4;
    EXPECT_EQ(CallInt(math, "Distance", {&x1, &y1, &x2, &y2}), 5);
}

// The root and the arc tangent keep the answers they found: asked again (now from what was
// kept), they answer the same, on both sides of where the keeping stops; the arc tangent is the
// first angle whose table tangent reaches t (0 past the 90-degree entry, 32767).
TEST_F(ScreenMathTest, KeptRootsAndArcTangentsAnswerAsFoundTheFirstTime)
{
    for (int n : {1, 2, 3, 17, 145, 16383, 16384, 16385, 40000})
    {
        SCOPED_TRACE(n);
        const int first = Call1("Sqrt", n);
        EXPECT_EQ(Call1("Sqrt", n), first);
        EXPECT_LE(std::abs(first - static_cast<int>(std::floor(std::sqrt(static_cast<double>(n))))), 1);
    }
    // The table's entries 0 .. 89, and at 90 (cosine 0) its stand-in 32767.
    std::vector<int> tangents;
    for (int a = 0; a < 90; ++a)
        tangents.push_back(Call1("TanTable", a));
    tangents.push_back(32767);
    for (int t : {-5, 0, 1, 17, 18, 19, 1024, 1025, 5000, 32766, 32767, 32768, 60000})
    {
        SCOPED_TRACE(t);
        const int first = Call1("ArcTan", t);
        EXPECT_EQ(Call1("ArcTan", t), first);
        if (t > tangents[90])
        {
            EXPECT_EQ(first, 0);
            continue;
        }
        ASSERT_GE(first, 0);
        ASSERT_LE(first, 90);
        EXPECT_GE(tangents[first], t);
        if (first > 0)
        {
            EXPECT_LT(tangents[first - 1], t);
        }
    }
}

// h * 961 + a * 31 + b per pair and h * 31 + c for a last unit is the polynomial hash in 31
// with 32-bit wrap-around.
TEST_F(ScreenMathTest, StringHashIsThePairwisePolynomialInThirtyOne)
{
    for (const char* text : {"", "a", "ab", "abc", "Send", "A longer label of a command, past the wrap-around"})
    {
        SCOPED_TRACE(text);
        uint32_t expected = 0;
        for (const char* c = text; *c != 0; ++c)
            expected = expected * 31 + static_cast<uint8_t>(*c);
        EXPECT_EQ(static_cast<uint32_t>(CallInt(math, "StringHash", {NewString(text)})), expected);
    }
}

TEST(EasedMoverTest, HalvesTheDistanceThenSnapsAndRests)
{
    const struct
    {
        const char* name;
        int tx, ty;
        std::vector<int32_t> expected;   // x, y, result per step
    } cases[] = {
        {"to (100, 0)", 100, 0, {50, 0, 1, 75, 0, 1, 87, 0, 2, 93, 0, 2, 96, 0, 2, 98, 0, 2, 100, 0, 0, 100, 0, -1}},
        {"to (3, 0)", 3, 0, {3, 0, 0, 3, 0, -1}},
        {"at rest", 0, 0, {0, 0, -1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int x = 0, y = 0, tx = c.tx, ty = c.ty, limit = 20;
        EXPECT_EQ(IntArray(CallStatic(ProbeClass("FoundationProbe"), "EasedSteps", {&x, &y, &tx, &ty, &limit})), c.expected);
    }
}

TEST(IntMathTest, AbsMinMax)
{
    MonoClass* intMath = GameClass("Game.Foundation", "IntMath");
    const struct
    {
        const char* method;
        std::vector<int> arguments;
        int expected;
    } cases[] = {
        {"Abs", {INT_MIN}, INT_MIN}, {"Abs", {-5}, 5}, {"Abs", {5}, 5}, {"Abs", {0}, 0},
        {"Min", {2, 3}, 2}, {"Min", {3, 2}, 2}, {"Max", {2, 3}, 3}, {"Max", {3, 2}, 3}, {"Max", {-1, -1}, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.method);
        std::vector<int> arguments = c.arguments;
        std::vector<void*> pointers;
        for (int& argument : arguments)
            pointers.push_back(&argument);
        EXPECT_EQ(CallInt(intMath, c.method, pointers), c.expected);
    }
}

TEST(ArrayUtilTest, InsertBytesPlacesTheSourceRangeOrChangesNothing)
{
    const std::vector<int8_t> source = {1, 2, 3, 4}, target = {-1, -2, -3};
    const struct
    {
        const char* name;
        int offset, position, count;
        std::vector<int8_t> expected;
    } cases[] = {
        {"in the middle", 1, 1, 2, {-1, 2, 3, -2, -3}},
        {"at the end", 0, 3, 4, {-1, -2, -3, 1, 2, 3, 4}},
        {"at the start", 3, 0, 1, {4, -1, -2, -3}},
        {"past the source", 2, 1, 3, {-1, -2, -3}},
        {"nothing", 0, 2, 0, {-1, -2, -3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int offset = c.offset, position = c.position, count = c.count;
        EXPECT_EQ(SByteArray(CallStatic(ProbeClass("FoundationProbe"), "InsertBytes",
                                        {NewSByteArray(source), &offset, NewSByteArray(target), &position, &count})),
                  c.expected);
    }
}

// The tick count is the player's: the native entry the player publishes.
TEST(ArrayUtilTest, TickCountReadsThePlayersClock)
{
    MonoClass* util = GameClass("Game.Foundation", "ArrayUtil");
    MonoObject* first = CallStatic(util, "TickCount", {});
    ASSERT_NE(first, nullptr);
    const int64_t ticks = *static_cast<int64_t*>(mono_object_unbox(first));
    EXPECT_GE(ticks, 0);
}

// Bounds of 0 or below answer 0, a range whose max is not above min answers min.
TEST(RandomSourceTest, EmptyBoundsAnswerTheirLowestValue)
{
    const struct
    {
        int bound, min, max;
        std::vector<int32_t> expected;
    } cases[] = {
        {0, 5, 5, {0, 5, 0}}, {-3, 5, 2, {0, 5, 0}}, {1, 7, 8, {0, 7, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bound);
        int bound = c.bound, min = c.min, max = c.max;
        EXPECT_EQ(IntArray(CallStatic(ProbeClass("FoundationProbe"), "RandomBounds", {&bound, &min, &max})), c.expected);
    }
}

TEST(ScreenScalerTest, WideScreensAreHalvedWithDensityTwo)
{
    const struct
    {
        int width, height;
        std::vector<float> expected;   // halved, width, height, density
    } cases[] = {
        {2048, 1536, {1, 1024, 768, 2}}, {960, 640, {0, 960, 640, 2}}, {480, 320, {0, 480, 320, 1}}, {1201, 800, {1, 600, 400, 2}},
        {1200, 800, {0, 1200, 800, 2}}, {481, 320, {0, 481, 320, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        int width = c.width, height = c.height;
        EXPECT_EQ(FloatArray(CallStatic(ProbeClass("FoundationProbe"), "ScaleScreen", {&width, &height})), c.expected);
    }
}

TEST(DrawSurfaceColorTest, ChannelsAreDividedBy256)
{
    const struct
    {
        int rgb;
        std::vector<float> expected;
    } cases[] = {
        {0xFFFFFF, {0.99609375f, 0.99609375f, 0.99609375f}}, {0x000000, {0, 0, 0}}, {0x804020, {0.5f, 0.25f, 0.125f}},
        {0x7F000000 | 0x0000FF, {0, 0, 0.99609375f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rgb);
        int rgb = c.rgb;
        EXPECT_EQ(FloatArray(CallStatic(ProbeClass("FoundationProbe"), "SurfaceColor", {&rgb})), c.expected);
    }
}

// Set keeps the third value, Set3 replaces all three, Reset clears the position and keeps the
// third value; each marks the kind unset again.
TEST(SlotEntryTest, SetSet3AndResetRewriteTheRecordAndUnsetTheKind)
{
    EXPECT_EQ(IntArray(CallStatic(ProbeClass("FoundationProbe"), "SlotEntryUpdates", {})),
              (std::vector<int32_t>{3, 4, 9, -1, -7, 8, 12, -1, 0, 0, 12, -1}));
}
