// AssetCache in the player's engine over the test packs of the Data folder (written by
// tools/databuilder/GameTestPacks.h with the game's pack writer), each constructed by its full
// path as the map state does: the index, lookups, key positions, name characters, copies, the
// statics around a failed open and Release, and damaged packs.
#include "tests/Game/Screens/ScreensFrameTest.h"
#include "tests/Support/LogCapture.h"
#include "tools/databuilder/GameResourcesBuilder.h"
#include "tools/databuilder/GameTestPacks.h"
#include "tools/databuilder/ResourcePackWriter.h"

#include <optional>

namespace
{
using AssetCacheTest = ScreensFrameTest;

MonoClass* Packs() { return ProbeClass("AssetCacheProbe"); }

std::vector<std::string> Open(const std::string& path)
{
    return StringArray(CallStatic(Packs(), "Open", {NewString(path)}));
}

// FindBytes of the entry, nullopt for none.
std::optional<std::vector<int8_t>> Find(const std::string& path, const std::string& name)
{
    MonoObject* found = CallStatic(Packs(), "Find", {NewString(path), NewString(name)});
    if (found == nullptr)
        return std::nullopt;
    return SByteArray(found);
}

std::vector<int8_t> Bytes(const std::string& text) { return std::vector<int8_t>(text.begin(), text.end()); }

std::vector<int8_t> ByteRun(int from, int count)
{
    std::vector<int8_t> bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<int8_t>(from + i));
    return bytes;
}

std::string TestPackBytes(const std::string& name)
{
    for (const DataBuilder::GameTestPack& pack : DataBuilder::GameTestPacks())
        if (pack.name == name)
            return pack.bytes;
    ADD_FAILURE() << "no test pack " << name;
    return "";
}

const std::string kPrefix = "Tests/Packs/";
}

