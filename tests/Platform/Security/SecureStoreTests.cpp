// The credential store: secrets by key round-trip through its one file, which is the user's only
// (mode 0600, also after a temporary with other bits was left behind) and never holds a secret in
// the clear; removing leaves the others; a damaged file reads as empty and is replaced by the
// next save; a file that cannot be read is never replaced; no log line holds a secret.
#include "Platform/Security/SecureStore.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace
{
class SecureStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = m_Folder / "Security/Credentials";
        SecureStore::SetStorageFile(m_Path);
    }
    void TearDown() override { SecureStore::SetStorageFile(""); }

    std::string FileText() const
    {
        std::ifstream file(m_Path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static unsigned Mode(const std::string& path)
    {
        struct stat info = {};
        return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0xFFFFu;
    }

    TempFolder m_Folder;
    std::string m_Path;
};
}

TEST_F(SecureStoreTest, SecretsRoundTripByKeyInAFileOnlyTheUserMayRead)
{
    LogCapture log;
    const struct
    {
        const char* key;
        std::string secret;
    } cases[] = {{"LoginSettings", "pw1"}, {"other", ""}, {"with space and\nline", std::string("a\0b\xff", 4)}, {"", "empty key"}};
    for (const auto& c : cases)
        ASSERT_TRUE(SecureStore::Save(c.key, c.secret)) << c.key;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        std::string loaded = "untouched";
        ASSERT_TRUE(SecureStore::Load(c.key, loaded));
        EXPECT_EQ(loaded, c.secret);
    }
    EXPECT_EQ(Mode(m_Path), 0600u);
    EXPECT_EQ(FileText().find("pw1"), std::string::npos) << "no secret in the clear";
    EXPECT_EQ(FileText().rfind("#MirelSecureStore1\n", 0), 0u);
    EXPECT_FALSE(log.Contains("pw1"));

    // Replace one, remove one: the others stay.
    ASSERT_TRUE(SecureStore::Save("LoginSettings", "pw2"));
    ASSERT_TRUE(SecureStore::Remove("other"));
    ASSERT_TRUE(SecureStore::Remove("never stored"));
    std::string loaded;
    EXPECT_TRUE(SecureStore::Load("LoginSettings", loaded));
    EXPECT_EQ(loaded, "pw2");
    EXPECT_FALSE(SecureStore::Load("other", loaded));
    EXPECT_TRUE(SecureStore::Load("", loaded));
    EXPECT_EQ(loaded, "empty key");
}

TEST_F(SecureStoreTest, ALeftOverTemporaryWithOtherBitsStillGivesAFileOfMode0600)
{
    ASSERT_TRUE(SecureStore::Save("a", "1"));
    {
        std::ofstream(m_Path + ".tmp") << "left over";
    }
    ::chmod((m_Path + ".tmp").c_str(), 0666);
    ASSERT_TRUE(SecureStore::Save("b", "2"));
    EXPECT_EQ(Mode(m_Path), 0600u);
    EXPECT_EQ(Mode(m_Path + ".tmp"), 0xFFFFu) << "the temporary is renamed into place";
}

// Damaged files read as empty (an error line naming the file) and the next save replaces them.
TEST_F(SecureStoreTest, ADamagedFileReadsAsEmptyAndTheNextSaveReplacesIt)
{
    const char* damaged[] = {"", "no header\n", "#MirelSecureStore1\n61 3", "#MirelSecureStore1\n6 31\n", "#MirelSecureStore1\nzz 31\n",
                             "#MirelSecureStore1\n6131\n", "#MirelSecureStore1\n61 3G\n", "#MirelSecureStore0\n61 31\n"};
    for (const char* text : damaged)
    {
        SCOPED_TRACE(text);
        ASSERT_TRUE(SecureStore::Save("x", "y"));
        {
            std::ofstream(m_Path, std::ios::binary | std::ios::trunc) << text;
        }
        LogCapture log;
        std::string loaded = "untouched";
        EXPECT_FALSE(SecureStore::Load("a", loaded));
        EXPECT_EQ(loaded, "untouched");
        EXPECT_TRUE(log.Contains("The credential store " + m_Path + " is damaged"));
        ASSERT_TRUE(SecureStore::Save("a", "1"));
        EXPECT_TRUE(SecureStore::Load("a", loaded));
        EXPECT_EQ(loaded, "1");
        EXPECT_FALSE(SecureStore::Load("x", loaded)) << "the damaged file's secrets are gone";
    }
}

// A file that cannot be read (here: a folder in its place) is reported and not replaced by one
// holding only the new secret.
TEST_F(SecureStoreTest, AFileThatCannotBeReadIsNotReplaced)
{
    ASSERT_EQ(::mkdir((m_Folder / "Security").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(m_Path.c_str(), 0700), 0);
    LogCapture log;
    EXPECT_FALSE(SecureStore::Save("a", "secret"));
    EXPECT_FALSE(SecureStore::Remove("a"));
    std::string loaded;
    EXPECT_FALSE(SecureStore::Load("a", loaded));
    EXPECT_TRUE(log.Contains("cannot be read"));
    EXPECT_FALSE(log.Contains("secret\n"));
    struct stat info = {};
    ASSERT_EQ(::stat(m_Path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(SecureStoreTest, ThePlugInEntriesStoreLoadAndRemove)
{
    EXPECT_EQ(_secureStoreLoad("k"), nullptr);
    EXPECT_EQ(_secureStoreSave("k", "v\xc3\xa9"), 1);
    ASSERT_NE(_secureStoreLoad("k"), nullptr);
    EXPECT_STREQ(_secureStoreLoad("k"), "v\xc3\xa9");
    EXPECT_EQ(_secureStoreRemove("k"), 1);
    EXPECT_EQ(_secureStoreLoad("k"), nullptr);
    EXPECT_EQ(_secureStoreSave(nullptr, "v"), 0);
    EXPECT_EQ(_secureStoreLoad(nullptr), nullptr);
}
