// The compressed stored form of meshes: what a compressed mesh writes outside and inside
// "m_CompressedMesh", the round trip through a file's bytes at each level, and refused streams.
#include "Runtime/Filters/Mesh/Compression/CompressedMesh.h"
#include "Runtime/Filters/Mesh/MeshCompressionHooks.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
    using TransferTest::Bytes;

    // Builds meshes and takes them through their serialised bytes. The tests set a compression
    // level, write the mesh, and then compare the bytes with a stream built by hand, read them
    // into a second mesh, or damage them first. The hooks do the compressing and unpacking inside
    // Write and Read, so they have to be installed before either is called.
    class MeshCompressionHooksTest : public MeshTestFixture
    {
    protected:
        void SetUp() override
        {
            MeshTestFixture::SetUp();
            // Another test of the binary may have run with other hooks.
            InstallMeshCompressionHooks();
        }

        // The serialised data is copied out of the temporary array into Bytes, which the tests can
        // compare, resize and splice.
        static Bytes Write(Mesh& mesh)
        {
            dynamic_array<uint8_t> data(kMemTempOverflow);
            WriteObjectToVector(mesh, data, 0);
            return TransferTest::ToBytes(data);
        }
        // Only reads the stream. AfterLoad is not called here; a test that needs that step calls
        // it on its own.
        static void Read(Mesh& mesh, const Bytes& bytes) { ReadObjectFromVector(mesh, TransferTest::ToArray(bytes), 0); }

        // 24 vertices on a bent strip with every channel, two submeshes, skinned with two bind
        // poses when asked.
        Mesh& MakeFullMesh(bool skinned)
        {
            Mesh& mesh = MakeMesh();
            mesh.SetName("full");
            const uint32_t n = 24;
            std::vector<Vector3f> positions, normals;
            std::vector<Vector4f> tangents;
            std::vector<Vector2f> uv0, uv1;
            std::vector<ColorRGBA32> colors;
            std::vector<BoneInfluence> skin;
            for (uint32_t i = 0; i < n; ++i)
            {
                const float a = 0.3f * float(i);
                // x reaches 4 at i = 0 and y goes down to -7, so all components together span 11.
                // The round trip derives its position tolerance from that span.
                positions.push_back(Vector3f(std::cos(a) * 4.0f, float(i % 2) * 1.5f - 7.0f, std::sin(a) * 2.0f));
                // Unit length, since 0.36 + 0.64 = 1. The y component is -0.8 at every third
                // vertex and 0.8 at the others, so both signs occur and neither is close to zero.
                normals.push_back(Vector3f(std::cos(a) * 0.6f, 0.8f * (i % 3 == 0 ? -1.0f : 1.0f), std::sin(a) * 0.6f));
                // Unit length and at right angles to the normal, with w alternating between -1 and
                // 1.
                tangents.push_back(Vector4f(-std::sin(a), 0.0f, std::cos(a), i % 2 ? 1.0f : -1.0f));
                uv0.push_back(Vector2f(float(i) / float(n), float(i % 2)));
                uv1.push_back(Vector2f(0.5f * float(i % 4) / 3.0f, 0.25f));
                // With 24 vertices the largest red is 230 and the smallest green 232, so nothing
                // wraps round in a byte.
                colors.push_back(ColorRGBA32(uint8_t(10 * i), uint8_t(255 - i), 0, uint8_t(i % 2 ? 255 : 128)));
                // The larger weight comes first, while the bones alternate between 0, 1 and 1, 0,
                // so a swap of the two would show.
                BoneInfluence influence = {{0.75f, 0.25f, 0.0f, 0.0f}, {int32_t(i % 2), int32_t(1 - i % 2), 0, 0}};
                skin.push_back(influence);
            }
            mesh.SetVertices(positions.data(), n);
            mesh.SetNormals(normals.data(), n);
            mesh.SetTangents(tangents.data(), n);
            mesh.SetUV(0, uv0.data(), n);
            mesh.SetUV(1, uv1.data(), n);
            mesh.SetColors32(colors.data(), n);
            // Comes before the index calls, because the second of them fills submesh 1, which has
            // to exist by then.
            mesh.SetSubMeshCount(2);
            std::vector<uint32_t> first, second;
            // Ten triangles over vertices 0 to 11, i running from 0 to 9: 30 indices.
            for (uint32_t i = 0; i + 2 < 12; ++i)
                first.insert(first.end(), {i, i + 1, i + 2});
            // Ten more over vertices 12 to 23, with the last two indices swapped, so the two
            // submeshes hold different patterns.
            for (uint32_t i = 12; i + 2 < n; ++i)
                second.insert(second.end(), {i, i + 2, i + 1});
            EXPECT_TRUE(mesh.SetIndicesComplex(first.data(), uint32_t(first.size()), 0, kMeshTopologyTriangles, 0));
            EXPECT_TRUE(mesh.SetIndicesComplex(second.data(), uint32_t(second.size()), 1, kMeshTopologyTriangles, 0));
            if (skinned)
            {
                Matrix4x4f moved = Matrix4x4f::identity;
                // Entry (0, 3) is the x translation; it makes the second pose differ from the
                // first.
                moved.Get(0, 3) = 2.5f;
                const Matrix4x4f poses[2] = {Matrix4x4f::identity, moved};
                mesh.SetBindposes(poses, 2);
                EXPECT_TRUE(mesh.SetBoneWeights(skin.data(), n));
            }
            return mesh;
        }
    };

    // The values must not be empty, as both bounds start from the first one.
    float SpanOf(const std::vector<float>& values)
    {
        float lo = values[0], hi = values[0];
        for (float v : values)
        {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    }
}

