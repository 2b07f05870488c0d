/*
 * Tests the in-place welding of duplicate vertices in 16-bit indexed meshes, with and without
 * skin. A slow reference weld defines the right answer, and one helper copies a mesh, runs
 * WeldVertices on the copy and compares flag, remap, indices, vertices and skin with that answer.
 * Small hand-written meshes and seeded random ones go through this helper. Two further tests cover
 * the limits: calls that must be refused with a logged message and no change, and the largest
 * vertex count that 16-bit indices can address.
 */
#include "Runtime/Geometry/WeldVertices.h"

#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    // The skin is either empty, which marks an unskinned mesh, or holds one record per vertex in
    // the same order.
    struct Mesh
    {
        std::vector<Vector3f> vertices;
        std::vector<BoneInfluence> skin;
        std::vector<uint16_t> indices;
    };

    // The weld edits its arrays in place, so the tests hand it copies and keep the source mesh for
    // comparison.
    template<class T>
    dynamic_array<T> ToArray(const std::vector<T>& v)
    {
        dynamic_array<T> array;
        array.assign(v.begin(), v.end());
        return array;
    }

    template<class T>
    std::vector<T> ToVector(const dynamic_array<T>& a) { return std::vector<T>(a.begin(), a.end()); }

    // Float equality makes 0.0f and -0.0f the same position, so such vertices must merge. SameBits
    // tells them apart, which lets a test see which of the merged vertices was kept.
    bool SamePosition(const Vector3f& a, const Vector3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    bool SameBits(const Vector3f& a, const Vector3f& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }
    bool SameSkinReference(const BoneInfluence& a, const BoneInfluence& b)
    {
        // Weights may differ by less than 1e-6, but bone indices must be equal in all four slots,
        // even where the weight is zero. The subtraction is done in double so that float rounding
        // does not blur the limit.
        for (int i = 0; i < 4; ++i)
            if (std::fabs(double(a.weight[i]) - double(b.weight[i])) >= 1e-6 || a.boneIndex[i] != b.boneIndex[i])
                return false;
        return true;
    }

    // Brute force: each vertex against every unique vertex so far, newest first.
    struct Welded
    {
        bool merged;
        Mesh mesh;
        // Maps input vertex j to its place in mesh.vertices, so it has one entry per input vertex.
        std::vector<uint16_t> remap;
    };
    Welded ReferenceWeld(const Mesh& in)
    {
        Welded out{false, {}, {}};
        const bool skinned = !in.skin.empty();
        for (size_t j = 0; j < in.vertices.size(); ++j)
        {
            int match = -1;
            // The direction matters because a tolerance is not transitive. With first weights 0.5,
            // 0.5000015 and 0.5000008, the second stays apart from the first, while the third is
            // close to both; searching from the newest gives it remap 1, not 0.
            for (int u = int(out.mesh.vertices.size()) - 1; u >= 0 && match < 0; --u)
                if (SamePosition(out.mesh.vertices[u], in.vertices[j]) && (!skinned || SameSkinReference(out.mesh.skin[u], in.skin[j])))
                    match = u;
            if (match < 0)
            {
                match = int(out.mesh.vertices.size());
                out.mesh.vertices.push_back(in.vertices[j]);
                if (skinned)
                    out.mesh.skin.push_back(in.skin[j]);
            }
            out.remap.push_back(uint16_t(match));
        }
        out.merged = out.mesh.vertices.size() != in.vertices.size();
        // With no duplicates the remap is the identity, so the input is returned whole, including
        // its indices, which have not been copied yet.
        if (!out.merged)
        {
            out.mesh = in;
            return out;
        }
        for (uint16_t i : in.indices)
            out.mesh.indices.push_back(out.remap[i]);
        return out;
    }

    void ExpectWeldMatchesReference(const Mesh& mesh)
    {
        const Welded expected = ReferenceWeld(mesh);
        dynamic_array<Vector3f> vertices = ToArray(mesh.vertices);
        dynamic_array<BoneInfluence> skin = ToArray(mesh.skin);
        dynamic_array<uint16_t> indices = ToArray(mesh.indices);
        dynamic_array<uint16_t> remap;
        const bool merged = mesh.skin.empty() ? WeldVertices(vertices, indices, remap) : WeldVertices(vertices, skin, indices, remap);
        // A fatal check on the flag and on the sizes below keeps the loops from reading past the
        // shorter array.
        ASSERT_EQ(expected.merged, merged);
        EXPECT_EQ(expected.remap, ToVector(remap));
        EXPECT_EQ(expected.mesh.indices, ToVector(indices));
        ASSERT_EQ(expected.mesh.vertices.size(), vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i)
            EXPECT_TRUE(SameBits(expected.mesh.vertices[i], vertices[i])) << "vertex " << i;
        ASSERT_EQ(expected.mesh.skin.size(), skin.size());
        // The surviving skin record must be a bitwise copy of the first one merged, not an average
        // of the near-equal weights.
        for (size_t i = 0; i < skin.size(); ++i)
            EXPECT_EQ(0, std::memcmp(&expected.mesh.skin[i], &skin[i], sizeof(BoneInfluence))) << "skin " << i;
    }

    // The second weight is 1 - w0 on bone 1, so a change of w0 moves two weights by the same
    // amount.
    BoneInfluence Skin(float w0, int bone0)
    {
        return BoneInfluence{{w0, 1.0f - w0, 0.0f, 0.0f}, {bone0, 1, 0, 0}};
    }
}

