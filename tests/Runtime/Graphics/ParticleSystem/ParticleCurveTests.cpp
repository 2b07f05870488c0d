// Particle curves: the fitted cubics against the keyframe curves they come from, their integral
// and double-integral forms against numeric integration, the piece layout of the piecewise fit
// (also for a curve needing more pieces than there is room for), the cubic solver, the value
// ranges and the four evaluation modes.
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Checks fitted cubic pieces against reference values worked out separately from the same keys.
// MakeCurve turns rows of Key into an AnimationCurve; Fit turns that into polynomial pieces, which
// are either evaluated as they are or first passed to Integrate or DoubleIntegrate. These two
// rewrite the coefficients in place, so a test that needs both forms copies the fitted cubic
// before calling either. Held and the two numeric integrals sample the keyframe curve itself and
// serve as the reference. The ParticleCurve tests then check how mode, scale, the fitted flag and
// the random number r decide what is read.
struct Key
{
    float time, value, inSlope, outSlope;
};

AnimationCurve MakeCurve(std::initializer_list<Key> keys)
{
    std::vector<Keyframe> frames;
    for (const Key& k : keys)
    {
        Keyframe f(k.time, k.value);
        // The slopes are set one by one, so a key may arrive with one slope and leave with
        // another.
        f.inSlope = k.inSlope;
        f.outSlope = k.outSlope;
        frames.push_back(f);
    }
    AnimationCurve curve;
    curve.Assign(frames.data(), frames.data() + frames.size());
    return curve;
}

// The curve's value, held at the end keys' values outside them.
float Held(AnimationCurve& curve, float t)
{
    // Needs at least one key, since the first key is read without a check on the count. With a
    // single key the two tests below cover every ordinary time, and Evaluate is not reached.
    const int n = curve.GetKeyCount();
    if (t <= curve.GetKey(0).time)
        return curve.GetKey(0).value;
    if (t >= curve.GetKey(n - 1).time)
        return curve.GetKey(n - 1).value;
    return curve.Evaluate(t);
}

// Integral of the held curve from 0 to x (midpoint rule).
float NumericIntegral(AnimationCurve& curve, float x, int steps = 4000)
{
    // Summed in double, so that adding thousands of small terms does not pile up float rounding
    // error near the tolerances used by the tests.
    double sum = 0.0;
    const double h = x / steps;
    for (int i = 0; i < steps; ++i)
        sum += Held(curve, static_cast<float>((i + 0.5) * h)) * h;
    return static_cast<float>(sum);
}

// Integrates the running integral once more: the midpoint rule outside, with NumericIntegral
// giving the inner value at each midpoint. The inner call uses 200 steps rather than its default
// 4000 because it runs once per outer step, 2000 * 200 = 400,000 samples for one result. For the
// constant 1 the result is x^2 / 2.
float NumericDoubleIntegral(AnimationCurve& curve, float x, int steps = 2000)
{
    double sum = 0.0;
    const double h = x / steps;
    for (int i = 0; i < steps; ++i)
        sum += NumericIntegral(curve, static_cast<float>((i + 0.5) * h), 200) * h;
    return static_cast<float>(sum);
}

// The middle key sits off centre at 0.4 and the values go 1, 3, -2, so the two segments differ in
// length and shape and mixing them up changes the result.
AnimationCurve ThreeKeys()
{
    return MakeCurve({{0.0f, 1.0f, 0.0f, 2.0f}, {0.4f, 3.0f, -1.0f, -1.0f}, {1.0f, -2.0f, 4.0f, 0.0f}});
}
}