TEST_F(MeshCompressionHooksTest, CompressedMeshWritesEmptyIndicesAndVertexDataButItsBindPoses)
{
    Mesh& mesh = MakeFullMesh(true);
    mesh.SetMeshCompression(2);
    const Bytes written = Write(mesh);

    // Name (4 + 4 padded), two submeshes (4 + 80), the five flag bytes and their padding.
    TransferTest::StreamBuilder s;
    s.Str("full").I32(2);
    // Each record takes five fields of 4 bytes and the bounds of 24, 44 bytes in all.
    for (unsigned sub = 0; sub < 2; ++sub)
    {
        const SubMesh& m = mesh.GetSubMeshFast(sub);
        s.U32(m.firstByte).U32(m.indexCount).I32(m.topology).U32(m.firstVertex).U32(m.vertexCount);
        s.Raw(&m.localAABB, sizeof(AABB));
    }
    // Five bytes, then three of padding to get back to a multiple of four.
    s.U8(2).U8(0).U8(1).U8(0).U8(0).Pad();
    s.I32(0);                                   // "m_IndexBuffer": empty
    s.I32(0);                                   // "m_Skin": empty
    // The bind poses are the one array written in full beside the compressed form: 16 floats each,
    // row by row.
    s.I32(2);                                   // "m_BindPose": e00, e01, ... (rows)
    for (const Matrix4x4f& pose : mesh.GetBindposes())
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                s.F32(pose.Get(row, column));
    // Empty vertex data is not short. Its tables of six and of four entries keep their length and
    // are filled with zeros, and a data size of 0 closes it: 92 bytes altogether.
    s.U32(0).U32(0).I32(6);                     // "m_VertexData": no channels, no vertices
    for (int c = 0; c < 6; ++c)
        s.U32(0);
    s.I32(4);
    for (int i = 0; i < 4; ++i)
        s.U32(0).U32(0).U32(0);
    s.I32(0);
    // "m_CompressedMesh": what the compressed form of the mesh's own arrays writes.
    MeshArrays arrays;
    // The expected bytes come from the same Compress call with the same level. What this checks is
    // that the mesh writes that form unchanged and in this place, not how exact the packing is.
    GetMeshArrays(mesh, arrays);
    CompressedMesh compressed;
    compressed.Compress(arrays, 2);
    const Bytes compressedBytes = TransferTest::Write(compressed);
    s.Raw(compressedBytes.data(), compressedBytes.size());
    // These last 28 bytes, the bounds and one integer, are what the tests of damaged streams count
    // back over to find the end of the compressed form.
    s.Raw(&mesh.GetBounds(), sizeof(AABB)).I32(0);
    EXPECT_TRUE(TransferTest::SameBytes(s.Get(), written));
    // Counted in single numbers, not in vertices: three components for each of 24 positions, and
    // three indices for each of 20 triangles.
    EXPECT_EQ(compressed.m_Vertices.GetNumItems(), 3u * 24u);
    EXPECT_EQ(compressed.m_Triangles.GetNumItems(), 30u + 30u);
}

