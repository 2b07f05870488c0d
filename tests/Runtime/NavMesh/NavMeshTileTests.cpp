// The navigation mesh object's tile data: baked tiles are accepted, corrupt or truncated ones are
// refused with an error naming the mesh, and the object then has no Detour mesh.
#include "Runtime/NavMesh/NavMeshTileReader.h"

#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <recastnavigation/DetourNavMesh.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <functional>

using namespace NavMeshTest;

namespace
{
    // 4-byte aligned copy of a tile, with typed views of its sections.
    struct TileBytes
    {
        // Whole 32-bit words keep the typed views aligned. The length is rounded up: a 10-byte
        // tile takes (10 + 3) / 4 = 3 words.
        std::vector<uint32_t> words;
        // The byte length handed to the checker, kept apart from the storage so that a case can
        // shorten the tile without freeing anything.
        size_t size;
        explicit TileBytes(const std::vector<uint8_t>& tile) : words((tile.size() + 3) / 4), size(tile.size())
        {
            std::memcpy(words.data(), tile.data(), tile.size());
        }
        uint8_t* Data() { return reinterpret_cast<uint8_t*>(words.data()); }
        dtMeshHeader& Header() { return *reinterpret_cast<dtMeshHeader*>(Data()); }
        // Rounds up to a multiple of 4: 10 becomes 13 & ~3 = 12, and 12 stays 12.
        static size_t Align(size_t n) { return (n + 3) & ~size_t(3); }
        // Finds a section by adding up the sizes of those before it, in the order of the array: 0
        // is the header, 1 the vertices at three floats each, 2 the polygons, and so on up to 8,
        // the off-mesh connections, which follow the last listed size. With 10 vertices,
        // Section(2) lies 120 bytes past Section(1). The counts are read from the header on each
        // call, so a count that has been damaged moves every section behind it.
        uint8_t* Section(int which)
        {
            const dtMeshHeader& h = Header();
            const size_t sizes[] = {Align(sizeof(dtMeshHeader)), Align(12 * size_t(h.vertCount)), Align(sizeof(dtPoly) * h.polyCount),
                                    Align(sizeof(dtLink) * h.maxLinkCount), Align(sizeof(dtPolyDetail) * h.detailMeshCount),
                                    Align(12 * size_t(h.detailVertCount)), Align(4 * size_t(h.detailTriCount)),
                                    Align(sizeof(dtBVNode) * h.bvNodeCount)};
            size_t offset = 0;
            for (int i = 0; i < which; ++i)
                offset += sizes[i];
            return Data() + offset;
        }
        dtPoly* Polys() { return reinterpret_cast<dtPoly*>(Section(2)); }
        dtPolyDetail* Details() { return reinterpret_cast<dtPolyDetail*>(Section(4)); }
        uint8_t* DetailTris() { return Section(6); }
        dtBVNode* Nodes() { return reinterpret_cast<dtBVNode*>(Section(7)); }
        dtOffMeshConnection* Links() { return reinterpret_cast<dtOffMeshConnection*>(Section(8)); }
    };

    TEST(NavMeshTileTest, BakedTilesAreAccepted)
    {
        InitializeEngineClassesOnce();
        for (Layout layout : {Layout::WallFloor, Layout::Islands, Layout::LinkedFloor})
        {
            // Works on a copy, as BakedTile returns the cached bytes that all tests share.
            TileBytes tile(BakedTile(layout));
            EXPECT_EQ(CheckNavMeshTileData(tile.Data(), tile.size), kNavMeshTileOK);
        }
    }

