#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace DataBuilder;

namespace
{
    class PersistentManagerTest : public ::testing::Test, public PersistentManagerFixture
    {
    protected:
        // "shared.assets": path 3 (value 30); "level0": path 1 (value 10, referring to
        // shared.assets path 3), path 2 (value 20, referring to level0 path 1), path 4 (value 40,
        // file ID 2 that the file does not have).
        void WriteTwoFiles()
        {
            SerializedFileDescription shared;
            TestAsset* sharedAsset = NewTestAsset(30);
            shared.objects.push_back(ObjectDescription { .pathID = 3, .object = sharedAsset });
            sharedPath = folder.Write("shared.assets", WriteSerializedFile(shared));

            SerializedFileDescription level;
            TestAsset* a = NewTestAsset(10);
            TestAsset* b = NewTestAsset(20);
            TestAsset* c = NewTestAsset(40);
            a->m_Other = PPtr<Object>(sharedAsset);
            b->m_Other = PPtr<Object>(a);
            c->m_Other.SetInstanceID(-777);
            level.references[sharedAsset->GetInstanceID()] = LocalIdentifier { 1, 3 };
            level.references[-777] = LocalIdentifier { 2, 9 };
            level.externals.push_back(ExternalDescription { .pathName = sharedPath });
            level.objects.push_back(ObjectDescription { .pathID = 1, .object = a });
            level.objects.push_back(ObjectDescription { .pathID = 2, .object = b });
            level.objects.push_back(ObjectDescription { .pathID = 4, .object = c });
            levelPath = folder.Write("level0", WriteSerializedFile(level));
            DeleteAllTestAssets();
        }

        TestAsset* Load(const std::string& path, int32_t pathID)
        {
            return static_cast<TestAsset*>(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, pathID)));
        }

        std::string sharedPath;
        std::string levelPath;
    };
}

TEST_F(PersistentManagerTest, PathsAreNumberedIgnoringCase)
{
    const int index = manager->PathToFileIndex("Data/Level0", true);
    EXPECT_EQ(manager->PathToFileIndex("data/LEVEL0", true), index);
    EXPECT_EQ(manager->FileIndexToPath(index), "Data/Level0");
    EXPECT_EQ(manager->PathToFileIndex("data/level1", false), -1);
    EXPECT_EQ(manager->PathToFileIndex("data/level1", true), index + 1);
    EXPECT_EQ(manager->FileIndexToFileIdentifier(index).pathName, "Data/Level0");
}

TEST_F(PersistentManagerTest, PathRemaps)
{
    manager->SetPathRemap("Library/A", "/first");
    manager->SetPathRemap("library/a", "/second");
    EXPECT_EQ(manager->RemapPath("LIBRARY/A"), "/first");
    manager->SetPathRemap("library/a", "");
    EXPECT_EQ(manager->RemapPath("library/a"), MakeAbsolutePath("library/a"));
}

