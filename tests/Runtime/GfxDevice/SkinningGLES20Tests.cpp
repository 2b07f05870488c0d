// CPU skinning into real OpenGL ES 2.0 vertex buffers on Mesa: the skinning pass maps each
// buffer's dynamic position stream, the job scheduler's workers write the skinned positions into
// it, and the buffers then draw where the bones put them.
#include "tests/Runtime/GfxDevice/GLES20BufferTestFixture.h"

#include "Runtime/Filters/Mesh/Skinning/MeshSkinning.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/JobSchedulerLocal.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

// Reads the scheduler's job groups (the same access the scheduler's own tests have).
struct JobSchedulerTestAccess
{
    // -1 for a free group; 1 + the reserved jobs at BeginGroup, 1 less per finished job.
    static int ActiveCount(const JobScheduler& scheduler, int group) { return scheduler.m_Groups[group].activeCount.load(); }
};

namespace
{
// A rectangle mesh skinned by one bone: positions (3 floats) in stream 0, which is dynamic, and
// colours (4 bytes) in stream 1, which is not.
struct SkinnedRectangle
{
    alignas(16) float bone[16];
    std::vector<float> bindPositions;  // the skinning source, 12 bytes a vertex
    std::vector<int32_t> influences;   // every vertex follows bone 0
    std::vector<uint8_t> buffer;       // the mesh's vertex data: 4 positions, then 4 colours
    std::vector<uint16_t> indices = {0, 1, 2, 0, 2, 3};

    SkinnedRectangle(float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b, float dx, float dy)
    {
        Matrix4x4f m;
        m.SetTranslate(Vector3f(dx, dy, 0));
        std::memcpy(bone, m.GetPtr(), sizeof(bone));
        bindPositions = {x0, y0, 0, x0, y1, 0, x1, y1, 0, x1, y0, 0};
        influences.assign(4, 0);
        buffer.resize(4 * 12 + 4 * 4);
        std::memcpy(buffer.data(), bindPositions.data(), 4 * 12);
        for (int v = 0; v < 4; ++v)
        {
            const uint8_t color[4] = {r, g, b, 255};
            std::memcpy(buffer.data() + 48 + v * 4, color, 4);
        }
    }

    VertexBufferData Vertices()
    {
        VertexBufferData data;
        data.channels[Quelvar::kSourceVertex] = {0, 0, kChannelFormatFloat, 3};
        data.channels[Quelvar::kSourceColor] = {1, 0, kChannelFormatColor, 4};
        data.streams[0] = {1u << Quelvar::kSourceVertex, 0, 12};
        data.streams[1] = {1u << Quelvar::kSourceColor, 48, 4};
        data.buffer = buffer.data();
        data.bufferSize = buffer.size();
        data.vertexCount = 4;
        return data;
    }
    IndexBufferData Indices() const { return {indices.data(), indices.size() * sizeof(uint16_t), static_cast<int>(indices.size())}; }

    // The record the skinned-mesh renderer hands over, with skin matrices of its own that the
    // pass frees.
    SkinMeshInfo Info()
    {
        SkinMeshInfo info;
        info.AllocateBoneMatrices(1);
        std::memcpy(info.skinMatrices, bone, sizeof(bone));
        info.inVertices = bindPositions.data();
        info.influences = influences.data();
        info.vertexCount = 4;
        info.inStride = 12;
        info.outStride = 12;
        info.bonesPerVertex = 1;
        return info;
    }
};

class GLES20SkinningTest : public GLES20BufferTest
{
protected:
    void SetUp() override
    {
        CreateJobScheduler();
        GLES20BufferTest::SetUp();
        if (HasFatalFailure())
            return;
        ClearTo(0, 0, 0, 1);
    }
    void TearDown() override
    {
        GLES20BufferTest::TearDown();
        DestroyJobScheduler();
    }

    VBO* MakeSkinnedVBO(SkinnedRectangle& mesh)
    {
        VBO* vbo = m_Device->CreateVBO();
        m_VBOs.push_back(vbo);
        vbo->SetVertexStreamMode(0, kStreamModeDynamic);
        vbo->UpdateVertexData(mesh.Vertices());
        vbo->UpdateIndexData(mesh.Indices());
        return vbo;
    }

