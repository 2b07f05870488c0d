// The mesh's stored form: the exact bytes of a small mesh, the identity and translation order of
// bind poses, byte-identical re-writes, the compressed form's empty fields, the type tree, and
// streams that do not fit together refused on load.
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <functional>

using namespace TransferTest;

namespace
{
// Serialises with flags 0 and returns the bytes in the form that SameBytes and StreamBuilder work
// with. ReadMesh uses the same flags, so the two are a matching pair.
Bytes WriteMesh(Mesh& mesh)
{
    dynamic_array<uint8_t> data;
    WriteObjectToVector(mesh, data, 0);
    return ToBytes(data);
}

void ReadMesh(Mesh& mesh, const Bytes& bytes)
{
    ReadObjectFromVector(mesh, ToArray(bytes), 0);
}

// The compressed form with nothing in it: five records with two floats, 20 bytes each, then six
// without them, 12 bytes each, 172 bytes in all. Each Pad brings the stream back to a multiple of
// 4 after the byte array and after the single byte.
void PutEmptyCompressedMesh(StreamBuilder& s)
{
    for (int i = 0; i < 5; ++i)
        s.U32(0).F32(0).F32(0).I32(0).Pad().U8(0).Pad();
    for (int i = 0; i < 6; ++i)
        s.U32(0).I32(0).Pad().U8(0).Pad();
}

// Writes 44 bytes: five 4-byte fields, then centre and extent as six floats. Callers pass the
// mesh's own submesh, so this checks the order and width of the fields, not whether their values
// are right.
void PutSubMesh(StreamBuilder& s, const SubMesh& sub)
{
    s.U32(sub.firstByte).U32(sub.indexCount).I32(sub.topology).U32(sub.firstVertex).U32(sub.vertexCount);
    s.F32(sub.localAABB.m_Center.x).F32(sub.localAABB.m_Center.y).F32(sub.localAABB.m_Center.z);
    s.F32(sub.localAABB.m_Extent.x).F32(sub.localAABB.m_Extent.y).F32(sub.localAABB.m_Extent.z);
}

// A mesh of 4 positions, submeshes of 3 and 6 indices, and the given bind poses.
Mesh& FillSmallMesh(Mesh& mesh, const std::vector<Matrix4x4f>& poses)
{
    mesh.SetName("small");
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 1)};
    mesh.SetVertices(positions, 4);
    mesh.SetSubMeshCount(2);
    // 3 + 6 indices of 2 bytes make an 18-byte index buffer, which is 2 short of a multiple of 4.
    // That forces padding into the stream and fixes the offsets used further down.
    const uint32_t a[3] = {0, 1, 2}, b[6] = {1, 2, 3, 3, 2, 0};
    EXPECT_TRUE(mesh.SetIndicesComplex(a, 3, 0, kMeshTopologyTriangles, 0));
    EXPECT_TRUE(mesh.SetIndicesComplex(b, 6, 1, kMeshTopologyTriangles, 0));
    mesh.SetBindposes(poses.data(), uint32_t(poses.size()));
    // A value other than 0, so that the last field of the stored form can be recognised in the
    // expected bytes.
    mesh.SetMeshUsageFlags(4);
    return mesh;
}

using MeshTransferTest = MeshTestFixture;

// For one test, the mesh as a build without the compression code has it (no hooks installed).
struct WithoutCompressionHooks
{
    // The member initialiser runs before the constructor body, so the current hooks are saved
    // before they are replaced. The destructor puts them back even when a failed ASSERT leaves the
    // test early.
    MeshCompressionHooks installed = GetMeshCompressionHooks();
    WithoutCompressionHooks() { SetMeshCompressionHooks(MeshCompressionHooks()); }
    ~WithoutCompressionHooks() { SetMeshCompressionHooks(installed); }
};
} // namespace

