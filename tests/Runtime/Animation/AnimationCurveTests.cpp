// Keyframe curves read: evaluation with the wrap modes, stepped keys, the two segment caches, the
// searches, the key on a segment, and keys that are not strictly increasing. A reference
// evaluation (the Hermite form over a brute-force segment search) is the oracle for random
// curves and random times.
#include "Runtime/Animation/Curves/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Plays three roles in these tests: a slope of a stepped key, the start time of an invalid segment
// cache, and the bounds that an empty curve reports as its range.
const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Slopes default to flat, so two such keys a distance dx apart blend with 3s^2 - 2s^3, where s =
// (t - left time) / dx.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Keeps the keys in the order given and sorts nothing itself; tests that need sorted keys call
// Sort on the result. The wrap modes are the stored enum values, not the script codes.
AnimationCurve MakeCurve(const std::vector<Keyframe>& keys, CurveWrap pre = CurveWrap::Clamp, CurveWrap post = CurveWrap::Clamp)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinityInternal(pre);
    curve.SetPostInfinityInternal(post);
    return curve;
}

// The value inside [first, last] by a linear search for the segment and the Hermite form.
float ReferenceValue(const std::vector<Keyframe>& keys, float t)
{
    // The two end checks must come before the search: once t lies strictly inside, some later key
    // has a time above t, which stops the loop before it reads past the last key. The keys must be
    // sorted and not empty.
    if (t <= keys.front().time)
        return keys.front().value;
    if (t >= keys.back().time)
        return keys.back().value;
    size_t i = 0;
    // With <=, a time exactly on a key belongs to the segment that starts there: t = 1 on keys 0,
    // 1, 2 gives i = 1 and s = 0.
    while (keys[i + 1].time <= t)
        ++i;
    const Keyframe& l = keys[i];
    const Keyframe& r = keys[i + 1];
    // Stepped segments leave before the cubic, because an infinite slope times a zero weight at s
    // = 0 would give NaN.
    if (l.outSlope == kInf || r.inSlope == kInf)
        return l.value;
    const double dx = r.time - l.time;
    const double s = (t - l.time) / dx;
    // Slopes are per unit of time while s runs from 0 to 1, so each is scaled by the segment's
    // length.
    const double m0 = l.outSlope * dx, m1 = r.inSlope * dx;
    // At s = 0 only l.value has a weight, at s = 1 only r.value. For keys (0, 0), (1, 1) with flat
    // slopes, s = 0.25 gives 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    return static_cast<float>(l.value * (2 * s * s * s - 3 * s * s + 1) + m0 * (s * s * s - 2 * s * s + s) + m1 * (s * s * s - s * s) +
                              r.value * (3 * s * s - 2 * s * s * s));
}

// The value rises strictly from 0 to 1, so it identifies the time it was read at: 0.25 gives
// 0.15625 and 0.75 gives 0.84375, which tells a repeat at 1.25 from a ping-pong.
const std::vector<Keyframe> kUnitKeys = {Key(0, 0), Key(1, 1)};
}

