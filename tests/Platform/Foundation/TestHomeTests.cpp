// Every test process runs in a home of its own (tests/Support/TestHome.cpp): the folders the
// engine and the game keep their state in lie in a fresh temporary folder, never under the
// user's own home, so what a person's play left there changes no test and no test writes there.
#include "Platform/Foundation/ApplicationFolders.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Under(const std::string& path, const std::string& folder)
{
    return !folder.empty() && path.compare(0, folder.size() + 1, folder + "/") == 0;
}
}

TEST(TestHome, TheStateFoldersLieInAFreshTemporaryHomeNotTheUsers)
{
    const std::string home = Variable("HOME");
    const std::string temporary = std::filesystem::temp_directory_path().string();
    ASSERT_TRUE(Under(home, temporary)) << home;
    EXPECT_EQ(Variable("MIREL_TEST_HOME"), home);
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_NE(home, user->pw_dir);
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Under(Variable(name), home)) << Variable(name);
        EXPECT_TRUE(std::filesystem::is_directory(Variable(name)));
    }
    EXPECT_TRUE(Under(GetLibraryDirectoryPath(), home)) << GetLibraryDirectoryPath();
    EXPECT_TRUE(Under(SystemInfo::GetDocumentsPath(), home)) << SystemInfo::GetDocumentsPath();
    EXPECT_TRUE(Under(SystemInfo::GetCachesPath(), home)) << SystemInfo::GetCachesPath();
}

// A forked child that exits runs the exit handlers too: the parent's home stays.
TEST(TestHome, AForkedChildsExitLeavesTheHome)
{
    const std::string home = Variable("HOME");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        std::exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(std::filesystem::is_directory(home));
}