// Each pack's names in index order, and what FindBytes answers for names in and out of it.
TEST_F(AssetCacheTest, TheIndexGivesTheNamesAndTheFirstEntryOfANameAnswers)
{
    using Bytes_ = std::optional<std::vector<int8_t>>;
    // A name missing from the last 4 bytes of ShortData reads as 0 and is unscrambled: the key's
    // bytes at the entry's positions 4 to 9.
    std::vector<int8_t> shortData = ByteRun(1, 4);
    for (int i = 4; i < 10; ++i)
        shortData.push_back(DataBuilder::kPackKey[i]);
    const struct
    {
        const char* pack;
        std::vector<std::string> names;
        std::vector<std::pair<std::string, Bytes_>> lookups;
    } cases[] = {
        {"Empty", {}, {{"", std::nullopt}, {"x", std::nullopt}}},
        {"Nothing", {}, {{"", std::nullopt}}},
        {"Duplicates", {"Twice", "Twice", "Other"}, {{"Twice", Bytes("abc")}, {"Other", Bytes("x")}, {"twice", std::nullopt}, {"Twic", std::nullopt}}},
        {"ZeroSize", {"Void.png", "Void"}, {{"Void", std::vector<int8_t>{}}, {"Void.png", std::vector<int8_t>{}}}},
        {"KeyRun", {"First", "Second"}, {{"First", ByteRun(10, 5)}, {"Second", ByteRun(20, 20)}}},
        // 0xC1 is the character 0xFFC1 (sign-extended), not 0x00C1.
        {"HighName", {"\xEF\xBF\x81", "A\xEF\xBE\x80\xEF\xBF\xBF"},
         {{"\xEF\xBF\x81", Bytes("hi")}, {"\xC3\x81", std::nullopt}, {"A\xEF\xBE\x80\xEF\xBF\xBF", Bytes("x")}}},
        {"ShortData", {"Data"}, {{"Data", shortData}}},
        // The index could not be read to its end: the pack answers nothing, not even for the
        // entry read before the failure.
        {"NegativeLength", {"Good", "<null>"}, {{"Good", std::nullopt}}},
        {"ShortIndex", {"Good", std::string("Na") + char(DataBuilder::kPackKey[2]) + char(DataBuilder::kPackKey[3])}, {{"Good", std::nullopt}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pack);
        std::vector<std::string> expected = {""};
        expected.insert(expected.end(), c.names.begin(), c.names.end());
        EXPECT_EQ(Open(kPrefix + c.pack), expected);
        for (const auto& [name, bytes] : c.lookups)
        {
            SCOPED_TRACE(name);
            EXPECT_EQ(Find(kPrefix + c.pack, name), bytes);
        }
    }
}

// The block is one scrambled run: the second entry after a 5-byte first starts at key[5].
TEST_F(AssetCacheTest, TheKeyPositionRunsAcrossTheWholeBlock)
{
    const std::string pack = TestPackBytes(kPrefix + "KeyRun");
    const size_t block = pack.size() - 25;   // "First" 5 bytes, "Second" 20
    ASSERT_EQ(pack.size(), 1 + (1 + 5 + 2) + (1 + 6 + 2) + 25u);
    EXPECT_EQ(static_cast<uint8_t>(pack[block]), static_cast<uint8_t>(10 ^ DataBuilder::kPackKey[0]));
    EXPECT_EQ(static_cast<uint8_t>(pack[block + 5]), static_cast<uint8_t>(20 ^ DataBuilder::kPackKey[5]));
    EXPECT_EQ(static_cast<uint8_t>(pack[block + 13]), static_cast<uint8_t>(28 ^ DataBuilder::kPackKey[0]));
    EXPECT_EQ(Find(kPrefix + "KeyRun", "Second"), ByteRun(20, 20));
}

// GetImage takes the entry of the name and the image suffix and decodes it; FindBytes takes the
// name as given; an empty entry decodes to nothing.
TEST_F(AssetCacheTest, ImagesAreTheEntriesOfTheNameAndTheSuffix)
{
    const struct
    {
        std::string pack, name;
        std::vector<int32_t> expected;   // FindBytes answered, GetImage answered, width, height
    } cases[] = {
        {DataBuilder::kGamePackResource, DataBuilder::kGameQuartersEntry, {0, 1, DataBuilder::kGameQuartersSize, DataBuilder::kGameQuartersSize}},
        {DataBuilder::kGamePackResource, std::string(DataBuilder::kGameQuartersEntry) + DataBuilder::kPackImageSuffix, {1, 0, -1, -1}},
        {DataBuilder::kGamePackResource, DataBuilder::kGameNumbersEntry, {1, 0, -1, -1}},
        {kPrefix + "ZeroSize", "Void", {1, 0, -1, -1}},
        {kPrefix + "Empty", "Void", {0, 0, -1, -1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pack + " " + c.name);
        EXPECT_EQ(IntArray(CallStatic(Packs(), "Lookups", {NewString(c.pack), NewString(c.name)})), c.expected);
    }
    EXPECT_EQ(Find(DataBuilder::kGamePackResource, DataBuilder::kGameNumbersEntry), ByteRun(0, DataBuilder::kGameNumbersCount));
}

TEST_F(AssetCacheTest, EveryLookupReturnsAFreshCopy)
{
    EXPECT_EQ(IntArray(CallStatic(Packs(), "FreshCopies", {NewString(kPrefix + "Duplicates"), NewString("Twice")})),
              (std::vector<int32_t>{1, 1, 1, 1}));
}

// A pack that does not exist: the open's failure reaches the caller, and current, secondary and
// the cache keep what they held; Release twice leaves current null without an error, the pack
// kept in the cache with its data.
TEST_F(AssetCacheTest, AFailedOpenChangesNothingAndReleaseTwiceIsHarmless)
{
    const std::vector<std::string> figures =
        StringArray(CallStatic(Packs(), "Statics", {NewString(kPrefix + "Duplicates"), NewString(kPrefix + "No such pack")}));
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[0].substr(0, 22), "FileNotFoundException:") << figures[0];
    EXPECT_NE(figures[0].find("Tests/Packs/No such pack"), std::string::npos) << figures[0];
    EXPECT_EQ(figures[1], "111") << "current, secondary, the cache";
    EXPECT_EQ(figures[2], "11") << "current null, the pack cached with its data";
}

// Damage inside the index is logged once and ends the reading (no exception leaves the
// constructor); a short data block or a resource without a byte is no error.
TEST_F(AssetCacheTest, DamagedPacksAreLoggedAndKeptAnsweringNotFound)
{
    const struct
    {
        const char* pack;
        const char* logged;   // the failure's type in the error line, "" for no error
    } cases[] = {
        {"NegativeLength", "OverflowException"},
        {"ShortIndex", "IndexOutOfRangeException"},
        {"ShortData", ""},
        {"Nothing", ""},
        {"Empty", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pack);
        LogCapture log;
        EXPECT_EQ(Open(kPrefix + c.pack)[0], "") << "nothing leaves the constructor";
        size_t errors = 0;
        for (const CapturedLog& entry : log.Entries())
            errors += entry.type == kLogTypeError ? 1 : 0;
        EXPECT_EQ(errors, c.logged[0] != 0 ? 1u : 0u);
        if (c.logged[0] != 0)
        {
            EXPECT_EQ(log.CountContaining(c.logged), 1u);
        }
    }
}
