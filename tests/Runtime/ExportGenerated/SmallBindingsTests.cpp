// The name hash of MirelEngine.Animator and the text preferences of MirelEngine.PlayerPrefs,
// called through the runtime as scripts call them.
#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "tests/Runtime/ExportGenerated/EngineCallTest.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>
#include <zlib.h>

#include <cstdint>
#include <string>

namespace
{
// Runs the Animator name hash and the PlayerPrefs text calls through the managed runtime and
// compares them with zlib and with the native preferences store. The fixture's helpers turn C
// strings into managed strings and results back into native values. The preferences outlast a
// single call, so the steps of the preferences test build on one another and must keep their
// order.
class SmallBindingsTest : public EngineCallTest
{
protected:
    void TearDown() override
    {
        UserDefaults::SetStorageFile("");
        EngineCallTest::TearDown();
    }

    int Hash(MonoString* name)
    {
        void* arguments[] = {name};
        MonoObject* boxed = Call("Animator", "StringToHash", arguments, 1);
        EXPECT_EQ(raised, "");
        return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : -1;
    }

    void SetString(const char* key, const char* value)
    {
        void* arguments[] = {ScriptingStringNew(key), ScriptingStringNew(value)};
        Call("PlayerPrefs", "SetString", arguments, 2);
        EXPECT_EQ(raised, "");
    }

    // A managed string is itself an object, so the result is cast rather than unboxed as the hash
    // is.
    std::string GetString(const char* key, const char* defaultValue)
    {
        void* arguments[] = {ScriptingStringNew(key), ScriptingStringNew(defaultValue)};
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(Call("PlayerPrefs", "GetString", arguments, 2)));
    }
};

// zlib's result type may be wider than 32 bits. Cutting it to 32 and reading those as signed gives
// what a managed int holds: 0xCBF43926 becomes -873187034.
int ZlibCrc(const std::string& bytes)
{
    return static_cast<int>(static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()))));
}
}

TEST_F(SmallBindingsTest, StringToHashIsZlibCrc32)
{
    struct Case
    {
        const char* name;
        const char* utf8;
    };
    // The last text has 9 characters but 12 UTF-8 bytes, so a hash over UTF-16 units would give
    // another value.
    const Case cases[] = {
        {"ascii", "Base Layer.Run"},
        {"empty", ""},
        {"non-ascii hashes the utf-8 bytes", "Sprung \xc3\xbc\xe2\x82\xac"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(Hash(ScriptingStringNew(each.utf8)), ZlibCrc(each.utf8));
    }
    EXPECT_EQ(Hash(ScriptingStringNew("")), 0);
    EXPECT_EQ(Hash(nullptr), 0);
    EXPECT_EQ(static_cast<uint32_t>(Hash(ScriptingStringNew("123456789"))), 0xCBF43926u) << "the CRC-32 check value";
}

TEST_F(SmallBindingsTest, PlayerPrefsTexts_AtSignNamesTheUnderscoreKey)
{
    UserDefaults::SetStorageFile("");
    SetString("player@score", "high");
    // Writing "player@score" stored the text under "player_score". Reads map the key the same way,
    // so both spellings find it.
    EXPECT_EQ(GetString("player_score", "none"), "high");
    EXPECT_EQ(GetString("player@score", "none"), "high");
    EXPECT_EQ(GetString("missing", "none"), "none");

    // Written natively, past the bindings, to put a number where a text is then asked for.
    ASSERT_TRUE(UserDefaults::SetInteger("number", 3));
    EXPECT_EQ(GetString("number", "none"), "none") << "a number is no text";

    // Deletion maps the key too: the spelling with the at sign removes the underscore entry.
    void* key[] = {ScriptingStringNew("player@score")};
    Call("PlayerPrefs", "DeleteKey", key, 1);
    EXPECT_EQ(GetString("player_score", "none"), "none");
    SetString("a", "1");
    Call("PlayerPrefs", "DeleteAll");
    EXPECT_EQ(GetString("a", "none"), "none");
}
