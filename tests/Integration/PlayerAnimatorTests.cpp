// An animated skinned character in the real player: the data builder's animator level
// (AnimationLevelDataBuilder.h) holds an orthographic camera and a character whose Animator
// drives the one bone of a skinned square; the player's test build gives the animator its rig
// and controller (PlayerAnimatorTool.h: a clip that raises the character by root motion and
// slides the bone sideways). With a fixed step the frame times are exact, so the test evaluates
// the clip itself at each screenshot's frame time and checks the bone's and the character's
// positions the player reports and the square the screenshot shows (AnimatedSquareShot.h).
#include "tests/Integration/AnimatedSquareShot.h"
#include "tests/Integration/PlayerAnimatorTool.h"
#include "tests/Integration/PlayerDriver.h"
#include "Runtime/Math/Vector3.h"
#include "tools/databuilder/AnimationClipBuilder.h"
#include "tools/databuilder/AnimationLevelDataBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{
using namespace player_process;
using namespace DataBuilder;

constexpr double kAnimatorStep = 0.02;
// The rig is installed in pass 1 before its animator passes, which then advance the clip by one
// step each: the picture of pass p shows the clip at p x step.
double AnimatorFrameTime(int pass) { return pass * kAnimatorStep; }
// Apart in position; both before the clip's end.
constexpr int kAnimatorShotFrames[] = { 12, 38 };
constexpr int kAnimatorColorTolerance = 3;

struct Reported
{
    float rootX, rootY, rootZ, boneX, boneY, boneZ;
};

// "[script] <frame> animator <name> root x y z bone x y z" by frame: the positions the passes
// of the frame before left.
std::map<int, Reported> ReportedPositions(const std::string& output)
{
    std::map<int, Reported> found;
    std::istringstream lines(output);
    std::string line;
    const std::string marker = std::string(" animator ") + kAnimatorCharacterName + " root ";
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        if (line.compare(0, 9, "[script] ") != 0 || at == std::string::npos)
            continue;
        Reported r {};
        const int frame = std::atoi(line.c_str() + 9);
        if (std::sscanf(line.c_str() + at + marker.size(), "%f %f %f bone %f %f %f", &r.rootX, &r.rootY, &r.rootZ, &r.boneX, &r.boneY, &r.boneZ) == 6)
            found[frame] = r;
    }
    return found;
}

SquarePose ExpectedSquare(double t)
{
    const double u = std::min(1.0, t / kAnimatorClipLength);
    SquarePose pose {};
    pose.y = static_cast<float>(u * kAnimatorRootRise);
    pose.x = static_cast<float>(kAnimatorBoneFrom + (kAnimatorBoneTo - kAnimatorBoneFrom) * u);
    pose.radians = 0.0f;
    pose.scaleX = pose.scaleY = kAnimatorSquareSide;
    for (int c = 0; c < 3; ++c)
        pose.color[c] = kAnimatorSquareColor[c];
    return pose;
}

TEST(PlayerAnimator, TheSkinnedCharacterFollowsTheControllersClipAtEachScreenshot)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--animator-level"));
    const std::string character = kAnimatorCharacterName;
    std::ofstream(home / "animator-script.txt") << "1 animate " << character << "\n1 watch-animator " << character << "\n";
    std::string input;
    for (int frame : kAnimatorShotFrames)
        input += std::to_string(frame) + " screenshot\n";
    const int lastFrame = kAnimatorShotFrames[std::size(kAnimatorShotFrames) - 1];
    const DrivenRun run = DrivePlayer(bundle, home, "animator", input, "-frames " + std::to_string(lastFrame + 2) + " -fixed-step " + std::to_string(kAnimatorStep),
                                      "MIREL_TEST_SCRIPT=" + (home / "animator-script.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    ASSERT_NE(std::string::npos, run.run.output.find("animate " + character + " bound 1")) << run.run.output << run.log;

    const std::map<int, Reported> reported = ReportedPositions(run.run.output);
    const SquarePose first = ExpectedSquare(AnimatorFrameTime(kAnimatorShotFrames[0])), second = ExpectedSquare(AnimatorFrameTime(lastFrame));
    ASSERT_GT(std::fabs(first.x - second.x), 1.0f) << "the two frames must differ";
    for (int frame : kAnimatorShotFrames)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const SquarePose expected = ExpectedSquare(AnimatorFrameTime(frame));
        // What the frame's passes left, reported at the start of the next frame.
        const auto positions = reported.find(frame + 1);
        ASSERT_NE(reported.end(), positions) << run.run.output;
        const Reported& r = positions->second;
        EXPECT_NEAR(0.0f, r.rootX, 1e-4f);
        EXPECT_NEAR(expected.y, r.rootY, 1e-4f) << "root motion";
        EXPECT_NEAR(kAnimatedMeshDepth, r.rootZ, 1e-4f);
        EXPECT_NEAR(expected.x, r.boneX, 1e-4f) << "the bound bone";
        EXPECT_NEAR(expected.y, r.boneY, 1e-4f);
        const PNGReadBack shot = run.Shot(frame);
        ASSERT_TRUE(shot.ok && shot.width > 0 && shot.height > 0) << run.run.output << run.log;
        ExpectSquareInShot(shot, expected, kAnimatorColorTolerance);
    }
}
}

