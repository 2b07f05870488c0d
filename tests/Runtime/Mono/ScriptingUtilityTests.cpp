/*
 * Runs the scripting layer's message, component query, tag and class lookup functions against
 * managed probe classes and checks what reaches the scripts. The message tests build game objects,
 * add MessageProbe scripts and label them through Tagged; the probe notes its calls under that
 * label, and MessageLog returns the notes joined by commas. Order of delivery is therefore checked
 * by comparing one string, and the notes add up until ClearLogs empties them. Two native functions
 * are registered with Mono as internal calls so that managed probes can call back into the engine.
 */
#include "Runtime/Mono/ScriptingUtility.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/GameObjects/TagManager.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/Mono/ScriptComponentTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <limits>
#include <string>

namespace
{
using ScriptingUtilityTest = ScriptComponentTest;

// A concrete collider for the component queries (the collider classes of the physics area are
// not built yet). Registered once per process by the fixture below: before the engine's classes
// are set up when its test comes first, after them when another test of the process started the
// engine (the registry then sets the class up at once).
constexpr int kTestColliderClassID = 211;
class TestCollider : public Component
{
public:
    static constexpr int kClassID = kTestColliderClassID;
    TestCollider(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass()
    {
        // Registering under ClassID(Collider) as the base is what lets a query for Collider find
        // this class.
        Object::RegisterClassInfo(kClassID, ClassID(Collider), "TestCollider", sizeof(TestCollider), &ProduceObject<TestCollider>, false);
    }
};

class ComponentQueryTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        // The initializer of a function static runs once per process, so the class ID is not
        // registered again for a second test of this fixture.
        static const bool registered = [] {
            ::RegisterClass(kTestColliderClassID, &TestCollider::RegisterClass, nullptr, nullptr, nullptr);
            return true;
        }();
        (void)registered;
        ScriptComponentTest::SetUp();
    }
};

// The native side of MirelTests.MessageProbe.DestroyOwnGameObject: destroys the component's
// game object at once.
void MessageProbe_DestroyOwnGameObject(MonoObject* component)
{
    Object* native = ScriptingWrapperToObject(component);
    // The cast gives null both for a missing native object and for one that is not a script
    // component; nothing is destroyed then.
    if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(native))
        DestroyObjectWithChecks(behaviour->GetGameObjectPtr());
}

void RegisterDestroyCall()
{
    static const bool registered = [] {
        // Mono resolves an internal call by this name, so the registration has to be in place
        // before managed code first calls the method. The static keeps it to one registration per
        // process.
        mono_add_internal_call("MirelTests.MessageProbe::DestroyOwnGameObject", reinterpret_cast<const void*>(&MessageProbe_DestroyOwnGameObject));
        return true;
    }();
    (void)registered;
}

MonoObject* BoxInt(int32_t value)
{
    // Boxing copies the value into a new managed object, so passing the address of the parameter
    // is enough.
    return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
}
MonoObject* BoxFloat(float value)
{
    return mono_value_box(mono_domain_get(), mono_get_single_class(), &value);
}
MonoObject* BoxDouble(double value)
{
    return mono_value_box(mono_domain_get(), mono_get_double_class(), &value);
}
MonoObject* SystemTypeOf(MonoClass* klass)
{
    // Mono returns its reflection type struct here; it is a managed System.Type object, so it can
    // be passed on as a plain MonoObject.
    return reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
}

// Sets the label that the probe puts before the dot in its notes, as in "a.NoArgs()". Returns its
// argument, null included, so that it can wrap an AddScript call.
MonoBehaviour* Tagged(MonoBehaviour* behaviour, const char* tag)
{
    if (behaviour != nullptr)
        ScriptComponentTest::SetStringField(behaviour->GetInstance(), "tag", tag);
    return behaviour;
}

