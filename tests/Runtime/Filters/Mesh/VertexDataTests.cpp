// VertexData: the layout rule, resizing, the channel copy with its conversions and the batching
// transform's fast paths against its generic path.
#include "Runtime/GfxDevice/Buffers/VertexData.h"

#include "Runtime/Math/Matrix4x4.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
// Compares floats by their bits, since == treats 0 and -0 as equal and a NaN as different from
// itself.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Fills every byte of the block with a position-dependent pattern.
void FillPattern(VertexData& data, uint8_t seed)
{
    // The sum wraps to 8 bits. As 13 is odd, 256 consecutive bytes all differ, so data that ends
    // up at a wrong offset is noticed.
    for (size_t i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPtr()[i] = uint8_t(seed + i * 13);
}
} // namespace

// Builds each layout from a channel mask, a vertex count, stream masks and a format set, then
// compares channel, stream and total sizes with values worked out by hand. Only BuildLayout is
// called, so no vertex contents are involved.
TEST(VertexDataLayout, TableOfLayouts)
{
    struct ChannelExpect
    {
        int channel, stream, offset;
    };
    struct Case
    {
        const char* name;
        uint32_t mask, count;
        const uint32_t* streams;
        const VertexFormatSet* formats;
        std::vector<ChannelExpect> channels;
        std::vector<std::pair<uint32_t, uint32_t>> streamOffsetStride; // per stream 0..3
        size_t dataSize;
        uint32_t vertexSize;
    };
    // A channel's offset is the sum of the sizes before it in its own stream, and a later stream
    // starts on a multiple of 16. In the compact row stream 0 takes 20 * 5 = 100 bytes, stream 1
    // therefore starts at 112, and the total is 112 + 12 * 5 = 172, with no padding at the end.
    // The vertex size adds the strides, 20 + 12 = 32.
    const Case cases[] = {
        {"no channels", 0, 10, kDefaultStreamMasks, &kFullPrecisionFormats, {}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0, 0},
        {"position, normal, uv0 x10", 1 | 2 | 8, 10, kDefaultStreamMasks, &kFullPrecisionFormats,
         {{0, 0, 0}, {1, 0, 12}, {3, 0, 24}}, {{0, 32}, {0, 0}, {0, 0}, {0, 0}}, 320, 32},
        {"skinned position + colour x3", 1 | 4, 3, kSkinnedStreamMasks, &kFullPrecisionFormats,
         {{0, 0, 0}, {2, 1, 0}}, {{0, 12}, {48, 4}, {0, 0}, {0, 0}}, 60, 16},
        {"all channels, half precision", 63, 2, kDefaultStreamMasks, &kHalfPrecisionFormats,
         {{0, 0, 0}, {1, 0, 12}, {2, 0, 20}, {3, 0, 24}, {4, 0, 28}, {5, 0, 32}}, {{0, 40}, {0, 0}, {0, 0}, {0, 0}}, 80, 40},
        {"compact, skinned", 63, 5, kSkinnedStreamMasks, &kCompactFormats,
         {{0, 0, 0}, {1, 0, 12}, {5, 0, 16}, {2, 1, 0}, {3, 1, 4}, {4, 1, 8}}, {{0, 20}, {112, 12}, {0, 0}, {0, 0}}, 172, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        data.BuildLayout(c.mask, c.count, c.streams, *c.formats);
        EXPECT_EQ(data.GetChannelMask(), c.mask);
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        EXPECT_EQ(data.GetVertexSize(), c.vertexSize);
        EXPECT_EQ(data.GetLayoutSize(), c.dataSize);
        // Collects the channels the row lists, so that the loop after it can require the others to
        // be reset.
        uint32_t present = 0;
        for (const ChannelExpect& e : c.channels)
        {
            SCOPED_TRACE(e.channel);
            present |= 1u << e.channel;
            EXPECT_EQ(data.GetChannel(e.channel).stream, e.stream);
            EXPECT_EQ(data.GetChannel(e.channel).offset, e.offset);
            EXPECT_EQ(data.GetChannel(e.channel).format, c.formats->channels[e.channel].format);
            EXPECT_EQ(data.GetChannel(e.channel).dimension, c.formats->channels[e.channel].dimension);
        }
        for (int ch = 0; ch < kVertexChannelCount; ++ch)
            if ((present & (1u << ch)) == 0)
            {
                EXPECT_EQ(data.GetChannel(ch), ChannelInfo()) << "absent channel " << ch << " is all zero";
            }
        // A stream without channels must have offset 0 as well as stride 0, and not the offset
        // where the data ends.
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            SCOPED_TRACE(s);
            EXPECT_EQ(data.GetStream(s).offset, c.streamOffsetStride[s].first);
            EXPECT_EQ(data.GetStream(s).stride, c.streamOffsetStride[s].second);
            // The stream masks passed in may name channels the data lacks, so the stored mask is
            // cut down to those present.
            EXPECT_EQ(data.GetStream(s).channelMask, c.mask & c.streams[s]);
        }
    }
}

