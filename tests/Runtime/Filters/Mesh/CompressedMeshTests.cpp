/*
 * Checks that mesh channels packed at a chosen compression level come back within the error their
 * bit sizes allow, and that stored data which does not fit is refused. MakeMesh builds a full set
 * of channels; Compress turns such arrays into packed vectors and Decompress rebuilds them, with
 * the vertex count coming from the stored positions. Range and Step work out the allowed error,
 * and Items shows the raw codes where a test pins the encoding. Some tests fill or damage packed
 * vectors by hand between the two calls, to reach states that Compress would not produce.
 */
#include "Runtime/Filters/Mesh/Compression/CompressedMesh.h"

#include "Runtime/Serialize/TransferFunctions.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using TransferTest::Bytes;

namespace
{
    // The default bone indices are distinct and nonzero, so a swapped slot, or one filled with 0
    // on decoding, can be told apart from a correct one.
    BoneInfluence Influence(float w0, float w1, float w2, float w3, int b0 = 3, int b1 = 7, int b2 = 11, int b3 = 13)
    {
        BoneInfluence influence;
        influence.weight[0] = w0;
        influence.weight[1] = w1;
        influence.weight[2] = w2;
        influence.weight[3] = w3;
        influence.boneIndex[0] = b0;
        influence.boneIndex[1] = b1;
        influence.boneIndex[2] = b2;
        influence.boneIndex[3] = b3;
        return influence;
    }

    // The buffer is sized before the call because UnpackInts writes one value for every stored
    // item.
    std::vector<uint32_t> Items(const PackedBitVector& vector)
    {
        std::vector<uint32_t> items(vector.GetNumItems());
        vector.UnpackInts(items.data());
        return items;
    }

    // A mesh of n vertices with every channel, random but reproducible.
    MeshArrays MakeMesh(int n, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> position(-5.0f, 12.0f);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Texture coordinates span up to 3 units on purpose: the round trip test expects that
        // range to cost two extra bits.
        std::uniform_real_distribution<float> uv(-0.5f, 2.5f);
        MeshArrays mesh;
        for (int i = 0; i < n; ++i)
        {
            mesh.vertices.push_back(Vector3f(position(random), position(random), position(random)));
            Vector3f normal(unit(random), unit(random), unit(random));
            const float length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
            // A vector close to zero cannot be normalised reliably, so it is replaced by +z; every
            // normal therefore has unit length.
            normal = length > 0.01f ? Vector3f(normal.x / length, normal.y / length, normal.z / length) : Vector3f(0, 0, 1);
            mesh.normals.push_back(normal);
            // (y, -x, 0) is perpendicular to the normal, as x * y - y * x = 0. The w component
            // alternates between -1 and 1, so both signs occur in any mesh of two or more
            // vertices.
            mesh.tangents.push_back({normal.y, -normal.x, normal.z * 0.0f + 0.0f, (i % 2) ? 1.0f : -1.0f});
            mesh.uv0.push_back(Vector2f(uv(random), uv(random)));
            mesh.uv1.push_back(Vector2f(uv(random) * 0.25f, uv(random) * 0.25f));
            mesh.colors.push_back(ColorRGBA32(uint8_t(random()), uint8_t(random()), uint8_t(random()), uint8_t(random())));
            // The third weight is forced to 0 about one time in three and the fourth about half
            // the time, so the vertices differ in how many weights they need to store.
            float w[4] = {float(random() % 100), float(random() % 100), float(random() % 3 == 0 ? 0 : random() % 100), float(random() % 2 ? 0 : random() % 100)};
            // The 1 added here and to the first weight below makes the four weights sum to 1 and
            // rules out a division by zero: if all four numbers are 0, the result is 1, 0, 0, 0.
            const float sum = w[0] + w[1] + w[2] + w[3] + 1.0f;
            mesh.skin.push_back(Influence((w[0] + 1.0f) / sum, w[1] / sum, w[2] / sum, w[3] / sum, int(random() % 20), int(random() % 20),
                                          int(random() % 20), int(random() % 20)));
        }
        // Overlapping triangles (0,1,2), (1,2,3) and so on; fewer than three vertices give no
        // indices. Indices are 16 bits wide, so n must not exceed 65536.
        for (int i = 0; i + 2 < n; ++i)
        {
            mesh.indices.push_back(uint16_t(i));
            mesh.indices.push_back(uint16_t(i + 1));
            mesh.indices.push_back(uint16_t(i + 2));
        }
        return mesh;
    }

