// The particle renderer on a recording device: runs of renderers batched into 5333-particle
// chunks, a large system drawn in pieces, sorting, renderer-less children drawn by their
// ancestor's renderer, mesh mode without meshes, and the bounds the finish hands the renderer.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleSystemTestSupport.h"
#include "tests/Runtime/BaseClasses/SmallStackThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ParticleSystemTest;

namespace
{
// A dynamic vertex buffer that keeps every chunk's request, release and draw.
class RecordingVBO : public DynamicVBO
{
public:
    // One entry is added per Reserve call, and Release and Draw fill in the newest one. A test can
    // then compare what was asked for with what was given back and how often it was drawn.
    struct Chunk
    {
        uint32_t mask, vertices, indices;
        DynamicVBORenderMode mode;
        uint32_t releasedVertices = 0, releasedIndices = 0;
        uint32_t largestIndex = 0;
        int draws = 0;
        // The start value of -1 is neither the identity view's 0 nor the fixture view's 7, so a
        // chunk that was reserved but never drawn stands out.
        float viewAtDraw = -1.0f;   // the view matrix's translation x when drawn
    };
    // Release and Draw write to chunks.back(), so a Reserve has to come first. It always succeeds
    // here, so the path for a refused chunk is not exercised.
    bool Reserve(uint32_t channelMask, uint32_t vertexCount, uint32_t indexCount, DynamicVBORenderMode renderMode, void** outVertices,
                 void** outIndices) override
    {
        chunks.push_back(Chunk{channelMask, vertexCount, indexCount, renderMode});
        // The buffer is refilled on each request, so only the last chunk's vertices can be read
        // after drawing, and pointers into an earlier chunk must not be kept. The 64 spare bytes
        // keep data() usable for a request of zero vertices.
        storage.assign(static_cast<size_t>(vertexCount) * 64 + 64, 0);
        indexStorage.assign(indexCount + 1, 0);
        *outVertices = storage.data();
        // A caller that wants no index memory may pass null, so the pointer is checked before it
        // is written.
        if (outIndices != nullptr)
            *outIndices = indexStorage.data();
        m_LendedChunk = true;
        return true;
    }
    void Release(uint32_t vertexCount, uint32_t indexCount) override
    {
        chunks.back().releasedVertices = vertexCount;
        chunks.back().releasedIndices = indexCount;
        // The second bound keeps the scan inside the storage if more indices are released than
        // were reserved. The excess still shows up in releasedIndices, where a test can compare
        // it.
        for (uint32_t i = 0; i < indexCount && i < indexStorage.size(); ++i)
            chunks.back().largestIndex = std::max<uint32_t>(chunks.back().largestIndex, indexStorage[i]);
        m_LendedChunk = false;
    }
    void Draw(const Quelvar::ChannelAssigns&) override
    {
        // Counting draws instead of setting a flag lets a test catch a chunk drawn twice as well
        // as one never drawn.
        chunks.back().draws++;
        chunks.back().viewAtDraw = GetGfxDevice().GetViewMatrix()[12];
    }

    std::vector<Chunk> chunks;
    std::vector<uint8_t> storage;
    std::vector<uint16_t> indexStorage;
};

// Hands the renderer the recording buffer and keeps the call count of each batching report. The
// triangle and vertex counts are dropped, so tests can only check how many draws were merged.
class RecordingDevice : public GfxDeviceNull
{
public:
    DynamicVBO* GetDynamicVBO() override { return &vbo; }
    void AddBatchingStats(int triangles, int vertices, int calls) override { batched.push_back(calls); }

    RecordingVBO vbo;
    std::vector<int> batched;
};

class ParticleRendererTest : public ParticleSystemFrameTest
{
protected:
    // The base fixture prepares the engine classes before the device is installed. The device is a
    // member of the fixture, so the global device pointer is valid only between SetUp and
    // TearDown.
    void SetUp() override
    {
        ParticleSystemFrameTest::SetUp();
        SetGfxDevice(&m_Device);
        Matrix4x4f view = Matrix4x4f::identity;
        view[12] = 7.0f;    // a view the renderer must put back after its identity-view draws
        m_Device.SetViewMatrix(view);
    }
    // The device is uninstalled before the base class destroys the game objects, and before the
    // member it points to goes away with the fixture.
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        ParticleSystemFrameTest::TearDown();
    }

