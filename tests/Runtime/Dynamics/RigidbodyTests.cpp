// The rigidbody: its settings in the actor, deactivation into the parking scene with its
// velocities kept, the constraints masked to the six freezes on load, the mass of a body with
// only triggers, a kinematic body that follows its Transform and that write-back leaves alone.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/Dynamics/PhysicsTestSupport.h"

#include <cstring>

#include <cmath>

using namespace PhysicsTest;

namespace
{
class RigidbodyTest : public PhysicsFixture
{
};

TEST_F(RigidbodyTest, SettingsReachTheActor)
{
    GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 3.0f, 0.0f));
    Rigidbody& body = AddBody(cube);
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_TRUE(body.IsInMainScene());
    EXPECT_EQ(&body.GetActor()->GetScene(), PhysicsManager::GetMainScene());
    EXPECT_EQ(body.GetActor()->GetUserData(), &body);
    // The Transform's pose became the actor's.
    EXPECT_FLOAT_EQ(body.GetPosition().y, 3.0f);
    body.SetDrag(0.5f);
    body.SetAngularDrag(2.0f);
    body.SetUseGravity(false);
    body.SetConstraints(kPhysicsBodyFreezePositionX | 1 | 128);
    EXPECT_FLOAT_EQ(body.GetActor()->GetLinearDamping(), 0.5f);
    EXPECT_FLOAT_EQ(body.GetActor()->GetAngularDamping(), 2.0f);
    EXPECT_EQ(body.GetActor()->ReadBodyFlags(), kPhysicsBodyDisableGravity | kPhysicsBodyFreezePositionX);
    body.SetIsKinematic(true);
    EXPECT_NE(body.GetActor()->ReadBodyFlags() & kPhysicsBodyKinematic, 0u);
}

TEST_F(RigidbodyTest, DeactivationParksTheActorWithItsVelocities)
{
    GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 3.0f, 0.0f));
    Rigidbody& body = AddBody(cube);
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(1.0f, 2.0f, 3.0f));
    body.GetActor()->SetAngularVelocity(Vector3f(0.0f, 4.0f, 0.0f));
    cube.Deactivate();
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_FALSE(body.IsInMainScene());
    EXPECT_EQ(&body.GetActor()->GetScene(), PhysicsManager::GetParkingScene());
    cube.Activate();
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_TRUE(body.IsInMainScene());
    EXPECT_FLOAT_EQ(body.GetVelocity().x, 1.0f);
    EXPECT_FLOAT_EQ(body.GetVelocity().y, 2.0f);
    EXPECT_FLOAT_EQ(body.GetVelocity().z, 3.0f);
    EXPECT_FLOAT_EQ(body.GetAngularVelocity().y, 4.0f);
    EXPECT_NE(body.GetActor()->ReadBodyFlags() & kPhysicsBodyDisableGravity, 0u);
}

TEST_F(RigidbodyTest, ConstraintsKeepOnlyTheFreezeBitsOnLoad)
{
    const struct
    {
        int stored;
        int loaded;
    } cases[] = {{129, 0}, {126, 126}, {2 | 64 | 1, 2 | 64}, {0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 3.0f, 0.0f));
        Rigidbody& body = AddBody(cube);
        // As read from data ("m_Constraints" is the second to last field), then woken from code.
        dynamic_array<uint8_t> data;
        WriteObjectToVector(body, data, 0);
        std::memcpy(data.data() + data.size() - 8, &c.stored, 4);
        ReadObjectFromVector(body, data, 0);
        ASSERT_EQ(body.GetConstraints(), c.stored);
        body.AfterLoad(kAfterLoadFromCode);
        EXPECT_EQ(body.GetConstraints(), c.loaded);
        EXPECT_EQ(body.GetActor()->ReadBodyFlags() & ~kPhysicsBodyKinematic & ~kPhysicsBodyDisableGravity, static_cast<uint32_t>(c.loaded));
        EXPECT_EQ(body.GetActor()->ReadBodyFlags() & kPhysicsBodyKinematic, 0u);
        DestroyGameObjectHierarchy(cube);
        m_Objects.pop_back();
    }
}

