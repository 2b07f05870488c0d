// The game's still login screen (the player on its own first level, no server: the form over the
// map behind, the on-screen keyboard) against a hand-written floor that presents the same
// picture, side by side in one run. The player first takes a screenshot of the screen (frame 89
// of a fixed-step run); each round then runs, as separate processes, the player and
// mirel-login-floor (LoginFrameFloor.cpp: the same surface, the camera's clear and the picture in
// one opaque quad), each once for a short and once for a long number of frames. The CPU time of
// all the process's threads (Mesa's rasteriser threads included) comes from wait4; the long run's
// minus the short run's, over the frames between them, is the steady frame's. Each run gets a
// data folder of its own (XDG_DATA_HOME), so that no saved settings of another run reach it.
// Printed: the median CPU per steady frame of both with the median of the rounds' ratios and its
// interval (goal <= 1.5x), and the player's CPU per steady frame (goal <= 6 ms).
#include "bench/ProcessCost.h"
#include "bench/SideBySide.h"
#include "tests/Support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
const int kLoginRounds = 7;
const int kShortFrames = 30, kLongFrames = 120;
const int kPictureFrame = 89;

// The first file named name under folder, or an empty string.
std::string FindFile(const std::string& folder, const std::string& name)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().filename() == name)
            return entry.path().string();
    return "";
}
} // namespace

int main()
{
    TempFolder folder;
    const std::string where = folder.Path();
    const std::vector<std::pair<std::string, std::string>> environment = {{"XDG_DATA_HOME", folder / "data"}};
    std::filesystem::create_directories(folder / "data");

    // The picture: the player's own screenshot of the screen.
    const ProcessCost shot = RunCounted({MIREL_PLAYER_PATH, "-fixed-step", "0.033333", "-frames", std::to_string(kPictureFrame + 1),
                                         "-screenshot-frame", std::to_string(kPictureFrame)},
                                        where, environment);
    const std::string picture = FindFile(folder / "data", "frame" + std::to_string(kPictureFrame) + ".png");
    if (shot.cpuSeconds < 0.0 || picture.empty())
    {
        std::fprintf(stderr, "the player did not write its screenshot of the login screen\n");
        return 1;
    }
    std::printf("login screen: the player against the same picture in hand-written GL (%d rounds, frames %d..%d)\n", kLoginRounds,
                kShortFrames, kLongFrames);

    const auto player = [&](int frames) { return std::vector<std::string>{MIREL_PLAYER_PATH, "-frames", std::to_string(frames)}; };
    const auto floor = [&](int frames) { return std::vector<std::string>{MIREL_LOGIN_FLOOR_PATH, picture, std::to_string(frames)}; };
    // A side: its short and its long run, in the order reversed at each measurement; its figure
    // the CPU milliseconds per steady frame. A run that fails ends the benchmark.
    const auto side = [&](std::vector<std::string> shortRun, std::vector<std::string> longRun) {
        return [shortRun, longRun, &where, &environment, longFirst = false]() mutable {
            ProcessCost costs[2];
            for (int turn = 0; turn < 2; ++turn)
            {
                const int which = longFirst ? 1 - turn : turn;
                const std::vector<std::string>& run = which == 0 ? shortRun : longRun;
                costs[which] = RunCounted(run, where, environment);
                if (costs[which].cpuSeconds < 0.0)
                {
                    std::fprintf(stderr, "a run failed: %s\n", run[0].c_str());
                    std::exit(1);
                }
            }
            longFirst = !longFirst;
            return SideBySide::Figures{(costs[1].cpuSeconds - costs[0].cpuSeconds) / (kLongFrames - kShortFrames) * 1e3};
        };
    };
    const SideBySide::Rounds rounds =
        SideBySide::MeasureSides(kLoginRounds, {side(player(kShortFrames), player(kLongFrames)), side(floor(kShortFrames), floor(kLongFrames))});
    const bool ratioMet = SideBySide::Print("  CPU per steady frame", SideBySide::Compare(rounds, 0, 1), SideBySide::Goal::kAtMost, 1.5, "player",
                                            "floor", "ms");
    const bool absoluteMet = SideBySide::PrintCount("  the player's CPU per steady frame", rounds.Of(0), 6.0, "ms");
    std::printf("login-screen goals: %s\n", ratioMet && absoluteMet ? "met" : "NOT met");
    return 0;
}
