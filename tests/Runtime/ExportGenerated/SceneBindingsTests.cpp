// The GameObject, Component and Transform bindings and the managed engine objects over them:
// hierarchies built from compiled managed code (MirelTests.SceneProbe), as scripts build them.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/TagManager.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"
#include "tests/Runtime/ExportGenerated/BindingsProbeTest.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Runs probes written in managed code against native scene objects and compares the one line of
// text a probe answers with an expected line, so one comparison covers many binding calls. Where a
// probe needs native state (tags, a persistent child, a detached transform), the test prepares it
// first and passes wrappers, strings or numbers as invoke arguments. The fixture notes which game
// objects live before the test and afterwards destroys the newer hierarchies, so game objects a
// probe leaves behind do not reach the next test. Other objects, such as a loose Transform or a
// resource manager, are outside that sweep and are deleted by the test that made them.
class SceneBindingsTest : public BindingsProbeTest
{
protected:
    void SetUp() override
    {
        BindingsProbeTest::SetUp();
        // Taken after the base set-up, so game objects made there count as old and the sweep
        // leaves them alone.
        before = LiveGameObjectIDs();
    }

    // Every game object made during the test goes, whole hierarchies at a time.
    void TearDown() override
    {
        for (int32_t id : LiveGameObjectIDs())
        {
            if (std::find(before.begin(), before.end(), id) != before.end())
                continue;
            // Looked up by ID because destroying one root also takes its children, whose IDs may
            // still follow in the copied list; for those the lookup gives null and the loop moves
            // on.
            GameObject* gameObject = static_cast<GameObject*>(Object::FindByInstanceID(id));
            if (gameObject == nullptr)
                continue;
            // A child is skipped and goes with its root. An object without a transform has no
            // hierarchy above it and is destroyed directly.
            Transform* transform = gameObject->QueryComponent<Transform>();
            if (transform == nullptr || transform->GetParent() == nullptr)
                DestroyHierarchy(gameObject);
        }
        BindingsProbeTest::TearDown();
    }

    static std::vector<int32_t> LiveGameObjectIDs()
    {
        dynamic_array<int32_t> ids;
        Object::FindAllDerivedObjectIDs(ClassID(GameObject), &ids, false);
        return std::vector<int32_t>(ids.begin(), ids.end());
    }

    MonoObject* SceneProbe(const char* method, void** arguments, int count)
    {
        return InvokeTestStatic("SceneProbe", method, arguments, count);
    }

    // The invocation can hand back an exception object instead of a string. Its class is checked
    // before the unchecked cast to MonoString, and the exception becomes "raised: ..." text, so
    // the comparison fails with a readable reason. A null result skips the check, since
    // mono_object_get_class needs an object.
    std::string SceneAnswer(const char* method, void** arguments = nullptr, int count = 0)
    {
        MonoObject* result = SceneProbe(method, arguments, count);
        if (result != nullptr && mono_class_is_subclass_of(mono_object_get_class(result), mono_get_exception_class(), false))
            return "raised: " + DescribeManagedException(result);
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(result));
    }

    // IDs are only compared, so an entry whose object has since died does no harm.
    std::vector<int32_t> before;
};
}

