/*
 * Runs the Recast pipeline over a triangle soup and packs the result into one Detour tile.
 * Triangles become voxel spans, the spans are filtered and eroded to where an agent fits, and the
 * remaining area is traced into contours, polygons and a detail mesh. Each stage reads the one
 * before it, so the order of the calls is fixed, and the first failing stage ends the bake with a
 * message. A helper appends boxes to such a soup.
 */
#include "tools/databuilder/NavMeshBaker.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace DataBuilder
{
namespace
{
    // One overload per Recast type, so each RecastPtr calls the matching free function and the
    // early returns below release what was allocated so far.
    struct RecastDeleter
    {
        void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
        void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
        void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
        void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
        void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
    };
    template<class T>
    using RecastPtr = std::unique_ptr<T, RecastDeleter>;

    // The result is false in every case, so a caller can report and leave with one return
    // statement.
    bool Fail(const char* step)
    {
        std::fprintf(stderr, "navigation bake: %s failed\n", step);
        return false;
    }
}

bool BakeNavMeshTile(const std::vector<float>& vertices, const std::vector<int>& triangles, const NavMeshBakeSettings& settings,
                     const std::vector<NavMeshBakeLink>& links, std::vector<uint8_t>& tileData)
{
    // Cleared before any check, so a failed bake leaves the output empty rather than holding an
    // older tile.
    tileData.clear();
    const int vertexCount = static_cast<int>(vertices.size() / 3);
    const int triangleCount = static_cast<int>(triangles.size() / 3);
    if (vertexCount < 3 || triangleCount < 1)
        return Fail("input");
    rcContext context(false);
    rcConfig config = {};
    config.cs = settings.cellSize;
    config.ch = settings.cellHeight;
    config.walkableSlopeAngle = settings.maxSlopeDegrees;
    // Recast counts in cells, so the agent's sizes are converted. Height and radius round up and
    // climb rounds down, which errs towards less walkable space. The defaults give 2.0 / 0.1 = 20
    // cells of height, 0.4 / 0.1 = 4 of climb and 0.4 / 0.2 = 2 of radius.
    config.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / config.cs));
    // Twelve world units in cells, 60 with the default cell size.
    config.maxEdgeLen = static_cast<int>(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    // Region areas are in cells, not world units: 64 cells of 0.2 by 0.2 cover 2.56 square units,
    // so a coarser cell size also raises the smallest region kept.
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = 6;
    config.detailSampleDist = 6.0f * config.cs;
    config.detailSampleMaxError = 1.0f * config.ch;
    // The grid size is derived from these bounds, and both are needed before the heightfield is
    // created.
    rcCalcBounds(vertices.data(), vertexCount, config.bmin, config.bmax);
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);

    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin, config.bmax, config.cs, config.ch))
        return Fail("heightfield");
    // Zero is Recast's unwalkable area. The marking call changes only triangles within the slope
    // limit, so steeper ones stay as obstacles.
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), 0);
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, vertices.data(), vertexCount, triangles.data(), triangleCount, areas.data());
    if (!rcRasterizeTriangles(&context, vertices.data(), vertexCount, triangles.data(), areas.data(), triangleCount, *solid, config.walkableClimb))
        return Fail("rasterisation");
    // The filters edit the areas of the solid spans, so they have to finish before the compact
    // field is built from them.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid, *compact))
        return Fail("compact heightfield");
    // Pulls the walkable area back from walls and ledges by the agent's radius, so a path can
    // treat the agent as a point. It precedes the distance field, which has to measure the eroded
    // area.
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact))
        return Fail("erosion");
    // rcBuildRegions grows its regions from this field and cannot run without it.
    if (!rcBuildDistanceField(&context, *compact))
        return Fail("distance field");
    if (!rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea))
        return Fail("regions");
    RecastPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen, *contours))
        return Fail("contours");
    RecastPtr<rcPolyMesh> polyMesh(rcAllocPolyMesh());
    if (!polyMesh || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polyMesh))
        return Fail("polygon mesh");
    RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail || !rcBuildPolyMeshDetail(&context, *polyMesh, *compact, config.detailSampleDist, config.detailSampleMaxError, *detail))
        return Fail("detail mesh");
    // The stages above can succeed with nothing walkable, for example when all triangles are too
    // steep, so an empty mesh is caught here.
    if (polyMesh->npolys == 0)
        return Fail("polygon mesh (no walkable polygon)");

    // Each polygon gets flag 1, and Recast's walkable area value is replaced by area 0.
    std::vector<unsigned short> flags(static_cast<size_t>(polyMesh->npolys), 1);
    for (int i = 0; i < polyMesh->npolys; ++i)
        if (polyMesh->areas[i] == RC_WALKABLE_AREA)
            polyMesh->areas[i] = 0;

    std::vector<float> linkVerts;
    std::vector<float> linkRadii;
    std::vector<unsigned short> linkFlags;
    std::vector<unsigned char> linkAreas, linkDirections;
    std::vector<unsigned int> linkIDs;
    // The arrays run in parallel, one entry per link, except the vertices, which take six floats:
    // start, then end.
    for (size_t i = 0; i < links.size(); ++i)
    {
        linkVerts.insert(linkVerts.end(), links[i].start, links[i].start + 3);
        linkVerts.insert(linkVerts.end(), links[i].end, links[i].end + 3);
        linkRadii.push_back(links[i].radius);
        // Baked without flags: the navigation runtime makes them walkable when it loads the mesh.
        linkFlags.push_back(0);
        linkAreas.push_back(2);
        linkDirections.push_back(DT_OFFMESH_CON_BIDIR);
        // IDs follow the order of the links: the third one gets 1002.
        linkIDs.push_back(static_cast<unsigned int>(1000 + i));
    }

    // The parameters only point into the polygon mesh, the detail mesh and the link vectors, so
    // these have to stay alive and unchanged until dtCreateNavMeshData returns.
    dtNavMeshCreateParams params = {};
    params.verts = polyMesh->verts;
    params.vertCount = polyMesh->nverts;
    params.polys = polyMesh->polys;
    params.polyAreas = polyMesh->areas;
    params.polyFlags = flags.data();
    params.polyCount = polyMesh->npolys;
    params.nvp = polyMesh->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    params.offMeshConVerts = linkVerts.data();
    params.offMeshConRad = linkRadii.data();
    params.offMeshConFlags = linkFlags.data();
    params.offMeshConAreas = linkAreas.data();
    params.offMeshConDir = linkDirections.data();
    params.offMeshConUserID = linkIDs.data();
    params.offMeshConCount = static_cast<int>(links.size());
    // World units here, unlike the cell counts in the Recast configuration.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    std::memcpy(params.bmin, polyMesh->bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, polyMesh->bmax, sizeof(params.bmax));
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return Fail("tile data");
    // Detour allocated the buffer, so it is copied out and then released with dtFree rather than
    // delete.
    tileData.assign(data, data + size);
    dtFree(data);
    return true;
}

