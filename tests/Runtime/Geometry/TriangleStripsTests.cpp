/*
 * Tests the conversion between triangle lists and triangle strips in both directions, and the
 * adjacency data and strip builder used on the way to a strip. Going to a list, each strip place
 * with three different indices gives one triangle, and odd places swap their first two vertices to
 * keep the winding. Going to a strip, StripAdjacency links triangles across shared edges and
 * Stripifier grows and joins strips from those links. Since a strip may reorder and rotate
 * triangles, the mesh tests turn it back into a list and compare multisets of triangles with their
 * winding.
 */
#include "Runtime/Geometry/TriangleStrips.h"

#include "Runtime/Geometry/Stripifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace
{
    typedef std::vector<uint32_t> Indices;
    typedef std::array<uint32_t, 3> Triangle;

    // A triangle up to rotation (which keeps its winding): smallest index first.
    Triangle Canonical(uint32_t a, uint32_t b, uint32_t c)
    {
        // For example (5, 2, 7) becomes (2, 7, 5), while the mirrored (5, 7, 2) becomes (2, 5, 7),
        // so a turned triangle does not match its original.
        if (b < a && b < c)
            return {b, c, a};
        if (c < a && c < b)
            return {c, a, b};
        return {a, b, c};
    }

    // The triangles of a list as a multiset with winding.
    std::map<Triangle, int> TriangleSet(const Indices& list)
    {
        std::map<Triangle, int> set;
        for (size_t i = 0; i + 2 < list.size(); i += 3)
            ++set[Canonical(list[i], list[i + 1], list[i + 2])];
        // Counts are kept as well as keys, so a triangle that comes back twice is a mismatch too.
        return set;
    }

    Indices Destripified(const Indices& strip)
    {
        // The output must be sized before the call, as the destripify function gets a bare pointer
        // and no capacity.
        Indices list(3 * size_t(CountStripTriangles32(strip.data(), int(strip.size()))));
        DestripifyIndices32(strip.data(), int(strip.size()), list.data());
        return list;
    }

    // A manifold mesh: a grid of quads split along a random diagonal, with some triangles left
    // out and some turned over, optionally closed into a torus; vertex numbers shuffled,
    // triangles shuffled and each one rotated.
    Indices RandomMesh(std::mt19937& rng, int width, int height, bool torus, double dropRate, double flipRate)
    {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // A torus has no extra row or column: x = width wraps to column 0 through the modulo in
        // vertex(). An open grid has width + 1 columns, so there the modulo changes nothing. A
        // torus needs at least three columns and rows, since with two the edge from 0 to 1 and the
        // wrapped edge from 1 to 0 join the same vertices and too many triangles share them.
        const int columns = torus ? width : width + 1;
        const int rows = torus ? height : height + 1;
        std::vector<uint32_t> label(size_t(columns * rows));
        std::iota(label.begin(), label.end(), 0u);
        std::shuffle(label.begin(), label.end(), rng);
        auto vertex = [&](int x, int y) { return label[size_t((y % rows) * columns + (x % columns))]; };

        std::vector<Triangle> triangles;
        auto add = [&](uint32_t a, uint32_t b, uint32_t c) {
            // unit yields values from 0 up to but not including 1, so a rate of 0 drops or flips
            // nothing.
            if (unit(rng) < dropRate)
                return;
            if (unit(rng) < flipRate)
                std::swap(b, c);
            // Rotating changes which edge numbers the neighbours share but not the winding.
            const int rotation = int(rng() % 3);
            const Triangle t = {a, b, c};
            triangles.push_back({t[rotation], t[(rotation + 1) % 3], t[(rotation + 2) % 3]});
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint32_t v00 = vertex(x, y), v10 = vertex(x + 1, y), v01 = vertex(x, y + 1), v11 = vertex(x + 1, y + 1);
                // Either diagonal splits the quad into two triangles of the same winding, so only
                // the flip in add() makes neighbours disagree.
                if (rng() % 2 == 0)
                {
                    add(v00, v10, v11);
                    add(v00, v11, v01);
                }
                else
                {
                    add(v00, v10, v01);
                    add(v10, v11, v01);
                }
            }
        std::shuffle(triangles.begin(), triangles.end(), rng);
        Indices list;
        for (const Triangle& t : triangles)
            list.insert(list.end(), t.begin(), t.end());
        return list;
    }
}