TEST(WeldVerticesTest, SmallMeshes)
{
    const Vector3f a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0);
    struct Case
    {
        const char* name;
        Mesh mesh;
        bool merged;
        std::vector<uint16_t> indices;
        size_t vertexCount;
    };
    // In the quad, corners a, b, c, a, c, d get remap 0, 1, 2, 0, 2, 3, leaving 4 vertices. The
    // skinned pairs differ by about 3e-7 and 1e-5, on either side of the 1e-6 limit.
    const Case cases[] = {
        {"quad of two triangles with repeated corners", {{a, b, c, a, c, d}, {}, {0, 1, 2, 3, 4, 5}}, true, {0, 1, 2, 0, 2, 3}, 4},
        {"no duplicates", {{a, b, c, d}, {}, {0, 1, 2, 0, 2, 3}}, false, {0, 1, 2, 0, 2, 3}, 4},
        {"empty", {{}, {}, {}}, false, {}, 0},
        {"zero and negative zero", {{Vector3f(0, 0, 0), Vector3f(-0.0f, 0, 0), Vector3f(0, -0.0f, -0.0f)}, {}, {0, 1, 2}}, true, {0, 0, 0}, 1},
        {"equal positions, different bones", {{a, a}, {Skin(0.5f, 2), Skin(0.5f, 3)}, {0, 1}}, false, {0, 1}, 2},
        {"weights within 1e-6 merge", {{a, a}, {Skin(0.5f, 2), Skin(0.5000003f, 2)}, {1, 0}}, true, {0, 0}, 1},
        {"weights 1e-5 apart stay", {{a, a}, {Skin(0.5f, 2), Skin(0.50001f, 2)}, {1, 0}}, false, {1, 0}, 2},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        ExpectWeldMatchesReference(k.mesh);
        dynamic_array<Vector3f> vertices = ToArray(k.mesh.vertices);
        dynamic_array<BoneInfluence> skin = ToArray(k.mesh.skin);
        dynamic_array<uint16_t> indices = ToArray(k.mesh.indices);
        dynamic_array<uint16_t> remap;
        // Calls the skinned overload for unskinned cases too, so an empty skin array must behave
        // like the overload without one.
        EXPECT_EQ(k.merged, WeldVertices(vertices, skin, indices, remap));
        EXPECT_EQ(k.indices, ToVector(indices));
        EXPECT_EQ(k.vertexCount, vertices.size());
        EXPECT_EQ(k.mesh.vertices.size(), remap.size());
    }
}

