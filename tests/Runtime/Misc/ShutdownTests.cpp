// Engine teardown after a player run with levels loaded: every object goes, whatever kept it
// alive during the run, and the engine's services are released. The ASan build checks that
// nothing leaks. The teardown ends the engine, so this file holds one test.
#include "tests/Runtime/Misc/LevelTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "External/quelvar/Library/ShaderCompiler.h"
#include "Runtime/Threads/JobScheduler.h"

using namespace LevelTests;

TEST(ShutdownTest, TeardownDeletesEveryObjectAndReleasesTheEngine)
{
    PlayerEngine& engine = StartPlayerEngine();
    ASSERT_TRUE(engine.started) << engine.console;
    {
        ConsoleCapture quiet;
        LoadLevelAndWait("level0", "sharedassets1.assets", 1, kLevelLoadSingle);
        LoadLevelAndWait("level1", "sharedassets2.assets", 2, kLevelLoadAdditive);
        quiet.Stop();
    }

    // What usually survives: objects kept across loads, hierarchies behind the keep hide flag,
    // persistent assets (loaded, and one protected by its hide flag), objects made at run time.
    GameObject& kept = CreateGameObject("Kept", "Transform", nullptr);
    DontDestroyOnLoad(&kept);
    GameObject& shielded = CreateGameObject("Shielded", "Transform", "MeshRenderer", nullptr);
    GameObject& child = CreateGameObject("Shielded Child", "Transform", nullptr);
    child.QueryComponent<Transform>()->SetParent(shielded.QueryComponent<Transform>());
    shielded.SetHideFlags(4);
    Object* asset = LoadObjectForInstanceID(GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 4));
    ASSERT_NE(asset, nullptr);
    asset->SetHideFlags(4);
    NewTestAsset(7)->SetHideFlags(4);
    NewTestAsset(8);

    ASSERT_GT(CountLive(ClassID(GameObject)), 5);
    ASSERT_GT(CountLive(ClassID(GameManager)), 20);
    const int before = CountLive(ClassID(Object));

    // The loading thread ends before the objects go, as at player exit.
    DestroyPreloadManager();
    DeleteAllObjectsOnQuit();
    EXPECT_EQ(CountLive(ClassID(Object)), 0) << "of " << before;
    ASSERT_NE(Object::GetInstanceIDMap(), nullptr);
    EXPECT_EQ(Object::GetInstanceIDMap()->size(), 0u);

    ShutdownEngine();
    EXPECT_EQ(Object::GetInstanceIDMap(), nullptr);
    EXPECT_EQ(GetJobScheduler(), nullptr);
    EXPECT_EQ(GetScreenManager(), nullptr);
    EXPECT_EQ(GetRenderBufferManager(), nullptr);
    EXPECT_EQ(GetGUIEventManagerPtr(), nullptr);
    EXPECT_FALSE(Quelvar::AreShaderGlobalsInitialized());

    delete GetPersistentManager();
    EXPECT_EQ(GetPersistentManager(), nullptr);
    SetScriptComponentServices(nullptr);
    delete engine.services;
    delete engine.bridge;
}
