// The scene settings of a level: the stored form written by the data builder and read back
// (the built-in occlusion runtime keeps the data bytes, so they are written back unchanged), the
// stream layout, and what a level without data leaves the scene with.
#include "Runtime/Camera/SceneSettings.h"

#include "Platform/Umbra/OcclusionRuntime.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/MirelScene.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <gtest/gtest.h>

using namespace TransferTest;

namespace
{
// The caller owns the object and has to give it to DeleteObjectWithLabel. The static_cast checks
// nothing at run time, so the class in ClassID and the type in the cast must be changed together.
SceneSettings* NewSettings()
{
    return static_cast<SceneSettings*>(CreateObjectOfClass(ClassID(SceneSettings), 0, kMemBaseObject, kCreateObjectDefault));
}

TEST(SceneSettingsTest, ANewManagerHasQueryModeOneAndNoData)
{
    InitializeEngineClassesOnce();
    SceneSettings* settings = NewSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetQueryMode(), 1u);
    EXPECT_EQ(settings->GetOcclusionData(), nullptr);
    EXPECT_TRUE(settings->GetPVSObjects().empty());
    DeleteObjectWithLabel(settings);
}

TEST(SceneSettingsTest, StreamHoldsTheDataBytesAlignedThenTheModeAndBothLists)
{
    InitializeEngineClassesOnce();
    SceneSettings* settings = NewSettings();
    // Five bytes are used because five is not a multiple of four, so a missing alignment step
    // would shift everything after them.
    const uint8_t bytes[] = {9, 8, 7, 6, 5};
    settings->SetOcclusionBytes(bytes, sizeof(bytes));
    ASSERT_NE(settings->GetOcclusionData(), nullptr) << "the built-in runtime keeps the bytes";
    settings->SetQueryMode(3);
    settings->SetPVSObjects({PPtr<Renderer>(), PPtr<Renderer>()});
    settings->SetPVSPortals(std::vector<OcclusionPortalReference>(1));
    dynamic_array<uint8_t> written;
    WriteObjectToVector(*settings, written, 0);
    StreamBuilder expected;
    // In order: the byte count 5, the bytes, the padding, mode 3, then object count 2 with two
    // zero integers for each empty reference, and portal count 1 with one such pair. A field added
    // to the stream or moved in it changes this line.
    expected.I32(5).U8(9).U8(8).U8(7).U8(6).U8(5).Pad().I32(3).I32(2).I32(0).I32(0).I32(0).I32(0).I32(1).I32(0).I32(0);
    EXPECT_TRUE(SameBytes(expected.Get(), ToBytes(written)));

    // A second object is read into, so the values checked below can only have come from the
    // stream.
    SceneSettings* read = NewSettings();
    ReadObjectFromVector(*read, written, 0);
    EXPECT_EQ(read->GetQueryMode(), 3u);
    EXPECT_EQ(read->GetPVSObjects().size(), 2u);
    EXPECT_EQ(read->GetPVSPortals().size(), 1u);
    ASSERT_NE(read->GetOcclusionData(), nullptr);
    // Only the size is compared here; the level test below compares the bytes themselves.
    EXPECT_EQ(GetOcclusionRuntime().GetDataSize(*read->GetOcclusionData()), sizeof(bytes));

    // Reading a stream without bytes releases the data.
    SceneSettings* empty = NewSettings();
    dynamic_array<uint8_t> emptyStream;
    WriteObjectToVector(*empty, emptyStream, 0);
    // The target still holds five bytes and mode 3 from the first read, so a null pointer
    // afterwards shows that old data is dropped and not just left unset.
    ReadObjectFromVector(*read, emptyStream, 0);
    EXPECT_EQ(read->GetOcclusionData(), nullptr);
    DeleteObjectWithLabel(empty);
    DeleteObjectWithLabel(read);
    DeleteObjectWithLabel(settings);
}

