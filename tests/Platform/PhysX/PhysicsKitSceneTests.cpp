// The kit's simulation over Bullet: the fixed delta stepped exactly, body flags (gravity off,
// kinematic, the six freezes), the shape-group filter, numbers that are not finite refused
// through the error stream with the actor unchanged, degenerate meshes refused by the cooker,
// cooked meshes as convex and triangle shapes.
#include "Platform/PhysX/PhysicsKit.h"
#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/Dynamics/Stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Keeps the text of each refusal, so a test can check that a bad call was reported exactly once.
class RecordingErrors : public PhysicsErrorStream
{
public:
    void ReportError(int code, const char* message, const char* file, int line) override { errors.push_back(message); }
    void Print(const char* message) override {}
    std::vector<std::string> errors;
};

// Gives each test its own kit and scene, stepped by exactly the time passed to Simulate. No
// listeners are attached and FetchResults is not called: these tests read the actors' state
// directly after Simulate.
class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kit = CreatePhysicsKit(nullptr, &errors);
        ASSERT_NE(kit, nullptr);
        scene = kit->CreateScene();
        scene->SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
        scene->SetTiming(1.0f, 8, 1);
    }
    void TearDown() override { ReleasePhysicsKit(kit); }

    // A dynamic cube of side 1 and 1 kg in the default group. The tests rely on these sizes: its
    // half height of 0.5 fixes where it comes to rest.
    PhysicsActor* Body(const Vector3f& position, uint32_t flags = 0)
    {
        PhysicsBodyDesc body;
        body.mass = 1.0f;
        body.massSpaceInertia = Vector3f(1.0f, 1.0f, 1.0f);
        body.flags = flags;
        PhysicsActorDesc desc;
        desc.pose.position = position;
        desc.body = &body;
        PhysicsActor* actor = scene->CreateActor(desc);
        PhysicsShapeDesc box;
        box.halfExtents = Vector3f(0.5f, 0.5f, 0.5f);
        actor->CreateShape(box);
        return actor;
    }
    // Static, as the description has no body. The box is centred on the origin, so its top is at y
    // = 0.5 and a cube from Body rests with its centre at y = 1.
    PhysicsActor* Floor(int group = 0)
    {
        PhysicsActorDesc desc;
        PhysicsActor* actor = scene->CreateActor(desc);
        PhysicsShapeDesc box;
        box.halfExtents = Vector3f(10.0f, 0.5f, 10.0f);
        box.group = group;
        actor->CreateShape(box);
        return actor;
    }

    RecordingErrors errors;
    PhysicsKit* kit = nullptr;
    PhysicsScene* scene = nullptr;
};

TEST_F(KitTest, TimingMethodOneStepsExactlyTheElapsedTime)
{
    PhysicsActor* body = Body(Vector3f(0.0f, 100.0f, 0.0f));
    // Variable steps: 0.02 and then 0.05, each one step of exactly that length.
    scene->Simulate(0.02f);
    EXPECT_NEAR(body->GetLinearVelocity().y, -9.81f * 0.02f, 1e-5f);
    scene->Simulate(0.05f);
    // Each step updates the velocity first and then moves by the new one. The first step thus
    // falls 9.81 * 0.02 * 0.02 and the second 9.81 * 0.07 * 0.05, which is the sum the position is
    // checked against.
    EXPECT_NEAR(body->GetLinearVelocity().y, -9.81f * 0.07f, 1e-5f);
    // Semi-implicit Euler: y = y0 - g dt^2 (1 + 2 + ... + n) for n equal steps.
    EXPECT_NEAR(body->GetGlobalPose().position.y, 100.0f - 9.81f * (0.02f * 0.02f + 0.07f * 0.05f), 1e-4f);
}

