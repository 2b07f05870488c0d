// CPU skinning through the device's skinning pass, on the engine's job scheduler. No GL context:
// the null device uses the base class's skinning, the buffers are test doubles over BufferedVBO.
#include "Runtime/Filters/Mesh/Skinning/MeshSkinning.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "Runtime/Threads/JobScheduler.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// A buffer whose stream 0 (positions, 12 bytes a vertex) the skinning pass maps; mapping fails
// while `mappable` is false. Counts unmaps.
class SkinTargetVBO : public BufferedVBO
{
public:
    // Every float starts at -1, three for each vertex, so a test can tell a buffer that was left
    // alone from one the pass wrote to.
    explicit SkinTargetVBO(int vertexCount) : output(static_cast<size_t>(vertexCount) * 3, -1.0f), m_VertexCount(vertexCount) {}
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const Quelvar::ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const Quelvar::ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t, uint32_t) override {}
    bool IsVertexBufferLost() const override { return false; }
    // The mapped flag goes up only when memory is handed out, so a failed mapping leaves nothing
    // to unmap. The pointer leads straight into `output`, which is never resized after
    // construction and so stays in place while the jobs write.
    bool MapVertexStream(VertexStreamData& out, unsigned stream) override
    {
        if (!mappable || stream != 0)
            return false;
        out.buffer = reinterpret_cast<uint8_t*>(output.data());
        out.channelMask = 1;
        out.stride = 12;
        out.vertexCount = m_VertexCount;
        m_IsStreamMapped[0] = true;
        return true;
    }
    // Counts without asking whether the stream was mapped, so a stream unmapped twice shows up as
    // 2.
    void UnmapVertexStream(unsigned stream) override
    {
        m_IsStreamMapped[stream] = false;
        ++unmaps;
    }

    std::vector<float> output;
    bool mappable = true;
    int unmaps = 0;

private:
    int m_VertexCount;
};

// Two bones: bone 0 moves by (dx, 0, 0), bone 1 by (0, dy, 0); vertex i follows bone i % 2.
struct SkinSource
{
    // Two 4x4 matrices one after the other: floats 0 to 15 are bone 0, floats 16 to 31 bone 1.
    alignas(16) float bones[32];
    std::vector<float> positions;
    std::vector<int32_t> influences;

    SkinSource(int vertexCount, float dx, float dy)
    {
        Matrix4x4f a, b;
        a.SetTranslate(Vector3f(dx, 0, 0));
        b.SetTranslate(Vector3f(0, dy, 0));
        std::memcpy(bones, a.GetPtr(), sizeof(float) * 16);
        std::memcpy(bones + 16, b.GetPtr(), sizeof(float) * 16);
        // Vertex i lies at (i, 1, 2) and has a single bone index with no weight. Vertex 21 is at
        // (21, 1, 2) and follows bone 1.
        for (int i = 0; i < vertexCount; ++i)
        {
            positions.insert(positions.end(), {static_cast<float>(i), 1.0f, 2.0f});
            influences.push_back(i % 2);
        }
    }

    // The record, with skin matrices of its own that the pass must free.
    SkinMeshInfo Info()
    {
        // Positions and influences are lent by pointer, so the SkinSource has to live until
        // EndSkinning. The matrices are allocated anew on each call, which lets one source serve
        // several records.
        SkinMeshInfo info;
        info.AllocateBoneMatrices(2);
        std::memcpy(info.skinMatrices, bones, sizeof(bones));
        info.inVertices = positions.data();
        info.influences = influences.data();
        info.vertexCount = static_cast<int>(influences.size());
        info.inStride = 12;
        info.outStride = 12;
        info.bonesPerVertex = 1;
        return info;
    }
};

class SkinningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scheduler exists before the device is made current, and TearDown undoes the two in
        // reverse. The device itself is a member, so it outlives both steps.
        CreateJobScheduler();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        DestroyJobScheduler();
    }
    GfxDeviceNull m_Device;
};

