/*
 * Checks that quaternion animation curves survive being packed into small stored fields and
 * unpacked again. The lower-level tests call the packers for values and key times directly; the
 * others send a curve from MakeCurve through CompressQuaternionCurve and
 * DecompressQuaternionCurve. Word exposes the packed bits, so the layout is pinned as well as the
 * round trip. Tests share no state, and most error bounds follow from the step size of the codes.
 * Some tests overwrite stored fields after a good compression, to show what is passed on unchanged
 * and what is refused before the target curve is touched.
 */
#include "Runtime/Filters/Mesh/Compression/CompressedAnimationCurve.h"

#include "Runtime/Serialize/TransferFunctions.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

using TransferTest::Bytes;

namespace
{
    // In-slopes and out-slopes differ in every component, and the two wrap modes differ from each
    // other, so swapping either pair on the way through would show up in the tests.
    QuaternionCurve MakeCurve(const std::vector<float>& times)
    {
        QuaternionCurve curve;
        for (size_t i = 0; i < times.size(); ++i)
        {
            AnimationCurveQuat::KeyframeType key;
            key.time = times[i];
            key.value = Normalize(Quaternionf(0.1f * float(i), 0.3f, -0.2f, 0.9f));
            key.inSlope = Quaternionf(0.5f, -0.25f, 0.0f, 1.0f);
            key.outSlope = Quaternionf(-1.0f, 0.75f, 0.5f, 0.0f);
            curve.curve.GetKeysForEditing().push_back(key);
        }
        curve.path = "Root/Spine/Head";
        curve.curve.SetPreInfinityInternal(CurveWrap::Repeat);
        curve.curve.SetPostInfinityInternal(CurveWrap::PingPong);
        return curve;
    }

    // Each packed quaternion takes 4 bytes, so entry index starts at byte 4 * index. There is no
    // range check: index must be below the number of packed values.
    uint32_t Word(const PackedQuatVector& values, size_t index)
    {
        uint32_t word;
        std::memcpy(&word, values.GetData().data() + 4 * index, 4);
        return word;
    }
}

TEST(CompressedAnimationCurve, IdentityQuaternionCodes)
{
    PackedQuatVector values;
    values.PackQuaternions(&Quaternionf::identity, 1);
    ASSERT_EQ(values.GetData().size(), 4u);
    // w (index 3, positive) dropped; x after it gets 9 bits, y and z 10 bits each.
    const uint32_t expected = 3u | (255u << 3) | (511u << 12) | (511u << 22);
    EXPECT_EQ(Word(values, 0), expected);

    Quaternionf back;
    values.UnpackQuaternions(&back);
    // Zero has no exact code: with 9 bits it lies at 255.5 and is stored as 255, which reads back
    // as about -0.00196; with 10 bits it lies at 511.5 and reads back as about -0.00098. The
    // rebuilt w is then about 0.999997 instead of 1, so the expected values are computed from the
    // codes, not from the identity.
    const float x = 255.0f / 255.5f - 1.0f;
    const float yz = 511.0f / 511.5f - 1.0f;
    EXPECT_FLOAT_EQ(back.x, x);
    EXPECT_FLOAT_EQ(back.y, yz);
    EXPECT_FLOAT_EQ(back.z, yz);
    EXPECT_FLOAT_EQ(back.w, std::sqrt(1.0f - x * x - 2 * yz * yz));
}