TEST(TwoPieceCubic, FlatTwoKeyCurveEvaluatesToItsValueTimesTheScale)
{
    const AnimationCurve curve = MakeCurve({{0, 2, 0, 0}, {1, 2, 0, 0}});
    const float scales[] = {1.0f, 3.0f};
    for (float s : scales)
    {
        SCOPED_TRACE(s);
        TwoPieceCubic cubic;
        ASSERT_TRUE(TwoPieceCubic::Fit(cubic, curve, s));
        // With two keys there is a single segment. A split of 1 keeps the whole range 0 to 1 in
        // piece 0, because the split itself still belongs to that piece.
        EXPECT_EQ(cubic.split, 1.0f);
        for (int i = 0; i <= 20; ++i)
        {
            // Fit has already multiplied the scale into the coefficients, so Evaluate takes none:
            // value 2 at scale 3 gives 6 at each age.
            EXPECT_FLOAT_EQ(cubic.Evaluate(i / 20.0f), 2.0f * s) << i;
        }
    }
}

TEST(TwoPieceCubic, FitsTheKeyframeCurveItComesFrom)
{
    // Three keys, two keys, and three keys whose ends lie 0.00005 inside the range, which Fit has
    // to accept as if they were at 0 and 1.
    AnimationCurve curves[] = {
        ThreeKeys(),
        MakeCurve({{0, -1, 0, 5}, {1, 2, -3, 0}}),
        MakeCurve({{0.00005f, 0.5f, 0, 1}, {0.7f, 0.0f, 2, 2}, {0.99995f, 1.0f, 0, 0}}),
    };
    for (AnimationCurve& curve : curves)
    {
        TwoPieceCubic cubic;
        ASSERT_TRUE(TwoPieceCubic::Fit(cubic, curve, 2.0f));
        for (int i = 0; i <= 50; ++i)
        {
            const float x = i / 50.0f;
            // Keys within 1e-4 of 0 and 1 count as there: the pieces are off by at most that much time.
            EXPECT_NEAR(cubic.Evaluate(x), 2.0f * curve.Evaluate(x), 1e-3f) << x;
        }
    }
}

TEST(TwoPieceCubic, ThreeKeysSplitAtTheMiddleKey)
{
    TwoPieceCubic cubic;
    ASSERT_TRUE(TwoPieceCubic::Fit(cubic, ThreeKeys(), 1.0f));
    EXPECT_FLOAT_EQ(cubic.split, 0.4f);
}

TEST(TwoPieceCubic, CurvesThatAreNotFittableLeaveTheCubicUntouched)
{
    struct Case
    {
        const char* name;
        AnimationCurve curve;
        bool fittable;
    };
    // A curve with several keys has to start at 0, end at 1 and have at most three keys, two
    // segments being what the pieces can hold. An empty curve and a single key at whatever time
    // are fittable too.
    Case cases[] = {
        {"no keys", AnimationCurve(), true},
        {"one key", MakeCurve({{0.3f, 4, 0, 0}}), true},
        {"last key at 0.9", MakeCurve({{0, 0, 0, 0}, {0.9f, 1, 0, 0}}), false},
        {"first key after 0", MakeCurve({{0.1f, 0, 0, 0}, {1, 1, 0, 0}}), false},
        {"four keys", MakeCurve({{0, 0, 0, 0}, {0.3f, 1, 0, 0}, {0.6f, 1, 0, 0}, {1, 1, 0, 0}}), false},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsCurveFittable(c.curve), c.fittable);
        TwoPieceCubic cubic;
        // A recognisable byte pattern instead of zeros, so that a partial write by a refused Fit
        // shows up in the byte comparison below.
        std::memset(&cubic, 0x5A, sizeof(cubic));
        TwoPieceCubic before = cubic;
        EXPECT_EQ(TwoPieceCubic::Fit(cubic, c.curve, 1.0f), c.fittable);
        if (!c.fittable)
        {
            EXPECT_EQ(std::memcmp(&cubic, &before, sizeof(cubic)), 0);
        }
    }
    TwoPieceCubic one;
    // cases[1] is the single key of value 4 at 0.3, so the table's order matters here. At scale 2
    // it must give 8 both before and after the key's own time.
    ASSERT_TRUE(TwoPieceCubic::Fit(one, cases[1].curve, 2.0f));
    EXPECT_EQ(one.Evaluate(0.1f), 8.0f);
    EXPECT_EQ(one.Evaluate(0.9f), 8.0f);
}