TEST_F(MeshCompressionHooksTest, RoundTripStaysWithinTheQuantisationErrorAtEachLevel)
{
    for (int level = 1; level <= 3; ++level)
    {
        SCOPED_TRACE(level);
        Mesh& mesh = MakeFullMesh(true);
        mesh.SetMeshCompression(level);
        const Bytes written = Write(mesh);
        Mesh& copy = MakeMesh();
        LogCapture log;
        Read(copy, written);
        // The streamed message is evaluated only when the check fails, so Entries()[0] is not
        // touched while the log is empty.
        EXPECT_EQ(log.Count(), 0u) << log.Entries()[0].message;

        const uint32_t n = mesh.GetVertexCount();
        ASSERT_EQ(copy.GetVertexCount(), n);
        EXPECT_EQ(copy.GetMeshCompression(), level);
        EXPECT_EQ(copy.GetAvailableChannels(), mesh.GetAvailableChannels());
        EXPECT_EQ(copy.GetIndexBuffer().size(), mesh.GetIndexBuffer().size());
        // Indices are packed without loss, so they have to match byte for byte, and so do the bind
        // poses below. Only vertex channels get a tolerance.
        EXPECT_EQ(0, std::memcmp(copy.GetIndexBuffer().data(), mesh.GetIndexBuffer().data(), mesh.GetIndexBuffer().size()));
        ASSERT_EQ(copy.GetSubMeshCount(), 2u);
        EXPECT_EQ(copy.GetSubMeshFast(1).firstByte, mesh.GetSubMeshFast(1).firstByte);
        EXPECT_EQ(copy.GetBindposes().size(), 2u);
        EXPECT_EQ(0, std::memcmp(copy.GetBindposes().data(), mesh.GetBindposes().data(), 2 * sizeof(Matrix4x4f)));
        EXPECT_TRUE(copy.CheckStoredGeometry());
        // Skinned meshes keep what skinning rewrites in a stream of its own.
        uint32_t masks[kMaxVertexStreams];
        copy.GetVertexData().GetStreamMasks(masks);
        EXPECT_EQ(0, std::memcmp(masks, kSkinnedStreamMasks, sizeof(masks)));

        MeshArrays before, after;
        GetMeshArrays(mesh, before);
        GetMeshArrays(copy, after);
        const MeshCompressionBits bits = GetMeshCompressionBits(level);
        // All position components go into one list, and both texture coordinate sets into another,
        // because the tolerance is taken from one common range for each. A component with a small
        // range of its own gets the same step as the widest.
        std::vector<float> positions, uvs;
        for (const Vector3f& v : before.vertices)
            positions.insert(positions.end(), {v.x, v.y, v.z});
        for (const Vector2f& v : before.uv0)
            uvs.insert(uvs.end(), {v.x, v.y});
        for (const Vector2f& v : before.uv1)
            uvs.insert(uvs.end(), {v.x, v.y});
        // A range cut into 2^bits values has 2^bits - 1 steps. With 10 bits and the span of 11 a
        // step is 11 / 1023, about 0.011. A whole step is allowed, and the small addend covers
        // float rounding.
        const float positionStep = SpanOf(positions) / float((1u << bits.positions) - 1u) + 1e-5f;
        // Texture coordinates span 0..1: no adjustment.
        const float uvStep = SpanOf(uvs) / float((1u << bits.texCoords) - 1u) + 1e-5f;
        for (uint32_t v = 0; v < n; ++v)
        {
            SCOPED_TRACE(v);
            EXPECT_NEAR(after.vertices[v].x, before.vertices[v].x, positionStep);
            EXPECT_NEAR(after.vertices[v].y, before.vertices[v].y, positionStep);
            EXPECT_NEAR(after.vertices[v].z, before.vertices[v].z, positionStep);
            EXPECT_NEAR(after.uv0[v].x, before.uv0[v].x, uvStep);
            EXPECT_NEAR(after.uv1[v].y, before.uv1[v].y, uvStep);
            // Only the side of the normal is checked here, since y is at least 0.8 away from zero.
            EXPECT_EQ(after.normals[v].y > 0.0f, before.normals[v].y > 0.0f);
            // The sign in w and the colours are expected back exactly at every level.
            EXPECT_EQ(after.tangents[v].w, before.tangents[v].w);
            EXPECT_EQ(after.colors[v], before.colors[v]);
            // 0.75 and 0.25 in 31sts: 23 and 8.
            EXPECT_FLOAT_EQ(after.skin[v].weight[0], 23.0f / 31.0f);
            // The rounded parts still add up, 23 + 8 = 31, so the weights of a vertex keep the sum
            // of 1.
            EXPECT_FLOAT_EQ(after.skin[v].weight[1], 8.0f / 31.0f);
            EXPECT_EQ(after.skin[v].boneIndex[0], before.skin[v].boneIndex[0]);
            EXPECT_EQ(after.skin[v].boneIndex[1], before.skin[v].boneIndex[1]);
        }
    }
}

