// Mesh: setter limits and messages, index ranges of submeshes, topologies, normals and bounds,
// skin caches, the vertex buffer calls through a recording device and the after-load stripping.
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "tests/Support/LogCapture.h"

#include <cmath>
#include <functional>
#include <numeric>

namespace
{
// Copies a submesh's stored indices out through GetIndices, which keeps the topology: a quad comes
// back as its 4 corners. The container starts empty, so a submesh the mesh refuses comes back as
// an empty vector, and the tests rely on that.
std::vector<uint32_t> Indices(const Mesh& mesh, unsigned submesh)
{
    Mesh::TemporaryIndexContainer out;
    mesh.GetIndices(out, submesh);
    return std::vector<uint32_t>(out.begin(), out.end());
}

// The counterpart of Indices for GetTriangles, which turns strips and quads into a plain triangle
// list. One quad 0, 1, 2, 3 is 4 values through Indices and 6 through this helper.
std::vector<uint32_t> Triangles(const Mesh& mesh, unsigned submesh)
{
    Mesh::TemporaryIndexContainer out;
    mesh.GetTriangles(out, submesh);
    return std::vector<uint32_t>(out.begin(), out.end());
}

using MeshTest = MeshTestFixture;
} // namespace

TEST_F(MeshTest, NewMeshHasOneEmptySubmeshAndIsReadable)
{
    Mesh& mesh = MakeMesh();
    EXPECT_EQ(mesh.GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh.GetSubMeshFast(0).indexCount, 0u);
    EXPECT_TRUE(mesh.GetIsReadable());
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    // Both dirty flags start set, so the first buffer request has to upload vertices and indices
    // even if no setter marked them.
    EXPECT_TRUE(mesh.AreVerticesDirty());
    EXPECT_TRUE(mesh.AreIndicesDirty());
    EXPECT_EQ(mesh.GetClassID(), 43);
    EXPECT_EQ(mesh.GetClassName(), "Mesh");
}

// Pins the limit from both sides: 65535 vertices are taken, one more is refused with a message.
// Indices are stored in 16 bits, so the count has to stay within that range.
TEST_F(MeshTest, VertexCountLimit)
{
    struct Case
    {
        uint32_t count;
        bool accepted;
    };
    for (const Case& c : {Case{65535, true}, Case{65536, false}})
    {
        SCOPED_TRACE(c.count);
        Mesh& mesh = MakeMesh();
        std::vector<Vector3f> positions(c.count, Vector3f(1, 2, 3));
        LogCapture log;
        mesh.SetVertices(positions.data(), c.count);
        // The mesh was new, so a refused call leaves the count at 0 and nothing is truncated to
        // the limit.
        EXPECT_EQ(mesh.GetVertexCount(), c.accepted ? c.count : 0u);
        EXPECT_EQ(log.CountContaining("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."), c.accepted ? 0u : 1u);
    }
}

// A vertex array may not shrink below what the indices use. Going from 4 to 3 vertices is refused
// while a triangle names index 3, since that index would then read past the array, and is accepted
// when the highest index is 2.
TEST_F(MeshTest, ShrinkingBelowUsedIndicesIsRefused)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> triangles;
        bool accepted;
    };
    const Case cases[] = {{"triangles use index 3", {0, 1, 3}, false}, {"triangles use 0..2", {0, 1, 2}, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeMeshWith(4, c.triangles);
        // The points span (-1, 0, 0) to (1, 4, 0). The extent is half the size, so the expected
        // centre is (0, 2, 0) and the extent (1, 2, 0).
        const Vector3f three[3] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 4, 0)};
        LogCapture log;
        mesh.SetVertices(three, 3);
        EXPECT_EQ(log.CountContaining("Mesh.vertices is too small."), c.accepted ? 0u : 1u);
        EXPECT_EQ(mesh.GetVertexCount(), c.accepted ? 3u : 4u);
        // An accepted call that changes the vertex count also recomputes the bounds. The refused
        // case has nothing new to check, as the old 4 vertices stay.
        if (c.accepted)
        {
            EXPECT_EQ(mesh.GetBounds().GetCenter(), Vector3f(0, 2, 0));
            EXPECT_EQ(mesh.GetBounds().GetExtent(), Vector3f(1, 2, 0));
        }
    }
}

