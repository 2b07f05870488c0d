// A collision record dispatched to a pair of scripted bodies: each script's Collision names the
// other body, with the relative velocity negated for side A and as stored for side B, and its
// contacts seen from the receiver.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/CollisionMessageConverter.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Feeds hand-made collision records to a physics manager and compares what the scripts on two
// bodies report. SetUp builds Ball (side A) and Crate (side B), both with a rigidbody, a box
// collider and the same test script. A test queues a record, calls ProcessCollisions to deliver
// it, and reads the scripts' text through Log. No simulation step runs, so the contacts come from
// the records alone.
class CollisionMessageTest : public EngineCallTest
{
protected:
    void SetUp() override
    {
        EngineCallTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // tested here before anything is built on it.
        if (HasFatalFailure())
            return;
        // Engine messages reach scripts through the inherited handler tables.
        InheritMessageHandlersOnce();
        manager = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID(PhysicsManager), 0, kMemBaseObject, kCreateObjectDefault));
        script = MonoScript::CreateForClass(GetTestClass("CollisionReceiver"));
        Body("Ball", Vector3f(-100, 50, 0), a, colliderA, bodyA);
        Body("Crate", Vector3f(100, 50, 0), b, colliderB, bodyB);
        // The returned text is dropped: the call is made so that lines from before the test do not
        // turn up in the logs compared later.
        InvokeTestStatic("CollisionProbe", "TakeLog", nullptr, 0);
    }
    void TearDown() override
    {
        // Tears down in the reverse of the set-up order: the objects, then the script their
        // components use, then the manager. The null checks cover a SetUp that stopped early.
        for (GameObject* object : {a, b})
            if (object != nullptr)
                DestroyGameObjectHierarchy(*object);
        if (script != nullptr)
            DeleteObjectWithLabel(script);
        if (manager != nullptr)
            DeleteObjectWithLabel(manager);
        EngineCallTest::TearDown();
    }
    // Hands its results back through references to the fixture's pointers. A failed ASSERT leaves
    // just this function, and SetUp goes on; `object` is assigned first, so TearDown can still
    // destroy a half-built body.
    void Body(const char* name, const Vector3f& position, GameObject*& object, Collider*& collider, Rigidbody*& body)
    {
        object = &CreateGameObject(name, "Transform", nullptr);
        object->QueryComponent<Transform>()->SetPosition(position);
        std::string error;
        body = static_cast<Rigidbody*>(AddComponentChecked(*object, ClassID(Rigidbody), nullptr, &error));
        ASSERT_NE(body, nullptr) << error;
        // The collider is built by hand instead of through AddComponentChecked, so it needs its
        // instance ID assigned before it joins the game object.
        BoxCollider* box = new (MIREL_MALLOC(kMemBaseObject, sizeof(BoxCollider))) BoxCollider(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(box);
        object->AddComponentInternal(box);
        collider = box;
        ASSERT_NE(AddComponentChecked(*object, ClassID(MonoBehaviour), script, &error), nullptr) << error;
    }
    std::string Log()
    {
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(InvokeTestStatic("CollisionProbe", "TakeLog", nullptr, 0)));
    }

    PhysicsManager* manager = nullptr;
    MonoScript* script = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    Collider* colliderA = nullptr;
    Collider* colliderB = nullptr;
    Rigidbody* bodyA = nullptr;
    Rigidbody* bodyB = nullptr;
};

TEST_F(CollisionMessageTest, EachSideSeesTheOtherBody)
{
    CollisionRecord record;
    record.events = kPhysicsContactStartTouch;
    record.rigidbodies[0] = bodyA;
    record.rigidbodies[1] = bodyB;
    record.colliders[0] = colliderA;
    record.colliders[1] = colliderB;
    record.relativeVelocity = Vector3f(1, -2, 3);   // A's minus B's
    // The collider pair is in the same order as the record's sides, A then B.
    record.contacts.push_back(ContactPointRecord {{colliderA, colliderB}, Vector3f(0, 0, 0), Vector3f(0, 1, 0)});
    // Fails here, with a clear cause, if the script's handler did not reach the game object.
    // Otherwise the only symptom would be an empty log.
    ASSERT_TRUE(a->WillHandleMessage(kOnCollisionEnter));
    manager->GetCollisionQueue().push_back(record);
    manager->ProcessCollisions();
    EXPECT_EQ(raised, "");
    // The two flips are on opposite sides. Ball, side A, gets the velocity (1, -2, 3) negated and
    // the normal (0, 1, 0) as stored, n=1; Crate, side B, gets the velocity as stored and the
    // normal reversed, n=-1. The comparison also fixes the order, Ball before Crate.
    EXPECT_EQ(Log(),
              "Ball hears Crate body=Crate collider=Crate v=-1,2,-3 this=Ball other=Crate n=1;"
              "Crate hears Ball body=Ball collider=Ball v=1,-2,3 this=Crate other=Ball n=-1;");
}

TEST_F(CollisionMessageTest, TheScriptAPIInstallsTheConverterAndAMessageWithoutOneSaysSo)
{
    // Registering the script API's calls installed the conversion the messages use.
    const CollisionMessageConverter installed = GetCollisionMessageConverter();
    ASSERT_NE(installed, nullptr);

    CollisionRecord record;
    record.events = kPhysicsContactStartTouch;
    record.rigidbodies[0] = bodyA;
    record.rigidbodies[1] = bodyB;
    record.colliders[0] = colliderA;
    record.colliders[1] = colliderB;
    record.contacts.push_back(ContactPointRecord {{colliderA, colliderB}, Vector3f(0, 0, 0), Vector3f(0, 1, 0)});
    // The converter is shared beyond this fixture and must be put back below. Keep to EXPECT until
    // then: a failing ASSERT would return early and leave later tests without a converter.
    SetCollisionMessageConverter(nullptr);
    {
        LogCapture capture;
        manager->GetCollisionQueue().push_back(record);
        manager->ProcessCollisions();
        // Two complaints, one for the message to each of the two scripts.
        EXPECT_EQ(capture.CountContaining("A collision message has no converter to a managed Collision"), 2u);
    }
    SetCollisionMessageConverter(installed);
    // Neither script heard a collision it could read.
    EXPECT_EQ(Log(), "");
}
} // namespace
