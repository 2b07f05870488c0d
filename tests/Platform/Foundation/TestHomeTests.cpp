// Every test process runs in a home of its own (tests/Support/TestHome.cpp): the folders the
// engine and the game keep their state in lie in a fresh temporary folder, never under the
// user's own home, so what a person's play left there changes no test and no test writes there.
#include "Platform/Foundation/ApplicationFolders.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

// A new test process removes the homes of processes that are gone once they are two hours old,
// and keeps a younger one and one of a live process (this one).
TEST(TestHome, ANewTestProcessRemovesOnlyOldHomesOfEndedProcesses)
{
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    // A process id no process has: above the kernel's largest.
    const std::string gone = "mirel-test-home-" + std::to_string(1 << 23) + "-";
    const struct
    {
        std::string name;
        int hoursOld;
        bool kept;
    } cases[] = {
        {gone + "old", 3, false},
        {gone + "young", 1, true},
        {"mirel-test-home-" + std::to_string(getpid()) + "-live", 3, true},
    };
    for (const auto& c : cases)
    {
        std::filesystem::create_directories(temporary / c.name / ".local");
        std::filesystem::last_write_time(temporary / c.name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(c.hoursOld));
    }
    // The binary again, as a test process of its own (not inheriting this one's home).
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ASSERT_EQ(std::system(("env -u MIREL_TEST_HOME '" + self + "' --gtest_list_tests > /dev/null").c_str()), 0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::filesystem::exists(temporary / c.name), c.kept);
        std::error_code error;
        std::filesystem::remove_all(temporary / c.name, error);
    }
}
