// Stored records and resource streams in the player's engine: LocalStore's hexadecimal text in
// the user preferences and what it makes of text that is not a record, ScreenMath's one-byte
// records, DataStream over bytes and over the game's resources, and both request slots served
// to worker threads (refused, timed out, waited for) through their pumps.
#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Game/GameTestModule.h"
#include "tests/Runtime/ExportGenerated/PlayerPbufferTest.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
typedef std::vector<int8_t> Record;
typedef std::vector<std::string> Texts;

// Slot states of LocalStore and DataStream.
const int kIdle = 0, kSave = 2, kLoad = 3, kOpen = 2;

MonoClass* Store() { return ProbeClass("StoreProbe"); }

// The preference text under key; nullopt for none.
std::optional<std::string> StoredText(const std::string& key)
{
    std::string text;
    if (!UserDefaults::GetString(key, text))
        return std::nullopt;
    return text;
}

std::string Text(MonoObject* text)
{
    return text != nullptr ? ScriptingStringToStdString(reinterpret_cast<MonoString*>(text)) : "(null)";
}

// Each test's keys, removed again after it.
class LocalStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Store = Store(); }
    void TearDown() override
    {
        for (const std::string& key : m_Keys)
            UserDefaults::Remove(key);
    }
    std::string Key(const std::string& name)
    {
        m_Keys.push_back("tests.localstore." + name);
        UserDefaults::Remove(m_Keys.back());
        return m_Keys.back();
    }
    Record Load(const std::string& key) { return SByteArray(CallStatic(m_Store, "Load", {NewString(key)})); }
    void Save(const std::string& key, const Record& data) { CallStatic(m_Store, "Save", {NewString(key), NewSByteArray(data)}); }

    MonoClass* m_Store = nullptr;
    std::vector<std::string> m_Keys;
};
}

