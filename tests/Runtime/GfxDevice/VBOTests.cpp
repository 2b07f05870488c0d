// The device-independent vertex buffer: the CPU copy's layout, its reuse and the stream mapping;
// and the vertex-transform routine of dynamic batching. No GL context.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The smallest buffer over BufferedVBO: what a back end adds is not under test here.
class CopyOnlyVBO : public BufferedVBO
{
public:
    // The base class copy reports success as a bool that this override cannot return, so it is
    // kept for the tests to check.
    void UpdateVertexData(const VertexBufferData& buffer) override { lastCopyOk = CopyVertexData(buffer); }
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const Quelvar::ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const Quelvar::ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t) override {}
    bool IsVertexBufferLost() const override { return false; }
    bool lastCopyOk = false;
};

// Two streams: stream 0 holds positions (12 bytes a vertex), stream 1 colours and uv0 (4 + 8).
struct TwoStreamSource
{
    // data.buffer points into this vector, so it must not be resized after the constructor, and a
    // source has to live as long as its data is read.
    std::vector<uint8_t> bytes;
    VertexBufferData data;

    TwoStreamSource(int vertexCount, int stride0, int stride1)
    {
        // Stream 1 follows stream 0 with no padding, unlike in the buffer's own copy. The two
        // layouts therefore differ whenever stream 0 is not a multiple of 16 bytes long.
        bytes.resize(static_cast<size_t>(vertexCount) * (stride0 + stride1));
        // Because 7 is odd, the pattern repeats only after 256 bytes. The largest source here has
        // 96, so every byte in it is distinct and a copy from a wrong offset shows up.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        data.channels[0] = {0, 0, kChannelFormatFloat, 3};
        data.channels[2] = {1, 0, kChannelFormatColor, 4};
        data.channels[3] = {1, 4, kChannelFormatFloat, 2};
        // Bit n of the mask stands for channel n, and the offset counts bytes from the start of
        // the buffer. The stride is narrowed to 8 bits, so a test may not ask for more than 255.
        data.streams[0] = {1u << 0, 0, static_cast<uint8_t>(stride0), {}};
        data.streams[1] = {(1u << 2) | (1u << 3), static_cast<uint32_t>(vertexCount * stride0), static_cast<uint8_t>(stride1), {}};
        data.buffer = bytes.data();
        data.bufferSize = bytes.size();
        data.vertexCount = vertexCount;
    }
};

TEST(BufferedVBO, StreamsAreRoundedTo16BytesAndTheBlockHas16More)
{
    // 20 and 36 bytes of stream data: offsets 0 and 32, block 32 + 48 + 16.
    TwoStreamSource source(1, 20, 36);
    CopyOnlyVBO vbo;
    vbo.UpdateVertexData(source.data);
    ASSERT_TRUE(vbo.lastCopyOk);
    EXPECT_EQ(vbo.GetBufferedStream(0).offset, 0u);
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 32u);
    EXPECT_EQ(vbo.GetAllocatedSize(), 96u);
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 96);
    // The data size leaves out the 16 extra bytes: 32 + 48 = 80.
    EXPECT_EQ(vbo.GetVertexDataSize(), 80u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vbo.GetVertexData()) % 32, 0u);
    EXPECT_EQ(std::memcmp(vbo.GetVertexData(), source.bytes.data(), 20), 0);
    // Stream 1 starts at byte 20 of the source but byte 32 of the copy, so one memcpy over the
    // whole source would fail here.
    EXPECT_EQ(std::memcmp(vbo.GetVertexData() + 32, source.bytes.data() + 20, 36), 0);

    void* pointers[kVertexChannelCount];
    int strides[kVertexChannelCount];
    vbo.GetChannelPointers(pointers, strides);
    EXPECT_EQ(pointers[0], vbo.GetVertexData());
    EXPECT_EQ(pointers[2], vbo.GetVertexData() + 32);
    // The stream's offset plus the channel's offset inside a vertex: 32 + 4.
    EXPECT_EQ(pointers[3], vbo.GetVertexData() + 36);
    // A channel that no stream holds gets a null pointer and stride 0, so the arrays need no
    // clearing beforehand.
    EXPECT_EQ(pointers[1], nullptr);
    EXPECT_EQ(strides[1], 0);
    // This is the step from vertex to vertex, 36 bytes for the whole stream, not the 8 bytes of
    // uv0 itself.
    EXPECT_EQ(strides[3], 36);
}

