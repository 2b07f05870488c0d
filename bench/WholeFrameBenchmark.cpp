// The player's whole frame against a hand-written floor, side by side in one run. For each count
// N of GUI textures (2, 100, 1,000) the data builder writes a Data folder whose level is a camera
// and N GUI textures of one texture ("--gui-textures N"); each round then runs, as separate
// processes, the player on it and mirel-frame-floor (WholeFrameFloor.cpp: the same surface,
// clear and quads in hand-written GL), each once for a short and once for a long number of
// frames. The CPU time of all the process's threads (user and system, Mesa's own threads
// included) and its minor page faults come from wait4; the long run's minus the short run's,
// over the frames between them, is the steady frame's, without the start-up and the shutdown.
// The player and the floor are the two sides of bench/SideBySide.h's rounds, and each side runs
// its short and long runs in the order reversed at each of its measurements, so the order of the
// four runs is reversed every other round. Printed per N: the median CPU per steady frame of
// both, the median of the rounds' ratios with its interval, and the page faults per steady frame
// (goals: ratio <= 1.15x at every N, <= 5 page faults a frame).
#include "bench/ProcessCost.h"
#include "bench/SideBySide.h"
#include "tests/Support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const int kWholeFrameRounds = 7;
const int kShortFrames = 30, kLongFrames = 120;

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
        // A side: its short and its long run, in the order reversed at each measurement; its
        // figures the CPU milliseconds and the minor page faults per steady frame. A run that
        // fails ends the benchmark.
        const std::string where = folder.Path();
        const auto side = [&where](std::vector<std::string> shortRun, std::vector<std::string> longRun) {
            return [shortRun, longRun, &where, longFirst = false]() mutable {
                ProcessCost costs[2];
                for (int turn = 0; turn < 2; ++turn)
                {
                    const int which = longFirst ? 1 - turn : turn;
                    const std::vector<std::string>& run = which == 0 ? shortRun : longRun;
                    costs[which] = RunCounted(run, where);
                    if (costs[which].cpuSeconds < 0.0)
                    {
                        std::fprintf(stderr, "a run failed: %s\n", run[0].c_str());
                        std::exit(1);
                    }
                }
                longFirst = !longFirst;
                const double frames = kLongFrames - kShortFrames;
                return SideBySide::Figures{(costs[1].cpuSeconds - costs[0].cpuSeconds) / frames * 1e3,
                                           static_cast<double>(costs[1].minorFaults - costs[0].minorFaults) / frames};
            };
        };
        const SideBySide::Rounds rounds = SideBySide::MeasureSides(
            kWholeFrameRounds, {side(player(kShortFrames), player(kLongFrames)), side(floor(kShortFrames), floor(kLongFrames))});
        const std::string what = "  N = " + std::to_string(count) + ", CPU per steady frame";
        const bool frameMet = SideBySide::Print(what.c_str(), SideBySide::Compare(rounds, 0, 1), SideBySide::Goal::kAtMost, 1.15, "player",
                                                "floor", "ms");
        const std::string faults = "  N = " + std::to_string(count) + ", page faults per steady frame";
        const bool faultsMet = SideBySide::PrintCount((faults + ", player").c_str(), rounds.Of(0, 1), 5.0, "faults");
        SideBySide::PrintCount((faults + ", floor").c_str(), rounds.Of(1, 1), -1.0, "faults");
        allMet = allMet && frameMet && faultsMet;
        std::fflush(stdout);
    }
    std::printf("whole-frame goals: %s\n", allMet ? "met" : "NOT met");
    return 0;
}
