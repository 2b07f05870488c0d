/*
 * Packs integers and floats into a bit stream and checks both the stored bytes and the values read
 * back. The integer tests compare the packed data with a hand-written table or with ReferenceBits
 * before unpacking it. The float tests depend on a start, a range and a bit size: a value is
 * stored as its integer position within the range, so the error they allow is about one step,
 * range / (2^bits - 1). The remaining tests set raw contents directly, unpack part of a vector, or
 * compare the serialized stream field by field.
 */
#include "Runtime/Filters/Mesh/Compression/PackedBitVector.h"

#include "Runtime/Serialize/TransferFunctions.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using TransferTest::Bytes;
using TransferTest::StreamBuilder;

namespace
{
    // An independent writer of the bit layout: every item's bits listed least significant first,
    // then cut into bytes from each byte's least significant bit.
    Bytes ReferenceBits(const std::vector<uint32_t>& values, int bitSize)
    {
        std::vector<int> bits;
        for (uint32_t v : values)
            for (int b = 0; b < bitSize; ++b)
                bits.push_back(static_cast<int>((static_cast<uint64_t>(v) >> b) & 1u));
        // Rounds up to whole bytes and starts from zeros, so the unused high bits of the last byte
        // stay 0. Nine one-bit items give (9 + 7) / 8 = 2 bytes.
        Bytes bytes((bits.size() + 7) / 8, 0);
        for (size_t i = 0; i < bits.size(); ++i)
            bytes[i / 8] = static_cast<uint8_t>(bytes[i / 8] | (bits[i] << (i % 8)));
        return bytes;
    }

    // One input list with the bit size PackInts must choose for it and the exact bytes it must
    // store. The bit size is an expected result and is not passed to PackInts.
    struct IntLayoutCase
    {
        const char* name;
        std::vector<uint32_t> values;
        int bitSize;
        Bytes bytes;
    };

    // The bytes are worked out by hand. For 0 1 2 3 at two bits: 0 | 1 << 2 | 2 << 4 | 3 << 6 =
    // 0xE4. In the 9-bit row the third item starts at bit 18, so the two set bits of 0x101 land on
    // bits 18 and 26, which are bit 2 of bytes 2 and 3.
    const IntLayoutCase kIntLayoutCases[] = {
        {"empty", {}, 0, {}},
        {"all zero: no bits", {0, 0, 0}, 0, {}},
        {"0 1 2 3: two bits, one byte", {0, 1, 2, 3}, 2, {0xE4}},
        {"single 5: three bits", {5}, 3, {0x05}},
        {"7 then 1: second item starts at bit 3", {7, 1}, 3, {0x0F}},
        {"nine single bits spill into a second byte", {1, 0, 1, 0, 1, 0, 1, 0, 1}, 1, {0x55, 0x01}},
        {"9-bit items span bytes", {0x1FF, 0, 0x101}, 9, {0xFF, 0x01, 0x04, 0x04}},
        {"largest 0xFFFFFFFF: 32 bits", {0xFFFFFFFFu, 1}, 32, {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}},
        {"2^24 needs 25 bits", {1u << 24}, 25, {0x00, 0x00, 0x00, 0x01}},
        {"2^31 needs 32 bits", {0x80000000u}, 32, {0x00, 0x00, 0x00, 0x80}},
    };
}

TEST(PackedBitVector, IntegerBitLayoutTable)
{
    for (const IntLayoutCase& c : kIntLayoutCases)
    {
        SCOPED_TRACE(c.name);
        PackedBitVector vector;
        vector.PackInts(c.values.data(), static_cast<int>(c.values.size()));
        EXPECT_EQ(vector.GetBitSize(), c.bitSize);
        EXPECT_EQ(vector.GetNumItems(), c.values.size());
        EXPECT_TRUE(TransferTest::SameBytes(c.bytes, Bytes(vector.GetData().begin(), vector.GetData().end())));
        // Holds the reference writer to the same table, because the random test below relies on it
        // alone.
        EXPECT_TRUE(TransferTest::SameBytes(ReferenceBits(c.values, c.bitSize), c.bytes));

        // Prefilled with a value that is in none of the rows, so an item UnpackInts fails to write
        // shows up as a mismatch.
        std::vector<uint32_t> back(c.values.size(), 0xDEADBEEFu);
        vector.UnpackInts(back.data());
        EXPECT_EQ(back, c.values);

        // The 16-bit forms lay the same values out the same way.
        bool fits16 = true;
        // The empty list keeps fits16 true, so packing zero items is covered for the 16-bit forms
        // too. The rows with 0xFFFFFFFF, 2^24 and 2^31 are left out, as narrowing would change
        // their values.
        for (uint32_t v : c.values)
            fits16 = fits16 && v <= 0xFFFF;
        if (fits16)
        {
            std::vector<uint16_t> values16(c.values.begin(), c.values.end());
            PackedBitVector vector16;
            vector16.PackInts16(values16.data(), static_cast<int>(values16.size()));
            EXPECT_EQ(vector16.GetData(), vector.GetData());
            std::vector<uint16_t> back16(values16.size(), 0xBEEF);
            vector16.UnpackInts16(back16.data());
            EXPECT_EQ(back16, values16);
        }
    }
}