    // Makes a system with a renderer and puts all its particles at z -10, in front of a camera
    // that looks down -z. The base fixture owns the object. The system is not on the update list,
    // so the particles stay as placed until a test lists it.
    ParticleSystemRenderer& Drawn(size_t particles, const std::string& name)
    {
        ParticleSystem& system = MakeUnlisted(name, true);
        for (size_t i = 0; i < particles; ++i)
            AddParticle(system, Vector3f(0.0f, 0.0f, -10.0f), Vector3f::zero, 5.0f);
        return *system.GetRenderer();
    }
    // Submits the renderers as one run in the order given, each with an identity matrix. Whether
    // neighbours share a chunk is left to RenderMultiple.
    void Draw(std::initializer_list<ParticleSystemRenderer*> renderers)
    {
        std::vector<BatchItem> items;
        for (ParticleSystemRenderer* renderer : renderers)
            items.push_back(BatchItem{Matrix4x4f::identity, renderer, 0, 0});
        ParticleSystemRenderer::RenderMultiple(items.data(), items.size(), m_Pass);
    }

    RecordingDevice m_Device;
    Quelvar::ChannelAssigns m_Pass;
};
}

TEST_F(ParticleRendererTest, RunsAreBatchedIntoChunksOfAtMost5333Particles)
{
    struct Case
    {
        std::vector<size_t> systems;
        std::vector<uint32_t> chunkParticles;
        std::vector<int> batchedCalls;
    };
    // A run is cut before the renderer that would take it past 5333 particles: 2000 + 3000 = 5000
    // fits in one chunk, while 3000 + 3000 = 6000 needs two. A batching report of 2 calls is
    // expected only where two renderers really shared a chunk. In the fourth case the 6000 splits
    // into 5333 and 667, and the 200 that follow do not top up the 667.
    const Case cases[] = {
        {{3000, 3000}, {3000, 3000}, {}},
        {{2000, 3000}, {5000}, {2}},
        {{6000}, {5333, 667}, {}},          // one system alone draws itself in pieces
        {{100, 6000, 200}, {100, 5333, 667, 200}, {}},
        {{0, 0}, {}, {}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(index);
        std::vector<ParticleSystemRenderer*> renderers;
        for (size_t n : c.systems)
            renderers.push_back(&Drawn(n, "case" + std::to_string(index) + "-" + std::to_string(renderers.size())));
        // Systems of earlier cases stay alive until TearDown, but only the renderers of this case
        // are submitted. Clearing both records keeps the earlier chunks out of the comparison.
        m_Device.vbo.chunks.clear();
        m_Device.batched.clear();
        std::vector<BatchItem> items;
        for (ParticleSystemRenderer* renderer : renderers)
            items.push_back(BatchItem{Matrix4x4f::identity, renderer, 0, 0});
        ParticleSystemRenderer::RenderMultiple(items.data(), items.size(), m_Pass);
        std::vector<uint32_t> drawn;
        for (const RecordingVBO::Chunk& chunk : m_Device.vbo.chunks)
        {
            EXPECT_EQ(chunk.mask, 0x2Fu);
            EXPECT_EQ(chunk.mode, kDrawQuads);
            // The quad path has to give back exactly what it reserved, so a count worked out
            // differently in the two places would show here.
            EXPECT_EQ(chunk.releasedVertices, chunk.vertices);
            EXPECT_EQ(chunk.draws, 1);
            EXPECT_EQ(chunk.viewAtDraw, 0.0f) << "quads are drawn with an identity view";
            // A quad has four vertices, so a full chunk of 5333 particles has 21,332 and divides
            // back to 5333.
            drawn.push_back(chunk.vertices / 4);
        }
        EXPECT_EQ(drawn, c.chunkParticles);
        EXPECT_EQ(m_Device.batched, c.batchedCalls);
        // This holds for the {0, 0} case too, where nothing is drawn: the caller's view must
        // survive a run without chunks.
        EXPECT_EQ(m_Device.GetViewMatrix()[12], 7.0f) << "the view matrix is put back";
        ++index;
    }
}

TEST_F(ParticleRendererTest, AChildWithItsOwnRendererIsNotDrawnByItsParent)
{
    ParticleSystemRenderer& parent = Drawn(5, "parent");
    GameObject& parentObject = parent.GetGameObject();
    ParticleSystem& plain = MakeUnlisted("plain child", false, &parentObject);
    ParticleSystem& grandchild = MakeUnlisted("plain grandchild", false, &plain.GetGameObject());
    ParticleSystem& own = MakeUnlisted("child with renderer", true, &parentObject);
    for (int i = 0; i < 7; ++i)
        AddParticle(plain, Vector3f(1.0f, 0.0f, -10.0f), Vector3f::zero, 5.0f);
    for (int i = 0; i < 3; ++i)
        AddParticle(grandchild, Vector3f(2.0f, 0.0f, -10.0f), Vector3f::zero, 5.0f);
    for (int i = 0; i < 11; ++i)
        AddParticle(own, Vector3f(3.0f, 0.0f, -10.0f), Vector3f::zero, 5.0f);
    ParticleSystem& parentSystem = *parentObject.QueryComponent<ParticleSystem>();
    // 5 of its own, 7 from the plain child and 3 from the grandchild make 15. The 11 of the child
    // that has a renderer are left out, or the count would be 26.
    EXPECT_EQ(ParticleSystemRenderer::CountRenderedParticles(parentSystem), 15u);
    Draw({&parent});
    ASSERT_EQ(m_Device.vbo.chunks.size(), 1u);
    // The count and the draw have to agree on which descendants belong to the renderer, because a
    // chunk sized by one is filled by the other.
    EXPECT_EQ(m_Device.vbo.chunks[0].vertices, 4u * 15u);
    // The gathered quads hold the descendants' particles, none of the other renderer's.
    const ParticleQuadVertex* quads = reinterpret_cast<const ParticleQuadVertex*>(m_Device.vbo.storage.data());
    int atThree = 0;
    for (int q = 0; q < 15; ++q)
        atThree += std::fabs(0.5f * (quads[4 * q].position.x + quads[4 * q + 2].position.x) - 3.0f) < 1e-4f ? 1 : 0;
    EXPECT_EQ(atThree, 0);
}

// The descendants drawn by a renderer are gathered depth first: a child, its own children, then
// the child's later siblings (the quads come out in that order with sorting off, moved by the
// view's x offset of 7).
TEST_F(ParticleRendererTest, RendererlessDescendantsAreGatheredDepthFirst)
{
    // Each system holds one particle whose x names it: 0 for the parent, then 1, 2 and 3. The
    // order of the x values in the buffer is therefore the order in which the systems were
    // gathered.
    ParticleSystemRenderer& parent = Drawn(1, "parent");
    GameObject& parentObject = parent.GetGameObject();
    ParticleSystem& first = MakeUnlisted("first child", false, &parentObject);
    ParticleSystem& firstChild = MakeUnlisted("first child's child", false, &first.GetGameObject());
    ParticleSystem& second = MakeUnlisted("second child", false, &parentObject);
    AddParticle(first, Vector3f(1.0f, 0.0f, -10.0f), Vector3f::zero, 5.0f);
    AddParticle(firstChild, Vector3f(2.0f, 0.0f, -10.0f), Vector3f::zero, 5.0f);
    AddParticle(second, Vector3f(3.0f, 0.0f, -10.0f), Vector3f::zero, 5.0f);
    Draw({&parent});
    ASSERT_EQ(m_Device.vbo.chunks.size(), 1u);
    // Four systems with one particle each give 16 vertices. The check stops the test before the
    // loop below reads quads that were not written.
    ASSERT_EQ(m_Device.vbo.chunks[0].vertices, 4u * 4u);
    const ParticleQuadVertex* quads = reinterpret_cast<const ParticleQuadVertex*>(m_Device.vbo.storage.data());
    std::vector<float> centres;
    // Corners 0 and 2 are opposite, so their midpoint is the quad's centre. For the first child
    // that is 1 + 7 = 8, rounded to remove float error, and 8 - 7 gives 1 again.
    for (int q = 0; q < 4; ++q)
        centres.push_back(std::round(0.5f * (quads[4 * q].position.x + quads[4 * q + 2].position.x)) - 7.0f);
    EXPECT_EQ(centres, (std::vector<float> {0.0f, 1.0f, 2.0f, 3.0f}));
}

// A renderer whose rendererless descendants form a 100,000-level chain counts and prepares them
// all on a thread with a small stack.
TEST_F(ParticleRendererTest, ARendererlessChainOfOneHundredThousandLevelsIsWalkedToTheBottom)
{
    // A walk that recursed once per level would need 100,000 stack frames, far more than a small
    // stack holds, so both calls have to keep their pending nodes elsewhere.
    constexpr int kDepth = 100000;
    ParticleSystemRenderer& top = Drawn(1, "top");
    ParticleSystem& topSystem = *top.GetGameObject().QueryComponent<ParticleSystem>();
    Transform* father = top.GetGameObject().QueryComponent<Transform>();
    ParticleSystem* deepest = nullptr;
    for (int i = 0; i < kDepth; ++i)
    {
        GameObject& level = CreateGameObject("Level", "Transform", "ParticleSystem", nullptr);
        Transform* transform = level.QueryComponent<Transform>();
        // The link is made by hand in both directions, the child entry in the father and the
        // parent pointer in the child. Both are needed: the walk down uses the children, and the
        // hierarchy has to be consistent when TearDown destroys it from the top.
        LazyObjectReference<Transform> entry;
        entry.SetObject(transform);
        father->GetChildrenInternal().push_back(entry);
        transform->SetParentInternal(father);
        father = transform;
        deepest = level.QueryComponent<ParticleSystem>();
    }
    ASSERT_NE(deepest, nullptr);
    // The only particle below the top sits on the last level, so a walk that stops early counts 1
    // instead of 2.
    AddParticle(*deepest, Vector3f(4.0f, 0.0f, -10.0f), Vector3f::zero, 5.0f);
    size_t counted = 0;
    ASSERT_TRUE(SmallStackThread::Run([&] {
        counted = ParticleSystemRenderer::CountRenderedParticles(topSystem);
        ParticleSystemRenderer::EnableAxisArraysRecursive(topSystem);
    }));
    EXPECT_EQ(counted, 2u);
    // The second walk is checked by its effect on the deepest system, since it returns no count.
    EXPECT_NE(deepest->particles.hasAxis, 0);
}

TEST_F(ParticleRendererTest, AMeshRendererWithFourEmptySlotsDrawsNothing)
{
    ParticleSystemRenderer& renderer = Drawn(5, "meshes");
    renderer.SetRenderMode(kParticleRenderMesh);
    // Mesh mode keeps the renderer out of shared quad chunks, so it is drawn on its own path.
    EXPECT_FALSE(renderer.JoinsBatches());
    Draw({&renderer});
    // With no mesh to copy, the renderer must not even reserve a chunk; an empty reservation would
    // already add an entry here.
    EXPECT_TRUE(m_Device.vbo.chunks.empty());
}

TEST_F(ParticleRendererTest, MeshBatchesAreSplitSoThatEveryIndexFitsSixteenBits)
{
    // 30,000 vertices and 9,000 indices a particle: two particles fill a batch (60,000
    // vertices); a third would pass 65,535.
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(mesh, nullptr);
    std::vector<Vector3f> vertices(30000);
    // The vertices form a grid 100 wide and 300 high with a spacing of 0.01.
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = Vector3f(static_cast<float>(i % 100) * 0.01f, static_cast<float>(i / 100) * 0.01f, 0.0f);
    mesh->SetVertices(vertices.data(), static_cast<uint32_t>(vertices.size()));
    std::vector<uint32_t> indices(9000);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<uint32_t>((i * 7) % vertices.size());
    // The formula above yields multiples of 7 wrapped at 30,000 and never reaches 29,999. Setting
    // the last index to it makes the top vertex used, so the largest index in a batch is exactly
    // its vertex count less one.
    indices.back() = 29999;
    mesh->SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kMeshTopologyTriangles);
    ParticleSystemRenderer& renderer = Drawn(3, "mesh particles");
    renderer.SetRenderMode(kParticleRenderMesh);
    // All three particles must still be drawn, so the choice of mesh has to skip the empty slots,
    // including slot 0.
    renderer.meshes[1] = PPtr<Mesh>(mesh);   // the other three slots are empty
    Draw({&renderer});
    ASSERT_EQ(m_Device.vbo.chunks.size(), 2u);
    // The first batch takes two particles, 2 x 30,000 vertices and 2 x 9,000 indices, and the
    // second takes the one left over.
    const uint32_t expected[2][2] = {{60000, 18000}, {30000, 9000}};
    for (int c = 0; c < 2; ++c)
    {
        SCOPED_TRACE(c);
        const RecordingVBO::Chunk& chunk = m_Device.vbo.chunks[c];
        EXPECT_EQ(chunk.mode, kDrawIndexedTriangles);
        EXPECT_EQ(chunk.vertices, expected[c][0]);
        EXPECT_EQ(chunk.indices, expected[c][1]);
        EXPECT_EQ(chunk.releasedVertices, expected[c][0]);
        EXPECT_EQ(chunk.releasedIndices, expected[c][1]);
        // In the first batch the second particle's indices are raised by 30,000, so its top one is
        // 29,999 + 30,000 = 59,999. The second batch starts again from 0 and ends at 29,999.
        EXPECT_EQ(chunk.largestIndex, expected[c][0] - 1) << "indices count on from the batch's earlier particles and stay below its vertices";
        EXPECT_EQ(chunk.draws, 1);
        EXPECT_EQ(chunk.mask, 0x0Du) << "position, colour and texture coordinate without normals";
    }
    // The mesh belongs to no game object of the fixture, so TearDown would not destroy it.
    DestroyObjectWithChecks(mesh);
}