    // Reads values[0] before the loop, so the list must not be empty.
    float Range(const std::vector<float>& values)
    {
        float lo = values[0], hi = values[0];
        for (float v : values)
        {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    }

    // The largest error of a value stored in the given number of bits: n bits give 2^n - 1 steps,
    // so a range of 3 in 10 bits has steps of 3 / 1023, about 0.003. With 0 bits there is a single
    // code and the error can be the whole range. The shift needs bits below 32.
    double Step(float range, int bits) { return bits == 0 ? range : static_cast<double>(range) / double((1u << bits) - 1u); }
}

TEST(CompressedMesh, WeightsAreStoredIn31sts)
{
    struct Case
    {
        const char* name;
        BoneInfluence influence;
        std::vector<uint32_t> weights;
        std::vector<uint32_t> bones;
        float decoded[4];
    };
    // Weights are cut down to whole 31sts: 0.5 is 15.5 and becomes 15. In the two-bone case the
    // second is stored as 16 instead, because a running sum of 31 marks the end of a vertex. If
    // three stored weights do not reach 31, the fourth is what remains: 12 + 9 + 6 = 27 leaves 4.
    // That implied weight still needs its bone index, so those rows list three weights but four
    // bones.
    const Case cases[] = {
        {"one bone", Influence(1, 0, 0, 0), {31}, {3}, {1, 0, 0, 0}},
        {"two halves: the last takes up the rest", Influence(0.5f, 0.5f, 0, 0), {15, 16}, {3, 7}, {15 / 31.0f, 16 / 31.0f, 0, 0}},
        {"four bones: the fourth is implied", Influence(0.4f, 0.3f, 0.2f, 0.1f), {12, 9, 6}, {3, 7, 11, 13}, {12 / 31.0f, 9 / 31.0f, 6 / 31.0f, 4 / 31.0f}},
        {"four quarters", Influence(0.25f, 0.25f, 0.25f, 0.25f), {7, 7, 7}, {3, 7, 11, 13}, {7 / 31.0f, 7 / 31.0f, 7 / 31.0f, 10 / 31.0f}},
        {"sum passes 30 after two", Influence(0.6f, 0.4f, 0.0f, 0.0f), {18, 13}, {3, 7}, {18 / 31.0f, 13 / 31.0f, 0, 0}},
        {"a zero between weights is stored", Influence(0.5f, 0.0f, 0.5f, 0.0f), {15, 0, 15}, {3, 7, 11, 13}, {15 / 31.0f, 0, 15 / 31.0f, 1 / 31.0f}},
        {"no weights at all go to the first bone", Influence(0, 0, 0, 0), {31}, {3}, {1, 0, 0, 0}},
        {"a weight above 1 is kept at 31", Influence(1.5f, 0, 0, 0), {31}, {3}, {1, 0, 0, 0}},
        {"a negative weight counts as 0", Influence(-0.5f, 1.0f, 0, 0), {0, 31}, {3, 7}, {0, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshArrays mesh;
        // A skin is stored only if it has one entry per vertex, so the mesh needs a vertex even
        // though its position does not matter here.
        mesh.vertices = {Vector3f(0, 0, 0)};
        mesh.skin = {c.influence};
        CompressedMesh compressed;
        compressed.Compress(mesh, 2);
        EXPECT_EQ(Items(compressed.m_Weights), c.weights);
        EXPECT_EQ(Items(compressed.m_BoneIndices), c.bones);

        MeshArrays back;
        ASSERT_TRUE(compressed.Decompress(back));
        ASSERT_EQ(back.skin.size(), 1u);
        for (int s = 0; s < 4; ++s)
        {
            EXPECT_FLOAT_EQ(back.skin[0].weight[s], c.decoded[s]) << s;
            // Slots without a stored bone index come back as bone 0, not as the original index,
            // which had no weight.
            EXPECT_EQ(back.skin[0].boneIndex[s], s < int(c.bones.size()) ? c.influence.boneIndex[s] : 0) << s;
        }
    }
}

// Vertices store different numbers of weights and no count, so the decoder finds each boundary
// from the running sum. One misjudged vertex would shift the weights and bones of all that follow,
// which a single-vertex test cannot show.
TEST(CompressedMesh, SkinOfManyVerticesDecodesVertexByVertex)
{
    MeshArrays mesh = MakeMesh(40, 3);
    CompressedMesh compressed;
    compressed.Compress(mesh, 1);
    MeshArrays back;
    ASSERT_TRUE(compressed.Decompress(back));
    ASSERT_EQ(back.skin.size(), mesh.skin.size());
    for (size_t i = 0; i < mesh.skin.size(); ++i)
    {
        SCOPED_TRACE(i);
        float sum = 0;
        for (int s = 0; s < 4; ++s)
        {
            sum += back.skin[i].weight[s];
            // Truncation to 31sts, and the rest of 31 going to the last stored weight.
            EXPECT_NEAR(back.skin[i].weight[s], mesh.skin[i].weight[s], 4.0f / 31.0f);
            // Bone indices are compared only where there is weight, since an unused slot returns 0
            // whatever the mesh held.
            if (back.skin[i].weight[s] > 0)
            {
                EXPECT_EQ(back.skin[i].boneIndex[s], mesh.skin[i].boneIndex[s]);
            }
        }
        // The decoded 31sts of a vertex add up to exactly 31, so only float rounding is left.
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
}

TEST(CompressedMesh, NormalSignReconstruction)
{
    struct Case
    {
        const char* name;
        float x, y;
        uint32_t sign;
        Vector3f expected;
    };
    // Only x, y and one sign bit are stored; z is the root of 1 - x * x - y * y, positive for sign
    // 1. For (0.6, 0) that is the root of 0.64, or 0.8. The pair (0.9, 1.2) has length 1.5, so it
    // is divided by 1.5 to give (0.6, 0.8), with nothing left for z.
    const Case cases[] = {
        {"straight down", 0.0f, 0.0f, 0, Vector3f(0, 0, -1)},
        {"straight up", 0.0f, 0.0f, 1, Vector3f(0, 0, 1)},
        {"front half", 0.6f, 0.0f, 1, Vector3f(0.6f, 0, 0.8f)},
        {"back half", 0.0f, -0.6f, 0, Vector3f(0, -0.6f, -0.8f)},
        {"outside the unit circle: scaled onto it", 0.9f, 1.2f, 1, Vector3f(0.6f, 0.8f, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedMesh compressed;
        // One position is packed although the test is about normals, because Decompress takes its
        // vertex count from m_Vertices; the 3 floats span 12 bytes.
        const float position[3] = {0, 0, 0};
        compressed.m_Vertices.PackFloats(position, 3, 12, 1, 16, false);
        // One normal stored with 24 bits so that quantisation does not blur the case.
        const float pair[2] = {c.x, c.y};
        compressed.m_Normals.PackFloats(pair, 2, 8, 1, 24, false);
        compressed.m_NormalSigns.PackInts(&c.sign, 1);
        MeshArrays back;
        ASSERT_TRUE(compressed.Decompress(back));
        ASSERT_EQ(back.normals.size(), 1u);
        EXPECT_NEAR(back.normals[0].x, c.expected.x, 1e-5f);
        EXPECT_NEAR(back.normals[0].y, c.expected.y, 1e-5f);
        EXPECT_NEAR(back.normals[0].z, c.expected.z, 1e-5f);
    }

    // Through compression: a normal (0, 0, -1) stores x = y = 0 and sign 0.
    MeshArrays mesh;
    mesh.vertices = {Vector3f(1, 2, 3)};
    mesh.normals = {Vector3f(0, 0, -1)};
    CompressedMesh compressed;
    compressed.Compress(mesh, 3);
    EXPECT_EQ(Items(compressed.m_NormalSigns), std::vector<uint32_t>{0});
    // With x and y both 0 the range is 0 and the start value alone restores them, which is why the
    // decoded normal can be compared exactly below.
    EXPECT_EQ(compressed.m_Normals.GetStart(), 0.0f);
    EXPECT_EQ(compressed.m_Normals.GetRange(), 0.0f);
    MeshArrays back;
    ASSERT_TRUE(compressed.Decompress(back));
    EXPECT_EQ(back.normals[0].x, 0.0f);
    EXPECT_EQ(back.normals[0].y, 0.0f);
    EXPECT_EQ(back.normals[0].z, -1.0f);
}

TEST(CompressedMesh, RoundTripStaysWithinTheQuantisationErrorAtEachLevel)
{
    const MeshArrays mesh = MakeMesh(64, 11);
    for (int level = 1; level <= 3; ++level)
    {
        SCOPED_TRACE(level);
        const MeshCompressionBits bits = GetMeshCompressionBits(level);
        CompressedMesh compressed;
        compressed.Compress(mesh, level);
        EXPECT_EQ(compressed.m_Vertices.GetBitSize(), bits.positions);
        EXPECT_EQ(compressed.m_Normals.GetBitSize(), bits.normals);
        // Both texture coordinate sets share one packed vector, with two floats per vertex each: 4
        // * 64 = 256 items.
        EXPECT_EQ(compressed.m_UV.GetNumItems(), 4u * 64u);
        EXPECT_TRUE(compressed.m_BindPoses.IsEmpty());

        MeshArrays back;
        ASSERT_TRUE(compressed.Decompress(back));
        ASSERT_EQ(back.vertices.size(), mesh.vertices.size());
        ASSERT_EQ(back.uv0.size(), mesh.uv0.size());
        ASSERT_EQ(back.uv1.size(), mesh.uv1.size());
        ASSERT_EQ(back.normals.size(), mesh.normals.size());
        ASSERT_EQ(back.tangents.size(), mesh.tangents.size());

        // Each packed vector has a single range for all its components, so the step must be worked
        // out over x, y and z together, and over both texture coordinate sets together.
        std::vector<float> positions, uvs, normalXY;
        for (const Vector3f& v : mesh.vertices)
            positions.insert(positions.end(), {v.x, v.y, v.z});
        for (const Vector2f& v : mesh.uv0)
            uvs.insert(uvs.end(), {v.x, v.y});
        for (const Vector2f& v : mesh.uv1)
            uvs.insert(uvs.end(), {v.x, v.y});
        for (const Vector3f& v : mesh.normals)
            normalXY.insert(normalXY.end(), {v.x, v.y});
        // Positions lie between -5 and 12, so a step is at most 17 / 1023, about 0.017, with 10
        // bits, and about 0.00002 with 20. At the fine end float rounding matters too, hence the
        // added 1e-5.
        const double positionStep = Step(Range(positions), bits.positions) + 1e-5;
        const double uvStep = Step(Range(uvs), compressed.m_UV.GetBitSize()) + 1e-5;
        const double normalStep = Step(Range(normalXY), bits.normals) + 1e-5;
        // The texture coordinates' range is 3: two bits more than the level's base.
        EXPECT_EQ(compressed.m_UV.GetBitSize(), bits.texCoords + 2);

        for (size_t i = 0; i < mesh.vertices.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(back.vertices[i].x, mesh.vertices[i].x, positionStep);
            EXPECT_NEAR(back.vertices[i].y, mesh.vertices[i].y, positionStep);
            EXPECT_NEAR(back.vertices[i].z, mesh.vertices[i].z, positionStep);
            EXPECT_NEAR(back.uv0[i].x, mesh.uv0[i].x, uvStep);
            EXPECT_NEAR(back.uv0[i].y, mesh.uv0[i].y, uvStep);
            EXPECT_NEAR(back.uv1[i].x, mesh.uv1[i].x, uvStep);
            EXPECT_NEAR(back.uv1[i].y, mesh.uv1[i].y, uvStep);
            // Normals: x and y within one step (or scaled back onto the circle), z on the right
            // side, unit length.
            const Vector3f& n = back.normals[i];
            const float xy = std::sqrt(n.x * n.x + n.y * n.y);
            // A z of exactly 0 means the quantised x and y reached or passed the unit circle and
            // may have been scaled back, so neither the one-step bound nor the side of z can be
            // checked for that vertex.
            if (n.z != 0.0f)
            {
                EXPECT_NEAR(n.x, mesh.normals[i].x, normalStep);
                EXPECT_NEAR(n.y, mesh.normals[i].y, normalStep);
                EXPECT_EQ(n.z > 0.0f, mesh.normals[i].z > 0.0f);
            }
            EXPECT_NEAR(xy * xy + n.z * n.z, 1.0f, 1e-4f);
            // Compared exactly: w is -1 or 1 in the source mesh and travels as a sign bit, not as
            // a quantised value.
            EXPECT_EQ(back.tangents[i].w, mesh.tangents[i].w);
            EXPECT_EQ(back.colors[i], mesh.colors[i]);
        }
        // Indices are stored as integers and must match exactly; only the float channels may lose
        // precision.
        EXPECT_EQ(back.indices, mesh.indices);
        EXPECT_EQ(back.skin.size(), mesh.skin.size());
    }
}

TEST(CompressedMesh, ChannelsFollowTheStoredVectors)
{
    MeshArrays mesh;
    mesh.vertices = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh.uv0 = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
    mesh.indices = {0, 1, 2};
    // Compress does not store bind poses even when the mesh has some, so m_BindPoses stays empty
    // and the two matrices placed in back below must survive Decompress.
    mesh.bindPoses = {Matrix4x4f::identity};
    CompressedMesh compressed;
    compressed.Compress(mesh, 1);
    EXPECT_EQ(compressed.m_UV.GetNumItems(), 6u);   // 2n: no TexCoord1

    MeshArrays back;
    back.bindPoses = {Matrix4x4f::identity, Matrix4x4f::identity};   // kept: m_BindPoses is empty
    ASSERT_TRUE(compressed.Decompress(back));
    EXPECT_EQ(back.uv0.size(), 3u);
    EXPECT_TRUE(back.uv1.empty());
    EXPECT_TRUE(back.normals.empty());
    EXPECT_TRUE(back.tangents.empty());
    EXPECT_TRUE(back.colors.empty());
    EXPECT_TRUE(back.skin.empty());
    EXPECT_EQ(back.bindPoses.size(), 2u);

    // Bind poses stored in the compressed form are read (16 floats each).
    float poses[32];
    // The values repeat every 7 entries, which does not divide 16, so the two matrices differ: the
    // first starts with -3, the second with -1. Mixing them up would fail.
    for (int i = 0; i < 32; ++i)
        poses[i] = float(i % 7) - 3.0f;
    // Two groups of 16 floats, 64 bytes apart. With 24 bits the range of 6 has steps of about
    // 4e-7, well inside the tolerance of 1e-5.
    compressed.m_BindPoses.PackFloats(poses, 16, 64, 2, 24, false);
    ASSERT_TRUE(compressed.Decompress(back));
    ASSERT_EQ(back.bindPoses.size(), 2u);
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(back.bindPoses[i / 16][i % 16], poses[i], 1e-5f);
}

// The stored vector carries no flag for which set it holds: 2n items are read as uv0 and 4n as uv0
// followed by uv1. A lone uv1 would come back as uv0, so it is dropped with a warning.
TEST(CompressedMesh, OnlyUV1WarnsAndDropsTheTextureCoordinates)
{
    MeshArrays mesh;
    mesh.vertices = {Vector3f(0, 0, 0), Vector3f(1, 2, 3)};
    mesh.uv1 = {Vector2f(0, 0), Vector2f(1, 1)};
    mesh.normals = {Vector3f(0, 0, 1), Vector3f(1, 0, 0)};
    LogCapture log;
    CompressedMesh compressed;
    compressed.Compress(mesh, 2);
    // The message is matched word for word, so a change to its text has to be made in both places.
    EXPECT_EQ(log.CountContaining("Mesh compression doesn't work on Meshes wich only have a UV1 channel but no UV0 channel. UVs will be dropped."), 1u);
    EXPECT_TRUE(compressed.m_UV.IsEmpty());
    // Only the texture coordinates are lost: two vertices still give 2 * 3 position items and 2 *
    // 2 normal items.
    EXPECT_EQ(compressed.m_Vertices.GetNumItems(), 6u);
    EXPECT_EQ(compressed.m_Normals.GetNumItems(), 4u);
}

// Colours travel as whole 32-bit values; black with alpha 128 (0x80000000) needs all 32 bits.
TEST(CompressedMesh, ColoursComeBackExactly)
{
    struct Case
    {
        const char* name;
        std::vector<ColorRGBA32> colors;
    };
    // Alpha sits in the top byte of the value, so even alpha 1 on black is 0x01000000 and takes 25
    // bits. The all-zero colours paired with such values check that a wide and an empty value can
    // share one vector.
    const Case cases[] = {
        {"white", {ColorRGBA32(255, 255, 255, 255)}},
        {"black with alpha 128", {ColorRGBA32(0, 0, 0, 128), ColorRGBA32(0, 0, 0, 0)}},
        {"alpha 1 only", {ColorRGBA32(0, 0, 0, 1), ColorRGBA32(0, 0, 0, 0)}},
        {"mixed", {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(250, 0, 9, 0)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshArrays mesh;
        // There must be at least as many stored colours as vertices, so the vertex list is given
        // the same length.
        mesh.vertices.assign(c.colors.size(), Vector3f(0, 0, 0));
        mesh.colors = c.colors;
        CompressedMesh compressed;
        compressed.Compress(mesh, 3);
        MeshArrays back;
        ASSERT_TRUE(compressed.Decompress(back));
        EXPECT_EQ(back.colors, c.colors);
    }
}

TEST(CompressedMesh, LevelsAndTheirBitSizes)
{
    struct Case
    {
        int level;
        MeshCompressionBits bits;
    };
    // Level 0 has zero bits throughout, and levels above 3 give the same sizes as level 3.
    const Case cases[] = {{0, {0, 0, 0}}, {1, {20, 16, 8}}, {2, {16, 10, 8}}, {3, {10, 8, 6}}, {4, {10, 8, 6}}, {255, {10, 8, 6}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        const MeshCompressionBits bits = GetMeshCompressionBits(c.level);
        EXPECT_EQ(bits.positions, c.bits.positions);
        EXPECT_EQ(bits.texCoords, c.bits.texCoords);
        EXPECT_EQ(bits.normals, c.bits.normals);
    }
    // Level 0 stores nothing.
    CompressedMesh compressed;
    compressed.Compress(MakeMesh(5, 1), 0);
    EXPECT_TRUE(compressed.IsEmpty());
}

TEST(CompressedMesh, StoredFormRoundTripsAndEmptyFormIsElevenEmptyVectors)
{
    CompressedMesh empty;
    const Bytes emptyBytes = TransferTest::Write(empty);
    // The expected bytes are built by hand. The first five vectors hold floats and carry two extra
    // float fields; the other six hold integers and do without them. Each one ends with a one-byte
    // field and padding, even when it is empty.
    TransferTest::StreamBuilder expected;
    for (int i = 0; i < 5; ++i)
        expected.U32(0).F32(0).F32(0).I32(0).U8(0).Pad();
    for (int i = 0; i < 6; ++i)
        expected.U32(0).I32(0).U8(0).Pad();
    EXPECT_TRUE(TransferTest::SameBytes(expected.Get(), emptyBytes));

    const MeshArrays mesh = MakeMesh(20, 5);
    CompressedMesh compressed;
    compressed.Compress(mesh, 2);
    const Bytes bytes = TransferTest::Write(compressed);
    CompressedMesh read;
    ASSERT_EQ(TransferTest::Read(read, bytes), bytes.size());
    EXPECT_TRUE(TransferTest::SameBytes(bytes, TransferTest::Write(read)));
    MeshArrays fromOriginal, fromRead;
    ASSERT_TRUE(compressed.Decompress(fromOriginal));
    ASSERT_TRUE(read.Decompress(fromRead));
    EXPECT_EQ(fromRead.indices, fromOriginal.indices);
    // Compared bit for bit, not within a tolerance: both meshes are decoded from the same codes,
    // so any difference means that a range, start or data byte changed in storage.
    EXPECT_EQ(0, std::memcmp(fromRead.vertices.data(), fromOriginal.vertices.data(), fromRead.vertices.size() * sizeof(Vector3f)));

    TypeTree tree;
    TypeTreeTransfer typeTree(tree, 0, nullptr, 0);
    typeTree.Transfer(compressed, "m_CompressedMesh");
    std::string order;
    for (const TypeTree& child : tree.m_Children)
        order += child.m_Name + (child.m_Type == "PackedBitVector" ? " " : "? ");
    EXPECT_EQ(order, "m_Vertices m_UV m_BindPoses m_Normals m_Tangents m_Weights m_NormalSigns m_TangentSigns m_BoneIndices m_Triangles m_Colors ");
}

// Stored data that does not fit is refused with a message naming the field, and the mesh keeps
// what it had.
TEST(CompressedMesh, InconsistentStoredDataIsRefused)
{
    struct Case
    {
        const char* name;
        // Applied to a valid compressed mesh of 10 vertices, so that the damaged field is the only
        // thing wrong with it.
        std::function<void(CompressedMesh&)> damage;
        const char* field;
    };
    // With 10 vertices, texture coordinates need 20 or 40 items, so 30 fits neither; tangents need
    // two signs each, so 10 is half of what is required; index 10 is one past the last vertex, 9.
    // Weights 31, 31 complete two vertices and leave the third without any. In the zero-bit cases
    // no data bytes are needed, so the length of the data proves nothing: 0xFFFFFFF0 is a multiple
    // of 3 and would claim 1431655760 vertices. Such counts have to be refused before arrays are
    // sized from them.
    const Case cases[] = {
        {"positions shorter than their items", [](CompressedMesh& c) { c.m_Vertices.SetRaw(c.m_Vertices.GetNumItems() + 30, c.m_Vertices.GetBitSize(), c.m_Vertices.GetData()); }, "m_Vertices"},
        {"bit size above 32", [](CompressedMesh& c) { c.m_Colors.SetRaw(c.m_Colors.GetNumItems(), 40, std::vector<uint8_t>(1000, 1)); }, "m_Colors"},
        {"texture coordinates for 3 per vertex", [](CompressedMesh& c) { c.m_UV.SetRaw(30, 8, std::vector<uint8_t>(30, 0)); }, "m_UV"},
        {"too few normals", [](CompressedMesh& c) { c.m_Normals.SetRaw(4, 8, std::vector<uint8_t>(4, 0)); }, "m_Normals"},
        {"normal signs missing", [](CompressedMesh& c) { c.m_NormalSigns.Clear(); }, "m_NormalSigns"},
        {"tangent signs one per tangent", [](CompressedMesh& c) { c.m_TangentSigns.SetRaw(10, 1, std::vector<uint8_t>(2, 0)); }, "m_TangentSigns"},
        {"too few colours", [](CompressedMesh& c) { c.m_Colors.SetRaw(9, 32, std::vector<uint8_t>(36, 0)); }, "m_Colors"},
        {"index past the vertex count", [](CompressedMesh& c) { const uint16_t bad[] = {0, 1, 10}; c.m_Triangles.PackInts16(bad, 3); }, "past the vertex count"},
        {"weights end early", [](CompressedMesh& c) { const uint32_t w[] = {31, 31}; c.m_Weights.PackInts(w, 2); }, "m_Weights"},
        {"bone indices end early", [](CompressedMesh& c) { const uint32_t b[] = {1}; c.m_BoneIndices.PackInts(b, 1); }, "m_BoneIndices"},
        {"zero-bit positions for billions of vertices", [](CompressedMesh& c) { c.m_Vertices.SetRaw(0xFFFFFFF0u, 0, {}); }, "m_Vertices"},
        {"zero-bit indices beyond any mesh", [](CompressedMesh& c) { c.m_Triangles.SetRaw(0x7FFFFFFFu, 0, {}); }, "m_Triangles"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedMesh compressed;
        compressed.Compress(MakeMesh(10, 9), 2);
        c.damage(compressed);
        MeshArrays mesh;
        // The position and the three indices are markers. They must still be there after the
        // refusal, which means nothing may be written until all the stored fields have been
        // checked.
        mesh.vertices = {Vector3f(7, 8, 9)};
        mesh.indices = {0, 0, 0};
        LogCapture log;
        EXPECT_FALSE(compressed.Decompress(mesh));
        // Exactly one message: checking stops at the first field that does not fit, and the
        // message names that field.
        EXPECT_EQ(log.CountContaining("Compressed mesh data is corrupted"), 1u);
        EXPECT_TRUE(log.Contains(c.field)) << (log.Count() ? log.Entries()[0].message : std::string());
        ASSERT_EQ(mesh.vertices.size(), 1u);
        EXPECT_EQ(mesh.vertices[0].x, 7.0f);
        EXPECT_EQ(mesh.indices.size(), 3u);
    }
}

// Excess items beyond the vertex count are not read (and never written past the arrays).
TEST(CompressedMesh, ExcessPerVertexItemsAreIgnored)
{
    CompressedMesh compressed;
    compressed.Compress(MakeMesh(4, 2), 1);
    // Forty colours and fifty signs for four vertices. Having more than needed is accepted, unlike
    // having too few, which the previous test shows being refused.
    std::vector<uint32_t> colours(40, 0x11223344u);
    compressed.m_Colors.PackInts(colours.data(), 40);
    std::vector<uint32_t> signs(50, 1);
    compressed.m_NormalSigns.PackInts(signs.data(), 50);
    MeshArrays back;
    ASSERT_TRUE(compressed.Decompress(back));
    EXPECT_EQ(back.colors.size(), 4u);
    EXPECT_EQ(back.normals.size(), 4u);
    // Every stored sign is 1, so no normal may point to the back. Zero is allowed, for an x and y
    // that fill the unit circle.
    for (const Vector3f& n : back.normals)
        EXPECT_GE(n.z, 0.0f);
}

// A skin whose length is not the vertex count is not stored (the rest of the mesh is).
TEST(CompressedMesh, SkinOfTheWrongLengthIsLeftOut)
{
    MeshArrays mesh;
    mesh.vertices = {Vector3f(0, 0, 0), Vector3f(1, 1, 1)};
    // One entry for two vertices. If it were stored, the weights would run out at the second
    // vertex and Decompress would refuse the whole mesh, so the skin is left out when compressing.
    mesh.skin = {Influence(1, 0, 0, 0)};
    LogCapture log;
    CompressedMesh compressed;
    compressed.Compress(mesh, 1);
    EXPECT_TRUE(log.Contains("the skin has 1 entries for 2 vertices"));
    // Weights and bone indices must be left out together, as each is decoded with the help of the
    // other.
    EXPECT_TRUE(compressed.m_Weights.IsEmpty());
    EXPECT_TRUE(compressed.m_BoneIndices.IsEmpty());
    EXPECT_EQ(compressed.m_Vertices.GetNumItems(), 6u);
}
