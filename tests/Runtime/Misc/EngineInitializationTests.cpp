// The player's engine start-up over a Data folder written by the data builder, and the checks
// of the global-manager loaders over variations of "mainData".
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/AfterLoadQueue.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "External/quelvar/Library/ShaderCompiler.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/File.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"
#include "tools/databuilder/PlayerDataBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
    // What one start of the player's engine did. The start runs once per process: the class
    // registry cannot be built twice.
    struct PlayerStart
    {
        TempFolder& application = NewProcessTempFolder();
        bool withoutMainData = true;
        std::string withoutMainDataConsole;
        bool builtData = false;
        bool noGraphics = false;
        bool graphics = false;
        bool graphicsAgain = false;
        std::string console;
    };

    const PlayerStart& StartPlayerOnce()
    {
        static PlayerStart* start = [] {
            PlayerStart* s = new PlayerStart();
            const std::string data = s->application / "Data";
            CreateDirectoryRecursive(data);

            ConsoleCapture missing;
            s->withoutMainData = PlayerInitEngineNoGraphics(data, s->application.Path());
            s->withoutMainDataConsole = missing.Stop();

            // The data builder tool writes the folder, as the build does for the player.
            const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' '" + data + "'";
            s->builtData = std::system(command.c_str()) == 0;

            ConsoleCapture console;
            s->noGraphics = PlayerInitEngineNoGraphics(data, s->application.Path());
            s->graphics = s->noGraphics && PlayerInitEngineGraphics();
            s->graphicsAgain = InitializeEngineGraphics();
            s->console = console.Stop();
            return s;
        }();
        return *start;
    }

    size_t CountOccurrences(const std::string& text, const std::string& what)
    {
        size_t count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }

    void DeleteAllGameManagers()
    {
        dynamic_array<Object*> managers(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(GameManager), &managers, false);
        for (Object* manager : managers)
            DeleteObjectImmediate(manager);
    }
}

TEST(PlayerStartTest, WithoutMainDataThePlayerQuitsBeforeTouchingTheEngine)
{
    const PlayerStart& start = StartPlayerOnce();
    EXPECT_FALSE(start.withoutMainData);
    EXPECT_EQ(start.withoutMainDataConsole, "No mainData file was found, quitting player!\n");
}

TEST(PlayerStartTest, StartsFromADataFolderWrittenByTheDataBuilder)
{
    const PlayerStart& start = StartPlayerOnce();
    ASSERT_TRUE(start.builtData);
    ASSERT_TRUE(start.noGraphics) << start.console;
    ASSERT_TRUE(start.graphics) << start.console;
    EXPECT_TRUE(start.graphicsAgain);
    EXPECT_EQ(CountOccurrences(start.console, "Initialize engine version: 4.0.0r7\n"), 1u) << start.console;
    // Nothing was logged as an error, warning or assertion on the way.
    EXPECT_EQ(start.console.find("(Filename:"), std::string::npos) << start.console;

    // Every global slot holds a manager of its class, read from "mainData"; slot 15's class is
    // not in this player.
    for (int slot = 0; slot < kFirstLevelManagerSlot; ++slot)
    {
        SCOPED_TRACE(GetGameManagerSlotClassName(slot));
        GameManager* manager = FindGameManager(slot);
        const int classID = GetGameManagerTable().classIDs[slot];
        if (classID == -1)
        {
            EXPECT_EQ(slot, kNetworkManagerSlot);
            EXPECT_EQ(manager, nullptr);
            continue;
        }
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetClassID(), classID);
        EXPECT_TRUE(manager->IsPersistent());
        EXPECT_GT(manager->GetInstanceID(), 0);
    }
    // The build's three levels: the first in "mainData", the others in files of their own.
    EXPECT_EQ(GetBuildSettings().GetLevelFileNames(), (std::vector<std::string> { "mainData", "level0", "level1" }));
    EXPECT_EQ(GetBuildSettings().GetLevelName(1), "Town");

    // The services made on the way.
    EXPECT_NE(GetScreenManager(), nullptr);
    EXPECT_NE(GetRenderBufferManager(), nullptr);
    EXPECT_NE(GetGUIEventManagerPtr(), nullptr);
    EXPECT_NE(GetJobScheduler(), nullptr);
    EXPECT_TRUE(Quelvar::AreShaderGlobalsInitialized());
    Object* shader = Shader::GetDefaultShader();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetClassID(), ClassID(Shader));
    EXPECT_EQ(Shader::GetDefaultShader(), shader);
    EXPECT_EQ(GetCurrentDirectory(), start.application / "Data");
}

