// The data builder's command line: arguments that name no data folder are refused with the usage
// text and exit status 1, and nothing is written where it runs.
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace
{
// Each case runs the builder in a fresh temporary folder, so an extra entry there can only come
// from that run.
TEST(DataBuilderArgumentsTest, ArgumentsWithoutADataFolderAreRefusedAndWriteNothing)
{
    const struct
    {
        const char* name;
        std::string arguments;
    } cases[] = {
        {"a help switch", "--help"},
        {"a misspelt switch", "--test-pack"},
        {"a switch with no folder after it", "--test-packs"},
        {"two switches and no folder", "--test-packs --no-game-host"},
        {"an empty folder name", "''"},
        {"no argument", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder where;
        // The arguments stay unquoted so that the shell splits them: "--test-packs --no-game-host"
        // arrives as two, '' as one empty argument.
        const std::string command = "cd '" + where.Path() + "' && '" MIREL_DATABUILDER_PATH "' " + c.arguments + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, whose exit code is meaningful only after a normal
        // exit.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::size_t entries = 0;
        // The shell's redirections create these two files themselves, so they don't count; any
        // other name adds 1, a subfolder too.
        for (const auto& entry : std::filesystem::directory_iterator(where.Path()))
            entries += entry.path().filename() != "out.txt" && entry.path().filename() != "err.txt";
        EXPECT_EQ(entries, 0u) << "the builder wrote into the folder it ran in";
        EXPECT_GT(std::filesystem::file_size(where / "err.txt"), 0u) << "no usage text";
    }
}
}