// Keys (0, 0) and (1, 1) with flat tangents under every wrap mode.
TEST(AnimationCurve, EvaluateWithEachWrapMode)
{
    struct Case
    {
        const char* name;
        CurveWrap pre, post;
        float time;
        float equivalentTime;   // where the clamped curve has the same value
    };
    // The range has length 1. Repeat shifts by whole lengths: 3.75 - 3 = 0.75 and -0.25 + 1 =
    // 0.75. Ping-pong mirrors odd repetitions, 2 - 1.25 = 0.75, and runs forward again in even
    // ones, 2.25 - 2 = 0.25.
    const Case cases[] = {
        {"inside", CurveWrap::Clamp, CurveWrap::Clamp, 0.5f, 0.5f},
        {"clamp at the last key", CurveWrap::Clamp, CurveWrap::Clamp, 1.0f, 1.0f},
        {"clamp after the end", CurveWrap::Clamp, CurveWrap::Clamp, 7.0f, 1.0f},
        {"clamp before the start", CurveWrap::Clamp, CurveWrap::Clamp, -3.0f, 0.0f},
        {"repeat at the last key is the first key", CurveWrap::Clamp, CurveWrap::Repeat, 1.0f, 0.0f},
        {"repeat 1.25", CurveWrap::Clamp, CurveWrap::Repeat, 1.25f, 0.25f},
        {"repeat 3.75", CurveWrap::Clamp, CurveWrap::Repeat, 3.75f, 0.75f},
        {"repeat before the start", CurveWrap::Repeat, CurveWrap::Clamp, -0.25f, 0.75f},
        {"ping-pong 1.25", CurveWrap::Clamp, CurveWrap::PingPong, 1.25f, 0.75f},
        {"ping-pong -0.25", CurveWrap::PingPong, CurveWrap::Clamp, -0.25f, 0.25f},
        {"ping-pong 2.25", CurveWrap::Clamp, CurveWrap::PingPong, 2.25f, 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new curve per case starts with invalid caches, so the first Evaluate has to find its
        // segment and the second can reuse it.
        AnimationCurve curve = MakeCurve(kUnitKeys, c.pre, c.post);
        const float expected = ReferenceValue(kUnitKeys, c.equivalentTime);
        EXPECT_NEAR(curve.Evaluate(c.time), expected, 1e-6f);
        EXPECT_NEAR(curve.Evaluate(c.time), expected, 1e-6f) << "again, from the cache";
        // WrapTime leaves the last key's own time alone (only Evaluate's Repeat starts over there).
        if (c.time != 1.0f || c.post != CurveWrap::Repeat)
        {
            EXPECT_NEAR(curve.EvaluateUncached(c.time), expected, 1e-6f);
        }
    }
    // Literal values that do not pass through ReferenceValue, so an error shared by the oracle and
    // the curve would still show here.
    AnimationCurve curve = MakeCurve(kUnitKeys);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 1.0f);
    AnimationCurve repeat = MakeCurve(kUnitKeys, CurveWrap::Clamp, CurveWrap::Repeat);
    EXPECT_FLOAT_EQ(repeat.Evaluate(1.0f), 0.0f);
}

// With fewer than two keys there is no segment: an empty curve evaluates to 0, and a single key
// gives its value at every time tested.
TEST(AnimationCurve, EmptyAndSingleKeyCurves)
{
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(3.0f), 0.0f);
    float begin, end;
    // The empty range is inverted, from +infinity to -infinity, so taking the minimum and maximum
    // with another curve's range leaves that other range unchanged.
    empty.GetRange(begin, end);
    EXPECT_EQ(begin, kInf);
    EXPECT_EQ(end, -kInf);
    // Nonzero slopes and two non-clamping modes: the result must neither extrapolate along the
    // slope nor wrap over a range of length zero.
    AnimationCurve one = MakeCurve({Key(2, 5, 1, 1)}, CurveWrap::Repeat, CurveWrap::PingPong);
    for (float t : {-10.0f, 2.0f, 2.5f, 100.0f})
    {
        EXPECT_EQ(one.Evaluate(t), 5.0f) << t;
        EXPECT_EQ(one.EvaluateClamped(t), 5.0f) << t;
    }
}

