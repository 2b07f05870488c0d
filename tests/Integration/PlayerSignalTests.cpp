// A player without a display ends on SIGTERM and on SIGINT while it runs its frames: nothing in
// it may take the signals over for an event queue that only a window reads.
#include "tests/Integration/PlayerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace player_process;

struct SignalCase
{
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayerSignalTest : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P(PlayerSignalTest, AHeadlessPlayerEndsOnTheSignal)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_PLAYER_PATH, kWithoutGame));
    TempFolder home;
    const std::string log = home / "player.log";
    const std::string player = bundle.Player();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(out, 2);
        execl(player.c_str(), player.c_str(), "-frames", "1000000", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Running frames once the first level's pass has begun.
    bool running = false;
    for (int i = 0; i < 400 && !running; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        running = ReadAll(log).find("-> applicationDidBecomeActive()") != std::string::npos;
    }
    EXPECT_TRUE(running) << ReadAll(log);
    kill(pid, GetParam().signal);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 200 && ended == 0; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended = waitpid(pid, &status, WNOHANG);
    }
    if (ended == 0)
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_EQ(ended, pid) << "the player was still running 10 s after the signal\n" << ReadAll(log);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal) << status;
}

INSTANTIATE_TEST_SUITE_P(Signals, PlayerSignalTest, ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });
}
