// The device-independent vertex buffer: the CPU copy's layout, its reuse and the stream mapping;
// and the vertex-transform routine of dynamic batching. No GL context.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/VBO.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The smallest buffer over BufferedVBO: what a back end adds is not under test here.
class CopyOnlyVBO : public BufferedVBO
{
public:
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
    std::vector<uint8_t> bytes;
    VertexBufferData data;

    TwoStreamSource(int vertexCount, int stride0, int stride1)
    {
        bytes.resize(static_cast<size_t>(vertexCount) * (stride0 + stride1));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        data.channels[0] = {0, 0, kChannelFormatFloat, 3};
        data.channels[2] = {1, 0, kChannelFormatColor, 4};
        data.channels[3] = {1, 4, kChannelFormatFloat, 2};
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
    EXPECT_EQ(vbo.GetVertexDataSize(), 80u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vbo.GetVertexData()) % 32, 0u);
    EXPECT_EQ(std::memcmp(vbo.GetVertexData(), source.bytes.data(), 20), 0);
    EXPECT_EQ(std::memcmp(vbo.GetVertexData() + 32, source.bytes.data() + 20, 36), 0);

    void* pointers[kVertexChannelCount];
    int strides[kVertexChannelCount];
    vbo.GetChannelPointers(pointers, strides);
    EXPECT_EQ(pointers[0], vbo.GetVertexData());
    EXPECT_EQ(pointers[2], vbo.GetVertexData() + 32);
    EXPECT_EQ(pointers[3], vbo.GetVertexData() + 36);
    EXPECT_EQ(pointers[1], nullptr);
    EXPECT_EQ(strides[1], 0);
    EXPECT_EQ(strides[3], 36);
}

TEST(BufferedVBO, TheBlockIsReusedForTheSameTotalAndReplacedForAnother)
{
    TwoStreamSource first(2, 12, 12);  // 24 + 24 bytes: 32 + 32 + 16
    TwoStreamSource same(1, 20, 20);   // 20 + 20 bytes: 32 + 32 + 16
    TwoStreamSource larger(4, 12, 12); // 48 + 48 bytes: 48 + 48 + 16
    CopyOnlyVBO vbo;
    vbo.UpdateVertexData(first.data);
    const uint8_t* block = vbo.GetVertexData();
    EXPECT_EQ(vbo.GetAllocatedSize(), 80u);
    vbo.UpdateVertexData(same.data);
    EXPECT_EQ(vbo.GetVertexData(), block) << "same total size: the block is kept";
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
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 1)) << "no CPU copy yet";
    vbo.UpdateVertexData(source.data);
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0)) << "mode 0";
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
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
    channels[0] = {reinterpret_cast<const uint8_t*>(&vertices[0].position), sizeof(Vertex)};
    channels[1] = {reinterpret_cast<const uint8_t*>(&vertices[0].normal), sizeof(Vertex)};
    channels[2] = {vertices[0].color, sizeof(Vertex)};
    channels[3] = {reinterpret_cast<const uint8_t*>(uvs), sizeof(uvs[0])};

    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(10, 20, 30));
    matrix.Get(0, 0) = 2.0f; // x doubled
    const uint32_t mask = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3);
    std::vector<uint8_t> out(2 * 36, 0xCC);
    EXPECT_TRUE(TransformVertices(channels, mask, out.data(), matrix, 2)) << "uv0 lives in another stream";

    struct Packed
    {
        float position[3];
        float normal[3];
        uint8_t color[4];
        float uv[2];
    };
    static_assert(sizeof(Packed) == 36);
    Packed written[2];
    std::memcpy(written, out.data(), sizeof(written));
    EXPECT_FLOAT_EQ(written[0].position[0], 12.0f);
    EXPECT_FLOAT_EQ(written[0].position[1], 22.0f);
    EXPECT_FLOAT_EQ(written[0].position[2], 33.0f);
    EXPECT_FLOAT_EQ(written[1].normal[0], 2.0f) << "directions take no translation";
    EXPECT_FLOAT_EQ(written[1].normal[1], 0.0f);
    EXPECT_EQ(written[1].color[3], 80);
    EXPECT_FLOAT_EQ(written[1].uv[0], 0.75f);

    EXPECT_FALSE(TransformVertices(channels, (1u << 0) | (1u << 2), out.data(), matrix, 2)) << "one stream";
}
} // namespace
