// The mesh renderer and the mesh filter: which runs of queued draws become static or dynamic
// batches and which are drawn one by one (a device that records the calls), the meshes dynamic
// batching takes, local bounds, the scaled copy for non-uniform scale, the mesh's messages, and
// the filter handing its mesh to the renderer.
#include "Runtime/Filters/MeshRenderer.h"

#include "External/quelvar/State/ChannelAssigns.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/Filters/Mesh/MeshRendererTestSupport.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The mesh filter is not one of the player's classes: the tests register it with the engine's.
const bool s_MeshFilterRegistered = [] {
    // Runs during static initialisation, so the class is known before the first SetUp initialises
    // the engine's classes.
    RegisterClass(MeshFilter::kClassID, &MeshFilter::RegisterClass, nullptr, nullptr, nullptr);
    return true;
}();

// Records the batching calls and the single draws (one line each).
class BatchRecordingDevice : public SyncTokenRecorder<RecordingVBODevice>
{
public:
    // The log takes a matrix set on the device as the sign of a single draw, since batches receive
    // their matrices as arguments. The base call comes first, so the parameter logged after it is
    // the one in force for the draw.
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, DeviceTransformType type) override
    {
        GfxDeviceNull::SetWorldMatrixAndType(matrix, type);
        log.push_back("draw@" + X(matrix) + " t" + std::to_string(type) + " s" + Num(GetBuiltinParamValues().GetInstanceVectorParam(0)[3]));
    }
    // The static calls are only logged and nothing is drawn, so a test sees just the grouping that
    // the renderer chose.
    void BeginStaticBatching(const Quelvar::ChannelAssigns&, GfxPrimitiveType topology) override
    {
        log.push_back("static begin " + std::to_string(topology));
    }
    // Logged as first vertex + vertex count, then @ first index byte + index count. The offset is
    // in bytes, not in indices.
    int StaticBatchMesh(uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData&, uint32_t firstIndexByte, uint32_t indexCount) override
    {
        log.push_back("static mesh " + std::to_string(firstVertex) + "+" + std::to_string(vertexCount) + " @" + std::to_string(firstIndexByte) + "+" +
                      std::to_string(indexCount));
        return 0;
    }
    void EndStaticBatching(VBO&, const Matrix4x4f& matrix, DeviceTransformType type) override
    {
        log.push_back("static end@" + X(matrix) + " t" + std::to_string(type));
    }
    // The return value steers the caller: with false it has to give up the batch and draw the
    // items singly. The log line is written in both cases, so a refused batch still shows its
    // begin.
    bool BeginDynamicBatching(const Quelvar::ChannelAssigns&, uint32_t channels, size_t maxVertices, size_t maxIndices, GfxPrimitiveType topology) override
    {
        log.push_back("dynamic begin c" + std::to_string(channels) + " v" + std::to_string(maxVertices) + " i" + std::to_string(maxIndices) + " " +
                      std::to_string(topology));
        return dynamicChunkAvailable;
    }
    // The suffix for a missing vertex buffer appears in no expected log, so each comparison also
    // checks that the mesh's vertex data was passed on.
    int DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, uint32_t firstVertex, uint32_t vertexCount, const IndexBufferData&,
                         uint32_t, uint32_t indexCount) override
    {
        log.push_back("dynamic mesh@" + X(matrix) + " " + std::to_string(firstVertex) + "+" + std::to_string(vertexCount) + " i" +
                      std::to_string(indexCount) + (vertices.buffer != nullptr ? "" : " no data"));
        return 0;
    }
    // Logs the inverse scale as it stands when the batch is closed. Render sets it to 0.5
    // beforehand, so a 1 here shows that the batch code replaced it.
    void EndDynamicBatching(DeviceTransformType type) override
    {
        log.push_back("dynamic end t" + std::to_string(type) + " s" + Num(GetBuiltinParamValues().GetInstanceVectorParam(0)[3]));
    }

    // Element 12 of the column-major matrix is the x translation. Item stores a whole number
    // there, which makes it a readable tag for the item in the log.
    static std::string X(const Matrix4x4f& m) { return std::to_string(static_cast<int>(m.GetPtr()[12])); }
    static std::string Num(float v)
    {
        // The %g format drops trailing zeros, so the expected logs can say s1 and s0.5.
        char text[32];
        std::snprintf(text, sizeof(text), "%g", v);
        return text;
    }

    std::vector<std::string> log;
    // Set to false by a test to play a device that has no room for a dynamic batch.
    bool dynamicChunkAvailable = true;
};

class MeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        // The recording device is installed before the scene makes any object, and TearDown
        // removes it only after the scene has ended.
        SetGfxDevice(&m_Device);
        m_Scene.Begin();
        m_Settings = m_Scene.settings;
        // The pass reads positions alone, which is why the expected dynamic batches are logged
        // with channel mask c1.
        m_Pass.Bind(Quelvar::kSourceVertex, 0);
    }
    void TearDown() override
    {
        EXPECT_TRUE(s_MeshFilterRegistered);
        // Meshes stamped by a batch wait for their token when they are deleted, so the scene has
        // to end while the device is still installed.
        m_Scene.End();
        SetGfxDevice(nullptr);
    }

    MeshRenderer& NewRenderer(Mesh* mesh) { return m_Scene.NewRenderer(mesh); }

    // A mesh of vertexCount positions on a circle; each submesh gets its index list (indices
    // taken modulo the vertex count) with its topology.
    Mesh& NewMesh(uint32_t vertexCount, const std::vector<std::pair<uint32_t, int>>& submeshes)
    {
        // The scene owns the mesh and deletes it at the end; callers only borrow the reference.
        Mesh& mesh = m_Scene.NewMesh();
        std::vector<Vector3f> positions;
        for (uint32_t i = 0; i < vertexCount; ++i)
            positions.push_back(Vector3f(std::cos(i * 0.1f), std::sin(i * 0.1f), static_cast<float>(i % 3)));
        mesh.SetVertices(positions.data(), vertexCount);
        mesh.SetSubMeshCount(static_cast<unsigned>(submeshes.size()));
        for (size_t s = 0; s < submeshes.size(); ++s)
        {
            // Wrapping the indices lets a small mesh carry a long index list: 10002 indices over
            // 300 vertices run through 0..299 again and again.
            std::vector<uint32_t> indices;
            for (uint32_t i = 0; i < submeshes[s].first; ++i)
                indices.push_back(i % vertexCount);
            EXPECT_TRUE(mesh.SetIndicesComplex(indices.data(), static_cast<uint32_t>(indices.size()), static_cast<unsigned>(s), submeshes[s].second, 0));
        }
        return mesh;
    }
    // Its index list is 0, 1, 2, 3, 0, 1, so the submesh uses vertices 0..3 and is logged as 0+4
    // i6.
    Mesh& Quad() { return NewMesh(4, {{6, kMeshTopologyTriangles}}); }

    // The matrix is made here and not taken from the renderer's Transform, so a test sets each
    // item's place and transform type freely.
    static BatchItem Item(MeshRenderer& renderer, int x, DeviceTransformType type = 0, int subset = 0)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(static_cast<float>(x), 0, 0));
        return BatchItem{matrix, &renderer, subset, type};
    }

    std::vector<std::string> Render(const std::vector<BatchItem>& items)
    {
        // Cleared so that the result holds the calls of this one RenderMultiple only.
        m_Device.log.clear();
        // Set anew for each call, because a dynamic batch leaves 1 behind. Single draws are
        // expected to show 0.5 and batches 1.
        m_Device.SetInverseScale(0.5f);
        MeshRenderer::RenderMultiple(items.data(), items.size(), m_Pass);
        return m_Device.log;
    }

    BatchRecordingDevice m_Device;
    MeshRendererScene m_Scene;
    // Borrowed from m_Scene, which creates and deletes the settings.
    BuildSettings* m_Settings = nullptr;
    Quelvar::ChannelAssigns m_Pass;
};

typedef std::vector<std::string> Log;

TEST_F(MeshRendererTest, TheMeshesDynamicBatchingTakes)
{
    const uint32_t positions = kVertexChannelMaskVertex;
    const uint32_t three = kVertexChannelMaskVertex | kVertexChannelMaskNormal | kVertexChannelMaskColor;
    const uint32_t four = three | kVertexChannelMaskTexCoord0;
    struct Case
    {
        uint32_t vertices;
        uint32_t sourceMask;
        int compression;
        bool indices;
        bool expected;
    };
    // The rows sit on both sides of two limits: at most 300 vertices, and at most 900 for vertices
    // times source channels. The last two rows are small enough but fail for compression and for
    // missing indices.
    const Case cases[] = {
        {300, positions, 0, true, true},
        {301, positions, 0, true, false},
        {300, three, 0, true, true},   // 900 vertex-channels
        {226, four, 0, true, false},   // 904
        {225, four, 0, true, true},    // 900
        {4, positions, 1, true, false}, // compressed
        {4, positions, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vertices << " vertices, mask " << c.sourceMask);
        // An empty submesh list gives a mesh with vertices but without indices.
        Mesh& mesh = c.indices ? NewMesh(c.vertices, {{6, kMeshTopologyTriangles}}) : NewMesh(c.vertices, {});
        mesh.SetMeshCompression(c.compression);
        // The vertex count is an argument of its own, not read from the mesh by the test's
        // expectation; here it is the whole mesh.
        EXPECT_EQ(CanDynamicBatchMesh(mesh, c.sourceMask, c.vertices), c.expected);
    }
}