TEST(PackedBitVector, RandomIntegersMatchTheReferenceLayout)
{
    // A fixed seed gives the same values on each run, so a failure can be reproduced.
    std::mt19937 random(42);
    for (int bits = 1; bits <= 32; ++bits)
    {
        SCOPED_TRACE(bits);
        // An odd count leaves a partly used last byte unless the width is a multiple of 8: 37
        // items of 3 bits take 111 bits, hence 14 bytes with one bit spare, which must be 0 to
        // match ReferenceBits.
        std::vector<uint32_t> values(37);
        // Shifting a 32-bit value by 32 is undefined, so the full width needs its own mask.
        const uint32_t mask = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
        for (uint32_t& v : values)
            v = random() & mask;
        values[5] = mask;   // the largest value fixes the bit size
        PackedBitVector vector;
        vector.PackInts(values.data(), static_cast<int>(values.size()));
        ASSERT_EQ(vector.GetBitSize(), bits);
        EXPECT_EQ(Bytes(vector.GetData().begin(), vector.GetData().end()), ReferenceBits(values, bits));
        // Reads by index, where the table test unpacks the whole list, so each item's bit offset
        // is found on its own.
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(vector.GetInt(static_cast<uint32_t>(i)), values[i]);
    }
}

TEST(PackedBitVector, FloatEndsDecodeToStartAndStartPlusRange)
{
    // The smallest value is -2 and the largest 3, which gives the start -2 and the range 5
    // expected below. Neither is first in the list, so the minimum and maximum really have to be
    // searched for.
    const float values[] = {0.5f, -2.0f, 3.0f, 1.25f};
    for (int bits : {1, 6, 8, 16, 20, 24})
    {
        SCOPED_TRACE(bits);
        PackedBitVector vector;
        vector.PackFloats(values, 1, sizeof(float), 4, bits, false);
        EXPECT_EQ(vector.GetStart(), -2.0f);
        EXPECT_EQ(vector.GetRange(), 5.0f);
        // Item 1 packs as 0 and item 2 as all bits set.
        EXPECT_EQ(vector.GetInt(1), 0u);
        EXPECT_EQ(vector.GetInt(2), (1u << bits) - 1u);
        float back[4];
        vector.UnpackFloats(back, 1, sizeof(float));
        EXPECT_EQ(back[1], -2.0f);
        EXPECT_FLOAT_EQ(back[2], 3.0f);
        // With 1 bit the step is the whole range, 5, and with 8 bits it is 5 / 255, about 0.02.
        // Allowing a full step accepts both truncating and rounding to the nearest step.
        const float step = 5.0f / static_cast<float>((1u << bits) - 1u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(back[i], values[i], step + 1e-5f) << i;
    }
}

TEST(PackedBitVector, FloatRoundTripStaysWithinOneStep)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> distribution(-40.0f, 25.0f);
    for (int bits : {2, 5, 8, 10, 16, 20, 31, 32})
    {
        SCOPED_TRACE(bits);
        std::vector<float> values(3 * 50);
        for (float& v : values)
            v = distribution(random);
        PackedBitVector vector;
        // Three floats per vertex and 50 vertices make 150 items, as each float is an item of its
        // own.
        vector.PackFloats(values.data(), 3, 3 * sizeof(float), 50, bits, false);
        ASSERT_EQ(vector.GetNumItems(), 150u);
        ASSERT_EQ(vector.GetData().size(), (150u * bits + 7) / 8);
        std::vector<float> back(values.size());
        vector.UnpackFloats(back.data(), 3, 3 * sizeof(float));
        // The 32-bit divisor is written out because 1u << 32 is undefined. At 31 and 32 bits the
        // step is far below float precision, so the added 1e-4 is what covers the rounding there.
        const double step = static_cast<double>(vector.GetRange()) / (bits == 32 ? 4294967295.0 : double((1u << bits) - 1u));
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(back[i], values[i], step + 1e-4) << i;
    }
}

