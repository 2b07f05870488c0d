// The fixed step and what follows it: free fall at the fixed delta, landing and sleeping, pose
// write-back parent before child, depth lists (63 and more share the last, with an error), the
// interpolation between the last two poses (t clamped to 0..1), a teleported body left alone
// until the next step, extrapolation without spin, a sleeping body's Transform untouched, and a
// body at rest that falls asleep, stays asleep through the write-back and wakes when its
// Transform is really moved or a force pushes it.
#include "tests/Runtime/Dynamics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <cmath>

using namespace PhysicsTest;

namespace
{
class PhysicsStepTest : public PhysicsFixture
{
};

TEST_F(PhysicsStepTest, ABodyFallsAtTheFixedStepAndRestsOnTheFloor)
{
    Floor();
    GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 5.0f, 0.0f));
    AddBody(cube);
    AddCollider<BoxCollider>(cube);
    const float dt = 0.02f, g = 9.81f;
    float velocity = 0.0f, height = 5.0f;
    bool landed = false;
    for (int step = 1; step <= 200; ++step)
    {
        Steps(1);
        const float y = PositionOf(cube).y;
        velocity -= g * dt;
        height += velocity * dt;
        if (!landed && height > 0.5f + 0.05f)
        {
            // Semi-implicit Euler at dt, within one step's drift of the closed form.
            const float t = step * dt;
            EXPECT_NEAR(y, height, 1e-3f) << "step " << step;
            EXPECT_NEAR(y, 5.0f - 0.5f * g * t * t, g * t * dt) << "step " << step;
        }
        else
            landed = true;
    }
    EXPECT_TRUE(landed);
    EXPECT_NEAR(PositionOf(cube).y, 0.5f, 0.04f);
    EXPECT_TRUE(cube.QueryComponent<Rigidbody>()->IsSleeping());
}

TEST_F(PhysicsStepTest, AChildBodyGetsItsPoseAfterItsParent)
{
    GameObject& parent = MakeObject("Parent", Vector3f(0.0f, 10.0f, 0.0f));
    Rigidbody& parentBody = AddBody(parent);
    GameObject& child = MakeObject("Child", Vector3f(3.0f, 12.0f, 0.0f), &parent);
    Rigidbody& childBody = AddBody(child);
    // The child is pushed sideways, the parent falls faster: written in the wrong order the
    // parent's write would carry the child away from its actor's pose.
    childBody.SetUseGravity(false);
    childBody.SetVelocity(Vector3f(1.0f, 0.0f, 0.0f));
    parentBody.SetVelocity(Vector3f(0.0f, -5.0f, 0.0f));
    for (int i = 0; i < 10; ++i)
    {
        Steps(1);
        const Vector3f expected = childBody.GetPosition();
        const Vector3f actual = PositionOf(child);
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(PositionOf(parent).y, parentBody.GetPosition().y, 1e-4f);
    }
}

TEST_F(PhysicsStepTest, DepthsOf63AndMoreShareTheLastListWithAnError)
{
    struct Case
    {
        int depth;
        int list;
        bool logged;
    };
    const Case cases[] = {{0, 0, false}, {5, 5, false}, {62, 62, false}, {63, 63, true}, {70, 63, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.depth);
        GameObject* top = &MakeObject("Top", Vector3f(0.0f, 0.0f, 0.0f));
        GameObject* at = top;
        for (int d = 0; d < c.depth; ++d)
            at = &MakeObject("Link", Vector3f(0.0f, 0.0f, 0.0f), at);
        LogCapture log;
        Rigidbody& body = AddBody(*at);
        // Once per relinking (adding the body may link it more than once).
        EXPECT_EQ(log.CountContaining("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange") != 0, c.logged);
        List<RigidbodyDepthLink>& list = Manager().GetDepthList(c.list);
        bool found = false;
        for (RigidbodyDepthLink& link : list)
            found = found || link.body == &body;
        EXPECT_TRUE(found);
        DestroyGameObjectHierarchy(*top);
        m_Objects.pop_back();
    }
}

TEST_F(PhysicsStepTest, InterpolationClampsTAndSkipsTeleportedAndSleepingBodies)
{
    TimeManager& time = GetTimeManager();
    GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 100.0f, 0.0f));
    Rigidbody& body = AddBody(cube);
    body.SetInterpolation(1);
    ASSERT_NE(body.GetInterpolationNode(), nullptr);
    EXPECT_EQ(body.GetInterpolationNode()->teleported, 1);
    Steps(3);
    const float previous = body.GetInterpolationNode()->previousPosition.y;
    const float current = body.GetPosition().y;
    ASSERT_LT(current, previous);
    struct Case
    {
        const char* name;
        double frameMinusFixed;   // seconds after the last fixed step
        float expectedY;
    };
    const Case cases[] = {
        {"half a step", 0.01, 0.5f * (previous + current)},
        {"t above 1", 0.05, current},
        {"t below 0", -0.03, previous},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        time.SetTime(time.GetFixedTime().m_CurFrameTime + c.frameMinusFixed);
        Manager().InterpolateRigidbodies();
        EXPECT_NEAR(PositionOf(cube).y, c.expectedY, 1e-4f);
    }
    // Teleported: its Transform is its own until the next step.
    cube.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 50.0f, 0.0f));
    EXPECT_EQ(body.GetInterpolationNode()->teleported, 1);
    time.SetTime(time.GetFixedTime().m_CurFrameTime + 0.01);
    Manager().InterpolateRigidbodies();
    EXPECT_FLOAT_EQ(PositionOf(cube).y, 50.0f);
    Steps(1);
    EXPECT_EQ(body.GetInterpolationNode()->teleported, 0);
    // Interpolation 0 removes the node; turned on again it is teleported.
    body.SetInterpolation(0);
    EXPECT_EQ(body.GetInterpolationNode(), nullptr);
    body.SetInterpolation(1);
    EXPECT_EQ(body.GetInterpolationNode()->teleported, 1);
}

