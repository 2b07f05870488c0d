/*
 * Drives one Detour crowd over the loaded navigation mesh. LoadNavMesh prepares the crowd, the
 * height query and the off-mesh connections; after that each update steps the crowd, corrects the
 * agents' heights and then lets the owners react, in that order. Crowd agents and owners are
 * linked both ways, by userData and by the index the owner holds, so code that renumbers or drops
 * agents has to keep the owners informed. The path stamps lie in a vector parallel to the crowd's
 * agent slots and start afresh whenever the crowd is initialised.
 */
#include "Runtime/NavMesh/NavMeshManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/NavMesh/CrowdProfiler.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavMeshAgent.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>

#include <new>

namespace
{
    NavMeshManager* s_Instance = nullptr;

    // The hint is not used, so Detour's permanent and temporary blocks go to the same label.
    void* DetourAlloc(size_t size, dtAllocHint)
    {
        // Named as Detour's allocation (its module and line) in an out-of-memory report.
        return MallocAlignedWithLabel(size, 4, kMemNavigation, 0, "External/Recast/Detour/Source/DetourAlloc", 61);
    }
    void DetourFree(void* pointer)
    {
        if (pointer != nullptr)
            FreeWithLabel(pointer, kMemNavigation);
    }

    template<class T>
    T* NewOnNavigationLabel()
    {
        void* memory = MallocWithLabel(sizeof(T), kMemNavigation, __FILE__, __LINE__);
        return memory != nullptr ? new (memory) T() : nullptr;
    }
    // The pointer is cleared last: a second call does nothing, but while the destructor runs the
    // caller's variable still holds the object.
    template<class T>
    void DeleteOnNavigationLabel(T*& object)
    {
        if (object == nullptr)
            return;
        object->~T();
        FreeWithLabel(object, kMemNavigation);
        object = nullptr;
    }

    // Divisions, rings and depth of the avoidance sets 1 to 4 (set 0 keeps Detour's values).
    struct AvoidanceQuality
    {
        unsigned char divisions, rings, depth;
    };
    constexpr AvoidanceQuality kAvoidanceSets[4] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};

    // A removed agent's slot stays in the crowd with its old userData, so active is tested before
    // the owner is read.
    NavMeshAgent* OwnerOf(const dtCrowdAgent* agent)
    {
        return agent != nullptr && agent->active ? static_cast<NavMeshAgent*>(agent->params.userData) : nullptr;
    }
}

void InstallNavigationAllocator()
{
    dtAllocSetCustom(&DetourAlloc, &DetourFree);
}

NavMeshManager::NavMeshManager()
{
    m_Profiler = NewOnNavigationLabel<CrowdProfiler>();
}

NavMeshManager::~NavMeshManager()
{
    DeleteOnNavigationLabel(m_DebugInfo);
    // Must come before the height query is deleted, because it still detaches the crowd's query
    // from it.
    ReleaseCrowd();
    DeleteOnNavigationLabel(m_HeightQuery);
    DeleteOnNavigationLabel(m_Profiler);
}

void NavMeshManager::ReleaseCrowd()
{
    if (m_Crowd != nullptr)
    {
        // The agents leave while the crowd still exists: Purge works on m_Crowd, and no owner
        // should be left holding an index into a deleted crowd.
        CleanupAgentsForNavMesh(m_NavMesh);
        DeleteOnNavigationLabel(m_Crowd);
    }
    // The crowd's query went with it.
    if (m_HeightQuery != nullptr)
        m_HeightQuery->SetNavMeshQuery(nullptr);
    m_NavMesh = nullptr;
    m_HeightQueryInstalled = false;
    m_Capacity = 0;
    m_PathStamps.clear();
}

void NavMeshManager::Update()
{
    UpdateCrowd(GetTimeManager().GetDeltaTime());
}

