// The script component services the runtime installs: what the game-object utility and the
// unloading of unused assets get from real scripts and script components.
#include "Runtime/Misc/GarbageCollect/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/GameObjectUtility/ScriptComponentServices.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Shaders/TextAssets/TextAsset.h"
#include "tests/Runtime/Mono/ScriptComponentTestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
using ScriptComponentServicesTest = ScriptComponentTest;

// The holder's field set to the asset's wrapper (null: cleared), in a frame of its own so that
// no managed pointer stays behind in the test's frame.
__attribute__((noinline)) void SetHeldAsset(MonoBehaviour* holder, MonoClassField* field, Object* asset)
{
    if (field == nullptr)
    {
        (void)GetScriptingWrapper(asset);
        return;
    }
    mono_field_set_value(holder->GetInstance(), field, asset != nullptr ? GetScriptingWrapper(asset) : nullptr);
}

// Whether the object has its managed object, asked without leaving the pointer in the test's
// frame (a comparison there would keep it in a temporary the collector sees).
__attribute__((noinline)) bool HasWrapper(Object* object)
{
    return object->GetCachedScriptingObject() != nullptr;
}

// Overwrites the dead part of the stack, where earlier calls left managed pointers that the
// collector's conservative scan would take for references.
__attribute__((noinline)) void ScrubDeadStackForCollection()
{
    volatile char scratch[64 * 1024];
    std::memset(const_cast<char*>(scratch), 0, sizeof(scratch));
}

TEST_F(ScriptComponentServicesTest, AnAssetReferencedOnlyFromAScriptFieldIsKeptUntilTheFieldIsCleared)
{
    GameObject& gameObject = NewGameObject("Holder");
    MonoBehaviour* holder = AddScript(gameObject, "AssetHolder");
    ASSERT_NE(holder, nullptr);

    TextAsset* asset = static_cast<TextAsset*>(CreateObjectOfClass(ClassID(TextAsset), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(asset, nullptr);
    const int32_t assetID = asset->GetInstanceID();
    MonoClassField* field = mono_class_get_field_from_name(GetTestClass("AssetHolder"), "held");
    ASSERT_NE(field, nullptr);
    SetHeldAsset(holder, field, asset);
    ASSERT_TRUE(HasWrapper(asset));
    // An asset whose wrapper nothing references goes at once.
    TextAsset* loose = static_cast<TextAsset*>(CreateObjectOfClass(ClassID(TextAsset), 0, kMemBaseObject, kCreateObjectDefault));
    const int32_t looseID = loose->GetInstanceID();
    SetHeldAsset(holder, nullptr, loose);

    ScrubDeadStackForCollection();
    GarbageCollectSharedAssets();
    ASSERT_NE(Object::FindByInstanceID(assetID), nullptr);
    EXPECT_TRUE(HasWrapper(holder));
    EXPECT_EQ(Object::FindByInstanceID(looseID), nullptr);

    SetHeldAsset(holder, field, nullptr);
    ScrubDeadStackForCollection();
    GarbageCollectSharedAssets();
    EXPECT_EQ(Object::FindByInstanceID(assetID), nullptr);
    EXPECT_TRUE(HasWrapper(holder));
}

TEST_F(ScriptComponentServicesTest, ScriptLookupsAndComponentQueriesAnswerFromRealScripts)
{
    ScriptComponentServices& services = GetScriptComponentServices();
    MonoScript* script = Script("LifecycleProbe");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(services.FindScriptByClassName("LifecycleProbe"), script);
    EXPECT_EQ(services.FindScriptForClass(GetTestClass("LifecycleProbe")), script);
    EXPECT_EQ(services.GetScriptState(*script), MonoScript::kScriptTypeMonoBehaviourDerived);
    EXPECT_EQ(services.GetScriptClass(*script), GetTestClass("LifecycleProbe"));
    EXPECT_EQ(services.GetClassName(GetTestClass("LifecycleProbe")), "LifecycleProbe");
    EXPECT_EQ(services.GetClassNamespace(GetTestClass("LifecycleProbe")), "MirelTests");
    EXPECT_TRUE(services.IsSubclassOf(GetTestClass("LifecycleProbe"), manager->GetCommonClasses().monoBehaviour));
    EXPECT_FALSE(services.IsSubclassOf(GetTestClass("PlainClass"), manager->GetCommonClasses().monoBehaviour));

    // Adding by script name goes through the services: the instance is built and awake.
    GameObject& gameObject = NewGameObject("Holder");
    std::string error;
    Component* added = AddComponentByClassName(gameObject, "LifecycleProbe", &error);
    ASSERT_NE(added, nullptr) << error;
    EXPECT_EQ(services.GetScript(*added), script);
    EXPECT_EQ(services.GetInstanceClass(*added), GetTestClass("LifecycleProbe"));
    EXPECT_EQ(LifecycleLog(), "Awake,OnEnable");
    EXPECT_FALSE(services.IsBeingDestroyed(*added));
    EXPECT_TRUE(services.PrepareUnload(*added));
}
}