TEST_F(LocalStoreTest, RecordsAreStoredAsUpperCaseHexAndLoadBack)
{
    const struct
    {
        const char* name;
        Record data;
        std::string text;
        Record loaded; // empty: null
    } cases[] = {
        {"00 7F 80 FF", {0, 127, -128, -1}, "007F80FF", {0, 127, -128, -1}},
        {"one byte", {0x5A}, "5A", {0x5A}},
        {"an empty record is the empty text and loads as null", {}, "", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string key = Key(c.name);
        LogCapture log;
        Save(key, c.data);
        EXPECT_EQ(StoredText(key), c.text);
        EXPECT_EQ(Load(key), c.loaded);
        EXPECT_EQ(log.Count(), 0u);
    }
}

// Text in the preferences that is no record (written by hand, or damaged) gives an error line
// naming the key and null, never a failure of the caller.
TEST_F(LocalStoreTest, TextThatIsNoRecordGivesNull)
{
    const struct
    {
        const char* name;
        std::optional<std::string> text;
        Record loaded;
        size_t errors;
    } cases[] = {
        {"never saved", std::nullopt, {}, 0},
        {"the empty text", "", {}, 0},
        {"odd length ABC", "ABC", {}, 1},
        {"not a digit: 0G", "0G", {}, 1},
        {"a sign: -1", "-1", {}, 1},
        {"lower-case digits read as base 16", "7f80", {127, -128}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string key = Key(c.name);
        if (c.text)
        {
            ASSERT_TRUE(UserDefaults::SetString(key, *c.text));
        }
        LogCapture log;
        EXPECT_EQ(Load(key), c.loaded);
        EXPECT_EQ(log.Count(), c.errors);
        if (c.errors != 0)
        {
            EXPECT_TRUE(log.Contains(key)) << "the error line names the record";
        }
    }
}

TEST_F(LocalStoreTest, ScreenMathKeepsOneByteRecords)
{
    const std::string key = Key("byte"), never = Key("never");
    int value = 200;
    CallStatic(m_Store, "SaveByte", {NewString(key), &value});
    EXPECT_EQ(StoredText(key), "C8");
    EXPECT_EQ(CallInt(m_Store, "LoadByte", {NewString(key)}), -56) << "the first byte, signed";
    EXPECT_EQ(CallInt(m_Store, "LoadByte", {NewString(never)}), -1);
}

// From a worker thread: a save and a load go through the slot and the pump.
TEST_F(LocalStoreTest, AWorkersSaveAndLoadGoThroughThePump)
{
    const std::string key = Key("worker");
    const Record data = {1, -2, 3};
    const Record answer = SByteArray(CallStatic(m_Store, "WorkerRoundTrip", {NewString(key), NewSByteArray(data)}));
    EXPECT_EQ(answer, (Record{1, -2, 3, kIdle}));
    EXPECT_EQ(StoredText(key), "01FE03");
}

// While one worker's save is pending a second worker's save or load is refused at once with an
// error line naming both keys, and only the first is saved.
TEST_F(LocalStoreTest, ABusySlotRefusesASecondWorker)
{
    for (int kind : {kSave, kLoad})
    {
        SCOPED_TRACE(kind == kSave ? "a second save" : "a second load");
        const std::string first = Key("first"), second = Key("second");
        ASSERT_TRUE(UserDefaults::SetString(second, "77"));
        LogCapture log;
        const Record answer = SByteArray(CallStatic(m_Store, "SecondRequestWhileBusy", {NewString(first), NewString(second), &kind}));
        EXPECT_EQ(answer, (Record{kSave, kIdle})) << "no record for the refused one; the first still pending when it returned";
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.Contains(second) && log.Contains(first)) << "the error line names both keys";
        EXPECT_EQ(StoredText(first), "01");
        EXPECT_EQ(StoredText(second), "77");
    }
}

// 500 polls without a pump: the worker gives up with an error line, the request stays posted,
// and the next pump still performs it.
TEST_F(LocalStoreTest, AnUnpumpedRequestTimesOutAndThePumpStillPerformsIt)
{
    const struct
    {
        const char* name;
        int kind;
        std::optional<std::string> stored; // before the worker
        std::optional<std::string> after;  // after the pump
    } cases[] = {
        {"a save", kSave, std::nullopt, "5A"},
        {"a load", kLoad, "11", "11"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string key = Key(c.name);
        if (c.stored)
        {
            ASSERT_TRUE(UserDefaults::SetString(key, *c.stored));
        }
        LogCapture log;
        int kind = c.kind;
        const Record answer = SByteArray(CallStatic(m_Store, "Unpumped", {NewString(key), &kind}));
        EXPECT_EQ(answer, (Record{static_cast<int8_t>(c.kind), kIdle})) << "nothing loaded; the request posted until the pump";
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_TRUE(log.Contains(key) && log.Contains("timed out"));
        EXPECT_EQ(StoredText(key), c.after);
    }
}

// The first worker's load is served, and a second worker asks before the first has looked at
// the slot again: the slot is still held for the first, so the second is refused (an error line
// naming both keys) and the first takes its own record, not the second's.
TEST_F(LocalStoreTest, AServedRecordGoesToItsOwnRequester)
{
    const std::string first = Key("served first"), second = Key("served second");
    ASSERT_TRUE(UserDefaults::SetString(first, "11"));
    ASSERT_TRUE(UserDefaults::SetString(second, "22"));
    LogCapture log;
    EXPECT_EQ(SByteArray(CallStatic(m_Store, "LoadsServedInTurn", {NewString(first), NewString(second)})), (Record{0x11, 99, kIdle}))
        << "the first's record, the marker, nothing for the refused second, the slot idle";
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("refused") && log.Contains(first) && log.Contains(second));
}

namespace
{
// DataStream needs the engine's resources: the player's engine with the Data folder the data
// builder writes, which holds the game's resources ("Images/Palette" is a PNG file's bytes,
// "Fonts/Game" a font).
class DataStreamTest : public PlayerPbufferTest
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        PlayerPbufferTest::SetUp();
        m_Store = Store();
    }
    MonoClass* m_Store = nullptr;
};

// The first bytes of every PNG file: 89 50 4E 47 0D 0A 1A 0A.
const Texts kSignatureReads = {"UnsignedByte", "Byte", "Byte", "Byte", "Int"};
const std::string kSignature = "137 80 78 71 218765834";
}

