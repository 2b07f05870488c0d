// A falling body in the real player: the data builder's physics level (PhysicsLevelDataBuilder.h)
// holds an orthographic camera, a cube with a Rigidbody 5 units up and a floor cube; the test
// player adds a BoxCollider to each in its first frame (levels cannot store colliders) and logs
// the cube's height every frame. With -fixed-step 0.02 each frame is one fixed step: the heights
// follow free fall at that step (each frame's drop one step's g dt² more than the last, within
// one step's drift of 5 − ½ g t²) until the cube meets the floor, then it rests on the floor
// within Bullet's margin; the last frame's screenshot shows it there.
#include "tests/Integration/PlayerDriver.h"
#include "Runtime/Math/Vector3.h"
#include "tools/databuilder/PhysicsLevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace player_process;
using namespace DataBuilder;

constexpr double kPhysicsStep = 0.02;
constexpr int kPhysicsFrames = 90;
constexpr float kGravity = 9.81f;
constexpr float kRestMargin = 0.04f;

TEST(PlayerPhysics, ACubeFallsAtTheFixedStepAndRestsOnTheFloor)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--physics-level"));
    const std::string cube = kPhysicsLevelCubeName;
    std::ofstream(home / "physics-script.txt") << "1 add-box-collider " << cube << "\n1 add-box-collider " << kPhysicsLevelFloorName
                                               << "\n1 watch-height " << cube << "\n";
    const int shotFrame = kPhysicsFrames;
    const DrivenRun run = DrivePlayer(bundle, home, "physics", std::to_string(shotFrame) + " screenshot\n",
                                      "-frames " + std::to_string(kPhysicsFrames + 2) + " -fixed-step " + std::to_string(kPhysicsStep),
                                      "MIREL_TEST_SCRIPT=" + (home / "physics-script.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    EXPECT_NE(run.run.output.find("box collider " + cube), std::string::npos) << run.run.output;
    EXPECT_NE(run.run.output.find(std::string("box collider ") + kPhysicsLevelFloorName), std::string::npos) << run.run.output;

    std::vector<float> heights;
    std::istringstream output(run.run.output);
    std::string line;
    const std::string marker = " height " + cube + " ";
    while (std::getline(output, line))
    {
        const size_t at = line.find(marker);
        if (at != std::string::npos)
            heights.push_back(std::stof(line.substr(at + marker.size())));
    }
    ASSERT_GE(heights.size(), static_cast<size_t>(kPhysicsFrames - 2)) << run.run.output;

    // Falling: each frame's drop is one step's g dt² more than the last's (semi-implicit Euler
    // at the fixed step), so the steps taken by the first logged frame follow from its drop.
    const float dt = static_cast<float>(kPhysicsStep);
    const float stepGain = kGravity * dt * dt;
    const float firstDrop = heights[0] - heights[1];
    ASSERT_GT(firstDrop, 0.0f);
    const int firstSteps = static_cast<int>(std::lround(firstDrop / stepGain)) - 1;
    ASSERT_GE(firstSteps, 0);
    size_t falling = 0;
    for (size_t i = 0; i + 1 < heights.size() && heights[i + 1] > 0.5f + 0.1f; ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(i));
        const int steps = firstSteps + static_cast<int>(i);
        const float t = steps * dt;
        // The closed form, within one step's drift; the step's own recurrence much closer.
        EXPECT_NEAR(heights[i], kPhysicsLevelStartHeight - 0.5f * kGravity * t * t, kGravity * t * dt + 1e-4f);
        EXPECT_NEAR(heights[i], kPhysicsLevelStartHeight - stepGain * steps * (steps + 1) / 2.0f, 1e-3f);
        if (i > 0)
        {
            EXPECT_NEAR((heights[i] - heights[i + 1]) - (heights[i - 1] - heights[i]), stepGain, 2e-4f);
        }
        ++falling;
    }
    // About one second of fall from 4.5 units above its rest.
    EXPECT_GT(falling, 35u);
    // Then it rests on the floor (its half height above the floor's top at 0).
    for (size_t i = heights.size() - 20; i < heights.size(); ++i)
        EXPECT_NEAR(heights[i], 0.5f, kRestMargin) << "frame " << i;

    // The screenshot: the cube on the floor, the background above it.
    const PNGReadBack shot = run.Shot(shotFrame);
    ASSERT_TRUE(shot.ok && shot.width > 0 && shot.height > 0) << run.run.output << run.log;
    const float unitsPerPixel = 2.0f * kPhysicsLevelViewHalfHeight / static_cast<float>(shot.height);
    auto pixelAt = [&](float worldX, float worldY) {
        const int px = static_cast<int>(shot.width / 2.0f + worldX / unitsPerPixel);
        const int py = static_cast<int>(shot.height / 2.0f + (worldY - kPhysicsLevelCameraHeight) / unitsPerPixel);
        return shot.PixelFromBottom(px, py);
    };
    auto near = [](const uint8_t* pixel, const float color[3]) {
        for (int c = 0; c < 3; ++c)
            if (std::abs(static_cast<int>(pixel[c]) - static_cast<int>(std::lround(color[c] * 255.0f))) > 3)
                return false;
        return true;
    };
    EXPECT_TRUE(near(pixelAt(0.0f, 0.5f), kPhysicsLevelCubeColor)) << "the cube's centre on the floor";
    EXPECT_TRUE(near(pixelAt(2.0f, -0.5f), kPhysicsLevelFloorColor)) << "the floor";
    EXPECT_TRUE(near(pixelAt(0.0f, 1.3f), kPhysicsLevelBackground)) << "above the resting cube";
    EXPECT_TRUE(near(pixelAt(0.0f, 4.5f), kPhysicsLevelBackground)) << "where the cube started";
}

