// Start-up of the player to its first frame against the managed runtime's own start-up, measured
// side by side in one run. Each round starts, as separate processes on the same bundle:
//   - the floor: a program that only starts the runtime ahead-of-time only (mono_jit_init_version)
//     and opens the engine module, then prints "ready";
//   - the same floor that also creates the OpenGL ES context as the player does (the GL driver's
//     start-up, which the player cannot avoid either);
//   - the player with "-frames 1 -trace-frames", timed to its first traced step.
// All are timed from fork to that line. Prints the medians of the rounds and the differences
// (goal: the player within 50 ms of the managed runtime's floor).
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
    const int kRounds = 9;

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

    double Median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
}

int main()
{
    std::vector<double> floor, floorWithGL, player;
    for (int round = 0; round < kRounds; ++round)
    {
        const double f = MillisecondsToLine({MIREL_MONO_FLOOR_PATH, MIREL_PLAYER_MANAGED_DIR}, "ready");
        const double g = MillisecondsToLine({MIREL_MONO_FLOOR_PATH, MIREL_PLAYER_MANAGED_DIR, "-gl"}, "ready");
        const double p = MillisecondsToLine({MIREL_PLAYER_PATH, "-frames", "1", "-trace-frames"}, "PlayerLoop 0 UpdateCursorInsideWindow");
        if (f < 0.0 || g < 0.0 || p < 0.0)
        {
            std::fprintf(stderr, "a start-up failed (floor %.1f ms, with GL %.1f ms, player %.1f ms)\n", f, g, p);
            return 1;
        }
        floor.push_back(f);
        floorWithGL.push_back(g);
        player.push_back(p);
    }
    const double f = Median(floor), g = Median(floorWithGL), p = Median(player);
    std::printf("managed runtime floor (init + engine module):   %.1f ms\n", f);
    std::printf("the same with the OpenGL ES context:            %.1f ms\n", g);
    std::printf("player start-up to its first frame:             %.1f ms\n", p);
    std::printf("player above the managed runtime's floor:       %.1f ms (goal: within 50 ms)\n", p - f);
    std::printf("player above the floor with the GL context:     %.1f ms\n", p - g);
    return 0;
}
