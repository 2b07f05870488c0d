#include "Runtime/NavMesh/NavMeshTileReader.h"

#include <recastnavigation/DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr uint64_t Align4(uint64_t size) { return (size + 3) & ~uint64_t(3); }

    // The byte sizes of the sections in the order Detour lays them out after the header.
    struct TileSections
    {
        uint64_t verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons;
        uint64_t Total(uint64_t header) const
        {
            return header + verts + polys + links + detailMeshes + detailVerts + detailTris + bvTree + offMeshCons;
        }
    };

    bool CountsAreValid(const dtMeshHeader& h)
    {
        const int counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                              h.detailTriCount, h.bvNodeCount, h.offMeshConCount, h.offMeshBase};
        for (int count : counts)
            if (count < 0)
                return false;
        // Polygon vertices and neighbours are 16-bit indices.
        return h.vertCount <= 0xffff && h.polyCount <= 0x7fff && h.offMeshBase <= h.polyCount &&
               h.offMeshConCount <= h.polyCount - h.offMeshBase && h.detailMeshCount <= h.polyCount;
    }

    // Bounds of any coordinate or size: far beyond a level, and small enough that Detour's squared
    // distances between points inside a tile stay finite (they would overflow to infinity, and
    // Detour's closest-edge searches then find no edge and read a null one).
    constexpr float kCoordinateLimit = 1.0e6f;

    bool IsBounded(float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; }

    bool HeaderValuesAreValid(const dtMeshHeader& h)
    {
        for (int k = 0; k < 3; ++k)
            if (!IsBounded(h.bmin[k], kCoordinateLimit) || !IsBounded(h.bmax[k], kCoordinateLimit) || h.bmin[k] > h.bmax[k])
                return false;
        const float sizes[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bvQuantFactor};
        for (float size : sizes)
            if (!IsBounded(size, kCoordinateLimit) || size < 0.0f)
                return false;
        return true;
    }

    // The crowd over a tile is made for agents up to 10 walkable radii, and Detour sizes its
    // searches by that: its agents' neighbour grid has cells of 30 radii (a radius of 0 fails
    // Detour's assertion, a tiny one makes every agent cover billions of cells), and its
    // nearest-polygon search reaches 20 radii on each side, looked up tile slot by tile slot
    // (a radius of thousands of tiles takes minutes to place one agent). A baked radius lies
    // between a hundredth of a unit and the tile's own width and depth.
    constexpr float kMinWalkableRadius = 0.01f;

    bool WalkableRadiusIsValid(const dtMeshHeader& h)
    {
        const float largest = std::min(h.bmax[0] - h.bmin[0], h.bmax[2] - h.bmin[2]);
        return h.walkableRadius >= kMinWalkableRadius && h.walkableRadius <= largest;
    }

    // Every point lies within the tile's bounds, give or take one unit.
    bool PointsAreInside(const dtMeshHeader& h, const float* points, int count)
    {
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
            {
                const float value = points[i * 3 + k];
                if (!std::isfinite(value) || value < h.bmin[k] - 1.0f || value > h.bmax[k] + 1.0f)
                    return false;
            }
        return true;
    }

    // Twice the signed area of the triangle (a, b, c) in the xz plane.
    float Area2D(const float* a, const float* b, const float* c)
    {
        return (b[0] - a[0]) * (c[2] - a[2]) - (c[0] - a[0]) * (b[2] - a[2]);
    }

    // A ground polygon is convex with a turn of one sign at every corner, as the baker makes
    // them: the queries walk from polygon to polygon through their shared edges and could go
    // round for ever in a folded or inside-out one.
    bool IsConvex(const dtPoly& poly, const float* verts)
    {
        float sign = 0.0f;
        for (int j = 0; j < poly.vertCount; ++j)
        {
            const float* a = &verts[poly.verts[j] * 3];
            const float* b = &verts[poly.verts[(j + 1) % poly.vertCount] * 3];
            const float* c = &verts[poly.verts[(j + 2) % poly.vertCount] * 3];
            const float turn = Area2D(a, b, c);
            if (turn == 0.0f)
                continue;
            if (sign == 0.0f)
                sign = turn;
            else if ((turn > 0.0f) != (sign > 0.0f))
                return false;
        }
        return sign != 0.0f;
    }

    // An inner edge of ground polygon i leads to another ground polygon that shares the same
    // two corners and leads back through that edge.
    bool NeighbourLeadsBack(const dtMeshHeader& h, const dtPoly* polys, int i, int j)
    {
        const dtPoly& poly = polys[i];
        const int other = poly.neis[j] - 1;
        if (other == i || other >= h.offMeshBase)
            return false;
        const unsigned short a = poly.verts[j], b = poly.verts[(j + 1) % poly.vertCount];
        const dtPoly& next = polys[other];
        for (int k = 0; k < next.vertCount; ++k)
            if (next.verts[k] == b && next.verts[(k + 1) % next.vertCount] == a)
                return next.neis[k] == i + 1;
        return false;
    }

    bool PolygonsAreValid(const dtMeshHeader& h, const dtPoly* polys, const float* verts)
    {
        for (int i = 0; i < h.polyCount; ++i)
        {
            const dtPoly& poly = polys[i];
            const unsigned type = poly.getType();
            if (type != DT_POLYTYPE_GROUND && type != DT_POLYTYPE_OFFMESH_CONNECTION)
                return false;
            // Off-mesh connections are the polygons from offMeshBase on, two vertices each.
            const bool offMesh = i >= h.offMeshBase;
            if (offMesh != (type == DT_POLYTYPE_OFFMESH_CONNECTION))
                return false;
            if (offMesh ? poly.vertCount != 2 : (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON))
                return false;
            for (int j = 0; j < poly.vertCount; ++j)
            {
                if (poly.verts[j] >= h.vertCount)
                    return false;
                const unsigned short neighbour = poly.neis[j];
                if (neighbour != 0 && (neighbour & DT_EXT_LINK) == 0 && neighbour - 1 >= h.polyCount)
                    return false;
            }
        }
        // With every index in range, the ground polygons' shapes and their neighbours.
        for (int i = 0; i < h.offMeshBase; ++i)
        {
            if (!IsConvex(polys[i], verts))
                return false;
            for (int j = 0; j < polys[i].vertCount; ++j)
            {
                const unsigned short neighbour = polys[i].neis[j];
                if (neighbour != 0 && (neighbour & DT_EXT_LINK) == 0 && !NeighbourLeadsBack(h, polys, i, j))
                    return false;
            }
        }
        return true;
    }

    bool DetailIsValid(const dtMeshHeader& h, const dtPoly* polys, const dtPolyDetail* details, const uint8_t* tris)
    {
        // Every ground polygon has its detail sub-mesh.
        if (h.detailMeshCount < h.offMeshBase)
            return false;
        for (int i = 0; i < h.offMeshBase; ++i)
        {
            const dtPolyDetail& detail = details[i];
            if (uint64_t(detail.vertBase) + detail.vertCount > uint64_t(h.detailVertCount) ||
                uint64_t(detail.triBase) + detail.triCount > uint64_t(h.detailTriCount))
                return false;
            const unsigned cornerLimit = unsigned(polys[i].vertCount) + detail.vertCount;
            // Detour's closest-point search over the detail edges assumes at least one triangle
            // with an edge on the polygon's boundary (it reads the edge it found unchecked).
            bool boundary = false;
            for (unsigned t = 0; t < detail.triCount; ++t)
            {
                const uint8_t* tri = tris + (uint64_t(detail.triBase) + t) * 4;
                for (int k = 0; k < 3; ++k)
                {
                    if (tri[k] >= cornerLimit)
                        return false;
                    boundary = boundary || (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
                }
            }
            if (!boundary)
                return false;
        }
        return true;
    }

    bool TreeIsValid(const dtMeshHeader& h, const dtBVNode* nodes)
    {
        for (int i = 0; i < h.bvNodeCount; ++i)
        {
            const int index = nodes[i].i;
            // A leaf names a polygon; an inner node the count of nodes to skip (at least one).
            if (index >= 0 ? index >= h.polyCount : int64_t(i) - int64_t(index) > h.bvNodeCount)
                return false;
        }
        return true;
    }

    bool OffMeshIsValid(const dtMeshHeader& h, const dtOffMeshConnection* connections)
    {
        for (int i = 0; i < h.offMeshConCount; ++i)
        {
            const dtOffMeshConnection& connection = connections[i];
            if (connection.poly < unsigned(h.offMeshBase) || connection.poly >= unsigned(h.polyCount))
                return false;
            if (!PointsAreInside(h, connection.pos, 2) || !IsBounded(connection.rad, kCoordinateLimit) || connection.rad < 0.0f)
                return false;
        }
        return true;
    }
}