TEST(VertexDataLayout, CompatibilityAndFormatSetRoundTrip)
{
    VertexData data;
    data.BuildLayout(1 | 2 | 4, 4, kSkinnedStreamMasks, kFullPrecisionFormats);
    EXPECT_TRUE(data.IsLayoutCompatible(kSkinnedStreamMasks, kFullPrecisionFormats));
    EXPECT_FALSE(data.IsLayoutCompatible(kDefaultStreamMasks, kFullPrecisionFormats)) << "colour sits in stream 1";
    EXPECT_FALSE(data.IsLayoutCompatible(kSkinnedStreamMasks, kHalfPrecisionFormats)) << "normals are floats";

    // Reads the stream masks and formats back out and builds a second layout from them. Equal
    // channels and streams show that these two getters, with the channel mask and the count, are
    // enough to describe a layout.
    uint32_t masks[kMaxVertexStreams];
    VertexFormatSet formats;
    data.GetStreamMasks(masks);
    data.GetFormatSet(formats);
    VertexData copy;
    copy.BuildLayout(data.GetChannelMask(), 4, masks, formats);
    for (int c = 0; c < kVertexChannelCount; ++c)
        EXPECT_EQ(copy.GetChannel(c), data.GetChannel(c)) << c;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        EXPECT_EQ(copy.GetStream(s), data.GetStream(s)) << s;
}

TEST(VertexDataResize, GrowingKeepsBytesAndChangingLayoutMovesChannels)
{
    VertexData data;
    ASSERT_TRUE(data.Resize(4, 1 | 2, kDefaultStreamMasks, kFullPrecisionFormats));
    FillPattern(data, 7);
    // Copied out first because the next Resize may replace the block that GetDataPtr points to.
    std::vector<uint8_t> before(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
    ASSERT_TRUE(data.Resize(6, 1 | 2, kDefaultStreamMasks, kFullPrecisionFormats));
    // Position and normal take 12 bytes each, so the stride is 24. With a single stream and an
    // unchanged stride, growing from 4 to 6 vertices leaves the old vertices at the same offsets.
    EXPECT_EQ(data.GetDataSize(), 6u * 24);
    EXPECT_EQ(0, std::memcmp(before.data(), data.GetDataPtr(), before.size())) << "the first 4 vertices are kept byte for byte";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.GetDataPtr()) % 32, 0u);

    // Adding uv0 and moving to skinned streams: positions and normals follow their channels.
    ASSERT_TRUE(data.Resize(6, 1 | 2 | 8, kSkinnedStreamMasks, kFullPrecisionFormats));
    // Only the first 4 vertices were given a known pattern, so the two added by growing are not
    // compared.
    for (uint32_t v = 0; v < 4; ++v)
        for (int c : {0, 1})
        {
            const StrideIterator it = data.GetChannelIterator(c);
            // The saved copy still has the old 24-byte stride: the normal of vertex 2 is at 24 * 2
            // + 12 = 60. The new place comes from the iterator, as the layout has changed.
            EXPECT_EQ(0, std::memcmp(it.pointer + it.stride * v, before.data() + 24 * v + 12 * c, 12)) << "vertex " << v << " channel " << c;
        }
    // 144 is already a multiple of 16, so no padding is added between the streams here.
    EXPECT_EQ(data.GetStream(1).offset, 6u * 24) << "stream 1 starts on 16 bytes after 144";

    // Shrinking to 0 vertices with no channels gives an empty layout.
    ASSERT_TRUE(data.Resize(0, 0, kDefaultStreamMasks, kFullPrecisionFormats));
    EXPECT_EQ(data.GetDataSize(), 0u);
    EXPECT_EQ(data.GetChannelMask(), 0u);

    // The fresh object has no block, so after the swap data must be left with a null pointer.
    // FreeData then has to clear the vertex count along with the pointer.
    VertexData other;
    other.Swap(data);
    EXPECT_EQ(data.GetDataPtr(), nullptr);
    other.FreeData();
    EXPECT_EQ(other.GetDataPtr(), nullptr);
    EXPECT_EQ(other.GetVertexCount(), 0u);
}