TEST(PlayerStartTest, TheClassesEnterEveryOldFieldNameOfTheEngine)
{
    ASSERT_TRUE(StartPlayerOnce().noGraphics);
    // Entered by the classes' initialisation, whether their code is built yet or not.
    struct Case
    {
        const char* className;
        const char* oldName;
        const char* newName;
    };
    const Case cases[] = {
        {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
        {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
        {"AnimationClip", "m_UseCompression", "m_Compressed"},
        {"Camera", "is ortho graphic", "orthographic"},
        {"RenderSettings", "m_Ambient", "m_AmbientLight"},
        {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
        {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
        {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
        {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
        {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"GUISkin", "customStyles", "m_CustomStyles"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.className) + "." + c.newName);
        const OldFieldNameSet* oldNames = FindOldFieldNames(c.className, c.newName);
        ASSERT_NE(oldNames, nullptr);
        EXPECT_EQ(oldNames->size(), 1u);
        EXPECT_EQ(oldNames->count(c.oldName), 1u);
    }
    EXPECT_EQ(GetFieldRenames().size(), sizeof(cases) / sizeof(cases[0])) << "and no others";
}

TEST(PlayerStartTest, BuiltinResourcesAreFoundByNameAndClass)
{
    StartPlayerOnce();
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    ASSERT_TRUE(resources.AreAllResourcesAvailable());

    // One name under three classes.
    for (int classID : { ClassID(Font), ClassID(Texture2D), ClassID(Material) })
    {
        SCOPED_TRACE(classID);
        Object* object = resources.GetResource(classID, "Arial.ttf");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassID(), classID);
        EXPECT_STREQ(object->GetName(), "Arial.ttf");
        EXPECT_EQ(resources.GetResource(classID, "Arial.ttf"), object);
    }

    // Every row of the table is in the file the data builder wrote, as its class.
    for (const BuiltinResourceRow& row : GetBuiltinResourceRows())
    {
        SCOPED_TRACE(row.name);
        Object* object = resources.GetResource(StringToClassID(row.className), row.name);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClassName(), row.className);
    }

    LogCapture capture;
    // The key's class must match exactly; unknown names are silent.
    EXPECT_EQ(resources.GetResource(ClassID(Object), "Arial.ttf"), nullptr);
    EXPECT_EQ(resources.GetResource(ClassID(Mesh), "No-Such.fbx"), nullptr);
    EXPECT_EQ(capture.Count(), 0u);

    // A registered entry whose stored object is of another class.
    resources.RegisterResource(10102, "Font stored as material", "Material");
    EXPECT_EQ(resources.GetResource(ClassID(Material), "Font stored as material"), nullptr);
    EXPECT_TRUE(capture.Contains("The resource Font stored as material could not be loaded from the resource file!"));
}

// The default font of the built-in resources: a dynamic font on DejaVu Sans with its family
// named "Arial", the first fallback family, so that its face serves every dynamic font that
// finds none of its own.
TEST(PlayerStartTest, BuiltinFontIsADynamicFontWhoseFaceIsTheLastResort)
{
    StartPlayerOnce();
    Object* object = GetBuiltinResourceManager().GetResource(ClassID(Font), "Arial.ttf");
    ASSERT_NE(object, nullptr);
    Font& builtin = *static_cast<Font*>(object);
    EXPECT_TRUE(builtin.IsDynamic());
    EXPECT_EQ(builtin.m_FontSize, 16);
    ASSERT_FALSE(builtin.GetFontNames().empty());
    EXPECT_EQ(builtin.GetFontNames().front(), "Arial");
    FT_Face face = nullptr;
    EXPECT_TRUE(builtin.GetFaceCache().Find(FontFaceKey("Arial", 0), face));
    EXPECT_NE(face, nullptr);

    // A dynamic font with no file and a family no one has draws with the built-in face.
    Font* font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
    font->Reset();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontSize = 16;
    Font::FontNames names;
    names.push_back(Font::FontString("No Such Family"));
    font->SetFontNames(names);
    font->AfterLoad(kAfterLoadFromDisk);
    int width = 0, height = 0, pitch = 0;
    Rectf vert;
    float advance = 0;
    const uint8_t* pixels = font->RenderGlyph('A', 16, 0, width, height, pitch, vert, advance);
    ASSERT_NE(pixels, nullptr);
    EXPECT_GT(width, 5);
    EXPECT_GT(height, 5);
    EXPECT_GT(advance, 5);
    // The built-in font opened the face in its own cache; the asking font holds none.
    EXPECT_TRUE(font->GetFaceCache().IsEmpty());
    EXPECT_EQ(font->RenderGlyph(0x4E00, 16, 0, width, height, pitch, vert, advance), nullptr);
    DeleteObjectWithLabel(font);
}

// Loaders over variations of "mainData" written in this process. Each test starts and ends with
// no game manager alive.
class GlobalManagerLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartPlayerOnce();
        DeleteAllGameManagers();
    }
    void TearDown() override { DeleteAllGameManagers(); }

    // A "mainData" of its own for each test (the persistent manager keeps files by path).
    std::string Write(const DataBuilder::MainDataDescription& description)
    {
        const std::string path = folder / ("mainData-" + std::to_string(++s_Files));
        EXPECT_TRUE(DataBuilder::WriteMainData(description, path));
        return path;
    }

    TempFolder folder;
    static int s_Files;
};
int GlobalManagerLoadTest::s_Files = 0;

TEST_F(GlobalManagerLoadTest, AManagerAbsentFromTheFileIsMadeWithDefaultValues)
{
    DataBuilder::MainDataDescription description;
    description.omittedSlots = { kAudioManagerSlot };
    // Path ID 5 holds an object that is no manager: slot 4 is treated as missing.
    description.replacedSlots = { { kScriptMapperSlot, ClassID(Texture2D) } };
    const std::string path = Write(description);

    EXPECT_EQ(PreloadGlobalManagers(path), "");
    LogCapture capture;
    EXPECT_EQ(PlayerLoadGlobalManagers(path), "");
    EXPECT_EQ(capture.Count(), 0u);

    for (int slot : { kAudioManagerSlot, kScriptMapperSlot })
    {
        SCOPED_TRACE(slot);
        GameManager* manager = FindGameManager(slot);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetClassID(), GetGameManagerTable().classIDs[slot]);
        EXPECT_STREQ(manager->GetName(), GetGameManagerSlotClassName(slot));
        EXPECT_FALSE(manager->IsPersistent());
        EXPECT_LT(manager->GetInstanceID(), 0);
    }
    EXPECT_TRUE(FindGameManager(kTimeManagerSlot)->IsPersistent());
    // Once the global managers are in, objects of files get IDs from 10000 up.
    EXPECT_GE(GetPersistentManager()->GetInstanceIDFromPathAndFileID(folder / "later.assets", 1), 10000);
}