    TEST(NavMeshTileTest, CorruptOrTruncatedTilesLeaveNoMeshAndNameTheAsset)
    {
        // A plain TEST has no fixture SetUp, and the classes must be registered before NewNavMesh
        // creates an object by class ID.
        InitializeEngineClassesOnce();
        struct Case
        {
            const char* name;
            Layout layout;
            NavMeshTileStatus expected;
            // Runs on an intact copy and may change its bytes, its length or both.
            std::function<void(TileBytes&)> damage;
        };
        // Each entry names the exact status, so the damage must trip that check and no earlier
        // one. A tile 4 bytes short reports bad counts, as its header then asks for more than is
        // there, while one 4 bytes too long reports a size mismatch. The radius past the tile uses
        // Islands, whose floors span 18 in x but only 6 in z, and goes 0.01 beyond the z extent of
        // the bounds.
        const Case kCases[] = {
            {"empty", Layout::WallFloor, kNavMeshTileTooSmall, [](TileBytes& t) { t.size = 0; }},
            {"header cut", Layout::WallFloor, kNavMeshTileTooSmall, [](TileBytes& t) { t.size = sizeof(dtMeshHeader) - 4; }},
            {"last word cut", Layout::WallFloor, kNavMeshTileBadCounts, [](TileBytes& t) { t.size -= 4; }},
            {"bytes past the sections", Layout::WallFloor, kNavMeshTileSizeMismatch, [](TileBytes& t) { t.words.push_back(0); t.size += 4; }},
            {"magic", Layout::WallFloor, kNavMeshTileBadMagic, [](TileBytes& t) { t.Header().magic ^= 1; }},
            {"version", Layout::WallFloor, kNavMeshTileBadVersion, [](TileBytes& t) { t.Header().version = 6; }},
            {"negative count", Layout::WallFloor, kNavMeshTileBadCounts, [](TileBytes& t) { t.Header().polyCount = -1; }},
            {"huge count", Layout::WallFloor, kNavMeshTileBadCounts, [](TileBytes& t) { t.Header().detailTriCount = 0x7fffffff; }},
            {"NaN bound", Layout::WallFloor, kNavMeshTileBadBounds, [](TileBytes& t) { t.Header().bmax[1] = std::nanf(""); }},
            {"huge radius", Layout::WallFloor, kNavMeshTileBadBounds, [](TileBytes& t) { t.Header().walkableRadius = 1e30f; }},
            {"zero radius", Layout::WallFloor, kNavMeshTileBadWalkableRadius, [](TileBytes& t) { t.Header().walkableRadius = 0.0f; }},
            {"tiny radius", Layout::WallFloor, kNavMeshTileBadWalkableRadius, [](TileBytes& t) { t.Header().walkableRadius = 3.7e-10f; }},
            {"radius past the tile", Layout::Islands, kNavMeshTileBadWalkableRadius,
             [](TileBytes& t) { t.Header().walkableRadius = t.Header().bmax[2] - t.Header().bmin[2] + 0.01f; }},
            {"flat tile", Layout::WallFloor, kNavMeshTileBadWalkableRadius, [](TileBytes& t) { t.Header().bmax[0] = t.Header().bmin[0]; }},
            {"vertex outside", Layout::WallFloor, kNavMeshTileBadBounds, [](TileBytes& t) { reinterpret_cast<float*>(t.Section(1))[0] = 1e20f; }},
            {"infinite vertex", Layout::WallFloor, kNavMeshTileBadBounds,
             [](TileBytes& t) { reinterpret_cast<float*>(t.Section(1))[4] = std::numeric_limits<float>::infinity(); }},
            {"vertex index", Layout::WallFloor, kNavMeshTileBadPolygon,
             [](TileBytes& t) { t.Polys()[0].verts[1] = static_cast<unsigned short>(t.Header().vertCount); }},
            {"neighbour index", Layout::WallFloor, kNavMeshTileBadPolygon,
             [](TileBytes& t) { t.Polys()[0].neis[0] = static_cast<unsigned short>(t.Header().polyCount + 1); }},
            {"polygon type", Layout::WallFloor, kNavMeshTileBadPolygon, [](TileBytes& t) { t.Polys()[0].setType(2); }},
            // The queries walk through shared edges: a neighbour that does not lead back, the
            // polygon itself as its neighbour, or a folded polygon could keep them going round
            // (fuzz_navmesh_tile found a ray cast that never ended).
            {"one-way neighbour", Layout::WallFloor, kNavMeshTileBadPolygon,
             [](TileBytes& t) {
                 dtPoly& poly = t.Polys()[0];
                 // Detour stores a neighbour as its index plus one, and 0 marks an edge without
                 // one. Only such an edge is taken, so no existing link is overwritten. If polygon
                 // 0 had none, the tile would stay intact and the expected status would fail the
                 // test.
                 for (int j = 0; j < poly.vertCount; ++j)
                     if (poly.neis[j] == 0)
                     {
                         poly.neis[j] = 2;   // polygon 1, which has no edge back
                         return;
                     }
             }},
            {"own neighbour", Layout::WallFloor, kNavMeshTileBadPolygon, [](TileBytes& t) { t.Polys()[0].neis[0] = 1; }},
            {"folded polygon", Layout::WallFloor, kNavMeshTileBadPolygon,
             [](TileBytes& t) {
                 dtPoly& poly = t.Polys()[0];
                 // Corners a, b, c, d become b, a, c, d, so the outline crosses itself; a triangle
                 // would turn the other way round. All the indices stay in range, so a range check
                 // alone would not notice.
                 std::swap(poly.verts[0], poly.verts[1]);
             }},
            {"vertex count", Layout::WallFloor, kNavMeshTileBadPolygon, [](TileBytes& t) { t.Polys()[0].vertCount = 7; }},
            {"detail range", Layout::WallFloor, kNavMeshTileBadDetail,
             [](TileBytes& t) { t.Details()[0].triBase = static_cast<unsigned int>(t.Header().detailTriCount); }},
            {"detail corner", Layout::WallFloor, kNavMeshTileBadDetail, [](TileBytes& t) { t.DetailTris()[0] = 200; }},
            {"no detail triangle", Layout::WallFloor, kNavMeshTileBadDetail, [](TileBytes& t) { t.Details()[0].triCount = 0; }},
            {"no boundary edge", Layout::WallFloor, kNavMeshTileBadDetail,
             [](TileBytes& t) {
                 const dtPolyDetail& detail = t.Details()[0];
                 // A detail triangle takes 4 bytes: three corners, then the edge flags. With
                 // triBase 5, the second triangle has its flags at (5 + 1) * 4 + 3 = 27. All of
                 // the polygon's triangles are cleared, since one flag left set would still mark a
                 // boundary edge.
                 for (unsigned i = 0; i < detail.triCount; ++i)
                     t.DetailTris()[(detail.triBase + i) * 4 + 3] = 0;
             }},
            {"tree leaf", Layout::WallFloor, kNavMeshTileBadTree,
             [](TileBytes& t) {
                 // In a Detour tree node, i is a polygon index when it is 0 or more and a negated
                 // escape offset when it is negative, so this finds the first leaf.
                 for (int i = 0; i < t.Header().bvNodeCount; ++i)
                     if (t.Nodes()[i].i >= 0)
                     {
                         // One past the last valid index: with 12 polygons the leaf may name 0 to
                         // 11 and gets 12.
                         t.Nodes()[i].i = t.Header().polyCount;
                         return;
                     }
             }},
            {"tree escape", Layout::WallFloor, kNavMeshTileBadTree, [](TileBytes& t) { t.Nodes()[0].i = -(t.Header().bvNodeCount + 1); }},
            {"off-mesh polygon", Layout::LinkedFloor, kNavMeshTileBadOffMesh, [](TileBytes& t) { t.Links()[0].poly = 0; }},
        };
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(c.name);
            TileBytes tile(BakedTile(c.layout));
            c.damage(tile);
            // Data() is called after the damage because a case that appends a word may move the
            // storage.
            EXPECT_EQ(CheckNavMeshTileData(tile.Data(), tile.size), c.expected);
            NavMesh* mesh = NewNavMesh("Broken Floor");
            // A good tile first: a refused one releases it.
            const std::vector<uint8_t>& good = BakedTile(c.layout);
            // Without a mesh loaded first, the null check below would pass for an object that
            // never had one.
            ASSERT_TRUE(mesh->SetTileData(good.data(), good.size()));
            // Starts after the good tile is set, so the count covers the refused call alone.
            LogCapture log;
            EXPECT_FALSE(mesh->SetTileData(tile.Data(), tile.size));
            EXPECT_EQ(mesh->GetNavMesh(), nullptr);
            // Exactly one error per refusal; the assertion also guards the reads of entry 0 below.
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
            EXPECT_NE(log.Entries()[0].message.find("'Broken Floor'"), std::string::npos) << log.Entries()[0].message;
            // No fixture collects this mesh, so each round deletes its own.
            DeleteObjectWithLabel(mesh);
        }
    }
}