TEST_F(SkinningTest, EveryMeshIsSkinnedIntoItsBufferByTheJobsOfOnePass)
{
    ASSERT_NE(GetJobScheduler(), nullptr);
    const int kMeshes = 24;
    const int kVertices = 64;
    // Held by unique_ptr so that sources and targets keep their addresses while the vectors grow;
    // the records made in the loop go on pointing at them until EndSkinning.
    std::vector<std::unique_ptr<SkinSource>> sources;
    std::vector<std::unique_ptr<SkinTargetVBO>> targets;
    m_Device.BeginSkinning(kMeshes);
    for (int m = 0; m < kMeshes; ++m)
    {
        // Bone 0 moves by m and bone 1 by -m, so from mesh 1 on the numbers tell which mesh a
        // buffer was filled from.
        sources.push_back(std::make_unique<SkinSource>(kVertices, static_cast<float>(m), -static_cast<float>(m)));
        targets.push_back(std::make_unique<SkinTargetVBO>(kVertices));
        EXPECT_TRUE(m_Device.SkinMesh(sources.back()->Info(), targets.back().get()));
    }
    m_Device.EndSkinning();
    for (int m = 0; m < kMeshes; ++m)
    {
        SCOPED_TRACE(m);
        EXPECT_EQ(targets[m]->unmaps, 1);
        EXPECT_FALSE(targets[m]->IsVertexStreamMapped(0));
        const std::vector<float>& out = targets[m]->output;
        // Steps of 21 visit vertices 0, 21, 42 and 63: the first, the last and both bones in turn.
        // For mesh 5, vertex 21 must come out at (21, 1 - 5, 2) = (21, -4, 2).
        for (int v = 0; v < kVertices; v += 21)
        {
            const float dx = v % 2 == 0 ? static_cast<float>(m) : 0.0f;
            const float dy = v % 2 == 1 ? -static_cast<float>(m) : 0.0f;
            EXPECT_FLOAT_EQ(out[v * 3 + 0], static_cast<float>(v) + dx);
            EXPECT_FLOAT_EQ(out[v * 3 + 1], 1.0f + dy);
            EXPECT_FLOAT_EQ(out[v * 3 + 2], 2.0f);
        }
    }
}

TEST_F(SkinningTest, AMeshWhoseStreamCannotBeMappedGivesFalseAndLeavesNoRecord)
{
    SkinSource source(4, 1, 1);
    SkinTargetVBO locked(4);
    locked.mappable = false;
    SkinTargetVBO open(4);
    m_Device.BeginSkinning(2);
    EXPECT_FALSE(m_Device.SkinMesh(source.Info(), &locked));
    EXPECT_TRUE(m_Device.SkinMesh(source.Info(), &open));
    m_Device.EndSkinning();
    EXPECT_EQ(locked.unmaps, 0) << "no record was left for it";
    EXPECT_EQ(locked.output[0], -1.0f);
    EXPECT_EQ(open.unmaps, 1);
    // Vertex 0 starts at x = 0 and follows bone 0, which moves by 1.
    EXPECT_FLOAT_EQ(open.output[0], 1.0f);
}

TEST_F(SkinningTest, AJobThatWouldWritePastOrAcrossTheMappedStreamIsRefused)
{
    // The stream holds 4 x 12 = 48 bytes. Five vertices would need 60; a stride of 24 would spread
    // four vertices over 96.
    struct Case
    {
        const char* name;
        int vertices; // in the record; the buffer holds 4
        int outStride;
    } cases[] = {
        {"more vertices than the stream", 5, 12},
        {"another stride than the stream's", 4, 24},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The source is as long as the record claims, so only the output side fails to fit.
        SkinSource source(c.vertices, 1, 1);
        SkinTargetVBO target(4);
        SkinMeshInfo info = source.Info();
        info.outStride = c.outStride;
        LogCapture log;
        m_Device.BeginSkinning(1);
        EXPECT_FALSE(m_Device.SkinMesh(info, &target));
        m_Device.EndSkinning();
        EXPECT_TRUE(log.Contains("SkinMesh: the vertex buffer's stream does not fit the skinned vertices"));
        EXPECT_EQ(target.unmaps, 1) << "mapped, refused, unmapped";
        EXPECT_EQ(target.output, std::vector<float>(12, -1.0f)) << "nothing written";
    }
}

TEST_F(SkinningTest, MoreMeshesThanThePassWasBegunForAreRefused)
{
    SkinSource source(4, 1, 1);
    // Both buffers can be mapped; only the room in the pass, begun for one mesh, tells them apart.
    SkinTargetVBO first(4), second(4);
    LogCapture log;
    m_Device.BeginSkinning(1);
    EXPECT_TRUE(m_Device.SkinMesh(source.Info(), &first));
    EXPECT_FALSE(m_Device.SkinMesh(source.Info(), &second));
    m_Device.EndSkinning();
    EXPECT_TRUE(log.Contains("SkinMesh: more meshes than the skinning pass was begun for"));
    EXPECT_EQ(second.unmaps, 1) << "mapped, refused, unmapped";
    EXPECT_EQ(second.output[0], -1.0f);
}

TEST_F(SkinningTest, WithoutABufferTheRecordsOwnOutputIsSkinned)
{
    // Bone 1 does not move here, so vertex 1 keeps its x of 1 in output[3], while vertex 0 goes
    // from 0 to 5.
    SkinSource source(2, 5, 0);
    std::vector<float> output(6, 0.0f);
    SkinMeshInfo info = source.Info();
    info.outVertices = output.data();
    m_Device.BeginSkinning(1);
    EXPECT_TRUE(m_Device.SkinMesh(info, nullptr));
    m_Device.EndSkinning();
    EXPECT_FLOAT_EQ(output[0], 5.0f);
    EXPECT_FLOAT_EQ(output[3], 1.0f);
}
} // namespace