TEST_F(ParticleRendererTest, TheFinishGivesTheRendererTheSystemsBounds)
{
    // A world-space system on an object at (10, 0, 0): its particle at world (12, 0, 0) lies at
    // (2, 0, 0) in the renderer's space.
    ParticleSystemRenderer& renderer = Drawn(0, "bounds");
    renderer.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    ParticleSystem& system = *renderer.GetGameObject().QueryComponent<ParticleSystem>();
    system.runtime->playing = 1;
    // Without emission the hand-placed particle is the only one in the bounds. Its velocity is
    // zero and its lifetime of 5 outlasts the 0.03 step, so it is still at x 12 at the finish.
    system.emission.enabled = 0;
    AddParticle(system, Vector3f(12.0f, 0.0f, 0.0f), Vector3f::zero, 5.0f);
    // The global update visits listed systems only, and Drawn leaves its system unlisted.
    AddToParticleSystemUpdateList(system);
    ParticleSystem::BeginUpdateAll(0.03f);
    ParticleSystem::EndUpdateAll();
    const AABB& box = renderer.GetLocalBounds();
    EXPECT_NEAR(box.GetCenter().x, 2.0f, 1e-5f);
    // The tolerance is tight enough to tell 0.71 from 0.7071, half the diagonal of a quad of size
    // 1, so the factor itself is pinned.
    EXPECT_NEAR(box.GetExtent().x, 0.71f, 1e-5f);
    EXPECT_TRUE(renderer.IsQueuedForUpdate());
    // The world bounds the culler sees hold the particle where it is.
    EXPECT_NEAR(renderer.GetWorldBounds().GetCenter().x, 12.0f, 1e-4f);
}

