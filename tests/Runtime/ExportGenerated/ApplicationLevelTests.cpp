// Level loading asked for by scripts, on the player's levels as the data builder writes them:
// every level-loading form reaches the player's level loading with its name, index, mode and
// must-complete flag, and a script on a level loads the next one for real in the player loop.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/Player/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Utilities/File.h"
#include "tests/Runtime/ExportGenerated/PlayerEngineSuite.h"
#include "tests/Runtime/ExportGenerated/ScriptLevel.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/databuilder/Scripts/ScriptDataBuilder.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace DataBuilder;

namespace
{
class ApplicationLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SharedPlayerEngine().started) << SharedPlayerEngine().printed;
        ASSERT_TRUE(SharedPlayerEngine().loaded);
    }

    // ApplicationProbe.LoadLevelForm: the form's managed AsyncOperation (null when none).
    static MonoObject* LoadForm(int form, const char* name, int index)
    {
        void* arguments[] = {&form, name != nullptr ? ScriptingStringNew(name) : nullptr, &index};
        return InvokeTestStatic("ApplicationProbe", "LoadLevelForm", arguments, 3);
    }

    static AsyncOperation* OperationOf(MonoObject* wrapper)
    {
        AsyncOperation* operation = nullptr;
        MonoClass* klass = mono_object_get_class(wrapper);
        mono_field_get_value(wrapper, mono_class_get_field_from_name(klass, "m_Ptr"), &operation);
        return operation;
    }

    // What the finaliser does.
    static void ReleaseWrapper(MonoObject* wrapper)
    {
        MonoMethod* destroy = mono_class_get_method_from_name(mono_object_get_class(wrapper), "InternalDestroy", 0);
        ASSERT_NE(destroy, nullptr);
        MonoObject* exception = nullptr;
        mono_runtime_invoke(destroy, wrapper, nullptr, &exception);
        EXPECT_EQ(exception, nullptr);
    }
};
}