void NavMeshManager::UpdateCrowd(float deltaTime)
{
    if (m_Crowd == nullptr || m_NavMesh == nullptr || m_Crowd->getNavMeshQuery() == nullptr)
        return;
    if (deltaTime == 0.0f)
        return;
    m_Crowd->update(deltaTime, m_DebugInfo);
    // Placed between the step and the owners' updates so that UpdateState already sees the
    // corrected positions.
    ApplyHeights();
    // An owner's update may remove agents (a re-plan does not, a disable from a message might):
    // the owner is read again at each index.
    for (int i = 0; i < m_Crowd->getAgentCount(); ++i)
        if (NavMeshAgent* owner = OwnerOf(m_Crowd->getAgent(i)))
            owner->UpdateState(deltaTime);
}

void NavMeshManager::ApplyHeights()
{
    const HeightMeshQuery* query = GetInstalledHeightQuery();
    if (query == nullptr)
        return;
    for (int i = 0; i < m_Crowd->getAgentCount(); ++i)
    {
        dtCrowdAgent* agent = m_Crowd->getEditableAgent(i);
        // An empty corridor has no first polygon to ask for a height.
        if (agent == nullptr || !agent->active || agent->corridor.getPathCount() == 0)
            continue;
        float height = 0.0f;
        // Only the vertical component is replaced; when the query fails, the height from Detour's
        // own step stays.
        if (dtStatusSucceed(query->GetHeight(agent->corridor.getFirstPoly(), agent->npos, &height)))
            agent->npos[1] = height;
    }
}

void NavMeshManager::CleanupAgentsForNavMesh(const dtNavMesh* mesh)
{
    // Does nothing unless mesh is the one in use, so LoadNavMesh can call it with a new or null
    // mesh.
    if (m_Crowd == nullptr || mesh == nullptr || m_NavMesh != mesh)
        return;
    Purge();
}

void NavMeshManager::Purge()
{
    if (m_Crowd == nullptr)
        return;
    // Detour's agent count is the number of slots, not of live agents, so removals inside the loop
    // shift no index.
    for (int i = 0; i < m_Crowd->getAgentCount(); ++i)
    {
        if (NavMeshAgent* owner = OwnerOf(m_Crowd->getAgent(i)))
        {
            // The owner leaves its manager; it removes its crowd agent itself.
            owner->RemoveFromManager();
        }
        // Read again after the owner's call: an agent without an owner, or one that is still
        // active, is removed here.
        const dtCrowdAgent* agent = m_Crowd->getAgent(i);
        if (agent != nullptr && agent->active)
            m_Crowd->removeAgent(i);
    }
    m_PathStamps.assign(m_PathStamps.size(), 0);
}

void NavMeshManager::ForgetNavMesh(const dtNavMesh* mesh)
{
    if (mesh != nullptr && mesh == m_NavMesh)
        LoadNavMesh(nullptr, nullptr);
}

bool NavMeshManager::InitCrowd(int capacity)
{
    // Detour's crowd frees its navigation-mesh query and makes a new one on every init (also
    // when it grows): the height query is pointed at the new one, never left on the freed one.
    const bool initialised = m_Crowd->init(capacity, m_MaxAgentRadius, m_NavMesh);
    if (m_HeightQuery != nullptr)
        m_HeightQuery->SetNavMeshQuery(initialised ? m_Crowd->getNavMeshQuery() : nullptr);
    if (!initialised)
    {
        m_HeightQueryInstalled = false;
        m_Capacity = 0;
        m_PathStamps.clear();
        return false;
    }
    m_Capacity = capacity;
    // Stamp 0 stands for no planned path; mesh stamps start at 1 with the first load.
    m_PathStamps.assign(static_cast<size_t>(capacity), 0);
    // Avoidance sets 1 to 4: set 0 with finer sampling.
    dtObstacleAvoidanceParams params = *m_Crowd->getObstacleAvoidanceParams(0);
    // params starts as a copy of set 0, so the fields not written here keep its values. The table
    // is shifted by one: entry 0 (5 divisions, 2 rings, depth 1) becomes set 1.
    for (int set = 0; set < 4; ++set)
    {
        params.adaptiveDivs = kAvoidanceSets[set].divisions;
        params.adaptiveRings = kAvoidanceSets[set].rings;
        params.adaptiveDepth = kAvoidanceSets[set].depth;
        m_Crowd->setObstacleAvoidanceParams(set + 1, &params);
    }
    return true;
}

