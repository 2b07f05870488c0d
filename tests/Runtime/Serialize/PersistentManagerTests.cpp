/*
 * Checks how a manager numbers file paths, gives instance IDs to stored objects, opens serialized
 * files on demand and loads the objects and their references. Most tests build assets in memory,
 * write them to files in the fixture's folder and delete them, so that an object found afterwards
 * must have come from a file. Loading goes from a path and a path ID to an instance ID, and from
 * there to the object. Captured logs tell the failures that must stay silent from those that must
 * report an error.
 */
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace DataBuilder;

namespace
{
    class PersistentManagerTest : public ::testing::Test, public PersistentManagerFixture
    {
    protected:
        // "shared.assets": path 3 (value 30); "level0": path 1 (value 10, referring to
        // shared.assets path 3), path 2 (value 20, referring to level0 path 1), path 4 (value 40,
        // file ID 2 that the file does not have). The fixture folder is the data folder, and the
        // level names the shared file relative to it, as the built data does.
        void WriteTwoFiles()
        {
            SerializedFileDescription shared;
            TestAsset* sharedAsset = NewTestAsset(30);
            shared.objects.push_back(ObjectDescription { .pathID = 3, .object = sharedAsset });
            folder.Write("shared.assets", WriteSerializedFile(shared));
            // The shared file is known by its relative name, while the level is known by the path
            // that Write returns; the tests use both forms.
            sharedPath = "shared.assets";

            SerializedFileDescription level;
            TestAsset* a = NewTestAsset(10);
            TestAsset* b = NewTestAsset(20);
            TestAsset* c = NewTestAsset(40);
            // In memory a reference holds an instance ID. How it is stored comes from
            // level.references below, or from the level's own object list, which is why b's
            // reference to a needs no entry there.
            a->m_Other = PPtr<Object>(sharedAsset);
            b->m_Other = PPtr<Object>(a);
            // An ID without an object behind it: it only serves as the key for the identifier { 2,
            // 9 } below.
            c->m_Other.SetInstanceID(-777);
            // The first number is the file ID, where 1 means the first entry of externals; the
            // second is the path ID in that file. So this reads as path 3 of shared.assets.
            level.references[sharedAsset->GetInstanceID()] = LocalIdentifier { 1, 3 };
            level.references[-777] = LocalIdentifier { 2, 9 };
            level.externals.push_back(ExternalDescription { .pathName = sharedPath });
            level.objects.push_back(ObjectDescription { .pathID = 1, .object = a });
            level.objects.push_back(ObjectDescription { .pathID = 2, .object = b });
            level.objects.push_back(ObjectDescription { .pathID = 4, .object = c });
            levelPath = folder.Write("level0", WriteSerializedFile(level));
            // Must come after both files are written: the level's references are keyed by the
            // instance ID of the shared asset.
            DeleteAllTestAssets();
        }

        // Asks for the instance ID first and then for the object, which is loaded if it is not in
        // memory. The cast relies on the files holding nothing but TestAsset objects; a null
        // result passes through unchanged.
        TestAsset* Load(const std::string& path, int32_t pathID)
        {
            return static_cast<TestAsset*>(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, pathID)));
        }

        // Base classes are constructed before members, so the fixture's folder already exists when
        // its root is taken here.
        WorkingFolderScope dataFolder { folder.Root() };
        std::string sharedPath;
        std::string levelPath;
    };
}

TEST_F(PersistentManagerTest, PathsAreNumberedIgnoringCase)
{
    // With true an unknown path is given the next index; with false it is only looked up, and an
    // unknown one gives -1.
    const int index = manager->PathToFileIndex("Data/Level0", true);
    EXPECT_EQ(manager->PathToFileIndex("data/LEVEL0", true), index);
    // The first spelling is the one kept, although a lookup in other letters finds the same index.
    EXPECT_EQ(manager->FileIndexToPath(index), "Data/Level0");
    EXPECT_EQ(manager->PathToFileIndex("data/level1", false), -1);
    // The failed lookup above used up no number, so the new path follows directly.
    EXPECT_EQ(manager->PathToFileIndex("data/level1", true), index + 1);
    EXPECT_EQ(manager->FileIndexToFileIdentifier(index).pathName, "Data/Level0");
}