TEST_F(ApplicationLevelTest, EveryFormPassesNameIndexModeAndMustComplete)
{
    struct Case
    {
        const char* name;
        int form;                // 0 LoadLevel, 1 LoadLevelAsync, 2 LoadLevelAdditiveAsync, 3 LoadLevelAdditive
        const char* levelName;   // null: by index
        int index;
        LevelLoadMode mode;
        bool mustComplete;
    };
    // "Harbour" is the build's level 2, in the file "level1".
    const Case cases[] = {
        {"LoadLevel(int)", 0, nullptr, 2, kLevelLoadSingle, true},
        {"LoadLevel(string), any case", 0, "harbour", -1, kLevelLoadSingle, true},
        {"LoadLevelAsync(int)", 1, nullptr, 2, kLevelLoadSingle, false},
        {"LoadLevelAsync(string)", 1, "Harbour", -1, kLevelLoadSingle, false},
        {"LoadLevelAdditiveAsync(int)", 2, nullptr, 2, kLevelLoadAdditive, false},
        {"LoadLevelAdditiveAsync(string)", 2, "Harbour", -1, kLevelLoadAdditive, false},
        {"LoadLevelAdditive(int)", 3, nullptr, 2, kLevelLoadAdditive, true},
        {"LoadLevelAdditive(string)", 3, "Harbour", -1, kLevelLoadAdditive, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MonoObject* wrapper = LoadForm(c.form, c.levelName, c.index);
        ASSERT_NE(wrapper, nullptr);
        PreloadLevelOperation* operation = dynamic_cast<PreloadLevelOperation*>(OperationOf(wrapper));
        ASSERT_NE(operation, nullptr);
        EXPECT_EQ(operation->GetLevelPath(), "level1");
        EXPECT_EQ(operation->GetPreloadPath(), "sharedassets2.assets");
        EXPECT_EQ(operation->GetLevelIndex(), 2);
        EXPECT_EQ(operation->GetMode(), c.mode);
        EXPECT_EQ(operation->MustCompleteImmediately(), c.mustComplete);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        PlayerLoop();
        EXPECT_TRUE(operation->IsFinished());
        EXPECT_EQ(GetLoadedLevelIndex(), 2);
        ReleaseWrapper(wrapper);
    }

    // A level the build does not have: logged, no operation.
    LogCapture log;
    EXPECT_EQ(LoadForm(0, nullptr, 7), nullptr);
    EXPECT_TRUE(log.Contains("Level '' (7) couldn't be loaded because it has not been added to the build settings."));
    EXPECT_EQ(LoadForm(1, "Atlantis", -1), nullptr);
    EXPECT_TRUE(log.Contains("Level 'Atlantis' (-1) couldn't be loaded"));
}

TEST_F(ApplicationLevelTest, AScriptOnALevelLoadsTheNextLevelInThePlayer)
{
    // The build's level 1 ("Town", the file "level0") becomes a level with one script that loads
    // "Harbour" when it starts.
    {
        MonoScript* probe = MonoScript::CreateForClass(GetTestClass("LevelLoaderProbe"));
        const std::string assembly = probe->GetAssemblyName();
        DestroyObjectWithChecks(probe);

        ObjectStore store;
        FileSet set;
        for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
            set.Add("level0", store.Make(GetGameManagerTable().classIDs[slot]));
        set.Add("sharedassets1.assets", store.Make<PreloadData>(), 1);
        MonoScript* script = MakeScript(store, "LevelLoaderProbe", "MirelTests", assembly);
        ASSERT_NE(script, nullptr);
        GameObject& loader = store.MakeGameObject("Loader");
        AddScriptComponent(store, loader, *script, true);
        set.Add("sharedassets1.assets", script);
        set.AddHierarchy("level0", loader);
        for (const std::string& file : set.GetFiles())
            ASSERT_TRUE(set.Write(file, SharedPlayerEngine().data + "/" + file));
    }

    // Kept across the loads by the script API; a wrapper whose object is gone is ignored.
    GameObject& keeper = CreateGameObject("Keeper", "Transform", nullptr);
    GameObject& gone = CreateGameObject("Gone", "Transform", nullptr);
    MonoObject* goneWrapper = GetScriptingWrapper(&gone);
    DestroyObjectWithChecks(&gone);
    MonoClass* application = mono_class_from_name(SharedPlayerEngine().manager->GetEngineImage(), "MirelEngine", "Application");
    MonoMethod* keep = mono_class_get_method_from_name(application, "DontDestroyOnLoad", 1);
    ASSERT_NE(keep, nullptr);
    for (MonoObject* target : {GetScriptingWrapper(&keeper), goneWrapper, static_cast<MonoObject*>(nullptr)})
    {
        void* arguments[] = {target};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(keep, nullptr, arguments, &exception);
        EXPECT_EQ(exception, nullptr);
    }

    MonoObject* first = LoadForm(1, "Town", -1);
    ASSERT_NE(first, nullptr);
    // Town first, then (its script started) Harbour; a few frames each at most.
    for (int level : {1, 2})
        for (int frame = 0; frame < 20 && GetLoadedLevelIndex() != level; ++frame)
        {
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            PlayerLoop();
        }
    EXPECT_EQ(GetLoadedLevelIndex(), 2);
    EXPECT_EQ(GetLoadedLevelName(), "Harbour");
    EXPECT_EQ(ScriptingStringToStdString(reinterpret_cast<MonoString*>(InvokeTestStatic("LevelLoaderProbe", "GetNote", nullptr, 0))),
              "started in Town, loading");
    // The single load replaced the scene: the loader is gone.
    EXPECT_EQ(FindLevelObject("Loader"), nullptr);
    EXPECT_EQ(FindLevelObject("Keeper"), &keeper);
    DestroyObjectWithChecks(&keeper);
    ReleaseWrapper(first);
}