TEST(VertexDataCopy, HalfToFloatKeepsSpecialValues)
{
    struct Case
    {
        const char* name;
        uint16_t half;
        uint32_t floatBits;
    };
    // The expected values are given as bits so that signed zeros and NaN can be told apart. The
    // NaN row keeps its mantissa shifted up by 13: 0x201 << 13 = 0x402000, which on top of
    // 0x7f800000 gives 0x7fc02000.
    const Case cases[] = {
        {"one", 0x3c00, FloatBits(1.0f)},
        {"minus two", 0xc000, FloatBits(-2.0f)},
        {"positive zero", 0x0000, 0x00000000},
        {"negative zero", 0x8000, 0x80000000},
        {"smallest subnormal", 0x0001, FloatBits(std::ldexp(1.0f, -24))},
        {"largest subnormal", 0x03ff, FloatBits(std::ldexp(1023.0f, -24))},
        {"negative subnormal", 0x8200, FloatBits(-std::ldexp(512.0f, -24))},
        {"largest normal", 0x7bff, FloatBits(65504.0f)},
        {"infinity", 0x7c00, 0x7f800000},
        {"minus infinity", 0xfc00, 0xff800000},
        {"quiet NaN keeps its payload", 0x7e01, 0x7fc02000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FloatBits(HalfToFloat(c.half)), c.floatBits);
    }
    // Every half: finite values widen exactly (checked against the exponent arithmetic).
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        // The counter is 32 bits wide because a 16-bit one would wrap at 0xffff and never end the
        // loop.
        const uint32_t exponent = (h >> 10) & 31, mantissa = h & 1023;
        // Exponent 31 holds the infinities and NaNs, which this arithmetic can't express. The
        // table above covers them.
        if (exponent == 31)
            continue;
        // Exponent 0 means no implicit leading 1, so the value is mantissa * 2^-24. Otherwise 1024
        // is added: 0x7bff has exponent 30 and mantissa 1023, hence 2047 * 2^5 = 65504.
        const float magnitude = exponent == 0 ? std::ldexp(float(mantissa), -24) : std::ldexp(float(1024 + mantissa), int(exponent) - 25);
        // Negating the magnitude, not subtracting it from 0, keeps the sign of zero, so 0x8000 is
        // expected as -0.
        const float expected = (h & 0x8000) ? -magnitude : magnitude;
        ASSERT_EQ(FloatBits(HalfToFloat(uint16_t(h))), FloatBits(expected)) << std::hex << h;
    }
}

TEST(VertexDataCopy, ConversionsIntoFloatChannels)
{
    // Source: half normals (dimension 4) and byte tangents; destination: float normals (3) and
    // float tangents (4).
    VertexData source, destination;
    ASSERT_TRUE(source.Resize(2, 2 | 32, kDefaultStreamMasks, kCompactFormats));
    VertexFormatSet halfNormals = kCompactFormats;
    // Four halves make each normal 8 bytes, which is the size copied in below.
    halfNormals.channels[kVertexChannelNormal] = {kChannelFormatFloat16, 4};
    ASSERT_TRUE(source.Resize(2, 2 | 32, kDefaultStreamMasks, halfNormals));
    // Chosen for the special cases: -0, infinity and the smallest subnormal all lie in the three
    // components that get converted. The fourth has no place in the destination and must be
    // dropped.
    const uint16_t normals[2][4] = {{0x3c00, 0x8000, 0x7c00, 0x4000}, {0x0001, 0xbc00, 0x3800, 0x3c00}};
    const uint8_t tangents[2][4] = {{0, 255, 128, 51}, {255, 0, 0, 255}};
    for (int v = 0; v < 2; ++v)
    {
        // The iterator exposes a const pointer, so writing through it needs the cast. The address
        // of vertex v is the channel's pointer plus v strides.
        std::memcpy(const_cast<uint8_t*>(source.GetChannelIterator(1).pointer) + source.GetChannelIterator(1).stride * v, normals[v], 8);
        std::memcpy(const_cast<uint8_t*>(source.GetChannelIterator(5).pointer) + source.GetChannelIterator(5).stride * v, tangents[v], 4);
    }
    ASSERT_TRUE(destination.Resize(2, 2 | 32, kDefaultStreamMasks, kFullPrecisionFormats));
    // Created after the Resize calls, so the count below covers what CopyChannels logs and nothing
    // from the setup.
    LogCapture log;
    CopyChannels(2, 2 | 32, source, destination);
    EXPECT_EQ(log.Count(), 0u);
    for (int v = 0; v < 2; ++v)
    {
        float n[3], t[4];
        std::memcpy(n, destination.GetChannelIterator(1).pointer + destination.GetChannelIterator(1).stride * v, sizeof(n));
        std::memcpy(t, destination.GetChannelIterator(5).pointer + destination.GetChannelIterator(5).stride * v, sizeof(t));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(FloatBits(n[i]), FloatBits(HalfToFloat(normals[v][i]))) << v << " " << i;
        // A byte maps from 0..255 onto -1..1: 51 / 255 * 2 - 1 = -0.6, and 128 gives about 0.004,
        // so no byte decodes to exactly 0.
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(t[i], tangents[v][i] / 255.0f * 2.0f - 1.0f) << v << " " << i;
    }
    // The two ends, bytes 0 and 255, are compared exactly, because unit tangents rely on reaching
    // -1 and 1 without rounding error.
    float first[4];
    std::memcpy(first, destination.GetChannelIterator(5).pointer, sizeof(first));
    EXPECT_EQ(first[0], -1.0f);
    EXPECT_EQ(first[1], 1.0f);
}

