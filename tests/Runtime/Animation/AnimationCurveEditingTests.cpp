// Keyframe curves edited: adding, removing and moving keys, smooth tangents (also looped), loop
// keys and quaternion hemispheres, writing a float curve into one component of a vector or
// quaternion curve, and cutting a time range out of a curve. Every edit leaves both caches
// invalid.
#include "Runtime/Animation/Curves/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
Keyframe EditKey(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

AnimationCurve EditCurve(const std::vector<Keyframe>& keys)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

std::vector<float> Times(const AnimationCurve& curve)
{
    std::vector<float> times;
    for (const Keyframe& key : curve.GetKeys())
        times.push_back(key.time);
    return times;
}

// Fills both caches so that a test can see an edit invalidate them.
void FillCaches(AnimationCurve& curve)
{
    if (curve.GetKeyCount() == 0)
        return;
    (void)curve.Evaluate(curve.GetKey(0).time - 1.0f);
    (void)curve.EvaluateClamped(curve.GetKey(0).time - 1.0f);
}

bool CachesInvalid(const AnimationCurve& curve)
{
    return curve.GetEvalCache().startTime == std::numeric_limits<float>::infinity() &&
           curve.GetClampedEvalCache().startTime == std::numeric_limits<float>::infinity();
}

TypedKeyframe<Quaternionf> QuatKey(float time, const Quaternionf& q)
{
    return TypedKeyframe<Quaternionf>(time, q);
}
}

// Each edit on keys 0, 1, 2 (values 0, 1, 0): its result, the keys after it, and invalid caches.
TEST(AnimationCurveEditing, EditsTable)
{
    struct Case
    {
        const char* name;
        std::function<int(AnimationCurve&)> edit;
        int result;
        std::vector<float> times;
    };
    const Case cases[] = {
        {"add at an existing time", [](AnimationCurve& c) { return c.AddKey(EditKey(1, 9)); }, -1, {0, 1, 2}},
        {"add between keys", [](AnimationCurve& c) { return c.AddKey(EditKey(1.5f, 9)); }, 2, {0, 1, 1.5f, 2}},
        {"add before the first", [](AnimationCurve& c) { return c.AddKey(EditKey(-1, 9)); }, 0, {-1, 0, 1, 2}},
        {"add after the last", [](AnimationCurve& c) { return c.AddKey(EditKey(3, 9)); }, 3, {0, 1, 2, 3}},
        {"remove the middle", [](AnimationCurve& c) { c.RemoveKey(1); return 0; }, 0, {0, 2}},
        {"remove out of range changes nothing", [](AnimationCurve& c) { c.RemoveKey(3); c.RemoveKey(-1); return 0; }, 0, {0, 1, 2}},
        {"move the middle next to the first keeps its time", [](AnimationCurve& c) { return c.MoveKey(1, EditKey(0.000005f, 7)); }, 1, {0, 1, 2}},
        {"move the middle to 1.5", [](AnimationCurve& c) { return c.MoveKey(1, EditKey(1.5f, 7)); }, 1, {0, 1.5f, 2}},
        {"move the middle next to the last keeps its time", [](AnimationCurve& c) { return c.MoveKey(1, EditKey(1.999995f, 7)); }, 1, {0, 1, 2}},
        {"move the middle onto the first keeps its time", [](AnimationCurve& c) { return c.MoveKey(1, EditKey(0, 7)); }, 1, {0, 1, 2}},
        {"move the middle onto the last keeps its time", [](AnimationCurve& c) { return c.MoveKey(1, EditKey(2, 7)); }, 1, {0, 1, 2}},
        {"move the first past the last", [](AnimationCurve& c) { return c.MoveKey(0, EditKey(5, 7)); }, 2, {1, 2, 5}},
        {"move the last before the first", [](AnimationCurve& c) { return c.MoveKey(2, EditKey(-5, 7)); }, 0, {-5, 0, 1}},
        {"move the last onto the first keeps its time", [](AnimationCurve& c) { return c.MoveKey(2, EditKey(0, 7)); }, 2, {0, 1, 2}},
        {"add with smooth tangents", [](AnimationCurve& c) { return c.AddKeySmoothTangents(0.5f, 4); }, 1, {0, 0.5f, 1, 2}},
        {"add with smooth tangents at an existing time", [](AnimationCurve& c) { return c.AddKeySmoothTangents(2, 4); }, -1, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationCurve curve = EditCurve({EditKey(0, 0), EditKey(1, 1), EditKey(2, 0)});
        FillCaches(curve);
        ASSERT_FALSE(CachesInvalid(curve));
        EXPECT_EQ(c.edit(curve), c.result);
        EXPECT_EQ(Times(curve), c.times);
        EXPECT_TRUE(CachesInvalid(curve));
    }
}

// A moved key takes the new value and slopes also when it keeps its old time.
TEST(AnimationCurveEditing, MovedKeyTakesTheNewValue)
{
    for (float time : {0.000005f, 0.0f, 2.0f, 1.5f})
    {
        SCOPED_TRACE(time);
        AnimationCurve curve = EditCurve({EditKey(0, 0), EditKey(1, 1), EditKey(2, 0)});
        const int index = curve.MoveKey(1, EditKey(time, 7, 0.5f, -0.5f));
        ASSERT_EQ(index, 1);
        EXPECT_EQ(curve.GetKey(1).value, 7.0f);
        EXPECT_EQ(curve.GetKey(1).inSlope, 0.5f);
        EXPECT_EQ(curve.GetKey(1).outSlope, -0.5f);
    }
    // Keys that already shared a time: the move fails and the curve keeps the key it had.
    AnimationCurve twins = EditCurve({EditKey(0, 0), EditKey(1, 1), EditKey(1, 2)});
    EXPECT_EQ(twins.MoveKey(2, EditKey(1, 9)), -1);
    ASSERT_EQ(twins.GetKeyCount(), 3);
    EXPECT_EQ(twins.GetKey(2).value, 2.0f);
}

TEST(AnimationCurveEditing, AddKeySmoothTangentsOnAnEmptyCurve)
{
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKeySmoothTangents(3, 4), 0);
    ASSERT_EQ(curve.GetKeyCount(), 1);
    EXPECT_EQ(curve.GetKey(0).inSlope, 0.0f);
    EXPECT_EQ(curve.GetKey(0).outSlope, 0.0f);
    // A second key: both ends get the secant.
    EXPECT_EQ(curve.AddKeySmoothTangents(5, 8), 1);
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 2.0f);
    EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, 2.0f);
}