    // The one job group in use (the skinning pass's), or -1.
    static int GroupInUse(const JobScheduler& scheduler)
    {
        int found = -1;
        for (int g = 0; g < scheduler.GetGroupCount(); ++g)
        {
            if (JobSchedulerTestAccess::ActiveCount(scheduler, g) != -1)
            {
                EXPECT_EQ(found, -1) << "one group at a time";
                found = g;
            }
        }
        return found;
    }
};
} // namespace

TEST_F(GLES20SkinningTest, WorkersSkinEveryMeshIntoItsBufferWhichThenDrawsWhereTheBonePutIt)
{
    JobScheduler* scheduler = GetJobScheduler();
    ASSERT_NE(scheduler, nullptr);
    ASSERT_GT(scheduler->GetWorkerCount(), 0) << "the test machine has more than one processor";

    // Red moves right from x 0..16 to 40..56 (lower half); green from 0..16 to 20..36 (upper half).
    SkinnedRectangle red(0, 0, 16, 32, 255, 0, 0, 40, 0);
    SkinnedRectangle green(0, 32, 16, 64, 0, 255, 0, 20, 0);
    VBO* redVBO = MakeSkinnedVBO(red);
    VBO* greenVBO = MakeSkinnedVBO(green);
    ASSERT_TRUE(redVBO->HasClientVertexData()) << "a dynamic stream is drawn from the CPU copy";

    m_Device->BeginSkinning(2);
    EXPECT_TRUE(m_Device->SkinMesh(red.Info(), redVBO));
    EXPECT_TRUE(m_Device->SkinMesh(green.Info(), greenVBO));
    EXPECT_TRUE(redVBO->IsVertexStreamMapped(0));

    // The main thread has not waited yet: only the workers can finish the jobs. BeginGroup
    // counts 1 + the reserved jobs, each finished job takes 1 off.
    const int group = GroupInUse(*scheduler);
    ASSERT_NE(group, -1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (JobSchedulerTestAccess::ActiveCount(*scheduler, group) != 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(JobSchedulerTestAccess::ActiveCount(*scheduler, group), 1) << "the jobs were handed to the workers and finished there";

    m_Device->EndSkinning();
    EXPECT_FALSE(redVBO->IsVertexStreamMapped(0));
    EXPECT_FALSE(greenVBO->IsVertexStreamMapped(0));
    EXPECT_EQ(GroupInUse(*scheduler), -1) << "EndSkinning frees the group";

    const Quelvar::ChannelAssigns channels = PositionColorChannels();
    redVBO->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    greenVBO->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
    struct Probe
    {
        const char* name;
        int x, y;
        std::array<int, 4> expected;
    } probes[] = {
        {"red where its bone moved it", 48, 16, {255, 0, 0, 255}},
        {"green where its bone moved it", 28, 48, {0, 255, 0, 255}},
        {"nothing left at red's bind position", 8, 16, {0, 0, 0, 255}},
        {"nothing left at green's bind position", 8, 48, {0, 0, 0, 255}},
    };
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(p.name);
        ExpectColor(ReadPixel(p.x, p.y), p.expected);
    }
}

TEST_F(GLES20SkinningTest, ABufferWhosePositionsLiveInAGLBufferGetsTheSkinnedPositionsWhenUnmapped)
{
    // Without a dynamic stream the positions live in a GL buffer: the job writes the CPU copy and
    // the end of the pass moves it into the GL buffer, which the draw then reads.
    SkinnedRectangle red(0, 0, 16, 64, 255, 0, 0, 40, 0);
    GLES2VBO* vbo = static_cast<GLES2VBO*>(m_Device->CreateVBO());
    m_VBOs.push_back(vbo);
    vbo->UpdateVertexData(red.Vertices());
    vbo->UpdateIndexData(red.Indices());
    ASSERT_NE(vbo->GetVertexBufferName(), 0u);

    const int uploadsBefore = m_Device->GetFrameStats().vertexBufferUploads;
    m_Device->BeginSkinning(1);
    EXPECT_TRUE(m_Device->SkinMesh(red.Info(), vbo));
    m_Device->EndSkinning();
    EXPECT_FALSE(vbo->IsVertexStreamMapped(0));
    EXPECT_EQ(m_Device->GetFrameStats().vertexBufferUploads, uploadsBefore + 1);

    vbo->DrawVBO(PositionColorChannels(), 0, 6, kPrimitiveTriangles, 0, 4);
    ExpectColor(ReadPixel(48, 32), {255, 0, 0, 255});
    ExpectColor(ReadPixel(8, 32), {0, 0, 0, 255});
}