TEST_F(GlobalManagerLoadTest, TheAudioManagerPreloadedBeforeTheGraphicsIsTheOneTheLoaderKeeps)
{
    struct Case
    {
        const char* name;
        bool omitted;
        bool replacedByTexture;
        bool preloaded;
    };
    const Case cases[] = {
        {"stored", false, false, true},
        {"not stored", true, false, false},
        {"another class at its path ID", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DataBuilder::MainDataDescription description;
        if (c.omitted)
            description.omittedSlots = { kAudioManagerSlot };
        if (c.replacedByTexture)
            description.replacedSlots = { { kAudioManagerSlot, ClassID(Texture2D) } };
        const std::string path = Write(description);

        ASSERT_EQ(PreloadGlobalManagers(path), "");
        PreloadAudioManager(path);
        GameManager* preloaded = FindGameManager(kAudioManagerSlot);
        EXPECT_EQ(preloaded != nullptr, c.preloaded);
        if (preloaded != nullptr)
        {
            EXPECT_EQ(preloaded->GetClassID(), ClassID(AudioManager));
            EXPECT_EQ(preloaded->GetInstanceID(), GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, kAudioManagerSlot + 1));
        }

        LogCapture capture;
        EXPECT_EQ(PlayerLoadGlobalManagers(path), "");
        EXPECT_EQ(capture.Count(), 0u);
        // One audio manager in all: the preloaded one when there was one, else a default one.
        EXPECT_EQ(Object::FindAllDerivedObjects(ClassID(AudioManager), nullptr, false), 1);
        GameManager* kept = FindGameManager(kAudioManagerSlot);
        ASSERT_NE(kept, nullptr);
        if (preloaded != nullptr)
        {
            EXPECT_EQ(kept, preloaded);
        }
        EXPECT_EQ(kept->IsPersistent(), c.preloaded);
        DeleteAllGameManagers();
    }
}