TEST(AnimationCurveEditing, SmoothTangentsBias)
{
    struct Case
    {
        int index;
        float bias;
        float slope;
    };
    // Keys (0, 0), (1, 1), (2, 0): incoming secant 1, outgoing -1.
    const Case cases[] = {{1, 0.0f, 0.0f}, {1, 1.0f, 1.0f}, {1, -1.0f, -1.0f}, {1, 0.5f, 0.5f}, {0, 0.0f, 1.0f}, {2, 0.7f, -1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " bias " << c.bias);
        AnimationCurve curve = EditCurve({EditKey(0, 0, 5, 5), EditKey(1, 1, 5, 5), EditKey(2, 0, 5, 5)});
        FillCaches(curve);
        curve.SmoothTangents(c.index, c.bias);
        EXPECT_FLOAT_EQ(curve.GetKey(c.index).inSlope, c.slope);
        EXPECT_FLOAT_EQ(curve.GetKey(c.index).outSlope, c.slope);
        EXPECT_TRUE(CachesInvalid(curve));
    }
    // Neighbours closer than 0.00001 count as flat.
    AnimationCurve close = EditCurve({EditKey(0, 0), EditKey(0.000001f, 1), EditKey(1, 3)});
    close.SmoothTangents(1, 0.0f);
    EXPECT_NEAR(close.GetKey(1).inSlope, 1.0f, 1e-5f) << "half the outgoing secant 2";
    AnimationCurve one = EditCurve({EditKey(0, 0, 5, 5)});
    one.SmoothTangents(0, 0.0f);
    EXPECT_EQ(one.GetKey(0).inSlope, 5.0f) << "nothing with one key";
}