TEST_F(RigidbodyTest, ABodyWithOnlyTriggersKeepsItsMassAndAUnitInertia)
{
    GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 3.0f, 0.0f));
    Rigidbody& body = AddBody(cube);
    BoxCollider& box = AddCollider<BoxCollider>(cube);
    box.SetSize(Vector3f(4.0f, 4.0f, 4.0f));
    body.SetMass(3.0f);
    // Solid: the kit works the inertia out from the box (m (a² + b²) / 12 = 8 for 4-unit sides).
    EXPECT_FLOAT_EQ(body.GetActor()->GetMass(), 3.0f);
    EXPECT_NEAR(body.GetActor()->GetMassSpaceInertiaTensor().x, 8.0f, 0.01f);
    box.SetIsTrigger(true);
    EXPECT_FLOAT_EQ(body.GetActor()->GetMass(), 3.0f);
    const Vector3f inertia = body.GetActor()->GetMassSpaceInertiaTensor();
    EXPECT_FLOAT_EQ(inertia.x, 1.0f);
    EXPECT_FLOAT_EQ(inertia.y, 1.0f);
    EXPECT_FLOAT_EQ(inertia.z, 1.0f);
}

TEST_F(RigidbodyTest, AKinematicBodyFollowsItsTransformAndWriteBackLeavesIt)
{
    Floor();
    GameObject& pusher = MakeObject("Pusher", Vector3f(-3.0f, 0.5f, 0.0f));
    Rigidbody& kinematic = AddBody(pusher);
    kinematic.SetIsKinematic(true);
    AddCollider<BoxCollider>(pusher);
    GameObject& box = MakeObject("Box", Vector3f(0.0f, 0.5f, 0.0f));
    AddBody(box);
    AddCollider<BoxCollider>(box);
    Transform& transform = *pusher.QueryComponent<Transform>();
    for (int i = 0; i < 100; ++i)
    {
        transform.SetPosition(Vector3f(-3.0f + 0.04f * i, 0.5f, 0.0f));
        Steps(1);
        // The Transform stays where it was put.
        EXPECT_FLOAT_EQ(PositionOf(pusher).x, -3.0f + 0.04f * i);
    }
    EXPECT_TRUE(kinematic.IsMovedByTransform());
    // The actor followed, and pushed the box along.
    EXPECT_NEAR(kinematic.GetPosition().x, -3.0f + 0.04f * 99, 1e-4f);
    EXPECT_GT(PositionOf(box).x, 1.0f);
}

TEST_F(RigidbodyTest, AMovedDynamicBodyIsTeleported)
{
    GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 3.0f, 0.0f));
    Rigidbody& body = AddBody(cube);
    cube.QueryComponent<Transform>()->SetPosition(Vector3f(5.0f, 6.0f, 7.0f));
    EXPECT_FLOAT_EQ(body.GetPosition().x, 5.0f);
    EXPECT_FLOAT_EQ(body.GetPosition().y, 6.0f);
    EXPECT_FLOAT_EQ(body.GetPosition().z, 7.0f);
}
} // namespace