void AppendBox(std::vector<float>& vertices, std::vector<int>& triangles, const float minimum[3], const float maximum[3])
{
    // Indices are offset by the vertices already present: for a second box base is 8, and its
    // first triangle {2, 6, 7} becomes 10, 14, 15.
    const int base = static_cast<int>(vertices.size() / 3);
    // Corner 5 is binary 101: maximum x, minimum y, maximum z. The face table depends on this
    // numbering.
    for (int i = 0; i < 8; ++i)
    {
        vertices.push_back((i & 1) ? maximum[0] : minimum[0]);
        vertices.push_back((i & 2) ? maximum[1] : minimum[1]);
        vertices.push_back((i & 4) ? maximum[2] : minimum[2]);
    }
    // Corner i: bit 0 x, bit 1 y, bit 2 z. Two triangles per face, outward (counter-clockwise seen
    // from outside, y up).
    static const int kFaces[12][3] = {
        {2, 6, 7}, {2, 7, 3},   // top (+y)
        {0, 1, 5}, {0, 5, 4},   // bottom (-y)
        {0, 2, 3}, {0, 3, 1},   // -z
        {4, 5, 7}, {4, 7, 6},   // +z
        {0, 4, 6}, {0, 6, 2},   // -x
        {1, 3, 7}, {1, 7, 5},   // +x
    };
    for (const auto& face : kFaces)
        for (int k = 0; k < 3; ++k)
            triangles.push_back(base + face[k]);
}
}