TEST_F(PersistentManagerTest, PathRemaps)
{
    manager->SetPathRemap("Library/A", "/first");
    // The same key in other letters replaces the first target instead of adding a second entry.
    manager->SetPathRemap("library/a", "/second");
    EXPECT_EQ(manager->RemapPath("LIBRARY/A"), "/first");
    // An empty target removes the remap, and the path then resolves to its plain absolute form.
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
    // IDs handed out for stored objects are positive and even.
    EXPECT_GT(b->GetInstanceID(), 0);
    EXPECT_EQ(b->GetInstanceID() % 2, 0);

    // Get() loads the target on demand: only b was asked for so far, and following its reference
    // brings in a, and then the shared asset from the other file.
    TestAsset* a = static_cast<TestAsset*>(b->m_Other.Get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_Value, 10);
    TestAsset* shared = static_cast<TestAsset*>(a->m_Other.Get());
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_Value, 30);
    // The reference through the level's external list and the direct question by path arrive at
    // the same ID, so both routes lead to one file index.
    EXPECT_EQ(shared->GetInstanceID(), manager->GetInstanceIDFromPathAndFileID(sharedPath, 3));
    // The external path got its file index and the shared file was opened.
    EXPECT_TRUE(manager->IsStreamLoaded(sharedPath));

    // File ID 2 in a file with one external reference.
    TestAsset* c = Load(levelPath, 4);
    ASSERT_NE(c, nullptr);
    // The identifier { 2, 9 } names a file beyond the single external entry, so it reads as a null
    // reference while the object itself still loads, and nothing is logged.
    EXPECT_EQ(c->m_Other.GetInstanceID(), 0);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(PersistentManagerTest, AvailabilityAndMissingFiles)
{
    WriteTwoFiles();
    LogCapture capture;
    // An ID is given out without the file having to exist; the absence only shows when the object
    // is looked for.
    const int32_t missing = manager->GetInstanceIDFromPathAndFileID(folder.Path("nothere"), 1);
    EXPECT_FALSE(manager->IsObjectAvailable(missing));
    EXPECT_EQ(InstanceIDToObject(missing), nullptr);
    // An ID that the manager has given to no stored object.
    EXPECT_FALSE(manager->IsObjectAvailable(123456));
    EXPECT_TRUE(manager->IsObjectAvailable(manager->GetInstanceIDFromPathAndFileID(levelPath, 1)));
    // The level holds paths 1, 2 and 4. Path 3 also receives an ID, but it is not available and
    // its class ID is -1.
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
    // A change in memory that the reload must overwrite in the same object; the pointer a stays
    // valid throughout.
    a->m_Value = 999;
    EXPECT_TRUE(manager->ReloadFromDisk(a));
    EXPECT_EQ(a->m_Value, 10);
    // One call from the first load and one from the reload.
    EXPECT_EQ(a->m_AfterLoadCalls[kAfterLoadFromDisk], 2);

    LogCapture capture;
    // Created in memory and written to no file, so there is nothing to read it back from: the
    // reload returns false and logs why.
    TestAsset* runtime = NewTestAsset(1);
    EXPECT_FALSE(manager->ReloadFromDisk(runtime));
    EXPECT_TRUE(capture.Contains("Trying to reload asset from disk that is not stored on disk"));
}

TEST_F(PersistentManagerTest, MakeObjectUnpersistentForgetsAndMarksDestroyed)
{
    WriteTwoFiles();
    TestAsset* a = Load(levelPath, 1);
    ASSERT_NE(a, nullptr);
    // Kept so the forgotten ID can be compared with the one the same path and path ID receive
    // later.
    const int32_t id = a->GetInstanceID();
    manager->MakeObjectUnpersistent(id, 1);
    // The object itself stays in memory; what it loses is its link to the file.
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
    // The index is what later lookups rely on, so it must survive the unload while the open stream
    // does not.
    const int index = manager->PathToFileIndex(levelPath, true);
    ASSERT_NE(manager->GetSerializedFileForPath(levelPath), nullptr);
    manager->UnloadStream(levelPath);
    EXPECT_FALSE(manager->IsStreamLoaded(levelPath));
    EXPECT_EQ(manager->PathToFileIndex(levelPath, false), index);
    // Asking by index alone opens the file again, so the index still leads to its path.
    EXPECT_NE(manager->GetSerializedFileForIndex(index), nullptr);
    EXPECT_TRUE(manager->IsStreamLoaded(levelPath));
}

