// The mesh combiner: vertex and index offsets with and without merging, the winding of mirrored
// instances, normal transforms, defaults for missing channels, the lightmap scale-offset, skin
// and bind-pose offsets, and the refusals that leave the destination as it was.
#include "tests/Runtime/Filters/Mesh/MeshTestSupport.h"

#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cmath>

namespace
{
// Adds the quad that most tests below combine. A test builds its sources and its destination from
// the fixture, wraps the sources with Instance and Instances, calls CombineMeshes once per case,
// and reads the destination back through the free helpers after this class.
class MeshCombinerTest : public MeshTestFixture
{
protected:
    // A unit quad in the xy plane at z, four vertices, two triangles.
    Mesh& MakeQuad(float z = 0.0f)
    {
        Mesh& mesh = MakeMesh();
        // Corner 2 is the one with both x and y set, so tests that read vertex 2, or 4 + 2 = 6 for
        // a second quad, see what happened on both axes at once.
        const Vector3f positions[4] = {Vector3f(0, 0, z), Vector3f(1, 0, z), Vector3f(1, 1, z), Vector3f(0, 1, z)};
        mesh.SetVertices(positions, 4);
        // Both triangles share the diagonal 0-2 and turn the same way. The index lists expected
        // further down are this one, shifted by the vertices before it or reversed as a whole.
        const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(mesh.SetIndicesComplex(triangles, 6, 0, kMeshTopologyTriangles, 0));
        return mesh;
    }
};

// The lightmap scale-offset is left as CombineInstance sets it up; tests that need another one
// assign it afterwards. The mesh is held by pointer, so it has to outlive the call that combines
// it, and null is passed on as it is.
CombineInstance Instance(Mesh* mesh, const Matrix4x4f& transform = Matrix4x4f::identity, int subMesh = 0)
{
    CombineInstance instance;
    instance.mesh = mesh;
    instance.subMeshIndex = subMesh;
    instance.transform = transform;
    return instance;
}

// Keeps the order of the list, which matters: it decides each instance's vertex offset and,
// without merging, which submesh it fills.
CombineInstances Instances(std::initializer_list<CombineInstance> list)
{
    CombineInstances out;
    for (const CombineInstance& instance : list)
        out.push_back(instance);
    return out;
}

// The indices count from the start of the whole mesh's vertices, not from the submesh's first one.
// They are copied to a std::vector so that they compare with, and print like, the expected lists.
std::vector<uint32_t> SubmeshTriangles(const Mesh& mesh, unsigned submesh)
{
    Mesh::TemporaryIndexContainer out;
    mesh.GetTriangles(out, submesh);
    return std::vector<uint32_t>(out.begin(), out.end());
}

// The getter is a template argument, so one body serves each getter that fills a caller's array.
// It gets only a pointer and no size, hence the buffer is sized to the vertex count first.
template<class T, void (Mesh::*Getter)(T*) const>
std::vector<T> Channel(const Mesh& mesh)
{
    std::vector<T> out(mesh.GetVertexCount());
    (mesh.*Getter)(out.data());
    return out;
}

std::vector<Vector3f> Positions(const Mesh& mesh) { return Channel<Vector3f, &Mesh::GetVertices>(mesh); }
std::vector<Vector3f> Normals(const Mesh& mesh) { return Channel<Vector3f, &Mesh::GetNormals>(mesh); }
std::vector<Vector4f> Tangents(const Mesh& mesh) { return Channel<Vector4f, &Mesh::GetTangents>(mesh); }
std::vector<ColorRGBA32> Colors(const Mesh& mesh) { return Channel<ColorRGBA32, &Mesh::GetColors32>(mesh); }
// Not built on Channel, because GetUV also takes the number of the set and so does not fit the
// getter's signature.
std::vector<Vector2f> UV(const Mesh& mesh, int index)
{
    std::vector<Vector2f> out(mesh.GetVertexCount());
    mesh.GetUV(index, out.data());
    return out;
}

// For values that went through a square root and a renormalisation. Results made of small exact
// numbers are compared with EXPECT_EQ instead.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// An odd number of negative factors makes the determinant negative, which is a mirroring; an even
// number amounts to a rotation.
Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}
} // namespace

