// Fuzz target: baked navigation tile data as the navigation mesh object takes it. Whatever the
// bytes, the tile reader either refuses them or Detour builds a mesh from them that answers
// queries (nearest polygon, heights, paths, straight paths, raycasts) without reading outside
// the bytes. A tile that is taken then goes through the navigation runtime above Detour: the
// mesh object loads it into the runtime (with the height mesh unless bit 0 of the header's user
// ID is set), six agents are placed (the crowd grows past its first four), sent across the tile
// and stepped; the mesh is loaded again (every agent leaves), the agents are placed again by
// re-enabling them and stepped, and the mesh object takes its tile again while the crowd plans
// over it. Each agent is on the mesh or off it, never with a stale crowd index.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshTileReader.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    GetMessageHandler().InheritHandlers();
    return 0;
}

namespace
{
    constexpr int kAgentCount = 6;

    // Each agent is off the mesh or owns the crowd agent at its index.
    void CheckAgents(NavMeshManager& manager, const std::vector<NavMeshAgent*>& agents)
    {
        dtCrowd* crowd = manager.GetCrowd();
        for (NavMeshAgent* agent : agents)
        {
            const int handle = agent->GetCrowdHandle();
            if (handle == -1)
                continue;
            MIREL_FUZZ_CHECK(crowd != nullptr && handle >= 0 && handle < crowd->getAgentCount(), "crowd index %d", handle);
            const dtCrowdAgent* crowdAgent = crowd->getAgent(handle);
            MIREL_FUZZ_CHECK(crowdAgent->active && crowdAgent->params.userData == agent, "crowd agent %d is not the agent's", handle);
        }
    }

    void Step(NavMeshManager& manager, const std::vector<NavMeshAgent*>& agents, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            manager.UpdateCrowd(0.05f);
            CheckAgents(manager, agents);
        }
    }

    // Points across the tile's bounds: t from 0 to 1 on the diagonal, at the top of the bounds.
    Vector3f PointIn(const dtMeshHeader& header, float t)
    {
        return Vector3f(header.bmin[0] + (header.bmax[0] - header.bmin[0]) * t, header.bmax[1],
                        header.bmin[2] + (header.bmax[2] - header.bmin[2]) * t);
    }

    void RunAboveDetour(const uint8_t* tile, size_t size)
    {
        NavMeshManager* manager = GetNavMeshManagerInstance();
        MIREL_FUZZ_CHECK(manager != nullptr, "no navigation runtime");
        dtMeshHeader header;
        std::memcpy(&header, tile, sizeof(header));
        const uint8_t flags = (header.userId & 1) != 0 ? 0 : kNavMeshTileHasHeightMesh;

        NavMesh* mesh = static_cast<NavMesh*>(CreateObjectOfClass(ClassID(NavMesh), 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetName("Fuzzed Floor");
        if (!mesh->SetTileData(tile, size, flags))
        {
            DeleteObjectWithLabel(mesh);
            return;
        }
        manager->LoadNavMesh(mesh->GetNavMesh(), &mesh->GetHeightSources(), mesh->GetTileFlags());

        std::vector<GameObject*> objects;
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < kAgentCount; ++i)
        {
            GameObject& gameObject = CreateGameObject("Fuzzed Agent", "Transform", nullptr);
            objects.push_back(&gameObject);
            gameObject.QueryComponent<Transform>()->SetPosition(PointIn(header, (i + 0.5f) / kAgentCount));
            std::string error;
            NavMeshAgent* agent = static_cast<NavMeshAgent*>(AddComponentChecked(gameObject, ClassID(NavMeshAgent), nullptr, &error));
            MIREL_FUZZ_CHECK(agent != nullptr, "no agent: %s", error.c_str());
            agents.push_back(agent);
        }
        CheckAgents(*manager, agents);
        for (int i = 0; i < kAgentCount; ++i)
            if (agents[i]->GetCrowdHandle() != -1)
                agents[i]->SetDestination(PointIn(header, 1.0f - (i + 0.5f) / kAgentCount));
        Step(*manager, agents, 3);

        // The mesh in use loaded again: every agent leaves it.
        manager->LoadNavMesh(mesh->GetNavMesh(), &mesh->GetHeightSources(), mesh->GetTileFlags());
        for (NavMeshAgent* agent : agents)
        {
            MIREL_FUZZ_CHECK(agent->GetCrowdHandle() == -1, "an agent kept its crowd agent over a reload");
            agent->SetEnabled(false);
            agent->SetEnabled(true);
        }
        CheckAgents(*manager, agents);
        if (agents[0]->GetCrowdHandle() != -1)
            agents[0]->SetDestination(PointIn(header, 1.0f));
        Step(*manager, agents, 2);

        // The mesh object takes its tile again: the crowd lets go of the old mesh first.
        MIREL_FUZZ_CHECK(mesh->SetTileData(tile, size, flags), "the same tile refused the second time");
        MIREL_FUZZ_CHECK(manager->GetCrowd() == nullptr || manager->GetNavMesh() != nullptr, "a crowd without its mesh");
        for (NavMeshAgent* agent : agents)
            MIREL_FUZZ_CHECK(agent->GetCrowdHandle() == -1, "an agent kept its crowd agent over a new tile");
        Step(*manager, agents, 1);

        for (GameObject* gameObject : objects)
            DestroyGameObjectHierarchy(*gameObject);
        manager->LoadNavMesh(nullptr, nullptr);
        DeleteObjectWithLabel(mesh);
    }
}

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
    RunAboveDetour(tile, size);
    return 0;
}