TEST(VertexDataCopy, UnsupportedPairLogsAndLeavesThatChannelOnly)
{
    VertexData source, destination;
    ASSERT_TRUE(source.Resize(3, 1 | 2, kDefaultStreamMasks, kFullPrecisionFormats));
    FillPattern(source, 1);
    // Positions have the same format in both sets, but normals would have to go from float to
    // half, which CopyChannels does not support.
    ASSERT_TRUE(destination.Resize(3, 1 | 2, kDefaultStreamMasks, kHalfPrecisionFormats));
    // A known fill makes any write to the destination normals visible.
    std::memset(destination.GetDataPtr(), 0xab, destination.GetDataSize());
    LogCapture log;
    CopyChannels(3, 1 | 2, source, destination);
    // One message for the channel, not one for each of the 3 vertices.
    EXPECT_EQ(log.CountContaining("Unsupported conversion of vertex formats"), 1u);
    for (int v = 0; v < 3; ++v)
    {
        const StrideIterator to = destination.GetChannelIterator(1);
        for (int b = 0; b < 8; ++b)
            EXPECT_EQ(to.pointer[to.stride * v + b], 0xab) << "normals untouched";
        EXPECT_EQ(0, std::memcmp(destination.GetChannelIterator(0).pointer + destination.GetChannelIterator(0).stride * v,
                                 source.GetChannelIterator(0).pointer + source.GetChannelIterator(0).stride * v, 12))
            << "positions copied";
    }
}

namespace
{
// Lays out count vertices of mask in one stream (full floats) with random contents.
void MakeRandomVertices(VertexData& data, uint32_t mask, uint32_t count, std::mt19937& random)
{
    // A failed ASSERT only returns from this helper and the calling test goes on. Its use here is
    // also why the function returns void.
    ASSERT_TRUE(data.Resize(count, mask, kDefaultStreamMasks, kFullPrecisionFormats));
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    for (size_t i = 0; i + 4 <= data.GetDataSize(); i += 4)
    {
        const float f = value(random);
        std::memcpy(data.GetDataPtr() + i, &f, 4);
    }
}

// Fills one entry per channel, present or not, because TransformVertices takes an array indexed by
// channel. The pointers lead into the block of data, so they must be fetched again after a Resize.
void Iterators(const VertexData& data, StrideIterator out[kVertexChannelCount])
{
    for (int c = 0; c < kVertexChannelCount; ++c)
        out[c] = data.GetChannelIterator(c);
}

// Bytes per transformed vertex when the channels of mask are packed one after another in full
// precision. Mask 1 | 2 | 8 gives 12 + 12 + 8 = 32, and all six channels give 60.
size_t OutputStride(uint32_t mask)
{
    const size_t sizes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};
    size_t stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (mask & (1u << c))
            stride += sizes[c];
    return stride;
}
} // namespace

