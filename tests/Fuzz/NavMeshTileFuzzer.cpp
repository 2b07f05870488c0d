// Fuzz target: baked navigation tile data as the navigation mesh object takes it. Whatever the
// bytes, the tile reader either refuses them or Detour builds a mesh from them that answers
// queries (nearest polygon, heights, paths, straight paths, raycasts) without reading outside
// the bytes.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/NavMesh/NavMeshTileReader.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Detour reads the tile in place with 4-byte alignment.
    std::vector<uint32_t> words((size + 3) / 4);
    if (size > 0)
        std::memcpy(words.data(), data, size);
    uint8_t* tile = reinterpret_cast<uint8_t*>(words.data());
    if (CheckNavMeshTileData(tile, size) != kNavMeshTileOK)
        return 0;

    dtNavMesh* mesh = dtAllocNavMesh();
    if (mesh == nullptr || dtStatusFailed(mesh->init(tile, static_cast<int>(size), 0)))
    {
        dtFreeNavMesh(mesh);
        return 0;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (query != nullptr && dtStatusSucceed(query->init(mesh, 256)))
    {
        const dtMeshHeader* header = static_cast<const dtNavMesh*>(mesh)->getTile(0)->header;
        MIREL_FUZZ_CHECK(header != nullptr, "a tile without header");
        dtQueryFilter filter;
        const float extents[3] = {50.0f, 50.0f, 50.0f};
        float a[3], b[3];
        for (int k = 0; k < 3; ++k)
        {
            a[k] = header->bmin[k] * 0.75f + header->bmax[k] * 0.25f;
            b[k] = header->bmin[k] * 0.25f + header->bmax[k] * 0.75f;
        }
        dtPolyRef start = 0, end = 0;
        float startPoint[3], endPoint[3];
        query->findNearestPoly(a, extents, &filter, &start, startPoint);
        query->findNearestPoly(b, extents, &filter, &end, endPoint);
        if (start != 0 && end != 0)
        {
            float height = 0.0f;
            query->getPolyHeight(start, startPoint, &height);
            dtPolyRef path[64];
            int count = 0;
            query->findPath(start, end, startPoint, endPoint, &filter, path, &count, 64);
            MIREL_FUZZ_CHECK(count >= 0 && count <= 64, "a path of %d polygons", count);
            if (count > 0)
            {
                float corners[32 * 3];
                unsigned char flags[32];
                dtPolyRef polys[32];
                int cornerCount = 0;
                query->findStraightPath(startPoint, endPoint, path, count, corners, flags, polys, &cornerCount, 32);
            }
            float t = 0.0f, normal[3];
            dtPolyRef hits[16];
            int hitCount = 0;
            query->raycast(start, startPoint, endPoint, &filter, &t, normal, hits, &hitCount, 16);
        }
    }
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    return 0;
}
