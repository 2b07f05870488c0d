// Script components on a level the data builder writes, loaded through the preload manager and
// run by the player's own loop: the player's engine over the build's Data folder (written by the
// data builder tool), the scripting runtime started first as the player starts it, and a script
// manager that has loaded the tests' module.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/Player/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Utilities/File.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Runtime/Mono/ScriptComponentTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ManualClock.h"
#include "tests/Support/TempFolder.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/Scripts/ScriptDataBuilder.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace DataBuilder;

namespace
{
class ScriptLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestScriptingRuntime();
        m_Data = m_Application / "Data";
        CreateDirectoryRecursive(m_Data);
        const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' '" + m_Data + "' > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ConsoleCapture console;
        ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Data, m_Application.Path()));
        ASSERT_TRUE(PlayerInitEngineGraphics());
        PlayerLoadFirstLevel();
        SetGfxDevice(new GfxDeviceNull());
        console.Stop();

        // The script assemblies are opened relative to the build's Data folder.
        ScopedWorkingFolder working(TestDataFolder());
        m_Manager = std::make_unique<MonoManager>(std::vector<std::string>{"MirelEngine.dll", "MirelEditor.dll", "MirelTestScripts.dll"});
        ASSERT_EQ(m_Manager->AfterLoad(), kReloadAssemblySuccess);
        InvokeTestStatic("LifecycleProbe", "ClearLog", nullptr, 0);
    }

    // The assembly name the script manager records for the tests' module.
    std::string TestAssemblyName()
    {
        MonoScript* probe = MonoScript::CreateForClass(GetTestClass("LifecycleProbe"));
        const std::string name = probe->GetAssemblyName();
        DestroyObjectWithChecks(probe);
        return name;
    }

    // What every level has: its level managers, and its shared-assets file's preload data at
    // path ID 1.
    static void BeginLevel(ObjectStore& store, FileSet& set, const std::string& level)
    {
        for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
            set.Add(level, store.Make(GetGameManagerTable().classIDs[slot]));
        set.Add(level + ".assets", store.Make<PreloadData>(), 1);
    }

    // The level file and its shared-assets file, written into the Data folder, then loaded.
    void WriteAndLoad(const FileSet& set, const std::string& level)
    {
        for (const std::string& file : set.GetFiles())
            ASSERT_TRUE(set.Write(file, m_Data + "/" + file));
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(level, level + ".assets", -1, kLevelLoadAdditive, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        // The main-thread part of the load runs in the player loop's loading step.
        PlayerLoop();
        ASSERT_TRUE(operation->IsFinished());
        operation->Release();
    }

    // One player-loop pass after a little more than one fixed step of the test clock, so that
    // every frame has exactly one fixed step (for the twenty frames before the surplus adds up
    // to a step of its own).
    static void Frame(ManualClock& clock)
    {
        clock.Advance(GetTimeManager().GetFixedDeltaTime() * 1.05);
        PlayerLoop();
    }

    // The lifecycle log with each run of one entry written once.
    static std::string Log()
    {
        return CollapseRepeats(ScriptingStringToStdString(reinterpret_cast<MonoString*>(InvokeTestStatic("LifecycleProbe", "GetLog", nullptr, 0))));
    }
    static void ClearLog() { InvokeTestStatic("LifecycleProbe", "ClearLog", nullptr, 0); }

    static GameObject* Find(const char* name)
    {
        dynamic_array<Object*> all(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(GameObject), &all, true);
        for (Object* object : all)
            if (std::string(name) == object->GetName() && !object->IsPersistent())
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    TempFolder m_Application;
    std::string m_Data;
    std::unique_ptr<MonoManager> m_Manager;
};

TEST_F(ScriptLevelTest, TheLifecycleRunsInOrderThroughThePlayerLoop)
{
    const std::string assembly = TestAssemblyName();
    {
        ObjectStore store;
        FileSet set;
        BeginLevel(store, set, "scripted-level");
        MonoScript* probe = MakeScript(store, "LifecycleProbe", "MirelTests", assembly);
        MonoScript* tagged = MakeScript(store, "TaggedLifecycleProbe", "MirelTests", assembly);
        ASSERT_TRUE(probe != nullptr && tagged != nullptr);
        GameObject& on = store.MakeGameObject("Scripted");
        AddScriptComponent(store, on, *probe, true);
        GameObject& off = store.MakeGameObject("Switched off");
        AddScriptComponent(store, off, *tagged, false);
        set.Add("scripted-level.assets", probe);
        set.Add("scripted-level.assets", tagged);
        set.AddHierarchy("scripted-level", on);
        set.AddHierarchy("scripted-level", off);
        WriteAndLoad(set, "scripted-level");
    }
    GameObject* on = Find("Scripted");
    GameObject* off = Find("Switched off");
    ASSERT_TRUE(on != nullptr && off != nullptr);
    MonoBehaviour* onScript = on->QueryComponent<MonoBehaviour>();
    MonoBehaviour* offScript = off->QueryComponent<MonoBehaviour>();
    ASSERT_TRUE(onScript != nullptr && offScript != nullptr);
    ASSERT_NE(onScript->GetInstance(), nullptr);
    EXPECT_EQ(onScript->GetScriptClassName(), "LifecycleProbe");

    // Loading woke both: the disabled one got Awake only. The load's own loop pass may already
    // have started the enabled one.
    const std::string atLoad = Log();
    EXPECT_EQ(atLoad.substr(0, 14), "Awake,OnEnable");
    EXPECT_NE(atLoad.find("off:Awake"), std::string::npos);
    EXPECT_EQ(atLoad.find("off:OnEnable"), std::string::npos);

    // From here time moves only with the frames: the loading thread, which sleeps through the
    // engine clock, is stopped first (the player loop starts it again only for queued work).
    StopPreloadManager();
    ManualClock clock(GetTimeSinceStartup());
    ClearLog();
    Frame(clock);
    Frame(clock);
    // The player's first level has a camera: its frame calls the scripts' OnRenderObject.
    const std::string running = Log();
    EXPECT_TRUE(running == "FixedUpdate,Update,LateUpdate,OnRenderObject,FixedUpdate,Update,LateUpdate,OnRenderObject"
                || running == "Start,FixedUpdate,Update,LateUpdate,OnRenderObject,FixedUpdate,Update,LateUpdate,OnRenderObject") << running;

    // The disabled one: enabling gives OnEnable, Start at the next pass, then the frame calls.
    ClearLog();
    offScript->SetEnabled(true);
    Frame(clock);
    const std::string enabled = Log();
    EXPECT_EQ(enabled.find("off:OnEnable,off:Start"), 0u) << enabled;
    EXPECT_NE(enabled.find("off:FixedUpdate"), std::string::npos) << enabled;
    EXPECT_NE(enabled.find("off:LateUpdate"), std::string::npos) << enabled;

    // Switched off before its first frame: no Start until it is switched on again.
    ClearLog();
    offScript->SetEnabled(false);
    Frame(clock);
    EXPECT_EQ(Log(), "off:OnDisable,FixedUpdate,Update,LateUpdate,OnRenderObject");

    ClearLog();
    DestroyObjectWithChecks(on);
    DestroyObjectWithChecks(off);
    EXPECT_EQ(Log(), "OnDisable,OnDestroy,off:OnDestroy");
}

// A script component whose fields hold every stored kind, written by the data builder: the
// loaded script sees the values (it checks them itself when it wakes).
TEST_F(ScriptLevelTest, ScriptFieldsWrittenByTheDataBuilderReachTheLoadedScript)
{
    const std::string assembly = TestAssemblyName();
    InvokeTestStatic("AllKindsProbe", "ClearVerdict", nullptr, 0);
    {
        ObjectStore store;
        FileSet set;
        BeginLevel(store, set, "fields-level");
        MonoScript* probe = MakeScript(store, "AllKindsProbe", "MirelTests", assembly);
        ASSERT_NE(probe, nullptr);
        GameObject& holder = store.MakeGameObject("Fields");
        MonoBehaviour* component = AddScriptComponent(store, holder, *probe, true);
        MonoObject* instance = MakeScriptInstance(*component);
        ASSERT_NE(instance, nullptr);
        void* arguments[] = {instance, GetScriptingWrapper(holder.QueryComponent<Transform>())};
        InvokeTestStatic("AllKindsValues", "Fill", arguments, 2);
        const AABB bounds(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
        mono_field_set_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), "bounds"), const_cast<AABB*>(&bounds));
        set.Add("fields-level.assets", probe);
        set.AddHierarchy("fields-level", holder);
        WriteAndLoad(set, "fields-level");
    }
    GameObject* loaded = Find("Fields");
    ASSERT_NE(loaded, nullptr);
    MonoBehaviour* script = loaded->QueryComponent<MonoBehaviour>();
    ASSERT_TRUE(script != nullptr && script->GetInstance() != nullptr);
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(InvokeTestStatic("AllKindsProbe", "GetVerdict", nullptr, 0))), "");
    // The reference is the loaded game object's own transform.
    MonoObject* reference = nullptr;
    MonoObject* instance = script->GetInstance();
    mono_field_get_value(instance, mono_class_get_field_from_name(mono_object_get_class(instance), "reference"), &reference);
    EXPECT_EQ(ScriptingWrapperInstanceID(reference), loaded->QueryComponent<Transform>()->GetInstanceID());
    DestroyObjectWithChecks(loaded);
}
}