TEST_F(MeshCompressionHooksTest, UnskinnedMeshWithoutSecondUVRoundTrips)
{
    Mesh& mesh = MakeMeshWith(5, {0, 1, 2, 2, 3, 4});
    mesh.SetMeshCompression(3);
    Mesh& copy = MakeMesh();
    Read(copy, Write(mesh));
    ASSERT_EQ(copy.GetVertexCount(), 5u);
    // Exactly the position channel: loading must not add channels that the source did not have.
    EXPECT_EQ(copy.GetAvailableChannels(), static_cast<uint32_t>(kVertexChannelMaskVertex));
    EXPECT_FALSE(copy.IsSkinned());
    uint32_t masks[kMaxVertexStreams];
    copy.GetVertexData().GetStreamMasks(masks);
    // An unskinned mesh needs no separate stream, so the positions sit in the first one and the
    // other three stay empty.
    const uint32_t positionsOnly[kMaxVertexStreams] = {kVertexChannelMaskVertex, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(masks, positionsOnly, sizeof(masks)));
    std::vector<Vector3f> positions(5);
    copy.GetVertices(positions.data());
    // Positions (i, 2i, -i) span -4..8 over all components: 10 bits give steps of 12 / 1023.
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(positions[i].x, float(i), 12.0f / 1023.0f + 1e-5f);
        EXPECT_NEAR(positions[i].y, 2.0f * float(i), 12.0f / 1023.0f + 1e-5f);
        EXPECT_NEAR(positions[i].z, -float(i), 12.0f / 1023.0f + 1e-5f);
    }
}

