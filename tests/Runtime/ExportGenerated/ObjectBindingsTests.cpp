// The wrapper conversions of the internal calls and the bindings of MirelEngine.Object and
// MirelEngine.MonoBehaviour, called through the runtime as scripts call them.
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>

#include <cstring>
#include <vector>

namespace
{
// Fixture that owns the engine objects the tests create. Objects passed to Keep are deleted in
// TearDown; an object a test destroys itself, such as the "Doomed" ones, is deliberately not
// passed to it.
class ObjectBindingsTest : public EngineCallTest
{
protected:
    void TearDown() override
    {
        for (Object* object : objects)
            if (Object::FindByInstanceID(object->GetInstanceID()) == object)
                DeleteObjectWithLabel(object);
        // The base fixture goes last, so the deletions above run while what it set up is still in
        // place.
        EngineCallTest::TearDown();
    }

    // Returns its argument, so a creation call can be wrapped in place. Registering an object
    // hands its deletion to TearDown.
    template<class T>
    T* Keep(T* object)
    {
        objects.push_back(object);
        return object;
    }

    // A managed object of a MirelEngine class carrying only an instance ID (no cached pointer),
    // as a wrapper of an object that has not been resolved yet.
    MonoObject* WrapperWithID(const char* className, int32_t instanceID)
    {
        // mono_object_new zeroes the fields and runs no constructor, which is what leaves the
        // cached pointer null. Code given this wrapper has to go through the instance ID.
        MonoObject* wrapper = mono_object_new(mono_domain_get(), EngineClass(className));
        // The field is looked up on Object, where it is declared, so className may also name a
        // derived class.
        MonoClassField* field = mono_class_get_field_from_name(EngineClass("Object"), "m_InstanceID");
        // Mono's field offsets for a reference type count from the start of the object, header
        // included, so the offset is added to the wrapper's address without correction.
        std::memcpy(reinterpret_cast<char*>(wrapper) + mono_field_get_offset(field), &instanceID, sizeof(instanceID));
        return wrapper;
    }

    // Destroys the engine object behind a wrapper; the managed wrapper lives on.
    void Destroy(Object* object)
    {
        // The link to the wrapper is cut before the deletion. The tests below rely on the wrapper
        // then behaving as destroyed: equal to null, "null" from ToString, and an exception from
        // get_name.
        object->SetScriptObject(nullptr);
        DeleteObjectWithLabel(object);
    }

    // Builds a script component with no game object: allocate, give it an ID, set its script, then
    // attach a managed instance of the same class. The component and its MonoScript are both kept,
    // so callers delete neither.
    MonoBehaviour* NewScriptComponent(const char* scriptClass)
    {
        void* memory = MallocAlignedWithLabel(sizeof(MonoBehaviour), static_cast<int>(alignof(MonoBehaviour)), kMemBaseObject, 0, __FILE__, __LINE__);
        MonoBehaviour* behaviour = Keep(new (memory) MonoBehaviour(kMemBaseObject, kCreateObjectDefault));
        Object::AssignNewInstanceID(behaviour);
        MonoClass* klass = GetTestClass(scriptClass);
        MonoScript* script = Keep(MonoScript::CreateForClass(klass));
        behaviour->SetScript(script);
        AttachScriptingWrapper(ScriptingObjectNew(klass), behaviour);
        return behaviour;
    }

    // Deleted in the order of insertion. NewScriptComponent keeps the component before its script,
    // so the component goes first.
    std::vector<Object*> objects;
};
}