// The second base supplies the persistent manager and the folder that the test writes its level
// file to.
class SceneSettingsFileTest : public ::testing::Test, public PersistentManagerFixture
{
};

TEST_F(SceneSettingsFileTest, ALevelsSettingsReadBackAndTheSceneRunsWithoutOcclusion)
{
    DataBuilder::ObjectStore store;
    SceneSettings* settings = store.Make<SceneSettings>();
    ASSERT_NE(settings, nullptr);
    GameObject& statue = store.MakeGameObject("Statue");
    Renderer* renderer = CastToRenderer(store.AddComponent(statue, ClassID(MeshRenderer)));
    ASSERT_NE(renderer, nullptr);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7};
    settings->SetOcclusionBytes(bytes, sizeof(bytes));
    settings->SetQueryMode(2);
    // The reference points at a renderer of the same level, so the statue's hierarchy has to be
    // added to that file too, or there would be nothing for it to resolve to after loading.
    settings->SetPVSObjects({PPtr<Renderer>(renderer)});

    DataBuilder::FileSet files;
    files.Add("level", settings);
    files.AddHierarchy("level", statue);
    const std::string path = folder.Path("level");
    ASSERT_TRUE(files.Write("level", path));

    // The path ID given by the file set is turned into an instance ID and then into the object.
    // The dynamic_cast yields null both for a failed load and for another class, and the next
    // assertion catches either.
    SceneSettings* loaded = dynamic_cast<SceneSettings*>(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, files.GetPathID("level", settings))));
    ASSERT_NE(loaded, nullptr);
    // The source object is still alive, so this makes sure that a loaded copy is examined; the
    // renderer gets the same check below.
    ASSERT_NE(loaded, settings);
    EXPECT_EQ(loaded->GetQueryMode(), 2u);
    ASSERT_EQ(loaded->GetPVSObjects().size(), 1u);
    Renderer* loadedRenderer = CastToRenderer(loaded->GetPVSObjects()[0].Get());
    ASSERT_NE(loadedRenderer, nullptr);
    EXPECT_NE(loadedRenderer, renderer);
    const OcclusionData* data = loaded->GetOcclusionData();
    ASSERT_NE(data, nullptr);
    // The buffer is sized first because GetDataBytes writes through a bare pointer and is given no
    // length.
    std::vector<uint8_t> kept(GetOcclusionRuntime().GetDataSize(*data));
    GetOcclusionRuntime().GetDataBytes(*data, kept.data());
    EXPECT_EQ(kept, std::vector<uint8_t>(bytes, bytes + sizeof(bytes)));

    // In the manager slot: the scene maps it at the next camera, and the built-in runtime
    // makes no query, so every node stays dynamic.
    GameManager* previous = FindGameManager(kSceneSettingsSlot);
    // The earlier manager was remembered above and goes back into the slot at the end, so other
    // tests find the slot as it was.
    SetGameManager(kSceneSettingsSlot, loaded);
    EXPECT_EQ(GetSceneSettingsPtr(), loaded);
    loaded->AfterLoad(kAfterLoadFromDisk);
    GetScene().PrepareCameraRender();
    EXPECT_FALSE(GetScene().HasOcclusionQuery());
    // Mode 2 differs from the 1 of a new manager, so it can only come from the loaded settings.
    EXPECT_EQ(GetScene().GetQueryFlags(), 2u) << "the data's query mode is taken";
    // The slot is restored before the loaded settings are deleted, so it never holds a destroyed
    // object.
    SetGameManager(kSceneSettingsSlot, previous);
    // Destroying the game object takes its renderer with it, so loadedRenderer must not be used
    // after this.
    DestroyObjectWithChecks(loadedRenderer->GetGameObjectPtr());
    DeleteObjectWithLabel(loaded);
    EXPECT_EQ(GetScene().GetQueryFlags(), 1u) << "destroying the settings cleaned the scene up";
}
} // namespace
