// The audio listener: the kit listener's velocity from the last position and the step's inverse
// delta time, orientation, its place in the manager's list (the latest is the active one) and the
// update mode from a rigidbody up the hierarchy.
#include "tests/Runtime/Audio/AudioSourceTestSupport.h"

#include "Runtime/Dynamics/Rigidbody.h"

using namespace AudioSourceTest;

namespace
{
class AudioListenerTest : public AudioFixture
{
};

TEST_F(AudioListenerTest, VelocityIsTheMoveOverTheStep)
{
    // The object starts away from the origin on purpose. The first row expects zero velocity,
    // which holds only if adding the listener already stored x = 2 as the last position; starting
    // from 0 would give 2 × 50 = 100.
    GameObject& object = MakeObject("Ears", Vector3f(2.0f, 0.0f, 0.0f));
    AudioListener& listener = Add<AudioListener>(object);
    EXPECT_EQ(Manager().GetActiveListener(), &listener);
    TimeManager& time = GetTimeManager();
    time.ResetTime();
    // A step needs two times: 1.02 − 1.0 = 0.02 s, whose inverse of 50 is the factor between a
    // row's move and its velocity.
    time.SetTime(1.0);
    time.SetTime(1.02);
    ASSERT_NEAR(time.GetInvDeltaTime(), 50.0f, 0.01f);
    const struct
    {
        const char* name;
        Vector3f move;
        Vector3f velocity;
    } rows[] = {
        {"still", Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)},
        {"one unit along x", Vector3f(1.0f, 0.0f, 0.0f), Vector3f(50.0f, 0.0f, 0.0f)},
        {"one unit down z", Vector3f(0.0f, 0.0f, -1.0f), Vector3f(0.0f, 0.0f, -50.0f)},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Transform& transform = *object.QueryComponent<Transform>();
        // Moves add up, so each row starts where the one before ended: x is 2, 2, 3 and 3 from the
        // start to the last row.
        transform.SetPosition(transform.GetPosition() + row.move);
        Manager().Update();
        const FMOD::Vector& v = KitState().listenerVelocity;
        EXPECT_NEAR(v.x, row.velocity.x, 0.05f);
        EXPECT_NEAR(v.y, row.velocity.y, 0.05f);
        EXPECT_NEAR(v.z, row.velocity.z, 0.05f);
        EXPECT_EQ(listener.GetLastPosition().x, transform.GetPosition().x);
    }
    EXPECT_EQ(listener.GetVelocityUpdateMode(), 2);
    EXPECT_NEAR(KitState().listenerForward.z, 1.0f, 1e-6f);
    EXPECT_NEAR(KitState().listenerUp.y, 1.0f, 1e-6f);
}

TEST_F(AudioListenerTest, TheLatestListenerIsTheActiveOneAndADisabledOneLeaves)
{
    AudioListener& first = Add<AudioListener>(MakeObject("First"));
    AudioListener& second = Add<AudioListener>(MakeObject("Second"));
    EXPECT_EQ(Manager().GetActiveListener(), &second);
    // The newest is disabled first, so the older listener has to take over from it before the list
    // runs empty and the active one becomes null.
    second.SetEnabled(false);
    EXPECT_EQ(Manager().GetActiveListener(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Manager().GetActiveListener(), nullptr);
}

TEST_F(AudioListenerTest, AListenerUnderARigidbodyUpdatesAtTheFixedStep)
{
    GameObject& body = MakeObject("Body");
    // The body sits on the parent, not on the listener's own object, so mode 1 shows that the
    // search climbs; without a body the mode is 2.
    Add<Rigidbody>(body);
    GameObject& head = MakeObject("Head", Vector3f(0.0f, 1.0f, 0.0f), &body);
    AudioListener& listener = Add<AudioListener>(head);
    Manager().Update();
    EXPECT_EQ(listener.GetVelocityUpdateMode(), 1);
}
} // namespace