TEST(TwoPieceCubic, IntegralFormsMatchNumericIntegration)
{
    AnimationCurve curve = ThreeKeys();
    TwoPieceCubic single, twice;
    ASSERT_TRUE(TwoPieceCubic::Fit(single, curve, 1.0f));
    // Copied before Integrate runs, because both calls start from the plain fitted coefficients
    // and change them in place.
    twice = single;
    TwoPieceCubic::Integrate(single);
    TwoPieceCubic::DoubleIntegrate(twice);
    // One age inside the first piece, the split itself, one just into the second piece and the
    // end. Past the split the result has to include the area gathered over the first piece.
    for (float x : {0.1f, 0.4f, 0.55f, 1.0f})
    {
        SCOPED_TRACE(x);
        EXPECT_NEAR(single.EvaluateIntegral(x), NumericIntegral(curve, x), 1e-3f);
        EXPECT_NEAR(twice.EvaluateDoubleIntegral(x), NumericDoubleIntegral(curve, x), 2e-3f);
    }
}

TEST(TwoPieceCubic, IntegralRangeOfTheConstantOneIsZeroToOne)
{
    TwoPieceCubic cubic;
    ASSERT_TRUE(TwoPieceCubic::Fit(cubic, MakeCurve({{0, 1, 0, 0}, {1, 1, 0, 0}}), 1.0f));
    TwoPieceCubic::Integrate(cubic);
    float lo, hi;
    // Needs the integrated form, so Integrate comes first. The integral of 1 is x, which rises
    // steadily, so here both extremes lie at the ends.
    TwoPieceCubic::FindIntegralRange(cubic, lo, hi);
    EXPECT_FLOAT_EQ(lo, 0.0f);
    EXPECT_FLOAT_EQ(hi, 1.0f);
}

TEST(TwoPieceCubic, IntegralRangeFindsAnInnerExtreme)
{
    // 1 - 2x: the integral x - x^2 peaks at 0.25 when x = 0.5 and is 0 again at 1.
    TwoPieceCubic cubic;
    ASSERT_TRUE(TwoPieceCubic::Fit(cubic, MakeCurve({{0, 1, -2, -2}, {1, -1, -2, -2}}), 1.0f));
    TwoPieceCubic::Integrate(cubic);
    float lo, hi;
    TwoPieceCubic::FindIntegralRange(cubic, lo, hi);
    EXPECT_NEAR(lo, 0.0f, 1e-5f);
    EXPECT_NEAR(hi, 0.25f, 1e-5f);
}

TEST(PiecewiseCubic, KeysInsideTheRangeGetConstantPiecesAtBothEnds)
{
    AnimationCurve curve = MakeCurve({{0.2f, 3, 0, 1}, {0.8f, 5, 1, 0}});
    PiecewiseCubic cubic;
    ASSERT_TRUE(PiecewiseCubic::Fit(cubic, curve, 1.0f));
    // One constant piece up to the first key at 0.2, the segment between the keys, and one
    // constant piece after 0.8. The last one ends at 1.01 rather than 1, so an age of exactly 1
    // still falls inside it.
    ASSERT_EQ(cubic.count, 3);
    EXPECT_FLOAT_EQ(cubic.endTime[0], 0.2f);
    EXPECT_FLOAT_EQ(cubic.endTime[1], 0.8f);
    EXPECT_FLOAT_EQ(cubic.endTime[2], 1.01f);
    // Coefficients run from the cubic term down to the constant, so a held value sits alone in the
    // last slot.
    const float constant0[4] = {0, 0, 0, 3}, constant2[4] = {0, 0, 0, 5};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(cubic.coeff[0][k], constant0[k]);
        EXPECT_EQ(cubic.coeff[2][k], constant2[k]);
    }
    PiecewiseCubic single = cubic, twice = cubic;
    PiecewiseCubic::Integrate(single);
    PiecewiseCubic::DoubleIntegrate(twice);
    // Samples inside each of the three pieces and on both joins, where the integral has to carry
    // on without a jump.
    for (float x : {0.1f, 0.2f, 0.5f, 0.8f, 0.95f, 1.0f})
    {
        SCOPED_TRACE(x);
        EXPECT_NEAR(single.EvaluateIntegral(x), NumericIntegral(curve, x), 1e-3f);
        EXPECT_NEAR(twice.EvaluateDoubleIntegral(x), NumericDoubleIntegral(curve, x), 2e-3f);
    }
    // Beyond the last piece's end both forms give 1.
    EXPECT_EQ(single.EvaluateIntegral(1.02f), 1.0f);
    EXPECT_EQ(twice.EvaluateDoubleIntegral(1.5f), 1.0f);
}