TEST(BufferedVBO, TheBlockIsReusedForTheSameTotalAndReplacedForAnother)
{
    // The first two sources differ in vertex count and stride, yet 24 and 20 both round up to 32,
    // so the totals match at 80 bytes.
    TwoStreamSource first(2, 12, 12);  // 24 + 24 bytes: 32 + 32 + 16
    TwoStreamSource same(1, 20, 20);   // 20 + 20 bytes: 32 + 32 + 16
    TwoStreamSource larger(4, 12, 12); // 48 + 48 bytes: 48 + 48 + 16
    CopyOnlyVBO vbo;
    vbo.UpdateVertexData(first.data);
    const uint8_t* block = vbo.GetVertexData();
    EXPECT_EQ(vbo.GetAllocatedSize(), 80u);
    vbo.UpdateVertexData(same.data);
    EXPECT_EQ(vbo.GetVertexData(), block) << "same total size: the block is kept";
    // Keeping the block must not keep the old description: the vertex count still follows the new
    // data.
    EXPECT_EQ(vbo.GetVertexCount(), 1);
    vbo.UpdateVertexData(larger.data);
    EXPECT_EQ(vbo.GetAllocatedSize(), 112u);
    EXPECT_EQ(std::memcmp(vbo.GetVertexData() + 48, larger.bytes.data() + 48, 48), 0);
}

TEST(BufferedVBO, OnlyStreamsThatAreNotOfMode0CanBeMapped)
{
    TwoStreamSource source(3, 12, 12);
    CopyOnlyVBO vbo;
    VertexStreamData mapped;
    vbo.SetVertexStreamMode(1, kStreamModeDynamic);
    // The mode alone is not enough. Mapping hands out the CPU copy, which exists only after
    // UpdateVertexData.
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 1)) << "no CPU copy yet";
    vbo.UpdateVertexData(source.data);
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0)) << "mode 0";
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    // Stream 0 takes 3 * 12 = 36 bytes, rounded up to 48. The mapped pointer leads into the block
    // itself, not to a separate buffer.
    EXPECT_EQ(mapped.buffer, vbo.GetVertexData() + 48);
    EXPECT_EQ(mapped.channelMask, (1u << 2) | (1u << 3));
    EXPECT_EQ(mapped.stride, 12);
    EXPECT_EQ(mapped.vertexCount, 3);
    EXPECT_TRUE(vbo.HasStreamWithMode(kStreamModeDynamic));
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(1));
}

TEST(BufferedVBO, AStreamReachingPastItsBufferIsNotCopied)
{
    TwoStreamSource source(2, 12, 12);
    // The streams end at byte 24 + 24 = 48 and the buffer now claims 47. Stream 0 would still fit,
    // but the copy is refused as a whole and no block is left behind.
    source.data.bufferSize -= 1;
    CopyOnlyVBO vbo;
    vbo.UpdateVertexData(source.data);
    EXPECT_FALSE(vbo.lastCopyOk);
    EXPECT_EQ(vbo.GetVertexData(), nullptr);
    EXPECT_EQ(vbo.GetVertexCount(), 0);
}

TEST(TransformVertices, ChannelsOfTheMaskAreWrittenInterleavedWithPositionsAndNormalsTransformed)
{
    // Position, normal and colour in one stream (28 bytes), uv0 in another.
    struct Vertex
    {
        float position[3];
        float normal[3];
        uint8_t color[4];
    } vertices[2] = {{{1, 2, 3}, {0, 0, 1}, {10, 20, 30, 40}}, {{-1, 0, 5}, {1, 0, 0}, {50, 60, 70, 80}}};
    const float uvs[2][2] = {{0.25f, 0.5f}, {0.75f, 1.0f}};
    StrideIterator channels[kVertexChannelCount];
    // Each iterator steps by the stride of the stream it reads, 28 bytes here and 8 for the uvs.
    channels[0] = {reinterpret_cast<const uint8_t*>(&vertices[0].position), sizeof(Vertex)};
    channels[1] = {reinterpret_cast<const uint8_t*>(&vertices[0].normal), sizeof(Vertex)};
    channels[2] = {vertices[0].color, sizeof(Vertex)};
    channels[3] = {reinterpret_cast<const uint8_t*>(uvs), sizeof(uvs[0])};

    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(10, 20, 30));
    // Set after the translation, this makes the transform x' = 2x + 10, y' = y + 20, z' = z + 30.
    matrix.Get(0, 0) = 2.0f; // x doubled
    const uint32_t mask = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3);
    std::vector<uint8_t> out(2 * 36, 0xCC);
    // The output packs the masked channels in channel order: 12 + 12 + 4 + 8 = 36 bytes a vertex.
    // The result is true when those channels do not all come from one stream.
    EXPECT_TRUE(TransformVertices(channels, mask, out.data(), matrix, 2)) << "uv0 lives in another stream";

    struct Packed
    {
        float position[3];
        float normal[3];
        uint8_t color[4];
        float uv[2];
    };
    // The memcpy below relies on Packed having no padding, so that its fields fall on the packed
    // output.
    static_assert(sizeof(Packed) == 36);
    Packed written[2];
    std::memcpy(written, out.data(), sizeof(written));
    EXPECT_FLOAT_EQ(written[0].position[0], 12.0f);
    EXPECT_FLOAT_EQ(written[0].position[1], 22.0f);
    EXPECT_FLOAT_EQ(written[0].position[2], 33.0f);
    // The normal (1, 0, 0) goes through the matrix itself and is not normalised. An inverse
    // transpose would give 0.5 instead of 2.
    EXPECT_FLOAT_EQ(written[1].normal[0], 2.0f) << "directions take no translation";
    EXPECT_FLOAT_EQ(written[1].normal[1], 0.0f);
    EXPECT_EQ(written[1].color[3], 80);
    EXPECT_FLOAT_EQ(written[1].uv[0], 0.75f);

    // Position and colour share the 28-byte stream, so the answer is false even though the normal
    // lies between them.
    EXPECT_FALSE(TransformVertices(channels, (1u << 0) | (1u << 2), out.data(), matrix, 2)) << "one stream";
}