TEST_F(PersistentManagerTest, UnloadNonDirtyStreamsKeepsMemoryFiles)
{
    WriteTwoFiles();
    // Opens the one file that the unload below is expected to close.
    ASSERT_NE(manager->GetSerializedFileForPath(sharedPath), nullptr);
    SerializedFileDescription description;
    description.objects.push_back(ObjectDescription { .pathID = 1, .classID = kTestAssetClassID, .rawData = Bytes(16, 0) });
    // The blocks live until the test ends, beyond the explicit unload of the stream made from
    // them.
    MemoryBlocks blocks(WriteSerializedFile(description));
    ASSERT_TRUE(manager->LoadStreamFromMemory("archive:/CAB-1", blocks.Blocks(), 0, blocks.Size()));
    EXPECT_TRUE(manager->IsMemoryStreamLoaded("archive:/CAB-1"));

    ConsoleCapture console;
    manager->UnloadNonDirtyStreams();
    // One file closed and one still loaded: shared.assets can be opened again from disk, while the
    // memory file has no file on disk to return to.
    EXPECT_NE(console.Stop().find("Unloading 1 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized files: 0)"), std::string::npos);
    EXPECT_FALSE(manager->IsStreamLoaded(sharedPath));
    EXPECT_TRUE(manager->IsStreamLoaded("archive:/CAB-1"));
    // Naming the stream unloads it, even though the general unload passed it by.
    manager->UnloadStream("archive:/CAB-1");
    EXPECT_FALSE(manager->IsMemoryStreamLoaded("archive:/CAB-1"));
}