// Random curves and times against the reference: Evaluate and EvaluateClamped through their
// caches, forward in small steps (the look-ahead), with rewinds and with random jumps.
TEST(AnimationCurve, CachedEvaluationMatchesTheReference)
{
    // The fixed seed repeats the same curves from run to run on one standard library. Another
    // library may draw different numbers, because the standard does not fix the distributions'
    // algorithms.
    std::mt19937 random(119);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f), value(-2.0f, 2.0f);
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<Keyframe> keys;
        float t = value(random);
        // Between 2 and 10 keys, as round % 9 runs from 0 to 8.
        const int count = 2 + round % 9;
        for (int k = 0; k < count; ++k)
        {
            // The order in which the three draws are made is unspecified, which does no harm: the
            // expected values are computed from these same keys.
            keys.push_back(Key(t, value(random), value(random), value(random)));
            // Gaps of at least 0.05 keep the times strictly increasing and far above the cached
            // cubic's minimum spacing of 0.0001, which the reference does not model.
            t += 0.05f + unit(random);
        }
        // Mixes a stepped segment among smooth ones. Round 5 has 7 keys, so key 3 gets the
        // infinite out-slope and segment 3..4 holds its left value.
        if (round % 5 == 0)
            keys[count / 2].outSlope = kInf;
        AnimationCurve curve = MakeCurve(keys);
        const float first = keys.front().time, last = keys.back().time;
        std::vector<float> times;
        // A step of 0.013 is smaller than the shortest gap, 0.05, so the walk visits each segment
        // several times in a row before moving to the next. It also covers half a unit of clamped
        // time at both ends.
        for (float s = first - 0.5f; s < last + 0.5f; s += 0.013f)
            times.push_back(s);
        // Jumps to times already in the list. The vector grows meanwhile, so later picks can
        // repeat earlier jumps; scaling by size - 1 keeps the index valid even for a draw of 1.
        for (int i = 0; i < 50; ++i)
            times.push_back(times[static_cast<size_t>(unit(random) * (times.size() - 1))]);
        // One curve serves the whole list, so each read meets the cache that the previous time
        // left behind.
        for (float time : times)
        {
            const float expected = ReferenceValue(keys, time);
            // Absolute near zero and relative for large values: an expected value of 3 allows
            // 8e-4.
            const float tolerance = 2e-4f * (1.0f + std::fabs(expected));
            ASSERT_NEAR(curve.Evaluate(time), expected, tolerance) << time;
            ASSERT_NEAR(curve.EvaluateClamped(time), expected, tolerance) << time;
            ASSERT_NEAR(curve.EvaluateUncached(time), expected, tolerance) << time;
        }
    }
}

// +infinity as an out-slope (or the right key's in-slope) holds the left key's value: per
// component for vectors, for the whole value for quaternions.
TEST(AnimationCurve, SteppedKeysHoldTheLeftValue)
{
    // Segment 0..1 is stepped by its left key's out-slope, segment 1..2 by its right key's
    // in-slope. Held values are compared exactly, since no blending takes place.
    AnimationCurve floats = MakeCurve({Key(0, 3, 0, kInf), Key(1, 7), Key(2, 9, kInf, 0)});
    for (float t : {0.0f, 0.3f, 0.99f})
    {
        EXPECT_EQ(floats.Evaluate(t), 3.0f) << t;
        EXPECT_EQ(floats.EvaluateClamped(t), 3.0f) << t;
        EXPECT_EQ(floats.EvaluateUncached(t), 3.0f) << t;
    }
    EXPECT_EQ(floats.Evaluate(1.5f), 7.0f) << "the right key's infinite in-slope";

    AnimationCurveVec3 vectors;
    TypedKeyframe<Vector3f> v0(0.0f, Vector3f(1, 2, 3)), v1(1.0f, Vector3f(5, 6, 7));
    v0.outSlope = Vector3f(0, kInf, 0);
    // These keys go straight into the key container, so InvalidateCache follows the last push; a
    // segment cached from earlier keys must not answer for the new ones.
    vectors.GetKeysForEditing().push_back(v0);
    vectors.GetKeysForEditing().push_back(v1);
    vectors.InvalidateCache();
    const Vector3f v = vectors.EvaluateClamped(0.5f);
    EXPECT_FLOAT_EQ(v.x, 3.0f);
    EXPECT_EQ(v.y, 2.0f) << "the stepped component";
    EXPECT_FLOAT_EQ(v.z, 5.0f);
    // A key made on a stepped segment keeps the infinite in-slope in that component, so the part
    // to its left would still hold its value. x blends as usual: halfway from 1 to 5 is 3.
    const TypedKeyframe<Vector3f> onSegment = KeyframeAtTime(v0, v1, 0.5f);
    EXPECT_EQ(onSegment.value.y, 2.0f);
    EXPECT_EQ(onSegment.inSlope.y, kInf);
    EXPECT_FLOAT_EQ(onSegment.value.x, 3.0f);

    AnimationCurveQuat rotations;
    TypedKeyframe<Quaternionf> q0(0.0f, Quaternionf(0, 0, 0, 1)), q1(1.0f, Quaternionf(1, 0, 0, 0));
    // Only z is infinite, and z is 0 in both keys. Handling components separately would blend x
    // and w, so the unchanged left rotation shows that the whole value is held.
    q1.inSlope = Quaternionf(0, 0, kInf, 0);
    rotations.GetKeysForEditing().push_back(q0);
    rotations.GetKeysForEditing().push_back(q1);
    rotations.InvalidateCache();
    EXPECT_EQ(rotations.EvaluateClamped(0.5f), Quaternionf(0, 0, 0, 1)) << "one infinite component makes all four constant";
    EXPECT_EQ(rotations.EvaluateUncached(0.5f), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(KeyframeAtTime(q0, q1, 0.5f).value, Quaternionf(0, 0, 0, 1));
}

// Keys 0.00005 s apart: the cached cubic uses a spacing of 0.0001.
TEST(AnimationCurve, CloseKeysUseTheMinimumSpacing)
{
    // The time evaluated next, 0.00001, lies between the two close keys, so segment 0 is the one
    // cached.
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(0.00005f, 1), Key(1, 1)});
    (void)curve.EvaluateClamped(0.00001f);
    const CurveSegmentCache<float>& cache = curve.GetClampedEvalCache();
    ASSERT_EQ(cache.index, 0);
    // Coefficients run from the cubic term to the constant. A value step of 1 with flat slopes
    // gives -2 / dx^3 = -2e12 and 3 / dx^2 = 3e8; the real spacing of 0.00005 would give -1.6e13
    // and 1.2e9.
    const double dx = 0.0001;
    EXPECT_NEAR(cache.coeff[0], -2.0 / (dx * dx * dx), 2e12 * 1e-5);
    EXPECT_NEAR(cache.coeff[1], 3.0 / (dx * dx), 3e8 * 1e-5);
    EXPECT_EQ(cache.coeff[2], 0.0f);
    EXPECT_EQ(cache.coeff[3], 0.0f);
}