namespace
{
// The same character with a Rigidbody: the animator's root motion goes to the body instead of
// placing the Transform. This rig has no root-motion bone, so its clip places the root node
// without a motion of its own: the record's motion is zero and its gravity weight 0 (no
// controller weight). The body therefore takes velocity 0 with gravity cancelled and holds where
// it stands, and the animator no longer lifts the Transform. (Without the body taking the
// record, the animator lifts it and gravity pulls the body down: both would show.)
TEST(PlayerAnimator, ABodyUnderTheAnimatorTakesTheRootMotionInsteadOfTheTransform)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--animator-level"));
    const std::string character = kAnimatorCharacterName;
    std::ofstream(home / "animator-script.txt") << "1 animate " << character << "\n1 add-rigidbody " << character << "\n1 watch-animator "
                                                << character << "\n1 watch-velocity " << character << "\n";
    constexpr int kFrames = 30;
    const DrivenRun run = DrivePlayer(bundle, home, "animator-body", "", "-frames " + std::to_string(kFrames) + " -fixed-step " + std::to_string(kAnimatorStep),
                                      "MIREL_TEST_SCRIPT=" + (home / "animator-script.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    ASSERT_NE(std::string::npos, run.run.output.find("rigidbody " + character)) << run.run.output << run.log;
    ASSERT_NE(std::string::npos, run.run.output.find("animate " + character + " bound 1")) << run.run.output << run.log;
    EXPECT_EQ(std::string::npos, run.log.find("Exception")) << run.log;

    // "[script] <frame> velocity <name> x y z" by frame.
    std::map<int, Vector3f> velocities;
    std::istringstream lines(run.run.output);
    std::string line;
    const std::string marker = " velocity " + character + " ";
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        Vector3f v;
        if (line.compare(0, 9, "[script] ") == 0 && at != std::string::npos &&
            std::sscanf(line.c_str() + at + marker.size(), "%f %f %f", &v.x, &v.y, &v.z) == 3)
            velocities[std::atoi(line.c_str() + 9)] = v;
    }
    const std::map<int, Reported> reported = ReportedPositions(run.run.output);
    const auto start = reported.find(2);
    ASSERT_NE(reported.end(), start) << run.run.output;
    for (int frame : {10, 20, kFrames - 2})
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const auto velocity = velocities.find(frame);
        ASSERT_NE(velocities.end(), velocity) << run.run.output;
        EXPECT_NEAR(0.0f, velocity->second.x, 1e-4f);
        EXPECT_NEAR(0.0f, velocity->second.y, 1e-4f) << "gravity cancelled, nothing animated";
        EXPECT_NEAR(0.0f, velocity->second.z, 1e-4f);
        const auto positions = reported.find(frame);
        ASSERT_NE(reported.end(), positions) << run.run.output;
        EXPECT_NEAR(start->second.rootY, positions->second.rootY, 1e-4f) << "the animator no longer places the Transform";
        // The clip alone would have lifted it by now.
        EXPECT_GT(AnimatorFrameTime(frame) / kAnimatorClipLength * kAnimatorRootRise, 0.1);
    }
}

