#pragma once
// The picture of the animated mesh level's cube (AnimationLevelDataBuilder.h) seen by its
// orthographic camera: the cube's face is a unit square scaled by its scale, turned by its angle
// about its position, drawn in its colour over the background. Pixels within two pixels of the
// face's edge are left out.
#include "tests/Integration/PlayerScreenshot.h"
#include "tools/databuilder/AnimationLevelDataBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

struct SquarePose
{
    float x, y;
    float radians;    // about +z
    float scaleX, scaleY;
    float color[3];
};

// Every pixel of the shot against the square of pose; most of the face's area must be inside
// the compared pixels.
inline void ExpectSquareInShot(const PNGReadBack& shot, const SquarePose& pose, int tolerance)
{
    using namespace DataBuilder;
    const float unitsPerPixel = 2.0f * kAnimatedMeshViewHalfHeight / static_cast<float>(shot.height);
    const float margin = 2.0f * unitsPerPixel;
    const float halfWidth = kAnimatedMeshViewHalfHeight * static_cast<float>(shot.width) / static_cast<float>(shot.height);
    const float cosine = std::cos(pose.radians), sine = std::sin(pose.radians);
    int inside = 0;
    const player_process::ScreenshotComparison compared = player_process::CompareScreenshot(shot, tolerance, [&](int px, int py, float rgb[3]) {
        // The pixel centre in the view, then along the face's own axes.
        const float wx = ((px + 0.5f) / shot.width * 2.0f - 1.0f) * halfWidth;
        const float wy = ((py + 0.5f) / shot.height * 2.0f - 1.0f) * kAnimatedMeshViewHalfHeight;
        const float dx = wx - pose.x, dy = wy - pose.y;
        const float lx = cosine * dx + sine * dy, ly = -sine * dx + cosine * dy;
        // How far inside the face's edge (negative outside), the nearer of its two pairs of sides.
        const float depth = std::min(0.5f * pose.scaleX - std::fabs(lx), 0.5f * pose.scaleY - std::fabs(ly));
        if (std::fabs(depth) <= margin)
            return false;
        const float* colour = depth > 0.0f ? pose.color : kAnimatedMeshBackground;
        inside += depth > 0.0f ? 1 : 0;
        for (int c = 0; c < 3; ++c)
            rgb[c] = colour[c] * 255.0f;
        return true;
    });
    // Most of the face's area is compared: its sides less the margins.
    const float facePixels = (pose.scaleX - 2.0f * margin) * (pose.scaleY - 2.0f * margin) / (unitsPerPixel * unitsPerPixel);
    EXPECT_GT(inside, static_cast<int>(0.9f * facePixels));
    EXPECT_EQ(compared.wrong, 0) << compared.wrong << " of " << compared.compared << " pixels differ; the first: " << compared.firstWrong
                                 << "\nexpected the square at (" << pose.x << ", " << pose.y << ") turned " << pose.radians * 180.0f / 3.14159265f
                                 << " degrees, scaled (" << pose.scaleX << ", " << pose.scaleY << "), colour (" << pose.color[0] << ", "
                                 << pose.color[1] << ", " << pose.color[2] << ")";
}
