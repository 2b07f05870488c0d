// Sample conversion between the kit's formats and floats: each format's scale read back, the
// writer's clamping at full scale (1.0 is the largest value, not a wrapped negative one) and its
// NaN, the 24-bit sign extension, and the formats refused on either side.
#include "Runtime/Audio/Utilities/ConvertToFloat.h"

#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// The integer a writer produced at sample i of a buffer of `format`.
int64_t IntegerAt(int format, const std::vector<uint8_t>& bytes, size_t i)
{
    switch (format)
    {
    case 1: return static_cast<int8_t>(bytes[i]);
    case 2: { int16_t v; std::memcpy(&v, &bytes[i * 2], 2); return v; }
    default: { int32_t v; std::memcpy(&v, &bytes[i * 4], 4); return v; }
    }
}
} // namespace

TEST(ConvertToFloat, WritingScalesClampsAndZeroesNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        int format;
        float in;
        int64_t expected;
    } cases[] = {
        {"0.5 as 16-bit", 2, 0.5f, 16384},
        {"-1.0 as 8-bit", 1, -1.0f, -128},
        {"1.0 as 16-bit is the largest value", 2, 1.0f, 32767},
        {"1.0 as 8-bit", 1, 1.0f, 127},
        {"1.0 as 32-bit", 4, 1.0f, 2147483647},
        {"-1.0 as 32-bit", 4, -1.0f, -2147483647 - 1},
        {"beyond full scale is clamped", 2, 3.5f, 32767},
        {"below full scale is clamped", 2, -7.0f, -32768},
        {"toward zero", 2, -0.99999f, -32767},
        {"NaN as 16-bit", 2, nan, 0},
        {"NaN as 8-bit", 1, nan, 0},
        {"infinity as 32-bit", 4, std::numeric_limits<float>::infinity(), 2147483647},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        std::vector<uint8_t> bytes(4, 0xEE);
        ASSERT_TRUE(ConvertFromFloat(each.format, &each.in, 1, bytes.data()));
        EXPECT_EQ(IntegerAt(each.format, bytes, 0), each.expected);
    }
    // Floats stay floats, NaN excepted.
    const float floats[] = {1.5f, nan, -0.25f};
    float written[3];
    ASSERT_TRUE(ConvertFromFloat(5, floats, 3, reinterpret_cast<uint8_t*>(written)));
    EXPECT_EQ(written[0], 1.5f);
    EXPECT_EQ(written[1], 0.0f);
    EXPECT_EQ(written[2], -0.25f);
}

// Write then read gives back every value within one step of the format, for each format.
TEST(ConvertToFloat, ReadingInvertsWriting)
{
    std::vector<float> values;
    for (int i = -100; i <= 100; ++i)
        values.push_back(static_cast<float>(i) / 100.0f);
    const struct
    {
        int format;
        double step;
    } formats[] = {{1, 1.0 / 128}, {2, 1.0 / 32768}, {4, 1.0 / 2147483648.0}, {5, 0.0}};
    for (const auto& each : formats)
    {
        SCOPED_TRACE(each.format);
        std::vector<uint8_t> bytes(values.size() * BytesPerSampleOfFormat(each.format));
        ASSERT_TRUE(ConvertFromFloat(each.format, values.data(), values.size(), bytes.data()));
        std::vector<float> back(values.size(), 99.0f);
        ASSERT_TRUE(ConvertToFloat(each.format, bytes.data(), bytes.data() + bytes.size(), back.data()));
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(back[i], values[i], each.step + 1e-7) << i;
    }
}

TEST(ConvertToFloat, TwentyFourBitIsSignExtendedAndOnlyRead)
{
    const uint8_t bytes[] = {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF};
    float out[4] = {};
    ASSERT_TRUE(ConvertToFloat(3, bytes, bytes + sizeof(bytes), out));
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], 8388607.0f / 8388608.0f);
    EXPECT_EQ(out[2], 0.5f);
    EXPECT_EQ(out[3], -1.0f / 8388608.0f);

    uint8_t written[3] = {1, 2, 3};
    const float one = 0.5f;
    EXPECT_FALSE(ConvertFromFloat(3, &one, 1, written));
    EXPECT_EQ(written[0], 1) << "nothing written";

    LogCapture log;
    float untouched = 7.0f;
    EXPECT_FALSE(ConvertToFloat(9, bytes, bytes + 4, &untouched));
    EXPECT_EQ(untouched, 7.0f);
    EXPECT_TRUE(log.Contains("Conversion from this format NOT supported"));
}
