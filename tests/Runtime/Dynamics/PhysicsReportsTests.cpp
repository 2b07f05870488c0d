// The step's reports as messages: collision messages to both sides in event order (enter before
// exit for a pair that starts and ends in one step) with the side byte set, the relative
// velocity of a pair whose first actor is static, what each actor group hears, records queued
// during a dispatch handled in the same pass, immediate destruction refused in a handler (a
// delayed one runs after the dispatch), the
// trigger messages of a collider whose rigidbody sits on its parent, broken joints (sent only
// on an active object, destroyed either way), contact points of a deleted shape, controller
// hits only for objects that handle them.
#include "tests/Runtime/Dynamics/PhysicsTestSupport.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Support/LogCapture.h"

#include <string>
#include <vector>

using namespace PhysicsTest;

namespace
{
// Most tests here queue records by hand and dispatch them, which fixes the order of events
// exactly; the others let a real step produce them.
class PhysicsReportsTest : public PhysicsFixture
{
protected:
    // What a receiver heard, as message names in order.
    static std::vector<std::string> HeardBy(const Object& receiver)
    {
        std::vector<std::string> names;
        // The fixture keeps one list for all receivers, in the order of sending. Filtering it by
        // instance ID keeps that order for the one receiver.
        for (const HeardMessage& heard : Heard())
            if (heard.receiverID == receiver.GetInstanceID())
                names.push_back(heard.message);
        return names;
    }
    // Two bodies with listeners and box colliders, far apart (no simulation touches them).
    struct Pair
    {
        GameObject* a;
        GameObject* b;
        Rigidbody* bodyA;
        Rigidbody* bodyB;
        TestComponent* listenerA;
        TestComponent* listenerB;
        BoxCollider* colliderA;
        BoxCollider* colliderB;
    };
    // The two objects are 100 m apart and so never touch. Any collision message between them comes
    // from a record that the test queued itself.
    Pair MakePair()
    {
        Pair pair;
        pair.a = &MakeObject("A", Vector3f(-50, 100, 0));
        pair.b = &MakeObject("B", Vector3f(50, 100, 0));
        pair.bodyA = &AddBody(*pair.a);
        pair.bodyB = &AddBody(*pair.b);
        pair.colliderA = &AddCollider<BoxCollider>(*pair.a);
        pair.colliderB = &AddCollider<BoxCollider>(*pair.b);
        pair.listenerA = &AddListener(*pair.a);
        pair.listenerB = &AddListener(*pair.b);
        return pair;
    }
    // Side 0 is always A and side 1 always B. The events are bit flags, so one record can carry
    // both a start and an end; contacts are left empty.
    CollisionRecord RecordOf(const Pair& pair, uint32_t events)
    {
        CollisionRecord record;
        record.events = events;
        record.rigidbodies[0] = pair.bodyA;
        record.rigidbodies[1] = pair.bodyB;
        record.colliders[0] = pair.colliderA;
        record.colliders[1] = pair.colliderB;
        return record;
    }
};

TEST_F(PhysicsReportsTest, BothSidesHearEachEventInOrder)
{
    Pair pair = MakePair();
    // Started and ended in the same step: enter first.
    Manager().GetCollisionQueue().push_back(RecordOf(pair, kPhysicsContactStartTouch | kPhysicsContactEndTouch));
    Manager().ProcessCollisions();
    EXPECT_TRUE(Manager().GetCollisionQueue().empty());
    // One record with two events, each sent to two sides, makes four messages.
    ASSERT_EQ(Heard().size(), 4u);
    const char* expected[] = {"OnCollisionEnter", "OnCollisionEnter", "OnCollisionExit", "OnCollisionExit"};
    // Both sides hear the enter before either hears the exit: the dispatch goes event by event,
    // and side by side within each.
    const TestComponent* receivers[] = {pair.listenerA, pair.listenerB, pair.listenerA, pair.listenerB};
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Heard()[i].message, expected[i]);
        EXPECT_EQ(Heard()[i].receiverID, receivers[i]->GetInstanceID());
        EXPECT_EQ(Heard()[i].collision.side, i % 2) << "side 0 to A, side 1 to B";
    }
}

