// Collision data of meshes: extraction with welding, the refused meshes, cooking (the lone
// triangle doubled, the matrix and the flip), the loading-thread preparation by usage flags, the
// kit's meshes made in AfterLoad and released with the mesh, and the dirty flag.
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"

#include "Runtime/Dynamics/Stream/MemoryStream.h"
#include "Runtime/Filters/Mesh/CollisionMeshData.h"
#include "Runtime/Math/Color.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <memory>
#include <thread>

namespace
{
using CollisionMeshDataTest = MeshTestFixture;

// An extraction's result in standard vectors, with the 16-bit indices widened to 32 bits so that a
// test can compare them directly with its expected lists.
struct Extracted
{
    bool ok = false;
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> remap;
};

// The lists are copied out whatever ExtractCollisionData returns, so a caller has to look at ok
// before relying on them.
Extracted Extract(const Mesh& mesh)
{
    dynamic_array<Vector3f> vertices;
    dynamic_array<uint16_t> triangles, remap;
    Extracted out;
    out.ok = ExtractCollisionData(mesh, vertices, triangles, remap);
    out.vertices.assign(vertices.begin(), vertices.end());
    out.triangles.assign(triangles.begin(), triangles.end());
    out.remap.assign(remap.begin(), remap.end());
    return out;
}

// Cooks a triangle mesh and makes the kit's mesh of it (released by the caller's SDK check).
std::vector<uint32_t> CookedTriangles(const Mesh& mesh, const Matrix4x4f& matrix, int flags, std::vector<Vector3f>* points = nullptr)
{
    // The stream links the two halves: cooking writes into it and the SDK builds its mesh by
    // reading it back.
    MemoryStream stream;
    EXPECT_TRUE(CookCollisionMesh(mesh, false, matrix, flags, stream));
    PhysicsTriangleMesh* cooked = GetPhysicsSDK()->CreateTriangleMesh(stream);
    EXPECT_NE(cooked, nullptr);
    if (cooked == nullptr)
        return {};
    // Triangles and points are copied before the release below, after which the cooked mesh must
    // not be touched.
    std::vector<uint32_t> triangles = cooked->GetTriangles();
    if (points != nullptr)
        *points = cooked->GetPoints();
    GetPhysicsSDK()->ReleaseTriangleMesh(*cooked);
    return triangles;
}

// Loads a mesh as the loading thread would: the threaded step on another thread, then the main
// thread's integration.
void LoadThreaded(Mesh& mesh)
{
    // The join comes straight after the start, so the two load steps never overlap. The thread
    // only makes the first step run off the main thread, and AfterLoad then finds its results
    // finished.
    std::thread loading([&mesh] { mesh.AfterLoadOnLoadingThread(); });
    loading.join();
    mesh.AfterLoad(kAfterLoadThreadedIntegration);
}
} // namespace

TEST_F(CollisionMeshDataTest, PositionsAreWeldedAcrossSubmeshesInFirstOccurrenceOrder)
{
    Mesh& mesh = MakeMesh();
    // Vertex 2 and vertex 4 repeat vertex 0; vertex 5 repeats vertex 3.
    const Vector3f positions[6] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0)};
    mesh.SetVertices(positions, 6);
    mesh.SetSubMeshCount(2);
    const uint32_t first[3] = {0, 1, 2};
    const uint32_t second[3] = {3, 4, 5};
    ASSERT_TRUE(mesh.SetIndicesComplex(first, 3, 0, kMeshTopologyTriangles, 0));
    ASSERT_TRUE(mesh.SetIndicesComplex(second, 3, 1, kMeshTopologyTriangles, 0));

    const Extracted out = Extract(mesh);
    ASSERT_TRUE(out.ok);
    // Vertices 0, 2 and 4 become welded vertex 0, vertex 1 stays 1, and vertices 3 and 5 become 2,
    // numbered in the order the positions first appear.
    EXPECT_EQ(out.vertices, (std::vector<Vector3f> {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}));
    // The first submesh 0, 1, 2 turns into 0, 1, 0 and the second 3, 4, 5 into 2, 0, 2. Triangles
    // that welding collapses are kept in the list. It equals the remap here only because the two
    // submeshes index the vertices as 0 to 5 in order.
    EXPECT_EQ(out.triangles, (std::vector<uint32_t> {0, 1, 0, 2, 0, 2}));
    EXPECT_EQ(out.remap, (std::vector<uint32_t> {0, 1, 0, 2, 0, 2}));
}