TEST(CompressedAnimationCurve, DroppedComponentTable)
{
    struct Case
    {
        const char* name;
        Quaternionf q;
        // Bits 0 and 1 hold the index of the dropped component; bit 2 (value 4) is set when that
        // component was negative.
        uint32_t header;   // the low 3 bits
    };
    const Case cases[] = {
        {"x largest", Quaternionf(0.8f, 0.6f, 0.0f, 0.0f), 0},
        {"y largest, negative", Quaternionf(0.0f, -1.0f, 0.0f, 0.0f), 1 | 4},
        {"z largest", Quaternionf(0.0f, 0.0f, 0.8f, -0.6f), 2},
        {"w largest, negative", Quaternionf(0.1f, 0.1f, 0.1f, -0.98488578f), 3 | 4},
        {"ties go to the lower index", Quaternionf(0.5f, 0.5f, -0.5f, -0.5f), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedQuatVector values;
        values.PackQuaternions(&c.q, 1);
        EXPECT_EQ(Word(values, 0) & 7u, c.header);
        Quaternionf back;
        values.UnpackQuaternions(&back);
        // One step of a 9-bit code is 2/511, about 0.004. The extra 0.02 leaves room for the
        // dropped component, which is rebuilt from the other three and so gathers their errors.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(back[i], c.q[i], 2.0f / 511.0f + 0.02f) << i;
        // The square root gives only a magnitude, so the sign of the rebuilt component has to come
        // from bit 2 of the header.
        EXPECT_EQ(back[c.header & 3] < 0.0f, (c.header & 4) != 0);
    }
}

// Random unit quaternions: each kept component within one code step; the dropped one rebuilt.
TEST(CompressedAnimationCurve, RandomQuaternionsRoundTrip)
{
    std::mt19937 random(5);
    std::normal_distribution<float> normal;
    std::vector<Quaternionf> qs(200);
    for (Quaternionf& q : qs)
        q = Normalize(Quaternionf(normal(random), normal(random), normal(random), normal(random)));
    PackedQuatVector values;
    values.PackQuaternions(qs.data(), int(qs.size()));
    std::vector<Quaternionf> back(qs.size());
    values.UnpackQuaternions(back.data());
    for (size_t i = 0; i < qs.size(); ++i)
    {
        SCOPED_TRACE(i);
        // q and -q are the same rotation, hence the absolute value. A dot product of 0.999
        // corresponds to a turn of roughly 5 degrees between the two.
        EXPECT_GT(std::fabs(Dot(back[i], qs[i])), 0.999f);
        EXPECT_NEAR(Magnitude(back[i]), 1.0f, 1e-4f);
    }
}

TEST(CompressedAnimationCurve, KeyTimesTable)
{
    struct Case
    {
        const char* name;
        std::vector<float> times;
        std::vector<uint32_t> deltas;
        std::vector<float> decoded;
    };
    // Times are stored as differences in hundredths, the first one counted from 0, and decoding
    // adds them up. 0, 0.5, 1.25 gives 0, 50, 75. A first time of -0.5 is stored as 0, so the
    // later keys move by 0.5 as well: 1.0 comes back as 1.5. A backward step of -50 is held as
    // 0xFFFFFFCE, and the unsigned sum wraps back to the right time: 100 - 50 = 50, then + 150 =
    // 200.
    const Case cases[] = {
        {"0, 0.5, 1.25", {0.0f, 0.5f, 1.25f}, {0, 50, 75}, {0.0f, 0.5f, 1.25f}},
        {"first key later than 0", {1.0f, 2.0f}, {100, 100}, {1.0f, 2.0f}},
        {"negative first time: decoded from 0", {-0.5f, 0.0f, 1.0f}, {0, 50, 100}, {0.0f, 0.5f, 1.5f}},
        {"no keys", {}, {}, {}},
        {"keys out of order keep their times", {1.0f, 0.5f, 2.0f}, {100, 0xFFFFFFCEu, 150}, {1.0f, 0.5f, 2.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuaternionCurve curve = MakeCurve(c.times);
        PackedBitVector times;
        PackKeyTimes(times, curve.curve.GetKeys());
        // UnpackInts writes one value for each stored item, so the buffer has to be sized from
        // GetNumItems first.
        std::vector<uint32_t> deltas(times.GetNumItems());
        times.UnpackInts(deltas.data());
        EXPECT_EQ(deltas, c.deltas);
        AnimationCurveQuat::KeyframeContainer keys;
        UnpackKeyTimes(times, keys);
        ASSERT_EQ(keys.size(), c.decoded.size());
        for (size_t i = 0; i < keys.size(); ++i)
            EXPECT_FLOAT_EQ(keys[i].time, c.decoded[i]) << i;
    }
}

// With four items per key only the in-slope is stored, and it comes back as the out-slope too.
// With eight, both are stored.
TEST(CompressedAnimationCurve, SlopesTakeFourOrEightItemsPerKey)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        bool nanInSlope;
        uint32_t itemsPerKey;
    };
    const Case cases[] = {{"finite in-slopes: four per key", false, 4}, {"a NaN in-slope: eight per key", true, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QuaternionCurve curve = MakeCurve({0.0f, 0.5f, 1.25f});
        // Only the middle key gets a NaN, yet the expected count is 24 items for three keys: the
        // choice between four and eight is made for the whole curve, not key by key.
        if (c.nanInSlope)
            curve.curve.GetKeysForEditing()[1].inSlope.y = nan;
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(curve);
        EXPECT_EQ(compressed.m_Slopes.GetNumItems(), c.itemsPerKey * 3);
        EXPECT_EQ(compressed.m_Slopes.GetBitSize(), 6);

        QuaternionCurve back;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(back));
        ASSERT_EQ(back.curve.GetKeys().size(), 3u);
        // Six bits give 64 codes and therefore 63 steps across the range; 1e-5 absorbs float
        // rounding.
        const float step = compressed.m_Slopes.GetRange() / 63.0f + 1e-5f;
        for (size_t k = 0; k < 3; ++k)
        {
            SCOPED_TRACE(k);
            const AnimationCurveQuat::KeyframeType& key = back.curve.GetKeys()[k];
            const AnimationCurveQuat::KeyframeType& original = curve.curve.GetKeys()[k];
            for (int i = 0; i < 4; ++i)
            {
                // What a NaN decodes to is left unchecked; its finite neighbours must still come
                // back within one step.
                if (!std::isnan(original.inSlope[i]))
                {
                    EXPECT_NEAR(key.inSlope[i], original.inSlope[i], step) << i;
                }
                if (c.itemsPerKey == 8)
                {
                    EXPECT_NEAR(key.outSlope[i], original.outSlope[i], step) << i;
                }
                else
                {
                    // The original out-slope is lost here, so the comparison is with the decoded
                    // in-slope, and it is exact because both come from the same stored items.
                    EXPECT_EQ(key.outSlope[i], key.inSlope[i]) << i;
                }
            }
        }
    }
}

TEST(CompressedAnimationCurve, CurveRoundTripCopiesWrapModesPathAndInvalidatesCaches)
{
    const QuaternionCurve curve = MakeCurve({0.0f, 0.5f, 1.25f, 3.0f});
    CompressedAnimationCurve compressed;
    compressed.CompressQuaternionCurve(curve);
    EXPECT_EQ(compressed.m_Path, "Root/Spine/Head");
    EXPECT_EQ(compressed.m_PreInfinity, 1) << "Repeat, as stored";
    EXPECT_EQ(compressed.m_PostInfinity, 0) << "PingPong, as stored";

    // Through the stored form.
    const Bytes bytes = TransferTest::Write(compressed);
    CompressedAnimationCurve read;
    ASSERT_EQ(TransferTest::Read(read, bytes), bytes.size());
    EXPECT_TRUE(TransferTest::SameBytes(bytes, TransferTest::Write(read)));

    // A curve whose clamped cache answers a time before it is rebuilt.
    QuaternionCurve back = MakeCurve({0.0f, 10.0f});
    (void)back.curve.EvaluateClamped(2.0f);
    // Without this check the later EXPECT_FALSE could pass merely because the cache had never been
    // filled.
    ASSERT_TRUE(back.curve.GetClampedEvalCache().Answers(2.0f));
    ASSERT_TRUE(read.DecompressQuaternionCurve(back));
    EXPECT_EQ(back.path, "Root/Spine/Head");
    EXPECT_EQ(back.curve.GetPreInfinityInternal(), CurveWrap::Repeat);
    EXPECT_EQ(back.curve.GetPostInfinityInternal(), CurveWrap::PingPong);
    EXPECT_FALSE(back.curve.GetClampedEvalCache().Answers(2.0f));
    EXPECT_FALSE(back.curve.GetEvalCache().Answers(2.0f));
    ASSERT_EQ(back.curve.GetKeys().size(), 4u);
    for (size_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        // The times are whole hundredths (differences 0, 50, 75, 175), so they come back without
        // quantisation error.
        EXPECT_FLOAT_EQ(back.curve.GetKeys()[k].time, curve.curve.GetKeys()[k].time);
        EXPECT_GT(std::fabs(Dot(back.curve.GetKeys()[k].value, curve.curve.GetKeys()[k].value)), 0.999f);
    }

    // Field order of the stored form.
    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, nullptr, 0);
    typeTree.Transfer(compressed, "data");
    std::string order;
    // The tree lists fields in the order they are transferred, so reordering the transfer calls
    // would alter the stored layout and fail here.
    for (const TypeTree& child : tree.m_Children)
        order += child.m_Name + " ";
    EXPECT_EQ(order, "m_Path m_Times m_Values m_Slopes m_PreInfinity m_PostInfinity ");
}