TEST_F(DataStreamTest, ReadsForwardToTheReader)
{
    const struct
    {
        const char* name;
        Record bytes;
        Texts reads;
        std::vector<int32_t> expected;
    } cases[] = {
        {"Available after 4 of 10", Record(10, 1), {"Byte", "Short", "Bool", "Available"}, {1, 257, 1, 6}},
        {"0xFF: unsigned 255, signed -1", {-1, -1, -1, -2}, {"UnsignedByte", "Byte", "UnsignedShort", "Available"}, {255, -1, 65534, 0}},
        {"ReadInto and ReadBytes fill and give the length", {1, 2, 3}, {"Into:2", "Bytes:4", "Available"}, {2, 4, 0}},
        {"Close drops the bytes", {1, 2, 3}, {"Close", "Available", "Byte"}, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IntArray(CallStatic(m_Store, "StreamReads", {NewSByteArray(c.bytes), NewStringArray(c.reads)})), c.expected);
    }
}

TEST_F(DataStreamTest, ResourcesOpenByNameOnTheMainThread)
{
    const struct
    {
        const char* name;
        const char* resource;
        std::string expected;
    } cases[] = {
        {"a text asset", "Images/Palette", kSignature},
        {"a missing resource fails", "Tables/No such table", "!FileNotFoundException"},
        {"a resource that is no text asset fails", "Fonts/Game", "!FileNotFoundException"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Text(CallStatic(m_Store, "OpenHere", {NewString(c.resource), NewStringArray(kSignatureReads)})), c.expected);
    }
}

// From a worker: the pump opens it; a resource that cannot be opened gives the worker null and
// an error line, and leaves the slot idle.
TEST_F(DataStreamTest, AWorkersOpenGoesThroughThePump)
{
    const struct
    {
        const char* name;
        const char* resource;
        std::string expected;
        size_t errors;
    } cases[] = {
        {"a text asset", "Images/Palette", kSignature + " state 0", 0},
        {"a missing resource", "Tables/No such table", "null state 0", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(Text(CallStatic(m_Store, "OpenFromWorker", {NewString(c.resource), NewStringArray(kSignatureReads)})), c.expected);
        EXPECT_EQ(log.Count(), c.errors);
        if (c.errors != 0)
        {
            EXPECT_TRUE(log.Contains(c.resource));
        }
    }
}

// A second worker waits in its polls while the first one's open is pending, then gets its own.
TEST_F(DataStreamTest, ASecondWorkerWaitsForTheBusySlot)
{
    LogCapture log;
    EXPECT_EQ(Text(CallStatic(m_Store, "SecondOpenWaits", {NewString("Images/Palette"), NewStringArray(kSignatureReads)})),
              kSignature + " / " + kSignature + " state 2 0");
    EXPECT_EQ(log.Count(), 0u);
}

// The first worker's stream is opened, and a second worker asks for another resource before the
// first has looked at the slot again: the second waits until the first has taken its stream,
// then gets its own.
TEST_F(DataStreamTest, EachWorkerGetsTheStreamItAskedFor)
{
    const char* firstName = "Images/Palette";
    const char* secondName = "Packs/Pictures";
    const std::string second = Text(CallStatic(m_Store, "OpenHere", {NewString(secondName), NewStringArray(kSignatureReads)}));
    ASSERT_NE(second.rfind("!", 0), 0u) << second;
    ASSERT_NE(second, kSignature) << "the two resources must read differently";
    LogCapture log;
    EXPECT_EQ(Text(CallStatic(m_Store, "OpensServedInTurn", {NewString(firstName), NewString(secondName), NewStringArray(kSignatureReads)})),
              kSignature + " / " + second + " state 0");
    EXPECT_EQ(log.Count(), 0u);
}

// A slot busy for all of a worker's 500 polls: null, and an error line naming the wanted and the
// pending resource.
TEST_F(DataStreamTest, ASlotBusyForAllThePollsNamesBothResources)
{
    LogCapture log;
    EXPECT_EQ(Text(CallStatic(m_Store, "OpenWhileHeld", {NewString("Tables/Pending"), NewString("Tables/Wanted")})), "null state 0");
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_TRUE(log.Contains("Tables/Wanted") && log.Contains("Tables/Pending")) << "the error line names both";
}