TEST_F(KitTest, BodyFlags)
{
    struct Case
    {
        const char* name;
        uint32_t flags;
        Vector3f push;          // a velocity change before one second of steps
        Vector3f expectedMove;  // per axis: 1 moves, 0 stays
    };
    // The freeze y case leaves gravity on, so the lock has to hold against gravity as well as the
    // push. The x and z cases switch it off, so that y moves by the push alone.
    const Case cases[] = {
        {"gravity off", kPhysicsBodyDisableGravity, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)},
        {"kinematic", kPhysicsBodyKinematic, Vector3f(1.0f, 1.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f)},
        {"freeze x", kPhysicsBodyFreezePositionX | kPhysicsBodyDisableGravity, Vector3f(1.0f, 1.0f, 1.0f), Vector3f(0.0f, 1.0f, 1.0f)},
        {"freeze y", kPhysicsBodyFreezePositionY, Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 0.0f, 1.0f)},
        {"freeze z", kPhysicsBodyFreezePositionZ | kPhysicsBodyDisableGravity, Vector3f(1.0f, 1.0f, 1.0f), Vector3f(1.0f, 1.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsActor* body = Body(Vector3f(0.0f, 50.0f, 0.0f), c.flags);
        EXPECT_EQ(body->ReadBodyFlags(), c.flags);
        // A velocity change does not depend on the mass: 1 unit per second over 50 steps of 0.02 s
        // carries each free axis about 1 unit, far beyond the 0.1 that counts as moved below.
        body->AddForce(c.push, kPhysicsVelocityChange, true);
        for (int i = 0; i < 50; ++i)
            scene->Simulate(0.02f);
        const Vector3f p = body->GetGlobalPose().position;
        EXPECT_EQ(std::fabs(p.x) > 0.1f, c.expectedMove.x != 0.0f) << p.x;
        EXPECT_EQ(std::fabs(p.y - 50.0f) > 0.1f, c.expectedMove.y != 0.0f) << p.y;
        EXPECT_EQ(std::fabs(p.z) > 0.1f, c.expectedMove.z != 0.0f) << p.z;
        scene->ReleaseActor(*body);
    }
}

TEST_F(KitTest, FrozenRotationsStayUnderATorqueImpulse)
{
    PhysicsActor* free = Body(Vector3f(0.0f, 50.0f, 0.0f), kPhysicsBodyDisableGravity);
    // Five units away from the free body, so that the two turning cubes cannot touch.
    PhysicsActor* frozen = Body(Vector3f(5.0f, 50.0f, 0.0f), kPhysicsBodyDisableGravity | kPhysicsBodyFreezeRotationX | kPhysicsBodyFreezeRotationY | kPhysicsBodyFreezeRotationZ);
    free->SetAngularVelocity(Vector3f(1.0f, 2.0f, 3.0f));
    frozen->SetAngularVelocity(Vector3f(1.0f, 2.0f, 3.0f));
    for (int i = 0; i < 10; ++i)
        scene->Simulate(0.02f);
    // w is the cosine of half the angle turned. The speed is sqrt(1 + 4 + 9), about 3.74 rad/s,
    // which turns the body about 0.75 rad in 0.2 s and brings w down to about 0.93.
    EXPECT_LT(free->GetGlobalPose().rotation.w, 0.99f);
    EXPECT_FLOAT_EQ(frozen->GetGlobalPose().rotation.w, 1.0f);
}

TEST_F(KitTest, ABodyLandsOnTheFloorAndSleepsThere)
{
    Floor();
    PhysicsActor* body = Body(Vector3f(0.0f, 3.0f, 0.0f));
    // Ends as soon as the body sleeps; the limit of 400 steps, 8 s of simulated time, keeps a body
    // that never sleeps from looping forever.
    for (int i = 0; i < 400 && !body->IsSleeping(); ++i)
        scene->Simulate(0.02f);
    EXPECT_TRUE(body->IsSleeping());
    // Resting on the floor's top (0.5) with its half height (0.5), within Bullet's margin.
    EXPECT_NEAR(body->GetGlobalPose().position.y, 1.0f, 0.05f);
}

