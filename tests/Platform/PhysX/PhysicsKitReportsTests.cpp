// What the kit reports after a step and what its ray casts see: contact pairs tracked across
// steps (start, touch, end) as the actor-group report flags ask for them, with their forces and
// contact stream; trigger overlaps (enter, stay, leave); joints broken by an impulse, reported
// once; a shape released before the results are fetched reported as deleted. Closest and any
// hits with the kind and group filters, triangle faces with their barycentric coordinates, the
// largest float as a distance, numbers that are not finite; shapes found in a box.
#include "Platform/PhysX/PhysicsKitScene.h"
#include "Platform/PhysX/PhysicsKit.h"
#include "Runtime/Dynamics/Stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Copies the text of each reported error into a string, so a test can count the refusals after the
// calls have returned. Printed messages are dropped.
class CountingErrors : public PhysicsErrorStream
{
public:
    void ReportError(int, const char* message, const char*, int) override { errors.push_back(message); }
    void Print(const char*) override {}
    std::vector<std::string> errors;
};

// One contact call. The pair is held by value because the listener only receives a reference,
// while the tests look at it after the step has returned.
struct ContactCall
{
    PhysicsContactPair pair;
    uint32_t events;
};

// One trigger call. Only the shapes' addresses are kept; the tests compare them with GetShape(0)
// of the actors they made.
struct TriggerCall
{
    PhysicsShape* trigger;
    PhysicsShape* other;
    int status;
};

// Serves as contact, trigger and joint listener at once; SetUp registers the same instance for all
// three. The lists only grow here, so a test that wants the calls of a single step has to clear
// them before it.
class Recorder : public PhysicsContactReport, public PhysicsTriggerReport, public PhysicsUserNotify
{
public:
    void OnContactNotify(const PhysicsContactPair& pair, uint32_t events) override { contacts.push_back({pair, events}); }
    void OnTrigger(PhysicsShape& trigger, PhysicsShape& other, int status) override { triggers.push_back({&trigger, &other, status}); }
    // The answer decides what becomes of the broken joint: true lets the kit release it, false
    // leaves it in the scene. The user data is read here because after a true answer the joint may
    // no longer be touched.
    bool OnJointBreak(float impulse, PhysicsJoint& joint) override
    {
        breaks.push_back(impulse);
        brokenUserData.push_back(joint.GetUserData());
        return releaseBroken;
    }
    void OnWake(PhysicsActor**, int) override {}
    void OnSleep(PhysicsActor**, int) override {}

    std::vector<ContactCall> contacts;
    std::vector<TriggerCall> triggers;
    std::vector<float> breaks;
    std::vector<void*> brokenUserData;
    bool releaseBroken = true;
};