TEST_F(GlobalManagerLoadTest, ErrorTextsOfTheLoaders)
{
    struct Case
    {
        const char* name;
        DataBuilder::MainDataDescription description;
        const char* preloadError;
        const char* loadError;
    };
    const Case cases[] = {
        { "a tag manager where the input manager belongs", { {}, {}, { { kInputManagerSlot, ClassID(TagManager) } }, {} },
          "Could not preload global game manager #1", "Could not load global game manager #1\n" },
        { "no build settings", { {}, { kBuildSettingsSlot }, {}, {} },
          "Could not preload global game manager #11", "" },
        { "no player settings", { {}, { kPlayerSettingsSlot }, {}, {} },
          "Could not preload global game manager #0", "" },
        { "a stored time manager of the wrong class", { {}, {}, { { kTimeManagerSlot, ClassID(InputManager) } }, {} },
          "", "Could not load global game manager #7\n" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.description);
        EXPECT_EQ(PreloadGlobalManagers(path), c.preloadError);
        DeleteAllGameManagers();
        EXPECT_EQ(PlayerLoadGlobalManagers(path), c.loadError);
        DeleteAllGameManagers();
    }
}

TEST_F(GlobalManagerLoadTest, APreloadFromAFileThatDoesNotOpenNamesTheFileAndTheCause)
{
    struct Case
    {
        const char* name;
        size_t keptBytes;   // of the intact file; SIZE_MAX keeps all and puts a folder in its place
        std::string cause;
    };
    const std::string intact = Write(DataBuilder::MainDataDescription());
    std::string bytes;
    ASSERT_TRUE(ReadFileToString(intact, bytes));
    const std::string size = std::to_string(bytes.size());
    const Case cases[] = {
        { "an empty file", 0, "it is empty" },
        { "cut inside the header", 12, "it is too short to hold a serialized file header (12 bytes)" },
        { "cut after the header", 100, "it is truncated: its header gives " + size + " bytes, the file has 100" },
        { "cut one byte short", bytes.size() - 1, "it is truncated: its header gives " + size + " bytes, the file has " + std::to_string(bytes.size() - 1) },
        { "a folder in its place", SIZE_MAX, "it is a folder, not a file" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder / ("damaged-" + std::to_string(++s_Files));
        if (c.keptBytes == SIZE_MAX)
            ASSERT_TRUE(CreateDirectory(path));
        else
            ASSERT_TRUE(WriteBytesToFile(bytes.data(), c.keptBytes, path));
        EXPECT_EQ(PreloadGlobalManagers(path), "Could not preload global game manager #0: the file '" + path + "' could not be read: " + c.cause);
        EXPECT_EQ(FindGameManager(kPlayerSettingsSlot), nullptr);
        DeleteAllGameManagers();
    }
}

TEST_F(GlobalManagerLoadTest, ValidationReportsEveryGlobalSlotWithoutExactlyOneManager)
{
    const std::string path = Write(DataBuilder::MainDataDescription());
    // A second input manager made from code before the load.
    CreateObjectOfClass(ClassID(InputManager), 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_EQ(PlayerLoadGlobalManagers(path), "PlayerLoadGlobalManagers:  Too many instances of InputManager\n");

    dynamic_array<Object*> tagManagers(kMemDynamicArray);
    Object::FindAllDerivedObjects(ClassID(TagManager), &tagManagers, false);
    for (Object* tagManager : tagManagers)
        DeleteObjectImmediate(tagManager);
    EXPECT_EQ(ValidateGlobalManagers(), " Too many instances of InputManager Missing TagManager");
    EXPECT_EQ(FindGameManager(kInputManagerSlot), nullptr);
    EXPECT_EQ(FindGameManager(kTagManagerSlot), nullptr);
    EXPECT_NE(FindGameManager(kTimeManagerSlot), nullptr);
}

TEST_F(GlobalManagerLoadTest, LoadManagersIntoTableMakesMissingLevelManagersAndLogsDuplicates)
{
    const std::string path = Write(DataBuilder::MainDataDescription());
    ASSERT_EQ(PlayerLoadGlobalManagers(path), "");
    GameManager* timeManager = FindGameManager(kTimeManagerSlot);

    AfterLoadQueue empty;
    LogCapture capture;
    LoadManagersIntoTable(empty);
    EXPECT_EQ(capture.Count(), 0u);
    for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
    {
        SCOPED_TRACE(GetGameManagerSlotClassName(slot));
        ASSERT_NE(FindGameManager(slot), nullptr);
        EXPECT_EQ(FindGameManager(slot)->GetClassID(), GetGameManagerTable().classIDs[slot]);
        EXPECT_STREQ(FindGameManager(slot)->GetName(), GetGameManagerSlotClassName(slot));
    }
    EXPECT_EQ(FindGameManager(kTimeManagerSlot), timeManager);

    // A level brings its own build settings: woken with the queue, then it is the one in the
    // table. A second scene-settings manager is logged and the first by address wins.
    DeleteObjectImmediate(&GetGameManager(kBuildSettingsSlot));
    BuildSettings* levelSettings = static_cast<BuildSettings*>(CreateObjectOfClass(ClassID(BuildSettings), 0, kMemBaseObject, kCreateObjectDefault));
    levelSettings->SetLevels({ "Assets/First.level", "Assets/Second.level" });
    Object* sceneSettings[] = { FindGameManager(kSceneSettingsSlot), CreateObjectOfClass(ClassID(SceneSettings), 0, kMemBaseObject, kCreateObjectDefault) };
    AfterLoadQueue queue;
    queue.Add(levelSettings);
    LoadManagersIntoTable(queue);

    EXPECT_EQ(FindGameManager(kBuildSettingsSlot), levelSettings);
    EXPECT_EQ(levelSettings->GetLevelFileNames(), (std::vector<std::string> { "mainData", "level0" }));
    EXPECT_EQ(queue.GetList(AfterLoadQueue::kManagerList).size(), 0u);
    EXPECT_EQ(capture.CountContaining("Multiple managers are loaded of type: SceneSettings"), 1u);
    EXPECT_EQ(FindGameManager(kSceneSettingsSlot), std::min(sceneSettings[0], sceneSettings[1], std::less<Object*>()));
}
