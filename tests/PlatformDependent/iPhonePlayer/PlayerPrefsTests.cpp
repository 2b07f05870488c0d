// The player's preferences over the user defaults: the key mapping ("@" reads as "_"), which
// stored objects read as texts and which as integers, deleting, and values that other code of
// the process stored under the same keys.
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

#include "Platform/Foundation/ApplicationFolders.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{
    class PlayerPrefsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { UserDefaults::SetStorageFile(""); }
        void TearDown() override { UserDefaults::SetStorageFile(""); }
    };
}

TEST_F(PlayerPrefsTest, TheAtSignNamesTheUnderscoreKey)
{
    EXPECT_TRUE(PlayerPrefs::SetString("a@b", "x"));
    EXPECT_EQ(PlayerPrefs::GetString("a_b", ""), "x");
    EXPECT_EQ(PlayerPrefs::GetString("a@b", ""), "x");
    EXPECT_EQ(PlayerPrefs::KeyToNSString("@@a@"), "__a_");
    PlayerPrefs::DeleteKey("a_b");
    EXPECT_EQ(PlayerPrefs::GetString("a@b", "gone"), "gone");
}

// What GetInt and GetString give for each kind of stored object (stored by other code of the
// process, straight into the user defaults).
TEST_F(PlayerPrefsTest, EachStoredKindReadsAsItsValueOrTheDefault)
{
    struct Case
    {
        const char* name;
        UserDefaultsValue stored;
        int asInt;              // GetInt with the default -99
        const char* asString;   // GetString with the default "default"
    };
    const Case cases[] = {
        { "boolean true", UserDefaultsValue::Boolean(true), 1, "default" },
        { "boolean false", UserDefaultsValue::Boolean(false), 0, "default" },
        { "char", UserDefaultsValue::Integer(-5, 'c'), -5, "default" },
        { "unsigned char", UserDefaultsValue::Integer(200, 'C'), 200, "default" },
        { "int", UserDefaultsValue::Integer(7, 'i'), 7, "default" },
        { "unsigned int", UserDefaultsValue::Integer(8, 'I'), 8, "default" },
        { "short", UserDefaultsValue::Integer(-9, 's'), -9, "default" },
        { "unsigned short", UserDefaultsValue::Integer(10, 'S'), 10, "default" },
        { "long", UserDefaultsValue::Integer(11, 'l'), 11, "default" },
        { "unsigned long", UserDefaultsValue::Integer(12, 'L'), 12, "default" },
        { "long long, truncated", UserDefaultsValue::Integer(INT64_C(0x100000005), 'q'), 5, "default" },
        { "unsigned long long", UserDefaultsValue::Integer(13, 'Q'), 13, "default" },
        { "float", UserDefaultsValue::Float(3.0f), -99, "default" },
        { "double", UserDefaultsValue::Double(4.0), -99, "default" },
        { "text", UserDefaultsValue::Text("5"), -99, "5" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(UserDefaults::SetValue("k", c.stored));
        EXPECT_EQ(PlayerPrefs::GetInt("k", -99), c.asInt);
        EXPECT_EQ(PlayerPrefs::GetString("k", "default"), c.asString);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("missing", -99), -99);
    EXPECT_EQ(PlayerPrefs::GetString("missing", "default"), "default");
}

TEST_F(PlayerPrefsTest, DeleteAllLeavesEveryKeyAtItsDefault)
{
    const char* const keys[] = { "a", "b@c", "b_c", "", "last" };
    int value = 1;
    for (const char* key : keys)
        ASSERT_TRUE(UserDefaults::SetValue(key, UserDefaultsValue::Integer(value++, 'i')));
    ASSERT_TRUE(PlayerPrefs::SetString("text", "t"));
    PlayerPrefs::DeleteAll();
    for (const char* key : keys)
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(PlayerPrefs::GetInt(key, -1), -1);
    }
    EXPECT_EQ(PlayerPrefs::GetString("text", "none"), "none");
    EXPECT_TRUE(UserDefaults::GetKeys().empty());
}

// The player's preferences file that cannot be read (here a folder in its place) is reported and
// the preferences start empty; a missing one is no failure.
TEST_F(PlayerPrefsTest, AnUnreadablePreferencesFileIsReportedAndReadAsEmpty)
{
    TempFolder library;
    SetApplicationFolder(kLibraryFolder, library.Path());
    ASSERT_TRUE(PlayerPrefs::SetString("before", "x"));
    {
        LogCapture log;
        PlayerPrefs::OpenStorage();
        EXPECT_EQ(log.Count(), 0u) << "no file yet";
    }
    ASSERT_TRUE(PlayerPrefs::SetString("kept", "y"));
    PlayerPrefs::Sync();
    ASSERT_EQ(std::remove((library / "Preferences/MirelPlayerPrefs").c_str()), 0);
    ASSERT_EQ(::mkdir((library / "Preferences/MirelPlayerPrefs").c_str(), 0700), 0);
    LogCapture log;
    PlayerPrefs::OpenStorage();
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
    EXPECT_NE(log.Entries()[0].message.find("cannot be read or is damaged; the preferences start empty"), std::string::npos);
    EXPECT_EQ(PlayerPrefs::GetString("kept", "none"), "none");
    SetApplicationFolder(kLibraryFolder, "");
}