// The reverse of the shrinking case: replacing 3 vertices by 3 others does not touch the bounds. A
// caller that moves vertices without changing their number has to call RecalculateBounds itself.
TEST_F(MeshTest, SameCountLeavesBoundsAlone)
{
    Mesh& mesh = MakeMeshWith(3);
    // A box that fits none of the positions, so any recomputation would show in the centre.
    mesh.SetBounds(AABB(Vector3f(5, 5, 5), Vector3f(1, 1, 1)));
    const Vector3f moved[3] = {Vector3f(100, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    mesh.SetVertices(moved, 3);
    EXPECT_EQ(mesh.GetBounds().GetCenter(), Vector3f(5, 5, 5));
    // The positions must have been replaced all the same; otherwise a setter that did nothing
    // would pass the check on the bounds.
    Vector3f out[3];
    mesh.GetVertices(out);
    EXPECT_EQ(out[0], Vector3f(100, 0, 0));
}

// The submeshes share one index buffer, laid out one after the other, so resizing one range has to
// shift the bytes and the firstByte of those behind it. Indices take 2 bytes each: 3 indices put
// the next submesh at byte 6, and 9 put it at byte 18.
TEST_F(MeshTest, SetIndicesMovesLaterSubmeshes)
{
    Mesh& mesh = MakeMeshWith(9);
    mesh.SetSubMeshCount(2);
    const uint32_t first[3] = {0, 1, 2}, second[6] = {3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(mesh.SetIndicesComplex(first, 3, 0, kMeshTopologyTriangles, 0));
    ASSERT_TRUE(mesh.SetIndicesComplex(second, 6, 1, kMeshTopologyTriangles, 0));
    EXPECT_EQ(mesh.GetSubMeshFast(1).firstByte, 6u);
    const uint32_t nine[9] = {8, 7, 6, 5, 4, 3, 2, 1, 0};
    ASSERT_TRUE(mesh.SetIndicesComplex(nine, 9, 0, kMeshTopologyTriangles, 0));
    EXPECT_EQ(mesh.GetSubMeshFast(1).firstByte, 18u);
    // 9 indices of submesh 0 and 6 of submesh 1 make 15 indices, 30 bytes.
    EXPECT_EQ(mesh.GetIndexBuffer().size(), 30u);
    EXPECT_EQ(Indices(mesh, 1), (std::vector<uint32_t>{3, 4, 5, 6, 7, 8})) << "the later submesh keeps its indices";
    EXPECT_EQ(Indices(mesh, 0), (std::vector<uint32_t>(nine, nine + 9)));
    // The vertex range of a submesh follows from its lowest and highest index. Submesh 1 uses 3 to
    // 8, which gives firstVertex 3 and vertexCount 6, and moving its bytes must not change that.
    EXPECT_EQ(mesh.GetSubMeshFast(0).firstVertex, 0u);
    EXPECT_EQ(mesh.GetSubMeshFast(0).vertexCount, 9u);
    EXPECT_EQ(mesh.GetSubMeshFast(1).firstVertex, 3u);
    EXPECT_EQ(mesh.GetSubMeshFast(1).vertexCount, 6u);
    // Shrinking the first range moves the second back.
    ASSERT_TRUE(mesh.SetIndicesComplex(first, 3, 0, kMeshTopologyTriangles, 0));
    EXPECT_EQ(mesh.GetSubMeshFast(1).firstByte, 6u);
    EXPECT_EQ(Indices(mesh, 1), (std::vector<uint32_t>{3, 4, 5, 6, 7, 8}));
    // Cutting to one submesh cuts the index buffer at its end.
    mesh.SetSubMeshCount(1);
    EXPECT_EQ(mesh.GetIndexBuffer().size(), 6u);
    mesh.SetSubMeshCount(3);
    // Added submeshes are empty and start at the end of the buffer, here byte 6 behind the 3
    // indices of submesh 0.
    EXPECT_EQ(mesh.GetSubMeshFast(2).firstByte, 6u);
    mesh.SetSubMeshCount(0);
    EXPECT_TRUE(mesh.GetIndexBuffer().empty());
}

// Each case breaks one rule and keeps the others, so the message tells which check refused it. The
// same mesh serves them all, and its index buffer has to stay empty from one refusal to the next.
TEST_F(MeshTest, SetIndicesChecksInOrder)
{
    Mesh& mesh = MakeMeshWith(4);
    // The mesh has vertices 0 to 3, so 4 is the smallest index that is out of range.
    const uint32_t four[4] = {0, 1, 2, 3}, outside[3] = {0, 1, 4};
    struct Case
    {
        const char* name;
        const uint32_t* indices;
        uint32_t count;
        unsigned submesh;
        int topology;
        const char* message;
    };
    const Case cases[] = {
        {"null with a count", nullptr, 3, 0, kMeshTopologyTriangles, "failed setting triangles. triangles is NULL"},
        {"submesh out of range", four, 3, 1, kMeshTopologyTriangles, "Failed setting triangles. Submesh index is out of bounds."},
        {"not a multiple of 3", four, 4, 0, kMeshTopologyTriangles,
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"index past the vertices", outside, 3, 0, kMeshTopologyTriangles,
         "Failed setting triangles. Some indices are referencing out of bounds vertices."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(mesh.SetIndicesComplex(c.indices, c.count, c.submesh, c.topology, 0));
        EXPECT_EQ(log.CountContaining(c.message), 1u);
        EXPECT_TRUE(mesh.GetIndexBuffer().empty());
    }
    // The same 4 indices that failed as triangles pass as one quad, because the multiple of 3
    // applies to triangle lists. GetTriangles splits the quad along the corner 0 to 2 diagonal,
    // while GetIndices returns it as stored.
    EXPECT_TRUE(mesh.SetIndicesComplex(four, 4, 0, kMeshTopologyQuads, 0));
    EXPECT_EQ(Triangles(mesh, 0), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(Indices(mesh, 0), (std::vector<uint32_t>{0, 1, 2, 3}));
    // The flag tells the setter how wide the caller's elements are. Without it the 6 bytes would
    // be read as three 32-bit values, past the end of the array.
    const uint16_t sixteen[3] = {3, 2, 1};
    EXPECT_TRUE(mesh.SetIndicesComplex(sixteen, 3, 0, kMeshTopologyTriangles, Mesh::k16BitIndices));
    EXPECT_EQ(Indices(mesh, 0), (std::vector<uint32_t>{3, 2, 1}));
}

// Puts a strip, a quad and a triangle list in one mesh, so that per-submesh conversion and the
// joined result of GetAllTriangles can be compared.
TEST_F(MeshTest, TopologyConversions)
{
    Mesh& mesh = MakeMeshWith(6);
    mesh.SetSubMeshCount(3);
    // The repeated 3 in the strip makes its last two windows, (2, 3, 3) and (3, 3, 4), degenerate.
    // Six strip indices therefore give 2 triangles instead of 4.
    const uint32_t strip[6] = {0, 1, 2, 3, 3, 4}, quads[4] = {2, 3, 4, 5}, list[3] = {5, 4, 3};
    ASSERT_TRUE(mesh.SetIndicesComplex(strip, 6, 0, kMeshTopologyTriangleStrip, 0));
    ASSERT_TRUE(mesh.SetIndicesComplex(quads, 4, 1, kMeshTopologyQuads, 0));
    ASSERT_TRUE(mesh.SetIndicesComplex(list, 3, 2, kMeshTopologyTriangles, 0));
    // Strip: (0,1,2), (2,1,3) with the odd winding swapped, then degenerates skipped.
    EXPECT_EQ(Triangles(mesh, 0), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    Mesh::TemporaryIndexContainer all, stripOut;
    mesh.GetAllTriangles(all);
    // The submeshes follow in order: 6 indices from the strip, 6 from the quad as (2, 3, 4) and
    // (2, 4, 5), and the 3 of the list unchanged, 15 in all.
    EXPECT_EQ(std::vector<uint32_t>(all.begin(), all.end()), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4, 2, 4, 5, 5, 4, 3}));
    mesh.GetTriangleStrip(stripOut, 0);
    EXPECT_EQ(stripOut.size(), 6u);
    // The container still holds the 6 indices of the call before, so this also shows that the
    // getter empties its output when the submesh is no strip.
    mesh.GetTriangleStrip(stripOut, 1);
    EXPECT_TRUE(stripOut.empty()) << "quads are not a strip";
    LogCapture log;
    // Valid submeshes are 0 to 2, so 3 is the first bad one. The two getters log different
    // messages, which lets one capture count them separately.
    EXPECT_TRUE(Triangles(mesh, 3).empty());
    EXPECT_EQ(log.CountContaining("Failed getting triangles. Submesh index is out of bounds."), 1u);
    EXPECT_TRUE(Indices(mesh, 7).empty());
    EXPECT_EQ(log.CountContaining("Failed getting indices. Submesh index is out of bounds."), 1u);
}

// Covers the contract between the vertex count and the other channels: a setter needs exactly one
// element per vertex, growing the vertex array extends the channels already present with defaults,
// and a null array removes a channel.
TEST_F(MeshTest, ChannelSettersCheckLengthsAndGrowingFillsDefaults)
{
    Mesh& mesh = MakeMeshWith(2);
    const Vector3f normals[2] = {Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
    const ColorRGBA32 colors[2] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8)};
    const Vector2f uv[2] = {Vector2f(0.5f, 0.25f), Vector2f(1, 1)};
    mesh.SetNormals(normals, 2);
    mesh.SetColors32(colors, 2);
    mesh.SetUV(0, uv, 2);
    mesh.SetUV(1, uv, 2);
    // One bit for positions and one for each of the four channels set above. Tangents were not set
    // and have no bit here, so a wrongly accepted tangent array would change the mask.
    ASSERT_EQ(mesh.GetAvailableChannels(), 1u | 2 | 4 | 8 | 16);

    // One element short: the message names the channel, nothing changes.
    struct Case
    {
        const char* name;
        // The lambdas capture the arrays and the mesh by reference, so these have to outlive the
        // table.
        std::function<void()> set;
    };
    const Vector4f tangents[1] = {Vector4f(1, 0, 0, 1)};
    const ColorRGBAf floatColors[1] = {ColorRGBAf(1, 1, 1, 1)};
    const Case cases[] = {
        {"normals", [&] { mesh.SetNormals(normals, 1); }},
        {"tangents", [&] { mesh.SetTangents(tangents, 1); }},
        {"uv", [&] { mesh.SetUV(0, uv, 1); }},
        {"uv2", [&] { mesh.SetUV(1, uv, 1); }},
        {"colors", [&] { mesh.SetColors(floatColors, 1); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        c.set();
        // The case name is part of the expected text, so it must be spelled as the message spells
        // the channel: the second coordinate set is uv2, though its index is 1.
        EXPECT_EQ(log.CountContaining(std::string("Mesh.") + c.name +
                                      " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."),
                  1u);
        EXPECT_EQ(mesh.GetAvailableChannels(), 1u | 2 | 4 | 8 | 16);
    }

    const Vector3f four[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(3, 0, 0)};
    // Going from 2 to 4 vertices must keep elements 0 and 1 of each channel and fill 2 and 3.
    // Missing colours become opaque white, while normals and texture coordinates become zero.
    mesh.SetVertices(four, 4);
    ASSERT_EQ(mesh.GetVertexCount(), 4u);
    ColorRGBA32 outColors[4];
    Vector3f outNormals[4];
    Vector2f outUV0[4], outUV1[4];
    mesh.GetColors32(outColors);
    mesh.GetNormals(outNormals);
    mesh.GetUV(0, outUV0);
    mesh.GetUV(1, outUV1);
    EXPECT_EQ(outColors[1].g, 6) << "old vertices keep their values";
    EXPECT_EQ(outNormals[0], Vector3f(0, 1, 0));
    for (int v = 2; v < 4; ++v)
    {
        SCOPED_TRACE(v);
        // The sum reaches 1020 only if all four bytes are 255, so one comparison covers the whole
        // colour.
        EXPECT_EQ(outColors[v].r + outColors[v].g + outColors[v].b + outColors[v].a, 4 * 255);
        EXPECT_EQ(outNormals[v], Vector3f(0, 0, 0));
        EXPECT_EQ(outUV0[v], Vector2f(0, 0));
        EXPECT_EQ(outUV1[v], Vector2f(0, 0));
    }

    // Float colours become bytes: clamped, times 255, plus 0.5, truncated.
    const ColorRGBAf asFloats[4] = {ColorRGBAf(-1, 0.5f, 2, 1), ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), ColorRGBAf(1, 1, 1, 1)};
    // Worked values: -1 clamps to 0; 0.5 gives 127.5 + 0.5 = 128; 2 clamps to 1 and gives 255; 0.1
    // gives 25.5 + 0.5 = 26.
    mesh.SetColors(asFloats, 4);
    mesh.GetColors32(outColors);
    EXPECT_EQ(outColors[0].r, 0);
    EXPECT_EQ(outColors[0].g, 128);
    EXPECT_EQ(outColors[0].b, 255);
    EXPECT_EQ(outColors[2].r, 26);
    // A null array removes the channel.
    mesh.SetNormals(nullptr, 0);
    EXPECT_EQ(mesh.GetAvailableChannels() & 2u, 0u);
}

// With stream compression on, the setters leave the mesh as it is. Each call would otherwise show:
// SetVertices in the count, SetNormals, given a matching length of 3, and RecalculateNormals in
// the channel mask.
TEST_F(MeshTest, StreamCompressedMeshIgnoresSetters)
{
    Mesh& mesh = MakeMeshWith(3);
    mesh.SetStreamCompression(1);
    const Vector3f four[4] = {};
    mesh.SetVertices(four, 4);
    mesh.SetNormals(four, 3);
    mesh.RecalculateNormals();
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetAvailableChannels(), 1u);
}

TEST_F(MeshTest, RecalculateNormalsWeighsByArea)
{
    // Two triangles sharing vertex 0: a big one in the xy plane and a small one in the xz plane.
    Mesh& mesh = MakeMesh();
    // The cross product of two edges is twice as long as the triangle's area. Edges (2, 0, 0) and
    // (0, 2, 0) give (0, 0, 4); edges (0, 0, -1) and (1, 0, 0) give (0, -1, 0). Summing them
    // before normalising is what lets the larger face weigh more.
    const Vector3f positions[5] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, -1), Vector3f(1, 0, 0)};
    mesh.SetVertices(positions, 5);
    const uint32_t triangles[6] = {0, 1, 2, 0, 3, 4};
    ASSERT_TRUE(mesh.SetIndicesComplex(triangles, 6, 0, kMeshTopologyTriangles, 0));
    mesh.RecalculateNormals();
    Vector3f normals[5];
    mesh.GetNormals(normals);
    // Face normals (unnormalised): (0, 0, 4) and (0, -1, 0) -> vertex 0 gets (0, -1, 4) / |...|.
    const float length = std::sqrt(17.0f);
    // The squared length of (0, -1, 4) is 1 + 16 = 17. Had the faces been normalised before the
    // sum, y and z would have equal size.
    EXPECT_FLOAT_EQ(normals[0].y, -1.0f / length);
    EXPECT_FLOAT_EQ(normals[0].z, 4.0f / length);
    // Vertices 1 and 3 each belong to one triangle, so they get that face's unit normal whatever
    // its area.
    EXPECT_EQ(normals[1], Vector3f(0, 0, 1));
    EXPECT_EQ(normals[3], Vector3f(0, -1, 0));
}

TEST_F(MeshTest, RecalculateBoundsCoversMeshAndSubmeshes)
{
    Mesh& mesh = MakeMesh();
    // All four points span (-1, 0, 0) to (3, 5, 9), centre (1, 2.5, 4.5). Submesh 0 leaves out the
    // last point, so its box stays flat at z = 0; that separates the submesh box from the mesh
    // box.
    const Vector3f positions[4] = {Vector3f(-1, 0, 0), Vector3f(3, 0, 0), Vector3f(0, 5, 0), Vector3f(0, 0, 9)};
    mesh.SetVertices(positions, 4);
    mesh.SetSubMeshCount(2);
    const uint32_t a[3] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndicesComplex(a, 3, 0, kMeshTopologyTriangles, 0));
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.GetBounds().GetCenter(), Vector3f(1, 2.5f, 4.5f));
    EXPECT_EQ(mesh.GetBounds().GetExtent(), Vector3f(2, 2.5f, 4.5f));
    EXPECT_EQ(mesh.GetSubMeshFast(0).localAABB.GetCenter(), Vector3f(1, 2.5f, 0));
    EXPECT_EQ(mesh.GetSubMeshFast(1).localAABB.GetExtent(), Vector3f(0, 0, 0)) << "a submesh without indices";
    // A cleared mesh has no points to start a minimum and maximum from. The bounds must then come
    // out as zero size, and one submesh remains, as on a new mesh.
    mesh.Clear(false);
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.GetBounds().GetExtent(), Vector3f(0, 0, 0));
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_EQ(mesh.GetSubMeshCount(), 1u);
}