TEST(DynamicVertexLayout, ChannelSizesAndStrides)
{
    const int sizes[] = {12, 12, 4, 8, 8, 16};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(GetDefaultChannelByteSize(c), sizes[c]) << "channel " << c;
    // Indices on either side of the six channels yield 0.
    EXPECT_EQ(GetDefaultChannelByteSize(6), 0);
    EXPECT_EQ(GetDefaultChannelByteSize(-1), 0);

    struct Case
    {
        const char* name;
        uint32_t mask;
        int stride;
    } const cases[] = {
        {"position, colour, uv0", 13, 24},
        {"position, uv0", 9, 20},
        {"all six", 63, 60},
        {"bits above the six channels ignored", 63 | 0xFFFFFF00u, 60},
        {"none", 0, 0},
        {"tangent only", 32, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetDefaultVertexStride(c.mask), c.stride);
        // Oracle: the sizes of the present channels summed one by one.
        int sum = 0;
        // The shift binds tighter than the &, so this tests one bit at a time. Mask 13 has bits 0,
        // 2 and 3: 12 + 4 + 8 = 24.
        for (int channel = 0; channel < 6; ++channel)
            sum += (c.mask >> channel & 1) ? sizes[channel] : 0;
        EXPECT_EQ(GetDefaultVertexStride(c.mask), sum);
    }
}

TEST(ExpandQuadsToTriangles, WritesTwoTrianglesPerQuadWithinTheDestination)
{
    const uint16_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7};
    struct Case
    {
        const char* name;
        // The limit is in bytes, and a quad needs six 16-bit indices, 12 bytes. Only whole quads
        // are written: 20 bytes take one, 11 take none.
        size_t destinationBytes;
        uint32_t quadCount;
        std::vector<uint16_t> expected;
    } const cases[] = {
        {"two quads, room for two", 24, 2, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"two quads, room for one and a bit", 20, 2, {0, 1, 2, 0, 2, 3}},
        {"room for less than one", 11, 2, {}},
        {"no quads", 24, 0, {}},
        {"more room than quads", 48, 1, {0, 1, 2, 0, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 24 entries are 48 bytes, the largest destination in the table, and the fill value is not
        // among the quad indices, so a stray write is visible.
        std::vector<uint16_t> out(24, 0xBEEF);
        ExpandQuadsToTriangles(out.data(), c.destinationBytes, quads, c.quadCount);
        const std::vector<uint16_t> written(out.begin(), out.begin() + c.expected.size());
        EXPECT_EQ(written, c.expected);
        for (size_t i = c.expected.size(); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xBEEF) << "written past the quads at " << i;
    }
}

TEST(VertexStreams, ByteSizeAndCopyOfEachStream)
{
    TwoStreamSource source(3, 12, 20);
    EXPECT_EQ(GetVertexStreamByteSize(source.data, 0), 36u);
    EXPECT_EQ(GetVertexStreamByteSize(source.data, 1), 60u);
    EXPECT_EQ(GetVertexStreamByteSize(source.data, 2), 0u) << "a stream without stride";
    std::vector<uint8_t> out(60, 0);
    CopyVertexStream(source.data, out.data(), 1);
    // The stream is written to the front of the destination, although it starts at byte 36 of the
    // source.
    EXPECT_EQ(std::memcmp(out.data(), source.bytes.data() + 36, 60), 0);

    VertexBufferData noBlock = source.data;
    noBlock.buffer = nullptr;
    std::vector<uint8_t> untouched(60, 0xAB);
    // With no source block the call returns without touching the destination.
    CopyVertexStream(noBlock, untouched.data(), 1);
    EXPECT_EQ(untouched, std::vector<uint8_t>(60, 0xAB));
}

TEST(BufferedVBO, AStreamInDynamicModeWithoutChannelsIsNoDynamicStream)
{
    TwoStreamSource source(2, 12, 12);
    CopyOnlyVBO vbo;
    vbo.UpdateVertexData(source.data);
    // The mode can be set on an empty stream, but the query counts only streams that hold
    // channels, here 0 and 1.
    vbo.SetVertexStreamMode(2, kStreamModeDynamic); // stream 2 holds no channels
    EXPECT_FALSE(vbo.HasStreamWithMode(kStreamModeDynamic));
    vbo.SetVertexStreamMode(1, kStreamModeDynamic);
    EXPECT_TRUE(vbo.HasStreamWithMode(kStreamModeDynamic));
}
} // namespace