TEST(VertexDataTransform, FastPathsGiveTheGenericPathsBytes)
{
    std::mt19937 random(42);
    std::uniform_real_distribution<float> element(-3.0f, 3.0f);
    // Every mask with positions: the 18 fast layouts and those that must fall back.
    for (uint32_t mask = 1; mask < 64; mask += 2)
    {
        SCOPED_TRACE(mask);
        VertexData data;
        MakeRandomVertices(data, mask, 37, random);
        StrideIterator channels[kVertexChannelCount];
        Iterators(data, channels);
        Matrix4x4f matrix;
        for (int i = 0; i < 16; ++i)
            matrix.GetPtr()[i] = element(random);
        const size_t bytes = OutputStride(mask) * 37;
        // The 16 extra bytes act as a guard. Since whole vectors are compared, a write past the
        // end by just one of the paths already makes them differ.
        std::vector<uint8_t> fast(bytes + 16, 0xcd), generic(bytes + 16, 0xcd);
        // The last argument forces the generic path when true. With false, TransformVertices may
        // pick a faster routine if the layout allows it.
        TransformVertices(channels, 37, matrix, fast.data(), false);
        TransformVertices(channels, 37, matrix, generic.data(), true);
        // Bytes are compared, not nearly equal floats, so a fast routine has to round exactly as
        // the generic path does.
        ASSERT_EQ(fast, generic);
        // Catches an overrun made by both paths alike, which the comparison above would miss.
        EXPECT_EQ(fast[bytes], 0xcd) << "nothing written past the last vertex";
    }
}

TEST(VertexDataTransform, GenericPathScalesNormalsByTheFirstColumn)
{
    VertexData data;
    ASSERT_TRUE(data.Resize(1, 1 | 2 | 32, kDefaultStreamMasks, kFullPrecisionFormats));
    // Position (1, 2, 3), normal (0, 1, 0) and tangent (1, 0, 0) with handedness -1, in the order
    // the single stream stores them.
    const float vertex[10] = {1, 2, 3, 0, 1, 0, 1, 0, 0, -1};
    std::memcpy(data.GetDataPtr(), vertex, sizeof(vertex));
    StrideIterator channels[kVertexChannelCount];
    Iterators(data, channels);
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2, 2, 2));
    matrix.Get(0, 3) = 10; // translation x
    float out[3 + 3 + 4];
    TransformVertices(channels, 1, matrix, out, true);
    // 1 * 2 + 10 = 12 for x, while y and z are only scaled.
    EXPECT_EQ(out[0], 12.0f);
    EXPECT_EQ(out[1], 4.0f);
    EXPECT_EQ(out[2], 6.0f);
    EXPECT_EQ(out[4], 1.0f) << "normal divided by the scale of 2";
    // 1 * 2 / 2 = 1. The x translation of 10 would show up here if it were applied to directions
    // as well as positions.
    EXPECT_EQ(out[6], 1.0f) << "tangent divided too";
    EXPECT_EQ(out[9], -1.0f) << "handedness copied";

    Matrix4x4f collapsed;
    collapsed.SetScale(Vector3f(0, 0, 0));
    TransformVertices(channels, 1, collapsed, out, true);
    // Dividing by the zero length would give 0 / 0, a NaN, so the normal has to stay at zero.
    EXPECT_EQ(out[4], 0.0f) << "a collapsed matrix is not divided by its zero length";
}

TEST(VertexDataTransform, ChannelsInSeveralStreamsTakeTheGenericPathWhateverTheFlag)
{
    // Skinned streams: colour and texture coordinates live in stream 1, so no interleaved routine
    // may read them from the position's stream.
    std::mt19937 random(3);
    VertexData data;
    ASSERT_TRUE(data.Resize(9, 63, kSkinnedStreamMasks, kFullPrecisionFormats));
    // Walks the whole block, so the padding between the two streams is filled too. Reading from a
    // wrong place then yields other values instead of zeros.
    for (size_t i = 0; i + 4 <= data.GetDataSize(); i += 4)
    {
        const float f = float(random() % 1000) / 7.0f;
        std::memcpy(data.GetDataPtr() + i, &f, 4);
    }
    StrideIterator channels[kVertexChannelCount];
    Iterators(data, channels);
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1, 2, 3));
    std::vector<uint8_t> flagged(OutputStride(63) * 9), generic(OutputStride(63) * 9);
    // The flag allows a fast path here, so equal output shows that the split across streams was
    // noticed. Reading colour right after the position, as in a single stream, would pick up bytes
    // of another channel.
    TransformVertices(channels, 9, matrix, flagged.data(), false);
    TransformVertices(channels, 9, matrix, generic.data(), true);
    EXPECT_EQ(flagged, generic);
}