// The same level with the tests' PhysicsLevelProbe on the cube: when it lands the script hears
// "OnCollisionEnter" naming the floor, with the relative velocity the floor's (0) minus the
// cube's as the kit left it in that step (the player prints it the same frame); then its ray cast
// down from 3 units above the floor hits the floor 3 units away.
TEST(PlayerPhysics, ALandingCubesScriptHearsTheFloorAndItsRayHitsIt)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--physics-level"));
    const std::string cube = kPhysicsLevelCubeName;
    std::ofstream(home / "physics-script.txt") << "0 start-assembly MirelTestScripts.dll\n1 add-box-collider " << cube << "\n1 add-box-collider "
                                               << kPhysicsLevelFloorName << "\n1 add-script PhysicsLevelProbe " << cube << "\n1 watch-height " << cube
                                               << "\n1 watch-velocity " << cube << "\n";
    const DrivenRun run = DrivePlayer(bundle, home, "physics-script", "", "-frames " + std::to_string(kPhysicsFrames) + " -fixed-step " + std::to_string(kPhysicsStep),
                                      "MIREL_TEST_SCRIPT=" + (home / "physics-script.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    ASSERT_NE(run.run.output.find("script PhysicsLevelProbe " + cube), std::string::npos) << run.run.output;

    // What the player printed each frame: the cube's height and its velocity.
    std::vector<std::pair<float, Vector3f>> frames;
    std::istringstream output(run.run.output);
    std::string line;
    float height = 0.0f;
    while (std::getline(output, line))
    {
        const size_t heightAt = line.find(" height " + cube + " ");
        if (heightAt != std::string::npos)
            height = std::stof(line.substr(heightAt + cube.size() + 9));
        const size_t velocityAt = line.find(" velocity " + cube + " ");
        if (velocityAt != std::string::npos)
        {
            std::istringstream values(line.substr(velocityAt + cube.size() + 11));
            Vector3f velocity;
            values >> velocity.x >> velocity.y >> velocity.z;
            frames.push_back({height, velocity});
        }
    }
    ASSERT_GE(frames.size(), static_cast<size_t>(kPhysicsFrames - 2)) << run.run.output;

    const std::vector<std::string> enters = run.Lines("[probe] enter ");
    ASSERT_EQ(enters.size(), 1u) << run.log;
    std::istringstream enter(enters[0]);
    std::string word, name, heightWord, vWord;
    float enterHeight;
    Vector3f relative;
    enter >> word >> word >> name >> heightWord >> enterHeight >> vWord >> relative.x >> relative.y >> relative.z;
    EXPECT_EQ(name, kPhysicsLevelFloorName);
    EXPECT_NEAR(enterHeight, 0.5f, 0.1f) << "it has landed";
    // The frame of the message: its height; the floor does not move, so the relative velocity is
    // minus the cube's velocity of that step.
    size_t frame = 0;
    while (frame < frames.size() && std::fabs(frames[frame].first - enterHeight) > 1e-5f)
        ++frame;
    ASSERT_LT(frame, frames.size()) << "a frame at the height of the message";
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_NEAR(relative.x, -frames[frame].second.x, 2e-6f);
    EXPECT_NEAR(relative.y, -frames[frame].second.y, 2e-6f);
    EXPECT_NEAR(relative.z, -frames[frame].second.z, 2e-6f);
    EXPECT_LT(frames[frame > 0 ? frame - 1 : 0].second.y, -5.0f) << "it fell fast until the step before";

    const std::vector<std::string> rays = run.Lines("[probe] ray ");
    ASSERT_EQ(rays.size(), 1u) << run.log;
    std::istringstream ray(rays[0]);
    std::string hitWord, hitName, distanceWord;
    float distance;
    ray >> word >> word >> hitWord >> hitName >> distanceWord >> distance;
    EXPECT_EQ(hitWord, "hit") << rays[0];
    EXPECT_EQ(hitName, kPhysicsLevelFloorName);
    EXPECT_NEAR(distance, 3.0f, 1e-4f);
}
}