TEST(PackedBitVector, RangeAdjustmentTable)
{
    struct Case
    {
        const char* name;
        std::vector<float> values;
        int bits;
        int expected;
    };
    // The expected sizes fit bits + ceil(log2(range)), held within 0 to 32. Range 3 gives 8 + 2 =
    // 10, and range 1e6 gives 16 + 20 = 36, cut to 32. A range of 0 has no logarithm, so the
    // requested size must be kept.
    const Case cases[] = {
        {"range 1: no change", {0.0f, 1.0f}, 10, 10},
        {"range 2 adds one bit", {-1.0f, 1.0f}, 10, 11},
        {"range 0.5 removes one bit", {0.25f, 0.75f}, 10, 9},
        {"range 3 adds two bits", {0.0f, 3.0f}, 8, 10},
        {"all equal: no adjustment", {4.0f, 4.0f, 4.0f}, 8, 8},
        {"capped at 32", {0.0f, 1.0e6f}, 16, 32},
        {"never below 0", {0.0f, 1.0e-9f}, 8, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedBitVector vector;
        vector.PackFloats(c.values.data(), 1, sizeof(float), static_cast<int>(c.values.size()), c.bits, true);
        EXPECT_EQ(vector.GetBitSize(), c.expected);
        PackedBitVector unadjusted;
        unadjusted.PackFloats(c.values.data(), 1, sizeof(float), static_cast<int>(c.values.size()), c.bits, false);
        EXPECT_EQ(unadjusted.GetBitSize(), c.bits);
    }
}

// Equal values (range 0), no bits, NaN and infinite values decode to finite numbers at the start
// instead of NaN.
TEST(PackedBitVector, DegenerateFloatsDecodeToTheStart)
{
    struct Case
    {
        const char* name;
        std::vector<float> values;
        int bits;
        float expectedStart;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With 0 bits the divisor 2^bits - 1 is 0 although the range is 2, so both items must come
    // back as the start, 1. A NaN must not enter the minimum or maximum, and with nothing but NaN
    // the start falls back to 0.
    const Case cases[] = {
        {"all equal", {2.5f, 2.5f, 2.5f}, 8, 2.5f},
        {"no bits", {1.0f, 3.0f}, 0, 1.0f},
        {"NaN among numbers", {nan, 1.0f, 1.0f}, 8, 1.0f},
        {"only NaN", {nan, nan}, 8, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedBitVector vector;
        vector.PackFloats(c.values.data(), 1, sizeof(float), static_cast<int>(c.values.size()), c.bits, false);
        EXPECT_EQ(vector.GetStart(), c.expectedStart);
        std::vector<float> back(c.values.size(), -99.0f);
        vector.UnpackFloats(back.data(), 1, sizeof(float));
        // NaN compares unequal to everything, so this check also fails if a NaN gets through.
        for (float v : back)
            EXPECT_EQ(v, c.expectedStart);
    }
}

TEST(PackedBitVector, UnpackFloatsHonoursStrideFirstItemAndCount)
{
    // Four pairs; unpack the last two from float item 4 into a strided destination.
    const float pairs[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
    PackedBitVector vector;
    vector.PackFloats(pairs, 2, 2 * sizeof(float), 4, 16, false);
    // The guard float sits between the pairs, so writing by the size of a pair instead of the
    // given stride would overwrite it.
    struct Slot
    {
        float uv[2];
        float guard;
    };
    Slot slots[3] = {{{-1, -1}, -7}, {{-1, -1}, -7}, {{-1, -1}, -7}};
    // The first item counts floats but the count is in pairs: item 4 with count 2 reads items 4 to
    // 7.
    vector.UnpackFloats(slots[0].uv, 2, sizeof(Slot), 4, 2);
    EXPECT_NEAR(slots[0].uv[0], 4.0f, 1e-3f);
    EXPECT_NEAR(slots[0].uv[1], 5.0f, 1e-3f);
    EXPECT_NEAR(slots[1].uv[0], 6.0f, 1e-3f);
    EXPECT_NEAR(slots[1].uv[1], 7.0f, 1e-3f);
    EXPECT_EQ(slots[0].guard, -7.0f);
    EXPECT_EQ(slots[2].uv[0], -1.0f);   // count 2: the third slot is untouched

    // Count -1 writes every pair; a count above what is left writes only what is left.
    float all[8] = {};
    vector.UnpackFloats(all, 2, 2 * sizeof(float));
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(all[i], pairs[i], 1e-3f);
    float tail[6] = {-1, -1, -1, -1, -1, -1};
    // Starting at item 6 leaves one pair, so of the three requested only tail[0] and tail[1] are
    // written.
    vector.UnpackFloats(tail, 2, 2 * sizeof(float), 6, 3);
    EXPECT_NEAR(tail[0], 6.0f, 1e-3f);
    EXPECT_EQ(tail[2], -1.0f);
}

TEST(PackedBitVector, ConsistencyTable)
{
    struct Case
    {
        const char* name;
        uint32_t items;
        int bits;
        size_t bytes;
        bool consistent;
    };
    // The data must hold at least items * bits, rounded up to bytes. Nine one-bit items need 2
    // bytes, so 1 is too short, and the largest count at 32 bits needs 17179869180 bytes.
    const Case cases[] = {
        {"empty", 0, 0, 0, true},
        {"exact", 4, 2, 1, true},
        {"more data than needed", 4, 2, 3, true},
        {"one byte short", 9, 1, 1, false},
        {"no data for items", 3, 8, 0, false},
        {"zero bits need no data", 1000, 0, 0, true},
        {"bit size above 32", 1, 33, 8, false},
        {"largest count overflows nothing", 0xFFFFFFFFu, 32, 16, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedBitVector vector;
        // Filled with ones, so a bit taken from the data reads as 1 and zeros can only come from
        // outside it or from a bit size of 0.
        vector.SetRaw(c.items, c.bits, std::vector<uint8_t>(c.bytes, 0xFF));
        std::string problem;
        EXPECT_EQ(vector.IsConsistent(&problem), c.consistent) << problem;
        EXPECT_EQ(problem.empty(), c.consistent);
        // Reads of an inconsistent vector stay inside the data (the sanitizer build checks) and
        // read zeros past it.
        if (c.items > 0 && c.bits <= 32)
        {
            // The last item is the one that reaches furthest. In the 9 x 1 bit row it is bit 8,
            // just past the single byte, so it reads 0, while 4 items of 2 bits end inside the
            // data and read 3.
            EXPECT_EQ(vector.GetInt(c.items - 1), c.consistent && c.bits > 0 ? (c.bits == 32 ? 0xFFFFFFFFu : (1u << c.bits) - 1u) : 0u);
        }
    }
}

TEST(PackedBitVector, StoredForms)
{
    const float values[] = {1.0f, 2.0f, 3.0f};
    PackedFloatVector floats;
    floats.PackFloats(values, 1, sizeof(float), 3, 8, false);
    const Bytes floatBytes = TransferTest::Write(floats);
    StreamBuilder expectedFloat;
    // Item count, range, start, byte count, bytes, then the bit size, with padding after the bytes
    // and after the bit size. Range 2 and start 1 differ, so swapping those two fields would be
    // noticed.
    expectedFloat.U32(3).F32(2.0f).F32(1.0f).I32(3).Raw(floats.GetData().data(), 3).Pad().U8(8).Pad();
    EXPECT_TRUE(TransferTest::SameBytes(expectedFloat.Get(), floatBytes));

    const uint32_t ints[] = {0, 1, 2, 3, 4};
    PackedIntVector integers;
    integers.PackInts(ints, 5);
    const Bytes intBytes = TransferTest::Write(integers);
    StreamBuilder expectedInt;
    // The integer form has no range or start. The largest value, 4, needs 3 bits, and 5 * 3 = 15
    // bits fill 2 bytes.
    expectedInt.U32(5).I32(2).Raw(integers.GetData().data(), 2).Pad().U8(3).Pad();
    EXPECT_TRUE(TransferTest::SameBytes(expectedInt.Get(), intBytes));

    PackedFloatVector floatsBack;
    // Comparing the returned size with the whole stream checks that reading also consumes the
    // final padding.
    EXPECT_EQ(TransferTest::Read(floatsBack, floatBytes), floatBytes.size());
    EXPECT_EQ(floatsBack.GetNumItems(), 3u);
    EXPECT_EQ(floatsBack.GetStart(), 1.0f);
    EXPECT_EQ(floatsBack.GetRange(), 2.0f);
    EXPECT_EQ(floatsBack.GetBitSize(), 8);
    EXPECT_EQ(floatsBack.GetData(), floats.GetData());

    PackedIntVector intsBack;
    EXPECT_EQ(TransferTest::Read(intsBack, intBytes), intBytes.size());
    std::vector<uint32_t> back(5);
    intsBack.UnpackInts(back.data());
    EXPECT_EQ(back, std::vector<uint32_t>(ints, ints + 5));

    // Both forms are "PackedBitVector" nodes; the float form adds "m_Range" and "m_Start".
    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, nullptr, 0);
    typeTree.Transfer(floats, "m_Vertices");
    const std::string dump = TransferTest::Dump(tree);
    EXPECT_NE(dump.find("m_Vertices PackedBitVector"), std::string::npos) << dump;
    EXPECT_NE(dump.find("m_Range float"), std::string::npos) << dump;
    EXPECT_NE(dump.find("m_NumItems UInt32"), std::string::npos) << dump;
    EXPECT_NE(dump.find("m_BitSize UInt8"), std::string::npos) << dump;
}