TEST_F(MeshRendererTest, RunsOfSmallMeshesBecomeOneDynamicBatchSplitOnTransformTypeAndStaticRenderers)
{
    Mesh& quad = Quad();
    // One vertex over the 300 limit, so it can never join a dynamic batch.
    Mesh& big = NewMesh(301, {{303, kMeshTopologyTriangles}});
    Mesh& combined = NewMesh(8, {{6, kMeshTopologyTriangles}, {6, kMeshTopologyTriangles}});
    MeshRenderer& a = NewRenderer(&quad);
    MeshRenderer& b = NewRenderer(&quad);
    MeshRenderer& c = NewRenderer(&quad);
    MeshRenderer& large = NewRenderer(&big);
    MeshRenderer& none = NewRenderer(nullptr);
    MeshRenderer& staticOne = NewRenderer(&combined);
    // Having subset indices is enough to keep the renderer out of dynamic runs, although its
    // submesh is as small as a quad.
    staticOne.SetSubsetIndices({0});

    const std::string q = " 0+4 i6";
    struct Case
    {
        const char* name;
        std::vector<BatchItem> items;
        Log expected;
    };
    // In a begin line v and i are the totals of the run, so three quads give v12 i18, and the last
    // number is the topology. A run that ends with a single item is drawn as a plain draw, as the
    // first item of the second case shows. In the scaled case type 1 | 4 = 5 goes in and 2 | 4 = 6
    // comes out.
    const Case cases[] = {
        {"three quads", {Item(a, 1), Item(b, 2), Item(c, 3)},
         {"dynamic begin c1 v12 i18 0", "dynamic mesh@1" + q, "dynamic mesh@2" + q, "dynamic mesh@3" + q, "dynamic end t0 s1"}},
        {"a change of transform type starts a new run",
         {Item(a, 1), Item(b, 2, 4), Item(c, 3, 4)},
         {"draw@1 t0 s0.5", "dynamic begin c1 v8 i12 0", "dynamic mesh@2" + q, "dynamic mesh@3" + q, "dynamic end t4 s1"}},
        {"a uniformly scaled run ends as non-uniform with inverse scale 1",
         {Item(a, 1, 1 | 4), Item(b, 2, 1 | 4)},
         {"dynamic begin c1 v8 i12 0", "dynamic mesh@1" + q, "dynamic mesh@2" + q, "dynamic end t6 s1"}},
        {"a statically batched renderer stops the run and is drawn alone",
         {Item(a, 1), Item(b, 2), Item(staticOne, 3), Item(c, 4)},
         {"dynamic begin c1 v8 i12 0", "dynamic mesh@1" + q, "dynamic mesh@2" + q, "dynamic end t0 s1", "draw@3 t0 s0.5", "draw@4 t0 s0.5"}},
        {"a mesh too large is drawn alone and ends the run",
         {Item(large, 1), Item(a, 2), Item(b, 3), Item(large, 4), Item(c, 5)},
         {"draw@1 t0 s0.5", "dynamic begin c1 v8 i12 0", "dynamic mesh@2" + q, "dynamic mesh@3" + q, "dynamic end t0 s1", "draw@4 t0 s0.5",
          "draw@5 t0 s0.5"}},
        {"a renderer without a mesh is skipped and ends the run",
         {Item(none, 1), Item(a, 2), Item(none, 3), Item(b, 4)},
         {"draw@2 t0 s0.5", "draw@4 t0 s0.5"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The whole log is compared, so an extra call or a changed order fails as well as a
        // missing one.
        EXPECT_EQ(Render(c.items), c.expected);
    }
}

TEST_F(MeshRendererTest, DynamicRunsKeepTheIndexAndVertexLimitsAndCountStripsWithTheirJoins)
{
    // 300 vertices, 10002 indices: three fit the 32000 indices of a run, a fourth does not.
    Mesh& dense = NewMesh(300, {{10002, kMeshTopologyTriangles}});
    // Strips: the first counts its indices + 1, each further one + 3. Two strips of 15998 make
    // 15999 + 16001 = 32000 and share a batch; two of 15999 make 32002 and do not.
    Mesh& stripFits = NewMesh(200, {{15998, kMeshTopologyTriangleStrip}});
    // One index more per strip than the fitting mesh, which puts the pair just past the limit:
    // 16000 + 16002 = 32002.
    Mesh& stripTooLong = NewMesh(200, {{15999, kMeshTopologyTriangleStrip}});
    // One triangle spanning 300 vertices: 218 of them make 65400 vertices; the 219th would
    // reach 65700, past the 65535 of one batch.
    Mesh& wide = NewMesh(300, {{3, kMeshTopologyTriangles}});
    // The list from NewMesh is 0, 1, 2 and would span only three vertices. Batches copy the range
    // from lowest to highest index, so this triangle counts for 300.
    const uint32_t spanning[3] = {0, 150, 299};
    ASSERT_TRUE(wide.SetIndicesComplex(spanning, 3, 0, kMeshTopologyTriangles, 0));
    // Small enough in vertices and indices, so only the topology can keep it out of a batch.
    Mesh& quads = NewMesh(4, {{4, kMeshTopologyQuads}});

    std::vector<BatchItem> denseItems;
    for (int i = 0; i < 4; ++i)
        denseItems.push_back(Item(NewRenderer(&dense), i));
    Log log = Render(denseItems);
    // One begin, three meshes, one end and the fourth mesh drawn alone make six lines.
    ASSERT_EQ(log.size(), 6u);
    // 3 * 300 vertices and 3 * 10002 indices; the fourth mesh would bring the indices to 40008.
    EXPECT_EQ(log[0], "dynamic begin c1 v900 i30006 0");
    EXPECT_EQ(log[4], "dynamic end t0 s1");
    EXPECT_EQ(log[5], "draw@3 t0 s0.5");

    // The joins count only towards the total in the begin line, 15999 + 16001 = 32000. Each mesh
    // line still gives the strip's own 15998 indices.
    EXPECT_EQ(Render({Item(NewRenderer(&stripFits), 1), Item(NewRenderer(&stripFits), 2)}),
              (Log{"dynamic begin c1 v400 i32000 1", "dynamic mesh@1 0+200 i15998", "dynamic mesh@2 0+200 i15998", "dynamic end t0 s1"}));
    EXPECT_EQ(Render({Item(NewRenderer(&stripTooLong), 1), Item(NewRenderer(&stripTooLong), 2)}), (Log{"draw@1 t0 s0.5", "draw@2 t0 s0.5"}));

    std::vector<BatchItem> wideItems;
    for (int i = 0; i < 219; ++i)
        wideItems.push_back(Item(NewRenderer(&wide), i));
    log = Render(wideItems);
    // 218 mesh lines, a begin and an end, and one single draw for the last item.
    ASSERT_EQ(log.size(), 218u + 2 + 1);
    // 218 * 300 = 65400 vertices but only 218 * 3 = 654 indices, so here the vertex limit is
    // reached long before the index limit.
    EXPECT_EQ(log[0], "dynamic begin c1 v65400 i654 0");
    // Items are numbered from 0, so the 219th carries the tag 218.
    EXPECT_EQ(log.back(), "draw@218 t0 s0.5");

    // Quads are never merged dynamically.
    EXPECT_EQ(Render({Item(NewRenderer(&quads), 1), Item(NewRenderer(&quads), 2)}), (Log{"draw@1 t0 s0.5", "draw@2 t0 s0.5"}));
}

TEST_F(MeshRendererTest, DynamicBatchingSwitchedOffOrWithoutAChunkDrawsOneByOne)
{
    Mesh& quad = Quad();
    MeshRenderer& a = NewRenderer(&quad);
    MeshRenderer& b = NewRenderer(&quad);
    m_Settings->SetEnableDynamicBatching(false);
    EXPECT_EQ(Render({Item(a, 1), Item(b, 2)}), (Log{"draw@1 t0 s0.5", "draw@2 t0 s0.5"}));
    m_Settings->SetEnableDynamicBatching(true);
    // The device has no room for the batch: the meshes are still drawn.
    m_Device.dynamicChunkAvailable = false;
    // Read after the first two single draws, so the check below measures only what the refused
    // batch adds.
    const size_t drawn = m_Device.Last()->draws.size();
    // A refused begin is followed by no mesh and no end line; both items go straight to single
    // draws.
    EXPECT_EQ(Render({Item(a, 1), Item(b, 2)}), (Log{"dynamic begin c1 v8 i12 0", "draw@1 t0 s0.5", "draw@2 t0 s0.5"}));
    // The log shows only that matrices were set. The buffer's own list proves that two draws
    // really followed.
    EXPECT_EQ(m_Device.Last()->draws.size(), drawn + 2);
}

TEST_F(MeshRendererTest, StaticRunsShareTheCombinedMeshUpToTheIndexLimit)
{
    // Submeshes of 24576 indices: two make 49152, the static limit; a third starts a new run.
    Mesh& combined = NewMesh(60, {{24576, kMeshTopologyTriangles}, {24576, kMeshTopologyTriangles}, {24576, kMeshTopologyTriangles}});
    // A second combined mesh, so that an item with a different batch key can follow the first
    // mesh's items.
    Mesh& other = NewMesh(8, {{6, kMeshTopologyTriangles}, {6, kMeshTopologyTriangles}});
    MeshRenderer* parts[3];
    for (int i = 0; i < 3; ++i)
    {
        parts[i] = &NewRenderer(&combined);
        // Part i stands for submesh i of the combined mesh, and the items below pass the same
        // number as their subset.
        parts[i]->SetSubsetIndices({static_cast<uint32_t>(i)});
        parts[i]->SetMaterialCount(1);
    }
    MeshRenderer& otherPart = NewRenderer(&other);
    otherPart.SetSubsetIndices({0});
    // The key is the instance ID of the combined mesh, so renderers of one mesh share it. A
    // renderer of the same mesh without subset indices has key 0.
    EXPECT_EQ(parts[0]->GetStaticBatchKey(), combined.GetInstanceID());
    EXPECT_EQ(NewRenderer(&combined).GetStaticBatchKey(), 0);

    // Each submesh wraps its indices over all 60 vertices, so each one's vertex range is the whole
    // mesh.
    const std::string whole = "+60 @";
    // The second mesh starts at byte 24576 * 2 = 49152, as indices take two bytes; that it equals
    // the index limit is a coincidence. The batch ends with the matrix of its first item, and the
    // two items left over have different keys and are drawn singly.
    EXPECT_EQ(Render({Item(*parts[0], 1, 0, 0), Item(*parts[1], 2, 0, 1), Item(*parts[2], 3, 0, 2), Item(otherPart, 4)}),
              (Log{"static begin 0", "static mesh 0" + whole + "0+24576", "static mesh 0" + whole + "49152+24576", "static end@1 t0", "draw@3 t0 s0.5",
                   "draw@4 t0 s0.5"}));
    // A change of transform type, or another combined mesh, ends the run.
    EXPECT_EQ(Render({Item(*parts[0], 1, 0, 0), Item(*parts[1], 2, 1, 1)}), (Log{"draw@1 t0 s0.5", "draw@2 t1 s0.5"}));

    // Strips: 24574-index strips make 24575 + 24577 = 49152 and share a batch; 24575-index
    // strips make 49154 and do not.
    for (uint32_t length : {24574u, 24575u})
    {
        // Names the strip length in a failure message, as both lengths run through the same
        // checks.
        SCOPED_TRACE(length);
        Mesh& strips = NewMesh(60, {{length, kMeshTopologyTriangleStrip}, {length, kMeshTopologyTriangleStrip}});
        MeshRenderer& first = NewRenderer(&strips);
        MeshRenderer& second = NewRenderer(&strips);
        first.SetSubsetIndices({0});
        second.SetSubsetIndices({1});
        const Log log = Render({Item(first, 1, 0, 0), Item(second, 2, 0, 1)});
        // For the length that fits, the begin line is proof enough that the two were joined; for
        // the other the whole log has to be two single draws.
        if (length == 24574u)
            EXPECT_EQ(log.front(), "static begin 1");
        else
            EXPECT_EQ(log, (Log{"draw@1 t0 s0.5", "draw@2 t0 s0.5"}));
    }
}

TEST_F(MeshRendererTest, BatchesStampTheirMeshesWithATokenThatTheMeshWaitsForBeforeItChanges)
{
    // A dynamic batch stamps each mesh with the token it peeked before the batch, then issues it.
    Mesh& first = Quad();
    Mesh& second = Quad();
    MeshRenderer& a = NewRenderer(&first);
    MeshRenderer& b = NewRenderer(&second);
    // Finding the prefix at position 0 means that the line starts with it. The token checks below
    // make sense only if a batch was made.
    ASSERT_EQ(Render({Item(a, 1), Item(b, 2)}).front().rfind("dynamic begin", 0), 0u);
    // Token 7 was handed to the batch and issued once, so the next is 8, although two meshes were
    // stamped.
    EXPECT_EQ(m_Device.nextToken, 8);
    for (Mesh* mesh : {&first, &second})
    {
        EXPECT_TRUE(mesh->HasCachedDeviceHandle());
        EXPECT_EQ(mesh->GetCachedDeviceHandle(), 7);
    }
    // The mesh waits for its token once, before the first change of its geometry.
    const Vector3f moved[4] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    // The first call waits for token 7 and drops it, so the second finds nothing to wait for and
    // the list holds a single 7.
    first.SetVertices(moved, 4);
    first.SetVertices(moved, 4);
    EXPECT_EQ(m_Device.waits, (std::vector<int>{7}));
    EXPECT_FALSE(first.HasCachedDeviceHandle());

    // A static batch stamps the combined mesh with the token it issues after the batch.
    Mesh& combined = NewMesh(8, {{6, kMeshTopologyTriangles}, {6, kMeshTopologyTriangles}});
    MeshRenderer& p0 = NewRenderer(&combined);
    MeshRenderer& p1 = NewRenderer(&combined);
    p0.SetSubsetIndices({0});
    p1.SetSubsetIndices({1});
    p0.SetMaterialCount(1);
    p1.SetMaterialCount(1);
    // Both parts share mesh, topology and transform type, so they meet the conditions of a static
    // batch.
    ASSERT_EQ(Render({Item(p0, 1, 0, 0), Item(p1, 2, 0, 1)}).front(), "static begin 0");
    // The dynamic batch used up 7, so the static batch issues 8.
    EXPECT_EQ(combined.GetCachedDeviceHandle(), 8);
    // Drawn one by one, nothing is stamped.
    Mesh& single = Quad();
    MeshRenderer& alone = NewRenderer(&single);
    Render({Item(alone, 1)});
    EXPECT_FALSE(single.HasCachedDeviceHandle());
    // Emptied so that the check at the end sees only the waits caused by deleting the meshes.
    m_Device.waits.clear();
    m_Scene.End();
    // TearDown ends the scene again, so it needs new settings to remove.
    m_Scene.Begin();
    // The meshes are deleted in the order they were made: the second quad still holds 7 and the
    // combined mesh 8. The first quad has already waited, and the single one was never stamped.
    EXPECT_EQ(m_Device.waits, (std::vector<int>{7, 8})) << "a stamped mesh waits before it goes away";
}

TEST_F(MeshRendererTest, LocalBoundsComeFromTheMeshOrTheStaticSubmeshes)
{
    Mesh& mesh = NewMesh(8, {{3, kMeshTopologyTriangles}, {3, kMeshTopologyTriangles}, {3, kMeshTopologyTriangles}});
    // Unlike the bounds of each submesh below, so the result shows which source was used.
    mesh.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    mesh.GetSubMeshesForWrite()[0].localAABB = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    mesh.GetSubMeshesForWrite()[1].localAABB = AABB(Vector3f(10, 0, 0), Vector3f(1, 2, 1));
    mesh.GetSubMeshesForWrite()[2].localAABB = AABB(Vector3f(-5, 0, 0), Vector3f(1, 1, 1));
    MeshRenderer& renderer = NewRenderer(nullptr);
    struct Case
    {
        const char* name;
        bool withMesh;
        std::vector<uint32_t> subsets;
        int materials;
        AABB expected;
    };
    // The last row joins submesh 1, x from 9 to 11, and submesh 2, x from -6 to -4. The union is
    // -6..11, with centre 2.5 and extent 8.5; in y the larger extent, 2, wins.
    const Case cases[] = {
        {"no mesh", false, {}, 1, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))},
        {"the mesh", true, {}, 2, AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6))},
        {"one static submesh", true, {1}, 1, AABB(Vector3f(10, 0, 0), Vector3f(1, 2, 1))},
        {"several static submeshes", true, {1, 2}, 2, AABB(Vector3f(2.5f, 0, 0), Vector3f(8.5f, 2, 1))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The mesh has to be set before the subsets, because changing to another mesh ends static
        // batching and would drop them.
        renderer.SetSharedMesh(c.withMesh ? PPtr<Mesh>(&mesh) : PPtr<Mesh>());
        renderer.SetMaterialCount(c.materials);
        renderer.SetSubsetIndices(c.subsets);
        renderer.ComputeLocalBounds();
        EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetCenter(), c.expected.GetCenter());
        EXPECT_EQ(renderer.GetTransformInfo().localAABB.GetExtent(), c.expected.GetExtent());
    }
}