// A wrapper resolves in one of two ways. A cached pointer is returned as it is, whatever class was
// asked for; without one, the instance ID is looked up, loading the object if needed, and the
// class is checked.
TEST_F(ObjectBindingsTest, WrapperToObjectOfAClass_Edges)
{
    FakePersistentManager persistent;
    GameObject* gameObject = Keep(NewGameObject("Probe"));
    MonoObject* wrapper = GetScriptingWrapper(gameObject);
    ASSERT_NE(wrapper, nullptr);

    // A stored game object and a stored transform, not loaded yet.
    persistent.stored[40002] = ClassID(GameObject);
    // A Transform stored under this ID lets a row ask for a GameObject and get null after the load
    // has succeeded.
    persistent.stored[40004] = ClassID(Transform);

    struct Case
    {
        const char* name;
        MonoObject* wrapper;
        int classID;
        bool found;   // else null, and the OrRaise form raises
    };
    // Compare the rows asking for a Transform: the same game object is returned through its cached
    // pointer but refused through its ID. Asking for EditorExtension by ID succeeds, because the
    // class check accepts a base class.
    const Case cases[] = {
        {"null wrapper", nullptr, ClassID(GameObject), false},
        {"cached pointer of the class", wrapper, ClassID(GameObject), true},
        {"cached pointer used unchanged, without a class check", wrapper, ClassID(Transform), true},
        {"instance ID 0 and no cached pointer", WrapperWithID("Object", 0), ClassID(GameObject), false},
        {"live object by instance ID", WrapperWithID("Object", gameObject->GetInstanceID()), ClassID(GameObject), true},
        {"live object of another class by instance ID", WrapperWithID("Object", gameObject->GetInstanceID()), ClassID(Transform), false},
        {"live object by ID, a base class asked", WrapperWithID("Object", gameObject->GetInstanceID()), ClassID(EditorExtension), true},
        {"persistent object loaded on first use", WrapperWithID("Object", 40002), ClassID(GameObject), true},
        {"persistent object of another class", WrapperWithID("Object", 40004), ClassID(GameObject), false},
        {"no such object", WrapperWithID("Object", 40006), ClassID(GameObject), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Object* object = ScriptingWrapperToClassID(c.wrapper, c.classID);
        EXPECT_EQ(object != nullptr, c.found);
        // A null wrapper has no ID to read and a miss has no object, so identity is compared just
        // for the rows that resolve.
        if (c.wrapper != nullptr && c.found)
        {
            EXPECT_EQ(object->GetInstanceID(), ScriptingWrapperInstanceID(c.wrapper));
        }
    }
    // One read per ID, in table order. ID 0 and the live object's ID cause no read, while 40004 is
    // read although its row ends in null, since its class is checked after loading.
    EXPECT_EQ(persistent.mainThreadReads, (std::vector<int32_t>{40002, 40004, 40006}));
    EXPECT_EQ(ScriptingWrapperTo<GameObject>(wrapper), gameObject);
    // CastTo checks the class of a live object, unlike the cached pointer path above, and passes
    // null through.
    EXPECT_EQ(CastTo<Transform>(gameObject), nullptr);
    EXPECT_EQ(CastTo<GameObject>(gameObject), gameObject);
    EXPECT_EQ(CastTo<GameObject>(nullptr), nullptr);
    for (Object* loaded : persistent.loaded)
        objects.erase(std::remove(objects.begin(), objects.end(), loaded), objects.end());
}

TEST_F(ObjectBindingsTest, CompareBaseObjects_Table)
{
    GameObject* first = Keep(NewGameObject("First"));
    GameObject* second = Keep(NewGameObject("Second"));
    GameObject* doomed = NewGameObject("Doomed");
    MonoObject* firstWrapper = GetScriptingWrapper(first);
    MonoObject* secondWrapper = GetScriptingWrapper(second);
    MonoObject* doomedWrapper = GetScriptingWrapper(doomed);
    // The table holds raw wrapper pointers, so the handle keeps this wrapper alive and at a fixed
    // address once its engine object is gone. It has to be taken before Destroy.
    const ScriptingGCHandle keep = ScriptingGCHandleNewPinned(doomedWrapper);
    Destroy(doomed);
    // A second managed object with the ID of the first game object. Equality therefore cannot come
    // from comparing wrapper addresses.
    MonoObject* alias = WrapperWithID("Object", first->GetInstanceID());

    struct Case
    {
        const char* name;
        MonoObject* lhs;
        MonoObject* rhs;
        bool expected;
    };
    // A destroyed object equals null but not a live object, and two wrappers are equal when they
    // name the same engine object.
    const Case cases[] = {
        {"null and null", nullptr, nullptr, true},
        {"live and null", firstWrapper, nullptr, false},
        {"null and live", nullptr, firstWrapper, false},
        {"destroyed and null", doomedWrapper, nullptr, true},
        {"destroyed and live", doomedWrapper, firstWrapper, false},
        {"two wrappers of one object", firstWrapper, alias, true},
        {"two live objects", firstWrapper, secondWrapper, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The method is static, so there is no self, and reference arguments are passed as the
        // object pointers themselves.
        void* arguments[] = {c.lhs, c.rhs};
        EXPECT_EQ(CallBool("Object", "CompareBaseObjects", nullptr, arguments, 2), c.expected);
        EXPECT_EQ(raised, "");
    }
    ScriptingGCHandleFree(keep);
}

TEST_F(ObjectBindingsTest, ToStringAndName_Table)
{
    GameObject* cube = Keep(NewGameObject("Cube"));
    GameObject* doomed = NewGameObject("Doomed");
    MonoObject* doomedWrapper = GetScriptingWrapper(doomed);
    const ScriptingGCHandle keep = ScriptingGCHandleNewPinned(doomedWrapper);
    Destroy(doomed);
    // Neither component has a game object: each answers its own name.
    MonoBehaviour* script = NewScriptComponent("CoroutineProbe");
    script->SetName("Probe");
    MonoBehaviour* scriptless = NewScriptComponent("CoroutineProbe");
    // The managed instance still has the class CoroutineProbe. The expected " ()" thus shows that
    // the class name in the brackets comes from the script, not from the managed object.
    scriptless->SetScript(nullptr);

    struct Case
    {
        const char* name;
        MonoObject* self;
        const char* toString;
        const char* nameResult;      // "<none>" when it raised
        const char* nameRaised;
    };
    // ToString joins the name and the bracketed class name, so two empty parts give " ()". For a
    // wrapper with no engine object it answers "null", whereas get_name raises.
    const Case cases[] = {
        {"game object", GetScriptingWrapper(cube), "Cube (MirelEngine.GameObject)", "Cube", ""},
        {"destroyed object", doomedWrapper, "null", "<none>", "System.NullReferenceException"},
        {"unbound wrapper", WrapperWithID("Object", 0), "null", "<none>", "System.NullReferenceException"},
        {"script component: its script's full class name", script->GetInstance(), "Probe (MirelTests.CoroutineProbe)", "Probe", ""},
        {"script component without a script or name", scriptless->GetInstance(), " ()", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallString("Object", "ToString", c.self), c.toString);
        // The row before may have ended with an exception, so this also relies on each call
        // starting with an empty `raised`.
        EXPECT_EQ(raised, "");
        EXPECT_EQ(CallString("Object", "get_name", c.self), c.nameResult);
        EXPECT_EQ(raised, c.nameRaised);
    }
    ScriptingGCHandleFree(keep);
}

TEST_F(ObjectBindingsTest, MonoBehaviour_ConstructorAndUseGUILayout)
{
    MonoBehaviour* behaviour = NewScriptComponent("CoroutineProbe");
    // Layout is on from construction, before any script has set it.
    EXPECT_TRUE(behaviour->GetUseGUILayout());
    MonoBoolean off = 0;
    // A value type argument is passed by the address of its value, here a one-byte MonoBoolean.
    void* offArgument[] = {&off};
    Call("MonoBehaviour", "set_useGUILayout", behaviour->GetInstance(), offArgument, 1);
    EXPECT_EQ(raised, "");
    EXPECT_FALSE(behaviour->GetUseGUILayout());
    MonoBoolean on = 1;
    void* onArgument[] = {&on};
    Call("MonoBehaviour", "set_useGUILayout", behaviour->GetInstance(), onArgument, 1);
    EXPECT_TRUE(behaviour->GetUseGUILayout());

    // A wrapper of nothing raises and changes nothing.
    Call("MonoBehaviour", "set_useGUILayout", WrapperWithID("Object", 0), offArgument, 1);
    EXPECT_EQ(raised, "System.NullReferenceException");
    // The failed call passed `off` while the component was on, so a write that reached this
    // component would show here.
    EXPECT_TRUE(behaviour->GetUseGUILayout());

    // The constructor (an internal call) runs for every script instance and does nothing.
    MonoObject* instance = ScriptingObjectNew(GetTestClass("CoroutineProbe"));
    MonoObject* exception = nullptr;
    RunDefaultConstructor(instance, &exception);
    EXPECT_EQ(DescribeManagedException(exception), "");
    // The ID stays 0 because construction creates no engine object; in NewScriptComponent that
    // link is made by AttachScriptingWrapper.
    EXPECT_EQ(ScriptingWrapperInstanceID(instance), 0);
}