TEST_F(MeshCombinerTest, MergingOffsetsTheSecondInstancesIndicesByTheFirstsVertices)
{
    Mesh& a = MakeQuad(0.0f);
    Mesh& b = MakeQuad(5.0f);
    Mesh& destination = MakeMesh();
    // The first flag merges all instances into one submesh, the second applies the instance
    // matrices to the vertices.
    CombineMeshes(Instances({Instance(&a), Instance(&b)}), destination, true, true);

    ASSERT_EQ(destination.GetVertexCount(), 8u);
    ASSERT_EQ(destination.GetSubMeshCount(), 1u);
    // The second quad's 0, 1, 2, 0, 2, 3 each grow by the first quad's four vertices: 4, 5, 6, 4,
    // 6, 7.
    EXPECT_EQ(SubmeshTriangles(destination, 0), (std::vector<uint32_t> {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const std::vector<Vector3f> positions = Positions(destination);
    EXPECT_EQ(positions[1], Vector3f(1, 0, 0));
    EXPECT_EQ(positions[6], Vector3f(1, 1, 5));
    // The bounds follow the new vertices.
    EXPECT_EQ(destination.GetBounds().GetCenter(), Vector3f(0.5f, 0.5f, 2.5f));
}

TEST_F(MeshCombinerTest, WithoutMergingEachInstanceGetsItsSubmeshAndInvalidOnesStayEmpty)
{
    Mesh& a = MakeQuad();
    Mesh& b = MakeQuad();
    a.SetName("first");
    b.SetName("second");
    Mesh& destination = MakeMesh();
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(10, 0, 0));
    LogCapture log;
    // Instance 1 asks for submesh 5 of a mesh that has one, and instance 2 has no mesh. Each is
    // logged and skipped without stopping the call, and still takes up its submesh, so submesh
    // numbers keep matching instance numbers.
    CombineMeshes(Instances({Instance(&a), Instance(&b, Matrix4x4f::identity, 5), Instance(nullptr), Instance(&a, moved)}), destination, false, true);

    EXPECT_EQ(log.CountContaining("Submesh index 5 is invalid for mesh second."), 1u);
    EXPECT_EQ(log.CountContaining("Combine mesh instance 2 is null."), 1u);
    // The invalid instances give no vertices: the fourth instance's indices start at 4.
    ASSERT_EQ(destination.GetVertexCount(), 8u);
    ASSERT_EQ(destination.GetSubMeshCount(), 4u);
    EXPECT_EQ(SubmeshTriangles(destination, 0), (std::vector<uint32_t> {0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(SubmeshTriangles(destination, 1).empty());
    EXPECT_TRUE(SubmeshTriangles(destination, 2).empty());
    EXPECT_EQ(SubmeshTriangles(destination, 3), (std::vector<uint32_t> {4, 5, 6, 4, 6, 7}));
    // Vertex 5 is corner 1 of the fourth instance, (1, 0, 0) moved by 10 in x.
    EXPECT_EQ(Positions(destination)[5], Vector3f(11, 0, 0));
    // The two empty submeshes must have a valid topology as well, not just the filled ones.
    for (unsigned s = 0; s < 4; ++s)
        EXPECT_EQ(destination.GetSubMeshFast(s).topology, kMeshTopologyTriangles);
}

TEST_F(MeshCombinerTest, AMirroringMatrixReversesTheTriangleList)
{
    struct Case
    {
        const char* name;
        Matrix4x4f transform;
        bool reversed;
    };
    // The determinants are 1, -1, 1, -1 and 24: the sign alone decides on the reversal, neither
    // the size of the scale nor the presence of a negative factor.
    const Case cases[] = {
        {"identity", Matrix4x4f::identity, false},
        {"mirrored in x", Scale(-1, 1, 1), true},
        {"mirrored twice", Scale(-1, -1, 1), false},
        {"mirrored three times", Scale(-1, -1, -1), true},
        {"scaled, not mirrored", Scale(2, 3, 4), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& quad = MakeQuad();
        Mesh& destination = MakeMesh();
        CombineMeshes(Instances({Instance(&quad, c.transform)}), destination, true, true);
        std::vector<uint32_t> expected = {0, 1, 2, 0, 2, 3};
        // The list is reversed as a whole, not triangle by triangle: 0, 1, 2, 0, 2, 3 becomes 3,
        // 2, 0, 2, 1, 0. That turns each triangle round and also puts the second one first.
        if (c.reversed)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(SubmeshTriangles(destination, 0), expected);
        // Vertices keep their order even when the indices are reversed; with the scale (2, 3, 4)
        // vertex 2 lands at (2, 3, 0).
        EXPECT_EQ(Positions(destination)[2], c.transform.MultiplyPoint3(Vector3f(1, 1, 0)));
    }
}

TEST_F(MeshCombinerTest, WithoutMatricesPositionsAndNormalsAreCopied)
{
    Mesh& quad = MakeQuad();
    const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)};
    quad.SetNormals(normals, 4);
    Mesh& destination = MakeMesh();
    // This scale would move corner 2 to (-2, 3, 0), so an applied matrix would show in the
    // positions. Its determinant is -24, which is what reverses the indices below.
    CombineMeshes(Instances({Instance(&quad, Scale(-2, 3, 4))}), destination, true, false);
    EXPECT_EQ(Positions(destination), Positions(quad));
    EXPECT_EQ(Normals(destination), Normals(quad));
    // The winding still follows the instance matrix.
    EXPECT_EQ(SubmeshTriangles(destination, 0), (std::vector<uint32_t> {3, 2, 0, 2, 1, 0}));
}

TEST_F(MeshCombinerTest, NormalsAndTangentsFollowTheNormalMatrixAndMissingOnesGetDefaults)
{
    Mesh& withNormals = MakeQuad();
    const float s = std::sqrt(0.5f);
    std::vector<Vector3f> normals(4, Vector3f(s, s, 0));
    // The w of -1 differs from the default tangent's 1, so a kept sign can be told from a
    // filled-in one.
    std::vector<Vector4f> tangents(4, Vector4f(s, -s, 0, -1));
    withNormals.SetNormals(normals.data(), 4);
    withNormals.SetTangents(tangents.data(), 4);
    Mesh& bare = MakeQuad();

    struct Case
    {
        const char* name;
        Matrix4x4f transform;
        Vector3f normal;  // of (s, s, 0)
        Vector3f tangent; // of (s, -s, 0)
    };
    Matrix4x4f rotatedAndScaled;
    // 90 degrees about z, uniform scale 3: the normal turns and keeps its length.
    rotatedAndScaled.SetPositionAndAxes(Vector3f(7, 0, 0), Vector3f(0, 3, 0), Vector3f(-3, 0, 0), Vector3f(0, 0, 3));
    // Non-uniform (2, 1, 1): the inverse transpose (0.5, 1, 1), then renormalised.
    const float n = 1.0f / std::sqrt(0.25f + 1.0f);
    // Second case: (s, s, 0) goes to s * (0, 3, 0) + s * (-3, 0, 0) = (-3s, 3s, 0), which
    // renormalises to (-s, s, 0); the translation by 7 has no part in it. Third case: (0.5s, s, 0)
    // has the length s * sqrt(1.25), so s cancels out and about (0.447, 0.894, 0) remains.
    // Tangents are expected to go through the same matrix as normals.
    const Case cases[] = {
        {"identity", Matrix4x4f::identity, Vector3f(s, s, 0), Vector3f(s, -s, 0)},
        {"rotated, uniform scale", rotatedAndScaled, Vector3f(-s, s, 0), Vector3f(s, s, 0)},
        {"non-uniform scale", Scale(2, 1, 1), Vector3f(0.5f * n, n, 0), Vector3f(0.5f * n, -n, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& destination = MakeMesh();
        // The bare quad gets both channels only because the first instance brings them into the
        // destination.
        CombineMeshes(Instances({Instance(&withNormals, c.transform), Instance(&bare, c.transform)}), destination, true, true);
        const std::vector<Vector3f> outNormals = Normals(destination);
        const std::vector<Vector4f> outTangents = Tangents(destination);
        ASSERT_EQ(outNormals.size(), 8u);
        ExpectNear(outNormals[0], c.normal);
        ExpectNear(Vector3f(outTangents[0].x, outTangents[0].y, outTangents[0].z), c.tangent);
        // The matrix acts on x, y and z only, so w has to come through exactly.
        EXPECT_EQ(outTangents[0].w, -1.0f);
        // The second mesh had neither.
        EXPECT_EQ(outNormals[4], Vector3f(0, 1, 0));
        // The defaults are written as they are, not transformed: the rotated case expects the same
        // values as the identity.
        EXPECT_EQ(outTangents[4], Vector4f(1, 0, 0, 1));
    }
}

TEST_F(MeshCombinerTest, AMeshWithoutPositionsCombinesAtTheOrigin)
{
    // Loaded data may give vertices other channels but no positions.
    Mesh& noPositions = MakeMesh();
    // Three vertices with a normal channel only. The assertion on HasChannel below makes sure that
    // the mesh really lacks positions before it is combined.
    noPositions.ResizeVertices(3, kVertexChannelMaskNormal);
    const uint32_t triangle[3] = {0, 1, 2};
    ASSERT_TRUE(noPositions.SetIndicesComplex(triangle, 3, 0, kMeshTopologyTriangles, 0));
    ASSERT_FALSE(noPositions.GetVertexData().HasChannel(kVertexChannelVertex));
    Mesh& quad = MakeQuad(2.0f);
    Mesh& destination = MakeMesh();
    CombineMeshes(Instances({Instance(&quad, Scale(2, 2, 2)), Instance(&noPositions, Scale(2, 2, 2))}), destination, true, true);
    const std::vector<Vector3f> positions = Positions(destination);
    ASSERT_EQ(positions.size(), 7u);
    // The quad's corner (1, 1, 2) doubled. The quad is there so that the destination holds real
    // positions next to the filled-in ones.
    EXPECT_EQ(positions[2], Vector3f(2, 2, 4));
    for (int v = 4; v < 7; ++v)
        EXPECT_EQ(positions[v], Vector3f(0, 0, 0));
    EXPECT_EQ(SubmeshTriangles(destination, 0).size(), 9u);
}

TEST_F(MeshCombinerTest, TextureCoordinatesColoursAndTheLightmapScaleOffset)
{
    const Vector2f uv0[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    // Corner 3 differs from the other three in this set and in the colours, and it is the one the
    // checks read, so a value taken from another vertex would show.
    const Vector2f uv1[4] = {Vector2f(0.5f, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(0.5f, 0.5f), Vector2f(0.5f, 0.25f)};
    const ColorRGBA32 red[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 128)};
    Mesh& firstUVOnly = MakeQuad();
    firstUVOnly.SetUV(0, uv0, 4);
    Mesh& bothUVs = MakeQuad();
    bothUVs.SetUV(0, uv0, 4);
    bothUVs.SetUV(1, uv1, 4);
    bothUVs.SetColors32(red, 4);
    Mesh& bare = MakeQuad();

    struct Case
    {
        const char* name;
        Mesh* mesh;
        Vector4f scaleOffset;
        Vector2f uv0At3, uv1At3;
        ColorRGBA32 colorAt3;
    };
    const Vector4f none(1, 1, 0, 0);
    const Vector4f lightmap(2, 3, 0.5f, 0.25f);
    const ColorRGBA32 white(255, 255, 255, 255);
    // The scale-offset holds the scale in x and y and the offset in z and w. From the first set,
    // (0, 1) gives (0 * 2 + 0.5, 1 * 3 + 0.25) = (0.5, 3.25); from the second, (0.5, 0.25) gives
    // (1.5, 1.0). Without any coordinates the result stays (0, 0), with no offset added. The first
    // set itself is not scaled in any case.
    const Case cases[] = {
        {"first set stands in for the second", &firstUVOnly, none, Vector2f(0, 1), Vector2f(0, 1), white},
        {"first set scaled and offset", &firstUVOnly, lightmap, Vector2f(0, 1), Vector2f(0.5f, 3.25f), white},
        {"second set scaled and offset", &bothUVs, lightmap, Vector2f(0, 1), Vector2f(1.5f, 1.0f), ColorRGBA32(255, 0, 0, 128)},
        {"no coordinates at all", &bare, lightmap, Vector2f(0, 0), Vector2f(0, 0), white},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& destination = MakeMesh();
        // bothUVs always takes part, so every channel is combined; the case's instance comes first.
        CombineInstance instance = Instance(c.mesh);
        instance.lightmapTilingOffset = c.scaleOffset;
        CombineMeshes(Instances({instance, Instance(&bothUVs)}), destination, true, true);
        // The exact mask also rules out normals and tangents, which no source here has.
        const uint32_t expected = kVertexChannelMaskVertex | kVertexChannelMaskTexCoord0 | kVertexChannelMaskTexCoord1 | kVertexChannelMaskColor;
        EXPECT_EQ(destination.GetAvailableChannels(), expected);
        EXPECT_EQ(UV(destination, 0)[3], c.uv0At3);
        EXPECT_EQ(UV(destination, 1)[3], c.uv1At3);
        const ColorRGBA32 color = Colors(destination)[3];
        // Compared as ints so that a mismatch prints numbers and not characters.
        EXPECT_EQ(std::vector<int>({color.r, color.g, color.b, color.a}), std::vector<int>({c.colorAt3.r, c.colorAt3.g, c.colorAt3.b, c.colorAt3.a}));
        // The second instance's own second set is copied as it is.
        EXPECT_EQ(UV(destination, 1)[7], Vector2f(0.5f, 0.25f));
    }
}

TEST_F(MeshCombinerTest, OnlyALightmapScaleOffsetAddsTheSecondSetToMeshesWithoutIt)
{
    const Vector2f uv0[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
    for (bool scaled : {false, true})
    {
        SCOPED_TRACE(scaled);
        Mesh& quad = MakeQuad();
        quad.SetUV(0, uv0, 4);
        Mesh& destination = MakeMesh();
        CombineInstance instance = Instance(&quad);
        // The scale stays (1, 1) and only one offset component changes, which is already enough to
        // need a second set of its own.
        if (scaled)
            instance.lightmapTilingOffset = Vector4f(1, 1, 0.5f, 0);
        CombineMeshes(Instances({instance}), destination, true, true);
        EXPECT_EQ((destination.GetAvailableChannels() & kVertexChannelMaskTexCoord1) != 0, scaled);
        EXPECT_EQ((destination.GetAvailableChannels() & kVertexChannelMaskNormal) != 0, false);
    }
}

TEST_F(MeshCombinerTest, BoneIndicesAreOffsetByTheBindPosesBeforeThem)
{
    auto skin = [](int bone0, int bone1)
    {
        BoneInfluence influence = {{0.75f, 0.25f, 0, 0}, {bone0, bone1, 0, 0}};
        return std::vector<BoneInfluence>(4, influence);
    };
    // Each pose carries its own x translation, 1, 2 or 3, so the order in the destination can be
    // read from that one entry.
    Matrix4x4f poses[3];
    poses[0].SetTranslate(Vector3f(1, 0, 0));
    poses[1].SetTranslate(Vector3f(2, 0, 0));
    poses[2].SetTranslate(Vector3f(3, 0, 0));

    Mesh& twoBones = MakeQuad();
    ASSERT_TRUE(twoBones.SetBoneWeights(skin(0, 1).data(), 4));
    twoBones.SetBindposes(poses, 2);
    // Sits between the two skinned quads on purpose: it adds four vertices but no bind pose, so
    // the vertex offset and the bone offset drift apart.
    Mesh& unskinned = MakeQuad();
    Mesh& oneBone = MakeQuad();
    ASSERT_TRUE(oneBone.SetBoneWeights(skin(0, 0).data(), 4));
    oneBone.SetBindposes(poses + 2, 1);

    Mesh& destination = MakeMesh();
    CombineMeshes(Instances({Instance(&twoBones), Instance(&unskinned), Instance(&oneBone)}), destination, true, true);
    ASSERT_TRUE(destination.IsSkinned());
    // One influence per vertex, 3 * 4, the unskinned quad's included; the checks below index into
    // all three groups.
    ASSERT_EQ(destination.GetSkin().size(), 12u);
    ASSERT_EQ(destination.GetBindposes().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(destination.GetBindposes()[i].Get(0, 3), float(i + 1));
    const BoneInfluence& first = destination.GetSkin()[0];
    EXPECT_EQ(std::vector<int>(first.boneIndex, first.boneIndex + 2), std::vector<int>({0, 1}));
    // Vertices 4 to 7 come from the unskinned quad and get zero weights.
    const BoneInfluence& none = destination.GetSkin()[4];
    EXPECT_EQ(std::vector<float>(none.weight, none.weight + 4), std::vector<float>(4, 0.0f));
    // Bone 0 of the last quad becomes 2, after the two poses of the first quad; the unskinned one
    // does not count. Weights are left alone.
    const BoneInfluence& last = destination.GetSkin()[8];
    EXPECT_EQ(std::vector<int>(last.boneIndex, last.boneIndex + 2), std::vector<int>({2, 2}));
    EXPECT_EQ(last.weight[0], 0.75f);
}

TEST_F(MeshCombinerTest, RefusalsLeaveTheDestinationAsItWas)
{
    struct Case
    {
        const char* name;
        bool destinationReadable;
        bool sourceReadable;
        uint32_t bigVertexCount; // of a third instance
        bool destinationAsSource;
        const char* message;
    };
    // Each case breaks one rule and keeps the others. The vertex case adds 65533 to the two quads'
    // 8, which makes 65541.
    const Case cases[] = {
        {"destination without access", false, true, 0, false, "Cannot combine into mesh that does not allow access: target"},
        {"source without access", true, false, 0, false, "Cannot combine mesh that does not allow access: locked"},
        {"past the vertex limit", true, true, 65533, false, "Mesh.vertices is too large. A mesh may not have more than 65000 vertices."},
        {"destination among the sources", true, true, 0, true, "Cannot combine a mesh into itself: target"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // At z = 9, away from the sources at 0, so that the position check can tell the
        // destination's old vertices from copied ones.
        Mesh& destination = MakeQuad(9.0f);
        destination.SetName("target");
        destination.SetIsReadable(c.destinationReadable);
        Mesh& source = MakeQuad();
        Mesh& locked = MakeQuad();
        locked.SetName("locked");
        locked.SetIsReadable(c.sourceReadable);
        // The usable source comes first, so a refusal over a later instance must still leave
        // nothing of it in the destination.
        CombineInstances instances = Instances({Instance(&source), Instance(&locked)});
        if (c.bigVertexCount != 0)
            instances.push_back(Instance(&MakeMeshWith(c.bigVertexCount)));
        if (c.destinationAsSource)
            instances.push_back(Instance(&destination));
        LogCapture log;
        CombineMeshes(instances, destination, true, true);
        EXPECT_EQ(log.CountContaining(c.message), 1u);
        EXPECT_EQ(destination.GetVertexCount(), 4u);
        EXPECT_EQ(Positions(destination)[0], Vector3f(0, 0, 9));
        EXPECT_EQ(SubmeshTriangles(destination, 0), (std::vector<uint32_t> {0, 1, 2, 0, 2, 3}));
    }
}

TEST_F(MeshCombinerTest, StripsAreCombinedAsTriangles)
{
    Mesh& strip = MakeQuad();
    const uint32_t indices[4] = {0, 1, 3, 2};
    // Replaces the list MakeQuad set. Four strip indices stand for two triangles, 0, 1, 3 and 1,
    // 3, 2.
    ASSERT_TRUE(strip.SetIndicesComplex(indices, 4, 0, kMeshTopologyTriangleStrip, 0));
    Mesh& quad = MakeQuad();
    Mesh& destination = MakeMesh();
    CombineMeshes(Instances({Instance(&quad), Instance(&strip)}), destination, true, true);
    // Every second triangle of a strip turns the other way, so its first two indices are swapped:
    // 1, 3, 2 becomes 3, 1, 2. With the offset of 4 the strip gives 4, 5, 7 and 7, 5, 6.
    EXPECT_EQ(SubmeshTriangles(destination, 0), (std::vector<uint32_t> {0, 1, 2, 0, 2, 3, 4, 5, 7, 7, 5, 6}));
}
