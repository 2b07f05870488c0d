// The test harness's way of running a program: the program is popen's own child, so the process
// id it prints stays its own until the harness collects its status, and its status is its own.
#include "tests/Integration/PlayerProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
using namespace player_process;

// The state letter and parent of a process, from /proc; state 0 when there is no such process.
struct ProcessState
{
    char state = 0;
    long parent = 0;
};

ProcessState ReadProcessState(long pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ProcessState result;
    const size_t name = text.rfind(')');   // the command name may hold spaces
    if (name == std::string::npos)
        return result;
    std::istringstream fields(text.substr(name + 1));
    fields >> result.state >> result.parent;
    return result;
}
}

// A program that ended is still this process's child (a zombie) under the id it printed, until
// Finish: a signal sent by that id cannot reach a process that took the id over.
TEST(PlayerProcessTest, AnEndedProgramKeepsItsProcessIdUntilItsStatusIsCollected)
{
    RunningPlayer program;
    ASSERT_TRUE(program.Start("-c 'echo own pid $$; exit 3'", "/bin/sh"));
    ASSERT_NE(program.WaitFor("own pid ", 30), std::string::npos);
    program.WaitFor("never printed", 30);   // returns once the program's output has ended
    const std::string output = program.Output();
    const long pid = std::atol(output.c_str() + output.find("own pid ") + 8);
    ASSERT_GT(pid, 0);

    // Its output ends when it exits; its status may take a moment to be posted.
    ProcessState state = ReadProcessState(pid);
    for (int i = 0; i < 500 && state.state != 'Z'; ++i)
    {
        usleep(10000);
        state = ReadProcessState(pid);
    }
    EXPECT_EQ(state.state, 'Z') << "the ended program's id was given up before its status was collected";
    EXPECT_EQ(state.parent, static_cast<long>(getpid()));

    EXPECT_EQ(program.Finish().exitCode, 3);
    EXPECT_NE(ReadProcessState(pid).parent, static_cast<long>(getpid())) << "Finish collects the status";
}

// The status is the program's own: its exit code, or -1 when a signal ended it.
TEST(PlayerProcessTest, TheStatusIsTheProgramsOwn)
{
    struct Case
    {
        const char* script;
        int exitCode;
    };
    const Case cases[] = {
        {"exit 0", 0},
        {"exit 7", 7},
        {"kill -TERM $$", -1},
        {"kill -KILL $$", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(RunPlayer(std::string("-c '") + c.script + "'", "/bin/sh").exitCode, c.exitCode);
    }
}

// Each run keeps its data apart: without a data folder in its environment a run gets a fresh one
// of its own (another each run, empty, gone after the run), never the test process's or the
// user's; a folder the environment names is kept.
TEST(PlayerProcessTest, EachRunGetsADataFolderOfItsOwnUnlessItNamesOne)
{
    const char* const show = "-c 'echo \"$XDG_DATA_HOME\"; ls -A \"$XDG_DATA_HOME\" | wc -l; touch \"$XDG_DATA_HOME/left\"'";
    std::string folders[2];
    for (std::string& folder : folders)
    {
        std::istringstream lines(RunPlayer(show, "/bin/sh").output);
        int entries = -1;
        lines >> folder >> entries;
        EXPECT_EQ(entries, 0) << folder;
        EXPECT_EQ(folder.rfind(std::filesystem::temp_directory_path().string() + "/", 0), 0u) << folder;
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    }
    EXPECT_NE(folders[0], folders[1]);
    const char* ownData = std::getenv("XDG_DATA_HOME");
    EXPECT_NE(folders[0], ownData ? ownData : "");

    TempFolder named;
    std::istringstream lines(RunPlayer(show, "/bin/sh", "XDG_DATA_HOME=" + named.Path()).output);
    std::string folder;
    lines >> folder;
    EXPECT_EQ(folder, named.Path());
    EXPECT_TRUE(std::filesystem::exists(named / "left"));
}