TEST_F(PersistentManagerTest, LoadsObjectsAndFollowsReferencesAcrossFiles)
{
    WriteTwoFiles();
    LogCapture capture;
    TestAsset* b = Load(levelPath, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->m_Value, 20);
    EXPECT_TRUE(b->IsPersistent());
    EXPECT_EQ(b->m_AfterLoadCalls[kAfterLoadFromDisk], 1);
    EXPECT_GT(b->GetInstanceID(), 0);
    EXPECT_EQ(b->GetInstanceID() % 2, 0);

    TestAsset* a = static_cast<TestAsset*>(b->m_Other.Get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Value, 10);
    TestAsset* shared = static_cast<TestAsset*>(a->m_Other.Get());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_Value, 30);
    EXPECT_EQ(shared->GetInstanceID(), manager->GetInstanceIDFromPathAndFileID(sharedPath, 3));
    // The external path got its file index and the shared file was opened.
    EXPECT_TRUE(manager->IsStreamLoaded(sharedPath));

    // File ID 2 in a file with one external reference.
    TestAsset* c = Load(levelPath, 4);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_Other.GetInstanceID(), 0);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(PersistentManagerTest, AvailabilityAndMissingFiles)
{
    WriteTwoFiles();
    LogCapture capture;
    const int32_t missing = manager->GetInstanceIDFromPathAndFileID(folder.Path("nothere"), 1);
    EXPECT_FALSE(manager->IsObjectAvailable(missing));
    EXPECT_EQ(InstanceIDToObject(missing), nullptr);
    EXPECT_FALSE(manager->IsObjectAvailable(123456));
    EXPECT_TRUE(manager->IsObjectAvailable(manager->GetInstanceIDFromPathAndFileID(levelPath, 1)));
    EXPECT_FALSE(manager->IsObjectAvailable(manager->GetInstanceIDFromPathAndFileID(levelPath, 3)));
    EXPECT_EQ(manager->GetClassIDFromPathAndFileID(levelPath, 1), kTestAssetClassID);
    EXPECT_EQ(manager->GetClassIDFromPathAndFileID(levelPath, 3), -1);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(PersistentManagerTest, ReloadFromDisk)
{
    WriteTwoFiles();
    TestAsset* a = Load(levelPath, 1);
    ASSERT_NE(a, nullptr);
    a->m_Value = 999;
    EXPECT_TRUE(manager->ReloadFromDisk(a));
    EXPECT_EQ(a->m_Value, 10);
    EXPECT_EQ(a->m_AfterLoadCalls[kAfterLoadFromDisk], 2);

    LogCapture capture;
    TestAsset* runtime = NewTestAsset(1);
    EXPECT_FALSE(manager->ReloadFromDisk(runtime));
    EXPECT_TRUE(capture.Contains("Trying to reload asset from disk that is not stored on disk"));
}

TEST_F(PersistentManagerTest, MakeObjectUnpersistentForgetsAndMarksDestroyed)
{
    WriteTwoFiles();
    TestAsset* a = Load(levelPath, 1);
    ASSERT_NE(a, nullptr);
    const int32_t id = a->GetInstanceID();
    manager->MakeObjectUnpersistent(id, 1);
    EXPECT_FALSE(a->IsPersistent());
    int32_t file, path;
    EXPECT_FALSE(manager->InstanceIDToSerializedObjectIdentifier(id, file, path));
    // The stored object is gone from the file: its identifier gets a new ID that loads nothing.
    const int32_t again = manager->GetInstanceIDFromPathAndFileID(levelPath, 1);
    EXPECT_NE(again, id);
    EXPECT_FALSE(manager->IsObjectAvailable(again));
    EXPECT_EQ(InstanceIDToObject(again), nullptr);
}

TEST_F(PersistentManagerTest, UnloadKeepsTheIndexAndReopens)
{
    WriteTwoFiles();
    const int index = manager->PathToFileIndex(levelPath, true);
    ASSERT_NE(manager->GetSerializedFileForPath(levelPath), nullptr);
    manager->UnloadStream(levelPath);
    EXPECT_FALSE(manager->IsStreamLoaded(levelPath));
    EXPECT_EQ(manager->PathToFileIndex(levelPath, false), index);
    EXPECT_NE(manager->GetSerializedFileForIndex(index), nullptr);
    EXPECT_TRUE(manager->IsStreamLoaded(levelPath));
}

TEST_F(PersistentManagerTest, UnloadNonDirtyStreamsKeepsMemoryFiles)
{
    WriteTwoFiles();
    ASSERT_NE(manager->GetSerializedFileForPath(sharedPath), nullptr);
    SerializedFileDescription description;
    description.objects.push_back(ObjectDescription { .pathID = 1, .classID = kTestAssetClassID, .rawData = Bytes(16, 0) });
    MemoryBlocks blocks(WriteSerializedFile(description));
    ASSERT_TRUE(manager->LoadStreamFromMemory("archive:/CAB-1", blocks.Blocks(), 0, blocks.Size()));
    EXPECT_TRUE(manager->IsMemoryStreamLoaded("archive:/CAB-1"));

    ConsoleCapture console;
    manager->UnloadNonDirtyStreams();
    EXPECT_NE(console.Stop().find("Unloading 1 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized files: 0)"), std::string::npos);
    EXPECT_FALSE(manager->IsStreamLoaded(sharedPath));
    EXPECT_TRUE(manager->IsStreamLoaded("archive:/CAB-1"));
    manager->UnloadStream("archive:/CAB-1");
    EXPECT_FALSE(manager->IsMemoryStreamLoaded("archive:/CAB-1"));
}

TEST_F(PersistentManagerTest, CorruptFileIsRetriedAndStaysAbsent)
{
    const std::string path = folder.Write("broken", Bytes(10, 0));
    LogCapture capture;
    EXPECT_EQ(manager->GetSerializedFileForPath(path), nullptr);
    EXPECT_EQ(manager->GetSerializedFileForPath(path), nullptr);
    EXPECT_EQ(capture.Count(), 0u);
}