// Follows one skin through the setter, the reduced 1-bone and 2-bone copies that GetSkinInfluence
// derives from the 4-bone weights, the per-bone bounds, a refused change and the removal of the
// skin.
TEST_F(MeshTest, BoneWeightsAndSkinCaches)
{
    Mesh& mesh = MakeMeshWith(3);
    BoneInfluence influences[3] = {};
    // Vertex 0 has weight beyond its second slot, vertex 1 follows a single bone, and vertex 2 has
    // no weight in its first two slots, which is the hard case for the 2-bone form.
    influences[0] = {{0.6f, 0.2f, 0.2f, 0}, {1, 2, 3, 0}};
    influences[1] = {{1, 0, 0, 0}, {0, 0, 0, 0}};
    influences[2] = {{0, 0, 0.5f, 0.5f}, {4, 5, 6, 7}};
    LogCapture log;
    // Two influences for three vertices are refused as a length mismatch. The mesh had no skin
    // before, so it must still have none.
    EXPECT_FALSE(mesh.SetBoneWeights(influences, 2));
    EXPECT_EQ(log.CountContaining("Mesh.boneWeights is out of bounds."), 1u);
    EXPECT_FALSE(mesh.IsSkinned()) << "the skin stays as it was";
    EXPECT_EQ(mesh.GetSkinInfluence(4), nullptr);

    ASSERT_TRUE(mesh.SetBoneWeights(influences, 3));
    EXPECT_EQ(mesh.GetVertexData().GetStream(0).channelMask, 1u) << "skinned stream masks";
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh.GetSkinInfluence(2));
    ASSERT_NE(two, nullptr);
    // The 2-bone form keeps the first two slots and rescales them to a sum of 1: 0.6 / 0.8 = 0.75
    // and 0.2 / 0.8 = 0.25.
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.75f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.25f);
    EXPECT_EQ(two[0].boneIndex[1], 2);
    EXPECT_EQ(two[1].weight[0], 1.0f);
    // Vertex 2 keeps weights 0 and 0, so the rescaling must not divide by their sum.
    EXPECT_TRUE(std::isfinite(two[2].weight[0]) && std::isfinite(two[2].weight[1])) << "two zero weights give no NaN";
    const int32_t* one = static_cast<const int32_t*>(mesh.GetSkinInfluence(1));
    // The 1-bone form has no weights, just one 32-bit bone index per vertex taken from the first
    // slot; vertex 2 has 4 there.
    EXPECT_EQ(one[2], 4);
    // Forms exist for 1, 2 and 4 bones; asking for 3 gives null even on a skinned mesh.
    EXPECT_EQ(mesh.GetSkinInfluence(3), nullptr);
    EXPECT_EQ(mesh.GetMaxBoneIndex(), 7);

    // Per-bone bounds: bone 1 places vertex 0 through its bind pose; bones past the bind poses
    // are skipped.
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(10, 0, 0));
    mesh.SetBindposes(poses, 2);
    const dynamic_array<MinMaxAABB>& bounds = mesh.GetCachedBonesBounds();
    // The result has one box per bind pose, not per bone index used: the weights name bones up to
    // 7, but there are 2 poses.
    ASSERT_EQ(bounds.size(), 2u);
    EXPECT_EQ(bounds[1].m_Min, Vector3f(10, 0, 0));
    // Vertex 0 names bone 0 in its last slot with weight 0. If slots without weight counted, its
    // position (0, 0, 0) would pull this minimum to (0, 0, -1).
    EXPECT_EQ(bounds[0].m_Min, Vector3f(1, 2, -1)) << "vertex 1 through bone 0";

    // A negative bone index is refused and the weights stay as they were.
    BoneInfluence negative[3] = {influences[0], influences[1], influences[2]};
    // The changed slot has weight 0, so this shows that an index is checked whatever its weight.
    negative[1].boneIndex[3] = -1;
    EXPECT_FALSE(mesh.SetBoneWeights(negative, 3));
    EXPECT_EQ(log.CountContaining("Mesh.boneWeights holds a negative bone index."), 1u);
    ASSERT_TRUE(mesh.IsSkinned());
    EXPECT_EQ(mesh.GetMaxBoneIndex(), 7);

    // A null array with count 0 is a valid request to remove the skin, so it returns true, unlike
    // the length mismatch above.
    EXPECT_TRUE(mesh.SetBoneWeights(nullptr, 0));
    EXPECT_FALSE(mesh.IsSkinned());
    EXPECT_EQ(mesh.GetVertexData().GetStream(0).channelMask, 1u);
}