// The level's first clip, as the player read it from the level's file (its clip constant with
// the dense frames of its two float curves, named by the constant's first two motion slots),
// played by a generic animator with a root-motion node: the character moves by the motion
// curves' change since the clip's start (translation x and y; no motion rotation, no offsets),
// the frames interpolated linearly at each pass's clip time. Before the clip's loop wraps.
TEST(PlayerAnimator, TheLevelFilesClipConstantMovesTheCharacterByItsMotionCurves)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--animator-level"));
    const std::string character = kAnimatorCharacterName;
    std::ofstream(home / "animator-script.txt") << "1 animate-level-clip " << character << "\n1 watch-animator " << character << "\n";
    const DrivenRun run = DrivePlayer(bundle, home, "animator-level-clip", "", "-frames 34 -fixed-step " + std::to_string(kAnimatorStep),
                                      "MIREL_TEST_SCRIPT=" + (home / "animator-script.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    ASSERT_NE(std::string::npos, run.run.output.find("animate-level-clip " + character + " bound 1")) << run.run.output << run.log;
    const std::map<int, Reported> reported = ReportedPositions(run.run.output);
    // The dense frames hold the curves at the keys' times; sampling interpolates between them.
    const auto motion = [](int curve, double time) {
        const double frame = time * kLevelClipSampleRate;
        const int whole = static_cast<int>(std::floor(frame));
        const double a = LevelClipFloatCurveValue(curve, static_cast<float>(whole / kLevelClipSampleRate));
        const double b = LevelClipFloatCurveValue(curve, static_cast<float>((whole + 1) / kLevelClipSampleRate));
        return a + (b - a) * (frame - whole);
    };
    const double length = (kLevelAnimationClips[0].keysPerCurve - 1) / kLevelClipSampleRate;
    for (int pass : {4, 17, 32})
    {
        SCOPED_TRACE("pass " + std::to_string(pass));
        ASSERT_LT(AnimatorFrameTime(pass), length);
        const auto found = reported.find(pass + 1);
        ASSERT_NE(reported.end(), found) << run.run.output;
        const double t = AnimatorFrameTime(pass);
        EXPECT_NEAR(motion(0, t) - motion(0, 0.0), found->second.rootX, 1e-4);
        EXPECT_NEAR(motion(1, t) - motion(1, 0.0), found->second.rootY, 1e-4);
        EXPECT_NEAR(kAnimatedMeshDepth, found->second.rootZ, 1e-4);
    }
}

// A generic animator whose rig has a root-motion node, in the running player: the clip's motion
// curves become each pass's root motion (the motion from the previous to the current time,
// turned back by the clip's orientation offset), which the animator adds to the character's
// root and applies to its Transform. Nothing else of the clip moves the character.
// Played backwards (a leaf of negative duration), the clip's motion runs from its end to its
// start: the character walks the other way.
TEST(PlayerAnimator, AMotionClipsCurvesWalkTheCharacterTurnedByTheOrientationOffset)
{
    for (const bool reversed : {false, true})
    {
        SCOPED_TRACE(reversed ? "backwards" : "forwards");
        PlayerBundle bundle;
        TempFolder home;
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--animator-level"));
        const std::string character = kAnimatorCharacterName;
        const std::string command = reversed ? "animate-motion-reversed" : "animate-motion";
        std::ofstream(home / "animator-script.txt") << "1 " << command << " " << character << "\n1 watch-animator " << character << "\n";
        const DrivenRun run = DrivePlayer(bundle, home, "animator-" + command, "", "-frames 40 -fixed-step " + std::to_string(kAnimatorStep),
                                          "MIREL_TEST_SCRIPT=" + (home / "animator-script.txt"));
        ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
        ASSERT_NE(std::string::npos, run.run.output.find(command + " " + character + " bound 1")) << run.run.output << run.log;
        const std::map<int, Reported> reported = ReportedPositions(run.run.output);
        const double turn = kMotionTurnDegrees * 3.14159265358979 / 180.0;
        for (int pass : {5, 20, 37})
        {
            SCOPED_TRACE("pass " + std::to_string(pass));
            const auto found = reported.find(pass + 1);
            ASSERT_NE(reported.end(), found) << run.run.output;
            // The motion so far, along z in the clip, turned back by the offset about the vertical.
            const double walked = (reversed ? -1.0 : 1.0) * kMotionWalk * AnimatorFrameTime(pass) / kAnimatorClipLength;
            EXPECT_NEAR(-walked * std::sin(turn), found->second.rootX, 1e-4);
            EXPECT_NEAR(0.0, found->second.rootY, 1e-4);
            EXPECT_NEAR(kAnimatedMeshDepth + walked * std::cos(turn), found->second.rootZ, 1e-4);
        }
    }
}
}