// A looping curve: the closing key repeats the first; both ends take the secants across the
// loop, the first key's incoming one from the key before the closing key one loop earlier.
TEST(AnimationCurveEditing, AppendLoopKeyAndLoopedTangents)
{
    AnimationCurveVec3 curve;
    TypedKeyframe<Vector3f> a(0.0f, Vector3f(0, 0, 0)), b(1.0f, Vector3f(2, 4, 6));
    curve.AddKey(a);
    curve.AddKey(b);
    curve.AppendLoopKey(2.0f);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(2).value, Vector3f(0, 0, 0));
    // At the first key: incoming (0 - b) / 1 = -b, outgoing b / 1: flat on average.
    EXPECT_EQ(curve.GetKey(0).outSlope, Vector3f(0, 0, 0));
    EXPECT_EQ(curve.GetKey(2).inSlope, Vector3f(0, 0, 0));
    EXPECT_EQ(curve.GetKey(1).outSlope, Vector3f(0, 0, 0)) << "the middle key is not touched";

    // Keys 0 (value 0), 1 (value 1), 3 (value 0, the loop key): the first key's incoming secant
    // comes from the key at 1 one loop earlier, at -2 ((0 - 1) / 2), its outgoing one goes to the
    // key at 1 (1 / 1); the loop key's secants mirror them.
    AnimationCurveVec3 uneven;
    uneven.AddKey(TypedKeyframe<Vector3f>(0.0f, Vector3f(0, 0, 0)));
    uneven.AddKey(TypedKeyframe<Vector3f>(1.0f, Vector3f(1, 1, 1)));
    uneven.AddKey(TypedKeyframe<Vector3f>(3.0f, Vector3f(0, 0, 0)));
    uneven.SmoothTangentsLooped(0, 0.0f);
    EXPECT_FLOAT_EQ(uneven.GetKey(0).inSlope.x, 0.5f * 1.0f + 0.5f * -0.5f);
    uneven.SmoothTangentsLooped(2, 0.0f);
    EXPECT_FLOAT_EQ(uneven.GetKey(2).outSlope.x, 0.5f * 1.0f + 0.5f * -0.5f);
}

TEST(AnimationCurveEditing, QuaternionHemispheres)
{
    const Quaternionf q = Normalize(Quaternionf(0.2f, 0.4f, -0.1f, 0.9f));
    const Quaternionf minus(-q.x, -q.y, -q.z, -q.w);
    AnimationCurveQuat curve;
    curve.AddKey(QuatKey(0, q));
    curve.AddKey(QuatKey(1, minus));
    curve.AddKey(QuatKey(2, q));
    curve.EnsureQuaternionContinuity();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(curve.GetKey(i).value, q) << i;
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope[c], 0.0f) << "tangents recomputed on the aligned keys";

    // The first key is compared with the last one first.
    AnimationCurveQuat flipped;
    flipped.AddKey(QuatKey(0, minus));
    flipped.AddKey(QuatKey(1, q));
    flipped.EnsureQuaternionContinuity();
    EXPECT_EQ(flipped.GetKey(0).value, q);
    EXPECT_EQ(flipped.GetKey(1).value, q);

    AnimationCurveQuat last;
    last.AddKey(QuatKey(0, q));
    last.AddKey(QuatKey(1, q));
    last.AddKey(QuatKey(2, minus));
    last.AlignLastKeyHemisphere();
    EXPECT_EQ(last.GetKey(2).value, q);
    EXPECT_EQ(last.GetKey(1).value, q);
}

