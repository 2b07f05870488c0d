#pragma once
// NavMeshManager: the navigation runtime. It owns one Detour crowd over the current level's
// navigation mesh, the crowd's profiling context and the height query that puts agents on the
// baked height mesh. The player loop updates it once per frame (INavMeshManager); NavMeshSettings
// hands it each loaded level's mesh; NavMeshAgent components own its crowd agents.
//
// What this player's Detour crowd lacks sits here beside it: the owning agent is kept in each
// crowd agent's userData; heights are applied after each crowd update; the mesh stamp (per mesh
// load) and the path stamps (per planned path) that tell an agent its path is outdated; the
// crowd's growth (it starts with 4 agents, and a crowd that is full is initialised again at
// twice the size with its agents re-added); a purge that removes every agent. One instance
// exists while the NavMeshSettings class is registered. Main thread only.
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/NavMesh/NavMesh.h"

#include <cstdint>
#include <vector>

class CrowdProfiler;
class HeightMeshQuery;
class NavMeshAgent;
class dtCrowd;
class dtNavMesh;
struct dtCrowdAgentDebugInfo;
struct dtCrowdAgentParams;

class NavMeshManager : public INavMeshManager
{
public:
    // Agents of a new crowd; the path result size the crowd is planned with.
    static constexpr int kInitialAgentCount = 4;
    static constexpr int kPathResultSize = 100;

    NavMeshManager();
    ~NavMeshManager() override;

    // The frame's update with the time manager's delta time.
    void Update() override;
    // The same with a given delta time: nothing without a crowd or at exactly 0; otherwise the
    // crowd steps, every active agent is put on its exact height, and each agent's owner updates.
    void UpdateCrowd(float deltaTime);

    // Takes the level's mesh (null: none). Agents on the mesh in use leave it first; a null mesh
    // releases the crowd; a mesh without tiles is ignored (the crowd stays as it was). Otherwise
    // the crowd is initialised over it, the height query installed when the mesh has a height
    // mesh or height sources, off-mesh connections made walkable (flags 1) and the obstacle
    // avoidance sets 1 to 4 derived from set 0. sources and mesh stay owned by the caller.
    void LoadNavMesh(dtNavMesh* mesh, const NavMeshHeightSourceList* sources, uint8_t tileFlags = 0);
    // The mesh is about to go: when it is the one in use, as LoadNavMesh(null).
    void ForgetNavMesh(const dtNavMesh* mesh);

    dtCrowd* GetCrowd() const { return m_Crowd; }
    const dtNavMesh* GetNavMesh() const { return m_NavMesh; }
    HeightMeshQuery* GetHeightQuery() const { return m_HeightQuery; }
    // The height query the crowd's agents are put on (null when none is installed).
    const HeightMeshQuery* GetInstalledHeightQuery() const { return m_HeightQueryInstalled ? m_HeightQuery : nullptr; }
    CrowdProfiler* GetProfiler() const { return m_Profiler; }
    int GetCrowdCapacity() const { return m_Capacity; }

    // Adds a crowd agent for owner at position (a mesh point); grows a full crowd. The index, or
    // -1 without a crowd or when Detour refuses.
    int AddAgent(NavMeshAgent& owner, const float* position, const dtCrowdAgentParams& params);
    void RemoveAgent(int index);
    // Removes every agent (their owners leave the crowd first).
    void Purge();

    // Stamp of the loaded mesh (0: none yet), and of the path last planned for an agent.
    uint32_t GetMeshStamp() const { return m_MeshStamp; }
    uint32_t GetPathStamp(int index) const;
    void StampPath(int index);

private:
    bool InitCrowd(int capacity);
    bool GrowCrowd();
    void CleanupAgentsForNavMesh(const dtNavMesh* mesh);
    void ApplyHeights();
    void ReleaseCrowd();

    dtCrowd* m_Crowd = nullptr;                  // Navigation label; created on the first mesh
    dtCrowdAgentDebugInfo* m_DebugInfo = nullptr; // passed to the crowd update; always null here
    HeightMeshQuery* m_HeightQuery = nullptr;    // created when first needed
    CrowdProfiler* m_Profiler = nullptr;         // created with the manager
    dtNavMesh* m_NavMesh = nullptr;              // the mesh in use; not owned
    bool m_HeightQueryInstalled = false;
    float m_MaxAgentRadius = 0.0f;
    int m_Capacity = 0;
    uint32_t m_MeshStamp = 0;
    uint32_t m_NextStamp = 0;
    std::vector<uint32_t> m_PathStamps;          // by crowd agent index
};

// The instance while the NavMeshSettings class is registered, else null.
NavMeshManager* GetNavMeshManagerInstance();
// NavMeshSettings's class callbacks: create the manager and install it in the engine core
// (SetNavMeshManager), and destroy it and install null.
void CreateNavMeshManager();
void DestroyNavMeshManager();
// Routes Detour's allocations to the Navigation memory label (idempotent).
void InstallNavigationAllocator();