// Files hold the curve's stored wrap values (PingPong 0, Repeat 1, Clamp 2), so the compressed
// form copies them unchanged both ways; a value outside the three also comes back as it was.
TEST(CompressedAnimationCurve, WrapFieldsPassThroughUnchanged)
{
    struct Case
    {
        const char* name;
        int pre, post;
        int scriptPre, scriptPost;   // what scripts read
    };
    // Scripts read 4 for stored 0, 2 for stored 1 and 8 for stored 2. The values 7 and -3 also
    // read as 8, while the stored numbers themselves stay as they are.
    const Case cases[] = {
        {"PingPong, Repeat", 0, 1, 4, 2},
        {"Repeat, Clamp", 1, 2, 2, 8},
        {"Clamp, PingPong", 2, 0, 8, 4},
        {"unknown values", 7, -3, 8, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Stored form -> curve.
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(MakeCurve({0.0f, 1.0f}));
        // Set directly on the compressed form, because MakeCurve produces only Repeat and
        // PingPong.
        compressed.m_PreInfinity = c.pre;
        compressed.m_PostInfinity = c.post;
        QuaternionCurve curve;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(curve));
        EXPECT_EQ(static_cast<int>(curve.curve.GetPreInfinityInternal()), c.pre);
        EXPECT_EQ(static_cast<int>(curve.curve.GetPostInfinityInternal()), c.post);
        EXPECT_EQ(curve.curve.GetPreInfinity(), c.scriptPre);
        EXPECT_EQ(curve.curve.GetPostInfinity(), c.scriptPost);
        // Curve -> stored form.
        CompressedAnimationCurve again;
        again.CompressQuaternionCurve(curve);
        EXPECT_EQ(again.m_PreInfinity, c.pre);
        EXPECT_EQ(again.m_PostInfinity, c.post);
    }
}