// A sleeping body given a new pose (whole, position or rotation) wakes and falls from there.
TEST_F(KitTest, ASleepingBodyGivenAPoseWakesUp)
{
    struct Case
    {
        const char* name;
        void (*put)(PhysicsActor&);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer. The
    // rotation is 45 degrees about y (sine and cosine of 22.5 degrees), so the turned cube stays
    // flat on the floor.
    const Case cases[] = {
        {"pose", [](PhysicsActor& a) { PhysicsPose p; p.position = Vector3f(0.0f, 4.0f, 0.0f); a.SetGlobalPose(p); }},
        {"position", [](PhysicsActor& a) { a.SetGlobalPosition(Vector3f(0.0f, 4.0f, 0.0f)); }},
        {"rotation", [](PhysicsActor& a) { a.SetGlobalOrientation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f)); }},
    };
    Floor();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Placed right at its resting height, the floor's top at 0.5 plus its own half height, so
        // it can fall asleep without landing first.
        PhysicsActor* body = Body(Vector3f(0.0f, 1.0f, 0.0f));
        for (int i = 0; i < 400 && !body->IsSleeping(); ++i)
            scene->Simulate(0.02f);
        ASSERT_TRUE(body->IsSleeping());
        c.put(*body);
        EXPECT_FALSE(body->IsSleeping());
        const float y = body->GetGlobalPose().position.y;
        for (int i = 0; i < 5; ++i)
            scene->Simulate(0.02f);
        // Only the pose and position cases have lifted the body to y = 4; the turned one still
        // stands on the floor and has nowhere to fall. Five steps drop a lifted body by 9.81 *
        // 0.02 * 0.02 * 15, about 0.059, just past the 0.05 asked for.
        if (y > 2.0f)
        {
            EXPECT_LT(body->GetGlobalPose().position.y, y - 0.05f);
        }
        scene->ReleaseActor(*body);
    }
}

TEST_F(KitTest, GroupsWhosePairIsOffPassThrough)
{
    Floor(5);
    PhysicsActor* body = Body(Vector3f(0.0f, 3.0f, 0.0f));
    scene->SetGroupCollisionFlag(0, 5, false);
    // Set as (0, 5) and read as (5, 0): the flag belongs to the pair, in whichever order its
    // groups are named.
    EXPECT_FALSE(scene->GetGroupCollisionFlag(5, 0));
    for (int i = 0; i < 100; ++i)
        scene->Simulate(0.02f);
    // Two seconds of free fall are almost 20 units, while a body stopped by the floor would stay
    // near y = 1.
    EXPECT_LT(body->GetGlobalPose().position.y, -5.0f);
    // Back on: a new body lands.
    scene->SetGroupCollisionFlag(5, 0, true);
    // The first body is already far below the floor, so the restored flag needs a body that starts
    // above it.
    PhysicsActor* second = Body(Vector3f(0.0f, 3.0f, 0.0f));
    for (int i = 0; i < 100; ++i)
        scene->Simulate(0.02f);
    EXPECT_NEAR(second->GetGlobalPose().position.y, 1.0f, 0.05f);
}