TEST_F(PhysicsReportsTest, RecordsQueuedDuringTheDispatchAreHandledInTheSamePass)
{
    Pair pair = MakePair();
    bool queued = false;
    // The handler runs while the queue is being worked through, so what it adds changes the queue
    // under the loop in ProcessCollisions.
    pair.listenerA->onMessage = [&](TestComponent&, int, MessageData&) {
        if (queued)
            return;
        // Set before anything is queued, and needed for an end: the exits below call this handler
        // as well, and each would otherwise add a hundred more.
        queued = true;
        // Many more, so that the queue must grow while the first record is being sent.
        for (int i = 0; i < 100; ++i)
            Manager().GetCollisionQueue().push_back(RecordOf(pair, kPhysicsContactEndTouch));
    };
    Manager().GetCollisionQueue().push_back(RecordOf(pair, kPhysicsContactStartTouch));
    Manager().ProcessCollisions();
    EXPECT_TRUE(Manager().GetCollisionQueue().empty());
    const std::vector<std::string> heardByB = HeardBy(*pair.listenerB);
    // The first enter and the 100 queued exits, all within one call of ProcessCollisions.
    ASSERT_EQ(heardByB.size(), 101u);
    EXPECT_EQ(heardByB.front(), "OnCollisionEnter") << "B still hears the record A's handler was given";
    EXPECT_EQ(heardByB.back(), "OnCollisionExit");
}

TEST_F(PhysicsReportsTest, AComponentDestroyedInAHandlerStaysUntilTheDispatchEnds)
{
    Pair pair = MakePair();
    LogCapture log;
    // The ID is kept apart from the component, because after deletion the pointer could no longer
    // be asked for it.
    const int32_t listenerB = pair.listenerB->GetInstanceID();
    // A is served first, so the attempt comes while B has yet to hear the same event. Deleting B
    // at this point would leave the dispatch with a dead receiver.
    pair.listenerA->onMessage = [&](TestComponent&, int, MessageData&) { DestroyObjectWithChecks(pair.listenerB); };
    Manager().GetCollisionQueue().push_back(RecordOf(pair, kPhysicsContactStartTouch | kPhysicsContactEndTouch));
    Manager().FixedUpdate();   // the step (nothing touches) and the dispatch of the queued record
    EXPECT_TRUE(log.Contains("Destroying components immediately is not permitted during physics trigger/contact"));
    // Looking the component up by ID proves that it still exists without reading through a pointer
    // that might be stale.
    ASSERT_EQ(Object::FindByInstanceID(listenerB), pair.listenerB);
    EXPECT_EQ(HeardBy(*pair.listenerB), (std::vector<std::string> {"OnCollisionEnter", "OnCollisionExit"}));
    EXPECT_FALSE(GetDisableImmediateDestruction()) << "allowed again after the dispatch";

    // Destroy (delayed), as scripts must: the component still hears the rest of the dispatch and
    // goes when the delayed calls run after it.
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID(DelayedCallManager), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(calls, nullptr);
    // The slot is global, so its previous holder is saved here and put back at the end.
    GameManager* previousCalls = FindGameManager(kDelayedCallManagerSlot);
    SetGameManager(kDelayedCallManagerSlot, calls);
    // Drops what the first half recorded, so the next comparison sees just the second dispatch.
    Heard().clear();
    // A hears both the enter and the exit, so destruction of the same component is asked for twice
    // before the delayed calls run.
    pair.listenerA->onMessage = [&](TestComponent&, int, MessageData&) { DestroyObjectDelayed(pair.listenerB, 0.0f); };
    Manager().GetCollisionQueue().push_back(RecordOf(pair, kPhysicsContactStartTouch | kPhysicsContactEndTouch));
    Manager().FixedUpdate();
    EXPECT_EQ(HeardBy(*pair.listenerB), (std::vector<std::string> {"OnCollisionEnter", "OnCollisionExit"}));
    EXPECT_EQ(Object::FindByInstanceID(listenerB), pair.listenerB) << "still there after the dispatch";
    calls->Update(kRunDynamicFrameRate);
    EXPECT_EQ(Object::FindByInstanceID(listenerB), nullptr) << "gone with the delayed calls";
    // The slot is restored before the temporary manager is deleted, so it never points at a
    // deleted object.
    SetGameManager(kDelayedCallManagerSlot, previousCalls);
    DeleteObjectWithLabel(calls);
}

