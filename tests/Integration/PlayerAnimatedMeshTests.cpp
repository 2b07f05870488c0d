// An animated mesh in the real player: the data builder's animated mesh level (AnimationLevel-
// DataBuilder.h) holds an orthographic camera and the built-in cube, whose Animation component
// plays a looping clip automatically: the cube's position, its rotation about the view axis, its
// scale and its material's colour. With a fixed step the frame times are exact, so the test evaluates the
// clip's keys itself at each screenshot's frame time and works out the
// picture (AnimatedSquareShot.h).
#include "tests/Integration/AnimatedSquareShot.h"
#include "tests/Integration/PlayerDriver.h"
#include "tools/databuilder/AnimationLevelDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

namespace
{
using namespace player_process;
using namespace DataBuilder;

constexpr double kMeshStep = 0.02;
// The input script counts the player's passes from 1, and the first pass is the time manager's
// first frame after its reset, at time 0; the clip starts playing as the level loads, before
// it. So the screenshot of pass p shows frame p - 1, at clip time (p - 1) x step.
double MeshFrameTime(int pass) { return (pass - 1) * kMeshStep; }
// One in the clip's first segment, one in its second; well apart in pose and colour.
constexpr int kMeshShotFrames[] = { 13, 41 };
constexpr int kMeshColorTolerance = 3;
constexpr float kMeshPi = 3.14159265358979f;

// The value of one curve through the keys at time t: each segment a cubic with zero slopes at
// both ends (the keys' own slopes), clamped to the keys' range.
template<class Value>
float EvaluateMeshKeys(double t, Value value)
{
    const size_t count = std::size(kAnimatedMeshKeys);
    if (t <= kAnimatedMeshKeys[0].time)
        return value(kAnimatedMeshKeys[0]);
    for (size_t i = 0; i + 1 < count; ++i)
    {
        const AnimatedMeshKey &a = kAnimatedMeshKeys[i], &b = kAnimatedMeshKeys[i + 1];
        if (t > b.time)
            continue;
        const double s = (t - a.time) / (b.time - a.time);
        return static_cast<float>(value(a) + (value(b) - value(a)) * (3.0 * s * s - 2.0 * s * s * s));
    }
    return value(kAnimatedMeshKeys[count - 1]);
}

typedef SquarePose ExpectedMeshPose;

// The pose at time t as the clip's curves give it: the rotation's z and w components are curves
// of their own, the quaternion they make normalised.
ExpectedMeshPose MeshPoseAt(double t)
{
    const double length = kAnimatedMeshKeys[std::size(kAnimatedMeshKeys) - 1].time;
    t = std::fmod(t, length);
    ExpectedMeshPose pose;
    pose.x = EvaluateMeshKeys(t, [](const AnimatedMeshKey& k) { return k.x; });
    pose.y = EvaluateMeshKeys(t, [](const AnimatedMeshKey& k) { return k.y; });
    const float z = EvaluateMeshKeys(t, [](const AnimatedMeshKey& k) { return std::sin(k.degrees * kMeshPi / 360.0f); });
    const float w = EvaluateMeshKeys(t, [](const AnimatedMeshKey& k) { return std::cos(k.degrees * kMeshPi / 360.0f); });
    pose.radians = 2.0f * std::atan2(z, w);
    pose.scaleX = EvaluateMeshKeys(t, [](const AnimatedMeshKey& k) { return k.scaleX; });
    pose.scaleY = EvaluateMeshKeys(t, [](const AnimatedMeshKey& k) { return k.scaleY; });
    for (int c = 0; c < 3; ++c)
        pose.color[c] = EvaluateMeshKeys(t, [c](const AnimatedMeshKey& k) { return k.color[c]; });
    return pose;
}

TEST(PlayerAnimatedMesh, TheCubesPositionTurnAndColourFollowTheClipAtEachScreenshot)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_PLAYER_PATH, "--animated-mesh-level"));
    std::string script;
    for (int frame : kMeshShotFrames)
        script += std::to_string(frame) + " screenshot\n";
    const int lastFrame = kMeshShotFrames[std::size(kMeshShotFrames) - 1];
    const DrivenRun run = DrivePlayer(bundle, home, "mesh", script, "-frames " + std::to_string(lastFrame + 2) + " -fixed-step " + std::to_string(kMeshStep));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    // The two poses must tell the frames apart, or the comparison would prove nothing.
    const ExpectedMeshPose first = MeshPoseAt(MeshFrameTime(kMeshShotFrames[0])), second = MeshPoseAt(MeshFrameTime(kMeshShotFrames[1]));
    ASSERT_GT(std::hypot(first.x - second.x, first.y - second.y), 0.5f);
    ASSERT_GT(std::fabs(first.radians - second.radians), 0.3f);
    ASSERT_GT(std::fabs(first.scaleX - second.scaleX), 0.1f);

    for (int frame : kMeshShotFrames)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const PNGReadBack shot = run.Shot(frame);
        ASSERT_TRUE(shot.ok && shot.width > 0 && shot.height > 0) << run.run.output << run.log;
        ExpectSquareInShot(shot, MeshPoseAt(MeshFrameTime(frame)), kMeshColorTolerance);
    }
}
}
