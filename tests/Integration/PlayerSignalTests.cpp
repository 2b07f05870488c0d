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
#include <vector>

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
    // Everything the child needs is made before the fork: it only redirects and executes.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry = *variable;
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0 && entry.rfind("XDG_DATA_HOME=", 0) != 0)
            environment.push_back(entry);
    }
    environment.push_back("XDG_DATA_HOME=" + home.Path());
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const char* const argv[] = {player.c_str(), "-frames", "1000000", nullptr};
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        dup2(out, 1);
        dup2(out, 2);
        execve(player.c_str(), const_cast<char* const*>(argv), envp.data());
        _exit(127);
    }
    close(out);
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