// Builds the expected stream by hand, field by field, so a change in order, width or padding shows
// up here, where a write and read round trip could hide it by making the same change on both
// sides.
TEST_F(MeshTransferTest, SmallMeshWritesTheExactBytes)
{
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(5, 6, 7));
    Mesh& mesh = FillSmallMesh(MakeMesh(), {Matrix4x4f::identity, translation});

    StreamBuilder s;
    s.Str("small").I32(2);
    PutSubMesh(s, mesh.GetSubMeshFast(0));
    PutSubMesh(s, mesh.GetSubMeshFast(1));
    // The five flag bytes in stored order: mesh compression, stream compression, readable, keep
    // vertices, keep indices. A new mesh is readable, hence the single 1.
    s.U8(0).U8(0).U8(1).U8(0).U8(0).Pad();
    s.I32(18);
    for (uint16_t index : {0, 1, 2, 1, 2, 3, 3, 2, 0})
        s.U16(index);
    s.Pad(); // 2 pad bytes
    s.I32(0); // no skin
    s.I32(2);
    for (float f : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})
        s.F32(f);
    for (float f : {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1}) // e03, e13, e23 at 4, 8, 12
        s.F32(f);
    // The channel mask, the vertex count and the size of the channel table, then the first entry
    // in 4 bytes: stream 0, offset 0, format, dimension 3. The five absent channels follow as
    // zeros.
    s.U32(1).U32(4).I32(6).U8(0).U8(0).U8(kChannelFormatFloat).U8(3);
    for (int c = 1; c < 6; ++c)
        s.U32(0);
    // Four stream entries of 12 bytes each. The first holds channel mask 1, offset 0 and stride
    // 12, which is three floats; the others are unused and zero.
    s.I32(4).U32(1).U32(0).U8(12).U8(0).U16(0);
    for (int i = 1; i < 4; ++i)
        s.U32(0).U32(0).U32(0);
    // 4 vertices of 12 bytes. The size is already a multiple of 4, so the Pad after the positions
    // adds nothing.
    s.I32(48);
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 1)})
        s.F32(p.x).F32(p.y).F32(p.z);
    s.Pad();
    PutEmptyCompressedMesh(s);
    // The positions span 0 to 1 on each axis, so centre and extent are both 0.5 throughout. The
    // usage flags come last.
    s.F32(0.5f).F32(0.5f).F32(0.5f).F32(0.5f).F32(0.5f).F32(0.5f).I32(4);

    const Bytes written = WriteMesh(mesh);
    EXPECT_TRUE(SameBytes(s.Get(), written));
    // The index buffer's count sits after the name (12 bytes), the count of submeshes and two
    // 44-byte submeshes and the 5 flag bytes padded to 8.
    int32_t indexBytes = 0;
    std::memcpy(&indexBytes, written.data() + 12 + 4 + 88 + 8, 4);
    EXPECT_EQ(indexBytes, 18);
}