TEST_F(SceneBindingsTest, HierarchiesFromManagedCode)
{
    struct Case
    {
        const char* probe;
        const char* expected;
    };
    // The texts are compared whole, so label order, spaces and the comma that ends the child list
    // in "Children" all count. Refusals are part of the answers: parenting that would form a cycle
    // shows as null, while a child index past the end or below zero shows as the exception's text.
    const Case cases[] = {
        {"NewGameObject", "unnamed:New Game Object transform:New Game Object wrapper:True named:SbNamed components:1 active:True/True"},
        {"FindByPath", "root:SbRoot rootOnlyChild:null path:SbChild deep:SbLeaf transformFind:SbLeaf parentStep:SbChild empty:null inactive:null"},
        {"ComponentsWithInactive", "active:3 inactiveExcluded:0 inactiveIncluded:3 typed:Transform/SbGrandKid own:1 inChildren:null byName:SbKid generic:SbKid"},
        {"ActiveParentChildComponent", "first:SbHolder childOff:null"},
        {"ParentKeepsWorldPose", "positionKept:True forwardKept:True lossyKept:True localChanged:True parent:SbPoseParent root:SbPoseParent childOf:True/False cycleIgnored:null unparentedKept:True rootNow:null childOfNull:NullReferenceException()"},
        {"LookAt", "ahead:True right:True alongUp:True ownPosition:True atTransform:True"},
        {"Children", "order:SbFirst,SbSecond,SbThird, reset:SbFirst count:3/3 last:SbThird past:MirelException(Transform child out of bounds) negative:MirelException(Transform child out of bounds)"},
        {"Movement", "local:True world:True around:True turned:True tinyRotation:True"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.probe);
        EXPECT_EQ(SceneAnswer(each.probe), each.expected);
    }
}

TEST_F(SceneBindingsTest, Tags_FoundThroughTheTaggedList_UndefinedRaise)
{
    // Both tags are registered before the probe runs, because using an undefined one raises.
    // SbUnused is registered but carried by no object, which separates "unused:null" from the
    // exception that SbNoSuchTag gives when finding, setting and comparing.
    RegisterTag(20011, "SbTag");
    RegisterTag(20012, "SbUnused");
    void* arguments[] = {ScriptingStringNew("SbTag"), ScriptingStringNew("SbUnused")};
    const std::string undefined = "MirelException(Tag: SbNoSuchTag is not defined!)";
    EXPECT_EQ(SceneAnswer("Tags", arguments, 2),
              "first:SbTagged1 all:2 compare:True/False get:SbTag/Untagged unused:null findUndefined:" + undefined + " setUndefined:" + undefined
                  + " compareUndefined:" + undefined + " afterDeactivate:SbTagged2");
}

TEST_F(SceneBindingsTest, AddComponentRefusalsAreLoggedAndGiveNull)
{
    // Capturing starts before the probe, as the refusals show their reasons only in the log;
    // "count:1" in the answer shows that the refused additions left nothing behind.
    LogCapture log;
    EXPECT_EQ(SceneAnswer("AddComponentRefusals"), "second:null unknown:null notComponent:null count:1");
    EXPECT_TRUE(log.Contains("Can't add component 'Transform' to SbAddTarget because such a component is already added to the game object!"));
    EXPECT_TRUE(log.Contains("Can't add component because class 'SbNoSuchClass' doesn't exist!"));
    EXPECT_TRUE(log.Contains("Can't add component because 'GameObject' is not derived from Component."));
}

TEST_F(SceneBindingsTest, LayersOutsideTheRangeAreRefused)
{
    LogCapture log;
    // The layer stays 5 after one value above the range and one below it; each refusal logs the
    // message once, hence the count of 2.
    EXPECT_EQ(SceneAnswer("Layers"), "afterHigh:5 afterNegative:5 static:False");
    EXPECT_EQ(log.CountContaining("A game object can only be in one layer. The layer needs to be in the range [0...31]"), 2u);
}

