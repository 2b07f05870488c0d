#pragma once
// Checks baked Detour tile data (the bytes dtCreateNavMeshData writes) before Detour reads it.
// Detour itself checks only the magic and version and then trusts every count and index, so a
// corrupt or truncated tile would make it read outside the bytes. This reader checks the size of
// every section against the bytes given (overflow-safe), every vertex, neighbour, link, detail,
// bounding-volume and off-mesh index against the counts, the polygon types, that every point is
// finite and inside the tile's bounds, that every polygon's detail mesh has a boundary edge and
// that the walkable radius the crowd is sized by is one a bake makes. Any thread; no
// allocation.
#include <cstddef>
#include <cstdint>

enum NavMeshTileStatus
{
    kNavMeshTileOK = 0,
    kNavMeshTileTooSmall,        // fewer bytes than the header
    kNavMeshTileBadMagic,
    kNavMeshTileBadVersion,
    kNavMeshTileBadCounts,       // a negative count, or sections that do not fit the bytes
    kNavMeshTileSizeMismatch,    // the sections do not add up to the byte count
    kNavMeshTileBadBounds,       // a bound, size or point not finite or outside the tile's bounds
    kNavMeshTileBadPolygon,      // a vertex, neighbour or type out of range
    kNavMeshTileBadDetail,       // a detail sub-mesh or triangle out of range
    kNavMeshTileBadTree,         // a bounding-volume node out of range
    kNavMeshTileBadOffMesh,      // an off-mesh connection out of range
    kNavMeshTileBadWalkableRadius, // below 0.01, or above the tile's width or depth
};

// Checks data (size bytes, 4-byte aligned). kNavMeshTileOK when Detour may read it.
NavMeshTileStatus CheckNavMeshTileData(const uint8_t* data, size_t size);
// A short English description of a status, for error messages.
const char* NavMeshTileStatusText(NavMeshTileStatus status);