// Gives each test its own kit and scene with the recorder attached. Static and Ball build the
// actors, Step runs one whole simulation step, and the test then reads what the recorder has
// gathered.
class KitReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit = CreatePhysicsKit(nullptr, &errors);
        ASSERT_NE(kit, nullptr);
        scene = kit->CreateScene();
        scene->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
        // With 1 as the last argument each Simulate call is one step of just the time passed in.
        // The bouncing test below passes 0 instead, to get fixed sub-steps.
        scene->SetTiming(1.0f, 8, 1);
        scene->SetUserContactReport(&recorder);
        scene->SetUserTriggerReport(&recorder);
        scene->SetUserNotify(&recorder);
        // The engine's table: group 1 asks for start and end, group 2 also for touch.
        const uint32_t flags[3] = {0, 6, 14};
        // The flags of both groups are ORed, so a pair reports what either side asks for. With the
        // floor in group 0, a ball in group 1 gives 0 | 6 = 6, and one in group 2 gives 14, which
        // adds touch.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                scene->SetActorGroupPairFlags(i, j, flags[i] | flags[j]);
    }
    // Runs before the fixture's members are destroyed, so errors and recorder outlive the kit that
    // holds pointers to them.
    void TearDown() override { ReleasePhysicsKit(kit); }

    // An actor without a body description is static. The box extends to both sides of the
    // position: centre y -0.5 with half height 0.5 puts the top of a floor at y = 0.
    PhysicsActor* Static(const Vector3f& position, const Vector3f& halfExtents, bool trigger = false, int group = 0)
    {
        PhysicsActorDesc desc;
        desc.pose.position = position;
        PhysicsActor* actor = scene->CreateActor(desc);
        PhysicsShapeDesc box;
        box.halfExtents = halfExtents;
        box.trigger = trigger;
        box.group = group;
        actor->CreateShape(box);
        return actor;
    }
    // A dynamic sphere of 2 kg in the default group. The inertia fits a solid sphere of radius
    // 0.5, 2/5 * 2 * 0.25 = 0.2, and is not adapted to another radius.
    PhysicsActor* Ball(const Vector3f& position, float radius = 0.5f)
    {
        PhysicsBodyDesc body;
        body.mass = 2.0f;
        body.massSpaceInertia = Vector3f(0.2f, 0.2f, 0.2f);
        PhysicsActorDesc desc;
        desc.pose.position = position;
        // The description only points to body, so body must live until CreateActor has returned.
        desc.body = &body;
        PhysicsActor* actor = scene->CreateActor(desc);
        PhysicsShapeDesc sphere;
        sphere.type = kPhysicsShapeSphere;
        sphere.radius = radius;
        actor->CreateShape(sphere);
        return actor;
    }
    // The recorder is complete only once FetchResults has returned, so tests look at it after Step
    // and not between its calls.
    void Step(float dt = 0.02f)
    {
        scene->Simulate(dt);
        scene->FlushStream();
        scene->FetchResults();
    }
    // The events reported in each of count steps.
    std::vector<uint32_t> EventsOverSteps(int count)
    {
        // One entry for each step: the events of its pairs ORed together, or 0 when nothing was
        // reported. As the list is cleared before each step, recorder.contacts afterwards still
        // holds the calls of the last step, which some tests go on to inspect.
        std::vector<uint32_t> events;
        for (int i = 0; i < count; ++i)
        {
            recorder.contacts.clear();
            Step();
            uint32_t bits = 0;
            for (const ContactCall& call : recorder.contacts)
                bits |= call.events;
            events.push_back(bits);
        }
        return events;
    }

    CountingErrors errors;
    Recorder recorder;
    PhysicsKit* kit = nullptr;
    PhysicsScene* scene = nullptr;
};