// Sends one argument per row to a probe method and compares both the noted call and the error log.
// Conversion is chosen by the type the method declares: a boxed int 3 sent to TakeFloat arrives as
// 3.0.
TEST_F(ScriptingUtilityTest, SendMessage_ConvertsTheArgumentByTheParameterType)
{
    enum ArgumentKind { kNone, kInt, kFloat, kDouble, kString };
    struct Case
    {
        const char* name;
        const char* method;
        ArgumentKind kind;
        // Numeric rows keep their number as a double, which is cast to the row's kind just before
        // boxing; string rows use the text field instead.
        double value;
        const char* text;
        const char* expectedLog;   // what the probe noted
        const char* expectedError; // a log entry that must appear; null: none
    };
    // The probe notes floating point arguments in hundredths: 0.5 appears as 50/100 and 5 as
    // 500/100. Rows with an error expect an empty note, since the method must not run at all when
    // its argument does not fit.
    const Case cases[] = {
        {"int to float", "TakeFloat", kInt, 3, nullptr, "a.TakeFloat(300/100)", nullptr},
        {"double to float", "TakeFloat", kDouble, 0.5, nullptr, "a.TakeFloat(50/100)", nullptr},
        {"float to int truncates", "TakeInt", kFloat, 2.75, nullptr, "a.TakeInt(2)", nullptr},
        {"negative double to int truncates towards zero", "TakeInt", kDouble, -2.75, nullptr, "a.TakeInt(-2)", nullptr},
        {"double beyond the int range to its end", "TakeInt", kDouble, 1e20, nullptr, "a.TakeInt(2147483647)", nullptr},
        {"float below the int range to its end", "TakeInt", kFloat, -1e20, nullptr, "a.TakeInt(-2147483648)", nullptr},
        {"NaN to int gives 0", "TakeInt", kDouble, std::numeric_limits<double>::quiet_NaN(), nullptr, "a.TakeInt(0)", nullptr},
        {"int to double", "TakeDouble", kInt, 5, nullptr, "a.TakeDouble(500/100)", nullptr},
        {"float to double", "TakeDouble", kFloat, 0.25, nullptr, "a.TakeDouble(25/100)", nullptr},
        {"same type", "TakeInt", kInt, 41, nullptr, "a.TakeInt(41)", nullptr},
        {"string", "TakeString", kString, 0, "hi", "a.TakeString(hi)", nullptr},
        {"object parameter", "TakeObject", kInt, 7, nullptr, "a.TakeObject(7)", nullptr},
        {"argument to a parameterless method is ignored", "NoArgs", kInt, 1, nullptr, "a.NoArgs()", nullptr},
        // No conversion applies: the reflective call gets it and finds no method to take it.
        {"string to int through InvokeMember", "TakeInt", kString, 0, "12", "", "MissingMethodException"},
        {"too many parameters", "TakeTwo", kInt, 1, nullptr, "",
         "Failed to call function TakeTwo of class MessageProbe\nCalling function TakeTwo with 1 parameter but the function requires 2."},
        {"no argument for a parameter", "TakeInt", kNone, 0, nullptr, "",
         "Failed to call function TakeInt of class MessageProbe\nCalling function TakeInt with no parameters but the function requires 1."},
    };
    GameObject& gameObject = NewGameObject("Receiver");
    Tagged(AddScript(gameObject, "MessageProbe"), "a");
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // Drop the notes of the previous row, as one probe serves the whole table.
        ClearLogs();
        MonoObject* argument = nullptr;
        switch (each.kind)
        {
        case kNone: break;
        case kInt: argument = BoxInt(static_cast<int32_t>(each.value)); break;
        case kFloat: argument = BoxFloat(static_cast<float>(each.value)); break;
        case kDouble: argument = BoxDouble(each.value); break;
        case kString: argument = reinterpret_cast<MonoObject*>(ScriptingStringNew(each.text)); break;
        }
        // Created after the argument, so that it captures the log entries of the send itself.
        LogCapture log;
        // True is expected for the failing rows too: finding a method of that name counts as
        // received, even when the call then fails on its arguments.
        EXPECT_TRUE(SendMessageToGameObject(gameObject, each.method, argument));
        EXPECT_EQ(MessageLog(), each.expectedLog);
        if (each.expectedError != nullptr)
            EXPECT_TRUE(log.Contains(each.expectedError));
        else
            EXPECT_EQ(log.Count(), 0u);
    }
}

