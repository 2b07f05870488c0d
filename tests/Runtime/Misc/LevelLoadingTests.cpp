// Level loads through the preload manager's loading thread and their integration on the main
// thread, over the player's own Data folder and further levels written by the data builder into
// it. Each test leaves the engine running for the next (the engine starts once per process).
#include "tests/Runtime/Misc/LevelTestSupport.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Platform/Linux/Clock.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadIdentity.h"
#include "tests/Support/PreloadManagerHandOverAccess.h"
#include "tests/Support/SemaphoreFaults.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace DataBuilder;
using namespace LevelTests;

namespace
{
    // The engine and its scene carry over from one test to the next, and there is no TearDown. A
    // test therefore tells its own objects apart by names from UniqueName, and measures a load
    // against IDs or counts it took just before it.
    class LevelLoadingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Starts the engine the first time and gets the running one afterwards. A fatal
            // failure in SetUp makes Google Test skip the test body, so no test runs on an engine
            // that did not start.
            PlayerEngine& engine = StartPlayerEngine();
            ASSERT_TRUE(engine.started) << engine.console;
            // Messages pile up while the engine runs. Emptying the list here means that a search
            // for "OnLevelWasLoaded" or "ShiftLightmapIndex" finds only what the current test
            // caused.
            ScriptMessages().clear();
        }

        PlayerEngine& Engine() { return StartPlayerEngine(); }
        // Loads are given bare file names, while the tests write the files themselves. This puts
        // them into the player's Data folder, where the loads find them.
        std::string DataPath(const std::string& file) { return JoinPath(Engine().data, file); }

        // The level and its shared-assets file of a fixture, under names of their own.
        struct Files
        {
            std::string level;
            std::string shared;
        };
        // The shared-assets name is the level's name plus ".assets", so one unique stem keeps both
        // files apart from those of other tests in the same Data folder.
        Files NewFiles(const std::string& stem)
        {
            Files files;
            files.level = UniqueName(stem);
            files.shared = files.level + ".assets";
            return files;
        }

        // The five level managers into the level file, path IDs 1 to 5; the lightmap settings
        // get the given lightmaps and mode.
        static LightmapSettings* AddLevelManagers(ObjectStore& store, FileSet& set, const std::string& level, int lightmaps, int mode)
        {
            LightmapSettings* lightmapSettings = nullptr;
            for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
            {
                // The slot table supplies the class, so the level gets one manager for each level
                // slot, in slot order.
                Object* manager = store.Make(GetGameManagerTable().classIDs[slot]);
                if (LightmapSettings* settings = CastToLightmapSettings(manager))
                {
                    // Only the length of the list is set, its entries get no texture here. That is
                    // enough for tests that count lightmaps and shift indices.
                    settings->SetLightmaps(LightmapSettings::LightmapList(static_cast<size_t>(lightmaps)));
                    settings->SetLightmapsMode(mode);
                    lightmapSettings = settings;
                }
                set.Add(level, manager);
            }
            return lightmapSettings;
        }

        // Gives the object one material slot and a lightmap index. The material is stored as an
        // instance ID, with 0 standing for no material, and the slot has to exist before
        // SetMaterial(0) can fill it.
        static Renderer* AddRenderer(ObjectStore& store, GameObject& gameObject, Object* material, int lightmapIndex)
        {
            Renderer* renderer = static_cast<Renderer*>(store.AddComponent(gameObject, ClassID(MeshRenderer)));
            renderer->SetMaterialCount(1);
            Renderer::MaterialReference reference;
            reference.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
            renderer->SetMaterial(0, reference);
            renderer->SetLightmapIndex(lightmapIndex);
            return renderer;
        }

        // Writes each file of the set into the Data folder and stops at the first one that fails.
        // It returns nothing because ASSERT_TRUE can only be used in a function without a return
        // value.
        void WriteAll(const FileSet& set)
        {
            for (const std::string& file : set.GetFiles())
                ASSERT_TRUE(set.Write(file, DataPath(file)));
        }

        // Entry i belongs to slot kFirstLevelManagerSlot + i, and an empty slot gives 0. Taken
        // before and after a load, two such lists show which managers were replaced; IDs are used
        // because the old objects may be destroyed by then.
        static std::vector<int32_t> LevelManagerIDs()
        {
            std::vector<int32_t> ids;
            for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
            {
                GameManager* manager = FindGameManager(slot);
                ids.push_back(manager != nullptr ? manager->GetInstanceID() : 0);
            }
            return ids;
        }

        // Searches the live objects of all classes, so it also finds assets such as materials and
        // textures, which a search for game objects would miss. The first match wins, and null
        // means that no such object is in memory.
        static Object* FindObjectNamed(const std::string& name)
        {
            dynamic_array<Object*> all(kMemDynamicArray);
            Object::FindAllDerivedObjects(ClassID(Object), &all, true);
            for (Object* object : all)
                if (name == object->GetName())
                    return object;
            return nullptr;
        }

        static GameObject& NewSceneObject(const std::string& name, GameObject* parent = nullptr)
        {
            // The component class names form a list that ends with nullptr. The Transform is
            // needed for the parenting below.
            GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
            if (parent != nullptr)
                gameObject.QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
            return gameObject;
        }
    };

    // One expectation about a game object after a load: the name to look for, whether it should
    // still be there, and a description that only appears in the failure trace.
    struct Survival
    {
        const char* what;
        std::string name;
        bool alive;
    };

    void ExpectSurvival(const std::vector<Survival>& cases)
    {
        for (const Survival& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + ": " + c.name);
            // A survivor must be found exactly once, so an object that was duplicated by the load
            // fails as much as one that was lost.
            EXPECT_EQ(GameObjectsNamed(c.name).size(), c.alive ? 1u : 0u);
        }
    }

    // ---- The first level --------------------------------------------------------------------

    TEST_F(LevelLoadingTest, TheFirstLevelReplacesThePreliminaryLevelManagersAndUnloadsNothing)
    {
        // The log and console looked at here were recorded while the engine started. The manager
        // checks further down read the live state instead, so they hold only as long as no later
        // load has replaced the first level's managers.
        PlayerEngine& engine = Engine();
        for (const CapturedLog& entry : engine.log)
        {
            EXPECT_NE(entry.type, kLogTypeError) << entry.message;
            EXPECT_NE(entry.type, kLogTypeWarning) << entry.message;
        }
        // No unloading and no managed collection after the first level.
        EXPECT_FALSE(Contains(engine.console, "unused Assets")) << engine.console;
        EXPECT_EQ(engine.collectionsAtStart, 0);

        // The level managers made before the level (at run time, negative IDs) gave way to the
        // ones "mainData" holds: one of each class, read from the file.
        for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
        {
            SCOPED_TRACE(GetGameManagerSlotClassName(slot));
            GameManager* manager = FindGameManager(slot);
            ASSERT_NE(manager, nullptr);
            // Compares with the class the table gives for the slot, which would catch a manager
            // that was registered in the wrong place.
            EXPECT_EQ(manager->GetClassID(), GetGameManagerTable().classIDs[slot]);
            EXPECT_GT(manager->GetInstanceID(), 0);
            // The table alone would not show a preliminary manager that was taken out but not
            // destroyed; the count of live objects does.
            EXPECT_EQ(CountLive(manager->GetClassID()), 1);
        }
        // The first level's file is closed once its objects are in.
        EXPECT_FALSE(GetPersistentManager()->IsStreamLoaded("mainData"));
    }

    TEST_F(LevelLoadingTest, TheFirstLevelsObjectsReferenceTheirSharedAssets)
    {
        // The test reads the scene the engine started with, so it has to run before the tests that
        // do single loads, which set another index. Google Test keeps the order of declaration
        // unless shuffling is asked for.
        ASSERT_EQ(GetLoadedLevelIndex(), 0);
        GameObject* ground = FindGameObject("Ground of Start");
        GameObject* body = FindGameObject("Body of Start");
        GameObject* player = FindGameObject("Player of Start");
        ASSERT_NE(ground, nullptr);
        ASSERT_NE(body, nullptr);
        ASSERT_NE(player, nullptr);
        // Objects of a level belong to the scene and are not persistent, in contrast to the
        // material below, which comes from an asset file and is.
        EXPECT_FALSE(ground->IsPersistent());
        EXPECT_TRUE(ground->IsActive());
        EXPECT_EQ(body->QueryComponent<Transform>()->GetParent(), player->QueryComponent<Transform>());
        EXPECT_NE(player->FindComponentOfClass(ClassID(MonoBehaviour)), nullptr);

        // Across files: the renderer's materials live in the shared-assets file.
        Renderer* renderer = body->QueryComponent<Renderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_EQ(renderer->GetMaterialCount(), 2);
        // Index 1 picks the second of the two lightmaps checked at the end of the test, the one
        // called "Start Lightmap 1".
        EXPECT_EQ(renderer->GetLightmapIndex(), 1);
        Mirel::Material* material = renderer->GetMaterial(0).Get();
        ASSERT_NE(material, nullptr);
        EXPECT_STREQ(material->GetName(), "Start Wall");
        EXPECT_TRUE(material->IsPersistent());
        // A reference in a file names a path ID, and loading turns it into an instance ID.
        // Equality here shows that the renderer's reference was turned into the ID that the
        // persistent manager gives to path ID 3 of the shared-assets file.
        EXPECT_EQ(material->GetInstanceID(), GetPersistentManager()->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 3));

        LightmapSettings* lightmaps = GetLightmapSettingsPtr();
        ASSERT_NE(lightmaps, nullptr);
        ASSERT_EQ(lightmaps->GetLightmaps().size(), 2u);
        Object* lightmap = lightmaps->GetLightmaps()[1].m_Lightmap.Get();
        ASSERT_NE(lightmap, nullptr);
        EXPECT_STREQ(lightmap->GetName(), "Start Lightmap 1");
    }

    // ---- Single loads -----------------------------------------------------------------------

    TEST_F(LevelLoadingTest, ASingleLoadDestroysTheOldSceneButKeepsWhatScriptsAndHideFlagsKeep)
    {
        const std::string kept = UniqueName("Kept");
        const std::string doomed = UniqueName("Doomed");
        const std::string shielded = UniqueName("Protected");
        // Only the root is marked to be kept. The child gets no mark of its own, so it can survive
        // only through its parent.
        GameObject& keptRoot = NewSceneObject(kept);
        NewSceneObject(kept + " Child", &keptRoot);
        DontDestroyOnLoad(&keptRoot);
        NewSceneObject(doomed);
        // This root is protected by setting the hide flag directly, without DontDestroyOnLoad.
        // Both ways must survive the load, but only the flag set here is expected to be there
        // afterwards.
        NewSceneObject(shielded).SetHideFlags(4);
        const std::vector<int32_t> oldManagers = LevelManagerIDs();
        // The count runs on for the life of the engine, so the value before the load is kept and
        // only the difference is checked later.
        const int collections = Engine().services->collections;

        ConsoleCapture console;
        // The player's start level is index 0 and comes from "mainData"; the file "level0" is
        // therefore loaded as index 1.
        LoadLevelAndWait("level0", "sharedassets1.assets", 1, kLevelLoadSingle);
        const std::string printed = console.Stop();

        ExpectSurvival({
            { "the old level's root", "Ground of Start", false },
            { "a child of an old root", "Rock of Start", false },
            { "a scene object of a script", doomed, false },
            { "a kept object", kept, true },
            { "below a kept object", kept + " Child", true },
            { "a root with the keep hide flag", shielded, true },
            { "the new level's root", "Ground of Town", true },
            { "below a new root", "Body of Town", true },
        });
        // The keep mark was only for the load.
        ASSERT_NE(FindGameObject(kept), nullptr);
        ASSERT_NE(FindGameObject(shielded), nullptr);
        EXPECT_EQ(FindGameObject(kept)->GetHideFlags() & 4, 0);
        EXPECT_EQ(FindGameObject(shielded)->GetHideFlags() & 4, 4);

        // The level's managers took the table; the old ones are gone.
        const std::vector<int32_t> newManagers = LevelManagerIDs();
        for (size_t i = 0; i < oldManagers.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(Object::FindByInstanceID(oldManagers[i]), nullptr);
            EXPECT_NE(newManagers[i], oldManagers[i]);
            // A positive ID marks a manager that was read from the level file. One made at run
            // time as a default would have a negative ID.
            EXPECT_GT(newManagers[i], 0);
        }
        EXPECT_EQ(GetLoadedLevelIndex(), 1);

        // Unused assets went: the ones the new scene still uses stay, an asset only its level's
        // preload data listed and the old lightmaps do not.
        EXPECT_TRUE(Contains(printed, " unused Assets to reduce memory usage. Loaded Objects now: ")) << printed;
        // One single load is expected to bring exactly two managed collections.
        EXPECT_EQ(Engine().services->collections - collections, 2);
        struct AssetCase
        {
            const char* name;
            bool loaded;
        };
        for (const AssetCase& c : { AssetCase { "Start Wall", true }, AssetCase { "Start Ground", true }, AssetCase { "Town Wall", true },
                                    AssetCase { "Start Rock", false }, AssetCase { "Start Lightmap 0", false } })
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(FindObjectNamed(c.name) != nullptr, c.loaded);
        }

        // Every active game object heard which level was loaded.
        GameObject* player = FindGameObject("Player of Town");
        ASSERT_NE(player, nullptr);
        // Messages record their receiver by instance ID, and the receiver is the script component,
        // not the game object that carries it.
        const int32_t script = player->FindComponentOfClass(ClassID(MonoBehaviour))->GetInstanceID();
        const auto heard = std::find_if(ScriptMessages().begin(), ScriptMessages().end(), [&](const ScriptMessage& m) {
            return m.receiver == script && m.message == "OnLevelWasLoaded";
        });
        ASSERT_NE(heard, ScriptMessages().end());
        // The message carries the index that was passed to the load.
        EXPECT_EQ(heard->value, 1);
    }

    TEST_F(LevelLoadingTest, AMissingOrDamagedLevelStillReplacesTheSceneAndSaysWhy)
    {
        // A level that loads fine, damaged three ways; and one that does not exist at all.
        const Files good = NewFiles("damaged-level");
        {
            // The intact level is only serialized into memory, to be damaged there; it is never
            // written under its own name. The store and the set can go at the end of the block
            // because the loads need nothing but the files.
            ObjectStore store;
            FileSet set;
            AddLevelManagers(store, set, good.level, 0, 1);
            set.AddHierarchy(good.level, store.MakeGameObject(UniqueName("Never Seen")));
            const Bytes bytes = WriteSerializedFile(set.Describe(good.level));
            // Keeps the first half of the bytes, so the header is there but the data it describes
            // ends too early.
            Bytes truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
            Bytes corrupt = bytes;
            // The file keeps its full length, but its header now claims a metadata size of more
            // than two billion, far more than the file holds.
            WriteHeaderField(corrupt, kHeaderMetadataSize, 0x7FFFFFF0u);
            Bytes empty;
            // Each variant goes into a file of its own, named after the level with a suffix, so
            // the persistent manager meets every one of them as a new file.
            for (const auto& [suffix, content] : { std::make_pair(std::string(".truncated"), truncated),
                                                   std::make_pair(std::string(".corrupt"), corrupt),
                                                   std::make_pair(std::string(".empty"), empty) })
                ASSERT_TRUE(WriteBytesToFile(content.data(), content.size(), DataPath(good.level + suffix)));
        }

        struct Case
        {
            const char* name;
            std::string level;
        };
        // The first name is never written to disk. The other three exist, but cannot be read as a
        // level.
        const Case cases[] = {
            { "missing", UniqueName("no-such-level") },
            { "truncated", good.level + ".truncated" },
            { "corrupt header", good.level + ".corrupt" },
            { "empty file", good.level + ".empty" },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const std::string doomed = UniqueName("Doomed");
            NewSceneObject(doomed);
            const std::vector<int32_t> oldManagers = LevelManagerIDs();

            LogCapture log;
            // The text is not looked at. The capture only keeps what the unload prints out of the
            // test's own output.
            ConsoleCapture console;
            // No shared-assets file exists for any of the cases either, so the load has to get
            // through without both files. Index 7 is used by no other test here, so finding it
            // later proves that this load set it.
            LoadLevelAndWait(c.level, c.level + ".assets", 7, kLevelLoadSingle);
            console.Stop();

            // The four kinds of damage are expected to end in the same message, given once per
            // load.
            EXPECT_EQ(log.CountContaining("The level file '" + c.level + "' could not be opened; the level is loaded without objects."), 1u);
            // The scene was replaced by an empty level with default managers.
            EXPECT_TRUE(GameObjectsNamed(doomed).empty());
            EXPECT_EQ(GetLoadedLevelIndex(), 7);
            for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
            {
                GameManager* manager = FindGameManager(slot);
                ASSERT_NE(manager, nullptr);
                // The old list starts at the first level slot, so the slot number is turned back
                // into a list index. The old manager must be destroyed although the file had no
                // new one to offer.
                EXPECT_EQ(Object::FindByInstanceID(oldManagers[slot - kFirstLevelManagerSlot]), nullptr);
                EXPECT_EQ(CountLive(manager->GetClassID()), 1);
            }
        }
        EXPECT_TRUE(GameObjectsNamed("Never Seen").empty());
    }

    TEST_F(LevelLoadingTest, AnAdditiveLoadOfAMissingLevelChangesNothing)
    {
        const std::string survivor = UniqueName("Survivor");
        NewSceneObject(survivor);
        const std::vector<int32_t> managers = LevelManagerIDs();
        LogCapture log;
        // The additive loads of the other tests mostly pass -1 as the level index too. There is no
        // level to take over from here, so the only trace left should be the message.
        LoadLevelAndWait(UniqueName("no-such-level"), "no-such.assets", -1, kLevelLoadAdditive);
        EXPECT_EQ(log.CountContaining("could not be opened"), 1u);
        EXPECT_EQ(GameObjectsNamed(survivor).size(), 1u);
        // Equal instance IDs mean the very same managers, not new ones of the same classes.
        EXPECT_EQ(LevelManagerIDs(), managers);
    }

    // ---- Additive loads ---------------------------------------------------------------------

    TEST_F(LevelLoadingTest, LoadingALevelAdditivelyTwiceMakesTwoSetsOfObjects)
    {
        const Files files = NewFiles("crates");
        const std::string crate = UniqueName("Crate");
        {
            ObjectStore store;
            FileSet set;
            AddLevelManagers(store, set, files.level, 0, 1);
            Object* wood = store.MakeAsset(ClassID(Material), UniqueName("Wood"));
            // The preload data takes path ID 1 of the shared-assets file by an explicit argument.
            // Its list stays empty here, so the material has to come in through the renderers'
            // references.
            set.Add(files.shared, store.Make<PreloadData>(), 1);
            set.Add(files.shared, wood);
            GameObject& root = store.MakeGameObject(crate);
            AddRenderer(store, root, wood, 255);
            AddRenderer(store, store.MakeGameObject(crate + " Lid", &root), wood, 255);
            // Adding the root brings the lid along with the components of both, so the child needs
            // no call of its own.
            set.AddHierarchy(files.level, root);
            WriteAll(set);
        }

        std::vector<std::set<int32_t>> made;
        for (int load = 0; load < 2; ++load)
        {
            // Taken anew for each round, so that the second set holds only what the second load
            // made.
            const std::set<int32_t> before = LiveInstanceIDs();
            LoadLevelAndWait(files.level, files.shared, -1, kLevelLoadAdditive);
            std::set<int32_t> scene;
            // Keeps only what is new and belongs to the scene. The first load also brings in the
            // wood material, which is persistent and would otherwise make the first set larger
            // than the second.
            for (int32_t id : LiveInstanceIDs())
                if (before.count(id) == 0 && !Object::FindByInstanceID(id)->IsPersistent())
                    scene.insert(id);
            made.push_back(scene);
        }
        // Two game objects with a transform and a renderer each, every time.
        ASSERT_EQ(made[0].size(), 6u);
        ASSERT_EQ(made[1].size(), 6u);
        // Had the second load reused or overwritten objects of the first, some ID would appear in
        // both sets.
        for (int32_t id : made[1])
            EXPECT_EQ(made[0].count(id), 0u) << id;
        EXPECT_EQ(GameObjectsNamed(crate).size(), 2u);
        // The shared asset is one object for both.
        const std::vector<GameObject*> crates = GameObjectsNamed(crate);
        // Both crates must hold the same instance ID for the wood material, although each renderer
        // was read from the level file by a separate load.
        EXPECT_EQ(crates[0]->QueryComponent<Renderer>()->GetMaterial(0).GetInstanceID(),
                  crates[1]->QueryComponent<Renderer>()->GetMaterial(0).GetInstanceID());
    }

    TEST_F(LevelLoadingTest, AnAdditiveLoadMergesTheLevelsLightmapsAndShiftsItsRenderers)
    {
        struct Case
        {
            const char* name;
            int lightmaps;                  // in the loaded level (the scene has 3)
            bool warned;                    // its mode (RNM) differs from the scene's (dual)
            std::vector<int> indices;       // the renderers' indices after the load
            std::vector<int> terrainShifts; // what the terrain scripts were told
            size_t lightmapsAfter;
        };
        // With 3 lightmaps in the scene, the loaded level's own indices 0 and 1 become 3 and 4,
        // and 3 + 2 = 5 lightmaps remain. The indices 254 and 255 must stay as they are. A level
        // without lightmaps shifts nothing, warns about nothing and sends the terrain no message.
        const Case cases[] = {
            { "two lightmaps", 2, true, { 3, 4, 254, 255 }, { 3 }, 5 },
            { "no lightmaps", 0, false, { 0, 1, 254, 255 }, {}, 3 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            LightmapSettings* current = GetLightmapSettingsPtr();
            ASSERT_NE(current, nullptr);
            // Set again in each round, since the first case leaves five lightmaps behind and the
            // expected numbers start from three.
            current->SetLightmaps(LightmapSettings::LightmapList(3));
            current->SetLightmapsMode(kDualLightmapsMode);

            const Files files = NewFiles("lit");
            const std::string prefix = UniqueName("Lit");
            {
                ObjectStore store;
                FileSet set;
                // Both cases are written with the RNM mode. The second one differs from the
                // scene's mode as well, so it is the empty lightmap list that must keep the
                // warning away.
                AddLevelManagers(store, set, files.level, c.lightmaps, kRNMMode);
                Object* stone = store.MakeAsset(ClassID(Material), prefix + " Stone");
                set.Add(files.shared, stone);
                const int indices[] = { 0, 1, 254, 255 };
                for (int i = 0; i < 4; ++i)
                {
                    GameObject& lit = store.MakeGameObject(prefix + " " + std::to_string(i));
                    AddRenderer(store, lit, stone, indices[i]);
                    set.AddHierarchy(files.level, lit);
                }
                // Two objects carry a script, and only the one whose name starts with "Terrain"
                // may be told about the shift. The other is there to show that the message is not
                // sent to scripts at large.
                GameObject& terrain = store.MakeGameObject("Terrain " + prefix);
                store.AddComponent(terrain, ClassID(MonoBehaviour));
                set.AddHierarchy(files.level, terrain);
                GameObject& other = store.MakeGameObject("Script " + prefix);
                store.AddComponent(other, ClassID(MonoBehaviour));
                set.AddHierarchy(files.level, other);
                WriteAll(set);
            }

            // Remembered apart from the pointer, because a new object could be made at the address
            // of a destroyed one and pass a comparison of pointers.
            const int32_t currentID = current->GetInstanceID();
            LogCapture log;
            LoadLevelAndWait(files.level, files.shared, -1, kLevelLoadAdditive);

            EXPECT_EQ(log.CountContaining("The loaded level has a different lightmaps mode than the current one. "
                                          "Current: Dual Lightmaps. Loaded: RNM. Will use: Dual Lightmaps."),
                      c.warned ? 1u : 0u);
            std::vector<int> indices;
            for (int i = 0; i < 4; ++i)
            {
                GameObject* lit = FindGameObject(prefix + " " + std::to_string(i));
                ASSERT_NE(lit, nullptr);
                // Reads the index in its byte form, in which 254 and 255 can be compared with the
                // stored values directly.
                indices.push_back(lit->QueryComponent<Renderer>()->GetLightmapIndexByte());
            }
            EXPECT_EQ(indices, c.indices);

            GameObject* terrain = FindGameObject("Terrain " + prefix);
            ASSERT_NE(terrain, nullptr);
            const int32_t terrainScript = terrain->FindComponentOfClass(ClassID(MonoBehaviour))->GetInstanceID();
            std::vector<int> shifts;
            for (const ScriptMessage& message : ScriptMessages())
                if (message.message == "ShiftLightmapIndex")
                {
                    EXPECT_EQ(message.receiver, terrainScript);
                    shifts.push_back(message.value);
                }
            // Compares the whole list, so a second message to the terrain fails just as a missing
            // one does.
            EXPECT_EQ(shifts, c.terrainShifts);
            // The next round expects no shift at all and would otherwise find the message of this
            // one.
            ScriptMessages().clear();

            // The scene's settings took the lightmaps and kept their mode; the loaded settings
            // are gone and the table is untouched.
            EXPECT_EQ(GetLightmapSettingsPtr(), current);
            EXPECT_EQ(current->GetInstanceID(), currentID);
            EXPECT_EQ(current->GetLightmaps().size(), c.lightmapsAfter);
            EXPECT_EQ(current->GetLightmapsMode(), kDualLightmapsMode);
            EXPECT_EQ(CountLive(ClassID(LightmapSettings)), 1);
        }
    }

    TEST_F(LevelLoadingTest, OnlyASingleLoadReadsTheLevelManagersAndNeitherReadsGlobalManagers)
    {
        struct Case
        {
            const char* name;
            LevelLoadMode mode;
            bool managersReplaced;
        };
        // The file is built the same way for both cases and differs only in its names, so any
        // difference in the result comes from the mode. The single load comes second and takes the
        // scene away with it.
        const Case cases[] = {
            { "additive", kLevelLoadAdditive, false },
            { "single", kLevelLoadSingle, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const Files files = NewFiles("managers");
            {
                ObjectStore store;
                FileSet set;
                AddLevelManagers(store, set, files.level, 1, kDualLightmapsMode);
                // A global manager has no business in a level: it is never read from one.
                set.Add(files.level, store.Make(ClassID(TimeManager)));
                set.AddHierarchy(files.level, store.MakeGameObject(UniqueName("Marker")));
                WriteAll(set);
            }
            const std::vector<int32_t> before = LevelManagerIDs();
            // Held as a pointer across the load: the same object must still be in the slot
            // afterwards, in both modes.
            GameManager* time = FindGameManager(kTimeManagerSlot);

            LoadLevelAndWait(files.level, files.shared, 2, c.mode);

            const std::vector<int32_t> after = LevelManagerIDs();
            for (size_t i = 0; i < after.size(); ++i)
            {
                SCOPED_TRACE(i);
                // One comparison serves both modes: the ID must have changed after the single load
                // and must be the same after the additive one.
                EXPECT_EQ(after[i] != before[i], c.managersReplaced);
                // In the additive case the level's own managers must not be left over beside the
                // scene's, and in the single case the old ones must be gone.
                EXPECT_EQ(CountLive(GetGameManagerTable().classIDs[kFirstLevelManagerSlot + i]), 1);
            }
            EXPECT_EQ(FindGameManager(kTimeManagerSlot), time);
            EXPECT_EQ(CountLive(ClassID(TimeManager)), 1);
        }
    }

    // ---- Files held in memory ---------------------------------------------------------------

    TEST_F(LevelLoadingTest, ALevelHeldInMemoryKeepsItsFileOpenAndOneOnDiskIsClosed)
    {
        struct Case
        {
            const char* name;
            bool inMemory;
        };
        for (const Case& c : { Case { "in memory", true }, Case { "on disk", false } })
        {
            SCOPED_TRACE(c.name);
            const std::string name = UniqueName("streamed");
            const std::string level = c.inMemory ? "BuildPlayer-" + name : name;
            const std::string marker = UniqueName("Streamed Marker");
            Bytes bytes;
            {
                ObjectStore store;
                FileSet set;
                AddLevelManagers(store, set, level, 0, 1);
                set.AddHierarchy(level, store.MakeGameObject(marker));
                bytes = WriteSerializedFile(set.Describe(level));
            }
            // Blocks of 102400 bytes, as a streamed container hands them over; they outlive the
            // file, which is unloaded at the end.
            std::vector<uint8_t> storage(((bytes.size() / 102400) + 1) * 102400, 0);
            std::copy(bytes.begin(), bytes.end(), storage.begin());
            std::vector<uint8_t*> blocks;
            for (size_t at = 0; at < storage.size(); at += 102400)
                blocks.push_back(storage.data() + at);
            // The blocks are given with the true size of the file, so the padding at the end of
            // the last one is not part of the stream.
            if (c.inMemory)
                ASSERT_TRUE(GetPersistentManager()->LoadStreamFromMemory(level, blocks.data(), 0, bytes.size()));
            else
                ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), DataPath(level)));

            // The shared-assets name belongs to no file. The level has no references into it, and
            // its marker must appear all the same.
            LoadLevelAndWait(level, level + ".sharedAssets", -1, kLevelLoadAdditive);

            EXPECT_EQ(GameObjectsNamed(marker).size(), 1u);
            EXPECT_EQ(GetPersistentManager()->IsStreamLoaded(level), c.inMemory);
            // The first check covers open streams of either kind; this one asks for a stream held
            // in memory in particular.
            EXPECT_EQ(GetPersistentManager()->IsMemoryStreamLoaded(level), c.inMemory);
            GetPersistentManager()->UnloadStream(level);
        }
    }

    // ---- Progress and order -----------------------------------------------------------------

    // Steps of the main thread are made by the test; the loading thread waits for them where it
    // hands over. Looks at the condition until it holds (false after 10 s).
    bool WaitUntil(const std::function<bool()>& condition)
    {
        // Uses the standard library's clock because the engine's clock may be replaced while a
        // test waits, and because a steady clock is not moved by changes of the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Yields instead of sleeping, so the wait reacts quickly to the loading thread and
            // does not go through the engine clock.
            std::this_thread::yield();
        }
        return true;
    }

    // The running clock, with the sleeps made off the main thread counted: the loading thread
    // sleeps through the engine clock where it waits for the main thread to integrate (and when
    // idle), so a sleep seen after a state was reached says that the thread has parked in it.
    // One instance for the process, so that a sleep still running when a test ends finds it.
    class LoadingThreadSleeps final : public Clock
    {
    public:
        // Must be paired with Uninstall. A second Install in between would store this clock as its
        // own predecessor, and each reading or sleep would then call itself without end.
        static LoadingThreadSleeps& Install()
        {
            static LoadingThreadSleeps clock;
            // The clock it passes readings and sleeps to, set before anyone can reach it.
            clock.m_Previous.store(&GetClock());
            SetClock(&clock);
            return clock;
        }
        // The predecessor stays stored on purpose: a loading thread that is still inside Sleep
        // reads it after the clock has been exchanged.
        void Uninstall() { SetClock(m_Previous.load()); }

        double GetTimeSinceStartup() override { return m_Previous.load()->GetTimeSinceStartup(); }
        void Sleep(long seconds, long nanoseconds) override
        {
            // Counted before the sleep is passed on, so the count rises when the thread goes to
            // sleep and not when it wakes up. Sleeps of the main thread would say nothing about
            // the loading thread.
            if (!ThreadIdentity::IsMainThread())
                m_Count.fetch_add(1);
            m_Previous.load()->Sleep(seconds, nanoseconds);
        }
        // The number is not reset between tests. It is useful only in comparison with an earlier
        // reading.
        int Count() const { return m_Count.load(); }

    private:
        LoadingThreadSleeps() = default;
        // Both members are atomic because the main thread sets or reads them while the loading
        // thread goes through Sleep.
        std::atomic<Clock*> m_Previous { nullptr };
        std::atomic<int> m_Count { 0 };
    };

    // Ties the exchange of the clock to a scope, so that the engine gets its own clock back even
    // when an ASSERT leaves the test early. Two of them must not be alive at the same time.
    struct SleepWatch
    {
        SleepWatch() : sleeps(LoadingThreadSleeps::Install()) {}
        ~SleepWatch() { sleeps.Uninstall(); }
        LoadingThreadSleeps& sleeps;
    };

    TEST_F(LevelLoadingTest, ProgressRisesWithTheObjectsReadStaysAtNinetyPercentThenEnds)
    {
        const Files files = NewFiles("progress");
        {
            ObjectStore store;
            FileSet set;
            AddLevelManagers(store, set, files.level, 0, 1);
            set.Add(files.shared, store.Make<PreloadData>(), 1);
            // Four materials and the preload data at path ID 1 make up the five shared objects
            // used in the share below.
            for (int i = 0; i < 4; ++i)
                set.Add(files.shared, store.MakeAsset(ClassID(Material), UniqueName("Progress Material")));
            // Each of the three objects brings its Transform along, which makes six scene objects.
            for (int i = 0; i < 3; ++i)
                set.AddHierarchy(files.level, store.MakeGameObject(UniqueName("Progress Object")));
            WriteAll(set);
        }
        PreloadManager& preload = GetPreloadManager();
        PersistentManager& persistent = *GetPersistentManager();
        SleepWatch watch;
        // Counts the loading thread's waits for its main-thread part (none fails).
        SemaphoreFaults handOvers({ kPosixSemaphoreWait, 0, &PreloadManagerHandOverAccess::HandOverSemaphore(preload), true, 0 });
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(files.level, files.shared, -1, kLevelLoadAdditive, false);
        // The request alone does no reading. The progress starts to move after the update step
        // below.
        EXPECT_FLOAT_EQ(operation->GetProgress(), 0.0f);

        // The shared assets are read, then the loading thread waits for their integration.
        preload.UpdateStep();
        // 5 shared objects of 5 + 1 (an additive load reads only the lightmap settings among the
        // level's managers) + 3 * 2 scene objects, weighted 0.9.
        const float sharedShare = 0.9f * 5.0f / 12.0f;
        // The small margin allows for rounding in the floating-point sum. The stricter check from
        // both sides follows once the thread is known to be parked.
        ASSERT_TRUE(WaitUntil([&] { return operation->GetProgress() >= sharedShare - 1e-5f; }));
        // The thread sleeps between its looks at what is left to integrate: two sleeps after the
        // shared assets were read, and it is parked there, not reading on.
        const int sleeps = watch.sleeps.Count();
        ASSERT_TRUE(WaitUntil([&] { return watch.sleeps.Count() >= sleeps + 2; }));
        EXPECT_NEAR(operation->GetProgress(), sharedShare, 1e-5f);
        EXPECT_TRUE(persistent.HasThreadedObjectsToIntegrate());
        // Rules out the other place where the thread can wait: it has not reached the hand-over
        // for the main-thread part yet.
        EXPECT_EQ(handOvers.Seen(), 0);
        EXPECT_FALSE(operation->IsFinished());

        // Integrate, then let the thread read the level and wait for the main-thread part.
        while (persistent.HasThreadedObjectsToIntegrate())
            persistent.IntegrateThreadedObjects(1.0f);
        ASSERT_TRUE(WaitUntil([&] { return handOvers.Seen() == 1; }));
        // All twelve objects are read, so the share is 0.9 * 12 / 12. The last tenth is left for
        // the work on the main thread.
        EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
        EXPECT_FALSE(operation->IsFinished());

        // This serves the hand-over on the calling thread, which lets the operation finish.
        preload.WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsFinished());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
        // The pointer from LoadLevel comes with a reference that belongs to the caller, who has to
        // give it back.
        operation->Release();
    }

    TEST_F(LevelLoadingTest, LoadsRequestedWhileOneRunsFollowItByPriorityThenInOrder)
    {
        std::vector<Files> levels;
        for (int i = 0; i < 3; ++i)
        {
            levels.push_back(NewFiles("queued"));
            ObjectStore store;
            FileSet set;
            AddLevelManagers(store, set, levels.back().level, 0, 1);
            set.Add(levels.back().shared, store.MakeAsset(ClassID(Material), UniqueName("Queued Material")));
            set.AddHierarchy(levels.back().level, store.MakeGameObject(UniqueName("Queued Object")));
            WriteAll(set);
        }

        // The data handed to a callback: its own name and the list shared by all three. The list
        // shows afterwards in which order the operations were completed.
        struct Completion
        {
            std::vector<std::string>* order;
            std::string name;
        };
        std::vector<std::string> order;
        Completion completions[] = { { &order, "first" }, { &order, "second" }, { &order, "urgent" } };
        GameObject& waiter = NewSceneObject(UniqueName("Waiter"));
        // The lambda captures nothing and gets all it needs through the data pointer, so the
        // completions must live until the last callback has run.
        const auto resume = [](Object*, void* data) {
            Completion* completion = static_cast<Completion*>(data);
            completion->order->push_back(completion->name);
        };

        PreloadManager& preload = GetPreloadManager();
        PreloadLevelOperation* first = PreloadLevelOperation::LoadLevel(levels[0].level, levels[0].shared, -1, kLevelLoadAdditive, false);
        // Set before the update step starts the load, so that its completion cannot be missed.
        first->SetCoroutineCallback(resume, &waiter, &completions[0], nullptr);
        preload.UpdateStep();
        // The first runs: it waits for the main thread to integrate its shared assets.
        ASSERT_TRUE(WaitUntil([&] { return GetPersistentManager()->HasThreadedObjectsToIntegrate(); }));

        PreloadLevelOperation* second = PreloadLevelOperation::LoadLevel(levels[1].level, levels[1].shared, -1, kLevelLoadAdditive, false);
        second->SetCoroutineCallback(resume, &waiter, &completions[1], nullptr);
        PreloadLevelOperation* urgent = PreloadLevelOperation::LoadLevel(levels[2].level, levels[2].shared, -1, kLevelLoadAdditive, false);
        urgent->SetCoroutineCallback(resume, &waiter, &completions[2], nullptr);
        // The priority is raised only after the request was made, so it must count when the next
        // operation is chosen. The second load was requested earlier but keeps its lower priority.
        urgent->SetPriority(5);

        // Everything loaded, then one step delivers what completed after the last step of the wait.
        preload.WaitForAllAsyncOperationsToComplete();
        preload.UpdateStep();
        // The first was already running and is not interrupted, the urgent one overtakes by its
        // priority, and the second comes last.
        EXPECT_EQ(order, (std::vector<std::string> { "first", "urgent", "second" }));
        for (PreloadLevelOperation* operation : { first, second, urgent })
        {
            EXPECT_TRUE(operation->IsFinished());
            // The preload manager has given up its own reference by now, which leaves the one
            // released on the next line.
            EXPECT_EQ(operation->GetReferenceCount(), 1);
            operation->Release();
        }
    }

    TEST_F(LevelLoadingTest, ALevelWhoseHandOverFailsIsDroppedWithItsObjects)
    {
        const Files files = NewFiles("dropped");
        const std::string marker = UniqueName("Dropped Marker");
        {
            ObjectStore store;
            FileSet set;
            AddLevelManagers(store, set, files.level, 0, 1);
            GameObject& root = store.MakeGameObject(marker);
            // The child and its script make the dropped level more than a single object, so the
            // reload at the end can show that the whole hierarchy comes back.
            store.AddComponent(store.MakeGameObject(marker + " Child", &root), ClassID(MonoBehaviour));
            set.AddHierarchy(files.level, root);
            WriteAll(set);
        }
        PreloadManager& preload = GetPreloadManager();
        {
            LogCapture capture;
            // The hand-over's wait on the loading thread, and no other thread's wait.
            SemaphoreFaults faults({ kPosixSemaphoreWait, EINVAL, &PreloadManagerHandOverAccess::HandOverSemaphore(preload), true, 1 });
            // The thread runs since the first level; the main thread only integrates, it never
            // serves the hand-over while the wait fails.
            ASSERT_TRUE(preload.IsRunning());
            PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(files.level, files.shared, -1, kLevelLoadAdditive, false);
            // WaitForAllAsyncOperationsToComplete cannot be used here, since it would carry out
            // the main-thread part. Integration has to go on, however, as the loading thread waits
            // for it before it can reach the hand-over.
            while (preload.IsBusy())
            {
                GetPersistentManager()->IntegrateThreadedObjects(1.0f);
                std::this_thread::yield();
            }
            // Delivered without its main-thread part: only the caller's reference is left.
            preload.UpdateStep();
            EXPECT_EQ(operation->GetReferenceCount(), 1);
            EXPECT_EQ(faults.Injected(), 1);
            EXPECT_TRUE(capture.Contains("Failed to wait on a semaphore (errno:22)"));
            EXPECT_FALSE(operation->IsFinished());
            // Everything was read, which gives the full 0.9, but the main-thread part that would
            // bring it to 1 did not take place.
            EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
            // The level's objects were read but never registered; they go with the operation.
            EXPECT_TRUE(GameObjectsNamed(marker).empty());
            operation->Release();
        }
        // The same level loads whole afterwards.
        LoadLevelAndWait(files.level, files.shared, -1, kLevelLoadAdditive);
        EXPECT_EQ(GameObjectsNamed(marker).size(), 1u);
        EXPECT_EQ(GameObjectsNamed(marker + " Child").size(), 1u);
    }

    // ---- Unloading on request ---------------------------------------------------------------

    TEST_F(LevelLoadingTest, UnloadingOnRequestFreesUnusedChainsAndKeepsWhatIsProtectedOrUsed)
    {
        const std::string file = UniqueName("unload") + ".assets";
        std::map<std::string, int32_t> pathIDs;
        {
            ObjectStore store;
            FileSet set;
            // a -> b unused; c -> d with c protected; e used by the scene.
            std::map<std::string, TestAsset*> assets;
            for (const char* name : { "b", "a", "d", "c", "e" })
                assets[name] = static_cast<TestAsset*>(store.MakeAsset(kTestAssetClassID, name));
            // Each of the two references makes a chain. Whether the second asset of a chain stays
            // depends only on what happens to the first.
            assets["a"]->m_Other = PPtr<Object>(assets["b"]);
            assets["c"]->m_Other = PPtr<Object>(assets["d"]);
            // The map is walked in alphabetical order, so a is added before the b it refers to.
            // The file is written only after all five are in, when both ends of each reference
            // have a path ID.
            for (const auto& [name, asset] : assets)
                pathIDs[name] = set.Add(file, asset);
            WriteAll(set);
        }
        // Whatever was unused before goes first, so that the count below is this test's.
        {
            ConsoleCapture quiet;
            GarbageCollectSharedAssets();
        }
        std::map<std::string, int32_t> ids;
        for (const auto& [name, pathID] : pathIDs)
        {
            // The path ID counts only within the file. The persistent manager turns it into the
            // instance ID, by which the asset is then read from disk into memory.
            ids[name] = GetPersistentManager()->GetInstanceIDFromPathAndFileID(file, pathID);
            ASSERT_NE(LoadObjectForInstanceID(ids[name]), nullptr) << name;
        }
        // Only c gets the protecting flag. Nothing but the reference from c can keep d in memory.
        Object::FindByInstanceID(ids["c"])->SetHideFlags(4);
        GameObject& user = CreateGameObject(UniqueName("User"), "Transform", "MeshRenderer", nullptr);
        Renderer* renderer = user.QueryComponent<Renderer>();
        ASSERT_NE(renderer, nullptr);
        renderer->SetMaterialCount(1);
        Renderer::MaterialReference reference;
        // The reference is set by instance ID, so the test asset e can stand in the material slot
        // although it is no material. For the unload it counts only that a scene object refers to
        // it.
        reference.SetInstanceID(ids["e"]);
        renderer->SetMaterial(0, reference);

        ConsoleCapture console;
        // Creating the operation only requests the unload. The work is done during the wait below,
        // with the console capture already running.
        UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Create();
        EXPECT_FALSE(operation->IsFinished());
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        const std::string printed = console.Stop();
        EXPECT_TRUE(operation->IsFinished());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
        operation->Release();

        // The two are a and b. The line break in front also checks that the message starts on a
        // line of its own.
        EXPECT_TRUE(Contains(printed, "\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: ")) << printed;
        struct Case
        {
            const char* name;
            bool loaded;
        };
        // Nothing refers to a, so it goes. The reference from a does not save b, since a itself is
        // unused; d is reached through c, and e through the renderer.
        for (const Case& c : { Case { "a", false }, Case { "b", false }, Case { "c", true }, Case { "d", true }, Case { "e", true } })
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(Object::FindByInstanceID(ids[c.name]) != nullptr, c.loaded);
        }
        // An unloaded asset is still known by its instance ID: it loads again.
        Object* again = LoadObjectForInstanceID(ids["a"]);
        ASSERT_NE(again, nullptr);
        EXPECT_STREQ(again->GetName(), "a");
        // Takes the protection away again, so that c and d do not stay in the engine's memory for
        // the tests that follow.
        Object::FindByInstanceID(ids["c"])->SetHideFlags(0);
    }

    // ---- The level's preload data -----------------------------------------------------------

    TEST_F(LevelLoadingTest, TheLevelsPreloadDataListsWhatTheLoadingThreadReadsFirst)
    {
        const Files files = NewFiles("preloaded");
        std::vector<std::pair<std::string, int32_t>> listed;   // (file, path ID) in list order
        {
            ObjectStore store;
            FileSet set;
            AddLevelManagers(store, set, files.level, 0, 1);
            PreloadData* preload = store.Make<PreloadData>();
            set.Add(files.shared, preload, 1);
            // Listed out of path order, one of them from another file.
            const std::string other = files.shared + ".other";
            Object* late = store.MakeAsset(ClassID(Material), UniqueName("Late"));
            Object* early = store.MakeAsset(ClassID(Material), UniqueName("Early"));
            Object* elsewhere = store.MakeAsset(ClassID(Material), UniqueName("Elsewhere"));
            // The early one is added first and gets the lower path ID, while the list below begins
            // with the late one. Reading in path order would therefore give a different result
            // from reading in list order.
            set.Add(files.shared, early);
            set.Add(files.shared, late);
            set.Add(other, elsewhere);
            for (Object* asset : { late, elsewhere, early })
            {
                preload->m_Assets.push_back(PPtr<Object>(asset));
                // Looks up the holding file for each asset, because a path ID means nothing
                // without its file and one of the three lies in the other file.
                const std::string holder = set.FindFile(asset);
                listed.emplace_back(holder, set.GetPathID(holder, asset));
            }
            WriteAll(set);
        }
        // The load is requested directly, and not through LoadLevelAndWait, because the test needs
        // the operation itself to read the preload IDs from it.
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(files.level, files.shared, -1, kLevelLoadAdditive, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        std::vector<int32_t> expected;
        for (const auto& [file, pathID] : listed)
            expected.push_back(GetPersistentManager()->GetInstanceIDFromPathAndFileID(file, pathID));
        // Compares the order as well as the contents: late, elsewhere, early, just as the preload
        // data lists them.
        EXPECT_EQ(std::vector<int32_t>(operation->GetPreloadIDs().begin(), operation->GetPreloadIDs().end()), expected);
        // Read on the loading thread and integrated: in memory now, also the one of the other file.
        for (int32_t id : expected)
            EXPECT_NE(Object::FindByInstanceID(id), nullptr) << id;
        operation->Release();
    }
}
