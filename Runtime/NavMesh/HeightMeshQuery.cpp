/*
 * Finds the ground height under a navigation agent from two independent answers and picks one.
 * GetHeight lifts the query point, asks GetHeightMeshHeight and GetHeightSourceHeight about that
 * same lifted point, and compares their results there. The first reads the polygon's detail
 * triangles through the crowd's query, the second asks the installed height source about each
 * listed entry. Init must supply the query and the list, since a missing one just makes its half
 * answer false.
 */
#include "Runtime/NavMesh/HeightMeshQuery.h"

#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/NavMesh/NavHeightSource.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>
#include <limits>

void HeightMeshQuery::Init(const dtNavMeshQuery* query, const NavMeshHeightSourceList* sources, float walkableClimb)
{
    m_Query = query;
    m_HeightSources = sources;
    m_VerticalOffset = 1.05f * walkableClimb;
}

dtStatus HeightMeshQuery::GetHeight(dtPolyRef polygon, const float* position, float* height) const
{
    // Lifting the point lets ground slightly above the agent still count, as the source half only
    // accepts heights below the point. With a climb of 0.4 the offset is 0.42, so y 2 is tested
    // from 2.42; a mesh height of 2.1 and a source height of 2.3 are 0.32 and 0.12 away, and 2.3
    // wins.
    const float raised[3] = {position[0], position[1] + m_VerticalOffset, position[2]};
    float meshHeight = 0.0f, sourceHeight = 0.0f;
    const bool fromMesh = GetHeightMeshHeight(polygon, raised, meshHeight);
    const bool fromSource = GetHeightSourceHeight(raised, sourceHeight);
    if (fromMesh && fromSource)
    {
        *height = std::fabs(meshHeight - raised[1]) < std::fabs(sourceHeight - raised[1]) ? meshHeight : sourceHeight;
        return DT_SUCCESS;
    }
    if (fromMesh || fromSource)
    {
        *height = fromMesh ? meshHeight : sourceHeight;
        return DT_SUCCESS;
    }
    *height = position[1];
    return DT_FAILURE;
}

bool HeightMeshQuery::GetHeightMeshHeight(dtPolyRef polygon, const float* point, float& height) const
{
    if (m_Query == nullptr || m_Query->getAttachedNavMesh() == nullptr)
        return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_Query->getAttachedNavMesh()->getTileAndPolyByRef(polygon, &tile, &poly)))
        return false;

    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* a = &tile->verts[poly->verts[0] * 3];
        const float* b = &tile->verts[poly->verts[1] * 3];
        const float distanceA = dtVdist(point, a);
        const float distanceB = dtVdist(point, b);
        // The share of the way is taken from the distances to both ends: with end heights 1 and 3
        // and distances 1 and 3, the height is 1 + 2 * 1 / 4 = 1.5.
        const float sum = distanceA + distanceB;
        // Both ends at the point: either end's height.
        height = sum > 0.0f ? a[1] + (b[1] - a[1]) * distanceA / sum : a[1];
        return true;
    }

    const unsigned polyIndex = static_cast<unsigned>(poly - tile->polys);
    const dtPolyDetail& detail = tile->detailMeshes[polyIndex];
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (int t = 0; t < detail.triCount; ++t)
    {
        // A detail triangle takes four bytes, of which the first three are vertex indices; hence
        // the stride of 4.
        const unsigned char* tri = &tile->detailTris[(detail.triBase + t) * 4];
        const float* corners[3];
        // Indices below vertCount name the polygon's own corners, the rest the extra detail
        // vertices. With vertCount 4 and vertBase 10, index 6 is detail vertex 12.
        for (int k = 0; k < 3; ++k)
            corners[k] = tri[k] < poly->vertCount ? &tile->verts[poly->verts[tri[k]] * 3]
                                                  : &tile->detailVerts[(detail.vertBase + (tri[k] - poly->vertCount)) * 3];
        float candidate = 0.0f;
        // Fails when the point lies outside the triangle seen from above, so such triangles offer
        // no candidate.
        if (!dtClosestHeightPointTriangle(point, corners[0], corners[1], corners[2], candidate))
            continue;
        // Strictly nearer wins: the first of equal candidates stays.
        if (std::fabs(candidate - point[1]) < std::fabs(best - point[1]))
        {
            best = candidate;
            found = true;
        }
    }
    if (found)
        height = best;
    return found;
}

bool HeightMeshQuery::GetHeightSourceHeight(const float* point, float& height) const
{
    INavHeightSource* source = GetNavHeightSource();
    if (m_HeightSources == nullptr || source == nullptr)
        return false;
    const Vector3f at(point[0], point[1], point[2]);
    float best = -std::numeric_limits<float>::infinity();
    bool found = false;
    for (const NavMeshHeightSource& entry : *m_HeightSources)
    {
        Object* object = nullptr;
        if (entry.instanceID != 0)
        {
            PPtr<Object> reference;
            reference.SetInstanceID(entry.instanceID);
            object = reference.Get();
        }
        float candidate = 0.0f;
        if (!source->GetHeight(object, entry, at, candidate))
            continue;
        // Both comparisons are strict: a height level with the point is refused, and the first of
        // equal heights stays.
        if (candidate < point[1] && candidate > best)
        {
            best = candidate;
            found = true;
        }
    }
    if (found)
        height = best;
    return found;
}