// Writes a mesh, reads it into a new one and writes that again. Equal bytes show that no stored
// field is lost or altered by loading, including on a mesh with no geometry.
TEST_F(MeshTransferTest, UncompressedMeshesRewriteByteIdentically)
{
    struct Case
    {
        const char* name;
        std::function<void(Mesh&)> fill;
    };
    const Case cases[] = {
        {"small", [](Mesh& m) { FillSmallMesh(m, {Matrix4x4f::identity}); }},
        {"empty", [](Mesh&) {}},
        {"all channels, skinned, strip", [](Mesh& m) {
             FillSmallMesh(m, {Matrix4x4f::identity, Matrix4x4f::identity});
             const Vector3f n[4] = {Vector3f(0, 0, 1), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)};
             const Vector4f t[4] = {Vector4f(1, 0, 0, 1), Vector4f(1, 0, 0, -1), Vector4f(0, 1, 0, 1), Vector4f(0, 0, 1, 1)};
             const Vector2f uv[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
             const ColorRGBA32 c[4] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12), ColorRGBA32(13, 14, 15, 16)};
             m.SetNormals(n, 4);
             m.SetTangents(t, 4);
             m.SetUV(0, uv, 4);
             m.SetUV(1, uv, 4);
             m.SetColors32(c, 4);
             BoneInfluence w[4] = {};
             for (int i = 0; i < 4; ++i)
                 w[i] = {{1, 0, 0, 0}, {i % 2, 0, 0, 0}};
             EXPECT_TRUE(m.SetBoneWeights(w, 4));
             // Replaces the 6 triangle indices of submesh 1 with a strip of 5, so a topology other
             // than triangles goes through the round trip as well.
             const uint32_t strip[5] = {0, 1, 2, 3, 0};
             EXPECT_TRUE(m.SetIndicesComplex(strip, 5, 1, kMeshTopologyTriangleStrip, 0));
             m.SetIsReadable(false);
             m.SetKeepIndices(true);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& original = MakeMesh();
        c.fill(original);
        const Bytes first = WriteMesh(original);
        Mesh& copy = MakeMesh();
        LogCapture log;
        ReadMesh(copy, first);
        // A load that logs has refused or changed something, so silence is part of the
        // expectation.
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_TRUE(SameBytes(first, WriteMesh(copy)));
        EXPECT_EQ(copy.GetVertexCount(), original.GetVertexCount());
        EXPECT_EQ(copy.GetSubMeshCount(), original.GetSubMeshCount());
        EXPECT_EQ(copy.GetSkin().size(), original.GetSkin().size());
    }
}

// With compression on, the index buffer, skin and vertex data are written empty, because the hook
// stores them in its own form. Submeshes, bind poses, bounds and usage flags are still written
// plainly.
TEST_F(MeshTransferTest, CompressedMeshStoresOnlyBindPosesOutsideTheCompressedForm)
{
    // The counter is static so that the lambda can reach it without a capture. It is reset on the
    // next line because a static keeps its value if the test is repeated in one process.
    static int writes = 0;
    writes = 0;
    MeshCompressionHooks hooks;
    hooks.write = [](Mesh&, BinaryWriteTransfer& transfer)
    {
        ++writes;
        // One recognisable word stands in for the whole compressed form, so the comparison shows
        // exactly where in the stream the hook is called.
        uint32_t marker = 0xc0ffee;
        transfer.Transfer(marker, "m_CompressedMesh");
    };
    const MeshCompressionHooks installed = GetMeshCompressionHooks();
    SetMeshCompressionHooks(hooks);
    Mesh& mesh = FillSmallMesh(MakeMesh(), {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity});
    mesh.SetMeshCompression(2);
    const Bytes written = WriteMesh(mesh);
    // Restored right after the write and before any check, so a failing expectation cannot leave
    // the test hook installed for later tests.
    SetMeshCompressionHooks(installed);
    EXPECT_EQ(writes, 1);

    StreamBuilder s;
    s.Str("small").I32(2);
    PutSubMesh(s, mesh.GetSubMeshFast(0));
    PutSubMesh(s, mesh.GetSubMeshFast(1));
    s.U8(2).U8(0).U8(1).U8(0).U8(0).Pad();
    // No index bytes, no skin, then the count of the three bind poses.
    s.I32(0).I32(0).I32(3);
    for (int m = 0; m < 3; ++m)
        for (float f : {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})
            s.F32(f);
    // Channel mask and vertex count are 0 too, but the tables keep their 6 and 4 entries, all
    // zero.
    s.U32(0).U32(0).I32(6);
    for (int c = 0; c < 6; ++c)
        s.U32(0);
    s.I32(4);
    for (int i = 0; i < 4; ++i)
        s.U32(0).U32(0).U32(0);
    s.I32(0);
    s.U32(0xc0ffee);
    s.F32(0.5f).F32(0.5f).F32(0.5f).F32(0.5f).F32(0.5f).F32(0.5f).I32(4);
    EXPECT_TRUE(SameBytes(s.Get(), written));
}