TEST(CompressedAnimationCurve, InconsistentStoredDataIsRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(CompressedAnimationCurve&)> damage;
        const char* field;
    };
    // Each case breaks one rule for a curve of three keys. Three values need 12 bytes, not 8. Two
    // values fit in 8 bytes but do not match three times. Zero-bit times need no bytes at all, so
    // a length check cannot catch them and only the comparison with the value count does. Five
    // slopes fit in 4 bytes, but three keys need 12 or 24. Twelve 60-bit slopes need 90 of the 200
    // bytes, which leaves the bit size as the only fault.
    const Case cases[] = {
        {"values shorter than their items", [](CompressedAnimationCurve& c) { c.m_Values.SetRaw(3, std::vector<uint8_t>(8, 0)); }, "m_Values"},
        {"fewer values than keys", [](CompressedAnimationCurve& c) { c.m_Values.SetRaw(2, std::vector<uint8_t>(8, 0)); }, "values for"},
        {"times shorter than their items", [](CompressedAnimationCurve& c) { c.m_Times.SetRaw(3000, 8, std::vector<uint8_t>(4, 0)); }, "m_Times"},
        {"billions of zero-bit times", [](CompressedAnimationCurve& c) { c.m_Times.SetRaw(0xFFFFFFFFu, 0, {}); }, "values for"},
        {"slopes neither 4 nor 8 per key", [](CompressedAnimationCurve& c) { c.m_Slopes.SetRaw(5, 6, std::vector<uint8_t>(4, 0)); }, "slope items"},
        {"slope bit size above 32", [](CompressedAnimationCurve& c) { c.m_Slopes.SetRaw(12, 60, std::vector<uint8_t>(200, 0)); }, "m_Slopes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(MakeCurve({0.0f, 1.0f, 2.0f}));
        c.damage(compressed);
        // The single key at 5.0 is a marker: a refused decompression must leave it in place, so
        // all checks have to come before the first write to the curve.
        QuaternionCurve curve = MakeCurve({5.0f});
        LogCapture log;
        EXPECT_FALSE(compressed.DecompressQuaternionCurve(curve));
        EXPECT_TRUE(log.Contains("is corrupted"));
        EXPECT_TRUE(log.Contains(c.field)) << (log.Count() ? log.Entries()[0].message : std::string());
        ASSERT_EQ(curve.curve.GetKeys().size(), 1u);
        EXPECT_EQ(curve.curve.GetKeys()[0].time, 5.0f);
    }
}

// Codes whose squares sum above 1 leave 0 for the dropped component, never NaN.
TEST(CompressedAnimationCurve, OverlongCodesRebuildAZeroComponent)
{
    // Drop w; x, y and z all at their largest code (+1 each).
    const uint32_t word = 3u | (511u << 3) | (1023u << 12) | (1023u << 22);
    PackedQuatVector values;
    // The lowest byte goes first, matching how the packed word is laid out in the byte array.
    values.SetRaw(1, {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)});
    Quaternionf back;
    values.UnpackQuaternions(&back);
    EXPECT_FLOAT_EQ(back.x, 1.0f);
    EXPECT_FLOAT_EQ(back.y, 1.0f);
    EXPECT_FLOAT_EQ(back.z, 1.0f);
    // The squares add up to 3, so the root would be taken of 1 - 3 = -2 and give NaN unless that
    // case is held at 0.
    EXPECT_EQ(back.w, 0.0f);
}