TEST_F(PhysicsStepTest, ExtrapolationWithoutSpinKeepsTheRotation)
{
    TimeManager& time = GetTimeManager();
    GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 100.0f, 0.0f));
    Rigidbody& body = AddBody(cube);
    body.SetUseGravity(false);
    body.SetInterpolation(2);
    cube.QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.92387953f));
    body.SetVelocity(Vector3f(2.0f, 0.0f, 0.0f));
    Steps(2);
    const Quaternionf rotation = body.GetRotation();
    time.SetTime(time.GetFixedTime().m_CurFrameTime + 0.015);
    Manager().InterpolateRigidbodies();
    EXPECT_NEAR(PositionOf(cube).x, body.GetPosition().x + 2.0f * 0.015f, 1e-4f);
    const Quaternionf shown = cube.QueryComponent<Transform>()->GetRotation();
    EXPECT_NEAR(shown.y, rotation.y, 1e-5f);
    EXPECT_NEAR(shown.w, rotation.w, 1e-5f);
    // With spin the rotation moves on by the step of the spin over those 0.015 s, applied before
    // the body's rotation (a spin about x on a body turned about y: the order shows).
    body.GetActor()->SetAngularVelocity(Vector3f(3.0f, 0.0f, 0.0f));
    Manager().InterpolateRigidbodies();
    const float half = 3.0f * 0.015f * 0.5f;
    const Quaternionf expected = Quaternionf(std::sin(half), 0.0f, 0.0f, std::cos(half)) * rotation;
    const Quaternionf spun = cube.QueryComponent<Transform>()->GetRotation();
    EXPECT_NEAR(spun.x, expected.x, 1e-5f);
    EXPECT_NEAR(spun.y, expected.y, 1e-5f);
    EXPECT_NEAR(spun.z, expected.z, 1e-5f);
    EXPECT_NEAR(spun.w, expected.w, 1e-5f);
}

TEST_F(PhysicsStepTest, ASleepingBodysTransformStays)
{
    Floor();
    GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 0.6f, 0.0f));
    Rigidbody& body = AddBody(cube);
    AddCollider<BoxCollider>(cube);
    body.SetInterpolation(1);
    for (int i = 0; i < 400 && !body.IsSleeping(); ++i)
        Steps(1);
    ASSERT_TRUE(body.IsSleeping());
    // Moved without a message: neither the step, nor the interpolation, nor the reset touches it.
    cube.QueryComponent<Transform>()->SetPositionAndRotationSilently(Vector3f(7.0f, 7.0f, 7.0f), Quaternionf::identity);
    Steps(1);
    Manager().InterpolateRigidbodies();
    Manager().ResetInterpolations();
    EXPECT_FLOAT_EQ(cube.QueryComponent<Transform>()->GetLocalPosition().x, 7.0f);
}

// A box set down on the floor comes to rest and sleeps once it has been still for the kit's sleep
// time (2 s: 100 steps of 0.02 s, after at most a few steps of settling). The write-back of
// further steps leaves it asleep; what disturbs it then must wake it.
TEST_F(PhysicsStepTest, ABodyAtRestSleepsAndOnlyARealMoveOrAForceWakesIt)
{
    enum Disturbance
    {
        kNothing,
        kTransformMoved,
        kForce,
    };
    struct Case
    {
        const char* name;
        Disturbance disturbance;
        bool wakes;
    };
    const Case cases[] = {
        {"left alone", kNothing, false},
        {"Transform moved up", kTransformMoved, true},
        {"pushed by a force", kForce, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& floor = Floor();
        GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 0.5f, 0.0f));
        Rigidbody& body = AddBody(cube);
        AddCollider<BoxCollider>(cube);
        int steps = 0;
        while (steps < 130 && !body.IsSleeping())
        {
            Steps(1);
            ++steps;
        }
        ASSERT_TRUE(body.IsSleeping()) << "still awake after " << steps << " steps";
        EXPECT_GE(steps, 100);
        Steps(50);
        ASSERT_TRUE(body.IsSleeping()) << "the write-back woke it";

        Transform& transform = *cube.QueryComponent<Transform>();
        if (c.disturbance == kTransformMoved)
            transform.SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
        else if (c.disturbance == kForce)
            body.AddForceUnlessKinematic(Vector3f(0.0f, 0.0f, 5.0f), kPhysicsVelocityChange);
        EXPECT_EQ(!body.IsSleeping(), c.wakes);
        const Vector3f before = transform.GetPosition();
        Steps(5);
        const Vector3f after = transform.GetPosition();
        if (c.disturbance == kTransformMoved)
        {
            EXPECT_NEAR(body.GetPosition().y, after.y, 1e-5f) << "the Transform follows the body";
            EXPECT_LT(after.y, before.y - 0.05f) << "it falls from where it was moved";
        }
        else if (c.disturbance == kForce)
            EXPECT_GT(after.z, before.z + 0.1f) << "it slides along the push";
        else
            EXPECT_EQ(after.y, before.y);

        m_Objects.clear();
        DestroyGameObjectHierarchy(cube);
        DestroyGameObjectHierarchy(floor);
    }
}

} // namespace