// Asking for compression when no hook is installed must not cost any data: the writer logs a
// message and falls back to the plain form.
TEST_F(MeshTransferTest, WithoutCompressionCodeNothingIsLost)
{
    WithoutCompressionHooks noCompression;
    Mesh& mesh = FillSmallMesh(MakeMesh(), {});
    mesh.SetMeshCompression(1);
    LogCapture log;
    const Bytes written = WriteMesh(mesh);
    EXPECT_EQ(log.CountContaining("mesh compression is not available; the mesh is written uncompressed"), 1u);
    Mesh& copy = MakeMesh();
    ReadMesh(copy, written);
    // The stored flag has to be 0 although the source asked for 1, or the reader would look for
    // compressed data that was not written.
    EXPECT_EQ(copy.GetMeshCompression(), 0);
    EXPECT_EQ(copy.GetVertexCount(), 4u);
    EXPECT_EQ(copy.GetIndexBuffer().size(), 18u);
}

// A stream with a channel mask but empty channel and stream tables still has to load. The reader
// lays out the channels itself, one behind the other in a single stream.
TEST_F(MeshTransferTest, OldDataWithoutStreamsIsLaidOutFromTheChannelMask)
{
    StreamBuilder s;
    s.Str("old").I32(1);
    PutSubMesh(s, SubMesh());
    s.U8(0).U8(0).U8(1).U8(0).U8(0).Pad();
    s.I32(0).I32(0).I32(0);
    // Channels 1 | 2 (position, normal) given only by m_CurrentChannels; no tables.
    s.U32(3).U32(2).I32(0).I32(0).I32(48);
    // 2 vertices of 6 floats are the 48 bytes announced above. Numbering the floats 0 to 11 makes
    // the source of a value visible: vertex 1 starts at 6 and its normal is 9, 10, 11.
    for (int i = 0; i < 12; ++i)
        s.F32(float(i));
    s.Pad();
    PutEmptyCompressedMesh(s);
    s.F32(0).F32(0).F32(0).F32(0).F32(0).F32(0).I32(0);
    Mesh& mesh = MakeMesh();
    ReadMesh(mesh, s.Get());
    ASSERT_EQ(mesh.GetVertexCount(), 2u);
    // The normal follows the 12 bytes of the position, and the two together give a stride of 24.
    EXPECT_EQ(mesh.GetVertexData().GetChannel(kVertexChannelNormal).offset, 12);
    EXPECT_EQ(mesh.GetVertexData().GetStream(0).stride, 24);
    Vector3f normals[2];
    mesh.GetNormals(normals);
    EXPECT_EQ(normals[1], Vector3f(9, 10, 11));
}

// Pins the version and the top-level field names. Their order matches the byte order spelled out
// in SmallMeshWritesTheExactBytes, so a reordered or renamed field has to be changed in both
// places.
TEST_F(MeshTransferTest, TypeTreeNamesTheStoredFieldsInOrder)
{
    Mesh& mesh = MakeMesh();
    TypeTree tree;
    GenerateTypeTree(mesh, tree, 0);
    EXPECT_EQ(std::string(tree.m_Name.c_str()), "Base");
    EXPECT_EQ(std::string(tree.m_Type.c_str()), "Mesh");
    EXPECT_EQ(tree.m_Version, 8);
    std::vector<std::string> names;
    // Collects direct children only; the fields nested inside them are not compared, but Dump
    // prints the tree on failure.
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_Name.c_str());
    const std::vector<std::string> expected = {"m_Name", "m_SubMeshes", "m_MeshCompression", "m_StreamCompression", "m_IsReadable",
                                               "m_KeepVertices", "m_KeepIndices", "m_IndexBuffer", "m_Skin", "m_BindPose", "m_VertexData",
                                               "m_CompressedMesh", "m_LocalAABB", "m_MeshUsageFlags"};
    EXPECT_EQ(names, expected) << Dump(tree);
}