// Damaged compressed streams are refused when loaded: the mesh ends empty and draws nothing.
TEST_F(MeshCompressionHooksTest, DamagedCompressedStreamsAreRefusedOnLoad)
{
    Mesh& source = MakeFullMesh(false);
    source.SetMeshCompression(1);
    const Bytes good = Write(source);
    MeshArrays arrays;
    GetMeshArrays(source, arrays);
    CompressedMesh compressed;
    // Compressing again gives the size of the form inside the written bytes, from which its start
    // is found. The memcmp below proves the position before any offset is used.
    compressed.Compress(arrays, 1);
    const Bytes compressedBytes = TransferTest::Write(compressed);
    // The compressed form sits right before the bounds (24 bytes) and the usage flags (4).
    const size_t start = good.size() - 28 - compressedBytes.size();
    ASSERT_EQ(0, std::memcmp(good.data() + start, compressedBytes.data(), compressedBytes.size()));
    const size_t vertexItems = start;               // "m_Vertices" "m_NumItems"
    // The bit size follows four fields of 4 bytes, the item count being the first, and then the
    // packed data itself.
    const size_t vertexBitSize = start + 4 + 4 + 4 + 4 + compressed.m_Vertices.GetData().size();

    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* message;
    };
    // Copies the bytes instead of writing through an integer pointer, as the offset need not be
    // aligned.
    auto put32 = [](Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // The first case claims 372 items where the data holds 72. The third claims 30, which is 10
    // vertices, while the texture coordinates still have 24 * 2 * 2 = 96 items. The last cut also
    // takes away the bounds and flags after the form.
    const Case cases[] = {
        {"more positions than the data holds", [&](Bytes& b) { put32(b, vertexItems, 3 * 24 + 300); }, "m_Vertices"},
        {"position bit size above 32", [&](Bytes& b) { b[vertexBitSize] = 40; }, "m_Vertices"},
        {"fewer positions than the other channels", [&](Bytes& b) { put32(b, vertexItems, 3 * 10); }, "m_UV: 96 items for 10 vertices"},
        {"cut inside the compressed form", [&](Bytes& b) { b.resize(start + compressedBytes.size() / 2); }, "ends or breaks off before its compressed form"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that one damage does not carry over into the next.
        Bytes damaged = good;
        c.damage(damaged);
        Mesh& mesh = MakeMesh();
        LogCapture log;
        Read(mesh, damaged);
        EXPECT_TRUE(log.Contains(c.message)) << (log.Count() ? log.Entries()[0].message : std::string("no message"));
        EXPECT_EQ(mesh.GetVertexCount(), 0u);
        EXPECT_TRUE(mesh.GetIndexBuffer().empty());
        // Loading goes on after a refused stream, so this step has to cope with the empty mesh,
        // and asking for its buffer must give null.
        mesh.AfterLoad(kAfterLoadFromDisk);
        EXPECT_EQ(mesh.GetSharedVBO(kVertexChannelMaskAll), nullptr) << "nothing to draw";
    }
}

// An index past the vertices inside the compressed form: spliced into a good stream in place of
// its compressed form.
TEST_F(MeshCompressionHooksTest, CompressedIndexPastTheVerticesIsRefusedOnLoad)
{
    Mesh& source = MakeMeshWith(4, {0, 1, 2, 1, 2, 3});
    source.SetMeshCompression(1);
    const Bytes good = Write(source);
    MeshArrays arrays;
    GetMeshArrays(source, arrays);
    CompressedMesh compressed;
    compressed.Compress(arrays, 1);
    // Measured before the indices are replaced, because this is the length to cut out of the good
    // stream.
    const size_t compressedSize = TransferTest::Write(compressed).size();
    // Four vertices allow the indices 0 to 3; only the last entry, at position 5 counted from
    // zero, goes past them.
    const uint16_t bad[] = {0, 1, 2, 1, 2, 4};
    // Repacks the triangles alone and leaves the other channels valid, so the index is the one
    // thing to refuse.
    compressed.m_Triangles.PackInts16(bad, 6);
    const Bytes damagedForm = TransferTest::Write(compressed);

    const size_t start = good.size() - 28 - compressedSize;
    // Joined from three pieces and not patched in place, so the new form may have another length
    // than the old one.
    Bytes damaged(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(start));
    damaged.insert(damaged.end(), damagedForm.begin(), damagedForm.end());
    damaged.insert(damaged.end(), good.end() - 28, good.end());

    Mesh& mesh = MakeMesh();
    LogCapture log;
    Read(mesh, damaged);
    EXPECT_TRUE(log.Contains("m_Triangles: index 4 at 5 is past the vertex count 4")) << (log.Count() ? log.Entries()[0].message : std::string());
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_TRUE(mesh.GetIndexBuffer().empty());

    // The same splice with the good form loads.
    Mesh& fine = MakeMesh();
    Read(fine, good);
    EXPECT_EQ(fine.GetVertexCount(), 4u);
    // Six indices of 2 bytes each.
    EXPECT_EQ(fine.GetIndexBuffer().size(), 12u);
}
