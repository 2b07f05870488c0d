// The navigation runtime over Detour: a paused frame, meshes without tiles, the avoidance sets,
// off-mesh connections made walkable, the height query's choice between the height mesh and the
// height sources, the crowd's growth past its first four agents and the agents' removal when the
// mesh in use is loaded again.
#include "Runtime/NavMesh/NavMeshManager.h"

#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/NavMesh/NavHeightSource.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace NavMeshTest;

namespace
{
    class NavMeshManagerTest : public NavMeshFixture {};

    TEST_F(NavMeshManagerTest, AZeroDeltaTimeMovesNothing)
    {
        Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(-8.0f, 0.0f, -8.0f));
        ASSERT_TRUE(agent.SetDestination(Vector3f(-8.0f, 0.0f, -2.0f)));
        const Vector3f start = agent.GetAgentPosition();
        for (int i = 0; i < 10; ++i)
            Manager().UpdateCrowd(0.0f);
        EXPECT_EQ(agent.GetAgentPosition().z, start.z);
        EXPECT_EQ(agent.GetCrowdAgent()->targetState, DT_CROWDAGENT_TARGET_REQUESTING) << "the crowd did not step";
        EXPECT_EQ(agent.GetCrowdAgent()->ncorners, 0);
        // The Transform's y tells whether a position was written: it was made at 0 while the
        // agent's mesh point is not at 0, so a write would change it.
        const Vector3f placed = PositionOf(agent);
        EXPECT_EQ(placed.y, 0.0f) << "the Transform is not moved onto the agent's mesh point";
        EXPECT_NE(start.y, 0.0f) << "fixture: the mesh point lies above the Transform";
        // The same agent and target with a real delta: the stillness before was due to the zero
        // and not to a missing path.
        Manager().UpdateCrowd(0.1f);
        Manager().UpdateCrowd(0.1f);
        EXPECT_GT(agent.GetAgentPosition().z, start.z) << "a real frame moves the agent";
    }

    TEST_F(NavMeshManagerTest, AMeshWithoutTilesKeepsThePreviousCrowd)
    {
        NavMesh& mesh = Load(Layout::WallFloor);
        // An agent is placed first because its handle would be lost if the mesh were loaded anew.
        NavMeshAgent& agent = MakeAgent(Vector3f(0.0f, 0.0f, -5.0f));
        dtCrowd* crowd = Manager().GetCrowd();
        const int handle = agent.GetCrowdHandle();
        ASSERT_GE(handle, 0);
        struct Case
        {
            const char* name;
            int maxTiles;
        };
        // No tile slot at all; one slot that holds no tile.
        for (const Case& c : {Case{"no slots", 0}, Case{"empty slot", 1}})
        {
            SCOPED_TRACE(c.name);
            dtNavMesh* empty = dtAllocNavMesh();
            dtNavMeshParams params = {};
            params.tileWidth = params.tileHeight = 10.0f;
            params.maxTiles = c.maxTiles;
            params.maxPolys = 16;
            const bool initialised = dtStatusSucceed(empty->init(&params));
            // With no slots the mesh is passed on whatever init says; with one slot only an
            // initialised mesh makes the case.
            if (initialised || c.maxTiles == 0)
                Manager().LoadNavMesh(empty, nullptr);
            EXPECT_EQ(Manager().GetCrowd(), crowd);
            EXPECT_EQ(Manager().GetNavMesh(), mesh.GetNavMesh());
            EXPECT_EQ(agent.GetCrowdHandle(), handle);
            dtFreeNavMesh(empty);
        }
    }

    TEST_F(NavMeshManagerTest, AvoidanceSetsOneToFourDifferFromSetZeroOnlyInSampling)
    {
        Load(Layout::WallFloor);
        const dtObstacleAvoidanceParams base = *Manager().GetCrowd()->getObstacleAvoidanceParams(0);
        // Columns are adaptiveDivs, adaptiveRings and adaptiveDepth; row set - 1 belongs to the
        // set, so set 3 expects 7, 2, 3.
        const unsigned char kExpected[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int set = 1; set <= 4; ++set)
        {
            SCOPED_TRACE(set);
            dtObstacleAvoidanceParams actual = *Manager().GetCrowd()->getObstacleAvoidanceParams(set);
            EXPECT_EQ(actual.adaptiveDivs, kExpected[set - 1][0]);
            EXPECT_EQ(actual.adaptiveRings, kExpected[set - 1][1]);
            EXPECT_EQ(actual.adaptiveDepth, kExpected[set - 1][2]);
            // With the sampling fields levelled, memcmp covers the rest in one go. The struct is
            // six floats and four bytes, so there is no padding to upset the comparison.
            actual.adaptiveDivs = base.adaptiveDivs;
            actual.adaptiveRings = base.adaptiveRings;
            actual.adaptiveDepth = base.adaptiveDepth;
            EXPECT_EQ(std::memcmp(&actual, &base, sizeof(base)), 0) << "every other value is set 0's";
        }
    }

    TEST_F(NavMeshManagerTest, OffMeshConnectionsBecomeWalkable)
    {
        // Made but not loaded yet, so that the flags can be read as baked and again after the
        // load, which changes them in the same Detour mesh.
        NavMesh& mesh = MakeMesh(Layout::LinkedFloor);
        const dtNavMesh* detour = mesh.GetNavMesh();
        const dtMeshTile* tile = detour->getTile(0);
        ASSERT_EQ(tile->header->offMeshConCount, 1);
        // The tile's base reference has polygon index 0, so or-ing an index into it gives that
        // polygon. Off-mesh polygons start at offMeshBase; with one connection this is its
        // polygon.
        const dtPolyRef link = detour->getPolyRefBase(tile) | static_cast<dtPolyRef>(tile->header->offMeshBase);
        unsigned short flags = 7;
        ASSERT_TRUE(dtStatusSucceed(detour->getPolyFlags(link, &flags)));
        ASSERT_EQ(flags, 0) << "baked without flags";
        Manager().LoadNavMesh(mesh.GetNavMesh(), &mesh.GetHeightSources());
        ASSERT_TRUE(dtStatusSucceed(detour->getPolyFlags(link, &flags)));
        EXPECT_EQ(flags, 1);
        // The bare base reference is polygon 0 of the tile, a ground polygon.
        ASSERT_TRUE(dtStatusSucceed(detour->getPolyFlags(detour->getPolyRefBase(tile), &flags)));
        EXPECT_EQ(flags, 1) << "ground polygons keep theirs";

        // The link now carries an agent from one island to the other.
        NavMeshAgent& agent = MakeAgent(Vector3f(-6.0f, 0.0f, 0.0f));
        ASSERT_TRUE(agent.SetDestination(Vector3f(6.0f, 0.0f, 0.0f)));
        bool crossed = false;
        Run(0.05f, 600, [&] {
            // Latched, because the agent is on the connection for only part of the walk.
            crossed = crossed || agent.IsOnOffMeshConnection();
            return agent.GetAgentPosition().x > 5.0f;
        });
        EXPECT_TRUE(crossed);
        EXPECT_GT(agent.GetAgentPosition().x, 5.0f);
    }

    // Answers the listed heights for every entry, in order.
    class FakeHeightSource : public INavHeightSource
    {
    public:
        // The entry's first number is an index into heights; object and position are ignored. An
        // index past the end means no answer, which the query has to cope with.
        bool GetHeight(Object*, const NavMeshHeightSource& entry, const Vector3f&, float& height) override
        {
            if (entry.data[0] >= heights.size())
                return false;
            height = heights[entry.data[0]];
            return true;
        }
        std::vector<float> heights;
    };

    // The query raises the given position by its vertical offset and measures from there. Of the
    // sources, those below the raised point count and the highest is kept; it competes with the
    // height mesh by distance to the raised point, and the source wins a tie. Each case puts the
    // raised point at a chosen height over the measured floor.
    TEST_F(NavMeshManagerTest, HeightQueryPrefersTheNearerAnswerAndTheHeightSourceOnATie)
    {
        NavMesh& mesh = MakeMesh(Layout::WallFloor, kNavMeshTileHasHeightMesh);
        FakeHeightSource source;
        SetNavHeightSource(&source);
        // Climb 0.4: the query point lies 0.42 above the position. The floor's height mesh lies
        // where Recast's voxels put it (about 0.1).
        Manager().LoadNavMesh(mesh.GetNavMesh(), &mesh.GetHeightSources(), mesh.GetTileFlags());
        const float center[3] = {-8.0f, 0.0f, -8.0f};
        const float extents[3] = {2.0f, 4.0f, 2.0f};
        dtPolyRef polygon = 0;
        float nearest[3];
        dtQueryFilter filter;
        ASSERT_TRUE(dtStatusSucceed(Manager().GetCrowd()->getNavMeshQuery()->findNearestPoly(center, extents, &filter, &polygon, nearest)));
        float floor = 0.0f;
        // Heights in the cases are relative to this measured floor, as the voxelised mesh need not
        // lie at exactly 0.
        ASSERT_TRUE(Manager().GetInstalledHeightQuery()->GetHeightMeshHeight(polygon, center, floor));
        ASSERT_NEAR(floor, 0.0f, 0.2f);

        enum SourceKind { kListed, kAtRaised, kTie };
        struct Case
        {
            const char* name;
            float raisedAboveFloor;   // the query point's height over the floor
            std::vector<float> sourceOffsets;   // heights over the floor (kListed)
            SourceKind kind;
            bool expectSource;   // the answer is the first source's height, else the floor
            int expectedSourceIndex;
        };
        // Distances from the raised point decide. Source at 0.9, raised point at 1.0: 0.1 against
        // the floor's 1.0, so the source. Source at -3.0: 4.0 against 1.0, so the mesh. A source
        // at 1.5 is only 0.5 away but lies above. Of 0.2, 0.7 and 0.4 the second is highest, 0.3
        // away. For the tie the raised point is 1.0 below the floor. The zero offsets in the tie
        // and raised-point cases only reserve an entry that is overwritten below.
        const Case kCases[] = {
            {"mesh only", 0.3f, {}, kListed, false, 0},
            {"tie goes to the source", -1.0f, {0.0f}, kTie, true, 0},
            {"nearer source wins", 1.0f, {0.9f}, kListed, true, 0},
            {"nearer mesh wins", 1.0f, {-3.0f}, kListed, false, 0},
            {"source at the raised point is ignored", 1.0f, {0.0f}, kAtRaised, false, 0},
            {"source above the raised point is ignored", 1.0f, {1.5f}, kListed, false, 0},
            {"highest source below wins", 1.0f, {0.2f, 0.7f, 0.4f}, kListed, true, 1},
        };
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(c.name);
            mesh.GetHeightSources().clear();
            for (uint32_t i = 0; i < c.sourceOffsets.size(); ++i)
                mesh.GetHeightSources().push_back(NavMeshHeightSource{{i, 0, 0}, 0});
            // Loaded again in each case, after the list is filled, since the sources are handed
            // over by the load.
            Manager().LoadNavMesh(mesh.GetNavMesh(), &mesh.GetHeightSources(), mesh.GetTileFlags());
            const HeightMeshQuery* query = Manager().GetInstalledHeightQuery();
            ASSERT_NE(query, nullptr);
            EXPECT_FLOAT_EQ(query->GetVerticalOffset(), 1.05f * 0.4f);
            // Subtracts the offset that the query adds back: for 1.0 over the floor the position
            // lies at floor + 1.0 - 0.42, which is floor + 0.58.
            const float position[3] = {-8.0f, floor + c.raisedAboveFloor - query->GetVerticalOffset(), -8.0f};
            // Taken from the stored position, since subtracting and adding in float need not
            // return the same number, and the two special cases below need the exact one.
            const float raised = position[1] + query->GetVerticalOffset();   // as the query computes it
            source.heights.clear();
            for (float offset : c.sourceOffsets)
                source.heights.push_back(floor + offset);
            if (c.kind == kAtRaised)
                source.heights[0] = raised;
            if (c.kind == kTie)
            {
                // Below the raised point exactly as far as the floor is above it.
                const float distance = std::fabs(floor - raised);
                // Rounding may leave raised - distance a little off the tie, so up to eight
                // neighbouring floats are tried: downwards while the distance is too short,
                // upwards while it is too long. The exact tie is asserted, or the case would only
                // test which answer is nearer.
                float tie = raised - distance;
                for (int step = 0; step < 8 && std::fabs(tie - raised) != distance; ++step)
                    tie = std::nextafter(tie, std::fabs(tie - raised) < distance ? -1e9f : 1e9f);
                ASSERT_EQ(std::fabs(tie - raised), distance) << "fixture: an exact tie";
                ASSERT_LT(tie, raised);
                source.heights[0] = tie;
            }
            float height = 123.0f;
            EXPECT_TRUE(dtStatusSucceed(query->GetHeight(polygon, position, &height)));
            EXPECT_EQ(height, c.expectSource ? source.heights[c.expectedSourceIndex] : floor);
        }
        // The source lives on this function's stack, so it must be withdrawn before the end. This
        // also leaves the listed entries without anyone to answer them for the last check.
        SetNavHeightSource(nullptr);
        // Neither answer: failure and the position's own height, not the raised one.
        const HeightMeshQuery* query = Manager().GetInstalledHeightQuery();
        // Polygon 0 is Detour's null reference, so the height mesh cannot answer. With the raise
        // left in, the result would be 0.25 + 0.42 = 0.67.
        const float position[3] = {-8.0f, 0.25f, -8.0f};
        float height = 0.0f;
        EXPECT_TRUE(dtStatusFailed(query->GetHeight(0, position, &height)));
        EXPECT_EQ(height, 0.25f);
    }

    TEST_F(NavMeshManagerTest, WithoutHeightMeshOrSourcesNoHeightQueryIsInstalled)
    {
        Load(Layout::WallFloor);
        EXPECT_EQ(Manager().GetInstalledHeightQuery(), nullptr);
        Load(Layout::WallFloor, kNavMeshTileHasHeightMesh);
        EXPECT_NE(Manager().GetInstalledHeightQuery(), nullptr);
    }

    TEST_F(NavMeshManagerTest, AFullCrowdGrowsAndKeepsItsAgentsAndTheirTargets)
    {
        Load(Layout::WallFloor);
        ASSERT_EQ(Manager().GetCrowdCapacity(), NavMeshManager::kInitialAgentCount);
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 4; ++i)
            agents.push_back(&MakeAgent(Vector3f(-8.0f + 2.0f * i, 0.0f, -8.0f)));
        // Requested before the crowd grows, so that the target has to survive the growth.
        ASSERT_TRUE(agents[0]->SetDestination(Vector3f(-8.0f, 0.0f, -3.0f)));
        agents.push_back(&MakeAgent(Vector3f(4.0f, 0.0f, -8.0f)));
        EXPECT_EQ(Manager().GetCrowdCapacity(), 2 * NavMeshManager::kInitialAgentCount);
        std::vector<int> handles;
        for (NavMeshAgent* agent : agents)
        {
            ASSERT_NE(agent->GetCrowdAgent(), nullptr);
            EXPECT_EQ(agent->GetCrowdAgent()->params.userData, agent);
            handles.push_back(agent->GetCrowdHandle());
        }
        // Sorted first, since unique only finds equal neighbours; it returns the end when there
        // are none.
        std::sort(handles.begin(), handles.end());
        EXPECT_EQ(std::unique(handles.begin(), handles.end()), handles.end()) << "one crowd agent each";
        EXPECT_FALSE(agents[0]->IsPathOutdated()) << "the planned path keeps its stamp";
        Run(0.05f, 400, [&] { return agents[0]->GetAgentPosition().z > -3.3f; });
        EXPECT_NEAR(agents[0]->GetAgentPosition().z, -3.0f, 0.4f) << "the re-added agent still walks to its target";
    }

    // Growing the crowd initialises it again, and Detour's crowd init frees its query: the height
    // query must follow to the new one (it read the freed one, seen by AddressSanitizer).
    TEST_F(NavMeshManagerTest, AGrownCrowdKeepsItsAgentsOnTheHeightMesh)
    {
        Load(Layout::WallFloor, kNavMeshTileHasHeightMesh);
        std::vector<NavMeshAgent*> agents;
        // One more agent than the first capacity holds, so the crowd grows while the height query
        // is installed.
        for (int i = 0; i < NavMeshManager::kInitialAgentCount + 1; ++i)
            agents.push_back(&MakeAgent(Vector3f(-8.0f + 2.0f * i, 0.0f, -8.0f)));
        ASSERT_EQ(Manager().GetCrowdCapacity(), 2 * NavMeshManager::kInitialAgentCount) << "fixture: the fifth agent grew the crowd";
        const HeightMeshQuery* query = Manager().GetInstalledHeightQuery();
        ASSERT_NE(query, nullptr);
        EXPECT_EQ(query->GetNavMeshQuery(), Manager().GetCrowd()->getNavMeshQuery());
        ASSERT_TRUE(agents[0]->SetDestination(Vector3f(-8.0f, 0.0f, -3.0f)));
        Run(0.05f, 20, [] { return false; });
        for (NavMeshAgent* agent : agents)
        {
            const dtCrowdAgent* crowdAgent = agent->GetCrowdAgent();
            ASSERT_NE(crowdAgent, nullptr);
            float expected = 0.0f;
            // The expected height is looked up anew at the agent's present polygon and position,
            // as the floor's height may vary along the way.
            ASSERT_TRUE(query->GetHeightMeshHeight(crowdAgent->corridor.getFirstPoly(), crowdAgent->npos, expected));
            EXPECT_NEAR(crowdAgent->npos[1], expected, 1e-4f) << "the agent stands on the height mesh";
        }
        // Released with the crowd, the query is not left on the freed one either.
        Manager().LoadNavMesh(nullptr, nullptr);
        EXPECT_EQ(Manager().GetHeightQuery()->GetNavMeshQuery(), nullptr);
    }

    // The crowd is sized by the tile's walkable radius: 0 failed Detour's assertion (the player
    // aborted), 3.7e-10 hung the crowd's update and 26214 took minutes to place one agent. Such
    // tiles are refused with a message naming the mesh; radii from a hundredth of a unit to the
    // tile's width and depth are taken, and a crowd over them places, grows and steps.
    TEST_F(NavMeshManagerTest, WalkableRadiiOutsideWhatABakeMakesAreRefusedAtLoad)
    {
        struct Case
        {
            const char* name;
            float radius;   // NaN: the tile's smaller extent; 1: as baked
            bool accepted;
        };
        const float kBaked = 1.0f, kTileSize = std::nanf("");
        const Case kCases[] = {
            {"zero", 0.0f, false},
            {"far below a hundredth", 3.7e-10f, false},
            {"just below a hundredth", 0.0099f, false},
            {"many tiles wide", 26214.0f, false},
            {"a hundredth", 0.01f, true},
            {"as baked", kBaked, true},
            {"the tile's width and depth", kTileSize, true},
        };
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(c.name);
            const std::vector<uint8_t>& baked = BakedTile(Layout::WallFloor);
            // Copied because the baked tile is const and its header gets patched, and into 32-bit
            // words so that the header cast is aligned. The count rounds up: 10 bytes would need
            // (10 + 3) / 4 = 3 words.
            std::vector<uint32_t> words((baked.size() + 3) / 4);
            std::memcpy(words.data(), baked.data(), baked.size());
            dtMeshHeader& header = *reinterpret_cast<dtMeshHeader*>(words.data());
            float radius = header.walkableRadius;
            // NaN is tested first: it is unequal to everything, 1 included, so the next branch
            // would write it into the header.
            if (std::isnan(c.radius))
                radius = std::min(header.bmax[0] - header.bmin[0], header.bmax[2] - header.bmin[2]);
            else if (c.radius != kBaked)
                radius = c.radius;
            header.walkableRadius = radius;
            // The mesh begins with a good tile, so a null Detour mesh after a refusal shows that
            // the old one was let go as well.
            NavMesh& mesh = MakeMesh(Layout::WallFloor, kNavMeshTileHasHeightMesh);
            LogCapture log;
            const bool taken = mesh.SetTileData(reinterpret_cast<const uint8_t*>(words.data()), baked.size(), kNavMeshTileHasHeightMesh);
            EXPECT_EQ(taken, c.accepted);
            if (!c.accepted)
            {
                EXPECT_EQ(mesh.GetNavMesh(), nullptr);
                ASSERT_EQ(log.Count(), 1u);
                EXPECT_NE(log.Entries()[0].message.find("'Test Floor'"), std::string::npos) << log.Entries()[0].message;
                EXPECT_NE(log.Entries()[0].message.find("walkable radius"), std::string::npos) << log.Entries()[0].message;
                continue;
            }
            EXPECT_EQ(log.Count(), 0u);
            Manager().LoadNavMesh(mesh.GetNavMesh(), &mesh.GetHeightSources(), mesh.GetTileFlags());
            ASSERT_NE(Manager().GetCrowd(), nullptr);
            std::vector<NavMeshAgent*> agents;
            // One more than the first capacity, so that the crowd is set up with this radius
            // twice, at the load and when it grows.
            for (int i = 0; i < NavMeshManager::kInitialAgentCount + 1; ++i)
                agents.push_back(&MakeAgent(Vector3f(-8.0f + 2.0f * i, 0.0f, -8.0f)));
            EXPECT_NE(agents.back()->GetCrowdHandle(), -1) << "placed in the grown crowd";
            EXPECT_TRUE(agents[0]->SetDestination(Vector3f(-8.0f, 0.0f, -3.0f)));
            Run(0.05f, 5, [] { return false; });
            Manager().LoadNavMesh(nullptr, nullptr);
        }
    }

    TEST_F(NavMeshManagerTest, LoadingTheMeshInUseAgainTakesEveryAgentOffAndOutdatesPaths)
    {
        NavMesh& mesh = Load(Layout::WallFloor);
        NavMeshAgent& first = MakeAgent(Vector3f(-8.0f, 0.0f, -8.0f));
        NavMeshAgent& second = MakeAgent(Vector3f(8.0f, 0.0f, -8.0f));
        ASSERT_TRUE(first.SetDestination(Vector3f(-8.0f, 0.0f, -3.0f)));
        const uint32_t stamp = Manager().GetMeshStamp();
        // The pointer is the one already in use, yet it must be treated as a new mesh: the stamp
        // changes and the agents lose their places, as their polygons may no longer be the same.
        Manager().LoadNavMesh(mesh.GetNavMesh(), &mesh.GetHeightSources());
        EXPECT_NE(Manager().GetMeshStamp(), stamp);
        EXPECT_EQ(first.GetCrowdHandle(), -1);
        EXPECT_EQ(second.GetCrowdHandle(), -1);
        // In Detour getAgentCount is the number of slots, in use or not, so this covers the whole
        // crowd.
        for (int i = 0; i < Manager().GetCrowd()->getAgentCount(); ++i)
            EXPECT_FALSE(Manager().GetCrowd()->getAgent(i)->active);
    }
}