TEST_F(MeshRendererTest, ChangingTheMeshEndsStaticBatchingAndFollowsTheMeshMessages)
{
    Mesh& first = Quad();
    Mesh& second = Quad();
    MeshRenderer& renderer = NewRenderer(&first);
    renderer.SetSubsetIndices({0});
    // Setting the mesh it already has must not count as a change, or the renderer would lose its
    // place in the static batch.
    renderer.SetSharedMesh(PPtr<Mesh>(&first));
    EXPECT_TRUE(renderer.IsStaticBatched()) << "the same mesh again changes nothing";
    renderer.SetSharedMesh(PPtr<Mesh>(&second));
    EXPECT_FALSE(renderer.IsStaticBatched());
    EXPECT_EQ(renderer.GetCachedMesh(), &second);

    // The mesh's bounds reach the renderer through its messages.
    renderer.GetWorldBounds();
    // The bounds have to be clean at this point, so that the dirty flag checked next can come only
    // from the mesh's message.
    ASSERT_FALSE(renderer.IsBoundsDirty());
    second.RecalculateBounds();
    EXPECT_TRUE(renderer.IsBoundsDirty());
    renderer.GetWorldBounds();
    // The cached bounds follow the mesh only once they are asked for again; the message by itself
    // just marks them dirty.
    EXPECT_FLOAT_EQ(renderer.GetTransformInfo().localAABB.GetExtent().x, second.GetBounds().GetExtent().x);

    // A deleted mesh is forgotten: nothing is drawn.
    m_Scene.meshes.pop_back();
    // It was the last mesh made, so it has just been taken off the scene's list; otherwise the
    // scene would delete it a second time.
    DeleteObjectWithLabel(&second);
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer.GetMeshForRendering(), nullptr);
    // Items whose renderer has no mesh leave no trace in the log, not even a matrix being set.
    EXPECT_EQ(Render({Item(renderer, 1), Item(renderer, 2)}), Log{});
}