NavMeshTileStatus CheckNavMeshTileData(const uint8_t* data, size_t size)
{
    const uint64_t headerSize = Align4(sizeof(dtMeshHeader));
    if (data == nullptr || size < headerSize)
        return kNavMeshTileTooSmall;
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != DT_NAVMESH_MAGIC)
        return kNavMeshTileBadMagic;
    if (header.version != DT_NAVMESH_VERSION)
        return kNavMeshTileBadVersion;
    if (!CountsAreValid(header))
        return kNavMeshTileBadCounts;
    if (!HeaderValuesAreValid(header))
        return kNavMeshTileBadBounds;
    if (!WalkableRadiusIsValid(header))
        return kNavMeshTileBadWalkableRadius;
    // Each count is below 2^31 and each record below 64 bytes: no product overflows 64 bits.
    const TileSections sections{
        Align4(uint64_t(sizeof(float)) * 3 * uint64_t(header.vertCount)),
        Align4(uint64_t(sizeof(dtPoly)) * uint64_t(header.polyCount)),
        Align4(uint64_t(sizeof(dtLink)) * uint64_t(header.maxLinkCount)),
        Align4(uint64_t(sizeof(dtPolyDetail)) * uint64_t(header.detailMeshCount)),
        Align4(uint64_t(sizeof(float)) * 3 * uint64_t(header.detailVertCount)),
        Align4(uint64_t(4) * uint64_t(header.detailTriCount)),
        Align4(uint64_t(sizeof(dtBVNode)) * uint64_t(header.bvNodeCount)),
        Align4(uint64_t(sizeof(dtOffMeshConnection)) * uint64_t(header.offMeshConCount)),
    };
    const uint64_t total = sections.Total(headerSize);
    if (total > size)
        return kNavMeshTileBadCounts;
    if (total != size)
        return kNavMeshTileSizeMismatch;
    if ((reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return kNavMeshTileTooSmall;

    const float* verts = reinterpret_cast<const float*>(data + headerSize);
    const uint8_t* at = data + headerSize + sections.verts;
    const dtPoly* polys = reinterpret_cast<const dtPoly*>(at);
    at += sections.polys + sections.links;
    const dtPolyDetail* details = reinterpret_cast<const dtPolyDetail*>(at);
    at += sections.detailMeshes;
    const float* detailVerts = reinterpret_cast<const float*>(at);
    at += sections.detailVerts;
    const uint8_t* detailTris = at;
    at += sections.detailTris;
    const dtBVNode* nodes = reinterpret_cast<const dtBVNode*>(at);
    at += sections.bvTree;
    const dtOffMeshConnection* connections = reinterpret_cast<const dtOffMeshConnection*>(at);

    if (!PointsAreInside(header, verts, header.vertCount) || !PointsAreInside(header, detailVerts, header.detailVertCount))
        return kNavMeshTileBadBounds;
    if (!PolygonsAreValid(header, polys, verts))
        return kNavMeshTileBadPolygon;
    if (!DetailIsValid(header, polys, details, detailTris))
        return kNavMeshTileBadDetail;
    if (!TreeIsValid(header, nodes))
        return kNavMeshTileBadTree;
    if (!OffMeshIsValid(header, connections))
        return kNavMeshTileBadOffMesh;
    return kNavMeshTileOK;
}

const char* NavMeshTileStatusText(NavMeshTileStatus status)
{
    switch (status)
    {
        case kNavMeshTileOK: return "valid";
        case kNavMeshTileTooSmall: return "shorter than a tile header or misaligned";
        case kNavMeshTileBadMagic: return "not navigation tile data";
        case kNavMeshTileBadVersion: return "of an unsupported tile version";
        case kNavMeshTileBadCounts: return "truncated or with invalid counts";
        case kNavMeshTileSizeMismatch: return "of a size its sections do not add up to";
        case kNavMeshTileBadBounds: return "holding a point or size out of its bounds";
        case kNavMeshTileBadPolygon: return "holding a polygon out of range";
        case kNavMeshTileBadDetail: return "holding a detail mesh out of range";
        case kNavMeshTileBadTree: return "holding a bounding-volume node out of range";
        case kNavMeshTileBadOffMesh: return "holding an off-mesh connection out of range";
        case kNavMeshTileBadWalkableRadius: return "of a walkable radius below 0.01 or above the tile's width or depth";
    }
    return "invalid";
}