namespace
{
// The animator's root motion on a body, sent as the animator sends it: x and z of the velocity
// become the animated motion's in the body's frame, y blends the body's own with the animated one
// by the gravity weight, the rotation becomes the record's, and the record is marked used. A
// record already used changes nothing.
TEST_F(RigidbodyTest, RootMotionDrivesTheBodysVelocityInItsOwnFrame)
{
    const float inverseDelta = GetTimeManager().GetInvDeltaTime();
    ASSERT_GT(inverseDelta, 0.0f);
    const float half = std::sqrt(0.5f);
    struct Case
    {
        const char* name;
        Quaternionf bodyRotation;
        Vector3f velocity;
        Vector3f delta;
        float weight;
        uint8_t handled;
        Vector3f expected;   // in world space, before the step
    };
    const Case cases[] = {
        // Upright: x and z animated, y = 0.25 × -2 + 0.75 × 0.4 × inverse delta.
        {"upright", Quaternionf::identity, Vector3f(5.0f, -2.0f, 7.0f), Vector3f(0.1f, 0.4f, 0.2f), 0.25f, 0,
         Vector3f(0.1f * inverseDelta, 0.25f * -2.0f + 0.75f * 0.4f * inverseDelta, 0.2f * inverseDelta)},
        // Turned 90° about x: the body's y is the world's z, its z the world's -y.
        {"on its side", Quaternionf(half, 0.0f, 0.0f, half), Vector3f(5.0f, -2.0f, 7.0f), Vector3f(0.1f, 0.4f, 0.2f), 1.0f, 0,
         Vector3f(0.1f * inverseDelta, 0.4f * inverseDelta, 7.0f)},
        {"already used", Quaternionf::identity, Vector3f(5.0f, -2.0f, 7.0f), Vector3f(0.1f, 0.4f, 0.2f), 0.25f, 1,
         Vector3f(5.0f, -2.0f, 7.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& walker = MakeObject("Walker", Vector3f(0.0f, 3.0f, 0.0f));
        walker.QueryComponent<Transform>()->SetRotation(c.bodyRotation);
        Rigidbody& body = AddBody(walker);
        body.SetVelocity(c.velocity);
        AnimatorMoveRecord record;
        record.deltaPosition = c.delta;
        record.rotation = Quaternionf(0.0f, half, 0.0f, half);
        record.gravityWeight = c.weight;
        record.handled = c.handled;
        MessageData data;
        data.parameterClass = kAnimatorMoveMessageParameter;
        data.data = reinterpret_cast<intptr_t>(&record);
        walker.SendMessageToComponents(kOnAnimatorMoveBuiltin, data);
        EXPECT_EQ(record.handled, 1);
        const Vector3f velocity = body.GetVelocity();
        EXPECT_NEAR(velocity.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(velocity.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(velocity.z, c.expected.z, 1e-4f);
        const Quaternionf rotation = body.GetRotation();
        const Quaternionf expectedRotation = c.handled != 0 ? c.bodyRotation : record.rotation;
        EXPECT_NEAR(std::fabs(Dot(rotation, expectedRotation)), 1.0f, 1e-4f);
    }
}
}

namespace
{
// Root motion with a gravity weight of 0 takes gravity off the body for the step: the force it
// adds cancels gravity, so the animated vertical velocity survives the step. A body without
// gravity gets no force.
TEST_F(RigidbodyTest, RootMotionScalesGravityDownByItsWeight)
{
    const struct
    {
        bool useGravity;
        float weight;
        float expectedDrop;   // of the vertical velocity over one step
    } cases[] = {{true, 0.0f, 0.0f}, {true, 1.0f, 9.81f * 0.02f}, {true, 0.5f, 0.5f * 9.81f * 0.02f}, {false, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.weight);
        GameObject& walker = MakeObject("Walker", Vector3f(0.0f, 30.0f, 0.0f));
        Rigidbody& body = AddBody(walker);
        body.SetUseGravity(c.useGravity);
        body.SetVelocity(Vector3f(0.0f, 1.0f, 0.0f));
        AnimatorMoveRecord record;
        record.deltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
        record.rotation = Quaternionf::identity;
        record.gravityWeight = c.weight;
        record.handled = 0;
        body.OnAnimatorMove(record);
        const float before = body.GetVelocity().y;
        Steps(1);
        EXPECT_NEAR(before - body.GetVelocity().y, c.expectedDrop, 1e-3f);
        body.SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
        body.SetUseGravity(false);
    }
}
}