TEST_F(MeshRendererTest, ANonUniformlyScaledRendererDrawsAScaledCopyRebuiltOnlyWhenNeeded)
{
    Mesh& mesh = NewMesh(3, {{3, kMeshTopologyTriangles}});
    MeshRenderer& renderer = NewRenderer(&mesh);
    Transform& transform = *renderer.GetGameObject().QueryComponent<Transform>();

    EXPECT_EQ(renderer.GetMeshForRendering(), &mesh) << "no scale: the mesh itself";
    EXPECT_EQ(renderer.GetScaledMeshCache(), nullptr);

    // Scaling one axis only is what makes the scale non-uniform and calls for a copy.
    transform.SetLocalScale(Vector3f(2, 1, 1));
    Mesh* copy = renderer.GetMeshForRendering();
    // Both checks are fatal because the copy is dereferenced right after them.
    ASSERT_NE(copy, &mesh);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetHideFlags(), 13);
    // GetVertices writes into memory given by the caller, so both vectors are sized for the three
    // vertices beforehand.
    std::vector<Vector3f> original(3), scaled(3);
    mesh.GetVertices(original.data());
    copy->GetVertices(scaled.data());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(scaled[i].x, original[i].x * 2);
        EXPECT_FLOAT_EQ(scaled[i].y, original[i].y);
    }
    // Kept as a number, since the pointer can't be used to ask about the copy once it has been
    // destroyed.
    const int copyID = copy->GetInstanceID();

    // The same scale again (a move, or a scale change within 0.00001) keeps the copy as it is.
    transform.SetPosition(Vector3f(5, 0, 0));
    // Differs from the scale of the copy by about 0.000001, inside the tolerance.
    transform.SetLocalScale(Vector3f(2.000001f, 1, 1));
    EXPECT_EQ(renderer.GetMeshForRendering(), copy);
    copy->GetVertices(scaled.data());
    EXPECT_FLOAT_EQ(scaled[1].x, original[1].x * 2) << "not rebuilt";

    // A new scale, or changed mesh data, rebuilds it in place.
    transform.SetLocalScale(Vector3f(3, 1, 1));
    // The same pointer as before: the copy's vertices are rewritten, and no second mesh object is
    // made.
    EXPECT_EQ(renderer.GetMeshForRendering(), copy);
    copy->GetVertices(scaled.data());
    EXPECT_FLOAT_EQ(scaled[1].x, original[1].x * 3);
    std::vector<Vector3f> moved = original;
    moved[1].x += 1;
    // The scale stays at 3, so only the changed vertex data can cause this rebuild.
    mesh.SetVertices(moved.data(), 3);
    EXPECT_EQ(renderer.GetMeshForRendering()->GetInstanceID(), copyID);
    copy->GetVertices(scaled.data());
    // Computed from the moved vertex, so a copy still built from the old positions would fail
    // here.
    EXPECT_FLOAT_EQ(scaled[1].x, moved[1].x * 3);

    // Uniform scale again: the copy is destroyed.
    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(renderer.GetMeshForRendering(), &mesh);
    EXPECT_EQ(renderer.GetScaledMeshCache(), nullptr);
    // The lookup by ID proves that the object is gone, not merely dropped from the renderer's
    // cache.
    EXPECT_EQ(Object::FindByInstanceID(copyID), nullptr);

    // Deactivation frees it too.
    transform.SetLocalScale(Vector3f(1, 4, 1));
    // Makes sure that a copy exists first, so that the null cache after the deactivation means
    // something.
    ASSERT_NE(renderer.GetMeshForRendering(), &mesh);
    renderer.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_EQ(renderer.GetScaledMeshCache(), nullptr);
}

