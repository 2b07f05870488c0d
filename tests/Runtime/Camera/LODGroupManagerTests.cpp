// The LOD group manager on its own: the per-camera level masks and fades (perspective and
// orthographic, LOD bias, maximum LOD level, the cross-fade band, culling beyond the last
// level), the fade of a renderer, and the removal of an entry from the middle.
#include "Runtime/Camera/LODGroupManager.h"

#include "Runtime/Camera/Culler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
    // Checks how a camera is turned into one byte of level bits per LOD group, plus a fade for
    // groups in transition. Each test builds its own manager, so no state passes between tests,
    // and follows one order: AddLODGroup hands out an index, SetLODGroupData fills that entry,
    // CalculateLODMasks evaluates the camera. GetFade and CalculateLODFade take no camera, so they
    // are asked only after the masks have been calculated. The group pointers are made-up numbers
    // that serve as identities: they are compared here and must never be dereferenced.
    LODGroup* FakeGroup(intptr_t n) { return reinterpret_cast<LODGroup*>(n * 16); }

    // A group of world size 1 at the origin with levels at 0.6, 0.3 and 0.1 of the screen height:
    // distances 1.667, 3.333 and 10.
    const std::vector<float> kHeights = {0.6f, 0.3f, 0.1f};

    // The camera sits on the z axis at this distance from the origin. At the default 90 degrees, 2
    // x tan(45) makes the distance metric twice the distance, so 3.0 counts as 6.
    CullingParameters Perspective(float distance, float fieldOfView = 90.0f)
    {
        CullingParameters parameters;
        parameters.lodFieldOfView = fieldOfView;
        parameters.lodPosition = Vector3f(0.0f, 0.0f, distance);
        return parameters;
    }
    CullingParameters Orthographic(float size)
    {
        CullingParameters parameters;
        // The metric becomes 2 x size: size 1 gives 2, which lies between 1.667 and 3.333 and so
        // picks level 1. The position is so far out that any use of the distance would cull the
        // group and fail the cases.
        parameters.isOrthographic = 1;
        parameters.lodOrthographicSize = size;
        parameters.lodPosition = Vector3f(0.0f, 0.0f, 1000.0f);   // distance plays no part
        return parameters;
    }

    // The level a camera should show, from the relative screen height the group covers: the first
    // level from the maximum LOD level on whose threshold is below it.
    int ExpectedLevel(float worldSize, const std::vector<float>& heights, float cameraMetric, float distance, int firstLevel)
    {
        // Distance must not be zero. World size 2 at distance 4 with metric 1 covers 0.5, which is
        // not above 0.6 but is above 0.3, so level 1 is expected.
        const float relative = worldSize / (distance * cameraMetric);
        for (int i = firstLevel; i < static_cast<int>(heights.size()); ++i)
            if (heights[i] < relative)
                return i;
        // Covers both an object too small for the last level and a first level at or past the end
        // of the list.
        return -1;
    }

    TEST(LODGroupManagerTest, MasksFollowDistanceBiasAndMaximumLevel)
    {
        struct Case
        {
            const char* name;
            CullingParameters camera;
            float bias;
            int maximumLevel;
            int expectedMask;
        };
        // With world size 1, the metric (2 x distance / bias) is compared with 1.667, 3.333 and
        // 10. Distance 3 gives 6 and level 2, while bias 2 halves that to 3 and gives level 1. At
        // 30 degrees the factor drops to about 0.536, so distance 3 counts as 1.61 and stays just
        // inside level 0.
        const Case cases[] = {
            {"near: level 0", Perspective(0.5f), 1.0f, 0, 0b001},
            {"middle: level 1", Perspective(1.0f), 1.0f, 0, 0b010},
            {"far: level 2", Perspective(3.0f), 1.0f, 0, 0b100},
            {"beyond the last level: culled", Perspective(6.0f), 1.0f, 0, 0},
            {"bias 2: level 0 twice as far", Perspective(1.0f), 2.0f, 0, 0b001},
            {"bias 2: level 1 at three", Perspective(3.0f), 2.0f, 0, 0b010},
            {"bias 2: level 2 at six", Perspective(6.0f), 2.0f, 0, 0b100},
            {"bias 2: culled beyond ten", Perspective(11.0f), 2.0f, 0, 0},
            {"maximum level 1: close still level 1", Perspective(0.1f), 1.0f, 1, 0b010},
            {"maximum level 1: far level 2", Perspective(3.0f), 1.0f, 1, 0b100},
            {"maximum level beyond the levels: nothing", Perspective(0.1f), 1.0f, 3, 0},
            {"narrow field of view keeps detail", Perspective(3.0f, 30.0f), 1.0f, 0, 0b001},
            {"orthographic small: level 0", Orthographic(0.5f), 1.0f, 0, 0b001},
            {"orthographic larger: level 1", Orthographic(1.0f), 1.0f, 0, 0b010},
            {"orthographic huge: nothing", Orthographic(6.0f), 1.0f, 0, 0},
            {"orthographic bias 2", Orthographic(1.0f), 2.0f, 0, 0b001},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            LODGroupManager manager;
            manager.SetLODBias(c.bias);
            manager.SetMaximumLODLevel(c.maximumLevel);
            const int index = manager.AddLODGroup();
            manager.SetLODGroupData(index, FakeGroup(1), Vector3f(0, 0, 0), 1.0f, kHeights.data(), 3, 0.0f);
            // One byte per entry, indexed like the entries themselves, with bit n standing for
            // level n.
            const uint8_t* masks = manager.CalculateLODMasks(c.camera);
            EXPECT_EQ(masks[0], 0) << "the dummy entry is never evaluated";
            EXPECT_EQ(masks[index], c.expectedMask);
            // Without a transition band the fade of a shown level is 1.
            EXPECT_EQ(manager.GetFade(index), c.expectedMask != 0 ? 1.0f : 0.0f);
        }
    }

    TEST(LODGroupManagerTest, PerspectiveMasksAgreeWithTheRelativeScreenHeight)
    {
        // Cross-checks the manager's distance form against the screen-height form computed
        // independently in ExpectedLevel. The distance grows by a constant factor, giving 20 steps
        // from 0.05 to just under 20, which reach each level and, at bias 1, go past the last one
        // (metric 20 for world size 2).
        for (float bias : {0.5f, 1.0f, 2.0f})
            for (int firstLevel : {0, 1, 2})
                for (float distance = 0.05f; distance < 25.0f; distance *= 1.37f)
                {
                    SCOPED_TRACE(std::to_string(bias) + " " + std::to_string(firstLevel) + " " + std::to_string(distance));
                    LODGroupManager manager;
                    manager.SetLODBias(bias);
                    manager.SetMaximumLODLevel(firstLevel);
                    const int index = manager.AddLODGroup();
                    manager.SetLODGroupData(index, FakeGroup(1), Vector3f(1, 2, 3), 2.0f, kHeights.data(), 3, 0.0f);
                    CullingParameters camera = Perspective(0.0f, 60.0f);
                    // Moves away from the reference point along y, so the result also depends on
                    // the point being subtracted and not just on the camera's own coordinates.
                    camera.lodPosition = Vector3f(1, 2 + distance, 3);
                    // Half of the 60 degree field of view in radians. Dividing by the bias shrinks
                    // the metric, which has the same effect as bringing the camera closer.
                    const float metric = 2.0f * std::tan(30.0f * 3.14159265f / 180.0f) / bias;
                    const int level = ExpectedLevel(2.0f, kHeights, metric, distance, firstLevel);
                    EXPECT_EQ(manager.CalculateLODMasks(camera)[index], level < 0 ? 0 : 1 << level);
                }
    }

    TEST(LODGroupManagerTest, TheTransitionBandShowsTwoLevelsWithAFade)
    {
        // Transition height 0.1 below the first level's 0.6: the band is 1 / 0.5 - 1 / 0.6 = 1 / 3
        // of the distance metric (2 x distance at 90 degrees).
        struct Case
        {
            const char* name;
            float distance;
            int mask;
            float fade;
        };
        // The band ends at the level's own distance and has the same width for each level.
        // Distance 0.75 gives metric 1.5, and (1.667 - 1.5) / 0.333 is 0.5. For the last level 4.9
        // gives 9.8, and (10 - 9.8) / 0.333 is 0.6; bit 3 is then set although no level 3 exists,
        // so the group fades out to nothing.
        const Case cases[] = {
            {"well inside level 0", 0.5f, 0b001, 1.0f},
            {"in the band of level 0", 0.75f, 0b011, 0.5f},
            {"at a quarter of the band", 0.791667f, 0b011, 0.25f},
            {"well inside level 1", 1.0f, 0b010, 1.0f},
            {"in the band of level 2", 4.9f, 0b1100, 0.6f},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            LODGroupManager manager;
            const int index = manager.AddLODGroup();
            manager.SetLODGroupData(index, FakeGroup(1), Vector3f(0, 0, 0), 1.0f, kHeights.data(), 3, 0.1f);
            EXPECT_NEAR(manager.GetLODGroupData(index).fadeDistance, 1.0f / 3.0f, 1e-5f);
            EXPECT_EQ(manager.CalculateLODMasks(Perspective(c.distance))[index], c.mask);
            EXPECT_NEAR(manager.GetFade(index), c.fade, 1e-3f);
        }
    }

    TEST(LODGroupManagerTest, TheFadeOfARendererDependsOnItsLevels)
    {
        struct Case
        {
            const char* name;
            float distance;          // 0.791667: levels 0 and 1 fading at 0.25; 1.0: level 1 alone
            uint32_t rendererMask;
            float fade;
        };
        // Full visibility is 0.999 here, not 1. With levels 0 and 1 fading at 0.25, a renderer in
        // level 0 alone gets 0.25 and one in level 1 alone gets 1 - 0.25 = 0.75. A renderer in
        // both stays solid, since it is shown on either side of the change.
        const Case cases[] = {
            {"not LOD-controlled", 0.791667f, 0, 0.999f},
            {"in both fading levels", 0.791667f, 0b011, 0.999f},
            {"the detailed level carries the fade", 0.791667f, 0b001, 0.25f},
            {"the coarser level fades the other way", 0.791667f, 0b010, 0.75f},
            {"a single shown level", 1.0f, 0b010, 0.999f},
            {"a level the group does not show", 1.0f, 0b001, 0.0f},
            {"a renderer in more levels than shown", 1.0f, 0b110, 0.999f},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            LODGroupManager manager;
            const int index = manager.AddLODGroup();
            manager.SetLODGroupData(index, FakeGroup(1), Vector3f(0, 0, 0), 1.0f, kHeights.data(), 3, 0.1f);
            // Stores the masks and fade that CalculateLODFade combines with the renderer's own
            // mask.
            manager.CalculateLODMasks(Perspective(c.distance));
            EXPECT_NEAR(manager.CalculateLODFade(index, c.rendererMask), c.fade, 1e-3f);
        }
    }

    TEST(LODGroupManagerTest, GroupDataFromHeightsSizeAndBand)
    {
        LODGroupManager manager;
        const int index = manager.AddLODGroup();
        const float heights[] = {0.5f, 0.25f};
        manager.SetLODGroupData(index, FakeGroup(3), Vector3f(1, 2, 3), 2.0f, heights, 2, 0.0f);
        const LODGroupManager::LODGroupData& data = manager.GetLODGroupData(index);
        EXPECT_EQ(data.group, FakeGroup(3));
        EXPECT_EQ(data.lodCount, 2);
        // Distance is world size over height: 2 / 0.5 = 4 and 2 / 0.25 = 8. The squared maximum
        // comes from the last level, 8 x 8 = 64.
        EXPECT_FLOAT_EQ(data.distances[0], 4.0f);
        EXPECT_FLOAT_EQ(data.distances[1], 8.0f);
        EXPECT_FLOAT_EQ(data.maxDistanceSqr, 64.0f);
        EXPECT_EQ(data.fadeDistance, 0.0f);

        // No levels: nothing to show, at any distance.
        manager.SetLODGroupData(index, FakeGroup(3), Vector3f(0, 0, 0), 2.0f, heights, 0, 0.5f);
        // The transition height of 0.5 is ignored, as there is no level to take a band from.
        EXPECT_EQ(manager.GetLODGroupData(index).maxDistanceSqr, 0.0f);
        EXPECT_EQ(manager.GetLODGroupData(index).fadeDistance, 0.0f);
        EXPECT_EQ(manager.CalculateLODMasks(Perspective(0.01f))[index], 0);

        // World size 0: culled by every perspective camera away from the point.
        manager.SetLODGroupData(index, FakeGroup(3), Vector3f(0, 0, 0), 0.0f, heights, 2, 0.0f);
        // All level distances are 0, so even a camera 0.01 away is beyond the last one.
        EXPECT_EQ(manager.CalculateLODMasks(Perspective(0.01f))[index], 0);
    }

    TEST(LODGroupManagerTest, RemovingFromTheMiddleMovesTheLastEntry)
    {
        LODGroupManager manager;
        for (intptr_t n = 1; n <= 3; ++n)
        {
            const int index = manager.AddLODGroup();
            // Indices start at 1 because entry 0 is the dummy.
            EXPECT_EQ(index, n);
            manager.SetLODGroupData(index, FakeGroup(n), Vector3f(static_cast<float>(n), 0, 0), 1.0f, kHeights.data(), 3, 0.0f);
        }
        manager.CalculateLODMasks(Perspective(0.0f));
        // The last entry fills the gap, and the returned pointer names the group whose index has
        // changed, so that the caller can update it. Here group 3 moves from index 3 to index 1.
        EXPECT_EQ(manager.RemoveLODGroup(1), FakeGroup(3));
        // The dummy and two groups.
        EXPECT_EQ(manager.GetEntryCount(), 3);
        EXPECT_EQ(manager.GetLODGroupData(1).group, FakeGroup(3));
        EXPECT_EQ(manager.GetLODGroupData(1).worldReferencePoint.x, 3.0f);
        EXPECT_EQ(manager.GetLODGroupData(2).group, FakeGroup(2));

        EXPECT_EQ(manager.RemoveLODGroup(2), nullptr) << "the last entry moves nothing";
        EXPECT_EQ(manager.GetEntryCount(), 2);
        EXPECT_EQ(manager.RemoveLODGroup(0), nullptr) << "the dummy stays";
        // An index past the end is ignored and leaves the count alone.
        EXPECT_EQ(manager.RemoveLODGroup(5), nullptr);
        EXPECT_EQ(manager.GetEntryCount(), 2);
    }
} // namespace