TEST(WeldVerticesTest, RandomMeshesMatchABruteForceReference)
{
    struct Case
    {
        const char* name;
        size_t vertexCount;
        int distinctPositions;  // positions drawn from a pool this large
        bool skinned;
    };
    const Case cases[] = {
        {"many repeats", 300, 20, false},
        {"few repeats", 2000, 1500, false},
        {"skinned", 500, 30, true},
        {"all alike", 64, 1, false},
        {"not a power of two", 1000, 999, true},
    };
    // One generator runs through all cases, so adding or reordering a case changes the meshes of
    // those after it.
    std::mt19937 rng(21);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Vector3f> pool;
        std::uniform_real_distribution<float> coordinate(-4.0f, 4.0f);
        for (int i = 0; i < c.distinctPositions; ++i)
        {
            // Some coordinates exactly zero, with either sign.
            auto pick = [&]() { return rng() % 6 == 0 ? (rng() % 2 ? 0.0f : -0.0f) : coordinate(rng); };
            pool.push_back(Vector3f(pick(), pick(), pick()));
        }
        // The first and third records differ by about 1e-7 and count as equal, so the four give
        // three distinct influences. Thirty positions therefore leave at most 90 vertices out of
        // 500.
        const BoneInfluence skinPool[] = {Skin(0.25f, 1), Skin(0.25f, 2), Skin(0.2500001f, 1), Skin(0.75f, 1)};
        Mesh mesh;
        for (size_t i = 0; i < c.vertexCount; ++i)
        {
            mesh.vertices.push_back(pool[rng() % pool.size()]);
            if (c.skinned)
                mesh.skin.push_back(skinPool[rng() % 4]);
        }
        // The indices are random references, not whole triangles: 2000 vertices give 4000 indices,
        // which is no multiple of three.
        for (size_t i = 0; i < c.vertexCount * 2; ++i)
            mesh.indices.push_back(uint16_t(rng() % c.vertexCount));
        ExpectWeldMatchesReference(mesh);
    }
}

TEST(WeldVerticesTest, RefusesCallsItCannotServe)
{
    struct Case
    {
        const char* name;
        size_t vertexCount;
        size_t skinCount;
        uint16_t index;
        const char* message;
    };
    // Each case sits just past a limit or breaks one rule: 65537 vertices need index 65536, which
    // 16 bits cannot hold, and index 10 is the first one outside 10 vertices.
    const Case cases[] = {
        {"more vertices than 16-bit indices reach", 65537, 0, 0, "more vertices than 16-bit indices"},
        {"index past the vertices", 10, 0, 10, "an index points past the vertices"},
        {"skin records not one per vertex", 10, 3, 0, "skin records do not match"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        dynamic_array<Vector3f> vertices;
        vertices.resize_uninitialized(c.vertexCount);
        for (Vector3f& v : vertices)
            v = Vector3f(1, 2, 3);     // all alike: a weld would merge them
        dynamic_array<BoneInfluence> skin;
        for (size_t i = 0; i < c.skinCount; ++i)
            skin.push_back(Skin(0.5f, 0));
        dynamic_array<uint16_t> indices;
        indices.push_back(0);
        indices.push_back(c.index);
        dynamic_array<uint16_t> remap;
        LogCapture capture;
        EXPECT_FALSE(WeldVertices(vertices, skin, indices, remap));
        EXPECT_TRUE(capture.Contains(c.message));
        // A refused call must leave the mesh as it was. As the vertices are identical, a weld that
        // had started before the check would show up as a smaller count.
        EXPECT_EQ(c.vertexCount, vertices.size());
        EXPECT_EQ(c.index, indices[1]);
    }
}

// 65536 vertices use the whole index range 0 to 65535, though the count itself no longer fits in
// 16 bits. Vertices i and i + 32768 coincide, so half remain: index 65535 becomes 32767, 32768
// becomes 0, and 5 stays.
TEST(WeldVerticesTest, TheLargestAddressableMeshWelds)
{
    dynamic_array<Vector3f> vertices;
    for (int i = 0; i < 65536; ++i)
        vertices.push_back(Vector3f(float(i % 32768), 0, 0));
    dynamic_array<uint16_t> indices;
    indices.push_back(65535);
    indices.push_back(32768);
    indices.push_back(5);
    dynamic_array<uint16_t> remap;
    EXPECT_TRUE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(32768u, vertices.size());
    EXPECT_EQ((std::vector<uint16_t>{32767, 0, 5}), ToVector(indices));
}