// Disabling a script does not take it out of delivery, while deactivating the game object does.
// The result is false when no script received the message, be it for an unknown method name or for
// an inactive object.
TEST_F(ScriptingUtilityTest, SendMessage_ReachesEveryScriptInOrder_DisabledToo_NotInactiveObjects)
{
    GameObject& gameObject = NewGameObject("Receiver");
    Tagged(AddScript(gameObject, "MessageProbe"), "a");
    Tagged(AddScript(gameObject, "MessageProbe"), "b")->SetEnabled(false);
    EXPECT_TRUE(SendMessageToGameObject(gameObject, "NoArgs", nullptr));
    EXPECT_EQ(MessageLog(), "a.NoArgs(),b.NoArgs()");
    EXPECT_FALSE(SendMessageToGameObject(gameObject, "NoSuchMethod", nullptr));

    ClearLogs();
    gameObject.SetActiveRecursively(false);
    EXPECT_FALSE(SendMessageToGameObject(gameObject, "NoArgs", nullptr));
    EXPECT_EQ(MessageLog(), "");
}

// The tree is Root with the children Child and Second, and Grandchild below Child. Upwards starts
// at the given object and follows the parents. Broadcast finishes a whole branch before the next
// sibling, so grandchild is noted before second.
TEST_F(ScriptingUtilityTest, UpwardsGoesToTheParents_BroadcastGoesDownDepthFirst)
{
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child", &root);
    GameObject& grandchild = NewGameObject("Grandchild", &child);
    GameObject& second = NewGameObject("Second", &root);
    Tagged(AddScript(root, "MessageProbe"), "root");
    Tagged(AddScript(child, "MessageProbe"), "child");
    Tagged(AddScript(grandchild, "MessageProbe"), "grandchild");
    Tagged(AddScript(second, "MessageProbe"), "second");

    EXPECT_TRUE(SendMessageUpwards(grandchild, "NoArgs", nullptr));
    EXPECT_EQ(MessageLog(), "grandchild.NoArgs(),child.NoArgs(),root.NoArgs()");
    ClearLogs();
    EXPECT_TRUE(BroadcastMessage(root, "NoArgs", nullptr));
    EXPECT_EQ(MessageLog(), "root.NoArgs(),child.NoArgs(),grandchild.NoArgs(),second.NoArgs()");
}

// The first script destroys the root while the broadcast is still under way. Neither the second
// script on the same object nor the child may be called after that, yet the broadcast reports true
// because one handler did run.
TEST_F(ScriptingUtilityTest, AHandlerThatDestroysItsGameObjectStopsDeliveryAndStillCountsAsReceived)
{
    RegisterDestroyCall();
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child", &root);
    Tagged(AddScript(root, "MessageProbe"), "first");
    Tagged(AddScript(root, "MessageProbe"), "second");
    Tagged(AddScript(child, "MessageProbe"), "child");
    // Taken beforehand because the reference to root must not be used once the handler has
    // destroyed the object; the ID can still be looked up.
    const int32_t rootID = root.GetInstanceID();

    EXPECT_TRUE(BroadcastMessage(root, "Destroy", nullptr));
    EXPECT_EQ(MessageLog(), "first.Destroy()");
    EXPECT_EQ(Object::FindByInstanceID(rootID), nullptr);
}