namespace
{
// Layer 0's blend tree, its exit-time transition and layer 1's masked additive clip, as the
// player's animator passes run them: x and y of the bone's local position the clip times of pass
// p (p x step on both layers) give.
struct LayersPose
{
    double x, y;
};

LayersPose ExpectedLayers(int pass)
{
    const double t = AnimatorFrameTime(pass);
    // Both blended clips start at 0: weights of kLayersBlend give the mean of their ends.
    const double blended = t * ((1.0 - kLayersBlend) * kLayersSlowTo + kLayersBlend * kLayersFastTo);
    // The transition fires in the pass whose time crosses the exit time, with the overshoot as
    // its progress, which then grows by one step over the fade length each pass (a state of one
    // second).
    const int firing = static_cast<int>(std::ceil(kLayersExitTime / kAnimatorStep - 1e-6));
    double fade = 0.0;
    if (pass >= firing)
        fade = std::min(1.0, (AnimatorFrameTime(firing) - kLayersExitTime + (pass - firing) * kAnimatorStep) / kLayersFadeLength);
    return {blended + (kLayersRestX - blended) * fade, t * kLayersBobTo};
}

TEST(PlayerAnimator, TwoLayersBlendTreeTransitionAndMaskedAdditiveClipDriveTheBone)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--animator-level"));
    const std::string character = kAnimatorCharacterName;
    std::ofstream(home / "animator-script.txt") << "1 animate-layers " << character << "\n1 watch-animator " << character << "\n";
    // Before the transition, during the fade and after it.
    constexpr int kPasses[] = {12, 31, 44};
    const DrivenRun run = DrivePlayer(bundle, home, "animator-layers", "", "-frames 47 -fixed-step " + std::to_string(kAnimatorStep),
                                      "MIREL_TEST_SCRIPT=" + (home / "animator-script.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    ASSERT_NE(std::string::npos, run.run.output.find("animate-layers " + character + " bound 1")) << run.run.output << run.log;
    const std::map<int, Reported> reported = ReportedPositions(run.run.output);
    ASSERT_GT(std::fabs(ExpectedLayers(kPasses[1]).x - ExpectedLayers(kPasses[0]).x), 0.1);
    ASSERT_GT(ExpectedLayers(kPasses[0]).x, 0.1);
    for (int pass : kPasses)
    {
        SCOPED_TRACE("pass " + std::to_string(pass));
        const auto positions = reported.find(pass + 1);
        ASSERT_NE(reported.end(), positions) << run.run.output;
        const Reported& r = positions->second;
        const LayersPose expected = ExpectedLayers(pass);
        EXPECT_NEAR(0.0f, r.rootX, 1e-4f);
        EXPECT_NEAR(0.0f, r.rootY, 1e-4f) << "no clip moves the root";
        EXPECT_NEAR(kAnimatedMeshDepth, r.rootZ, 1e-4f);
        EXPECT_NEAR(expected.x, r.boneX, 1e-4f) << "layer 0";
        EXPECT_NEAR(expected.y, r.boneY, 1e-4f) << "layer 1 added";
        EXPECT_NEAR(kAnimatedMeshDepth, r.boneZ, 1e-4f);
    }
}
}

namespace
{
struct HumanReported
{
    Vector3f root;
    float head[4], neck[4];
    Vector3f feet[2];
    float footTurns[2][4];
    bool hasThumb;
    float thumb[4];
};

// "[script] <frame> human <name> root x y z head qx qy qz qw neck qx qy qz qw LeftFoot x y z turn
// qx qy qz qw RightFoot x y z turn qx qy qz qw" by frame.
std::map<int, HumanReported> ReportedHuman(const std::string& output, const std::string& character)
{
    std::map<int, HumanReported> found;
    std::istringstream lines(output);
    std::string line;
    const std::string marker = " human " + character + " root ";
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        if (line.compare(0, 9, "[script] ") != 0 || at == std::string::npos)
            continue;
        HumanReported r {};
        Vector3f(&f)[2] = r.feet;
        float(&t)[2][4] = r.footTurns;
        if (std::sscanf(line.c_str() + at + marker.size(),
                        "%f %f %f head %f %f %f %f neck %f %f %f %f LeftFoot %f %f %f turn %f %f %f %f RightFoot %f %f %f turn %f %f %f %f", &r.root.x,
                        &r.root.y, &r.root.z, &r.head[0], &r.head[1], &r.head[2], &r.head[3], &r.neck[0], &r.neck[1], &r.neck[2], &r.neck[3], &f[0].x,
                        &f[0].y, &f[0].z, &t[0][0], &t[0][1], &t[0][2], &t[0][3], &f[1].x, &f[1].y, &f[1].z, &t[1][0], &t[1][1], &t[1][2],
                        &t[1][3]) == 25)
        {
            const size_t thumb = line.find(" thumb ");
            r.hasThumb = thumb != std::string::npos &&
                         std::sscanf(line.c_str() + thumb + 7, "%f %f %f %f", &r.thumb[0], &r.thumb[1], &r.thumb[2], &r.thumb[3]) == 4;
            found[std::atoi(line.c_str() + 9)] = r;
        }
    }
    return found;
}

// A humanoid animator in the running player: its human clips' head muscles go through the
// humanoid clip evaluation, the blend of the leaves' human poses, the additive layer relative to
// its reference pose, a mirrored clip, an override layer's weighted blend, the retargeting onto the body, the foot goals, the IK step the layer asks
// for and the write of the human skeleton, and turn the head bone; the neck, whose muscles the
// clips leave at 0, keeps its rest rotation, and nothing moves the character. The clips' foot
// goals, placed for the state that asks for it, draw the feet onto them through the IK (goal
// positions and rotations), which the limbs' twist distribution then leaves in place.
TEST(PlayerAnimator, AHumanoidAnimatorsThreeLayersTurnTheHeadByItsMuscles)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--animator-level"));
    const std::string character = kAnimatorCharacterName;
    std::ofstream(home / "animator-script.txt") << "1 animate-human " << character << "\n1 watch-human " << character << "\n";
    const DrivenRun run = DrivePlayer(bundle, home, "animator-human", "", "-frames 40 -fixed-step " + std::to_string(kAnimatorStep),
                                      "MIREL_TEST_SCRIPT=" + (home / "animator-script.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    ASSERT_NE(std::string::npos, run.run.output.find("animate-human " + character + " bound 1 humanoid 1")) << run.run.output << run.log;
    EXPECT_EQ(std::string::npos, run.log.find("cannot find Transform")) << run.log;
    const std::map<int, HumanReported> reported = ReportedHuman(run.run.output, character);
    for (int pass : {5, 20, 37})
    {
        SCOPED_TRACE("pass " + std::to_string(pass));
        const auto found = reported.find(pass + 1);
        ASSERT_NE(reported.end(), found) << run.run.output;
        const HumanReported& r = found->second;
        // Layer 0's muscle z, blended with the parameter's weights; layer 1's y, mirrored (negated),
        // added; then every muscle interpolated with layer 2's weight towards that layer's, whose
        // only non-zero muscle is x.
        const double u = AnimatorFrameTime(pass) / kAnimatorClipLength, w = kHumanOverWeight;
        const double z = (1.0 - w) * u * ((1.0 - kHumanBlend) * kHumanNodFarTo + kHumanBlend * kHumanNodNearTo);
        const double y = (1.0 - w) * -u * kHumanTiltTo, x = w * u * kHumanTwistTo;
        const double tx = std::tan(x / 2), ty = std::tan(y / 2), tz = std::tan(z / 2);
        const double q[4] = {tx, ty + tx * tz, tz - tx * ty, 1.0};
        const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        const float expected[4] = {static_cast<float>(q[0] / length), static_cast<float>(q[1] / length), static_cast<float>(q[2] / length),
                                   static_cast<float>(q[3] / length)};
        const float rest[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(expected[c], r.head[c], 1e-4f) << "head component " << c;
            EXPECT_NEAR(rest[c], r.neck[c], 1e-4f) << "neck component " << c;
        }
        EXPECT_NEAR(0.0f, r.root.x, 1e-4f);
        EXPECT_NEAR(0.0f, r.root.y, 1e-4f);
        EXPECT_NEAR(kAnimatedMeshDepth, r.root.z, 1e-4f);
        // The feet on their goals: the clips' goal (the identity rotation) moved back along its x
        // by the foot's length and apart across the feet by the spacing (the left foot to -z),
        // turned to the goal's rotation times the inverse of the foot's post-rotation.
        for (int foot = 0; foot < 2; ++foot)
        {
            SCOPED_TRACE(kHumanFootBones[foot]);
            const float side = foot == 0 ? -1.0f : 1.0f;
            EXPECT_NEAR(side * kHumanFootGoalX - kHumanFootLength, r.feet[foot].x, 1e-4f);
            EXPECT_NEAR(kHumanFootGoalY, r.feet[foot].y, 1e-4f);
            EXPECT_NEAR(kAnimatedMeshDepth + side * kHumanFeetSpacing, r.feet[foot].z, 1e-4f);
            const float turn[4] = {-kHumanLegAxesTurn[0], -kHumanLegAxesTurn[1], -kHumanLegAxesTurn[2], kHumanLegAxesTurn[3]};
            const float sign = r.footTurns[foot][3] < 0.0f ? -1.0f : 1.0f;   // q and -q are the same turn
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(turn[c], sign * r.footTurns[foot][c], 1e-4f) << "foot turn component " << c;
        }
    }
}
}

namespace
{
// A humanoid animator walking in the running player: the root motion of a human clip comes from
// its body root's curves, projected onto the ground, from the previous to the current time of
// each pass; the animator scales it by the human scale, adds it to the character's root and
// applies it to the Transform. The clip loops: across its end the motion runs on to the clip's
// stop and on from its start, so the character walks on at the same pace. The human lacks its
// neck bone: the clip's neck muscle bends the head instead, and the Neck transform keeps its rest.
// Its left hand has one phalanx, which the clip's finger muscle turns.
TEST(PlayerAnimator, AHumanoidsWalkMovesTheCharacterByItsRootsGroundMotionAcrossTheLoop)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, "--animator-level"));
    const std::string character = kAnimatorCharacterName;
    std::ofstream(home / "animator-script.txt") << "1 animate-human-walk " << character << "\n1 watch-human " << character << "\n";
    const DrivenRun run = DrivePlayer(bundle, home, "animator-human-walk", "", "-frames 64 -fixed-step " + std::to_string(kAnimatorStep),
                                      "MIREL_TEST_SCRIPT=" + (home / "animator-script.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    ASSERT_NE(std::string::npos, run.run.output.find("animate-human-walk " + character + " bound 1 humanoid 1")) << run.run.output << run.log;
    const std::map<int, HumanReported> reported = ReportedHuman(run.run.output, character);
    // Before the clip's end (pass 50) and after it wrapped.
    ASSERT_EQ(50, static_cast<int>(std::lround(kAnimatorClipLength / kAnimatorStep)));
    for (int pass : {20, 48, 55, 62})
    {
        SCOPED_TRACE("pass " + std::to_string(pass));
        const auto found = reported.find(pass + 1);
        ASSERT_NE(reported.end(), found) << run.run.output;
        const double walked = kHumanWalkScale * kHumanWalk * AnimatorFrameTime(pass) / kAnimatorClipLength;
        EXPECT_NEAR(0.0f, found->second.root.x, 1e-4f);
        EXPECT_NEAR(0.0f, found->second.root.y, 1e-4f) << "the root's height is the body's, not the character's";
        EXPECT_NEAR(kAnimatedMeshDepth + walked, found->second.root.z, 1e-4f);
        // The looped clip's neck muscle z on the head (type 1 axes of +-1 radian: a turn about z
        // by the muscle); the neck at rest.
        const double u = std::fmod(AnimatorFrameTime(pass) / kAnimatorClipLength, 1.0);
        const double half = u * kHumanWalkNod / 2;
        const double head[4] = {0.0, 0.0, std::sin(half), std::cos(half)};
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(head[c], found->second.head[c], 1e-4f) << "head component " << c;
            EXPECT_NEAR(c == 3 ? 1.0f : 0.0f, found->second.neck[c], 1e-4f) << "neck component " << c;
        }
        // The first finger muscle turns the first phalanx about z.
        ASSERT_TRUE(found->second.hasThumb) << run.run.output;
        const double thumbHalf = u * kHumanWalkThumb / 2;
        const double thumb[4] = {0.0, 0.0, std::sin(thumbHalf), std::cos(thumbHalf)};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(thumb[c], found->second.thumb[c], 1e-4f) << "thumb component " << c;
    }
}
}
