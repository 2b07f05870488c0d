// 100 navigation agents on the data builder's wall floor, given destinations and updated for 40
// frames (their paths planned and followed), through NavMeshAgent::SetDestination and
// NavMeshManager::Update, against the same Detour crowd work driven directly (nearest polygon,
// move request, crowd update) on a crowd of the same mesh, in the same run. The engine's side
// adds the agents' per-frame state (stopping, re-planning checks, Transform moves and turns).
// Goal: <= 1.1x.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "bench/SideBySideCases.h"
#include "tools/databuilder/NavMeshBaker.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kAgents = 100;
constexpr int kFrames = 40;
constexpr double kFrameStep = 1.0 / 30.0;

// Agent i starts on one side of the wall and is sent to the other side and back in turns.
float StartX(int i) { return -9.0f + 0.9f * static_cast<float>(i % 20); }
// Integer division turns the index into one of five rows of 20 agents. Agent 45 is in column 5 of
// row 2 and starts at x = -4.5, z = -7.2.
float StartZ(int i) { return -9.0f + 0.9f * static_cast<float>(i / 20); }
// In round 0 the rows get targets from z = 9.0 down to 5.4, beyond the wall; agent 45 is sent to
// 7.2. The x stays that of the start.
float TargetZ(int i, int round) { return (round % 2 == 0 ? 9.0f : -9.0f) - 0.9f * static_cast<float>(i / 20); }

std::vector<uint8_t> BakeWallFloor()
{
    std::vector<float> vertices;
    std::vector<int> triangles;
    // The floor's top is at y = 0, the height the agents are placed at. The wall spans x from -6
    // to 6 on a floor from -10 to 10, so agents in the middle columns have to go round one of its
    // ends.
    const float floorMin[3] = {-10.0f, -0.2f, -10.0f}, floorMax[3] = {10.0f, 0.0f, 10.0f};
    const float wallMin[3] = {-6.0f, 0.0f, -0.5f}, wallMax[3] = {6.0f, 2.5f, 0.5f};
    DataBuilder::AppendBox(vertices, triangles, floorMin, floorMax);
    DataBuilder::AppendBox(vertices, triangles, wallMin, wallMax);
    std::vector<uint8_t> tile;
    if (!DataBuilder::BakeNavMeshTile(vertices, triangles, DataBuilder::NavMeshBakeSettings(), {}, tile))
        std::abort();
    return tile;
}

// Holds both sides of the comparison. The engine's side is built first, because the direct crowd
// copies its avoidance settings, agent parameters and positions from it.
struct Scene
{
    Scene()
    {
        InitializeEngine();
        Object::InitializeInstanceIDCounter();
        // An existing time manager is kept; one is created only when the slot is empty.
        if (GetTimeManagerPtr() == nullptr)
            SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
        GetTimeManager().SetTime(0.0);
        const std::vector<uint8_t> tile = BakeWallFloor();
        mesh = static_cast<NavMesh*>(CreateObjectOfClass(ClassID(NavMesh), 0, kMemBaseObject, kCreateObjectDefault));
        if (!mesh->SetTileData(tile.data(), tile.size()))
            std::abort();
        manager = GetNavMeshManagerInstance();
        // The mesh has to be loaded before any agent is added, since the check below demands that
        // each agent already has a place in the manager's crowd.
        manager->LoadNavMesh(mesh->GetNavMesh(), &mesh->GetHeightSources());
        for (int i = 0; i < kAgents; ++i)
        {
            GameObject& object = CreateGameObject("Agent", "Transform", nullptr);
            object.QueryComponent<Transform>()->SetPosition(Vector3f(StartX(i), 0.0f, StartZ(i)));
            std::string error;
            agents.push_back(static_cast<NavMeshAgent*>(AddComponentChecked(object, ClassID(NavMeshAgent), nullptr, &error)));
            // The null test comes first, so the handle is read only from a component that exists.
            // A negative handle means the agent isn't in the crowd, and the two sides would no
            // longer do the same work.
            if (agents.back() == nullptr || agents.back()->GetCrowdHandle() < 0)
                std::abort();
        }
        // The direct side: its own crowd over a second copy of the mesh, the agents' parameters.
        direct = static_cast<NavMesh*>(CreateObjectOfClass(ClassID(NavMesh), 0, kMemBaseObject, kCreateObjectDefault));
        // Made from the same tile bytes, so both crowds walk identical polygons without sharing a
        // mesh object.
        direct->SetTileData(tile.data(), tile.size());
        crowd = dtAllocCrowd();
        // Room for 128 agents covers the 100 used here; the second argument, 4.0, is the largest
        // agent radius the crowd has to support.
        if (!crowd->init(128, 10.0f * 0.4f, direct->GetNavMesh()))
            std::abort();
        // The avoidance sets the runtime derives (the agents use set 3).
        for (int set = 1; set <= 4; ++set)
            crowd->setObstacleAvoidanceParams(set, manager->GetCrowd()->getObstacleAvoidanceParams(set));
        // Agents are added to an empty crowd in index order, so agent i takes slot i.
        // BM_CrowdDirect relies on this when it passes i as the agent's index.
        for (int i = 0; i < kAgents; ++i)
        {
            const dtCrowdAgent* engineAgent = agents[static_cast<size_t>(i)]->GetCrowdAgent();
            dtCrowdAgentParams params = engineAgent->params;
            // The copied parameters still carry the engine's own pointer, which has no meaning in
            // the direct crowd.
            params.userData = nullptr;
            // The start is the position the engine's crowd holds for the agent, not the raw StartX
            // and StartZ, so both sides begin from the same points.
            crowd->addAgent(engineAgent->npos, &params);
        }
    }