TEST_F(MeshTransferTest, ANegativeBoneIndexIsRefusedOnLoad)
{
    // Skinning would read the skin matrix before the first bone.
    Mesh& source = FillSmallMesh(MakeMesh(), {Matrix4x4f::identity});
    BoneInfluence w[4] = {};
    for (int i = 0; i < 4; ++i)
        w[i] = {{0.5f, 0.5f, 0, 0}, {0, 0, 0, 0}};
    // The weights go in valid and are damaged afterwards through GetSkin, which bypasses the
    // setter's check.
    ASSERT_TRUE(source.SetBoneWeights(w, 4));
    // The setter refuses negative indices: a stored file is what can still carry one.
    source.GetSkin()[2].boneIndex[1] = -1;
    Mesh& mesh = MakeMesh();
    LogCapture log;
    ReadMesh(mesh, WriteMesh(source));
    EXPECT_TRUE(log.Contains("a bone index is negative"));
    // A negative index makes the whole mesh fail to load. An index past the bind poses, tested
    // next, costs only the weights.
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
    EXPECT_FALSE(mesh.IsSkinned());
}

// Skinning reads one skin matrix per bind pose, at every bone index of every vertex whatever its
// weight: weights naming a bone past the bind poses are not loaded; the geometry stays, unskinned.
TEST_F(MeshTransferTest, BoneIndicesPastTheBindPosesAreRefusedOnLoad)
{
    struct Case
    {
        const char* name;
        int bindPoses;
        int vertex, slot, index;   // the index written into the stored weights
        uint8_t compression;
        bool kept;
    };
    // With 2 bind poses, index 1 is the last valid one and 2 the first refused. The far index sits
    // in a slot of weight 0 and is refused all the same. Without bind poses not even index 0 is
    // valid.
    const Case cases[] = {
        {"every index below the bind poses", 2, 3, 1, 1, 0, true},
        {"the index of the bind pose count", 2, 3, 1, 2, 0, false},
        {"a far index with no weight", 2, 0, 3, 0x7fffffff, 0, false},
        {"weights without bind poses", 0, 0, 0, 0, 0, false},
        {"every index below the bind poses, compressed", 2, 2, 0, 1, 2, true},
        {"an index past the bind poses, compressed", 2, 2, 0, 5, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& source = FillSmallMesh(MakeMesh(), std::vector<Matrix4x4f>(size_t(c.bindPoses), Matrix4x4f::identity));
        BoneInfluence w[4] = {};
        for (int i = 0; i < 4; ++i)
            w[i] = {{0.5f, 0.5f, 0, 0}, {0, 0, 0, 0}};
        w[c.vertex].boneIndex[c.slot] = c.index;
        // The setter takes indices past the bind poses, so no manual damage is needed here; the
        // comparison with the number of poses happens on load.
        ASSERT_TRUE(source.SetBoneWeights(w, 4));
        source.SetMeshCompression(c.compression);
        Mesh& mesh = MakeMesh();
        LogCapture log;
        ReadMesh(mesh, WriteMesh(source));
        // Guards the two compressed cases: without compression hooks the writer would fall back to
        // the plain form, and they would merely repeat the uncompressed ones.
        EXPECT_EQ(mesh.GetMeshCompression(), c.compression) << "stored in the form the case names";
        EXPECT_EQ(mesh.IsSkinned(), c.kept);
        // The message quotes the number of bind poses, so the expected text is built from the
        // case. A kept skin must not log it at all.
        EXPECT_EQ(log.CountContaining("past its " + std::to_string(c.bindPoses) + " bind poses; its bone weights are not loaded"), c.kept ? 0u : 1u);
        // The geometry itself loads whole either way.
        EXPECT_EQ(mesh.GetVertexCount(), 4u);
        EXPECT_EQ(mesh.GetIndexBuffer().size(), 18u);
        EXPECT_EQ(mesh.GetBindposes().size(), size_t(c.bindPoses));
        if (c.kept)
        {
            EXPECT_LT(mesh.GetMaxBoneIndex(), c.bindPoses);
        }
    }
}

// Damages one field of a good stream at a time. The load has to refuse the whole mesh with a
// fitting message and leave it as a new one, with no vertices, no indices and one submesh.
TEST_F(MeshTransferTest, InconsistentStreamsAreRefusedOnLoad)
{
    WithoutCompressionHooks noCompression;   // the "stored compressed" case
    Mesh& source = FillSmallMesh(MakeMesh(), {});
    const Bytes good = WriteMesh(source);
    // Offsets inside the good stream: after name (12), submeshes (4 + 80), flags (8).
    const size_t indexBuffer = 12 + 4 + 88 + 8;
    // Walking on from byte 112: 4 for the byte count, 18 index bytes padded to 20, and the two
    // zero counts of skin and bind poses lead to 144. These offsets hold only for this mesh
    // without bind poses; a change to FillSmallMesh moves them.
    const size_t vertexData = indexBuffer + 4 + 20 + 4 + 4; // + index bytes, skin, bind poses
    const size_t channels = vertexData + 8 + 4;
    // Behind the 12 bytes of mask, vertex count and table size come 6 channel entries of 4 bytes
    // and the stream count, so the streams start at 184. Their 4 entries of 12 bytes put the data
    // size at 232.
    const size_t streams = channels + 24 + 4;
    const size_t dataSize = streams + 48;
    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* message;
    };
    auto put32 = [](Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    // Sample values: the sixth index goes from 3 to 9 with 4 vertices; submesh 1 claims 50 indices
    // of a buffer of 9; 5 vertices need 60 bytes where 48 are stored; 17 index bytes still pad to
    // 20, so the fields behind them stay in place and the odd count is the sole fault.
    const Case cases[] = {
        {"index past the vertex count", [&](Bytes& b) { b[indexBuffer + 4 + 2 * 5] = 9; }, "an index is past the vertex count"},
        {"submesh past the index buffer", [&](Bytes& b) { put32(b, 16 + 44 + 4, 50); }, "a submesh reaches past the index buffer"},
        {"odd index byte count", [&](Bytes& b) { put32(b, indexBuffer, 17); }, "is not loaded"},
        {"more vertices than bytes", [&](Bytes& b) { put32(b, vertexData + 4, 5); }, "does not match its layout"},
        {"channel past the stream (data size short)", [&](Bytes& b) { put32(b, dataSize, 44); }, "does not match its layout"},
        {"unknown format code", [&](Bytes& b) { b[channels + 2] = 7; }, "does not match its layout"},
        {"dimension 0 for a present channel", [&](Bytes& b) { b[channels + 3] = 0; }, "does not match its layout"},
        {"a channel in two streams", [&](Bytes& b) { put32(b, streams + 12, 1); }, "does not match its layout"},
        {"unknown topology", [&](Bytes& b) { put32(b, 16 + 8, 77); }, "unknown topology"},
        {"truncated in the vertex bytes", [&](Bytes& b) { b.resize(dataSize + 20); }, "is not loaded"},
        {"stored compressed", [&](Bytes& b) { b[16 + 88] = 1; }, "is stored compressed and mesh compression is not available"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh copy, so damage does not add up.
        Bytes damaged = good;
        c.damage(damaged);
        Mesh& mesh = MakeMesh();
        LogCapture log;
        ReadMesh(mesh, damaged);
        EXPECT_TRUE(log.Contains(c.message)) << (log.Count() ? "other messages" : "no message");
        EXPECT_EQ(mesh.GetVertexCount(), 0u);
        EXPECT_TRUE(mesh.GetIndexBuffer().empty());
        EXPECT_EQ(mesh.GetSubMeshCount(), 1u);
        // A refused mesh may still go through the usual steps after a load. AfterLoad must cope
        // with the missing data, and a request for all channels gives no buffer.
        mesh.AfterLoad(kAfterLoadFromDisk);
        EXPECT_EQ(mesh.GetSharedVBO(kVertexChannelMaskAll), nullptr) << "nothing to draw";
    }
}