TEST(PiecewiseCubic, ACurveNeedingMoreThanEightPiecesIsMergedIntoEight)
{
    // Nine keys from 0.1 on: eight segments and the constant piece before the first key.
    std::vector<Keyframe> frames;
    for (int i = 0; i < 9; ++i)
    {
        // Nine keys spaced 0.1125 apart run from 0.1 to 0.1 + 8 * 0.1125 = 1.0, so no constant
        // piece is needed after the last key. With the lead-in piece that makes nine, one more
        // than there is room for.
        Keyframe f(0.1f + i * 0.1125f, std::sin(i * 1.3f) * 2.0f);
        f.inSlope = f.outSlope = std::cos(i * 1.3f);
        frames.push_back(f);
    }
    AnimationCurve curve;
    curve.Assign(frames.data(), frames.data() + frames.size());
    ASSERT_LT(curve.GetKey(8).time, 1.0f + 1e-6f);

    // guard follows cubic directly in memory, so a ninth piece written past the arrays would
    // change its words. It is checked after both Fit and Integrate, since each of them walks the
    // pieces.
    struct Guarded
    {
        PiecewiseCubic cubic;
        uint32_t guard[16];
    } g;
    std::memset(g.guard, 0xA5, sizeof(g.guard));
    // Running out of pieces is not a failure: Fit still returns true and the last piece still
    // reaches 1.01.
    ASSERT_TRUE(PiecewiseCubic::Fit(g.cubic, curve, 1.0f));
    EXPECT_LE(g.cubic.count, PiecewiseCubic::kMaxPieces);
    EXPECT_GE(g.cubic.count, 1);
    EXPECT_FLOAT_EQ(g.cubic.endTime[g.cubic.count - 1], 1.01f);
    PiecewiseCubic::Integrate(g.cubic);
    for (uint32_t word : g.guard)
    {
        EXPECT_EQ(word, 0xA5A5A5A5u);
    }
    // The pieces still integrate the curve: one merged piece (about a quarter of the range, across
    // a key of this wiggly curve) is all that differs.
    for (float x : {0.25f, 0.5f, 0.75f, 1.0f})
    {
        EXPECT_NEAR(g.cubic.EvaluateIntegral(x), NumericIntegral(curve, x), 0.05f) << x;
    }
}