TEST_F(CollisionMeshDataTest, StripsGiveTheirTrianglesAndUniqueVerticesStay)
{
    Mesh& mesh = MakeMeshWith(4);
    const uint32_t strip[5] = {0, 1, 2, 3, 3}; // the last triangle is degenerate
    ASSERT_TRUE(mesh.SetIndicesComplex(strip, 5, 0, kMeshTopologyTriangleStrip, 0));
    const Extracted out = Extract(mesh);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.vertices.size(), 4u);
    // The strip's windows are (0, 1, 2), (1, 2, 3) and (2, 3, 3). The second has its first two
    // corners swapped to (2, 1, 3) to keep the winding, and the third is dropped because it
    // repeats a vertex.
    EXPECT_EQ(out.triangles, (std::vector<uint32_t> {0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(out.remap, (std::vector<uint32_t> {0, 1, 2, 3}));
}

TEST_F(CollisionMeshDataTest, MeshesThatCannotGiveCollisionDataAreRefused)
{
    // Each case starts from the same usable one-triangle mesh, and prepare spoils it in one way.
    struct Case
    {
        const char* name;
        std::function<void(Mesh&)> prepare;
        const char* message; // null: refused without one
    };
    // The quads go into submesh 1 while submesh 0 keeps its triangle, so a single submesh of
    // another topology is enough for the whole mesh to be refused.
    const Case cases[] = {
        {"no vertices", [](Mesh& mesh) { mesh.Clear(false); }, nullptr},
        {"quads", [](Mesh& mesh)
         {
             const uint32_t quad[4] = {0, 1, 2, 3};
             mesh.SetSubMeshCount(2);
             ASSERT_TRUE(mesh.SetIndicesComplex(quad, 4, 1, kMeshTopologyQuads, 0));
         },
         "Failed to extract collision data: non-triangle mesh."},
        {"CPU vertices freed", [](Mesh& mesh) { mesh.GetVertexData().FreeData(); },
         "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeMeshWith(4, {0, 1, 2});
        c.prepare(mesh);
        // The capture starts after prepare, so the counts below hold only what extraction and
        // cooking log.
        LogCapture log;
        EXPECT_FALSE(Extract(mesh).ok);
        MemoryStream stream;
        EXPECT_FALSE(CookCollisionMesh(mesh, false, Matrix4x4f::identity, 0, stream));
        // A refused cooking must leave nothing in the stream.
        EXPECT_EQ(stream.GetLength(), 0);
        // The message is expected twice because Extract and CookCollisionMesh each run the
        // extraction once. The mesh without vertices is refused silently by both.
        EXPECT_EQ(log.Count(), c.message != nullptr ? 2u : 0u);
        if (c.message != nullptr)
        {
            EXPECT_EQ(log.CountContaining(c.message), 2u);
        }
    }
}

TEST_F(CollisionMeshDataTest, ALoneTriangleIsCookedTwiceAndLargerListsAsTheyAre)
{
    // The indices 0, 1, 2 come back as 0, 1, 2, 0, 1, 2, while the two-triangle list on the next
    // line passes through unchanged.
    EXPECT_EQ(CookedTriangles(MakeCookableMeshWith(3, {0, 1, 2}), Matrix4x4f::identity, 0), (std::vector<uint32_t> {0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(CookedTriangles(MakeCookableMeshWith(4, {0, 1, 2, 2, 3, 0}), Matrix4x4f::identity, 0), (std::vector<uint32_t> {0, 1, 2, 2, 3, 0}));
}

TEST_F(CollisionMeshDataTest, TransformFlagsApplyTheMatrixWithoutTranslationAndFlipNegativeScale)
{
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(2, 3, 4));
    // This is the x translation. If it were applied, the second point's x would be 2 * 1 + 100 =
    // 102 instead of 2.
    matrix.Get(0, 3) = 100.0f; // never applied
    struct Case
    {
        const char* name;
        int flags;
        Vector3f secondPoint; // of (1, 2, -1)
        std::vector<uint32_t> triangles;
    };
    // Scaling takes (1, 2, -1) to (1 * 2, 2 * 3, -1 * 4) = (2, 6, -4). The flip swaps the last two
    // corners of a triangle, so (2, 1, 3) becomes (2, 3, 1). The matrix has only positive scales,
    // which shows that the flag bit decides the flip and not the matrix.
    const Case cases[] = {
        {"no flags: as stored", 0, Vector3f(1, 2, -1), {0, 1, 2, 2, 1, 3}},
        {"uniform bit: scaled", 1, Vector3f(2, 6, -4), {0, 1, 2, 2, 1, 3}},
        {"negative-scale bit: scaled and flipped", 4, Vector3f(2, 6, -4), {0, 2, 1, 2, 3, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Vector3f> points;
        EXPECT_EQ(CookedTriangles(MakeCookableMeshWith(4, {0, 1, 2, 2, 1, 3}), matrix, c.flags, &points), c.triangles);
        ASSERT_EQ(points.size(), 4u);
        EXPECT_EQ(points[1], c.secondPoint);
    }
}

TEST_F(CollisionMeshDataTest, ConvexCookingHandsTheWeldedPointsToTheHull)
{
    Mesh& mesh = MakeMesh();
    // Vertex 2 repeats vertex 0, so the hull should get three points from the four vertices.
    // Without welding there would be a fourth.
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 1, 0)};
    mesh.SetVertices(positions, 4);
    const uint32_t triangles[6] = {0, 1, 3, 2, 3, 1};
    ASSERT_TRUE(mesh.SetIndicesComplex(triangles, 6, 0, kMeshTopologyTriangles, 0));
    MemoryStream stream;
    ASSERT_TRUE(CookCollisionMesh(mesh, true, Matrix4x4f::identity, 0, stream));
    PhysicsConvexMesh* convex = GetPhysicsSDK()->CreateConvexMesh(stream);
    ASSERT_NE(convex, nullptr);
    EXPECT_EQ(convex->GetPoints(), (std::vector<Vector3f> {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}));
    GetPhysicsSDK()->ReleaseConvexMesh(*convex);
}

TEST_F(CollisionMeshDataTest, UsageFlagsChooseWhatTheLoadingThreadCooksAndAfterLoadMakesMeshes)
{
    struct Case
    {
        int usage;
        bool convex, triangles;
    };
    // Bit 2 asks for the convex mesh and bit 4 for the triangle mesh, independently, so 6 gives
    // both. Bit 1 alone cooks nothing.
    const Case cases[] = {{0, false, false}, {2, true, false}, {4, false, true}, {6, true, true}, {1, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.usage);
        // The SDK's counts are taken anew for each case and compared as differences, so meshes
        // alive from elsewhere do not disturb the checks.
        const int convexBefore = GetPhysicsSDK()->GetConvexMeshCount();
        const int trianglesBefore = GetPhysicsSDK()->GetTriangleMeshCount();
        Mesh& mesh = MakeCookableMeshWith(4, {0, 1, 2, 2, 1, 3});
        // The flags have to be set before the loading-thread step, which reads them to decide what
        // to cook.
        mesh.SetMeshUsageFlags(c.usage);

        std::thread loading([&mesh] { mesh.AfterLoadOnLoadingThread(); });
        loading.join();
        // This refers to the mesh's own data, so the same reference shows the state before and
        // after AfterLoad. It must not be read once the mesh is deleted below.
        const MeshPhysicsData& data = mesh.GetMeshPhysicsData();
        EXPECT_EQ(data.GetConvexStream() != nullptr, c.convex);
        EXPECT_EQ(data.GetTriangleStream() != nullptr, c.triangles);
        // The threaded step leaves only cooked streams. Making the SDK's meshes waits for
        // AfterLoad.
        EXPECT_EQ(data.GetConvexMesh(), nullptr);

        mesh.AfterLoad(kAfterLoadThreadedIntegration);
        // Integration uses up the streams: they are gone afterwards, whether or not a mesh was
        // wanted.
        EXPECT_EQ(data.GetConvexStream(), nullptr);
        EXPECT_EQ(data.GetTriangleStream(), nullptr);
        EXPECT_EQ(data.GetConvexMesh() != nullptr, c.convex);
        // This has to be an assertion that stops the test, because the mesh is dereferenced next.
        ASSERT_EQ(data.GetTriangleMesh() != nullptr, c.triangles);
        if (c.triangles)
        {
            EXPECT_EQ(data.GetTriangleMesh()->GetTriangles(), (std::vector<uint32_t> {0, 1, 2, 2, 1, 3}));
            EXPECT_FLOAT_EQ(data.GetTriangleMesh()->GetConvexEdgeThreshold(), 0.001f);
        }
        // Read from disk: the fresh data is not dirty.
        EXPECT_FALSE(data.IsDirty());
        EXPECT_EQ(GetPhysicsSDK()->GetConvexMeshCount(), convexBefore + (c.convex ? 1 : 0));
        EXPECT_EQ(GetPhysicsSDK()->GetTriangleMeshCount(), trianglesBefore + (c.triangles ? 1 : 0));

        // The mesh's destruction releases them.
        DeleteObjectWithLabel(&mesh);
        // The mesh just deleted is the newest entry of the fixture's list, so dropping the last
        // one keeps a dangling pointer out of it.
        m_Meshes.pop_back();
        EXPECT_EQ(GetPhysicsSDK()->GetConvexMeshCount(), convexBefore);
        EXPECT_EQ(GetPhysicsSDK()->GetTriangleMeshCount(), trianglesBefore);
    }
}

TEST_F(CollisionMeshDataTest, AFailedCookingKeepsItsStreamButMakesNoMesh)
{
    Mesh& mesh = MakeCookableMeshWith(4);
    const uint32_t quad[4] = {0, 1, 2, 3};
    ASSERT_TRUE(mesh.SetIndicesComplex(quad, 4, 0, kMeshTopologyQuads, 0));
    // Both kinds are requested, so the quads are refused twice, once per cooking, and the message
    // is logged twice.
    mesh.SetMeshUsageFlags(kMeshUsageCookTriangles | kMeshUsageCookConvex);
    LogCapture log;
    mesh.AfterLoadOnLoadingThread();
    EXPECT_EQ(log.CountContaining("Failed to extract collision data: non-triangle mesh."), 2u);
    // A stream that exists therefore does not prove that cooking succeeded. Code that needs the
    // result has to check the mesh after AfterLoad.
    ASSERT_NE(mesh.GetMeshPhysicsData().GetTriangleStream(), nullptr);
    ASSERT_NE(mesh.GetMeshPhysicsData().GetConvexStream(), nullptr);
    mesh.AfterLoad(kAfterLoadThreadedIntegration);
    EXPECT_EQ(mesh.GetMeshPhysicsData().GetTriangleMesh(), nullptr);
    EXPECT_EQ(mesh.GetMeshPhysicsData().GetConvexMesh(), nullptr);
    // The stream is dropped even though no mesh came of it.
    EXPECT_EQ(mesh.GetMeshPhysicsData().GetTriangleStream(), nullptr);
}

TEST_F(CollisionMeshDataTest, PositionsAndIndicesMakeTheDataDirtyColoursDoNot)
{
    struct Case
    {
        const char* name;
        std::function<void(Mesh&)> change;
        bool dirty;
    };
    // Only positions and indices feed the cooked data, so a colour change leaves it valid. The
    // index case uses SetIndices, while the other tests here mostly go through SetIndicesComplex.
    const Case cases[] = {
        {"colours", [](Mesh& mesh)
         {
             const std::vector<ColorRGBA32> colors(4, ColorRGBA32(1, 2, 3, 4));
             mesh.SetColors32(colors.data(), 4);
         },
         false},
        {"positions", [](Mesh& mesh)
         {
             const std::vector<Vector3f> positions(4, Vector3f(1, 1, 1));
             mesh.SetVertices(positions.data(), 4);
         },
         true},
        {"indices", [](Mesh& mesh)
         {
             const uint32_t triangles[3] = {3, 2, 1};
             mesh.SetIndices(triangles, 3, 0, kMeshTopologyTriangles);
         },
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeCookableMeshWith(4, {0, 1, 2, 2, 1, 3});
        mesh.SetMeshUsageFlags(kMeshUsageCookTriangles);
        LoadThreaded(mesh);
        // Cooked data has to exist and be clean before the change. Otherwise the flag read
        // afterwards would say nothing about what the change did.
        ASSERT_NE(mesh.GetMeshPhysicsData().GetTriangleMesh(), nullptr);
        ASSERT_FALSE(mesh.GetMeshPhysicsData().IsDirty());
        c.change(mesh);
        EXPECT_EQ(mesh.GetMeshPhysicsData().IsDirty(), c.dirty);
    }
}

TEST_F(CollisionMeshDataTest, DirtinessNeedsDataAndFollowsTheLoadMode)
{
    // Without data nothing is out of date.
    Mesh& plain = MakeCookableMeshWith(4, {0, 1, 2});
    const std::vector<Vector3f> positions(4, Vector3f(2, 2, 2));
    plain.SetVertices(positions.data(), 4);
    // No usage flags were set and no loading-thread step ran, so there is no cooked data that
    // either the new positions or this call could outdate.
    plain.AfterLoad(kAfterLoadFromCode);
    EXPECT_FALSE(plain.GetMeshPhysicsData().IsDirty());

    // With data, an after-load that is not a read from disk marks it.
    struct Case
    {
        AfterLoadMode mode;
        bool dirty;
    };
    for (const Case& c : {Case{kAfterLoadFromCode, true}, Case{kAfterLoadFromDisk, false}, Case{kAfterLoadThreadedIntegration, false}})
    {
        SCOPED_TRACE(c.mode);
        Mesh& mesh = MakeCookableMeshWith(4, {0, 1, 2});
        mesh.SetMeshUsageFlags(kMeshUsageCookConvex);
        // Called directly on the test's thread, this leaves a convex stream behind, which is the
        // data that the dirty flag needs.
        mesh.AfterLoadOnLoadingThread();
        mesh.AfterLoad(c.mode);
        // Only the load from code marks the data. In the from-code and from-disk cases the convex
        // mesh is still absent, so a stream alone already counts as data.
        EXPECT_EQ(mesh.GetMeshPhysicsData().IsDirty(), c.dirty);
        // Only a threaded integration turns the stream into a mesh.
        EXPECT_EQ(mesh.GetMeshPhysicsData().GetConvexMesh() != nullptr, c.mode == kAfterLoadThreadedIntegration);
    }
}

namespace
{
// Joins the mesh-making helpers with the persistent manager, because the test both builds a mesh
// to store and loads it back from a file.
class CollisionMeshDataFileTest : public MeshTestFixture, public PersistentManagerFixture
{
};
} // namespace

TEST_F(CollisionMeshDataFileTest, AMeshLoadedOnTheLoadingThreadIsCookedBeforeItsVerticesGo)
{
    // Stored without access: once its buffer holds the vertices, the CPU copies are freed, so
    // only the loading thread's cooking can have read them.
    std::string path;
    {
        Mesh& stored = MakeCookableMeshWith(4, {0, 1, 2, 2, 1, 3});
        // With access off, the loaded mesh frees its CPU vertices after the upload. Cooking any
        // later than that would find nothing to extract.
        stored.SetIsReadable(false);
        stored.SetMeshUsageFlags(kMeshUsageCookTriangles);
        DataBuilder::SerializedFileDescription file;
        file.objects.push_back(DataBuilder::ObjectDescription{.pathID = 1, .object = &stored});
        path = folder.Write("meshes.assets", DataBuilder::WriteSerializedFile(file));
    }
    std::thread loading([&] { manager->LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, nullptr); });
    loading.join();
    SteppingClock clock(0.001);
    // Integration is allowed only around the one call that finishes the load on this thread, after
    // the loading thread has been joined.
    manager->SetIntegrationAllowed(true);
    manager->IntegrateThreadedObjects(10.0f);
    manager->SetIntegrationAllowed(false);

    // The path ID 1 is the one given to the mesh when the file was written above.
    Mesh* loaded = dynamic_cast<Mesh*>(Object::FindByInstanceID(manager->GetInstanceIDFromPathAndFileID(path, 1)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetVertexData().GetDataPtr(), nullptr) << "the CPU vertices are gone";
    const PhysicsTriangleMesh* cooked = loaded->GetMeshPhysicsData().GetTriangleMesh();
    ASSERT_NE(cooked, nullptr);
    EXPECT_EQ(cooked->GetTriangles(), (std::vector<uint32_t> {0, 1, 2, 2, 1, 3}));
    // The position of vertex 3 survives in the cooked mesh although the loaded mesh no longer has
    // its CPU copy.
    EXPECT_EQ(cooked->GetPoints()[3], Vector3f(3, 6, -9));
    EXPECT_EQ(loaded->GetMeshPhysicsData().GetConvexMesh(), nullptr);
    EXPECT_FALSE(loaded->GetMeshPhysicsData().IsDirty());
    // The manager created this mesh rather than the fixture's helpers, so the test deletes it
    // itself.
    DeleteObjectImmediate(loaded);
}
