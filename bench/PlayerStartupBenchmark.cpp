// Start-up of the player to its first frame against the managed runtime's own start-up, measured
// side by side in one run. Each round starts, as separate processes on the same bundle:
//   - the floor: a program that only starts the runtime ahead-of-time only (mono_jit_init_version)
//     and opens the engine module, then prints "ready";
//   - the same floor that also creates the OpenGL ES context and the drawing surface as the
//     player does (the GL driver's start-up, which the player cannot avoid either);
//   - the player with "-frames 1 -trace-frames", timed to its first traced step.
// All are timed from fork to that line; the order of the three is reversed every other round.
// Prints the medians of the rounds, and the median of the rounds' differences between the player
// and the floor with the GL context, with its interval and the verdict (goal: within 30 ms).
//
// The rounds, median and order-statistics interval are computed here.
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
    const int kRounds = 15;
    // 1-based ranks of the sorted per-round differences that bound their median (15 rounds: each
    // side P(Binomial(15, 1/2) <= 3) = 0.018, a 96% interval).
    const int kLowRank = 4, kHighRank = 12;
    const double kGoalMilliseconds = 30.0;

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
    std::vector<double> floor, floorWithGL, player, aboveGL;
    const std::vector<std::string> runs[3] = {{MIREL_MONO_FLOOR_PATH, MIREL_PLAYER_MANAGED_DIR},
                                              {MIREL_MONO_FLOOR_PATH, MIREL_PLAYER_MANAGED_DIR, "-gl"},
                                              {MIREL_PLAYER_PATH, "-frames", "1", "-trace-frames"}};
    const char* markers[3] = {"ready", "ready", "PlayerLoop 0 UpdateCursorInsideWindow"};
    for (int round = 0; round < kRounds; ++round)
    {
        double times[3] = {-1.0, -1.0, -1.0};
        for (int turn = 0; turn < 3; ++turn)
        {
            const int which = round % 2 == 0 ? turn : 2 - turn;
            times[which] = MillisecondsToLine(runs[which], markers[which]);
        }
        const double f = times[0], g = times[1], p = times[2];
        if (f < 0.0 || g < 0.0 || p < 0.0)
        {
            std::fprintf(stderr, "a start-up failed (floor %.1f ms, with GL %.1f ms, player %.1f ms)\n", f, g, p);
            return 1;
        }
        floor.push_back(f);
        floorWithGL.push_back(g);
        player.push_back(p);
        aboveGL.push_back(p - g);
    }
    const double f = Median(floor), g = Median(floorWithGL), p = Median(player);
    std::sort(aboveGL.begin(), aboveGL.end());
    const double above = aboveGL[kRounds / 2];
    std::printf("start-up, %d rounds side by side (medians):\n", kRounds);
    std::printf("  managed runtime floor (init + engine module):   %.1f ms\n", f);
    std::printf("  the same with the OpenGL ES context and surface: %.1f ms\n", g);
    std::printf("  player start-up to its first frame:              %.1f ms\n", p);
    std::printf("  player above the managed runtime's floor:        %.1f ms\n", p - f);
    std::printf("  player above the floor with the GL context, per round: median %.1f ms [%.1f to %.1f ms, 96%% interval]"
                " (goal: within %.0f ms): %s\n",
                above, aboveGL[kLowRank - 1], aboveGL[kHighRank - 1], kGoalMilliseconds, above <= kGoalMilliseconds ? "met" : "NOT met");
    return 0;
}