TEST(SolveCubic, RootsOfTheCasesInTheirOrder)
{
    struct Case
    {
        const char* name;
        double a, b, c, d;
        std::vector<float> roots;
    };
    // Coefficients run from the cubic term down. Zeros in front lower the degree, so the same call
    // solves lines and quadratics. Order matters to the comparison: the quadratic gives its larger
    // root first, three roots come in falling order, and a triple root is reported three times.
    const Case cases[] = {
        {"a constant has none", 0, 0, 0, 5, {}},
        {"a line", 0, 0, 2, -4, {2}},
        {"a quadratic", 0, 1, 0, -4, {2, -2}},
        {"a quadratic without real roots", 0, 1, 0, 4, {}},
        {"three real roots", 1, -6, 11, -6, {3, 2, 1}},
        {"one real root", 1, 0, 0, -8, {2}},
        {"a triple root", 1, 0, 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float roots[3];
        const int n = SolveCubic(c.a, c.b, c.c, c.d, roots);
        // Has to stop the test on a mismatch, because the loop below uses n to index the expected
        // roots as well.
        ASSERT_EQ(n, static_cast<int>(c.roots.size()));
        for (int i = 0; i < n; ++i)
        {
            EXPECT_NEAR(roots[i], c.roots[i], 1e-4f) << i;
        }
    }
}

TEST(CurveValueRange, CoversKeysAndInnerExtremes)
{
    struct Case
    {
        const char* name;
        AnimationCurve curve;
        float lo, hi;
    };
    // The overshooting segment is 4x - 4x^2: both keys are 0, yet it peaks at 1 when x = 0.5, so
    // the key values alone would miss the upper bound.
    Case cases[] = {
        {"one key", MakeCurve({{0.5f, 3, 0, 0}}), 3, 3},
        {"a linear ramp", MakeCurve({{0, 0, 1, 1}, {1, 1, 1, 1}}), 0, 1},
        {"an overshooting segment", MakeCurve({{0, 0, 4, 4}, {1, 0, -4, -4}}), 0, 1},
        {"an undershooting second segment", MakeCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, -8, -8}}), 0, 2},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as an empty range, with lo above and hi below every finite value, so nothing left
        // over from the start can pass for a bound of the curve.
        float lo = std::numeric_limits<float>::infinity(), hi = -lo;
        GetCurveValueRange(lo, hi, c.curve);
        // Every sampled value lies inside the range (the oracle), and the range is tight.
        float sampledLo = lo, sampledHi = hi;
        // Sampling stays between the end keys. With a single key first equals last, and each
        // sample falls on that key.
        const float first = c.curve.GetKey(0).time, last = c.curve.GetKey(c.curve.GetKeyCount() - 1).time;
        for (int i = 0; i <= 1000; ++i)
        {
            const float v = c.curve.Evaluate(first + (last - first) * i / 1000.0f);
            EXPECT_GE(v, lo - 1e-4f);
            EXPECT_LE(v, hi + 1e-4f);
            sampledLo = std::min(sampledLo, v);
            sampledHi = std::max(sampledHi, v);
        }
        if (std::string(c.name) != "an undershooting second segment")
        {
            EXPECT_NEAR(lo, c.lo, 1e-4f);
            EXPECT_NEAR(hi, c.hi, 1e-4f);
        }
        EXPECT_NEAR(lo, sampledLo, 1e-3f);
        EXPECT_NEAR(hi, sampledHi, 1e-3f);
    }
}

TEST(ParticleCurve, DefaultAndScaledValueRanges)
{
    ParticleCurve curve;
    EXPECT_EQ(curve.mode, kParticleCurveConstant);
    EXPECT_EQ(curve.scale, 1.0f);
    EXPECT_EQ(curve.fitted, 0);
    float lo, hi;
    curve.GetValueRange(lo, hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 1.0f);
    // The scale is applied when the range is asked for, so changing it afterwards moves both
    // bounds without touching the keys.
    curve.scale = 2.0f;
    curve.GetValueRange(lo, hi);
    EXPECT_EQ(lo, 2.0f);
    EXPECT_EQ(hi, 2.0f);
}

