// Particles in the player's test build (the player levels without the game host): the test tool
// builds a cone-shaped system (200 per second, 2 s lifetime, colour and size over lifetime) in
// front of the first level's camera. With a fixed step of 1/60 s, after 60 frames (1 s, before any particle dies) the printed count
// is 200 within one, and the screenshot differs from the frame before the system only inside the
// renderer's bounds on screen, where particles show.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using namespace player_process;

constexpr int kParticlesMadeFrame = 2;
constexpr int kParticlesShotFrame = kParticlesMadeFrame + 59;         // the 60th update
constexpr int kParticlesPrintedFrame = kParticlesShotFrame + 1;       // printed before that frame's update

struct WatchedParticles
{
    bool found = false;
    unsigned count = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

WatchedParticles ReadParticleFrame(const std::string& output, int frame)
{
    WatchedParticles w;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        int at = 0;
        WatchedParticles seen;
        if (std::sscanf(line.c_str(), "[script] %d particles Sparks %u screen %f %f %f %f", &at, &seen.count, &seen.x0, &seen.y0, &seen.x1, &seen.y1) == 6 &&
            at == frame)
        {
            seen.found = true;
            w = seen;
        }
    }
    return w;
}

TEST(PlayerParticles, AConeBeforeTheCameraHoldsTwoHundredParticlesAfterOneSecondAndDrawsOnlyInsideItsBounds)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--no-game-host"));
    std::ofstream(home / "sparks.txt") << kParticlesMadeFrame << " particle-system Sparks 0.2 0.25 10 200 2\n" << kParticlesMadeFrame << " particle-watch Sparks\n";
    const std::string shots = std::to_string(kParticlesMadeFrame - 1) + " screenshot\n" + std::to_string(kParticlesShotFrame) + " screenshot\n";
    const DrivenRun run = DrivePlayer(bundle, home, "particles", shots, "-frames " + std::to_string(kParticlesPrintedFrame + 2) + " -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "sparks.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    ASSERT_NE(run.run.output.find("particle-system Sparks ok"), std::string::npos) << run.run.output << run.log;

    const WatchedParticles w = ReadParticleFrame(run.run.output, kParticlesPrintedFrame);
    ASSERT_TRUE(w.found) << run.run.output;
    EXPECT_NEAR(static_cast<double>(w.count), 200.0, 1.0);

    const PNGReadBack before = run.Shot(kParticlesMadeFrame - 1);
    const PNGReadBack shot = run.Shot(kParticlesShotFrame);
    ASSERT_TRUE(before.ok && shot.ok && shot.width == before.width && shot.height == before.height) << run.run.output << run.log;
    ASSERT_LT(w.x0, w.x1);
    ASSERT_LT(w.y0, w.y1);
    ASSERT_GT(w.x1, 0.0f);
    ASSERT_LT(w.x0, static_cast<float>(shot.width));
    int inside = 0, outside = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const uint8_t* a = shot.PixelFromBottom(x, y);
            const uint8_t* b = before.PixelFromBottom(x, y);
            const bool changed = std::abs(a[0] - b[0]) > 3 || std::abs(a[1] - b[1]) > 3 || std::abs(a[2] - b[2]) > 3;
            if (!changed)
                continue;
            // A pixel counts inside when its centre lies within the box, with one pixel of edge.
            const float cx = x + 0.5f, cy = y + 0.5f;
            if (cx >= w.x0 - 1.0f && cx <= w.x1 + 1.0f && cy >= w.y0 - 1.0f && cy <= w.y1 + 1.0f)
                ++inside;
            else
                ++outside;
        }
    EXPECT_GT(inside, 50) << "particle pixels inside the bounds (" << w.x0 << ", " << w.y0 << ") - (" << w.x1 << ", " << w.y1 << ")";
    EXPECT_EQ(outside, 0);
}
}