// Covers messages the engine addresses by index instead of by method name. The argument's class
// must match the handler's parameter, and some messages are held back from disabled components
// while others still reach them.
TEST_F(ScriptingUtilityTest, EngineMessages_ArgumentClassChecked_DisabledComponentsSkipWithheldMessages)
{
    GameObject& gameObject = NewGameObject("Receiver");
    MonoBehaviour* behaviour = Tagged(AddScript(gameObject, "MessageProbe"), "a");
    ASSERT_NE(behaviour, nullptr);
    const int hit = GetMessageHandler().MessageNameToIndex("OnControllerColliderHit");
    const int willRender = GetMessageHandler().MessageNameToIndex("OnWillRenderObject");
    // Both indices are passed to HandleMessage below, so the test stops here if either is
    // negative.
    ASSERT_TRUE(hit >= 0 && willRender >= 0);
    MessageData empty;
    // Empty data is enough for this question: the handler for the hit expects a string, and the
    // answer is still true.
    EXPECT_TRUE(MonoBehaviour::CanHandleMessage(behaviour, hit, empty));
    EXPECT_FALSE(MonoBehaviour::CanHandleMessage(behaviour, GetMessageHandler().MessageNameToIndex("OnBecameVisible"), empty));

    struct Case
    {
        const char* name;
        int message;
        bool useString;     // the argument: a string, else a boxed int
        bool enabled;
        const char* expectedLog;
        const char* expectedError;
    };
    // The probe's hit handler takes a String. A boxed int therefore gives an error and no call,
    // while "box" is noted as a.Hit(box) even with the component disabled. OnWillRenderObject
    // behaves the other way: when disabled it is dropped without an error.
    const Case cases[] = {
        {"matching object", hit, true, true, "a.Hit(box)", nullptr},
        {"object of another class", hit, false, true, "",
         "OnControllerColliderHit couldn't be called because the expected parameter String doesn't match Int32."},
        {"disabled: still sent", hit, true, false, "a.Hit(box)", nullptr},
        {"withheld from disabled components", willRender, true, false, "", nullptr},
        {"withheld message, enabled", willRender, true, true, "a.WillRender", nullptr},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        ClearLogs();
        // Set for every row, since the component is shared and would otherwise keep the state of
        // the row before.
        behaviour->SetEnabled(each.enabled);
        MessageData data;
        data.SetScriptObject(each.useString ? reinterpret_cast<MonoObject*>(ScriptingStringNew("box")) : BoxInt(3));
        LogCapture log;
        MonoBehaviour::HandleMessage(behaviour, each.message, data);
        EXPECT_EQ(MessageLog(), each.expectedLog);
        if (each.expectedError != nullptr)
            EXPECT_TRUE(log.Contains(each.expectedError));
        else
            EXPECT_EQ(log.Count(), 0u);
    }
}

// A handler that returns an enumerator is started as a coroutine by the send itself. Its first
// part runs at once, which is why Counting0 is noted before a frame has passed; the next part
// waits for RunFrame.
TEST_F(ScriptingUtilityTest, AReturnedEnumeratorRunsAsACoroutine)
{
    GameObject& gameObject = NewGameObject("Receiver");
    MonoBehaviour* behaviour = Tagged(AddScript(gameObject, "MessageProbe"), "a");
    EXPECT_TRUE(SendMessageToGameObject(gameObject, "Counting", nullptr));
    EXPECT_EQ(MessageLog(), "a.Counting0");
    EXPECT_TRUE(behaviour->HasActiveCoroutines());
    frames->RunFrame();
    EXPECT_EQ(MessageLog(), "a.Counting0,a.Counting1");
}

