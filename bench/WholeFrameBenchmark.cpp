// The player's whole frame against a hand-written floor, side by side in one run. For each count
// N of GUI textures (2, 100, 1,000) the data builder writes a Data folder whose level is a camera
// and N GUI textures of one texture ("--gui-textures N"); each round then runs, as separate
// processes, the player on it and mirel-frame-floor (WholeFrameFloor.cpp: the same surface,
// clear and quads in hand-written GL), each once for a short and once for a long number of
// frames. The CPU time of all the process's threads (user and system, Mesa's own threads
// included) and its minor page faults come from wait4; the long run's minus the short run's,
// over the frames between them, is the steady frame's, without the start-up and the shutdown.
// The order of the four runs is reversed every other round. Printed per N: the median CPU per
// steady frame of both, the median of the rounds' ratios with its interval, and the page
// faults per steady frame (goals: ratio <= 1.15x at every N, <= 5 page faults a frame).
//
// The rounds, median and order-statistics interval are computed here.
#include "tests/Support/TempFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <vector>

namespace
{
const int kWholeFrameRounds = 7;
// 1-based ranks of the sorted per-round ratios that bound their median (7 rounds: each side
// P(Binomial(7, 1/2) <= 1) = 0.0625, an 87.5% interval).
const int kWholeFrameLowRank = 2, kWholeFrameHighRank = 6;
const int kShortFrames = 30, kLongFrames = 120;

struct ProcessCost
{
    double cpuSeconds = -1.0;
    long minorFaults = 0;
};

// Runs arguments[0] with the arguments, output to /dev/null, in folder; its CPU time (all
// threads) and minor faults, or cpuSeconds -1 when it failed.
ProcessCost RunCounted(const std::vector<std::string>& arguments, const std::string& folder)
{
    const pid_t child = fork();
    if (child == 0)
    {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ProcessCost cost;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return cost;
    cost.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    cost.minorFaults = usage.ru_minflt;
    return cost;
}

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A Data folder of the level with count GUI textures, the player's managed modules beside it.
bool WriteWholeFrameData(const std::string& data, int count)
{
    const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' --gui-textures " + std::to_string(count) + " '" + data + "' > /dev/null";
    if (std::system(command.c_str()) != 0)
        return false;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(fs::path(data) / "Managed", error);
    for (const fs::directory_entry& entry : fs::directory_iterator(MIREL_PLAYER_MANAGED_DIR, error))
        fs::create_symlink(entry.path(), fs::path(data) / "Managed" / entry.path().filename(), error);
    return fs::exists(fs::path(data) / "Managed" / "MirelEngine.dll");
}
} // namespace

int main()
{
    TempFolder folder;
    bool allMet = true;
    std::printf("whole frame: the player on a camera and N GUI textures against hand-written GL (%d rounds, frames %d..%d)\n",
                kWholeFrameRounds, kShortFrames, kLongFrames);
    for (const int count : {2, 100, 1000})
    {
        // The player's bundle is the Data folder's parent, and its Data folder is named "Data".
        std::filesystem::create_directories(folder / ("Bundle" + std::to_string(count)));
        const std::string data = folder / ("Bundle" + std::to_string(count) + "/Data");
        if (!WriteWholeFrameData(data, count))
        {
            std::fprintf(stderr, "the data builder did not write the level of %d GUI textures\n", count);
            return 1;
        }
        const auto player = [&](int frames) {
            return std::vector<std::string>{MIREL_PLAYER_PATH, "-data", data, "-frames", std::to_string(frames)};
        };
        const auto floor = [&](int frames) {
            return std::vector<std::string>{MIREL_FRAME_FLOOR_PATH, std::to_string(count), std::to_string(frames)};
        };
        const std::vector<std::vector<std::string>> runs = {player(kShortFrames), player(kLongFrames), floor(kShortFrames), floor(kLongFrames)};
        std::vector<double> playerFrame, floorFrame, ratios, playerFaults, floorFaults;
        for (int round = 0; round < kWholeFrameRounds; ++round)
        {
            ProcessCost costs[4];
            for (int turn = 0; turn < 4; ++turn)
            {
                const int which = round % 2 == 0 ? turn : 3 - turn;
                costs[which] = RunCounted(runs[which], folder.Path());
                if (costs[which].cpuSeconds < 0.0)
                {
                    std::fprintf(stderr, "a run failed: %s\n", runs[which][0].c_str());
                    return 1;
                }
            }
            const double frames = kLongFrames - kShortFrames;
            const double p = (costs[1].cpuSeconds - costs[0].cpuSeconds) / frames * 1e3;
            const double f = (costs[3].cpuSeconds - costs[2].cpuSeconds) / frames * 1e3;
            playerFrame.push_back(p);
            floorFrame.push_back(f);
            ratios.push_back(f > 0.0 ? p / f : 1e9);
            playerFaults.push_back((costs[1].minorFaults - costs[0].minorFaults) / frames);
            floorFaults.push_back((costs[3].minorFaults - costs[2].minorFaults) / frames);
        }
        std::sort(ratios.begin(), ratios.end());
        const double ratio = ratios[kWholeFrameRounds / 2], faults = MedianOf(playerFaults);
        const bool met = ratio <= 1.15 && faults <= 5.0;
        allMet = allMet && met;
        std::printf("  N = %4d: player %7.3f ms CPU a frame, floor %7.3f ms; ratio median %.2fx [%.2fx-%.2fx, 87.5%% interval]"
                    " (goal <= 1.15x); page faults a frame: player %.1f, floor %.1f (goal <= 5): %s\n",
                    count, MedianOf(playerFrame), MedianOf(floorFrame), ratio, ratios[kWholeFrameLowRank - 1], ratios[kWholeFrameHighRank - 1],
                    faults, MedianOf(floorFaults), met ? "met" : "NOT met");
        std::fflush(stdout);
    }
    std::printf("whole-frame goals: %s\n", allMet ? "met" : "NOT met");
    return 0;
}