// A float curve into one component of a vector curve, empty or with keys of its own.
TEST(AnimationCurveEditing, MergeComponentCurve)
{
    AnimationCurve src = EditCurve({EditKey(0, 3, 1, 1), EditKey(1, 5, 2, 2)});
    src.SetPreInfinityInternal(CurveWrap::Repeat);
    src.SetPostInfinityInternal(CurveWrap::PingPong);

    AnimationCurveVec3 empty;
    MergeComponentCurve(src, 2, empty);
    ASSERT_EQ(empty.GetKeyCount(), 2);
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        const TypedKeyframe<Vector3f>& key = empty.GetKey(k);
        EXPECT_EQ(key.time, src.GetKey(k).time);
        EXPECT_EQ(key.value.x, 0.0f);
        EXPECT_EQ(key.value.y, 0.0f);
        EXPECT_EQ(key.value.z, src.GetKey(k).value);
        EXPECT_EQ(key.inSlope.z, src.GetKey(k).inSlope);
        EXPECT_EQ(key.outSlope.z, src.GetKey(k).outSlope);
    }
    EXPECT_EQ(empty.GetPreInfinityInternal(), CurveWrap::Clamp) << "only component 0 takes the wrap modes";

    // dst with keys at 0 and 2 (x from 0 to 4): src's key at 1 inserts a key on the old segment,
    // so x keeps its shape; component 0 takes src's values and wrap modes.
    AnimationCurveVec3 dst;
    TypedKeyframe<Vector3f> d0(0.0f, Vector3f(0, 7, 7)), d2(2.0f, Vector3f(4, 7, 7));
    d0.outSlope = d2.inSlope = Vector3f(2, 0, 0);
    dst.AddKey(d0);
    dst.AddKey(d2);
    const Vector3f xBefore = dst.EvaluateClamped(1.0f);
    MergeComponentCurve(src, 1, dst);
    ASSERT_EQ(dst.GetKeyCount(), 3);
    EXPECT_EQ(dst.GetKey(1).time, 1.0f);
    EXPECT_NEAR(dst.GetKey(1).value.x, xBefore.x, 1e-5f);
    EXPECT_FLOAT_EQ(dst.GetKey(0).value.y, 3.0f);
    EXPECT_FLOAT_EQ(dst.GetKey(1).value.y, 5.0f);
    EXPECT_FLOAT_EQ(dst.GetKey(2).value.y, 5.0f) << "src sampled after its last key";
    EXPECT_EQ(dst.GetKey(2).value.z, 7.0f);
    MergeComponentCurve(src, 0, dst);
    EXPECT_EQ(dst.GetPreInfinityInternal(), CurveWrap::Repeat);
    EXPECT_EQ(dst.GetPostInfinityInternal(), CurveWrap::PingPong);
    EXPECT_FLOAT_EQ(dst.GetKey(1).value.x, 5.0f);

    // A quaternion curve: component 3 is w; a component past the value changes nothing.
    AnimationCurveQuat rotation;
    MergeComponentCurve(src, 3, rotation);
    ASSERT_EQ(rotation.GetKeyCount(), 2);
    EXPECT_EQ(rotation.GetKey(1).value.w, 5.0f);
    MergeComponentCurve(src, 4, rotation);
    EXPECT_EQ(rotation.GetKey(1).value, Quaternionf(0, 0, 0, 5));
}

TEST(AnimationCurveEditing, ExtractCurveRange)
{
    struct Case
    {
        const char* name;
        float begin, end;
        bool result;
        std::vector<float> times;
    };
    const Case cases[] = {
        {"inside", 0.5f, 1.5f, true, {0, 0.5f, 1}},
        {"from before the first key", -1, 1, true, {1, 2}},
        {"the whole curve", 0, 2, true, {0, 1, 2}},
        {"past the end", 1.5f, 5, true, {0, 0.5f}},
        {"shorter than 0.001", 0.5f, 0.5005f, false, {9}},
        {"entirely after the keys", 3, 4, false, {9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationCurveVec3 src;
        for (int k = 0; k < 3; ++k)
            src.AddKey(TypedKeyframe<Vector3f>(float(k), Vector3f(float(k * k), 0, 0)));
        AnimationCurveVec3 dst;
        dst.AddKey(TypedKeyframe<Vector3f>(9.0f, Vector3f(1, 1, 1)));
        EXPECT_EQ(ExtractCurveRange(src, dst, c.begin, c.end), c.result);
        std::vector<float> times;
        for (const TypedKeyframe<Vector3f>& key : dst.GetKeys())
            times.push_back(key.time);
        ASSERT_EQ(times.size(), c.times.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.times[i], 1e-6f) << i;
    }
    // The interpolated ends lie on the source curve.
    AnimationCurve src = EditCurve({EditKey(0, 0, 1, 1), EditKey(1, 2, 0, 0), EditKey(2, 1, -1, -1)});
    AnimationCurve dst;
    ASSERT_TRUE(ExtractCurveRange(src, dst, 0.5f, 1.5f));
    EXPECT_NEAR(dst.GetKey(0).value, src.EvaluateUncached(0.5f), 1e-5f);
    EXPECT_EQ(dst.GetKey(1).value, 2.0f);
    EXPECT_NEAR(dst.GetKey(2).value, src.EvaluateUncached(1.5f), 1e-5f);
    AnimationCurve single = EditCurve({EditKey(0, 1)});
    EXPECT_FALSE(ExtractCurveRange(single, dst, 0, 1)) << "fewer than two keys";
}