// The constant caches before and after the keys, the repeat cache shifted into its repetition,
// and the two caches kept apart.
TEST(AnimationCurve, SegmentCaches)
{
    AnimationCurve clamp = MakeCurve({Key(10, 4), Key(11, 6)});
    EXPECT_EQ(clamp.Evaluate(5.0f), 4.0f);
    EXPECT_TRUE(clamp.GetEvalCache().Answers(5.5f)) << "5.5 is a hit";
    EXPECT_EQ(clamp.GetEvalCache().Evaluate(5.5f), 4.0f);
    // The cached span begins at -995, which is 1000 below the evaluated time 5, and its start is
    // inclusive. An earlier time misses and has to be evaluated again, with the same clamped
    // value.
    EXPECT_FALSE(clamp.GetEvalCache().Answers(-996.0f)) << "outside [-995, 10)";
    EXPECT_TRUE(clamp.GetEvalCache().Answers(-995.0f));
    EXPECT_EQ(clamp.Evaluate(-996.0f), 4.0f);
    // The last key's own time already counts as after the end, so this call caches the constant 6
    // from there on.
    EXPECT_EQ(clamp.Evaluate(11.0f), 6.0f);
    EXPECT_TRUE(clamp.GetEvalCache().Answers(1e30f)) << "after the end up to infinity";

    // Keys 0, 1, 2: 3.5 repeats 1.5, so the cache covers segment 1..2 shifted to [3, 4).
    const std::vector<Keyframe> keys = {Key(0, 0, 1, 1), Key(1, 2, -1, 2), Key(2, 1, 0, 0)};
    // The range has length 2, so 3.5 is 1.5 in the second repetition. The cached bounds are in
    // unwrapped time, which lets 3.7 be answered without wrapping it first. Segment 1..2 gives
    // 1.75 at its middle.
    AnimationCurve repeat = MakeCurve(keys, CurveWrap::Clamp, CurveWrap::Repeat);
    EXPECT_NEAR(repeat.Evaluate(3.5f), ReferenceValue(keys, 1.5f), 1e-5f);
    EXPECT_EQ(repeat.GetEvalCache().index, 1);
    EXPECT_FLOAT_EQ(repeat.GetEvalCache().startTime, 3.0f);
    EXPECT_FLOAT_EQ(repeat.GetEvalCache().endTime, 4.0f);
    ASSERT_TRUE(repeat.GetEvalCache().Answers(3.7f));
    EXPECT_NEAR(repeat.Evaluate(3.7f), ReferenceValue(keys, 1.7f), 1e-5f);
    EXPECT_FALSE(repeat.GetClampedEvalCache().Answers(3.7f)) << "Evaluate never fills the clamped cache";

    AnimationCurve clamped = MakeCurve(keys);
    (void)clamped.EvaluateClamped(0.5f);
    (void)clamped.EvaluateClamped(5.0f);
    (void)clamped.EvaluateClamped(-5.0f);
    // An infinite start time is the invalid state: no finite time reaches it, so the cache answers
    // none.
    EXPECT_EQ(clamped.GetEvalCache().startTime, kInf) << "EvaluateClamped never touches m_EvalCache";
    EXPECT_EQ(clamped.GetEvalCache().index, 0);
    EXPECT_TRUE(clamped.GetClampedEvalCache().Answers(-5.0f));

    // Every change of keys or wrap modes leaves both caches invalid.
    (void)clamped.Evaluate(0.5f);
    // Both caches must hold something before the change: this one was just filled at 0.5, and the
    // clamped one still covers -5. Otherwise the checks below would pass on caches that were never
    // filled.
    ASSERT_TRUE(clamped.GetEvalCache().Answers(0.5f));
    // Takes the script code, here repeat. Changing one wrap mode drops the clamped cache too,
    // although it had been filled without wrapping.
    clamped.SetPostInfinity(2);
    EXPECT_FALSE(clamped.GetEvalCache().Answers(0.5f));
    EXPECT_FALSE(clamped.GetClampedEvalCache().Answers(-5.0f));
}