void NavMeshManager::LoadNavMesh(dtNavMesh* mesh, const NavMeshHeightSourceList* sources, uint8_t tileFlags)
{
    InstallNavigationAllocator();
    // Covers a reload of the mesh in use. Agents on a different mesh leave further down, once the
    // new mesh is known to have a first tile.
    CleanupAgentsForNavMesh(mesh);
    if (mesh == nullptr)
    {
        ReleaseCrowd();
        return;
    }
    // The first tile speaks for the whole mesh: its header supplies the walkable radius and climb
    // used below. The cast selects Detour's public const getTile, as the other overload is
    // private.
    const dtMeshTile* first = mesh->getMaxTiles() > 0 ? static_cast<const dtNavMesh*>(mesh)->getTile(0) : nullptr;
    if (first == nullptr || first->header == nullptr)
        return;
    // The crowd of another mesh: its agents leave before the crowd is initialised again.
    if (m_Crowd != nullptr && m_NavMesh != mesh)
    {
        CleanupAgentsForNavMesh(m_NavMesh);
    }
    if (m_Crowd == nullptr)
    {
        m_Crowd = NewOnNavigationLabel<dtCrowd>();
        if (m_Crowd == nullptr)
            return;
    }
    // Set before InitCrowd, which passes m_NavMesh and m_MaxAgentRadius to Detour. A walkable
    // radius of 0.5 gives a maximum agent radius of 5, from which Detour also derives its polygon
    // search extents.
    m_NavMesh = mesh;
    m_MaxAgentRadius = 10.0f * first->header->walkableRadius;
    // A new stamp for each load makes earlier path stamps differ, even when the same mesh is
    // loaded again.
    m_MeshStamp = ++m_NextStamp;
    if (!InitCrowd(kInitialAgentCount))
    {
        // The crowd object is kept for a later load; with a null mesh, UpdateCrowd and AddAgent
        // return early.
        m_NavMesh = nullptr;
        m_HeightQueryInstalled = false;
        return;
    }

    const bool hasSources = sources != nullptr && !sources->empty();
    if (hasSources || (tileFlags & kNavMeshTileHasHeightMesh) != 0)
    {
        if (m_HeightQuery == nullptr)
            m_HeightQuery = NewOnNavigationLabel<HeightMeshQuery>();
        if (m_HeightQuery != nullptr)
            m_HeightQuery->Init(m_Crowd->getNavMeshQuery(), sources, first->header->walkableClimb);
        m_HeightQueryInstalled = m_HeightQuery != nullptr;
    }
    else
    {
        // A query object may remain from an earlier load; the cleared flag is what keeps
        // ApplyHeights from using it.
        m_HeightQueryInstalled = false;
    }

    // Off-mesh connections are walkable for every agent's filter.
    const dtNavMesh* constMesh = mesh;
    for (int t = 0; t < mesh->getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = constMesh->getTile(t);
        if (tile == nullptr || tile->header == nullptr)
            continue;
        // A polygon reference is the tile's base with the polygon index in the low bits. Off-mesh
        // polygons start at offMeshBase, so with a base of 120 the third connection is polygon
        // 122.
        const dtPolyRef base = mesh->getPolyRefBase(tile);
        for (int i = 0; i < tile->header->offMeshConCount; ++i)
        {
            const int index = tile->header->offMeshBase + i;
            if (tile->polys[index].getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
                mesh->setPolyFlags(base | static_cast<dtPolyRef>(index), 1);
        }
    }
}

int NavMeshManager::AddAgent(NavMeshAgent& owner, const float* position, const dtCrowdAgentParams& params)
{
    if (m_Crowd == nullptr || m_NavMesh == nullptr)
        return -1;
    dtCrowdAgentParams withOwner = params;
    withOwner.userData = &owner;
    int index = m_Crowd->addAgent(position, &withOwner);
    // One retry, and only if the crowd was full and could grow; a refusal for another reason ends
    // as -1.
    if (index < 0 && GrowCrowd())
        index = m_Crowd->addAgent(position, &withOwner);
    // The slot may have served another agent, whose stamp must not pass to the new one.
    if (index >= 0)
        m_PathStamps[static_cast<size_t>(index)] = 0;
    return index;
}

// Initialising a Detour crowd drops its agents, so parameters, position, target and path stamp are
// copied out first and the agents are added again at double capacity (4, 8, 16). Velocities and
// corridors are not carried over; the path comes from a new move request.
bool NavMeshManager::GrowCrowd()
{
    // Only a full crowd grows; Detour refuses an agent for other reasons too.
    for (int i = 0; i < m_Crowd->getAgentCount(); ++i)
        if (!m_Crowd->getAgent(i)->active)
            return false;
    struct Kept
    {
        dtCrowdAgentParams params;
        float position[3];
        float target[3];
        dtPolyRef targetRef;
        bool hasTarget;
        uint32_t pathStamp;
    };
    std::vector<Kept> kept;
    kept.reserve(static_cast<size_t>(m_Crowd->getAgentCount()));
    for (int i = 0; i < m_Crowd->getAgentCount(); ++i)
    {
        const dtCrowdAgent* agent = m_Crowd->getAgent(i);
        Kept entry;
        entry.params = agent->params;
        dtVcopy(entry.position, agent->npos);
        dtVcopy(entry.target, agent->targetPos);
        entry.targetRef = agent->targetRef;
        // A velocity request has no target polygon, so only a real destination can be requested
        // again.
        entry.hasTarget = agent->targetState != DT_CROWDAGENT_TARGET_NONE && agent->targetState != DT_CROWDAGENT_TARGET_VELOCITY &&
                          agent->targetRef != 0;
        // Saved now because InitCrowd sets the stamps to 0.
        entry.pathStamp = m_PathStamps[static_cast<size_t>(i)];
        kept.push_back(entry);
    }
    const int capacity = m_Capacity * 2;
    if (!InitCrowd(capacity))
    {
        // The crowd is purged: every owner is off the mesh.
        for (const Kept& entry : kept)
            static_cast<NavMeshAgent*>(entry.params.userData)->SetCrowdHandleInternal(-1);
        return false;
    }
    for (const Kept& entry : kept)
    {
        NavMeshAgent* owner = static_cast<NavMeshAgent*>(entry.params.userData);
        const int index = m_Crowd->addAgent(entry.position, &entry.params);
        // The new index can differ from the old one, and is -1 if Detour refuses the agent, so the
        // owner is told before the refusal is skipped.
        owner->SetCrowdHandleInternal(index);
        if (index < 0)
            continue;
        m_PathStamps[static_cast<size_t>(index)] = entry.pathStamp;
        if (entry.hasTarget)
            m_Crowd->requestMoveTarget(index, entry.targetRef, entry.target);
    }
    return true;
}

void NavMeshManager::RemoveAgent(int index)
{
    if (m_Crowd == nullptr || index < 0 || index >= m_Crowd->getAgentCount())
        return;
    m_Crowd->removeAgent(index);
    m_PathStamps[static_cast<size_t>(index)] = 0;
}

uint32_t NavMeshManager::GetPathStamp(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_PathStamps.size() ? m_PathStamps[static_cast<size_t>(index)] : 0;
}

// Marks the path as planned on the current mesh. A path planned after the second load gets stamp
// 2; the third load raises the mesh stamp to 3, and the two no longer match.
void NavMeshManager::StampPath(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < m_PathStamps.size())
        m_PathStamps[static_cast<size_t>(index)] = m_MeshStamp;
}

NavMeshManager* GetNavMeshManagerInstance()
{
    return s_Instance;
}

void CreateNavMeshManager()
{
    InstallNavigationAllocator();
    if (s_Instance != nullptr)
        return;
    s_Instance = NewOnNavigationLabel<NavMeshManager>();
    SetNavMeshManager(s_Instance);
}

void DestroyNavMeshManager()
{
    // The engine core lets go of the manager before it is destroyed. s_Instance is cleared only
    // after the destructor, so GetNavMeshManagerInstance still returns the manager while the
    // owners leave the crowd.
    SetNavMeshManager(nullptr);
    DeleteOnNavigationLabel(s_Instance);
}