// A scale of 4 along y turns position 1 from (1, 2, -1) into (1, 8, -1). The normal (0, 1, 0) must
// come back with length 1, and the zero normal must stay zero instead of becoming NaN from a
// division by its length.
TEST_F(MeshTest, CopyTransformedMovesPositionsAndRenormalisesNormals)
{
    Mesh& source = MakeMeshWith(2, {});
    const Vector3f normals[2] = {Vector3f(0, 1, 0), Vector3f(0, 0, 0)};
    source.SetNormals(normals, 2);
    Mesh& copy = MakeMesh();
    Matrix4x4f matrix;
    matrix.SetScale(Vector3f(1, 4, 1));
    copy.CopyTransformed(source, matrix);
    Vector3f positions[2], outNormals[2];
    copy.GetVertices(positions);
    copy.GetNormals(outNormals);
    EXPECT_EQ(positions[1], Vector3f(1, 8, -1));
    EXPECT_FLOAT_EQ(outNormals[0].y, 1.0f);
    EXPECT_EQ(outNormals[1], Vector3f(0, 0, 0));
}

// Walks one mesh through the life of its buffer: none without indices, created and filled on the
// first request, refilled when channels are added or data is lost, and deleted once the indices
// are gone. The steps build on each other, so their order matters.
TEST_F(MeshTest, VertexBufferCalls)
{
    Mesh& mesh = MakeMeshWith(3);
    EXPECT_EQ(mesh.GetSharedVBO(0), nullptr) << "no indices: no buffer";
    EXPECT_TRUE(m_Device.created.empty());
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(mesh.SetIndicesComplex(triangle, 3, 0, kMeshTopologyTriangles, 0));
    // Set before the first request, so the hint can reach the buffer when it is created.
    mesh.SetInternalMesh(true);
    VBO* vbo = mesh.GetSharedVBO(0);
    ASSERT_NE(vbo, nullptr);
    // This reference is valid until the device deletes the buffer near the end of the test; the
    // checks after that go through the device.
    RecordingVBO& recorded = *m_Device.Last();
    EXPECT_TRUE(recorded.internalHint);
    ASSERT_EQ(recorded.vertexUpdates.size(), 1u);
    ASSERT_EQ(recorded.indexUpdates.size(), 1u);
    EXPECT_EQ(recorded.indexUpdates[0].count, 3);
    EXPECT_EQ(recorded.indexUpdates[0].topologyMask, 1u);
    EXPECT_FALSE(mesh.AreVerticesDirty());

    // Nothing changed: no upload. Asking for more channels: one vertex upload with them.
    mesh.GetSharedVBO(kVertexChannelMaskVertex);
    EXPECT_EQ(recorded.vertexUpdates.size(), 1u);
    mesh.GetSharedVBO(kVertexChannelMaskVertex | kVertexChannelMaskColor | kVertexChannelMaskTexCoord1);
    ASSERT_EQ(recorded.vertexUpdates.size(), 2u);
    // Points into a growing vector: the next upload may move its elements, so use this reference
    // before another GetSharedVBO call.
    const VertexBufferData& data = recorded.vertexUpdates[1];
    EXPECT_TRUE(data.channels[kVertexChannelColor].IsValid()) << "a white colour channel was added";
    EXPECT_FALSE(data.channels[kVertexChannelTexCoord1].IsValid()) << "no uv0 to alias";
    ColorRGBA32 colors[3];
    // The white colours were added to the mesh itself and can be read back from it. The second
    // coordinate set below is handled differently and exists only in the upload.
    mesh.GetColors32(colors);
    EXPECT_EQ(colors[2].b, 255);

    // The second set aliases the first.
    const Vector2f uv[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    mesh.SetUV(0, uv, 3);
    mesh.GetSharedVBO(kVertexChannelMaskTexCoord1);
    const VertexBufferData& aliased = recorded.vertexUpdates.back();
    // Equal descriptions mean that both sets read the same bytes. The stream's mask must carry the
    // second bit too, so that it agrees with the channel table.
    EXPECT_EQ(aliased.channels[kVertexChannelTexCoord1], aliased.channels[kVertexChannelTexCoord0]);
    EXPECT_NE(aliased.streams[0].channelMask & kVertexChannelMaskTexCoord1, 0u);
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kVertexChannelTexCoord1)) << "the mesh itself has no second set";

    // A dynamic mesh whose buffer lost its data uploads again; emptying the indices deletes it.
    mesh.MarkDynamic();
    recorded.lost = true;
    // Counting from here isolates the upload caused by the lost flag, since the vertices were not
    // changed in between.
    const size_t uploads = recorded.vertexUpdates.size();
    mesh.GetSharedVBO(0);
    EXPECT_EQ(recorded.vertexUpdates.size(), uploads + 1);
    EXPECT_EQ(recorded.GetVertexStreamMode(0), kStreamModeDynamic);
    // Removing the submeshes empties the index buffer but leaves the device buffer alone.
    // UpdateVBO is the call that finds nothing to draw and has the device delete it.
    mesh.SetSubMeshCount(0);
    mesh.UpdateVBO(0);
    EXPECT_EQ(m_Device.deleted.size(), 1u);
    EXPECT_EQ(mesh.GetVBO(), nullptr);
}