// A ball dropped onto a floor lands and is lifted off again: what each actor group hears.
TEST_F(KitReportsTest, ContactEventsFollowTheActorGroupFlags)
{
    struct Case
    {
        const char* name;
        int group;
        bool start, touch, end;
    };
    const Case cases[] = {
        {"group 0: nothing", 0, false, false, false},
        {"group 1: start and end", 1, true, false, true},
        {"group 2: start, touch and end", 2, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsActor* floor = Static(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
        // The radius is 0.5, so the ball starts 0.2 above the floor. It falls for about 0.2 s,
        // near ten of the twenty steps, and rests for the others.
        PhysicsActor* ball = Ball(Vector3f(0, 0.7f, 0));
        ball->SetGroup(c.group);
        std::vector<uint32_t> events = EventsOverSteps(20);
        // The jump to y = 10 parts the pair at once. The twenty steps so far have the indices 0 to
        // 19, so the first step after the jump is index 20 of the joined list, where the end is
        // expected.
        ball->SetGlobalPose(PhysicsPose {Vector3f(0, 10, 0), Quaternionf(0, 0, 0, 1)});
        const std::vector<uint32_t> after = EventsOverSteps(3);
        events.insert(events.end(), after.begin(), after.end());
        int starts = 0, ends = 0, touches = 0, firstStart = -1, firstEnd = -1;
        for (size_t i = 0; i < events.size(); ++i)
        {
            if (events[i] & kPhysicsContactStartTouch)
            {
                ++starts;
                // Only the first index is kept; -1 means that no start has been seen yet.
                firstStart = firstStart < 0 ? static_cast<int>(i) : firstStart;
            }
            if (events[i] & kPhysicsContactEndTouch)
            {
                ++ends;
                firstEnd = firstEnd < 0 ? static_cast<int>(i) : firstEnd;
            }
            touches += (events[i] & kPhysicsContactTouch) != 0 ? 1 : 0;
        }
        EXPECT_EQ(starts, c.start ? 1 : 0);
        EXPECT_EQ(ends, c.end ? 1 : 0);
        if (c.touch)
            EXPECT_GE(touches, 10) << "every step while resting";
        else
            EXPECT_EQ(touches, 0);
        if (c.start && c.end)
        {
            EXPECT_LT(firstStart, 20) << "landed";
            EXPECT_EQ(firstEnd, 20) << "the step after it was lifted";
        }
        // Both go before the next case puts a new floor and ball in the same places.
        scene->ReleaseActor(*ball);
        scene->ReleaseActor(*floor);
    }
}

// Sub-steps within one call: the ball bounces off in the same call it arrives in.
TEST_F(KitReportsTest, APairThatStartsAndEndsInOneStepReportsBoth)
{
    // With full restitution and no gravity the ball leaves at about the speed it came with, fast
    // enough to be clear of the floor one sub-step later.
    PhysicsMaterialDesc bouncy;
    bouncy.restitution = 1.0f;
    scene->SetMaterial(0, bouncy);
    scene->SetGravity(Vector3f(0, 0, 0));
    // Three sub-steps of 1/60 s: no contact at first, the ball arrives in the second and is
    // gone again in the third.
    scene->SetTiming(1.0f / 60.0f, 10, 0);
    Static(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    PhysicsActor* ball = Ball(Vector3f(0, 0.6f, 0));
    ball->SetGroup(1);
    // The ball's lowest point starts 0.1 above the floor, and 10 / 60 is about 0.167 per sub-step.
    // Free motion thus carries it some 0.067 past the surface in the first sub-step, where the
    // second one finds the contact.
    ball->SetLinearVelocity(Vector3f(0, -10.0f, 0));
    Step(3.0f / 60.0f);
    // The events of the sub-steps are merged into one call for the pair, which carries both bits.
    ASSERT_EQ(recorder.contacts.size(), 1u);
    EXPECT_EQ(recorder.contacts[0].events & (kPhysicsContactStartTouch | kPhysicsContactEndTouch), kPhysicsContactStartTouch | kPhysicsContactEndTouch);
    EXPECT_GT(ball->GetLinearVelocity().y, 0.0f) << "it bounced";
}

// A ball resting on the floor: the pair in creation order, the forces, the stream.
TEST_F(KitReportsTest, ARestingPairReportsItsWeightAndItsPoints)
{
    PhysicsActor* floor = Static(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    PhysicsActor* ball = Ball(Vector3f(0.25f, 0.5f, 0));
    ball->SetGroup(2);
    // Thirty steps let the contact settle. Only the last step's call is left in the recorder,
    // hence the single contact expected next.
    EventsOverSteps(30);
    ASSERT_EQ(recorder.contacts.size(), 1u);
    const PhysicsContactPair& pair = recorder.contacts[0].pair;
    EXPECT_EQ(pair.actors[0], floor);
    EXPECT_EQ(pair.actors[1], ball);
    // The ball's weight (2 kg): the floor is pushed down, from the ball towards it.
    EXPECT_NEAR(pair.sumNormalForce.y, -2.0f * 9.81f, 2.0f);
    EXPECT_NEAR(pair.sumNormalForce.x, 0.0f, 0.1f);
    ASSERT_EQ(pair.stream.size(), 1u);
    EXPECT_EQ(pair.stream[0].shapes[0], floor->GetShape(0));
    EXPECT_EQ(pair.stream[0].shapes[1], ball->GetShape(0));
    ASSERT_FALSE(pair.stream[0].patches.empty());
    const PhysicsContactPatch& patch = pair.stream[0].patches[0];
    // The normal runs the same way as the force, from the ball down into the floor.
    EXPECT_NEAR(patch.normal.y, -1.0f, 1e-3f);
    ASSERT_FALSE(patch.points.empty());
    // The point is in world space: straight below the ball's centre at x = 0.25, on the floor's
    // top at y = 0.
    EXPECT_NEAR(patch.points[0].x, 0.25f, 0.01f);
    EXPECT_NEAR(patch.points[0].y, 0.0f, 0.02f);
}

// A shape released between the step and the fetch is in the stream as deleted (null).
TEST_F(KitReportsTest, AShapeReleasedBeforeTheFetchIsReportedDeleted)
{
    PhysicsActor* floor = Static(Vector3f(0, -0.5f, 0), Vector3f(5, 0.5f, 5));
    PhysicsActor* ball = Ball(Vector3f(0, 0.5f, 0));
    ball->SetGroup(2);
    EventsOverSteps(5);
    recorder.contacts.clear();
    // The two halves of the step are called by hand here, so that the release can fall between
    // them. The pair found by Simulate is still delivered by FetchResults, so a listener has to
    // check the stream's shapes for null.
    scene->Simulate(0.02f);
    ball->ReleaseShape(*ball->GetShape(0));
    scene->FetchResults();
    ASSERT_EQ(recorder.contacts.size(), 1u);
    ASSERT_EQ(recorder.contacts[0].pair.stream.size(), 1u);
    EXPECT_EQ(recorder.contacts[0].pair.stream[0].shapes[0], floor->GetShape(0));
    EXPECT_EQ(recorder.contacts[0].pair.stream[0].shapes[1], nullptr);
}

TEST_F(KitReportsTest, ATriggerHearsEnterStayAndLeave)
{
    PhysicsActor* trigger = Static(Vector3f(0, 0, 0), Vector3f(2, 0.5f, 2), true);
    scene->SetGravity(Vector3f(0, 0, 0));
    PhysicsActor* ball = Ball(Vector3f(0, 2.0f, 0), 0.25f);
    // The ball touches the trigger when its centre is at 0.5 + 0.25 = 0.75, after 1.25 / 5 = 0.25
    // s, and is out below -0.75, after 0.55 s. The sixty steps last 1.2 s, so the leave falls well
    // inside the loop.
    ball->SetLinearVelocity(Vector3f(0, -5.0f, 0));   // through the trigger in about 0.5 s
    std::vector<int> statuses;
    for (int i = 0; i < 60; ++i)
    {
        recorder.triggers.clear();
        Step();
        for (const TriggerCall& call : recorder.triggers)
        {
            EXPECT_EQ(call.trigger, trigger->GetShape(0));
            EXPECT_EQ(call.other, ball->GetShape(0));
            statuses.push_back(call.status);
        }
    }
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), kPhysicsTriggerEnter);
    EXPECT_EQ(statuses.back(), kPhysicsTriggerLeave);
    for (size_t i = 1; i + 1 < statuses.size(); ++i)
        EXPECT_EQ(statuses[i], kPhysicsTriggerStay) << i;
    EXPECT_LT(ball->GetGlobalPose().position.y, -1.0f) << "a trigger does not stop the ball";
    // A step of no time reports nothing, not even a stay.
    ball->SetGlobalPose(PhysicsPose {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)});
    ball->SetLinearVelocity(Vector3f(0, 0, 0));
    // The ball enters the trigger again in this step, and the clear below drops that report. The
    // last step of the test must then say stay, not enter: the step of no time has not forgotten
    // the overlap.
    Step();
    recorder.triggers.clear();
    Step(0.0f);
    EXPECT_TRUE(recorder.triggers.empty());
    Step();
    ASSERT_EQ(recorder.triggers.size(), 1u);
    EXPECT_EQ(recorder.triggers[0].status, kPhysicsTriggerStay);
    EXPECT_TRUE(recorder.contacts.empty()) << "and reports no contact";
}

TEST_F(KitReportsTest, AJointBrokenByAnImpulseIsReportedOnce)
{
    struct Case
    {
        const char* name;
        bool release;
        int jointsAfter;
    };
    // The flag is what the recorder answers to the break, the number the joints that are then left
    // in the scene.
    const Case cases[] = {{"answered true: the kit releases it", true, 0}, {"answered false: it stays, broken", false, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        recorder.breaks.clear();
        recorder.brokenUserData.clear();
        recorder.releaseBroken = c.release;
        PhysicsActor* ball = Ball(Vector3f(0, 5, 0));
        int tag = 0;
        PhysicsFixedJointDesc desc;
        // Only one actor is named, so the joint ties the ball to the world.
        desc.actors[0] = ball;
        // Holding the ball takes an impulse of 2 * 9.81 * 0.02, about 0.39 per step, well above
        // this limit, so the joint gives way under the weight alone.
        desc.maxImpulse = 0.05f;   // less than a 2 kg body's weight over one step
        desc.userData = &tag;
        PhysicsJoint* joint = scene->CreateFixedJoint(desc);
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(scene->GetJointCount(), 1);
        for (int i = 0; i < 10; ++i)
            Step();
        // Ten steps but a single report: a broken joint that stays in the scene is not reported
        // again.
        ASSERT_EQ(recorder.breaks.size(), 1u);
        EXPECT_GE(recorder.breaks[0], 0.05f);
        EXPECT_EQ(recorder.brokenUserData[0], &tag);
        EXPECT_EQ(scene->GetJointCount(), c.jointsAfter);
        EXPECT_LT(ball->GetGlobalPose().position.y, 5.0f) << "free, it falls";
        // After a true answer the kit has already released the joint and the pointer is dead, so
        // only the joint that was kept may be released here.
        if (c.jointsAfter != 0)
            scene->ReleaseJoint(*joint);
        scene->ReleaseActor(*ball);
    }
    // A joint that holds reports nothing and holds the body.
    recorder.breaks.clear();
    PhysicsActor* held = Ball(Vector3f(0, 5, 0));
    PhysicsFixedJointDesc strong;
    // maxImpulse keeps its default, which the ball's weight does not reach.
    strong.actors[0] = held;
    ASSERT_NE(scene->CreateFixedJoint(strong), nullptr);
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(recorder.breaks.empty());
    EXPECT_NEAR(held->GetGlobalPose().position.y, 5.0f, 0.01f);
    // Released with its actor.
    scene->ReleaseActor(*held);
    EXPECT_EQ(scene->GetJointCount(), 0);
}

// ---- Raycasts ----------------------------------------------------------------------------------

TEST_F(KitReportsTest, ClosestHitsWithTheirFilters)
{
    // Along the ray from the origin the ball's front is at z = 2 - 0.5 = 1.5, the near box's at 5
    // - 1 = 4 and the far box's at 10 - 1 = 9. The distance alone therefore tells which of them
    // was hit.
    PhysicsActor* near = Static(Vector3f(0, 0, 5), Vector3f(1, 1, 1), false, 3);
    PhysicsActor* far = Static(Vector3f(0, 0, 10), Vector3f(1, 1, 1), false, 4);
    PhysicsActor* body = Ball(Vector3f(0, 0, 2));   // dynamic, group 0
    scene->SetGravity(Vector3f(0, 0, 0));
    const PhysicsRay ray {Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
    struct Case
    {
        const char* name;
        int kind;
        // One bit for each shape group: 1u << 4 lets only group 4 through and so skips the ball in
        // group 0 and the near box in group 3.
        uint32_t mask;
        float distance;
        PhysicsActor* expected;
        float at;
    };
    const Case cases[] = {
        {"all shapes: the body first", kPhysicsAllShapes, 0xFFFFFFFFu, 100.0f, body, 1.5f},
        {"static only: the near box", kPhysicsStaticShapes, 0xFFFFFFFFu, 100.0f, near, 4.0f},
        {"mask without group 3: the far box", kPhysicsAllShapes, 1u << 4, 100.0f, far, 9.0f},
        {"too short", kPhysicsAllShapes, 0xFFFFFFFFu, 1.0f, nullptr, 0.0f},
        {"the largest float", kPhysicsAllShapes, 1u << 4, FLT_MAX, far, 9.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsRaycastHit hit;
        const bool found = scene->RaycastClosestShape(ray, c.kind, c.mask, c.distance, hit);
        // The any-hit query takes the same filters, so it has to agree with the closest-hit query
        // on whether there is a hit.
        EXPECT_EQ(scene->RaycastAnyShape(ray, c.kind, c.mask, c.distance), found);
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found)
            continue;
        EXPECT_EQ(&hit.shape->GetActor(), c.expected);
        EXPECT_NEAR(hit.distance, c.at, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.at, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    }
    // Far away, hit with the largest float only.
    Static(Vector3f(0, 1e6f, 0), Vector3f(1, 1, 1));
    PhysicsRaycastHit hit;
    const PhysicsRay up {Vector3f(0, 0, 0), Vector3f(0, 1, 0)};
    EXPECT_FALSE(scene->RaycastClosestShape(up, kPhysicsAllShapes, 0xFFFFFFFFu, 1e5f, hit));
    ASSERT_TRUE(scene->RaycastClosestShape(up, kPhysicsAllShapes, 0xFFFFFFFFu, FLT_MAX, hit));
    // The face towards the ray is at 1e6 - 1. Floats of this size are 0.0625 apart, so the
    // tolerance is wider than for the near hits.
    EXPECT_NEAR(hit.distance, 1e6f - 1.0f, 1.0f);
}

TEST_F(KitReportsTest, RaysThatAreNotNumbersHitNothing)
{
    // The plain ray along +z would hit this box, so a miss below comes from the bad number and not
    // from an empty scene.
    Static(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const PhysicsRay rays[] = {
        {Vector3f(nan, 0, 0), Vector3f(0, 0, 1)},
        {Vector3f(0, 0, -inf), Vector3f(0, 0, 1)},
        {Vector3f(0, 0, 0), Vector3f(0, nan, 1)},
        {Vector3f(0, 0, 0), Vector3f(0, 0, inf)},
    };
    for (const PhysicsRay& ray : rays)
    {
        PhysicsRaycastHit hit;
        EXPECT_FALSE(scene->RaycastClosestShape(ray, kPhysicsAllShapes, 0xFFFFFFFFu, 100.0f, hit));
    }
    PhysicsRaycastHit hit;
    EXPECT_FALSE(scene->RaycastClosestShape({Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, kPhysicsAllShapes, 0xFFFFFFFFu, nan, hit));
    // The scene is new for this test, so the count covers these five queries alone.
    EXPECT_EQ(scene->GetShapeRaycastCount(), 0u) << "no shape was cast against";
    // Four bad rays and one bad distance: each is refused with one error of its own.
    EXPECT_EQ(errors.errors.size(), 5u);
}

// A triangle mesh hit names its face and the point's barycentric coordinates in it.
TEST_F(KitReportsTest, TriangleHitsNameTheirFace)
{
    // The corners of a 4 by 4 square at y = 0, split along the diagonal between points 1 and 2.
    // Both triangles are wound so that their normals point up, towards the rays.
    const std::vector<Vector3f> points = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}, {4, 0, 4}};
    const std::vector<uint32_t> triangles = {0, 2, 1, 1, 2, 3};
    PhysicsTriangleMeshDesc desc;
    desc.numVertices = 4;
    desc.numTriangles = 2;
    desc.pointStrideBytes = sizeof(Vector3f);
    desc.triangleStrideBytes = 3 * sizeof(uint32_t);
    desc.points = points.data();
    desc.triangles = triangles.data();
    MemoryStream cooked;
    ASSERT_TRUE(PhysicsCookTriangleMesh(desc, cooked));
    PhysicsSDK sdk;
    PhysicsTriangleMesh* mesh = sdk.CreateTriangleMesh(cooked);
    ASSERT_NE(mesh, nullptr);
    PhysicsActorDesc actorDesc;
    actorDesc.pose.position = Vector3f(10, 0, 0);
    PhysicsActor* ground = scene->CreateActor(actorDesc);
    PhysicsShapeDesc shape;
    shape.type = kPhysicsShapeTriangleMesh;
    shape.triangleMesh = mesh;
    ASSERT_NE(ground->CreateShape(shape), nullptr);

    struct Case
    {
        float x, z;
        int face;
        float u, v;
    };
    // Face 0 is (0, 2, 1): point = (1-u-v) p0 + u p2 + v p1; face 1 is (1, 2, 3).
    const Case cases[] = {{1.0f, 1.0f, 0, 0.25f, 0.25f}, {3.0f, 0.5f, 0, 0.125f, 0.75f}, {3.0f, 3.0f, 1, 0.25f, 0.5f}};
    // On face 0 the formula gives z = 4u and x = 4v, so (3, 0.5) has u = 0.125 and v = 0.75. On
    // face 1 it is (1-u-v) p1 + u p2 + v p3, so x = 4(1-u) and z = 4(u+v): (3, 3) has u = 0.25 and
    // v = 0.5.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        PhysicsRaycastHit hit;
        // The mesh's actor stands at x = 10, so 10 is added to reach the mesh's own x. The ray
        // starts 5 above the plane, which is the distance expected.
        ASSERT_TRUE(scene->RaycastClosestShape({Vector3f(10 + c.x, 5, c.z), Vector3f(0, -1, 0)}, kPhysicsAllShapes, 0xFFFFFFFFu, 10.0f, hit));
        EXPECT_EQ(hit.faceID, c.face);
        EXPECT_NEAR(hit.u, c.u, 1e-3f);
        EXPECT_NEAR(hit.v, c.v, 1e-3f);
        EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    }
    // The ground's shape uses the mesh, so the actor is released before the mesh.
    scene->ReleaseActor(*ground);
    sdk.ReleaseTriangleMesh(*mesh);
}

TEST_F(KitReportsTest, ShapesInABoxUpToTheCapacity)
{
    // The centres are 3 apart and the boxes 2 wide, which leaves gaps of 1 between them. Odd and
    // even boxes alternate between groups 1 and 0, five in each.
    for (int i = 0; i < 10; ++i)
        Static(Vector3f(static_cast<float>(3 * i), 0, 0), Vector3f(1, 1, 1), false, i % 2);
    Static(Vector3f(0, 50, 0), Vector3f(1, 1, 1));
    PhysicsShape* shapes[16];
    const PhysicsBounds box {Vector3f(-1, -1, -1), Vector3f(28, 1, 1)};
    EXPECT_EQ(scene->OverlapAABBShapes(box, kPhysicsAllShapes, 0xFFFFFFFFu, shapes, 16), 10);
    // Ten shapes overlap, but no more are returned than the array has room for, and the result is
    // the capped number.
    EXPECT_EQ(scene->OverlapAABBShapes(box, kPhysicsAllShapes, 0xFFFFFFFFu, shapes, 4), 4);
    EXPECT_EQ(scene->OverlapAABBShapes(box, kPhysicsAllShapes, 1u << 1, shapes, 16), 5);
    EXPECT_EQ(scene->OverlapAABBShapes(box, kPhysicsStaticShapes, 0xFFFFFFFFu, shapes, 16), 10);
    // This box fits in the gap between the first shape, which ends at x = 1, and the second, which
    // begins at x = 2.
    const PhysicsBounds between {Vector3f(1.5f, -1, -1), Vector3f(1.8f, 1, 1)};
    EXPECT_EQ(scene->OverlapAABBShapes(between, kPhysicsAllShapes, 0xFFFFFFFFu, shapes, 16), 0);
}
} // namespace