// A cube thrown sideways lands on a static floor (made first: the pair's side A).
TEST_F(PhysicsReportsTest, ALandingCubeHearsTheFloorWithMinusItsOwnVelocity)
{
    // Created before the cube, because the order of creation decides which object is side 0 of the
    // pair.
    GameObject& floor = Floor();
    GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 1.0f, 0.0f));
    Rigidbody& body = AddBody(cube);
    AddCollider<BoxCollider>(cube);
    TestComponent& listener = AddListener(cube, kSupportsCollisionEnterExit);
    // The handler mask given to AddListener decides the actor's group, which in turn decides which
    // contacts are reported.
    ASSERT_EQ(body.GetActor()->GetGroup(), 1);
    body.SetVelocity(Vector3f(3.0f, 0.0f, 0.0f));
    // The contact itself changes the cube's speed, so the velocity is captured inside the handler
    // instead of being compared with the 3 m/s of the throw.
    Vector3f velocityAtMessage;
    listener.onMessage = [&](TestComponent&, int, MessageData&) { velocityAtMessage = body.GetVelocity(); };
    // Steps one at a time and stops at the first message, so that the entry examined is the first
    // touch. The limit of 30 keeps a cube that never lands from hanging the test.
    for (int i = 0; i < 30 && Heard().empty(); ++i)
        Steps(1);
    ASSERT_FALSE(Heard().empty());
    const HeardMessage& enter = Heard()[0];
    EXPECT_EQ(enter.message, "OnCollisionEnter");
    EXPECT_EQ(enter.collision.side, 1) << "the cube is side B";
    // A static collider has no rigidbody, so this side is null and a handler has to identify the
    // floor by its collider.
    EXPECT_EQ(enter.collision.rigidbodies[0], nullptr);
    EXPECT_EQ(enter.collision.colliders[0], floor.QueryComponent<Collider>());
    EXPECT_EQ(enter.collision.rigidbodies[1], &body);
    EXPECT_GT(velocityAtMessage.x, 1.0f) << "still sliding";
    // Side 0 stands still, so the relative velocity is zero minus the cube's: a cube sliding at
    // 2.5 would be reported as -2.5.
    EXPECT_FLOAT_EQ(enter.collision.relativeVelocity.x, -velocityAtMessage.x);
    EXPECT_FLOAT_EQ(enter.collision.relativeVelocity.y, -velocityAtMessage.y);
    ASSERT_FALSE(enter.collision.contacts.empty());
    // Each contact point lists its colliders in the same side order as the record as a whole.
    EXPECT_EQ(enter.collision.contacts[0].colliders[0], floor.QueryComponent<Collider>());
    EXPECT_EQ(enter.collision.contacts[0].colliders[1], cube.QueryComponent<Collider>());
    EXPECT_LT(enter.collision.normalForce.y, 0.0f) << "the floor (side A) is pushed down";
}