TEST(TriangleStripsTest, DestripifyKeepsWindingAndSkipsDegenerateTriangles)
{
    struct Case
    {
        const char* name;
        Indices strip;
        Indices triangles;
    };
    // The swap depends on the place in the strip, not on how many triangles came out before. In
    // {0, 0, 1, 2, 3} place 0 is skipped, yet (0, 1, 2) at place 1 still becomes (1, 0, 2). In {7,
    // 8, 7, 9} place 0 repeats 7, and (8, 7, 9) at place 1 becomes (7, 8, 9).
    const Case cases[] = {
        {"empty", {}, {}},
        {"two indices", {4, 5}, {}},
        {"one triangle", {4, 5, 6}, {4, 5, 6}},
        {"odd place swaps the first two", {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"repeat at place 1", {0, 1, 1, 2, 3}, {1, 2, 3}},
        {"repeat at place 0: the odd triangle is kept", {0, 0, 1, 2, 3}, {1, 0, 2, 1, 2, 3}},
        {"a first and third alike", {7, 8, 7, 9}, {7, 8, 9}},
        {"all alike", {3, 3, 3, 3}, {}},
        {"five", {0, 1, 2, 3, 4}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int count = int(c.strip.size());
        const std::vector<uint16_t> strip16(c.strip.begin(), c.strip.end());
        const int expectedTriangles = int(c.triangles.size() / 3);
        EXPECT_EQ(expectedTriangles, CountStripTriangles32(c.strip.data(), count));
        EXPECT_EQ(expectedTriangles, CountStripTriangles16(strip16.data(), count));

        // One spare entry behind the triangles: nothing may be written there.
        Indices out32(c.triangles.size() + 1, 0xDEAD);
        DestripifyIndices32(c.strip.data(), count, out32.data());
        EXPECT_EQ(0xDEADu, out32.back());
        out32.pop_back();
        EXPECT_EQ(c.triangles, out32);

        Indices out16To32(c.triangles.size() + 1, 0xDEAD);
        DestripifyIndices16To32(strip16.data(), count, out16To32.data());
        EXPECT_EQ(0xDEADu, out16To32.back());
        out16To32.pop_back();
        EXPECT_EQ(c.triangles, out16To32);

        std::vector<uint16_t> out16(c.triangles.size() + 1, 0xDEAD);
        DestripifyIndices16(strip16.data(), count, out16.data());
        EXPECT_EQ(0xDEADu, out16.back());
        out16.pop_back();
        // The 16-bit output must hold the same triangles as the 32-bit one.
        EXPECT_EQ(std::vector<uint16_t>(c.triangles.begin(), c.triangles.end()), out16);

        // Appending keeps what the vector held.
        const Indices held = {90, 91, 92, 93, 94, 95};
        Indices expectedAppended = held;
        expectedAppended.insert(expectedAppended.end(), c.triangles.begin(), c.triangles.end());
        Indices appended32 = held;
        AppendDestripifiedIndices32(c.strip.data(), count, appended32);
        EXPECT_EQ(expectedAppended, appended32);
        Indices appended16 = held;
        AppendDestripifiedIndices16(strip16.data(), count, appended16);
        EXPECT_EQ(expectedAppended, appended16);
    }
}

TEST(TriangleStripsTest, StripifyGivesTheExpectedStripsOfSmallMeshes)
{
    struct Case
    {
        const char* name;
        Indices triangles;
        Indices strip;
    };
    // The strip {3, 2, 1, 0} reads back as (3, 2, 1) and, after the swap at place 1, (1, 2, 0).
    // These are rotations of (2, 1, 3) and (0, 1, 2), so both windings survive.
    const Case cases[] = {
        // Three candidates of length 3, the first kept and its second and third vertices swapped.
        {"one triangle", {0, 1, 2}, {2, 0, 1}},
        {"two triangles on an edge", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
        {"empty list", {}, {}},
        {"an incomplete triangle is ignored", {0, 1, 2, 3}, {2, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Success replaces the old contents, even for an empty list, rather than appending to them
        // as the AppendDestripified functions do.
        Indices strip = {77, 78};
        ASSERT_TRUE(StripifyTriangles(c.triangles.data(), int(c.triangles.size()), strip));
        EXPECT_EQ(c.strip, strip);
        // The result is expected to carry no spare capacity.
        EXPECT_EQ(strip.size(), strip.capacity());
    }
}

TEST(TriangleStripsTest, StripifyRefusesNonManifoldMeshesAndLeavesTheOutput)
{
    // Three triangles on the edge (0, 1); the last case hides it among good triangles.
    const Indices cases[] = {
        {0, 1, 2, 1, 0, 3, 0, 1, 4},
        {0, 1, 2, 2, 1, 3, 5, 6, 7, 1, 0, 8, 0, 1, 9, 3, 1, 10},
    };
    for (const Indices& triangles : cases)
    {
        Indices strip = {5, 6, 7};
        EXPECT_FALSE(StripifyTriangles(triangles.data(), int(triangles.size()), strip));
        EXPECT_EQ((Indices{5, 6, 7}), strip);

        StripAdjacency adjacency;
        // A triangle has one link per edge, so an edge with three triangles cannot be recorded.
        // Build reports this and leaves no partly built triangles to be counted.
        EXPECT_FALSE(adjacency.Build(uint32_t(triangles.size() / 3), triangles.data()));
        EXPECT_EQ(0u, adjacency.GetTriangleCount());
    }
}

TEST(TriangleStripsTest, AdjacencyLinksNeighboursWithTheirEdgeNumbers)
{
    // Triangle 0 (0, 1, 2) and triangle 1 (2, 1, 3) share (1, 2): edge 2 of the first, edge 0 of
    // the second. Triangle 2 (3, 4, 1) shares (1, 3) with triangle 1: its edge 1, their edge 2.
    const uint16_t triangles[] = {0, 1, 2, 2, 1, 3, 3, 4, 1};
    StripAdjacency adjacency;
    ASSERT_TRUE(adjacency.Build(3, triangles));
    const StripAdjacency::Triangle* t = adjacency.GetTriangles();
    const uint32_t none = StripAdjacency::kNoNeighbour;
    // Each link holds the neighbour's index in the low 30 bits and the neighbour's number for the
    // shared edge in the top two. Edge 0 joins vertices 0 and 1, edge 1 joins 0 and 2, and edge 2
    // joins 1 and 2. Triangle 0 therefore stores 1 | (0 << 30) at its edge 2, and triangle 1
    // points back with 0 | (2 << 30) at its edge 0.
    const uint32_t expected[3][3] = {
        {none, none, 1u | (0u << 30)},
        {0u | (2u << 30), none, 2u | (1u << 30)},
        {none, 1u | (2u << 30), none},
    };
    for (int i = 0; i < 3; ++i)
        for (int e = 0; e < 3; ++e)
            EXPECT_EQ(expected[i][e], t[i].link[e]) << "triangle " << i << " edge " << e;
    // The vertices stay in input order, which the edge numbers rely on.
    EXPECT_EQ(3u, t[1].v[2]);
}

TEST(TriangleStripsTest, StripsOfRandomMeshesHoldExactlyTheirTriangles)
{
    struct Case
    {
        const char* name;
        int width, height;
        bool torus;
        double dropRate, flipRate;
    };
    const Case cases[] = {
        {"open grid", 9, 7, false, 0.0, 0.0},
        {"closed torus", 8, 6, true, 0.0, 0.0},
        {"grid with holes", 12, 12, false, 0.3, 0.0},
        {"torus with turned triangles", 10, 5, true, 0.1, 0.3},
        {"scattered triangles", 15, 15, false, 0.8, 0.5},
        {"one strip of quads", 20, 1, false, 0.0, 0.0},
    };
    // One generator runs through all cases, so adding or reordering cases changes the meshes of
    // those after it.
    std::mt19937 rng(1234);
    for (const Case& c : cases)
    {
        for (int round = 0; round < 20; ++round)
        {
            SCOPED_TRACE(std::string(c.name) + " round " + std::to_string(round));
            const Indices triangles = RandomMesh(rng, c.width, c.height, c.torus, c.dropRate, c.flipRate);
            Indices strip;
            ASSERT_TRUE(StripifyTriangles(triangles.data(), int(triangles.size()), strip));
            EXPECT_EQ(strip.size(), strip.capacity());
            // Fails if a triangle is lost, doubled or turned over; triangles turned in the input
            // must come back turned.
            EXPECT_EQ(TriangleSet(triangles), TriangleSet(Destripified(strip)));
        }
    }
}

TEST(TriangleStripsTest, JoinedStripsStartEveryPieceOnAnEvenPlace)
{
    // Separate triangles give one grown strip each; the joined strip keeps every winding, which
    // needs the extra repeat (or the dropped vertex) wherever the running length was odd.
    std::mt19937 rng(99);
    for (int n = 1; n <= 12; ++n)
    {
        SCOPED_TRACE(n);
        Indices triangles;
        for (int t = 0; t < n; ++t)
        {
            const uint32_t base = uint32_t(t * 3);
            // Turn 0 gives (base, base + 1, base + 2) and turn 1 gives (base, base + 2, base + 1).
            const uint32_t turn = uint32_t(rng() % 2);   // either winding
            triangles.insert(triangles.end(), {base, base + 1 + turn, base + 2 - turn});
        }
        StripAdjacency adjacency;
        ASSERT_TRUE(adjacency.Build(uint32_t(n), triangles.data()));
        Stripifier stripifier;
        StripResult result;
        ASSERT_TRUE(stripifier.Compute(adjacency, result));
        // No two triangles share a vertex, so no strip can grow beyond its first triangle.
        EXPECT_EQ(uint32_t(n), stripifier.GetGrownStripCount());
        // All pieces must still end up joined in one group. After a piece of 3 indices, repeating
        // its last index and the next piece's first would start the next triangle at place 5,
        // where the odd-place swap would turn it over.
        ASSERT_EQ(1u, result.groupCount);
        // Copied before Release is called, so the comparison does not depend on how long
        // result.indices stays valid.
        const Indices strip(result.indices, result.indices + result.groupLengths[0]);
        EXPECT_EQ(TriangleSet(triangles), TriangleSet(Destripified(strip)));
        stripifier.Release();
        adjacency.Release();
    }
}
