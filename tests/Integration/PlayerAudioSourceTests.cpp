// The level's sources heard through its listener: a fixed-step run of a data-builder level whose
// camera holds the listener, with a 2D source (volume 0.5, pan -1) and a 3D source straight ahead
// (minimum distance 1, inverse rolloff), both playing on awake. The WAV the run writes holds the
// 2D clip's samples x 0.5 in the left channel only, and the 3D source at 2 units at half the
// level it has at 1 unit.
#include "tests/Integration/PlayerProcess.h"
#include "tests/Support/TempFolder.h"
#include "tools/databuilder/AudioLevelDataBuilder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

struct Mix
{
    std::vector<float> left, right;
};

// The run's mix with the 3D source `distance` units ahead; empty on failure (reported).
Mix RunLevel(const std::string& distance)
{
    Mix mix;
    PlayerBundle bundle;
    EXPECT_TRUE(bundle.Make(MIREL_PLAYER_PATH, "--audio-source-level " + distance));
    TempFolder home;
    const std::string wav = home / "mix.wav";
    const RunResult run = RunPlayer("-fixed-step 0.02 -frames 12 -audio-wav '" + wav + "' -log-file '" + (home / "audio.log") + "'", bundle.Player(),
                                    "XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    if (file == nullptr)
        return mix;
    EXPECT_EQ(info.channels, 2);
    std::vector<float> frames(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    for (size_t i = 0; i + 1 < frames.size(); i += size_t(info.channels))
    {
        mix.left.push_back(frames[i]);
        mix.right.push_back(frames[i + 1]);
    }
    return mix;
}

size_t FirstSound(const std::vector<float>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 1e-4f)
            return i;
    return samples.size();
}

TEST(PlayerAudioSourceTest, TheSourcesAreHeardThroughTheListenerWithPanAndRolloff)
{
    const Mix far = RunLevel("2");
    const Mix near = RunLevel("1");
    ASSERT_FALSE(far.left.empty());
    ASSERT_FALSE(near.left.empty());
    const size_t start = FirstSound(far.left);
    ASSERT_LT(start + 4000, far.left.size()) << "the sources start in the first frames";
    EXPECT_EQ(FirstSound(near.left), start);

    // Right: the 3D source only (the 2D one is panned hard left), half as loud at 2 units.
    double farEnergy = 0, nearEnergy = 0, crossed = 0;
    for (size_t i = start; i < start + 4000; ++i)
    {
        farEnergy += double(far.right[i]) * far.right[i];
        nearEnergy += double(near.right[i]) * near.right[i];
        crossed += double(far.right[i]) * near.right[i];
    }
    ASSERT_GT(nearEnergy, 0.0);
    EXPECT_NEAR(std::sqrt(farEnergy / nearEnergy), 0.5, 0.01);
    EXPECT_NEAR(crossed / nearEnergy, 0.5, 0.01) << "the same signal, at half the level";

    // Left minus right: the 2D clip x 0.5 (the 3D source ahead is the same in both channels).
    double worst = 0;
    for (int i = 0; i < 4000; ++i)
    {
        const float expected = 0.5f * DataBuilder::AudioSourceClipSample(DataBuilder::kAudioSource2DClip, i);
        const float heard = far.left[start + size_t(i)] - far.right[start + size_t(i)];
        worst = std::max(worst, double(std::fabs(heard - expected)));
    }
    EXPECT_LT(worst, 2e-3) << "the 2D clip x 0.5 in the left channel";
}
} // namespace