TEST_F(KitTest, NumbersThatAreNotFiniteAreRefusedAndChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::function<void(PhysicsActor&)> call;
        bool kinematic = false;   // the call leaves the body kinematic: it keeps no velocity
    };
    // The calls capture nan and inf by reference, so they need std::function; a plain function
    // pointer cannot hold a capture. Each one changes a single property with a single kind of bad
    // number, apart from the velocity that is NaN on all axes.
    const Case cases[] = {
        {"pose NaN", [&](PhysicsActor& a) { PhysicsPose p; p.position = Vector3f(nan, 0.0f, 0.0f); a.SetGlobalPose(p); }},
        {"rotation infinite", [&](PhysicsActor& a) { PhysicsPose p; p.rotation = Quaternionf(0.0f, inf, 0.0f, 1.0f); a.SetGlobalPose(p); }},
        {"position infinite", [&](PhysicsActor& a) { a.SetGlobalPosition(Vector3f(0.0f, -inf, 0.0f)); }},
        {"velocity NaN", [&](PhysicsActor& a) { a.SetLinearVelocity(Vector3f(nan, nan, nan)); }},
        {"angular velocity infinite", [&](PhysicsActor& a) { a.SetAngularVelocity(Vector3f(inf, 0.0f, 0.0f)); }},
        {"force NaN", [&](PhysicsActor& a) { a.AddForce(Vector3f(0.0f, nan, 0.0f), kPhysicsForce, true); }},
        {"impulse infinite", [&](PhysicsActor& a) { a.AddForce(Vector3f(inf, 0.0f, 0.0f), kPhysicsImpulse, true); }},
        {"mass NaN", [&](PhysicsActor& a) { a.SetMass(nan); }},
        {"mass infinite", [&](PhysicsActor& a) { a.SetMass(inf); }},
        {"kinematic move NaN", [&](PhysicsActor& a) { PhysicsPose p; p.position.x = nan; a.MoveGlobalPose(p); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsActor* body = Body(Vector3f(1.0f, 2.0f, 3.0f));
        body->SetLinearVelocity(Vector3f(0.5f, 0.0f, 0.0f));
        if (c.kinematic)
            body->RaiseBodyFlag(kPhysicsBodyKinematic);
        // Cleared right before the call, so the one error expected below can only come from the
        // call itself.
        errors.errors.clear();
        c.call(*body);
        EXPECT_EQ(errors.errors.size(), 1u);
        const PhysicsPose pose = body->GetGlobalPose();
        // Compared exactly, since no step has run yet: after a refused call the pose must be the
        // very one the body was created with.
        EXPECT_EQ(pose.position.x, 1.0f);
        EXPECT_EQ(pose.position.y, 2.0f);
        EXPECT_EQ(pose.position.z, 3.0f);
        EXPECT_EQ(pose.rotation.w, 1.0f);
        EXPECT_EQ(body->GetMass(), 1.0f);
        scene->Simulate(0.02f);
        // The step ran on good numbers: gravity and the earlier velocity only (a kinematic body
        // stays where it is).
        EXPECT_NEAR(body->GetLinearVelocity().x, c.kinematic ? 0.0f : 0.5f, 1e-5f);
        EXPECT_NEAR(body->GetLinearVelocity().y, c.kinematic ? 0.0f : -9.81f * 0.02f, 1e-4f);
        EXPECT_TRUE(std::isfinite(body->GetGlobalPose().position.y));
        // Each case releases its body, which is also what lets the actor count at the end of the
        // test be 0.
        scene->ReleaseActor(*body);
    }

    // A body description with bad numbers makes no actor.
    PhysicsBodyDesc body;
    body.mass = nan;
    PhysicsActorDesc desc;
    desc.body = &body;
    errors.errors.clear();
    EXPECT_EQ(scene->CreateActor(desc), nullptr);
    EXPECT_EQ(errors.errors.size(), 1u);
    // The refused description must leave nothing behind in the scene, not even an actor without a
    // body.
    EXPECT_EQ(scene->GetActorCount(), 0);
}

// ---- Meshes ------------------------------------------------------------------------------------

// Cooked meshes travel in the physics integration's memory stream.
using VectorStream = MemoryStream;

TEST(PhysicsKitMeshTest, DegenerateMeshesCookToNothing)
{
    const std::vector<Vector3f> square = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    // All on the line x = y = z, so the triangles have no area and the points no width for a hull.
    // The square is flat as well but does span an area, and both cookers take it.
    const std::vector<Vector3f> line = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    const std::vector<uint32_t> twoTriangles = {0, 1, 2, 0, 2, 3};
    // The four points have the indices 0 to 3, so 4 is the first one past the end.
    const std::vector<uint32_t> pastThePoints = {0, 1, 4};
    struct Case
    {
        const char* name;
        const std::vector<Vector3f>* points;
        const std::vector<uint32_t>* triangles;
        bool triangleMeshCooks;
        bool convexCooks;
    };
    const Case cases[] = {
        {"a square", &square, &twoTriangles, true, true},
        {"collinear points", &line, &twoTriangles, false, false},
        {"no triangles", &square, nullptr, false, true},
        {"indices past the points", &square, &pastThePoints, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsTriangleMeshDesc mesh;
        mesh.numVertices = static_cast<uint32_t>(c.points->size());
        mesh.pointStrideBytes = sizeof(Vector3f);
        mesh.points = c.points->data();
        // Three indices make a triangle, so the six of twoTriangles count as 2. A missing list
        // becomes a count of 0 with a null pointer.
        mesh.numTriangles = c.triangles != nullptr ? static_cast<uint32_t>(c.triangles->size() / 3) : 0;
        mesh.triangleStrideBytes = 3 * sizeof(uint32_t);
        mesh.triangles = c.triangles != nullptr ? c.triangles->data() : nullptr;
        VectorStream triangleStream;
        EXPECT_EQ(PhysicsCookTriangleMesh(mesh, triangleStream), c.triangleMeshCooks);
        // The hull is built from the points alone, so missing or bad triangles make no difference
        // to it: the last two cases fail as triangle meshes and still cook as hulls.
        PhysicsConvexMeshDesc convex;
        convex.numVertices = mesh.numVertices;
        convex.pointStrideBytes = mesh.pointStrideBytes;
        convex.points = mesh.points;
        convex.flags = kPhysicsConvexComputeHull;
        VectorStream convexStream;
        EXPECT_EQ(PhysicsCookConvexMesh(convex, convexStream), c.convexCooks);
    }
}

TEST_F(KitTest, CookedMeshesBecomeShapesABodyLandsOn)
{
    // A floor of two triangles (y = 0) cooked, and a cooked cube hull as the falling body.
    const std::vector<Vector3f> floor = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Both triangles are wound so that their normals point up, towards the falling cube.
    const std::vector<uint32_t> triangles = {0, 2, 1, 0, 3, 2};
    PhysicsTriangleMeshDesc mesh;
    mesh.numVertices = 4;
    mesh.pointStrideBytes = sizeof(Vector3f);
    mesh.points = floor.data();
    mesh.numTriangles = 2;
    mesh.triangleStrideBytes = 3 * sizeof(uint32_t);
    mesh.triangles = triangles.data();
    VectorStream meshStream;
    ASSERT_TRUE(PhysicsCookTriangleMesh(mesh, meshStream));
    // The meshes are made by an SDK object of the test's own and then used by shapes in the kit's
    // scene.
    PhysicsSDK sdk;
    PhysicsTriangleMesh* triangleMesh = sdk.CreateTriangleMesh(meshStream);
    ASSERT_NE(triangleMesh, nullptr);

    std::vector<Vector3f> cube;
    // Bits 0, 1 and 2 of i choose the sign of x, y and z, so 0 to 7 give the eight corners. For i
    // = 5, binary 101, the corner is (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        cube.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    PhysicsConvexMeshDesc hull;
    hull.numVertices = 8;
    hull.pointStrideBytes = sizeof(Vector3f);
    hull.points = cube.data();
    hull.flags = kPhysicsConvexComputeHull;
    VectorStream hullStream;
    ASSERT_TRUE(PhysicsCookConvexMesh(hull, hullStream));
    PhysicsConvexMesh* convexMesh = sdk.CreateConvexMesh(hullStream);
    ASSERT_NE(convexMesh, nullptr);

    PhysicsActorDesc floorDesc;
    PhysicsActor* ground = scene->CreateActor(floorDesc);
    PhysicsShapeDesc groundShape;
    groundShape.type = kPhysicsShapeTriangleMesh;
    groundShape.triangleMesh = triangleMesh;
    ASSERT_NE(ground->CreateShape(groundShape), nullptr);

    PhysicsBodyDesc bodyDesc;
    bodyDesc.mass = 1.0f;
    PhysicsActorDesc desc;
    desc.pose.position = Vector3f(0.0f, 2.0f, 0.0f);
    desc.body = &bodyDesc;
    PhysicsActor* body = scene->CreateActor(desc);
    PhysicsShapeDesc hullShape;
    hullShape.type = kPhysicsShapeConvex;
    hullShape.convexMesh = convexMesh;
    ASSERT_NE(body->CreateShape(hullShape), nullptr);
    // The body description sets no inertia, so it is worked out here from the hull. The shape must
    // therefore already be attached, and the call comes before the first step.
    body->UpdateMassFromShapes(0.0f, 1.0f);
    EXPECT_GT(body->GetMassSpaceInertiaTensor().x, 0.0f);
    for (int i = 0; i < 200; ++i)
        scene->Simulate(0.02f);
    // The mesh lies at y = 0, so the cube rests with its centre at its half height. Falling the
    // 1.5 units takes about 0.55 s of the 4 s simulated, which leaves ample time to settle.
    EXPECT_NEAR(body->GetGlobalPose().position.y, 0.5f, 0.05f);
}
} // namespace
