// Build settings: the serialized layout with its reserved bytes, the level file names rebuilt
// after load, and the level lookups.
#include "Runtime/Misc/BuildSettings.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Serialize/TransferTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using TransferTest::Bytes;
using TransferTest::StreamBuilder;

namespace
{
    // What a stream of the build settings holds, in stream order, with the defaults of a fresh
    // manager.
    struct Stored
    {
        std::vector<std::string> levels;
        uint8_t reservedBytes = 0;     // the value of all eight reserved bytes
        bool isEmbedded = false;
        bool enableDynamicBatching = true;
        bool isDebugBuild = true;
        bool usesOnMouseEvents = true;
        std::string version = "1.6.0";
        std::string reservedString;
        // A list of pairs rather than a map, so that a stream can carry the same class ID twice
        // and in a chosen order.
        std::vector<std::pair<int32_t, uint32_t>> classHashes;
    };

    // The stream by hand: levels, five reserved bytes, isEmbedded, three reserved bytes, the
    // three flags, alignment, the version, the reserved string, the hash map.
    Bytes Encode(const Stored& s)
    {
        // Serves in both directions: its bytes are the input for Load and the expected result for
        // Write.
        StreamBuilder b;
        b.I32(static_cast<int32_t>(s.levels.size()));
        for (const std::string& level : s.levels)
            b.Str(level);
        for (int i = 0; i < 5; ++i)
            b.U8(s.reservedBytes);
        b.U8(s.isEmbedded);
        for (int i = 0; i < 3; ++i)
            b.U8(s.reservedBytes);
        // From the first reserved byte to here there are 5 + 1 + 3 + 3 = 12 single-byte values,
        // and alignment comes only after the last of them.
        b.U8(s.enableDynamicBatching).U8(s.isDebugBuild).U8(s.usesOnMouseEvents).Pad();
        b.Str(s.version).Str(s.reservedString);
        b.I32(static_cast<int32_t>(s.classHashes.size()));
        for (const auto& entry : s.classHashes)
            b.I32(entry.first).U32(entry.second);
        return b.Get();
    }

    class BuildSettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeEngineClassesOnce();
            m_Settings = NewBuildSettings();
            // Places the new manager in the slot that GetBuildSettings reads. Each test gets a
            // fresh one, so loaded state does not carry over between tests.
            SetGameManager(kBuildSettingsSlot, m_Settings);
        }
        // The pointer is null here after the registration test, which deletes the manager itself.
        void TearDown() override { DeleteObjectImmediate(m_Settings); }

        static BuildSettings* NewBuildSettings()
        {
            return static_cast<BuildSettings*>(CreateObjectOfClass(ClassID(BuildSettings), 0, kMemBaseObject, kCreateObjectDefault));
        }

        // Reads the stream into the manager as the loaders do: read, then AfterLoad.
        void Load(const Stored& stored)
        {
            // Capturing starts before the read and covers AfterLoad as well, so a message logged
            // by either step fails the test.
            LogCapture capture;
            ReadObjectFromVector(*m_Settings, TransferTest::ToArray(Encode(stored)), 0);
            m_Settings->AfterLoad(kAfterLoadFromDisk);
            EXPECT_EQ(capture.Count(), 0u) << "the stream is read to its end, no further";
        }

        // Leaves every other field at its default, for tests that care only about levels.
        void LoadLevels(const std::vector<std::string>& levels)
        {
            Stored stored;
            stored.levels = levels;
            Load(stored);
        }

        Bytes Write()
        {
            dynamic_array<uint8_t> data;
            WriteObjectToVector(*m_Settings, data, 0);
            return TransferTest::ToBytes(data);
        }

        BuildSettings* m_Settings = nullptr;
    };
}

TEST_F(BuildSettingsTest, RegisteredAsGlobalManagerInSlot11WithDefaults)
{
    ASSERT_NE(m_Settings, nullptr);
    EXPECT_EQ(m_Settings->GetClassName(), "BuildSettings");
    EXPECT_STREQ(m_Settings->GetName(), "BuildSettings");
    EXPECT_TRUE(m_Settings->IsDerivedFrom(ClassID(GlobalGameManager)));
    EXPECT_EQ(&GetBuildSettings(), m_Settings);
    EXPECT_EQ(GetBuildSettingsPtr(), m_Settings);

    EXPECT_TRUE(m_Settings->GetLevels().empty());
    EXPECT_TRUE(m_Settings->GetLevelFileNames().empty());
    EXPECT_TRUE(m_Settings->GetRuntimeClassHashes().empty());
    EXPECT_TRUE(m_Settings->GetEnableDynamicBatching());
    EXPECT_FALSE(m_Settings->GetIsEmbedded());
    EXPECT_TRUE(m_Settings->GetIsDebugBuild());
    EXPECT_TRUE(m_Settings->GetUsesOnMouseEvents());
    EXPECT_EQ(m_Settings->GetVersion(), "1.6.0");
    // 1, 6, 0, release kind 4 (no letter), revision 0.
    EXPECT_EQ(m_Settings->GetVersionNumber(), 0x01608000);

    // The member is cleared first so that TearDown does not delete the same object again. Deletion
    // must also empty the manager slot, which the null result below shows.
    BuildSettings* other = m_Settings;
    m_Settings = nullptr;
    DeleteObjectImmediate(other);
    EXPECT_EQ(GetBuildSettingsPtr(), nullptr);
}