// The groups are graded: 0 reports nothing, 1 adds enter and exit, and 2 adds a stay for each step
// of contact.
TEST_F(PhysicsReportsTest, WhatEachActorGroupHears)
{
    struct Case
    {
        const char* name;
        uint32_t mask;
        int group;
        bool enterExit, stay;
    };
    const Case cases[] = {
        {"no handlers: nothing", 0, 0, false, false},
        {"enter or exit handled: enter and exit", kSupportsCollisionEnterExit, 1, true, false},
        {"stay handled: stay too", kSupportsCollisionStay, 2, true, true},
    };
    Floor();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Heard().clear();
        GameObject& cube = MakeObject("Cube", Vector3f(0.0f, 0.6f, 0.0f));
        Rigidbody& body = AddBody(cube);
        AddCollider<BoxCollider>(cube);
        AddListener(cube, c.mask);
        ASSERT_EQ(body.GetActor()->GetGroup(), c.group);
        Steps(40);   // lands within 10 steps, then rests (and falls asleep)
        // Moves the cube far above the floor, which ends the contact without destroying anything;
        // the two steps after it let the end be reported.
        cube.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 50.0f, 0.0f));
        Steps(2);
        int enters = 0, exits = 0, stays = 0;
        for (const HeardMessage& heard : Heard())
        {
            // Each comparison adds 1 when the name matches and 0 otherwise.
            enters += heard.message == "OnCollisionEnter";
            exits += heard.message == "OnCollisionExit";
            stays += heard.message == "OnCollisionStay";
        }
        EXPECT_EQ(enters, c.enterExit ? 1 : 0);
        EXPECT_EQ(exits, c.enterExit ? 1 : 0);
        // At most 10 of the 40 steps are spent falling, which leaves at least 30 in contact. A
        // body that has fallen asleep must go on reporting to reach that number.
        if (c.stay)
            EXPECT_GE(stays, 30) << "every step while touching, asleep or not";
        else
            EXPECT_EQ(stays, 0);
        // The floor serves all the cases, so each cube is removed before the next one lands in its
        // place. The cube was the last object made, hence pop_back.
        DestroyGameObjectHierarchy(cube);
        m_Objects.pop_back();
    }
}

TEST_F(PhysicsReportsTest, TwoBodiesWithoutHandlersQueueNothing)
{
    GameObject& lower = MakeObject("Lower", Vector3f(0.0f, 0.0f, 0.0f));
    // Without gravity the lower body waits where it is until the upper one reaches it.
    AddBody(lower).SetUseGravity(false);
    AddCollider<BoxCollider>(lower);
    GameObject& upper = MakeObject("Upper", Vector3f(0.0f, 1.5f, 0.0f));
    Rigidbody& upperBody = AddBody(upper);
    AddCollider<BoxCollider>(upper);
    size_t queued = 0;
    for (int i = 0; i < 30; ++i)
    {
        // Drives the scene directly instead of using Steps, so the queue can be read after each
        // step before a dispatch empties it.
        PhysicsManager::GetMainScene()->Simulate(0.02f);
        PhysicsManager::GetMainScene()->FetchResults();
        queued += Manager().GetCollisionQueue().size();
        Manager().GetCollisionQueue().clear();
    }
    // The centres start 1.5 m apart and the cubes touch at 1.0. A fall of 0.5 m takes about 0.32
    // s, roughly 16 of the 30 steps of 0.02 s, so the contact falls well inside the loop.
    EXPECT_LT(upperBody.GetPosition().y, 1.2f) << "they met";
    EXPECT_EQ(queued, 0u);
}

