// The player's audio mix: a fixed-step run with -audio-wav writes the mix of the run into a WAV
// file, frames × step seconds of it (the mix advances by each frame's time on the kit's manual
// clock), in the kit's output format; and on a level with four kinds of clip, the shape each
// decoded to, printed at the end of the run.
#include "tests/Integration/PlayerProcess.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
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

namespace
{
using namespace player_process;

// The shape the run printed for a clip: frequency, channels, samples, seconds; false without
// its line.
bool ClipLine(const std::string& output, const std::string& name, int& frequency, int& channels, int& samples, double& seconds)
{
    const std::string prefix = "Audio clip " + name + ": ";
    const size_t at = output.find(prefix);
    return at != std::string::npos &&
           std::sscanf(output.c_str() + at + prefix.size(), "%d Hz, %d channel(s), %d samples, %lf s", &frequency, &channels, &samples, &seconds) == 4;
}

// A level with a WAV, a compressed MPEG, a tracker module and a streamed clip, made by the data
// builder: a fixed-step run decodes each and prints its shape, and still mixes frames × step.
TEST(PlayerAudioTest, AFixedStepRunPrintsEachClipsShape)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_PLAYER_PATH, "--audio-level"));
    TempFolder home;
    const std::string wav = home / "mix.wav";
    const int frames = 10;
    const RunResult run = RunPlayer("-fixed-step 0.02 -frames " + std::to_string(frames) + " -audio-wav '" + wav + "' -log-file '" +
                                        (home / "audio.log") + "'",
                                    bundle.Player(), "XDG_DATA_HOME=" + home.Path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const struct
    {
        const char* name;
        int frequency;
        int channels;
        int samples;   // 0: only more than none (the decoder's own length)
    } clips[] = {
        {"Tone WAV", 22050, 1, 5513},
        {"Tone MPEG", 22050, 1, 0},
        {"Tracker module", 0, 0, 0},
        {"Streamed WAV", 44100, 2, 22050},
    };
    for (const auto& each : clips)
    {
        SCOPED_TRACE(each.name);
        int frequency = -1, channels = -1, samples = -1;
        double seconds = -1.0;
        ASSERT_TRUE(ClipLine(run.output, each.name, frequency, channels, samples, seconds)) << run.output;
        if (each.frequency > 0)
        {
            EXPECT_EQ(frequency, each.frequency);
            EXPECT_EQ(channels, each.channels);
        }
        else
        {
            EXPECT_GT(frequency, 0);
            EXPECT_GT(channels, 0);
        }
        if (each.samples > 0)
            EXPECT_EQ(samples, each.samples);
        else
            EXPECT_GT(samples, 0);
        EXPECT_NEAR(seconds, double(samples) / frequency, 0.0015);
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_LE(double(info.frames), frames * 0.02 * 44100.0 + 1.0);
    EXPECT_GE(double(info.frames), (frames - 1) * 0.02 * 44100.0 - 1.0);
}
} // namespace