TEST(ParticleSort, ByDepthTheFarthestComesFirstAndByAgeTheYoungest)
{
    struct Case
    {
        int mode;
        std::vector<float> expectedZ;
    };
    // z -1 (age 3), -5 (age 0, born this frame), -3 (age 1).
    const Case cases[] = {
        {1, {-5.0f, -3.0f, -1.0f}},
        {2, {-5.0f, -3.0f, -1.0f}},
        {3, {-1.0f, -3.0f, -5.0f}},
        {0, {-1.0f, -5.0f, -3.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Sorting rearranges the buffer in place, so each case starts from a new system.
        ParticleSystem system;
        AddParticle(system, Vector3f(0.0f, 0.0f, -1.0f), Vector3f::zero, 5.0f, 3.0f);
        AddParticle(system, Vector3f(0.0f, 0.0f, -5.0f), Vector3f::zero, 5.0f, 0.0f);
        AddParticle(system, Vector3f(0.0f, 0.0f, -3.0f), Vector3f::zero, 5.0f, 1.0f);
        // Each particle's red value and size equal its -z, so after the sort a value that stayed
        // behind no longer matches its particle. The third array is null, which the sort has to
        // accept.
        std::vector<ColorRGBA32> colors = {ColorRGBA32(1, 0, 0, 0), ColorRGBA32(5, 0, 0, 0), ColorRGBA32(3, 0, 0, 0)};
        std::vector<float> sizes = {1.0f, 5.0f, 3.0f};
        ParticleRenderData data{colors.data(), sizes.data(), nullptr};
        SortParticles(Matrix4x4f::identity, system.particles, c.mode, &data);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(system.particles.position[i].z, c.expectedZ[i]);
            // The render data moves with its particle.
            EXPECT_EQ(sizes[i], -c.expectedZ[i]);
            EXPECT_EQ(colors[i].r, static_cast<uint8_t>(-c.expectedZ[i]));
        }
    }
    // Above the stack's share (250 pairs) the keys live on the heap; the order holds.
    ParticleSystem many;
    // 37 and 600 share no factor, so the 600 depths are all different and run from 0 to -599 in a
    // scattered order.
    for (int i = 0; i < 600; ++i)
        AddParticle(many, Vector3f(0.0f, 0.0f, -static_cast<float>((i * 37) % 600)), Vector3f::zero, 5.0f);
    // The render data is optional; with null only the particle buffer is rearranged.
    SortParticles(Matrix4x4f::identity, many.particles, 1, nullptr);
    for (int i = 1; i < 600; ++i)
        ASSERT_LE(many.particles.position[i - 1].z, many.particles.position[i].z);
}

namespace
{
// One particle drawn with a current camera: its four corners as the renderer wrote them.
class ParticleQuadShapeTest : public ParticleRendererTest
{
protected:
    void SetUp() override
    {
        ParticleRendererTest::SetUp();
        // A 64 by 48 window gives the aspect of 4/3 that the size limit test works with.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 64, 48));
        m_CameraObject = &CreateGameObject("Eye", "Transform", "Camera", nullptr);
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        m_SavedCamera = GetRenderManager().GetCurrentCamera();
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    void TearDown() override
    {
        // The saved camera goes back before the test's camera is destroyed, so the render manager
        // never points at a dead one. The camera object is not in the fixture's list and has to be
        // destroyed here.
        GetRenderManager().SetCurrentCamera(m_SavedCamera);
        DestroyGameObjectHierarchy(*m_CameraObject);
        ParticleRendererTest::TearDown();
    }
    // Draws one particle at the world position with the size under the settings and the view
    // matrix; answers its four vertices.
    std::vector<ParticleQuadVertex> DrawOne(const Vector3f& position, float size, const ParticleRendererSettings& settings, const Matrix4x4f& view)
    {
        // A new system is made on each call, so no state carries over from an earlier draw. The
        // view set below replaces the fixture's offset of 7.
        ParticleSystemRenderer& renderer = Drawn(1, "one");
        renderer.settings = settings;
        ParticleSystem& system = *renderer.GetGameObject().QueryComponent<ParticleSystem>();
        system.particles.position[0] = position;
        system.particles.size[0] = size;
        m_Device.SetViewMatrix(view);
        m_Device.vbo.chunks.clear();
        Draw({&renderer});
        // A function that returns a value cannot use the ASSERT macros, so a wrong count is
        // reported and the function carries on.
        EXPECT_EQ(m_Device.vbo.chunks.size(), 1u);
        const ParticleQuadVertex* quads = reinterpret_cast<const ParticleQuadVertex*>(m_Device.vbo.storage.data());
        // The vertices are copied out because the next draw refills the storage.
        return std::vector<ParticleQuadVertex>(quads, quads + 4);
    }
    // Half the side of an axis-aligned billboard (rotation 0): corner 0 at (c.x - h, c.y + h).
    static float HalfSide(const std::vector<ParticleQuadVertex>& quad) { return 0.5f * (quad[1].position.x - quad[0].position.x); }

    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    Camera* m_SavedCamera = nullptr;
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The matrix is stored column by column, so elements 5 and 6 are where the y axis goes: at 30
// degrees to (0, 0.866, 0.5). Negating the angle gives the inverse.
Matrix4x4f ViewTurnedAboutX(float degrees)
{
    const float a = degrees * static_cast<float>(M_PI / 180.0);
    Matrix4x4f view = Matrix4x4f::identity;
    view[5] = std::cos(a);
    view[6] = std::sin(a);
    view[9] = -std::sin(a);
    view[10] = std::cos(a);
    return view;
}

// Elements 0 and 2 are where the x axis goes: at 90 degrees to (0, 0, -1), while the z axis goes
// to (1, 0, 0).
Matrix4x4f ViewTurnedAboutY(float degrees)
{
    const float a = degrees * static_cast<float>(M_PI / 180.0);
    Matrix4x4f view = Matrix4x4f::identity;
    view[0] = std::cos(a);
    view[2] = -std::sin(a);
    view[8] = std::sin(a);
    view[10] = std::cos(a);
    return view;
}
}

// The size limit: a share of the viewport's width at the near plane, growing with the depth for
// a perspective camera and constant for an orthographic one.
TEST_F(ParticleQuadShapeTest, AParticleLargerThanTheLimitAtItsDepthIsDrawnAtTheLimit)
{
    m_Camera->SetFov(60.0f);
    m_Camera->SetNear(0.5f);
    m_Camera->SetOrthographicSize(2.0f);
    const float aspect = 64.0f / 48.0f;
    // The near plane is 2 x 0.5 x tan 30 x 4/3 = 0.770 wide, so a quarter of it scaled to depth 10
    // allows 0.25 x 0.770 x 20 = 3.85, and at depth 4 it allows 1.54.
    const float nearWidth = 2.0f * 0.5f * std::tan(30.0f * static_cast<float>(M_PI / 180.0)) * aspect;
    // The orthographic size is half the height, so the width is 2 x 2 x 4/3 = 5.33 and the limit
    // is 1.33 at both depths tried.
    const float orthographicWidth = 2.0f * 2.0f * aspect;
    ParticleRendererSettings settings;
    settings.maxParticleSize = 0.25f;
    struct Case
    {
        const char* name;
        bool orthographic;
        float depth, size, drawnSize;
    };
    const Case cases[] = {
        {"perspective, under the limit", false, 10.0f, 1.0f, 1.0f},
        {"perspective, over it at depth 10", false, 10.0f, 50.0f, 0.25f * nearWidth * 10.0f / 0.5f},
        {"perspective, over it at depth 4", false, 4.0f, 50.0f, 0.25f * nearWidth * 4.0f / 0.5f},
        {"orthographic, under the limit", true, 10.0f, 1.0f, 1.0f},
        {"orthographic, over it at any depth", true, 10.0f, 50.0f, 0.25f * orthographicWidth},
        {"orthographic, over it nearer", true, 3.0f, 50.0f, 0.25f * orthographicWidth},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Camera->SetOrthographic(c.orthographic);
        const std::vector<ParticleQuadVertex> quad = DrawOne(Vector3f(0.0f, 0.0f, -c.depth), c.size, settings, Matrix4x4f::identity);
        EXPECT_NEAR(HalfSide(quad), 0.5f * c.drawnSize, 1e-3f);
        // The limit shrinks the quad about its centre; it must not push the particle to another
        // depth.
        EXPECT_NEAR(quad[0].position.z, -c.depth, 1e-5f);
    }
}

// Horizontal quads lie in the world's x-z plane, vertical ones stand upright facing the camera,
// whatever the view; their normals face along the quad's axis (normal direction 1) or outward
// through the corners (0), in the world.
TEST_F(ParticleQuadShapeTest, HorizontalAndVerticalQuadsKeepTheirWorldAxesAndNormals)
{
    // The position stays in front of the camera in all five views; turned 90 degrees about y it
    // lands at z -1 in view space.
    const Vector3f position(1.0f, 2.0f, -6.0f);
    struct View
    {
        const char* name;
        Matrix4x4f view, cameraToWorld;   // a rotation and its inverse
    };
    const View views[] = {
        {"not turned", Matrix4x4f::identity, Matrix4x4f::identity},
        {"turned 35 degrees about y", ViewTurnedAboutY(35.0f), ViewTurnedAboutY(-35.0f)},
        {"turned 90 degrees about y", ViewTurnedAboutY(90.0f), ViewTurnedAboutY(-90.0f)},
        {"turned -50 degrees about y", ViewTurnedAboutY(-50.0f), ViewTurnedAboutY(50.0f)},
        {"tilted 30 degrees about x", ViewTurnedAboutX(30.0f), ViewTurnedAboutX(-30.0f)},
    };
    for (const View& v : views)
    {
        SCOPED_TRACE(v.name);
        ParticleRendererSettings settings;
        // A limit this large never applies, so the corner distances depend on the size alone.
        settings.maxParticleSize = 1e6f;

        // Horizontal: corner 0 along world -x, corner 1 along world +z; normals up the world's y.
        settings.renderMode = kParticleRenderHorizontal;
        settings.normalDirection = 1.0f;
        std::vector<ParticleQuadVertex> quad = DrawOne(position, 2.0f, settings, v.view);
        // Vertices are written in view space, so the inverse rotation brings them back to the
        // world. A size of 2 puts each corner 1 from the centre along an axis.
        ExpectNear(v.cameraToWorld.MultiplyPoint3(quad[0].position), position + Vector3f(-1.0f, 0.0f, 0.0f), "horizontal corner 0");
        ExpectNear(v.cameraToWorld.MultiplyPoint3(quad[1].position), position + Vector3f(0.0f, 0.0f, 1.0f), "horizontal corner 1");
        ExpectNear(v.cameraToWorld.MultiplyPoint3(quad[2].position), position + Vector3f(1.0f, 0.0f, 0.0f), "horizontal corner 2");
        for (int k = 0; k < 4; ++k)
            ExpectNear(quad[k].normal, Vector3f(0.0f, 1.0f, 0.0f), "horizontal normal");
        settings.normalDirection = 0.0f;
        quad = DrawOne(position, 2.0f, settings, v.view);
        ExpectNear(quad[0].normal, Vector3f(-1.0f, 0.0f, 0.0f), "outward normal of corner 0");
        ExpectNear(quad[1].normal, Vector3f(0.0f, 0.0f, 1.0f), "outward normal of corner 1");
        ExpectNear(quad[2].normal, Vector3f(1.0f, 0.0f, 0.0f), "outward normal of corner 2");
        ExpectNear(quad[3].normal, Vector3f(0.0f, 0.0f, -1.0f), "outward normal of corner 3");

        // Vertical: corner 1 straight up the world's y, corner 0 level and square to the
        // camera's forward direction, both half the size out; the normal faces the camera.
        settings.renderMode = kParticleRenderVertical;
        settings.normalDirection = 1.0f;
        quad = DrawOne(position, 2.0f, settings, v.view);
        const Vector3f up = v.cameraToWorld.MultiplyPoint3(quad[1].position) - position;
        const Vector3f side = v.cameraToWorld.MultiplyPoint3(quad[0].position) - position;
        const Vector3f forward = v.cameraToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
        // With the camera tilted 30 degrees the forward direction is (0, -0.5, -0.866). An upright
        // quad's normal has no y part, so it is compared with the flattened direction (0, 0, -1).
        const Vector3f levelForward = Normalize(Vector3f(forward.x, 0.0f, forward.z));
        ExpectNear(up, Vector3f(0.0f, 1.0f, 0.0f), "vertical corner 1");
        EXPECT_NEAR(side.y, 0.0f, 1e-4f) << "vertical corner 0 is level";
        EXPECT_NEAR(Magnitude(side), 1.0f, 1e-4f);
        EXPECT_NEAR(Dot(side, forward), 0.0f, 1e-4f) << "the quad faces the camera";
        for (int k = 0; k < 4; ++k)
        {
            // The absolute value accepts a normal pointing either way along that line.
            EXPECT_NEAR(std::fabs(Dot(quad[k].normal, levelForward)), 1.0f, 1e-4f) << "normal " << k << " along the camera's level forward";
            EXPECT_NEAR(Dot(quad[k].normal, up), 0.0f, 1e-4f);
        }
    }
}