// The holder has three components: its transform, a script and a TestCollider. Each row asks by
// managed type and names the native component that should be found, so base classes show which
// component comes first.
TEST_F(ComponentQueryTest, GetComponentByType_TransformExactly_EngineBasesWithTheirSubclasses_ScriptsByClass)
{
    GameObject& gameObject = NewGameObject("Holder");
    MonoBehaviour* script = AddScript(gameObject, "MessageProbe");
    ASSERT_NE(script, nullptr);
    std::string error;
    Component* collider = AddComponentChecked(gameObject, kTestColliderClassID, nullptr, &error);
    ASSERT_NE(collider, nullptr) << error;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // The second argument is the class the result has to derive from; a class outside it gives
    // null.
    MonoClass* transformClass = GetScriptingClassForClassID(ClassID(Transform), common.component);
    ASSERT_NE(transformClass, nullptr);

    struct Case
    {
        const char* name;
        MonoClass* type;
        Object* expected;   // the component whose wrapper is expected; null: none
    };
    Transform* transform = gameObject.QueryComponent<Transform>();
    // Component matches all three, and the transform wins as the first of them. Behaviour skips
    // the transform and finds the script, and Collider finds the TestCollider through its
    // registered base class.
    const Case cases[] = {
        {"Transform", transformClass, transform},
        {"Component finds the first component", common.component, transform},
        {"Behaviour finds the script component", GetScriptingClassForClassID(ClassID(Behaviour), common.component), script},
        {"MonoBehaviour", common.monoBehaviour, script},
        {"the script's class", GetTestClass("MessageProbe"), script},
        {"another script class", GetTestClass("LifecycleProbe"), nullptr},
        {"Collider finds a subclass", common.collider, collider},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // Stops the test before SystemTypeOf hands a null class to Mono.
        ASSERT_NE(each.type, nullptr);
        MonoObject* found = GetComponentOfSystemType(gameObject, SystemTypeOf(each.type));
        if (each.expected == nullptr)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(ScriptingWrapperToObject(found), each.expected);
    }
    EXPECT_EQ(GetComponentOfSystemType(gameObject, nullptr), nullptr);
}

// In these calls, the first two flags set together give an array of the requested class that
// covers the children; both clear give a Component array for the object alone. The last flag
// admits inactive objects.
TEST_F(ScriptingUtilityTest, GetComponentsByType_ObjectFirstThenChildren_InactiveOnlyWhenAsked)
{
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child", &root);
    MonoBehaviour* rootScript = AddScript(root, "MessageProbe");
    MonoBehaviour* childScript = AddScript(child, "MessageProbe");
    MonoObject* type = SystemTypeOf(GetTestClass("MessageProbe"));

    MonoArray* both = GetComponentsOfSystemType(root, type, true, true, false);
    ASSERT_EQ(ScriptingArrayLength(both), 2);
    EXPECT_EQ(mono_array_get(both, MonoObject*, 0), rootScript->GetInstance());
    EXPECT_EQ(mono_array_get(both, MonoObject*, 1), childScript->GetInstance());
    // The element class matters apart from the contents: managed code can cast the array to
    // MessageProbe[] only if it was created with that element type.
    EXPECT_EQ(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(both))), GetTestClass("MessageProbe"));
    MonoArray* asComponents = GetComponentsOfSystemType(root, type, false, false, false);
    ASSERT_EQ(ScriptingArrayLength(asComponents), 1);
    EXPECT_EQ(mono_class_get_element_class(mono_object_get_class(reinterpret_cast<MonoObject*>(asComponents))), manager->GetCommonClasses().component);

    // With the child inactive the same search drops from 2 results to 1, and setting the last flag
    // brings it back to 2.
    child.SetActiveRecursively(false);
    EXPECT_EQ(ScriptingArrayLength(GetComponentsOfSystemType(root, type, true, true, false)), 1);
    EXPECT_EQ(ScriptingArrayLength(GetComponentsOfSystemType(root, type, true, true, true)), 2);
}

// The walks down the hierarchy keep their stack in memory: a chain 250,000 levels deep (linked as
// a load links it; deeper than these walks could recurse on the thread's 8 MB) is broadcast to
// and searched to the bottom.
TEST_F(ScriptingUtilityTest, BroadcastAndGetComponentsInChildrenReachTheBottomOfAQuarterMillionLevels)
{
    constexpr int kDepth = 250000;
    GameObject& root = NewGameObject("Root");
    GameObject* deepest = &root;
    // Starts at 1 because the root is the first level, so the loop creates 249,999 objects.
    for (int i = 1; i < kDepth; ++i)
    {
        GameObject& next = CreateGameObject("Level", "Transform", nullptr);
        Transform* transform = next.QueryComponent<Transform>();
        Transform* father = deepest->QueryComponent<Transform>();
        // The link is stored on both sides, as an entry in the father's child list and as the
        // parent of the new transform. Walks downwards depend on the first, walks upwards on the
        // second.
        LazyObjectReference<Transform> entry;
        entry.SetObject(transform);
        father->GetChildrenInternal().push_back(entry);
        transform->SetParentInternal(father);
        deepest = &next;
    }
    Tagged(AddScript(root, "MessageProbe"), "root");
    MonoBehaviour* deepestScript = Tagged(AddScript(*deepest, "MessageProbe"), "deepest");

    ClearLogs();
    EXPECT_TRUE(BroadcastMessage(root, "NoArgs", nullptr));
    // The levels between have no scripts and leave no notes, so two entries show that the walk
    // went from the top to the very last level.
    EXPECT_EQ(MessageLog(), "root.NoArgs(),deepest.NoArgs()");
    MonoArray* found = GetComponentsOfSystemType(root, SystemTypeOf(GetTestClass("MessageProbe")), true, true, false);
    ASSERT_EQ(ScriptingArrayLength(found), 2);
    EXPECT_EQ(mono_array_get(found, MonoObject*, 1), deepestScript->GetInstance());
}

