// The navigation agent: its guarded operations off the mesh, destinations (nearest mesh point,
// the same polygon again, points without a polygon, NaN, unreachable islands), the remaining
// distance, stopping, the heading's turn and wrap, and a walk round a wall.
#include "Runtime/NavMesh/NavMeshAgent.h"

#include "Runtime/Math/Quaternion.h"
#include "tests/Runtime/NavMesh/NavMeshTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace NavMeshTest;

namespace
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();

    class NavMeshAgentTest : public NavMeshFixture
    {
    protected:
        // Asks the crowd's own query, with its extents and filter 0, so that the result can be
        // compared with an agent's target polygon. The reference stays 0, Detour's null polygon,
        // when nothing lies within the extents.
        dtPolyRef NearestPolygon(const Vector3f& point)
        {
            const dtCrowd& crowd = *Manager().GetCrowd();
            const float center[3] = {point.x, point.y, point.z};
            dtPolyRef polygon = 0;
            float nearest[3];
            crowd.getNavMeshQuery()->findNearestPoly(center, crowd.getQueryExtents(), crowd.getFilter(0), &polygon, nearest);
            return polygon;
        }
        // Writes straight into the crowd's record, so that UpdateRotation can be tested with an
        // exact velocity and no crowd step. The agent must be placed, as its handle selects the
        // record.
        void SetVelocity(NavMeshAgent& agent, float x, float z)
        {
            dtCrowdAgent* crowdAgent = Manager().GetCrowd()->getEditableAgent(agent.GetCrowdHandle());
            crowdAgent->vel[0] = x;
            crowdAgent->vel[1] = 0.0f;
            crowdAgent->vel[2] = z;
        }
    };

    TEST_F(NavMeshAgentTest, PathOperationsOffTheMeshLogAndAnswerSafely)
    {
        // No mesh is loaded: the agent has no crowd agent.
        NavMeshAgent& agent = MakeAgent(Vector3f(0.0f, 0.0f, 0.0f));
        ASSERT_EQ(agent.GetCrowdHandle(), -1);
        // The stop bit is set on purpose: a successful SetDestination clears it, so finding it
        // still set shows that the guard returned first.
        agent.SetStateFlags(kAgentUpdatePosition | kAgentStoppedOnRequest);
        struct Case
        {
            const char* operation;
            std::function<void()> call;
            const char* where;   // file and line the console shows
        };
        // Both start at the opposite of what is expected, so the checks after the loop fail if a
        // call did not assign them.
        bool destinationResult = true;
        float remaining = 0.0f;
        const Case kCases[] = {
            {"SetDestination", [&] { destinationResult = agent.SetDestination(Vector3f(1.0f, 0.0f, 1.0f)); },
             "(Filename: Runtime/NavMesh/NavMeshAgent Line: 155)"},
            {"ResetPath", [&] { agent.ResetPath(); }, "(Filename: Runtime/NavMesh/NavMeshAgent Line: 681)"},
            {"GetRemainingDistance", [&] { remaining = agent.GetRemainingDistance(); },
             "(Filename: Runtime/NavMesh/NavMeshAgent Line: 605)"},
        };
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(c.operation);
            LogCapture log;
            ConsoleCapture console;
            c.call();
            EXPECT_NE(console.Stop().find(c.where), std::string::npos);
            const std::string message = std::string("\"") + c.operation + "\" can only be called on an active agent that has been placed on a NavMesh.";
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_EQ(log.Entries()[0].message, message);
            EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
            EXPECT_EQ(agent.GetStateFlags(), kAgentUpdatePosition | kAgentStoppedOnRequest) << "nothing done";
            EXPECT_EQ(agent.GetDestination().x, 0.0f);
        }
        EXPECT_FALSE(destinationResult);
        EXPECT_EQ(remaining, kInfinity);
        EXPECT_FALSE(agent.HasPath());
        EXPECT_FALSE(agent.IsPathValid());
        EXPECT_FALSE(agent.IsPathPartial());
        EXPECT_FALSE(agent.IsPathOutdated());
        EXPECT_FALSE(agent.IsOnOffMeshConnection());
        EXPECT_EQ(agent.GetQueryFilter(), nullptr);
    }

    TEST_F(NavMeshAgentTest, EnablingPlacesTheAgentAndDisablingTakesItOff)
    {
        Load(Layout::WallFloor);
        // One unit above the floor, so a height near 0 can only come from snapping to the mesh.
        NavMeshAgent& agent = MakeAgent(Vector3f(-8.0f, 1.0f, -8.0f));
        ASSERT_GE(agent.GetCrowdHandle(), 0);
        EXPECT_NEAR(agent.GetAgentPosition().y, 0.0f, 0.3f) << "placed at the nearest mesh point";
        agent.SetEnabled(false);
        EXPECT_EQ(agent.GetCrowdHandle(), -1);
        agent.SetEnabled(true);
        EXPECT_GE(agent.GetCrowdHandle(), 0);
    }

    TEST_F(NavMeshAgentTest, ADeletedAgentLeavesTheCrowd)
    {
        Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(-8.0f, 0.0f, -8.0f));
        // Kept as a number because the agent is gone when its slot in the crowd is looked at.
        const int handle = agent.GetCrowdHandle();
        ASSERT_GE(handle, 0);
        // Deleted without leaving the active hierarchy first.
        agent.GetGameObject().RemoveComponentAtIndex(agent.GetGameObject().GetComponentIndex(&agent));
        DeleteObjectWithLabel(&agent);
        EXPECT_FALSE(Manager().GetCrowd()->getAgent(handle)->active);
        Manager().UpdateCrowd(0.1f);   // no owner to call
    }

    TEST_F(NavMeshAgentTest, AnOffMeshPointStoresTheNearestMeshPoint)
    {
        Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(-8.0f, 0.0f, -8.0f));
        ASSERT_TRUE(agent.SetDestination(Vector3f(-8.0f, 3.0f, 8.0f)));
        // The stored point is the snapped one: y falls from 3 to about 0 while z stays at 8, since
        // the request lies straight above the floor.
        EXPECT_NEAR(agent.GetDestination().y, 0.0f, 0.3f);
        EXPECT_NEAR(agent.GetDestination().z, 8.0f, 0.01f);
        EXPECT_NE(agent.GetDestination().y, 3.0f);
        EXPECT_EQ(agent.GetTargetPolygon(), NearestPolygon(Vector3f(-8.0f, 3.0f, 8.0f)));
    }

    TEST_F(NavMeshAgentTest, ASecondDestinationOnTheSamePolygonKeepsTheReference)
    {
        Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(-8.0f, 0.0f, -8.0f));
        const Vector3f a(8.0f, 0.0f, 8.0f), b(8.0f, 0.0f, 7.7f);
        ASSERT_EQ(NearestPolygon(a), NearestPolygon(b)) << "fixture: both points on one polygon";
        ASSERT_TRUE(agent.SetDestination(a));
        const uint32_t polygon = agent.GetTargetPolygon();
        agent.SetStateFlags(agent.GetStateFlags() | kAgentStoppedOnRequest);
        ASSERT_TRUE(agent.SetDestination(b));
        EXPECT_EQ(agent.GetTargetPolygon(), polygon);
        EXPECT_NEAR(agent.GetDestination().z, 7.7f, 0.01f);
        EXPECT_NEAR(agent.GetCrowdAgent()->targetPos[2], 7.7f, 0.01f) << "the move target is adjusted";
        EXPECT_EQ(agent.GetStateFlags() & kAgentStoppedOnRequest, 0) << "bit 3 cleared";
    }

    // A refused point must leave no trace. The first, valid destination supplies values to compare
    // with, and after each refusal the destination, the polygon and the flags still have to be the
    // ones from before the loop.
    TEST_F(NavMeshAgentTest, ABadDestinationReturnsFalseAndChangesNothing)
    {
        Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(-8.0f, 0.0f, -8.0f));
        ASSERT_TRUE(agent.SetDestination(Vector3f(-8.0f, 0.0f, -5.0f)));
        const Vector3f destination = agent.GetDestination();
        const uint32_t polygon = agent.GetTargetPolygon();
        agent.SetStateFlags(kAgentUpdatePosition | kAgentStoppedOnRequest);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        struct Case
        {
            const char* name;
            Vector3f point;
        };
        // The first point is off the floor sideways; the second is over it but 50 up, beyond the
        // vertical extent. NaN makes ordered comparisons false, so it slips past range checks that
        // are written to reject.
        const Case kCases[] = {
            {"no polygon within the extents", Vector3f(100.0f, 0.0f, 100.0f)},
            {"far above", Vector3f(0.0f, 50.0f, -5.0f)},
            {"NaN", Vector3f(nan, 0.0f, 0.0f)},
            {"infinite", Vector3f(0.0f, 0.0f, kInfinity)},
        };
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_FALSE(agent.SetDestination(c.point));
            EXPECT_EQ(agent.GetDestination().x, destination.x);
            EXPECT_EQ(agent.GetDestination().z, destination.z);
            EXPECT_EQ(agent.GetTargetPolygon(), polygon);
            EXPECT_EQ(agent.GetStateFlags(), kAgentUpdatePosition | kAgentStoppedOnRequest);
        }
    }

    TEST_F(NavMeshAgentTest, ATargetOnAnotherIslandGivesAPartialPathToTheNearestReachablePoint)
    {
        Load(Layout::Islands);
        NavMeshAgent& agent = MakeAgent(Vector3f(-6.0f, 0.0f, 0.0f));
        ASSERT_TRUE(agent.SetDestination(Vector3f(6.0f, 0.0f, 0.0f)));
        // The callback does not ask to end, so the run lasts 600 * 0.05 = 30 seconds, and the
        // agent has come to the edge by then.
        Run(0.05f, 600, [&] { return false; });
        EXPECT_TRUE(agent.IsPathPartial());
        EXPECT_TRUE(agent.IsPathValid());
        // From -6 to beyond -4.2 is a walk of at least 1.8 towards the target, and the upper bound
        // of -3 shows that the gap was not crossed.
        const Vector3f at = agent.GetAgentPosition();
        EXPECT_LT(at.x, -3.0f) << "still on its own island";
        EXPECT_GT(at.x, -4.2f) << "at the island's edge nearest the target";
        EXPECT_NEAR(PositionOf(agent).x, at.x, 1e-4f) << "the Transform follows";
    }

    TEST_F(NavMeshAgentTest, RemainingDistanceIsInfiniteUntilThePathEndIsACorner)
    {
        Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(0.0f, 0.0f, -5.0f));
        agent.SetStoppingDistance(0.5f);
        ASSERT_TRUE(agent.SetDestination(Vector3f(0.0f, 0.0f, 5.0f)));
        // One step is needed for the crowd to plan; HasPath is asserted before the distance so
        // that infinity cannot merely mean that there is no path.
        Manager().UpdateCrowd(0.05f);
        ASSERT_TRUE(agent.HasPath());
        EXPECT_EQ(agent.GetRemainingDistance(), kInfinity) << "the wall hides the end";
        EXPECT_EQ(agent.GetStateFlags() & kAgentStoppedByDistance, 0);
        bool finiteSeen = false;
        Run(0.05f, 1200, [&] {
            const float remaining = agent.GetRemainingDistance();
            // Only the first finite reading is examined: it must coincide with the last corner
            // being the path's end, for then the whole rest of the way is known.
            if (remaining != kInfinity && !finiteSeen)
            {
                finiteSeen = true;
                const dtCrowdAgent* crowdAgent = agent.GetCrowdAgent();
                const int last = crowdAgent->ncorners - 1;
                EXPECT_NE(crowdAgent->cornerFlags[last] & DT_STRAIGHTPATH_END, 0);
            }
            return (agent.GetStateFlags() & kAgentStoppedByDistance) != 0;
        });
        EXPECT_TRUE(finiteSeen);
        EXPECT_NE(agent.GetStateFlags() & kAgentStoppedByDistance, 0) << "stopped within the stopping distance";
        EXPECT_LT(agent.GetRemainingDistance(), 0.5f + 0.2f);
    }

    TEST_F(NavMeshAgentTest, TheAgentWalksRoundTheWallAndStopsAtItsDestination)
    {
        Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(0.0f, 0.0f, -5.0f));
        agent.SetStoppingDistance(0.3f);
        ASSERT_TRUE(agent.SetDestination(Vector3f(0.0f, 0.0f, 5.0f)));
        // Straight ahead x would stay 0 all the way from z -5 to 5; only a way round an end of the
        // wall, at x -6 or 6, takes it past 6.
        float widest = 0.0f;
        Run(0.05f, 1500, [&] {
            const Vector3f p = PositionOf(agent);
            // Never through the wall (x -6..6, z -0.5..0.5).
            EXPECT_FALSE(std::fabs(p.x) < 6.0f && std::fabs(p.z) < 0.5f) << p.x << ", " << p.z;
            widest = std::max(widest, std::fabs(p.x));
            // Goes on after the arrival until the 1500 steps are used up, so the final checks also
            // show that the agent stays stopped.
            return false;
        });
        EXPECT_GT(widest, 6.0f) << "went round an end of the wall";
        const Vector3f end = PositionOf(agent);
        EXPECT_LT(std::hypot(end.x - 0.0f, end.z - 5.0f), 0.3f + 0.1f);
        EXPECT_NE(agent.GetStateFlags() & kAgentStoppedByDistance, 0);
    }

    TEST_F(NavMeshAgentTest, YawDifferenceOfExactlyPiIsNotWrappedJustAboveIs)
    {
        Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(-8.0f, 0.0f, -8.0f));
        Transform& transform = *agent.GetGameObject().QueryComponent<Transform>();
        // 36000 * 0.01 is 360 per step, more than a turn of pi whether counted in radians or
        // degrees, so the rate does not decide the result.
        agent.SetAngularSpeed(36000.0f);
        struct Case
        {
            const char* name;
            float yaw;
            float expectedSign;
        };
        // Velocity straight towards -z: heading atan2(0, -1) = pi.
        const Case kCases[] = {{"exactly pi", 0.0f, 1.0f}, {"just above pi", -0.001f, -1.0f}};
        for (const Case& c : kCases)
        {
            SCOPED_TRACE(c.name);
            agent.SetYaw(c.yaw);
            SetVelocity(agent, 0.0f, -1.0f);
            agent.UpdateRotation(transform, 0.01f);
            // Only the direction of the turn is checked. From yaw 0 the difference is pi - 0 = pi,
            // which is left as it is, so the yaw rises. From -0.001 it is pi + 0.001, which is
            // above pi; less 2 pi that is about -3.1406, so the yaw falls. The product with the
            // expected sign is positive in both cases.
            EXPECT_GT((agent.GetYaw() - c.yaw) * c.expectedSign, 0.0f);
        }
    }

    TEST_F(NavMeshAgentTest, BelowTheSpeedThresholdTheHeadingStaysButTheRotationIsWritten)
    {
        Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(-8.0f, 0.0f, -8.0f));
        Transform& transform = *agent.GetGameObject().QueryComponent<Transform>();
        // A quaternion about y holds the half angle: sin(0.5) and cos(0.5) make a yaw of 1.0,
        // unlike the 0.5 given to the agent.
        transform.SetRotation(Quaternionf(0.0f, std::sin(0.5f), 0.0f, std::cos(0.5f)));
        agent.SetYaw(0.5f);
        SetVelocity(agent, 0.02f, 0.02f);   // 0.0008 squared
        agent.UpdateRotation(transform, 0.1f);
        EXPECT_EQ(agent.GetYaw(), 0.5f);
        // The Transform went from yaw 1.0 to the agent's 0.5, whose half is 0.25: the rotation is
        // written although the heading did not turn.
        const Quaternionf rotation = transform.GetRotation();
        EXPECT_NEAR(rotation.y, std::sin(0.25f), 1e-5f);
        EXPECT_NEAR(rotation.w, std::cos(0.25f), 1e-5f);
        // Above the threshold the heading turns.
        SetVelocity(agent, 0.04f, 0.0f);   // 0.0016 squared
        // Moving along x gives the heading atan2(0.04, 0), about 1.57, so the yaw rises from 0.5.
        // The two speeds place the threshold between 0.0008 and 0.0016 squared.
        agent.UpdateRotation(transform, 0.1f);
        EXPECT_GT(agent.GetYaw(), 0.5f);
    }

    TEST_F(NavMeshAgentTest, TheYawIsFirstTakenFromTheTransform)
    {
        Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(-8.0f, 0.0f, -8.0f));
        Transform& transform = *agent.GetGameObject().QueryComponent<Transform>();
        transform.SetRotation(Quaternionf(0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f)));
        // Infinity marks a yaw not yet taken; the first UpdateRotation replaces it with the
        // Transform's, here 2 * 0.3 = 0.6.
        ASSERT_EQ(agent.GetYaw(), kInfinity);
        SetVelocity(agent, 0.0f, 0.0f);
        agent.UpdateRotation(transform, 0.1f);
        EXPECT_NEAR(agent.GetYaw(), 0.6f, 1e-5f);
    }

    TEST_F(NavMeshAgentTest, RotationHeldIsKeptOnlyWhileStoppedOnRequest)
    {
        Load(Layout::WallFloor);
        NavMeshAgent& agent = MakeAgent(Vector3f(-8.0f, 0.0f, -8.0f));
        struct Case
        {
            uint8_t before, after;
        };
        // First the hold is dropped because no stop was requested; then both bits stay; last, the
        // distance bit goes, since an infinite distance lies outside any stopping distance.
        const Case kCases[] = {
            {kAgentUpdatePosition | kAgentRotationHeld, kAgentUpdatePosition},
            {kAgentStoppedOnRequest | kAgentRotationHeld, kAgentStoppedOnRequest | kAgentRotationHeld},
            {kAgentStoppedByDistance, 0},
        };
        for (const Case& c : kCases)
        {
            // Cast because a uint8_t would be printed as a character.
            SCOPED_TRACE(static_cast<int>(c.before));
            agent.SetStateFlags(c.before);
            agent.UpdateStopping(kInfinity);
            EXPECT_EQ(agent.GetStateFlags(), c.after);
            // A requested stop works through the crowd's speed limit: 0 holds the agent still, and
            // the agent's own speed applies when the bit is absent.
            EXPECT_EQ(agent.GetCrowdAgent()->params.maxSpeed, (c.after & kAgentStoppedOnRequest) ? 0.0f : agent.GetSpeed());
        }
    }
}