// Script wrap codes: 2 repeat, 4 ping-pong, anything else clamp; read back 2, 4, 8.
TEST(AnimationCurve, ExternalWrapCodes)
{
    struct Case
    {
        int set;
        CurveWrap stored;
        int read;
    };
    // Writing and reading are not symmetric: 0 and 1 are stored as clamp and read back as 8. The
    // codes are not bit flags either, so 3 is a clamp and not a repeat.
    const Case cases[] = {{0, CurveWrap::Clamp, 8}, {1, CurveWrap::Clamp, 8}, {2, CurveWrap::Repeat, 2}, {4, CurveWrap::PingPong, 4},
                          {8, CurveWrap::Clamp, 8}, {-1, CurveWrap::Clamp, 8}, {3, CurveWrap::Clamp, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        AnimationCurve curve;
        curve.SetPreInfinity(c.set);
        curve.SetPostInfinity(c.set);
        EXPECT_EQ(curve.GetPreInfinityInternal(), c.stored);
        EXPECT_EQ(curve.GetPostInfinityInternal(), c.stored);
        EXPECT_EQ(curve.GetPreInfinity(), c.read);
        EXPECT_EQ(curve.GetPostInfinity(), c.read);
    }
    EXPECT_EQ(CurveWrapToExternal(static_cast<CurveWrap>(9)), 8) << "a stored value outside the three";
}

// The searches differ at key times and outside the keys: FindSegmentIndex returns -1 at or beyond
// the ends, FindSegmentIndexHinted stays within the segments, and FindSegmentForTime returns a
// pair of key indices.
TEST(AnimationCurve, IndexSearches)
{
    AnimationCurve two = MakeCurve(kUnitKeys);
    EXPECT_EQ(two.FindNearestKeyIndex(0.5f), 0) << "a tie goes to the earlier key";
    EXPECT_EQ(two.FindNearestKeyIndex(0.6f), 1);
    EXPECT_EQ(two.FindNearestKeyIndex(5.0f), 1);
    EXPECT_EQ(two.FindNearestKeyIndex(-5.0f), 0);
    EXPECT_EQ(two.FindSegmentIndex(0.0f), -1) << "the first key's time";
    EXPECT_EQ(two.FindSegmentIndex(1.0f), -1);
    EXPECT_EQ(two.FindSegmentIndex(0.5f), 0);
    EXPECT_EQ(AnimationCurve().FindSegmentIndex(0.5f), -1);

    // Keys 0 .. 9: the hinted search against the plain one for every hint.
    std::vector<Keyframe> keys;
    for (int i = 0; i < 10; ++i)
        keys.push_back(Key(float(i), 0));
    AnimationCurve ten = MakeCurve(keys);
    // Steps of 0.25 are exact in binary, so the comparisons with whole key times below are
    // reliable.
    for (float t = -1.0f; t <= 10.5f; t += 0.25f)
    {
        // A time on an inner key belongs to the segment that ends there: 3.25 gives 3, but 3 gives
        // 2. The limits 0 and 8 are the first and last segments.
        const int plain = std::max(std::min(int(std::ceil(t)) - 1, 8), 0);
        // Hints -1 and 9 are not segment indices (0 to 8); the search must cope with them too.
        for (int hint = -1; hint < 10; ++hint)
        {
            const int found = ten.FindSegmentIndexHinted(hint, t);
            // On a key's own time either neighbouring segment is acceptable from the hinted
            // search, so there only the index bounds below are checked.
            if (t > 0.0f && t < 9.0f && std::floor(t) != t)
            {
                EXPECT_EQ(found, plain) << "t " << t << " hint " << hint;
            }
            EXPECT_GE(found, 0);
            EXPECT_LE(found, 8);
        }
        if (t > 0.0f && t < 9.0f)
        {
            EXPECT_EQ(ten.FindSegmentIndex(t), plain) << t;
        }
    }

    // The segment search from every cache index finds the segment that holds t.
    for (int hint = 0; hint < 10; ++hint)
    {
        for (float t = 0.0f; t <= 9.0f; t += 0.5f)
        {
            // A new cache for each query, so that only the chosen hint can influence the search.
            CurveSegmentCache<float> cache;
            cache.index = hint;
            int lhs = -1, rhs = -1;
            ten.FindSegmentForTime(cache, t, lhs, rhs);
            // Here a key's time belongs to the segment that starts at it, the opposite of
            // FindSegmentIndex: t = 3 gives keys 3 and 4. At the last key both indices are 9.
            EXPECT_EQ(lhs, std::min(int(std::floor(t)), 9)) << "t " << t << " hint " << hint;
            EXPECT_EQ(rhs, std::min(lhs + 1, 9));
        }
    }
}

TEST(AnimationCurve, KeyframeAtTime)
{
    // The outer slopes are 0 and the inner ones 3 and -1, so a key made outside the segment shows
    // that it is flat rather than continuing an inner slope.
    const Keyframe lhs = Key(1, 2, 0, 3), rhs = Key(3, 4, -1, 0);
    const Keyframe before = KeyframeAtTime(lhs, rhs, 0.9f);
    EXPECT_EQ(before.time, 0.9f);
    EXPECT_EQ(before.value, 2.0f);
    EXPECT_EQ(before.inSlope, 0.0f);
    EXPECT_EQ(before.outSlope, 0.0f);
    const Keyframe after = KeyframeAtTime(lhs, rhs, 3.5f);
    EXPECT_EQ(after.value, 4.0f);
    EXPECT_EQ(after.outSlope, 0.0f);

    // Inside: the curve's value, and a slope that matches the curve's own difference quotient.
    AnimationCurve curve = MakeCurve({lhs, rhs});
    // Includes both ends, where the slope must be the one facing the segment: 3 at time 1 and -1
    // at time 3.
    for (float t : {1.0f, 1.5f, 2.25f, 3.0f})
    {
        SCOPED_TRACE(t);
        const Keyframe at = KeyframeAtTime(lhs, rhs, t);
        EXPECT_EQ(at.time, t);
        EXPECT_NEAR(at.value, ReferenceValue({lhs, rhs}, t), 1e-5f);
        const float h = 0.001f;
        // The difference is one-sided at the ends. The clamped curve is flat beyond them, so a
        // centred quotient at time 1 would give about 1.5 instead of 3.
        const float numeric = (curve.EvaluateUncached(std::min(t + h, 3.0f)) - curve.EvaluateUncached(std::max(t - h, 1.0f))) /
                              (std::min(t + h, 3.0f) - std::max(t - h, 1.0f));
        EXPECT_NEAR(at.inSlope, numeric, 0.01f);
        // Equal slopes on both sides keep the curve smooth where the new key splits it.
        EXPECT_EQ(at.inSlope, at.outSlope);
    }

    // A segment no longer than 1.7453293e-7 s: the slope is 5729578.
    const Keyframe near = KeyframeAtTime(Key(1, 0), Key(1.0000001f, 1), 1.0f);
    // The keys are one float step apart, 2^-23 or about 1.19e-7, which is under the limit. Their
    // plain secant would be 8388608; the expected value is 1 / 1.7453293e-7.
    EXPECT_EQ(near.inSlope, 5729578.0f);
    EXPECT_EQ(near.outSlope, 5729578.0f);
}

// Keys that are not strictly increasing, or a wrap range of zero: every evaluation ends with a
// finite value of the keys, searches stay inside the keys, and a repetition of nothing is a clamp.
TEST(AnimationCurve, KeysOutOfOrderOrWithoutRange)
{
    struct Case
    {
        const char* name;
        std::vector<Keyframe> keys;
        float before, after;     // the clamp values that a zero range falls back to (NaN: any)
    };
    // The expected clamp values follow key order, not time: before is the first key's value and
    // after the last key's. With keys at 4 then 1, a time below 1 gives the value of the key at 4.
    const Case cases[] = {
        {"two keys at one time", {Key(1, 3, 1, 1), Key(1, 5, 1, 1)}, 3.0f, 5.0f},
        {"three keys at one time", {Key(2, 1), Key(2, 2), Key(2, 3)}, 1.0f, 3.0f},
        {"last before first", {Key(4, 1, 2, 2), Key(1, 8, 1, 1)}, 1.0f, 8.0f},
        {"out of order in the middle", {Key(0, 0), Key(3, 3), Key(1, 1), Key(2, 2), Key(4, 4)}, kNaN, kNaN},
        {"repeated time in the middle", {Key(0, 0), Key(1, 5), Key(1, 6), Key(2, 0)}, kNaN, kNaN},
        {"descending", {Key(5, 0), Key(4, 1), Key(3, 2), Key(2, 3), Key(1, 4)}, 0.0f, 4.0f},
    };
    const CurveWrap modes[] = {CurveWrap::PingPong, CurveWrap::Repeat, CurveWrap::Clamp};
    const float times[] = {-1e9f, -7.5f, -0.5f, 0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 4.5f, 5.0f, 9.25f, 1e9f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float low = kInf, high = -kInf;
        for (const Keyframe& k : c.keys)
        {
            low = std::min(low, k.value);
            high = std::max(high, k.value);
        }
        for (CurveWrap pre : modes)
        {
            for (CurveWrap post : modes)
            {
                // All the times run through one curve, so a segment cached for one time is still
                // there when the next is evaluated.
                AnimationCurve curve = MakeCurve(c.keys, pre, post);
                for (float t : times)
                {
                    SCOPED_TRACE(t);
                    const float values[] = {curve.Evaluate(t), curve.EvaluateClamped(t), curve.EvaluateUncached(t)};
                    for (float v : values)
                        EXPECT_TRUE(std::isfinite(v)) << v;
                    // Also true when the last key is earlier than the first: keys at 4 then 1 have
                    // no usable range to repeat.
                    const bool zeroRange = !(c.keys.back().time > c.keys.front().time);
                    // Only times outside both end keys have a fixed result. Between them, and on
                    // them, a finite value is enough; min and max are needed because the first key
                    // may be the later one.
                    if (zeroRange && !std::isnan(c.before) && t < std::min(c.keys.front().time, c.keys.back().time))
                    {
                        EXPECT_EQ(values[0], c.before);
                    }
                    if (zeroRange && !std::isnan(c.after) && t > std::max(c.keys.front().time, c.keys.back().time))
                    {
                        EXPECT_EQ(values[0], c.after);
                    }
                    const int n = curve.GetKeyCount();
                    // Runs from one below the first key index to one past the last, so hints
                    // outside the keys are covered as well.
                    for (int hint = -1; hint <= n; ++hint)
                    {
                        const int i = curve.FindSegmentIndexHinted(hint, t);
                        // The upper limit n - 2 keeps key i + 1 valid for whoever reads the
                        // segment.
                        EXPECT_TRUE(i >= 0 && i <= n - 2) << i;
                        CurveSegmentCache<float> cache;
                        cache.index = hint;
                        int lhs = -1, rhs = -1;
                        curve.FindSegmentForTime(cache, t, lhs, rhs);
                        EXPECT_TRUE(lhs >= 0 && lhs < n && rhs >= 0 && rhs < n) << lhs << " " << rhs;
                    }
                    const int nearest = curve.FindNearestKeyIndex(t);
                    EXPECT_TRUE(nearest >= 0 && nearest < n);
                    const int segment = curve.FindSegmentIndex(t);
                    EXPECT_TRUE(segment >= -1 && segment <= n - 2);
                }
            }
        }
        // With flat keys the clamped curve stays between the keys' values.
        AnimationCurve flat = MakeCurve(c.keys);
        for (float t : times)
        {
            const float v = flat.EvaluateClamped(t);
            // The bound needs flat slopes: the two values then have non-negative weights that sum
            // to 1, so the blend stays between them. Sloped keys may overshoot, and their rows
            // skip this check.
            bool flatKeys = true;
            for (const Keyframe& k : c.keys)
                flatKeys = flatKeys && k.inSlope == 0.0f && k.outSlope == 0.0f;
            if (flatKeys)
            {
                EXPECT_GE(v, low) << t;
                EXPECT_LE(v, high) << t;
            }
        }
        // Sorted, the keys evaluate as any sorted curve.
        AnimationCurve sorted = MakeCurve(c.keys);
        sorted.Sort();
        // Equal times are allowed, as sorting does not merge keys.
        for (int k = 1; k < sorted.GetKeyCount(); ++k)
            EXPECT_LE(sorted.GetKey(k - 1).time, sorted.GetKey(k).time);
    }
}

// Times that are not numbers: a value comes back and nothing is searched past the keys; NaN key
// times are sorted last.
TEST(AnimationCurve, NotANumberTimes)
{
    // Repeat before the keys and ping-pong after them, so -infinity and +infinity fall on
    // different wrap modes. The results are not compared; the calls just have to return.
    AnimationCurve curve = MakeCurve(kUnitKeys, CurveWrap::Repeat, CurveWrap::PingPong);
    (void)curve.Evaluate(kNaN);
    (void)curve.EvaluateClamped(kNaN);
    (void)curve.EvaluateUncached(kNaN);
    (void)curve.Evaluate(kInf);
    (void)curve.Evaluate(-kInf);
    AnimationCurve withNaN = MakeCurve({Key(2, 1), Key(kNaN, 2), Key(0, 3), Key(kNaN, 4), Key(1, 5)});
    // A plain less-than is no valid ordering once NaN is among the times, because NaN compares
    // false with everything. The sort has to rank NaN explicitly.
    withNaN.Sort();
    EXPECT_EQ(withNaN.GetKey(0).time, 0.0f);
    EXPECT_EQ(withNaN.GetKey(1).time, 1.0f);
    EXPECT_EQ(withNaN.GetKey(2).time, 2.0f);
    // Checked with isnan, since NaN is not equal even to itself.
    EXPECT_TRUE(std::isnan(withNaN.GetKey(3).time));
    EXPECT_TRUE(std::isnan(withNaN.GetKey(4).time));
    // After the sort the last key's time is NaN, so comparisons with the end of the curve are
    // false and its length is NaN; evaluation still has to finish.
    for (float t : {-1.0f, 0.5f, 1.5f, 3.0f, kNaN})
    {
        (void)withNaN.Evaluate(t);
        (void)withNaN.EvaluateClamped(t);
    }
}