// A name may be an engine class, a base class of a component or a script class. GameObject is a
// name the engine knows, but it is not a component, so it gives null just as an unknown name does.
TEST_F(ScriptingUtilityTest, GetComponentByName_EngineClassNamesScriptNamesOrNothing)
{
    GameObject& gameObject = NewGameObject("Holder");
    MonoBehaviour* script = AddScript(gameObject, "MessageProbe");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(ScriptingWrapperToObject(GetComponentByName(gameObject, "Transform")), gameObject.QueryComponent<Transform>());
    EXPECT_EQ(GetComponentByName(gameObject, "MessageProbe"), script->GetInstance());
    EXPECT_EQ(GetComponentByName(gameObject, "Behaviour"), script->GetInstance());
    EXPECT_EQ(GetComponentByName(gameObject, "NoSuchThing"), nullptr);
    EXPECT_EQ(GetComponentByName(gameObject, "GameObject"), nullptr);
}

// The native side of MirelTests.TagProbe.TagNumber.
int TagProbe_TagNumber(MonoString* name)
{
    // For an unregistered name a managed exception is raised inside this call instead of a number
    // being returned.
    return TagFromScriptingString(name);
}

TEST_F(ScriptingUtilityTest, TagNames_RegisteredGiveTheirNumber_OthersRaiseMirelException)
{
    // The registration comes before the first Try below, because the managed method needs its
    // native side by then.
    static const bool registered = [] {
        mono_add_internal_call("MirelTests.TagProbe::TagNumber", reinterpret_cast<const void*>(&TagProbe_TagNumber));
        return true;
    }();
    (void)registered;
    RegisterTag(20007, "Probe tag");
    struct Case
    {
        const char* name;
        const char* tag;
        const char* expected;
    };
    const Case cases[] = {
        {"registered", "Probe tag", "20007"},
        {"unregistered", "No such tag", "raised: Tag: No such tag is not defined!"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // A reference argument is passed to Mono as the object pointer itself, not as the address
        // of a variable holding it.
        void* arguments[] = {ScriptingStringNew(each.tag)};
        // Try returns a string in both cases: the tag number as text, here 20007, or "raised: "
        // followed by the exception's message.
        MonoObject* result = InvokeTestStatic("TagProbe", "Try", arguments, 1);
        EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(result)), each.expected);
    }
}

TEST_F(ScriptingUtilityTest, ClassLookupsByEngineClassID)
{
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    EXPECT_EQ(ScriptingClassForClassID(ClassID(MonoBehaviour)), common.monoBehaviour);
    EXPECT_EQ(GetScriptingClassForClassID(ClassID(MonoBehaviour), common.component), common.monoBehaviour);
    // Not a component.
    EXPECT_EQ(GetScriptingClassForClassID(ClassID(TextAsset), common.component), nullptr);
    // The same class passes once the required base is the engine object class, so the null above
    // comes from the base check and not from a missing managed class.
    EXPECT_NE(GetScriptingClassForClassID(ClassID(TextAsset), common.engineObject), nullptr);
    EXPECT_EQ(ScriptingObjectNewOrNull(nullptr), nullptr);
}
}