// A child that may not be re-parented (it resides in a prefab) stays, the others still leave
// in order, and the walk ends.
TEST_F(SceneBindingsTest, DetachChildren_RefusedChildStays)
{
    struct Case
    {
        const char* name;
        int persistentChild;
        const char* expected;
        bool refusalLogged;
    };
    // The refused child is the middle one on purpose: SbC comes after it, so a walk that stopped
    // at the refusal would leave "SbB,SbC,", and one that kept retrying the first remaining child
    // would never end. An index of -1 marks no child.
    const Case cases[] = {
        {"all leave", -1, "left: firstParent:null firstKept:True", false},
        {"middle refused", 1, "left:SbB, firstParent:null firstKept:True", true},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        GameObject* root = NewGameObjectWithTransform("SbDetachRoot");
        // With the root at the origin, a child's local and world positions would coincide, and a
        // detach that kept the wrong one would go unnoticed.
        root->QueryComponent<Transform>()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        const char* names[] = {"SbA", "SbB", "SbC"};
        std::vector<Transform*> children;
        for (const char* name : names)
            children.push_back(NewGameObjectWithTransform(name, root)->QueryComponent<Transform>());
        // Set only once the child hangs under the root, since a persistent transform refuses a
        // change of parent.
        if (each.persistentChild >= 0)
            children[each.persistentChild]->SetIsPersistent(true);
        LogCapture log;
        void* arguments[] = {GetScriptingWrapper(root)};
        EXPECT_EQ(SceneAnswer("DetachChildren", arguments, 1), each.expected);
        EXPECT_EQ(log.Contains("Setting the parent of a transform which resides in a prefab is disabled to prevent data corruption."), each.refusalLogged);
        for (Transform* child : children)
            child->SetIsPersistent(false);
        // Detached children are roots now, so destroying the old root would not reach them. This
        // loop must come first: a child still attached, like SbB in the second case, dies with the
        // root, and asking it for its parent afterwards would read a dead object.
        for (Transform* child : children)
            if (child->GetParent() == nullptr)
                DestroyHierarchy(child->GetGameObjectPtr());
        DestroyHierarchy(root);
    }
}

TEST_F(SceneBindingsTest, DestroyedObjectsCompareEqualToNull)
{
    void* name[] = {ScriptingStringNew("SbDoomed")};
    MonoObject* wrapper = SceneProbe("Make", name, 1);
    ASSERT_NE(wrapper, nullptr);
    GameObject* gameObject = static_cast<GameObject*>(ScriptingWrapperToObject(wrapper));
    ASSERT_NE(gameObject, nullptr);
    void* alive[] = {wrapper};
    EXPECT_EQ(SceneAnswer("Alive", alive, 1), "eqNull:False equalsSelf:True exists:True equalsString:False");

    // Read while the object still exists; the probe later checks that the wrapper still answers
    // with this ID.
    int32_t id = gameObject->GetInstanceID();
    // Cuts the native object's link to its wrapper before destruction, as the test goes on using
    // the wrapper.
    gameObject->SetScriptObject(nullptr);
    DestroyHierarchy(gameObject);
    // mono_runtime_invoke takes a reference argument as the object pointer itself and a value type
    // by address, hence wrapper but &id.
    void* gone[] = {wrapper, &id};
    // The wrapper outlives its object: it equals null yet keeps its ID and hash, and a call on it
    // raises a managed exception. Even equalsString turns from False, as asked above, to True.
    EXPECT_EQ(SceneAnswer("Destroyed", gone, 2),
              "eqNull:True neNull:False equalsNull:True exists:False id:True hash:True equalsString:True call:NullReferenceException()");
}

TEST_F(SceneBindingsTest, SetActiveRecursivelyRefusesAPrefab)
{
    void* name[] = {ScriptingStringNew("SbPrefab")};
    MonoObject* wrapper = SceneProbe("Make", name, 1);
    ASSERT_NE(wrapper, nullptr);
    GameObject* gameObject = static_cast<GameObject*>(ScriptingWrapperToObject(wrapper));
    ASSERT_NE(gameObject, nullptr);
    ASSERT_TRUE(gameObject->IsSelfActive());
    MonoMethod* method = mono_class_get_method_from_name(mono_object_get_class(wrapper), "SetActiveRecursively", 1);
    ASSERT_NE(method, nullptr);
    // The prefab pass comes first because the object starts active, so a wrongly accepted call
    // would show. In the reverse order it would already be inactive. The last pass also leaves the
    // persistent flag cleared for the sweep in TearDown.
    for (bool prefab : {true, false})
    {
        SCOPED_TRACE(prefab ? "prefab" : "scene object");
        gameObject->SetIsPersistent(prefab);
        // A new capture per pass, so the counts of 1 and 0 do not add up across passes.
        LogCapture log;
        MonoBoolean state = 0;
        void* arguments[] = {&state};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, wrapper, arguments, &exception);
        EXPECT_EQ(exception, nullptr);
        if (prefab)
        {
            EXPECT_TRUE(gameObject->IsSelfActive()) << "a prefab's own flag is left as it was";
            // Stops the test on a wrong count, so that the entry below is not read from an empty
            // list.
            ASSERT_EQ(log.Count(), 1u);
            EXPECT_EQ(log.Entries()[0].message, "Prefab GameObject's can not be made active! (SbPrefab)");
            EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
        }
        else
        {
            EXPECT_FALSE(gameObject->IsSelfActive());
            EXPECT_EQ(log.Count(), 0u);
        }
    }
}