// The trigger's own object hears the collider; the body's object (the parent) hears the trigger.
TEST_F(PhysicsReportsTest, ATriggerTouchedByAColliderWhoseRigidbodyIsOnItsParent)
{
    GameObject& zone = MakeObject("Zone", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& trigger = AddCollider<BoxCollider>(zone);
    trigger.SetSize(Vector3f(4.0f, 1.0f, 4.0f));
    // The zone has no rigidbody; the falling body supplies the movement that the trigger reacts
    // to.
    trigger.SetIsTrigger(true);
    TestComponent& zoneListener = AddListener(zone);

    GameObject& parent = MakeObject("Parent", Vector3f(0.0f, 3.0f, 0.0f));
    TestComponent& parentListener = AddListener(parent);
    GameObject& child = MakeObject("Child", Vector3f(0.5f, 3.0f, 0.0f), &parent);
    BoxCollider& childCollider = AddCollider<BoxCollider>(child);
    TestComponent& childListener = AddListener(child);
    // The body is added after the child's collider exists, so the collider has to be moved onto
    // it. The assertion below confirms this before any step is taken.
    AddBody(parent);
    ASSERT_EQ(childCollider.GetRigidbody(), parent.QueryComponent<Rigidbody>());

    Steps(60);   // falls through the zone
    // The zone reaches down to y = -0.5, so below -2 the cube has left it and the exit has been
    // reported.
    ASSERT_LT(PositionOf(parent).y, -2.0f);
    const std::vector<std::string> zoneHeard = HeardBy(zoneListener);
    // An enter and an exit are the minimum; stay messages may lie between them, so only the two
    // ends of the list are checked.
    ASSERT_GE(zoneHeard.size(), 2u);
    EXPECT_EQ(zoneHeard.front(), "OnTriggerEnter");
    EXPECT_EQ(zoneHeard.back(), "OnTriggerExit");
    // The parent hears the same sequence as the zone, although its own object carries no collider.
    EXPECT_EQ(HeardBy(parentListener), zoneHeard);
    EXPECT_TRUE(HeardBy(childListener).empty()) << "the child collider's flag is clear";
    // Each side is given the other's collider: the zone gets the child's, and the parent gets the
    // trigger.
    for (const HeardMessage& heard : Heard())
    {
        if (heard.receiverID == zoneListener.GetInstanceID())
        {
            EXPECT_EQ(heard.parameter, &childCollider);
        }
        if (heard.receiverID == parentListener.GetInstanceID())
        {
            EXPECT_EQ(heard.parameter, &trigger);
        }
    }
}

TEST_F(PhysicsReportsTest, ABrokenJointIsSentOnlyOnAnActiveObjectAndDestroyedEither)
{
    struct Case
    {
        const char* name;
        bool active;
    };
    for (const Case& c : {Case {"active: OnJointBreak, then destroyed", true}, Case {"inactive: nothing sent, destroyed", false}})
    {
        SCOPED_TRACE(c.name);
        Heard().clear();
        GameObject& object = MakeObject("Joint", Vector3f(0.0f, 0.0f, 0.0f));
        TestComponent& other = AddListener(object);
        // A plain test component stands for the joint. The record carries only an instance ID, so
        // the dispatch needs no real joint to find and destroy it.
        TestComponent* joint = NewTestComponent(kListenerClassID);
        object.AddComponentInternal(joint);
        const int32_t jointID = joint->GetInstanceID();
        if (!c.active)
            object.Deactivate(kNormalDeactivate);
        // The impulse is passed on with the message, so the listener must be given exactly 12.5.
        Manager().GetJointBreakQueue().push_back(JointBreakRecord {12.5f, jointID});
        Manager().GetJointBreakQueue().push_back(JointBreakRecord {1.0f, 0});   // no joint object: skipped
        // Recreates the state during a step's dispatch. A broken joint has to be destroyed even
        // while handlers are barred from immediate destruction.
        SetDisableImmediateDestruction(true);
        Manager().ProcessJointBreaks();
        // Global state again, so it is reset before the checks and before the next case creates
        // its objects.
        SetDisableImmediateDestruction(false);
        EXPECT_TRUE(Manager().GetJointBreakQueue().empty());
        EXPECT_EQ(Object::FindByInstanceID(jointID), nullptr);
        if (c.active)
        {
            ASSERT_EQ(HeardBy(other), std::vector<std::string> {"OnJointBreak"});
            EXPECT_EQ(Heard()[0].impulse, 12.5f);
        }
        else
            EXPECT_TRUE(Heard().empty());
    }
}

// A kit joint holding a body breaks under its weight: the step's dispatch sends and destroys.
TEST_F(PhysicsReportsTest, AJointBrokenInTheStepReachesItsObject)
{
    GameObject& object = MakeObject("Hanging", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody& body = AddBody(object);
    AddCollider<BoxCollider>(object);
    TestComponent& listener = AddListener(object);
    TestComponent* joint = NewTestComponent(kListenerClassID);
    object.AddComponentInternal(joint);
    const int32_t jointID = joint->GetInstanceID();
    PhysicsFixedJointDesc desc;
    desc.actors[0] = body.GetActor();
    // Low enough to break at once: holding 1 kg against gravity through a 0.02 s step takes an
    // impulse of about 0.2.
    desc.maxImpulse = 0.05f;
    // The only link from the kit's joint back to the component; the break report needs it to find
    // what to notify and destroy.
    desc.userData = joint;
    ASSERT_NE(PhysicsManager::GetMainScene()->CreateFixedJoint(desc), nullptr);
    Steps(5);
    // The kit's joint must be gone from the scene as well as the component that stood for it.
    EXPECT_EQ(PhysicsManager::GetMainScene()->GetJointCount(), 0);
    EXPECT_EQ(Object::FindByInstanceID(jointID), nullptr);
    const std::vector<std::string> heard = HeardBy(listener);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], "OnJointBreak");
}