// After a load the buffer is filled, then the mesh frees what it need not keep: vertices stay if
// readable or keepVertices is set, indices if readable or keepIndices is set.
TEST_F(MeshTest, AfterLoadStripsNonReadableMeshes)
{
    struct Case
    {
        const char* name;
        bool readable, keepVertices, keepIndices;
        // colorInBuffer is the opposite of dataKept in each row: once the vertex block is freed a
        // missing colour channel can no longer be added, so white is uploaded beforehand.
        bool dataKept, indicesKept, colorInBuffer;
    };
    const Case cases[] = {
        {"readable", true, false, false, true, true, false},
        {"not readable", false, false, false, false, false, true},
        {"not readable, keeps vertices", false, true, false, true, false, false},
        {"not readable, keeps indices", false, false, true, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = MakeMeshWith(3, {0, 1, 2});
        mesh.SetIsReadable(c.readable);
        mesh.SetKeepVertices(c.keepVertices);
        mesh.SetKeepIndices(c.keepIndices);
        mesh.AfterLoad(kAfterLoadFromDisk);
        // Each case makes a new mesh and AfterLoad creates its buffer, so the last one created
        // belongs to this case. Earlier meshes live on until TearDown.
        RecordingVBO* vbo = m_Device.Last();
        ASSERT_NE(vbo, nullptr);
        ASSERT_FALSE(vbo->vertexUpdates.empty());
        EXPECT_EQ(vbo->vertexUpdates.back().channels[kVertexChannelColor].IsValid(), c.colorInBuffer);
        EXPECT_EQ(mesh.GetVertexData().GetDataPtr() != nullptr, c.dataKept);
        EXPECT_EQ(!mesh.GetIndexBuffer().empty(), c.indicesKept);
        EXPECT_EQ(mesh.GetVertexCount(), 3u) << "the layout stays";
        // Drawing later does not read the freed block.
        EXPECT_EQ(mesh.GetSharedVBO(kVertexChannelMaskNormal), vbo);
        if (!c.dataKept)
        {
            // With the block freed, the last upload on record must carry no pointer to it.
            EXPECT_EQ(vbo->vertexUpdates.back().buffer, nullptr);
        }
    }
}

// Freeing depends on a finished upload, not on the readable flag alone. Without a device the only
// copy of the geometry is in the mesh, so it has to survive AfterLoad.
TEST_F(MeshTest, AfterLoadWithoutDeviceKeepsEverythingForTheFirstDraw)
{
    Mesh& mesh = MakeMeshWith(3, {0, 1, 2});
    mesh.SetIsReadable(false);
    SetGfxDevice(nullptr);
    mesh.AfterLoad(kAfterLoadFromDisk);
    EXPECT_NE(mesh.GetVertexData().GetDataPtr(), nullptr) << "nothing uploaded, nothing freed";
    EXPECT_FALSE(mesh.GetIndexBuffer().empty());
    EXPECT_EQ(mesh.GetVBO(), nullptr);
    // The device must be back before the next request, and also before TearDown, which deletes the
    // meshes while a device is set.
    SetGfxDevice(&m_Device);
    EXPECT_NE(mesh.GetSharedVBO(0), nullptr);
    EXPECT_EQ(m_Device.Last()->indexUpdates.size(), 1u);
}