    NavMesh* mesh = nullptr;
    NavMesh* direct = nullptr;
    NavMeshManager* manager = nullptr;
    std::vector<NavMeshAgent*> agents;
    dtCrowd* crowd = nullptr;
    // Never set back, so the engine's clock keeps rising from one iteration to the next.
    double now = 0.0;
    // Each side counts its own rounds, so its targets alternate correctly even when the two
    // benchmarks run different numbers of iterations.
    int engineRound = 0, directRound = 0;
};

// The scene is built on the first call and then shared. Both benchmarks call this before their
// timed loop, so baking and setup stay out of the measurements.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_AgentsThroughEngine(benchmark::State& state)
{
    Scene& scene = TheScene();
    TimeManager& time = GetTimeManager();
    for (auto _ : state)
    {
        // Agents aren't moved back to their starts: each iteration continues from where the last
        // one left them, with targets on the other side.
        for (int i = 0; i < kAgents; ++i)
            scene.agents[static_cast<size_t>(i)]->SetDestination(Vector3f(StartX(i), 0.0f, TargetZ(i, scene.engineRound)));
        ++scene.engineRound;
        for (int frame = 0; frame < kFrames; ++frame)
        {
            // The clock advances before the update, so each Update comes one step of 1/30 s after
            // the last; 40 frames cover about 1.33 s.
            scene.now += kFrameStep;
            time.SetTime(scene.now);
            scene.manager->Update();
        }
    }
    benchmark::DoNotOptimize(scene.agents.front()->GetAgentPosition().x);
}

void BM_CrowdDirect(benchmark::State& state)
{
    Scene& scene = TheScene();
    const dtNavMeshQuery* query = scene.crowd->getNavMeshQuery();
    for (auto _ : state)
    {
        for (int i = 0; i < kAgents; ++i)
        {
            const float target[3] = {StartX(i), 0.0f, TargetZ(i, scene.directRound)};
            dtPolyRef polygon = 0;
            float nearest[3];
            // The search uses the crowd's own extents and its filter 0, and yields both the
            // polygon and the nearest point on it. The move request needs the two together.
            query->findNearestPoly(target, scene.crowd->getQueryExtents(), scene.crowd->getFilter(0), &polygon, nearest);
            // A polygon reference of 0 means nothing was found within the extents. The agent then
            // gets no request and keeps the target it had.
            if (polygon != 0)
                scene.crowd->requestMoveTarget(i, polygon, nearest);
        }
        ++scene.directRound;
        for (int frame = 0; frame < kFrames; ++frame)
            scene.crowd->update(static_cast<float>(kFrameStep), nullptr);
    }
    benchmark::DoNotOptimize(scene.crowd->getAgent(0)->npos[0]);
}
} // namespace

BENCHMARK(BM_AgentsThroughEngine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdDirect)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Takes the library's own flags out of the arguments before any case runs.
    benchmark::Initialize(&argc, argv);
    // The reference table, then the pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    std::printf("\nside by side (median of the rounds' ratios [97%% interval]):\n");
    // Works on the same shared scene, so positions and round counters carry on from earlier runs.
    // The goal is a ratio: 1,050 us for the engine against 1,000 us for the crowd is 1.05x and
    // within 1.1.
    SideBySide::CompareCases("100 agents, destinations and 40 frames", {"NavMeshAgent + NavMeshManager::Update", &BM_AgentsThroughEngine},
                             {"dtCrowd driven directly", &BM_CrowdDirect}, SideBySide::Goal::kAtMost, 1.1, SideBySide::kCaseCPU, "us CPU", 1e3);
    benchmark::Shutdown();
    return 0;
}