TEST_F(PhysicsReportsTest, ContactPointsOfADeletedShapeHaveNoCollider)
{
    GameObject& object = MakeObject("Body", Vector3f(0.0f, 5.0f, 0.0f));
    Rigidbody& body = AddBody(object);
    BoxCollider& collider = AddCollider<BoxCollider>(object);
    // A queue of the test's own, filled by a hand-built contact report, so neither a step nor the
    // manager's dispatch takes part.
    std::deque<CollisionRecord> queue;
    ContactMessage report(queue);
    PhysicsContactPair pair;
    pair.actors[0] = body.GetActor();
    pair.actors[1] = nullptr;
    pair.sumNormalForce = Vector3f(0, 1, 0);
    pair.sumFrictionForce = Vector3f(0, 0, 0);
    // The first shape pair holds one patch with two points and the next a patch with a single
    // point. Flattened, they make three contacts in stream order.
    pair.stream.push_back(PhysicsContactShapePair {{collider.GetShape(), nullptr}, {PhysicsContactPatch {Vector3f(0, 1, 0), {Vector3f(1, 2, 3), Vector3f(4, 5, 6)}}}});
    pair.stream.push_back(PhysicsContactShapePair {{nullptr, nullptr}, {PhysicsContactPatch {Vector3f(1, 0, 0), {Vector3f(7, 8, 9)}}}});
    report.OnContactNotify(pair, kPhysicsContactStartTouch);
    ASSERT_EQ(queue.size(), 1u);
    const CollisionRecord& record = queue[0];
    EXPECT_EQ(record.rigidbodies[0], &body);
    EXPECT_EQ(record.colliders[0], &collider);
    EXPECT_EQ(record.colliders[1], nullptr);
    ASSERT_EQ(record.contacts.size(), 3u);
    // Both points of the first patch keep the live collider. The point whose shapes are null is
    // still recorded, just without colliders, so a handler must allow for null there.
    const Collider* expectedFirst[] = {&collider, &collider, nullptr};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(record.contacts[i].colliders[0], expectedFirst[i]);
        EXPECT_EQ(record.contacts[i].colliders[1], nullptr);
    }
    // The third contact has to take its normal from its own patch, (1, 0, 0), and not from the one
    // before it.
    EXPECT_EQ(record.contacts[2].point.z, 9.0f);
    EXPECT_EQ(record.contacts[2].normal.x, 1.0f) << "the patch's normal";
}

TEST_F(PhysicsReportsTest, AControllerHitIsQueuedOnlyWhenItsObjectHandlesIt)
{
    GameObject& quiet = MakeObject("Quiet", Vector3f(0, 0, 0));
    GameObject& listening = MakeObject("Listening", Vector3f(0, 0, 0));
    TestComponent& listener = AddListener(listening);
    ControllerHitReport report;
    ControllerShapeHit hit {};
    // The kit gives this position in double precision and the record keeps floats; 1.5 is exact in
    // both, so the comparison below can be strict.
    hit.worldPosition[0] = 1.5;
    hit.worldNormal = Vector3f(0, 1, 0);
    hit.length = 2.0f;
    // The controller may be any component. Its game object is what decides, and this one has no
    // listener, so the hit is dropped.
    hit.controller = quiet.QueryComponent<Transform>();
    EXPECT_EQ(report.OnShapeHit(hit), 0);
    EXPECT_TRUE(report.GetRecords().empty());
    // The same hit is reported again with only the controller changed, so the record can be due to
    // nothing but the listening object.
    hit.controller = &listener;
    EXPECT_EQ(report.OnShapeHit(hit), 0);
    ASSERT_EQ(report.GetRecords().size(), 1u);
    EXPECT_EQ(report.GetRecords()[0].point.x, 1.5f);
    EXPECT_EQ(report.GetRecords()[0].motionLength, 2.0f);
    // Both callbacks return 0 whether or not the hit was recorded.
    EXPECT_EQ(report.OnControllerHit(), 0);
}
} // namespace
