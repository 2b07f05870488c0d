// Start-up of the player to its first presented frame against the managed runtime's own start-up, measured
// side by side in one run. Each round starts, as separate processes on the same bundle:
//   - the floor: a program that only starts the runtime ahead-of-time only (mono_jit_init_version)
//     and opens the engine module, then prints "ready";
//   - the same floor that also creates the OpenGL ES context as the player does (the GL driver's
//     start-up, which the player cannot avoid either);
//   - the player with "-frames 1 -trace-frames", timed to the traced step that follows the present
//     of frame 0 (the whole first frame: its scripts' start, the screens' set-up, its render).
// All are timed from fork to that line. The player and the floor with the GL context run in
// alternating rounds (bench/SideBySide.h): the goal is the median of the rounds' differences,
// the player's first presented frame within 60 ms of that floor; the player against the runtime
// alone is printed too.
#include "bench/SideBySide.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
    const int kRounds = 21;

    // Milliseconds from fork to the first output line that contains marker; -1 on failure.
    double MillisecondsToLine(const std::vector<std::string>& arguments, const char* marker)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return -1.0;
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0)
        {
            dup2(pipeFds[1], 1);
            dup2(pipeFds[1], 2);
            close(pipeFds[0]);
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        std::string output;
        double elapsed = -1.0;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
        {
            output.append(buffer, static_cast<size_t>(got));
            if (elapsed < 0.0 && output.find(marker) != std::string::npos)
                elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1.0;
    }
}

int main()
{
    bool failed = false;
    auto timed = [&](std::vector<std::string> arguments, const char* marker) {
        return [&failed, arguments, marker] {
            const double milliseconds = MillisecondsToLine(arguments, marker);
            if (milliseconds < 0.0)
            {
                std::fprintf(stderr, "a start-up failed: %s\n", arguments[0].c_str());
                failed = true;
            }
            return milliseconds;
        };
    };
    const auto floor = timed({MIREL_MONO_FLOOR_PATH, MIREL_PLAYER_MANAGED_DIR}, "ready");
    const auto floorWithGL = timed({MIREL_MONO_FLOOR_PATH, MIREL_PLAYER_MANAGED_DIR, "-gl"}, "ready");
    const auto player = timed({MIREL_PLAYER_PATH, "-frames", "1", "-trace-frames"}, "PlayerLoop 0 MirelScene::EndFrame");
    const SideBySide::Result againstGL = SideBySide::Measure(kRounds, player, floorWithGL);
    const SideBySide::Result againstRuntime = SideBySide::Measure(kRounds, player, floor);
    if (failed)
        return 1;
    const bool met = SideBySide::PrintDifference("player start-up to its first presented frame against the runtime, engine module and GL context",
                                                 againstGL, 60.0, "player", "floor", "ms");
    SideBySide::PrintDifference("player start-up to its first presented frame against the runtime and engine module alone", againstRuntime,
                                -1.0, "player", "floor", "ms");
    std::printf("goal: the player's first presented frame within 60 ms of the floor with the GL context: %s\n", met ? "met" : "NOT met");
    return 0;
}