TEST_F(BuildSettingsTest, FreshManagerWritesTheDefaultStream)
{
    // This manager has not been through AfterLoad, so its level list is still empty. Loading an
    // empty list would instead leave one empty level.
    EXPECT_TRUE(TransferTest::SameBytes(Encode(Stored()), Write()));
}

TEST_F(BuildSettingsTest, ReadsEveryFieldIgnoresTheReservedOnesAndWritesThemEmpty)
{
    Stored stored;
    stored.levels = { "Levels/Menu.level", "abc" };
    // A nonzero value shows that the reserved bytes are really skipped: had one been taken for a
    // neighbouring flag, the flags set to false would read as true.
    stored.reservedBytes = 0x5a;
    stored.isEmbedded = true;
    stored.enableDynamicBatching = false;
    stored.isDebugBuild = false;
    stored.usesOnMouseEvents = true;
    stored.version = "3.5.7f6";
    stored.reservedString = "dropped";
    stored.classHashes = { { 4, 0xdeadbeefu }, { 114, 7u }, { 141, 0u } };
    Load(stored);

    EXPECT_EQ(m_Settings->GetLevels(), stored.levels);
    EXPECT_TRUE(m_Settings->GetIsEmbedded());
    EXPECT_FALSE(m_Settings->GetEnableDynamicBatching());
    EXPECT_FALSE(m_Settings->GetIsDebugBuild());
    EXPECT_TRUE(m_Settings->GetUsesOnMouseEvents());
    EXPECT_EQ(m_Settings->GetVersion(), "3.5.7f6");
    // Reads as major 03, minor 5, patch 7, then the digit 8, which a version without a letter also
    // gets, and revision 006.
    EXPECT_EQ(m_Settings->GetVersionNumber(), 0x03578006);
    const BuildSettings::ClassHashMap expectedHashes = { { 4, 0xdeadbeefu }, { 114, 7u }, { 141, 0u } };
    EXPECT_EQ(m_Settings->GetRuntimeClassHashes(), expectedHashes);

    // Everything but the reserved fields must survive the round trip; those come back as zero
    // bytes and an empty string.
    Stored written = stored;
    written.reservedBytes = 0;
    written.reservedString.clear();
    EXPECT_TRUE(TransferTest::SameBytes(Encode(written), Write()));
}

TEST_F(BuildSettingsTest, RepeatedClassIDKeepsTheFirstHash)
{
    Stored stored;
    // Class 20 appears with hashes 1 and 2. The entry read first stays, so the result is 20 to 1
    // and 30 to 3.
    stored.classHashes = { { 20, 1u }, { 20, 2u }, { 30, 3u } };
    Load(stored);
    const BuildSettings::ClassHashMap expected = { { 20, 1u }, { 30, 3u } };
    EXPECT_EQ(m_Settings->GetRuntimeClassHashes(), expected);
}

TEST_F(BuildSettingsTest, TypeTreeKeepsTheReservedNodes)
{
    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    // Shared by the two top-level strings, whose children sit at the same depth. The strings
    // inside levels are one step deeper and are spelled out below.
    const char* const kString =
        "  Array Array -1 0x4000 array\n"
        "   size SInt32 4 0x0\n"
        "   data char 1 0x0\n";
    // Starting from a std::string is needed because kString is a plain pointer, and a literal
    // cannot be added to a pointer. In the dump, usesOnMouseEvents is the one bool with 0x4000,
    // matching the place where Encode aligns. A hash entry has size 8, its two members being 4
    // each.
    const std::string expected = std::string() +
        "Base BuildSettings -1 0x8000 v2\n"
        " levels vector -1 0x8000\n"
        "  Array Array -1 0x8000 array\n"
        "   size SInt32 4 0x0\n"
        "   data string -1 0x8000\n"
        "    Array Array -1 0x4000 array\n"
        "     size SInt32 4 0x0\n"
        "     data char 1 0x0\n"
        " reserved0 bool 1 0x0\n"
        " reserved1 bool 1 0x0\n"
        " reserved2 bool 1 0x0\n"
        " reserved3 bool 1 0x0\n"
        " reserved4 bool 1 0x0\n"
        " isEmbedded bool 1 0x0\n"
        " reserved5 bool 1 0x0\n"
        " reserved6 bool 1 0x0\n"
        " reserved7 bool 1 0x0\n"
        " enableDynamicBatching bool 1 0x0\n"
        " isDebugBuild bool 1 0x0\n"
        " usesOnMouseEvents bool 1 0x4000\n"
        " m_Version string -1 0x8000\n" + kString +
        " reservedString string -1 0x8000\n" + kString +
        " runtimeClassHashes map -1 0x0\n"
        "  Array Array -1 0x0 array\n"
        "   size SInt32 4 0x0\n"
        "   data pair 8 0x0\n"
        "    first int 4 0x0\n"
        "    second UInt32 4 0x0\n";
    EXPECT_EQ(TransferTest::Dump(tree), expected);
}

