/*
 * Sets up a small physics world for each test and records the physics messages sent in it. SetUp
 * fills the manager slots, and a test then builds objects through the fixture's helpers and drives
 * the simulation with Steps. Messages that reach a listener component pass through
 * RecordPhysicsMessage into the list returned by Heard(), which tests read afterwards. That list
 * and the time manager outlive a single test, so SetUp clears the one and sets the fixed delta of
 * the other again. TearDown destroys the remaining objects before the physics manager they were
 * simulated by.
 */
#pragma once
// A physics manager in slot 10 and a time manager in slot 0 for each test, and game objects
// with bodies and colliders made in code.
#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PhysicsTest
{
// A physics message as a listener heard it.
struct HeardMessage
{
    // Kept as an ID, so an entry can still be matched after its receiver is destroyed.
    int32_t receiverID;
    std::string message;
    Object* parameter = nullptr;          // the collider of a trigger message
    float impulse = 0.0f;                 // of OnJointBreak
    CollisionRecord collision;            // of a collision message (side as it was sent)
};

inline std::vector<HeardMessage>& Heard()
{
    // One list for the whole process: the function is inline, so each test source that includes
    // this header gets the same vector.
    static std::vector<HeardMessage> heard;
    return heard;
}

// Listeners: test components of class MeshFilter (no engine handlers of its own) handle the
// physics messages natively and record them, then run their onMessage hook.
constexpr int kListenerClassID = ClassID(MeshFilter);

inline void RecordPhysicsMessage(Object* receiver, int messageID, MessageData& data)
{
    HeardMessage heard;
    heard.receiverID = receiver->GetInstanceID();
    const MessageIdentifier* names[] = {&kOnTriggerEnter, &kOnTriggerExit, &kOnTriggerStay, &kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay, &kOnJointBreak, &kOnControllerColliderHit};
    // A message ID that matches none of these leaves the name empty, but the entry is still
    // recorded.
    for (const MessageIdentifier* name : names)
        if (name->messageID == messageID)
            heard.message = name->messageName;
    // The parameter class given at registration tells how to read the payload. Collision data is
    // copied into the entry; a script object parameter is not recorded, and a trigger's Collider
    // reaches the last branch.
    if (data.parameterClass == kCollisionMessageParameter)
        heard.collision = *data.GetPointer<CollisionRecord>();
    else if (data.parameterClass == kFloatMessageParameter)
        heard.impulse = data.GetFloat();
    else if (data.parameterClass != kScriptObjectMessageParameter)
        heard.parameter = data.GetPointer<Object>();
    // Recorded before the hook runs, so a hook that looks at Heard() finds its own message last.
    Heard().push_back(heard);
    // This cast relies on each receiver of class MeshFilter being a TestComponent, as AddListener
    // makes them; a real MeshFilter must not receive these messages.
    TestComponent& component = static_cast<TestComponent&>(*receiver);
    if (component.onMessage)
        component.onMessage(component, messageID, data);
}

// Before the handlers are inherited (once per process).
inline void RegisterListenersOnce()
{
    // The static's initializer runs on the first call only, so later tests don't register the
    // callbacks again.
    static const bool registered = [] {
        for (const MessageIdentifier* message : {&kOnTriggerEnter, &kOnTriggerExit, &kOnTriggerStay})
            RegisterMessageCallback(kListenerClassID, *message, &RecordPhysicsMessage, ClassID(Collider));
        for (const MessageIdentifier* message : {&kOnCollisionEnter, &kOnCollisionExit, &kOnCollisionStay})
            RegisterMessageCallback(kListenerClassID, *message, &RecordPhysicsMessage, kCollisionMessageParameter);
        RegisterMessageCallback(kListenerClassID, kOnJointBreak, &RecordPhysicsMessage, kFloatMessageParameter);
        RegisterMessageCallback(kListenerClassID, kOnControllerColliderHit, &RecordPhysicsMessage, kScriptObjectMessageParameter);
        return true;
    }();
    (void)registered;
}

class PhysicsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        RegisterListenersOnce();
        InheritMessageHandlersOnce();
        Heard().clear();
        ASSERT_NE(PhysicsManager::GetKit(), nullptr);
        // Created by the first test that finds the slot empty and left there by TearDown, so its
        // clock carries over between tests.
        if (GetTimeManagerPtr() == nullptr)
            SetGameManager(kTimeManagerSlot, static_cast<TimeManager*>(CreateObjectOfClass(ClassID(TimeManager), 0, kMemBaseObject, kCreateObjectDefault)));
        GetTimeManager().SetFixedDeltaTime(0.02f);
        m_Manager = static_cast<PhysicsManager*>(CreateObjectOfClass(ClassID(PhysicsManager), 0, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Manager, nullptr);
        m_Manager->Reset();
        // The slot is filled before AfterLoad, so code that looks the manager up through its slot
        // already finds it.
        SetGameManager(kPhysicsManagerSlot, m_Manager);
        m_Manager->AfterLoad(kAfterLoadFromCode);
    }
    void TearDown() override
    {
        // Newest first, and while the manager is still in its slot, since bodies and colliders go
        // with their objects.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObjectHierarchy(**it);
        m_Objects.clear();
        SetGameManager(kPhysicsManagerSlot, nullptr);
        DeleteObjectWithLabel(m_Manager);
    }

    PhysicsManager& Manager() { return *m_Manager; }

    GameObject& MakeObject(const char* name, const Vector3f& position, GameObject* parent = nullptr)
    {
        GameObject& object = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = *object.QueryComponent<Transform>();
        if (parent != nullptr)
            transform.SetParent(parent->QueryComponent<Transform>());
        // Set after parenting, so the position is in world space for children too: (3, 12, 0)
        // under an unrotated parent at (0, 10, 0) gives a local (3, 2, 0).
        transform.SetPosition(position);
        // Only roots are listed, as children go with their hierarchy. A test that destroys a root
        // itself must also take it off the list, or TearDown would destroy it again.
        if (parent == nullptr)
            m_Objects.push_back(&object);
        return object;
    }
    Rigidbody& AddBody(GameObject& object)
    {
        std::string error;
        Component* body = AddComponentChecked(object, ClassID(Rigidbody), nullptr, &error);
        EXPECT_NE(body, nullptr) << error;
        return *static_cast<Rigidbody*>(body);
    }
    template<class T>
    T& AddCollider(GameObject& object)
    {
        // Built directly instead of through AddComponentChecked, so the instance ID has to be
        // assigned here before the object takes the collider.
        T* collider = new (MIREL_MALLOC(kMemBaseObject, sizeof(T))) T(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(collider);
        object.AddComponentInternal(collider);
        return *collider;
    }
    // A static floor whose top is at y = 0.
    GameObject& Floor()
    {
        GameObject& floor = MakeObject("Floor", Vector3f(0.0f, -0.5f, 0.0f));
        // One unit thick around y = -0.5, it spans -1 to 0, so a unit cube rests with its centre
        // at 0.5. It reaches 10 units from the origin along x and z.
        AddCollider<BoxCollider>(floor).SetSize(Vector3f(20.0f, 1.0f, 20.0f));
        return floor;
    }
    // A listener on the object; supportMask selects the actor group of a rigidbody there
    // (kSupportsCollisionEnterExit: 1, kSupportsCollisionStay: 2).
    TestComponent& AddListener(GameObject& object, uint32_t supportMask = 0)
    {
        TestComponent* listener = NewTestComponent(kListenerClassID);
        // Set before attaching, so the mask is in place when the object takes the component.
        listener->supportMask = supportMask;
        object.AddComponentInternal(listener);
        return *listener;
    }
    static Vector3f PositionOf(GameObject& object) { return object.QueryComponent<Transform>()->GetPosition(); }
    // Runs fixed steps back to back with no frame between them: at 0.02 s, 50 steps simulate one
    // second. Tests of interpolation set the frame time and call InterpolateRigidbodies
    // themselves.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Manager().FixedUpdate();
    }

    PhysicsManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Objects;
};
} // namespace PhysicsTest