TEST_F(PersistentManagerTest, CorruptFileIsRetriedAndStaysAbsent)
{
    // Ten zero bytes are no serialized file. Both requests return null and neither logs, unlike
    // the refusal in the next test, which reports its reason.
    const std::string path = folder.Write("broken", Bytes(10, 0));
    LogCapture capture;
    EXPECT_EQ(manager->GetSerializedFileForPath(path), nullptr);
    EXPECT_EQ(manager->GetSerializedFileForPath(path), nullptr);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(PersistentManagerTest, ADamagedFileIsReadAgainOnlyOnceItChanges)
{
    // Another engine's version: refused once its metadata is read, with the reader's messages.
    SerializedFileDescription description;
    description.versionString = "3.5.7f6";
    description.objects.push_back(ObjectDescription { .pathID = 1, .object = NewTestAsset(5) });
    const std::string path = folder.Write("damaged", WriteSerializedFile(description));
    LogCapture capture;
    EXPECT_EQ(manager->GetSerializedFileForPath(path), nullptr);
    // The number is kept, not fixed in advance, because the reader adds messages of its own; later
    // checks only require that it does not grow.
    const size_t firstMessages = capture.Count();
    EXPECT_EQ(capture.CountContaining("because it is corrupted."), 1u);

    // Every later ask (a reference into the file, a loader) answers from the refusal.
    EXPECT_EQ(manager->GetSerializedFileForPath(path), nullptr);
    EXPECT_EQ(InstanceIDToObject(manager->GetInstanceIDFromPathAndFileID(path, 1)), nullptr);
    EXPECT_EQ(capture.Count(), firstMessages);
    // The reason of the refusal stays available to callers after the log message is gone.
    EXPECT_EQ(manager->GetFileOpenFailure(path), "it is corrupted");

    // A repaired file (another size) in its place is read.
    description.versionString = "4.0.0r7";
    // The second object makes the file longer. The first asset must still exist here, since the
    // description refers to it and is written again.
    description.objects.push_back(ObjectDescription { .pathID = 2, .object = NewTestAsset(6) });
    folder.Write("damaged", WriteSerializedFile(description));
    DeleteAllTestAssets();
    EXPECT_NE(manager->GetSerializedFileForPath(path), nullptr);
    // A successful open clears the recorded reason, and the unchanged message count shows that it
    // was silent.
    EXPECT_EQ(manager->GetFileOpenFailure(path), "");
    EXPECT_EQ(capture.Count(), firstMessages);
}

TEST_F(PersistentManagerTest, ExternalPathsResolveOnlyInsideTheDataFolder)
{
    // The data folder holds "shared.assets" (path 3, value 30) and "sub/shared.assets" (value 31);
    // "outside/secret.assets" (value 66) lies beside it. Each case's level names one external file
    // and refers to its path 3.
    const std::string data = folder.Path("Data");
    const std::string outside = folder.Path("outside");
    ASSERT_TRUE(CreateDirectoryRecursive(data + "/sub"));
    ASSERT_TRUE(CreateDirectoryRecursive(outside));
    // The lambda returns nothing, as ASSERT_TRUE requires, and a failed assertion leaves only the
    // lambda. Each file stores its asset at path 3, the path that the levels below refer to.
    auto writeAsset = [](const std::string& path, int32_t value) {
        SerializedFileDescription file;
        file.objects.push_back(ObjectDescription { .pathID = 3, .object = NewTestAsset(value) });
        const Bytes bytes = WriteSerializedFile(file);
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
        DeleteAllTestAssets();
    };
    writeAsset(data + "/shared.assets", 30);
    writeAsset(data + "/sub/shared.assets", 31);
    writeAsset(outside + "/secret.assets", 66);
    // A relative link target is resolved from the folder that holds the link, so Data/link leads
    // to the outside folder next to Data, and Data/inlink leads to Data/sub.
    ASSERT_EQ(0, symlink("../outside", (data + "/link").c_str()));
    ASSERT_EQ(0, symlink("sub", (data + "/inlink").c_str()));
    // Narrows the data folder from the fixture's root to Data. Without it, the outside folder
    // would lie within the data folder.
    WorkingFolderScope scope(data);
    // A remap set by the program may point outside the data folder. The key differs in case from
    // the name used in the table below, which must still find it.
    manager->SetPathRemap("library/mirel default resources", outside + "/secret.assets");

    // A null refusal means that the name is accepted and value is what the referenced asset must
    // hold. Otherwise the text pins down which rule refused the name. In "sub/../../outside" the
    // first ".." only returns to Data and the second one leaves it; backslashes count as
    // separators too.
    const struct { const char* name; std::string external; int32_t value; const char* refusal; } cases[] = {
        {"a name in the data folder", "shared.assets", 30, nullptr},
        {"a name in a subfolder", "sub/shared.assets", 31, nullptr},
        {"a link that stays inside", "inlink/shared.assets", 31, nullptr},
        {"the remapped built-in resources name", "Library/mirel default resources", 66, nullptr},
        {"an empty name (no file)", "", 0, nullptr},
        {"an absolute path", outside + "/secret.assets", 0, "an absolute path leaves the data folder"},
        {"a parent component", "../outside/secret.assets", 0, "a \"..\" component leaves the data folder"},
        {"a parent component after a folder", "sub/../../outside/secret.assets", 0, "a \"..\" component leaves the data folder"},
        {"a parent component between backslashes", "sub\\..\\..\\outside\\secret.assets", 0, "a \"..\" component leaves the data folder"},
        {"a link that leads out", "link/secret.assets", 0, "a symbolic link leads out of the data folder"},
    };
    // Gives each case a level file of its own, level0, level1 and so on, so that no case is
    // answered from a file opened for an earlier one.
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileDescription level;
        // Supplies an instance ID to refer to. It is not among the level's objects, so its value 0
        // is not stored; the identifier { 1, 3 } takes its place in the file.
        TestAsset* target = NewTestAsset(0);
        TestAsset* referrer = NewTestAsset(1);
        referrer->m_Other = PPtr<Object>(target);
        level.references[target->GetInstanceID()] = LocalIdentifier { 1, 3 };
        level.externals.push_back(ExternalDescription { .pathName = c.external });
        level.objects.push_back(ObjectDescription { .pathID = 1, .object = referrer });
        const std::string path = data + "/level" + std::to_string(index++);
        const Bytes bytes = WriteSerializedFile(level);
        ASSERT_TRUE(WriteBytesToFile(bytes.data(), bytes.size(), path));
        DeleteAllTestAssets();

        LogCapture capture;
        TestAsset* loaded = Load(path, 1);
        // The level and its own object must load in all cases; a refused external file costs only
        // the references into it.
        ASSERT_NE(loaded, nullptr);
        if (c.refusal == nullptr)
        {
            // Value 0: a name that is no file, whose references read as null without a message.
            TestAsset* referenced = static_cast<TestAsset*>(loaded->m_Other.Get());
            if (c.value == 0)
            {
                EXPECT_EQ(referenced, nullptr);
            }
            else
            {
                ASSERT_NE(referenced, nullptr);
                EXPECT_EQ(referenced->m_Value, c.value);
            }
            EXPECT_EQ(capture.Count(), 0u);
            continue;
        }
        // The reference is already null in the loaded object, before anything tries to follow it.
        EXPECT_EQ(loaded->m_Other.GetInstanceID(), 0);
        // The refused path got no file index, so nothing was opened through it.
        EXPECT_EQ(manager->PathToFileIndex(c.external, false), -1);
        // Exactly one message for one refused name; the assertion also guards the access to the
        // first entry below.
        ASSERT_EQ(capture.Count(), 1u);
        const CapturedLog entry = capture.Entries()[0];
        EXPECT_EQ(entry.type, kLogTypeError);
        // The whole text is compared, so it must name the level, the external path as the level
        // spells it, the reason and the consequence.
        EXPECT_EQ(entry.message, "The file '" + path + "' references the external file '" + c.external + "', which is refused: " +
                                     c.refusal + ". References to its objects read as null.");
    }
}