TEST_F(MeshRendererTest, TheMeshFilterHandsItsMeshToTheRenderer)
{
    Mesh& mesh = Quad();
    GameObject& object = CreateGameObject("f", "Transform", "MeshRenderer", nullptr);
    // Made without the scene's NewRenderer, so it has to be put on the list by hand for the scene
    // to destroy it.
    m_Scene.objects.push_back(&object);
    // The filter is added to an object that already has its renderer; the lookup by name works
    // because of the registration at the top.
    MeshFilter* filter = static_cast<MeshFilter*>(AddComponentByClassName(object, "MeshFilter", nullptr));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetClassID(), 33);
    filter->SetSharedMesh(PPtr<Mesh>(&mesh));
    EXPECT_EQ(filter->GetSharedMesh().Get(), &mesh);
    // The test sets the mesh on the filter only, so the renderer can have it from nowhere else.
    EXPECT_EQ(object.QueryComponent<MeshRenderer>()->GetCachedMesh(), &mesh);

    // Without a renderer the filter keeps the mesh alone.
    GameObject& bare = CreateGameObject("g", "Transform", nullptr);
    m_Scene.objects.push_back(&bare);
    MeshFilter* lone = static_cast<MeshFilter*>(AddComponentByClassName(bare, "MeshFilter", nullptr));
    ASSERT_NE(lone, nullptr);
    // With no renderer on the object the hand-over has no target, and the call must cope with
    // that.
    lone->SetSharedMesh(PPtr<Mesh>(&mesh));
    EXPECT_EQ(lone->GetSharedMesh().Get(), &mesh);
}
TEST_F(MeshRendererTest, ALoadedMeshFilterHandsItsStoredMeshToTheRenderer)
{
    using namespace TransferTest;
    Mesh& mesh = Quad();
    // Carries no renderer, so writing the filter is tested apart from the hand-over.
    GameObject& source = CreateGameObject("stored", "Transform", nullptr);
    m_Scene.objects.push_back(&source);
    MeshFilter* stored = static_cast<MeshFilter*>(AddComponentByClassName(source, "MeshFilter", nullptr));
    ASSERT_NE(stored, nullptr);
    stored->SetSharedMesh(PPtr<Mesh>(&mesh));
    dynamic_array<uint8_t> written;
    WriteObjectToVector(*stored, written, 0);
    // The game object reference, then the mesh reference (in memory: instance ID, path ID 0).
    StreamBuilder expected;
    // Each reference is two 32-bit values, so the stored filter is exactly four values, or 16
    // bytes.
    expected.I32(source.GetInstanceID()).I32(0).I32(mesh.GetInstanceID()).I32(0);
    EXPECT_TRUE(SameBytes(expected.Get(), ToBytes(written)));

    // Read into the filter of an object with a renderer, as a level load does: the stream names
    // that object and the mesh.
    GameObject& loaded = CreateGameObject("loaded", "Transform", "MeshRenderer", "MeshFilter", nullptr);
    m_Scene.objects.push_back(&loaded);
    MeshFilter* filter = loaded.QueryComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    // The renderer starts without a mesh, so the one found at the end must have come through the
    // load.
    ASSERT_EQ(loaded.QueryComponent<MeshRenderer>()->GetCachedMesh(), nullptr);
    StreamBuilder level;
    // The same layout as written above, but naming the loaded object; the source's ID here would
    // tie the filter to the wrong game object.
    level.I32(loaded.GetInstanceID()).I32(0).I32(mesh.GetInstanceID()).I32(0);
    ReadObjectFromVector(*filter, ToArray(level.Get()), 0);
    // Completes the load after the fields have been read; the hand-over to the renderer is checked
    // only after this call.
    filter->AfterLoad(kAfterLoadFromDisk);
    EXPECT_EQ(filter->GetSharedMesh().Get(), &mesh);
    EXPECT_EQ(loaded.QueryComponent<MeshRenderer>()->GetCachedMesh(), &mesh);
}
} // namespace
