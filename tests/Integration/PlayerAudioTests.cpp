// The player's audio mix: a fixed-step run with -audio-wav writes the mix of the run into a WAV
// file, frames × step seconds of it (the mix advances by each frame's time on the kit's manual
// clock), in the kit's output format.
#include "tests/Integration/PlayerProcess.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <string>

namespace
{
using namespace player_process;

TEST(PlayerAudioTest, AFixedStepRunWritesFramesTimesStepOfMixToTheWavFile)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_PLAYER_PATH, kWithoutGame));
    TempFolder home;
    const std::string wav = home / "mix.wav";
    const int frames = 25;
    const double step = 0.02;
    const RunResult run = RunPlayer("-fixed-step 0.02 -frames " + std::to_string(frames) + " -audio-wav '" + wav + "' -log-file '" + (home / "audio.log") + "'",
                                    bundle.Player(), "XDG_DATA_HOME=" + home.Path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.channels, 2);
    // Every frame's time is mixed; the first frame's delta may be 0 rather than one step.
    const double expected = frames * step * 44100.0;
    EXPECT_GE(double(info.frames), expected - step * 44100.0 - 1.0);
    EXPECT_LE(double(info.frames), expected + 1.0);
}
} // namespace
