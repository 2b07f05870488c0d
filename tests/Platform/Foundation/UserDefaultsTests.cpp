// User defaults: integer preferences in memory and through the storage file.
#include "Platform/Foundation/UserDefaults.h"

#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <string>

namespace
{
    class UserDefaultsTest : public ::testing::Test
    {
    protected:
        void SetUp() override { UserDefaults::SetStorageFile(""); }
        void TearDown() override { UserDefaults::SetStorageFile(""); }

        static void WriteText(const std::string& path, const std::string& text)
        {
            std::ofstream file(path, std::ios::binary);
            file << text;
        }
    };
}

TEST_F(UserDefaultsTest, ValuesSurviveTheStorageFileAgainstAMapOracle)
{
    TempFolder folder;
    const std::string path = folder / "defaults";
    UserDefaults::SetStorageFile(path);

    std::map<std::string, int> oracle;
    std::mt19937 random(7);
    const char* const keys[] = { "MirelGraphicsQuality", "a", "with space", "=", "-12", "ü" };
    for (int step = 0; step < 200; ++step)
    {
        const std::string key = keys[random() % 6];
        if (random() % 4 == 0)
        {
            UserDefaults::Remove(key);
            oracle.erase(key);
        }
        else
        {
            const int value = static_cast<int>(random());
            ASSERT_TRUE(UserDefaults::SetInteger(key, value));
            oracle[key] = value;
        }
    }
    ASSERT_TRUE(UserDefaults::Synchronize());

    UserDefaults::SetStorageFile("");
    int value = 0;
    EXPECT_FALSE(UserDefaults::GetInteger("a", value)) << "an empty path drops everything";

    UserDefaults::SetStorageFile(path);
    for (const char* key : keys)
    {
        SCOPED_TRACE(key);
        int stored = 12345;
        const bool found = UserDefaults::GetInteger(key, stored);
        ASSERT_EQ(found, oracle.count(key) != 0);
        if (found)
        {
            EXPECT_EQ(stored, oracle[key]);
        }
        else
        {
            EXPECT_EQ(stored, 12345) << "a missing key leaves the value untouched";
        }
    }
}

TEST_F(UserDefaultsTest, MalformedLinesAreSkipped)
{
    TempFolder folder;
    const std::string path = folder / "defaults";
    WriteText(path,
              "5 good\n"
              "nonsense\n"
              " 7 leadingspace\n"
              "8\n"
              "9 \n"
              "99999999999 toolarge\n"
              "12x suffix\n"
              "-2147483648 lowest\n"
              "3 good\n");
    UserDefaults::SetStorageFile(path);
    struct Case
    {
        const char* key;
        bool found;
        int value;
    };
    const Case cases[] = {
        { "good", true, 3 },   // the last line of a key wins
        { "lowest", true, -2147483647 - 1 },
        { "leadingspace", false, 0 },
        { "toolarge", false, 0 },
        { "suffix", false, 0 },
        { "", false, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        int value = 0;
        EXPECT_EQ(UserDefaults::GetInteger(c.key, value), c.found);
        if (c.found)
        {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(UserDefaultsTest, KeysThatCannotBeStoredAreRefused)
{
    const char* const keys[] = { "", "two\nlines", "carriage\rreturn" };
    for (const char* key : keys)
    {
        SCOPED_TRACE(key);
        EXPECT_FALSE(UserDefaults::SetInteger(key, 1));
        int value = 0;
        EXPECT_FALSE(UserDefaults::GetInteger(key, value));
    }
}

TEST_F(UserDefaultsTest, SynchronizeReportsAWriteFailureAndNeedsNoFile)
{
    EXPECT_TRUE(UserDefaults::Synchronize()) << "in memory only";
    TempFolder folder;
    UserDefaults::SetStorageFile(folder / "missing folder/defaults");
    ASSERT_TRUE(UserDefaults::SetInteger("k", 1));
    EXPECT_FALSE(UserDefaults::Synchronize());
}
