#pragma once
// HeightMeshQuery: exact ground heights for navigation agents. Detour's crowd keeps agents on the
// polygons' approximate surface; this query answers from the baked detail (height) mesh of the
// polygon and from the navigation mesh's height sources, and the navigation runtime moves each
// active agent onto the answer after every crowd update. Main thread only.
#include "Runtime/NavMesh/NavMesh.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourStatus.h>

class dtNavMeshQuery;

class HeightMeshQuery
{
public:
    HeightMeshQuery() = default;
    virtual ~HeightMeshQuery() = default;

    // query: the crowd's (not owned); sources: the navigation mesh's list (not owned, may be
    // null); the vertical offset becomes 1.05 times the walkable climb.
    void Init(const dtNavMeshQuery* query, const NavMeshHeightSourceList* sources, float walkableClimb);
    // The crowd's query after the crowd was initialised again (which frees the query it had):
    // the sources and the offset stay. Null while the crowd has none.
    void SetNavMeshQuery(const dtNavMeshQuery* query) { m_Query = query; }
    const dtNavMeshQuery* GetNavMeshQuery() const { return m_Query; }

    // The height at position over the polygon: the position is raised by the vertical offset,
    // and of the height-mesh answer and the height-source answer the one nearer the raised
    // point wins (on a tie the height source). Success with either; failure with neither, the
    // height then being the position's own y.
    virtual dtStatus GetHeight(dtPolyRef polygon, const float* position, float* height) const;

    // The height of the polygon's detail mesh nearest point's y (off-mesh connections:
    // interpolated between their two ends). False without an answer.
    bool GetHeightMeshHeight(dtPolyRef polygon, const float* point, float& height) const;
    // The highest height-source height below point's y. False without one.
    bool GetHeightSourceHeight(const float* point, float& height) const;

    float GetVerticalOffset() const { return m_VerticalOffset; }

private:
    const dtNavMeshQuery* m_Query = nullptr;
    const NavMeshHeightSourceList* m_HeightSources = nullptr;
    float m_VerticalOffset = 0.0f;
};