TEST_F(SceneBindingsTest, DetachedComponentRaises)
{
    // Created directly by class, so no game object owns it. Asking for its transform or a
    // component then raises, while its gameObject is simply null.
    Transform* loose = static_cast<Transform*>(CreateObjectOfClass(ClassID(Transform), 0, kMemBaseObject, kCreateObjectDefault));
    loose->Reset();
    void* arguments[] = {GetScriptingWrapper(loose)};
    const std::string detached = "MirelException(The component is not attached to any game object!)";
    EXPECT_EQ(SceneAnswer("Detached", arguments, 1), "transform:" + detached + " getComponent:" + detached + " gameObject:null");
    loose->SetScriptObject(nullptr);
    // The sweep in TearDown looks for game objects only and would miss this transform.
    DeleteObjectImmediate(loose);
}

// Resources.Load over a resource manager of the test's own: any case of the path, the object
// when it is of the type, else the game object's component of the type.
TEST_F(SceneBindingsTest, ResourcesLoad_CaseInsensitiveAndComponentsOfGameObjects)
{
    // Kept so that the slot can be given back at the end; the checks in between are EXPECTs, which
    // do not leave the test early.
    GameManager* previous = FindGameManager(kResourceManagerSlot);
    ResourceManager* resources = static_cast<ResourceManager*>(CreateObjectOfClass(ClassID(ResourceManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kResourceManagerSlot, resources);
    GameObject* asset = NewGameObjectWithTransform("SbAsset");
    // The key is lower case while the cases ask for "SbRes/Asset" and "sbres/ASSET", so a hit
    // shows that the case of the request does not matter.
    resources->GetContainer().insert({"sbres/asset", PPtr<Object>(asset)});

    struct Case
    {
        const char* name;
        const char* path;
        const char* type;
        Object* expected;
    };
    const Case cases[] = {
        {"the game object, path in other case", "SbRes/Asset", "GameObject", asset},
        {"its transform", "sbres/ASSET", "Transform", asset->QueryComponent<Transform>()},
        {"a component it lacks", "sbres/asset", "Camera", nullptr},
        {"another path", "sbres/other", "GameObject", nullptr},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        // The managed parameter is a System.Type, so the class is turned into its MonoType and
        // then into the reflection object.
        void* arguments[] = {ScriptingStringNew(each.path), mono_type_get_object(mono_domain_get(), mono_class_get_type(EngineClass(each.type)))};
        MonoObject* result = Call("Resources", "Load", arguments, 2);
        EXPECT_EQ(raised, "");
        EXPECT_EQ(result != nullptr ? ScriptingWrapperToObject(result) : nullptr, each.expected);
    }
    // A missing type raises, unlike an unknown path or a component the object lacks, which give
    // null without an exception.
    void* noType[] = {ScriptingStringNew("sbres/asset"), nullptr};
    Call("Resources", "Load", noType, 2);
    EXPECT_EQ(raised, "System.NullReferenceException: (null)");

    // The slot is restored before the deletion, so it does not point at a deleted manager. The
    // asset itself is a game object and goes in TearDown.
    SetGameManager(kResourceManagerSlot, previous);
    DeleteObjectWithLabel(resources);
}