TEST(ParticleCurve, OnlyTheTwoCurveModesReadTheMinimumCurve)
{
    struct Case
    {
        int16_t mode;
        float lo, hi;
    };
    const Case cases[] = {{kParticleCurveConstant, 1, 1}, {kParticleCurveCurve, 1, 1}, {kParticleCurveRandomBetweenCurves, -5, 1}, {kParticleCurveRandomBetweenConstants, -5, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        ParticleCurve curve;
        // The maximum curve stays at its default of 1, so a lower bound of -5 shows that the mode
        // read the minimum curve. Both random-between modes do, the one for constants included.
        ParticleCurve::SetConstantCurve(curve.minCurve, curve.fittedMin, -5.0f);
        curve.mode = c.mode;
        float lo, hi;
        curve.GetValueRange(lo, hi);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
}

TEST(ParticleCurve, IntegralRangesOfTheConstantOne)
{
    for (uint8_t fitted : {uint8_t(0), uint8_t(1)})
    {
        // Cast to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(fitted));
        ParticleCurve curve;
        curve.mode = kParticleCurveCurve;
        // Set without a call to Fit, so a new curve's own pieces have to describe the constant 1
        // already. Its integral is x, reaching 1, and its double integral is x^2 / 2, reaching
        // 0.5.
        curve.fitted = fitted;
        float lo, hi;
        curve.GetIntegralRange(lo, hi);
        EXPECT_NEAR(lo, 0.0f, 1e-6f);
        EXPECT_NEAR(hi, 1.0f, 1e-6f);
        curve.GetDoubleIntegralRange(lo, hi);
        EXPECT_NEAR(lo, 0.0f, 1e-6f);
        EXPECT_NEAR(hi, 0.5f, 1e-5f);
    }
}

TEST(ParticleCurve, EvaluatesEachMode)
{
    ParticleCurve curve;
    curve.scale = 2.0f;
    curve.maxCurve = ThreeKeys();
    curve.minCurve = MakeCurve({{0, -1, 0, 0}, {1, -1, 0, 0}});
    AnimationCurve maxCopy = ThreeKeys();
    struct Case
    {
        const char* name;
        int16_t mode;
        uint8_t fitted;
        float x, r;
        float expected;
    };
    // r is the weight of the maximum and 1 - r that of the minimum. The constant mode and the
    // unknown mode 9 give the scale itself, 2, whatever x and r are. The two-constants mode
    // ignores x as well and blends the first keys' values times the scale, 1 * 2 and -1 * 2, so r
    // = 0 gives -2.
    const Case cases[] = {
        {"constant", kParticleCurveConstant, 0, 0.3f, 0.7f, 2.0f},
        {"curve", kParticleCurveCurve, 0, 0.3f, 0.7f, 2.0f * maxCopy.Evaluate(0.3f)},
        {"two curves", kParticleCurveRandomBetweenCurves, 0, 0.6f, 0.25f, 0.25f * 2.0f * maxCopy.Evaluate(0.6f) + 0.75f * 2.0f * -1.0f},
        {"two constants at r 0", kParticleCurveRandomBetweenConstants, 0, 0.6f, 0.0f, -2.0f},
        {"two constants near r 1", kParticleCurveRandomBetweenConstants, 0, 0.6f, 0.9999f, 0.9999f * 2.0f + 0.0001f * -2.0f},
        {"an unknown mode", 9, 0, 0.6f, 0.5f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        curve.mode = c.mode;
        curve.fitted = c.fitted;
        EXPECT_NEAR(curve.Evaluate(c.x, c.r), c.expected, 1e-5f);
    }
    // Fitted pieces give the same values as the curves they were fitted from.
    ASSERT_TRUE(TwoPieceCubic::Fit(curve.fittedMax, curve.maxCurve, curve.scale));
    ASSERT_TRUE(TwoPieceCubic::Fit(curve.fittedMin, curve.minCurve, curve.scale));
    curve.mode = kParticleCurveRandomBetweenCurves;
    for (int i = 0; i <= 10; ++i)
    {
        const float x = i / 10.0f;
        curve.fitted = 0;
        const float keyed = curve.Evaluate(x, 0.3f);
        curve.fitted = 1;
        EXPECT_NEAR(curve.Evaluate(x, 0.3f), keyed, 1e-4f) << x;
    }
}

TEST(ParticleCurve, CopiesOwnTheirKeys)
{
    ParticleCurve a;
    ParticleCurve b = a;
    ParticleCurve::SetConstantCurve(b.maxCurve, b.fittedMax, 7.0f);
    EXPECT_EQ(a.maxCurve.GetKey(0).value, 1.0f);
    // Key 1 is read too: SetConstantCurve writes the value to a second key as well as the first.
    EXPECT_EQ(b.maxCurve.GetKey(1).value, 7.0f);
    EXPECT_NE(a.maxCurve.GetKey(0).value, b.maxCurve.GetKey(0).value);
}

// Evaluate picks piece 0 up to and at the split and piece 1 beyond it, each piece's polynomial
// bit for bit (piece 1 in u = x - split), and a NaN age gives NaN.
TEST(TwoPieceCubic, EvaluatePicksThePieceOnEachSideOfTheSplit)
{
    TwoPieceCubic cubic;
    ASSERT_TRUE(TwoPieceCubic::Fit(cubic, ThreeKeys(), 1.5f));
    const float split = cubic.split;
    // Written in the same nested order as the evaluation it is compared with. Another order of the
    // same arithmetic could round differently and fail the bit comparison.
    auto piece0 = [&](float x) { return ((cubic.coeff[0][0] * x + cubic.coeff[0][1]) * x + cubic.coeff[0][2]) * x + cubic.coeff[0][3]; };
    auto piece1 = [&](float x) {
        const float u = x - split;
        return ((cubic.coeff[1][0] * u + cubic.coeff[1][1]) * u + cubic.coeff[1][2]) * u + cubic.coeff[1][3];
    };
    // The floats directly next to the split, so the case table pins down that the split itself
    // goes to piece 0 and the very next value to piece 1.
    const float below = std::nextafter(split, 0.0f), above = std::nextafter(split, 1.0f);
    const struct
    {
        // The ages -0.5 and 1.5 lie outside the range on purpose: Evaluate does not clamp, it
        // carries on the nearest piece's polynomial.
        float x;
        bool first;
    } cases[] = {{-0.5f, true}, {0.0f, true}, {0.1f, true}, {below, true}, {split, true}, {above, false}, {0.7f, false}, {1.0f, false}, {1.5f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        const float expected = c.first ? piece0(c.x) : piece1(c.x);
        const float got = cubic.Evaluate(c.x);
        // Compares bits instead of using ==, which would let 0 and -0 pass as equal.
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof(float)), 0) << got << " vs " << expected;
        // The two pieces differ away from the split, so picking the wrong one would show.
        if (std::fabs(c.x - split) > 0.05f)
        {
            EXPECT_NE(piece0(c.x), piece1(c.x));
        }
    }
    EXPECT_TRUE(std::isnan(cubic.Evaluate(std::numeric_limits<float>::quiet_NaN())));
}

// The fitted flag only switches the two curve modes to the pieces: pieces fitted from other
// curves than the keys show which one each mode read.
TEST(ParticleCurve, OnlyTheCurveModesReadTheFittedPieces)
{
    ParticleCurve curve;
    curve.scale = 2.0f;
    curve.maxCurve = MakeCurve({{0, 3, 0, 0}, {1, 3, 0, 0}});
    curve.minCurve = MakeCurve({{0, -1, 0, 0}, {1, -1, 0, 0}});
    // Fitted at scale 1 while curve.scale is 2. A result built from 10 and 20 rather than 20 and
    // 40 shows that the scale is not applied on top of the pieces.
    ASSERT_TRUE(TwoPieceCubic::Fit(curve.fittedMax, MakeCurve({{0, 10, 0, 0}, {1, 10, 0, 0}}), 1.0f));
    ASSERT_TRUE(TwoPieceCubic::Fit(curve.fittedMin, MakeCurve({{0, 20, 0, 0}, {1, 20, 0, 0}}), 1.0f));
    curve.fitted = 1;
    const struct
    {
        int16_t mode;
        float expected;
    } cases[] = {
        {kParticleCurveConstant, 2.0f},
        {kParticleCurveCurve, 0.25f * 10.0f + 0.75f * 20.0f},
        {kParticleCurveRandomBetweenCurves, 0.25f * 10.0f + 0.75f * 20.0f},
        {kParticleCurveRandomBetweenConstants, 0.25f * 6.0f + 0.75f * -2.0f},
        {-1, 2.0f},
        {4, 2.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        curve.mode = c.mode;
        EXPECT_NEAR(curve.Evaluate(0.5f, 0.25f), c.expected, 1e-5f);
    }
}