TEST_F(BuildSettingsTest, ReferenceRemappingVisitsNothing)
{
    struct Counter : GenerateIDFunctor
    {
        int calls = 0;
        // Hands each id back unchanged, so the functor counts visits without altering the object.
        int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override { ++calls; return instanceID; }
    } counter;
    // Levels are loaded first so that the remapping pass runs over a filled object and not just a
    // default one.
    LoadLevels({ "a", "b" });
    RemapTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&counter);
    m_Settings->TransferRemapPPtr(transfer);
    EXPECT_EQ(counter.calls, 0);
}

TEST_F(BuildSettingsTest, AfterLoadRebuildsTheLevelFileNames)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> levels;
        // Differs from the input only for the empty list, where AfterLoad adds a single empty
        // level.
        std::vector<std::string> expectedLevels;
        std::vector<std::string> expectedFiles;
    };
    const Case cases[] = {
        { "three levels", { "Levels/A.level", "Levels/B.level", "Levels/C.level" },
          { "Levels/A.level", "Levels/B.level", "Levels/C.level" }, { "mainData", "level0", "level1" } },
        { "one level", { "Levels/Only.level" }, { "Levels/Only.level" }, { "mainData" } },
        { "no levels: one empty level in mainData", {}, { "" }, { "mainData" } },
    };
    // All cases load into the same manager, from three levels to one to none, so each load has to
    // replace the previous lists and not append to them.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoadLevels(c.levels);
        EXPECT_EQ(m_Settings->GetLevels(), c.expectedLevels);
        EXPECT_EQ(m_Settings->GetLevelFileNames(), c.expectedFiles);
        EXPECT_EQ(m_Settings->GetLevelCount(), static_cast<int>(c.expectedLevels.size()));
    }

    // Twelve levels: the names count on past one digit.
    std::vector<std::string> many(12, "x");
    LoadLevels(many);
    ASSERT_EQ(m_Settings->GetLevelFileNames().size(), 12u);
    // The first level takes mainData and the numbering starts with the second, so index i maps to
    // level(i - 1) and index 11 to level10.
    EXPECT_EQ(m_Settings->GetLevelFileNames()[11], "level10");
}

TEST_F(BuildSettingsTest, LevelLookups)
{
    // Five levels, chosen so that two names differ only in case, one has no extension, one has a
    // dot in its folder and one has two dots in its file name.
    LoadLevels({ "Levels/Scenes/Menu.level", "Levels/Other/menu.level", "Level2", "Levels/a.b/c", "x/Game.Final.level" });

    struct PathCase
    {
        int index;
        const char* path;
        const char* name;
    };
    // An index below zero or at or beyond the count gives empty strings for both lookups.
    const PathCase paths[] = {
        { -1, "", "" },
        { 0, "Levels/Scenes/Menu.level", "Menu" },
        { 1, "Levels/Other/menu.level", "menu" },
        { 2, "Level2", "Level2" },
        { 3, "Levels/a.b/c", "c" },                       // a dot in a folder is no extension
        { 4, "x/Game.Final.level", "Game.Final" },        // only the last extension goes
        { 5, "", "" },                                     // the count itself
        { 1000, "", "" },
    };
    for (const PathCase& c : paths)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(m_Settings->GetLevelPathName(c.index), c.path);
        EXPECT_EQ(m_Settings->GetLevelName(c.index), c.name);
    }

    struct NameCase
    {
        const char* name;
        int expected;
    };
    // Lookup compares the whole name as GetLevelName returns it. "level2" matches because that
    // level has no extension to remove, while a prefix such as "Men" finds nothing.
    const NameCase names[] = {
        { "Menu", 0 },
        { "MENU", 0 },            // case ignored; of two levels with that name the first wins
        { "level2", 2 },
        { "C", 3 },
        { "game.final", 4 },
        { "Menu.level", -1 },     // the extension is not part of the name
        { "Scenes/Menu", -1 },    // nor the folder
        { "Men", -1 },
        { "", -1 },
    };
    for (const NameCase& c : names)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_Settings->GetLevelIndexByName(c.name), c.expected);
    }
}

TEST_F(BuildSettingsTest, TheEmptyLevelOfAnEmptyBuildHasAnEmptyName)
{
    LoadLevels({});
    EXPECT_EQ(m_Settings->GetLevelName(0), "");
    // An empty name is found here because the added level really has that name, whereas in the
    // lookups above no level does. "mainData" is that level's file name, which the search by name
    // does not consider.
    EXPECT_EQ(m_Settings->GetLevelIndexByName(""), 0);
    EXPECT_EQ(m_Settings->GetLevelIndexByName("mainData"), -1);
}
