// The batch segment raycast against its oracle (the scene's closest-hit query per segment), what
// it costs (no shape raycast for a segment of zero length or outside every candidate's bounds),
// the 256-candidate limit, the layer mask and static-only batches, ends that are not numbers;
// the manager's closest and any-hit raycasts with an infinite distance, layers and bad numbers.
#include "tests/Runtime/Dynamics/PhysXRaycastTestSupport.h"
#include "tests/Runtime/Dynamics/PhysicsTestSupport.h"
#include "Runtime/Geometry/Ray.h"

#include <cfloat>
#include <limits>

using namespace RaycastTest;

namespace
{
// Runs one batch through a raycast of its own and returns just the hits. Segments that hit nothing
// leave no gap, so an entry is matched to its segment by segmentIndex and not by its position.
std::vector<SegmentHit> Intersect(const std::vector<RaycastSegment>& segments, uint32_t mask, bool staticOnly = false)
{
    PhysXRaycast raycast(&GetTheScene);
    // Room for one hit per segment, the largest number a batch can give; the tail is cut off once
    // the count is known.
    std::vector<SegmentHit> hits(segments.size());
    const int count = raycast.Intersect(segments.data(), static_cast<int>(segments.size()), hits.data(), mask, staticOnly);
    hits.resize(static_cast<size_t>(count));
    return hits;
}

TEST(PhysXRaycast, RandomBatchesGiveTheSceneQueryAnswer)
{
    for (unsigned seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        BoxScene scene;
        scene.RandomBoxes(120, seed);
        // The offset keeps the segments' random sequence apart from the boxes' one, which is
        // started from the plain seed.
        const std::vector<RaycastSegment> segments = RandomSegments(2000, seed + 100);
        // First every layer, then group 1 alone, which leaves 60 of the 120 boxes to hit.
        for (uint32_t mask : {0xFFFFFFFFu, 1u << 1})
        {
            SCOPED_TRACE(mask);
            const std::vector<SegmentHit> expected = SerialAnswer(scene.Scene(), segments, mask);
            // Without this floor two empty lists would compare equal and the test would prove
            // nothing.
            ASSERT_GT(expected.size(), 30u) << "the batch hits something";
            ExpectSameHits(Intersect(segments, mask), expected);
        }
    }
}

// Tells from the scene's shape raycast counter whether a segment was rejected by cheap tests or
// went as far as a real cast.
TEST(PhysXRaycast, WhatABatchCosts)
{
    BoxScene scene;
    scene.Box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    scene.Box(Vector3f(10, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        const char* name;
        RaycastSegment segment;
        int hits;
        bool costsRaycasts;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The first segment drops along x = 0 and enters the box of half-size 1 at y = 1. The third
    // drops along x = 5, between the boxes' facing sides at x = 1 and x = 9, so it misses both
    // bounds although both boxes are candidates.
    const Case cases[] = {
        {"through the first box", {0, Vector3f(0, 5, 0), Vector3f(0, -5, 0)}, 1, true},
        {"of zero length inside a box", {0, Vector3f(0, 0, 0), Vector3f(0, 0, 0)}, 0, false},
        {"between the boxes, outside both bounds", {0, Vector3f(5, 5, 0), Vector3f(5, -5, 0)}, 0, false},
        {"a NaN start", {0, Vector3f(nan, 5, 0), Vector3f(0, -5, 0)}, 0, false},
        {"an infinite end", {0, Vector3f(0, 5, 0), Vector3f(0, -inf, 0)}, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The candidates of the batch come from a second segment that spans both boxes.
        const std::vector<RaycastSegment> batch = {c.segment, {1, Vector3f(-5, 20, 0), Vector3f(15, 20, 0)}};
        // The counter runs on for the life of the scene, so each case compares it with its own
        // starting value.
        const uint64_t before = scene.Scene().GetShapeRaycastCount();
        const std::vector<SegmentHit> hits = Intersect(batch, 0xFFFFFFFFu);
        // The spanning segment runs at y = 20, far above the box tops at y = 1, so any hit belongs
        // to the case's own segment.
        EXPECT_EQ(static_cast<int>(hits.size()), c.hits);
        // Only whether the counter moved is checked, not by how much, so the number of casts per
        // segment stays free to change.
        EXPECT_EQ(scene.Scene().GetShapeRaycastCount() != before, c.costsRaycasts);
        if (c.hits != 0)
        {
            EXPECT_EQ(hits[0].segmentIndex, 0);
            EXPECT_NEAR(hits[0].point.y, 1.0f, 1e-3f);
            EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-3f);
        }
    }
    // A batch of nothing but bad segments: no kit call at all.
    const RaycastSegment bad[] = {{0, Vector3f(nan, 0, 0), Vector3f(0, 0, 0)}};
    SegmentHit hit;
    PhysXRaycast raycast(&GetTheScene);
    EXPECT_EQ(raycast.Intersect(bad, 1, &hit, 0xFFFFFFFFu, false), 0);
    // The scene is shared by all the cases above, so this also shows that the NaN and infinite
    // ends in mixed batches raised no kit error.
    EXPECT_EQ(scene.errors.count, 0);
}

// The limit holds for the candidates of the whole batch, not for those of one segment. With 300
// boxes and one segment through each, 44 segments come back without a hit.
TEST(PhysXRaycast, OnlyTheFirst256CandidatesAreTested)
{
    BoxScene scene;
    std::vector<RaycastSegment> segments;
    for (int i = 0; i < 300; ++i)
    {
        // Boxes 1 m wide at a spacing of 2 m leave gaps of 1 m, so each vertical segment can cross
        // its own box and no other.
        scene.Box(Vector3f(static_cast<float>(2 * i), 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        segments.push_back({i, Vector3f(static_cast<float>(2 * i), 5, 0), Vector3f(static_cast<float>(2 * i), -5, 0)});
    }
    const std::vector<SegmentHit> hits = Intersect(segments, 0xFFFFFFFFu);
    EXPECT_EQ(hits.size(), 256u);
    EXPECT_EQ(SerialAnswer(scene.Scene(), segments, 0xFFFFFFFFu).size(), 300u) << "each segment does cross a box";
}

// The dynamic box sits above the static one on the same line. With bodies allowed the cast stops
// at its top, y = 1; with static shapes only it goes on to the lower box, whose top is at -5 + 1 =
// -4.
TEST(PhysXRaycast, StaticOnlyBatchesLeaveBodiesOut)
{
    BoxScene scene;
    scene.Box(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 0, true);
    scene.Box(Vector3f(0, -5, 0), Vector3f(1, 1, 1));
    const std::vector<RaycastSegment> down = {{0, Vector3f(0, 5, 0), Vector3f(0, -10, 0)}};
    const std::vector<SegmentHit> all = Intersect(down, 0xFFFFFFFFu, false);
    const std::vector<SegmentHit> fixed = Intersect(down, 0xFFFFFFFFu, true);
    ASSERT_EQ(all.size(), 1u);
    ASSERT_EQ(fixed.size(), 1u);
    EXPECT_NEAR(all[0].point.y, 1.0f, 1e-3f);
    EXPECT_NEAR(fixed[0].point.y, -4.0f, 1e-3f);
}

// ---- The manager's raycasts ----------------------------------------------------------------

class ManagerRaycastTest : public PhysicsTest::PhysicsFixture
{
};

TEST_F(ManagerRaycastTest, ClosestAndAnyWithLayersAndDistances)
{
    // The collider keeps its default size, a half-size of 0.5, so the face towards the origin is
    // at z = 4.5.
    GameObject& near = MakeObject("Near", Vector3f(0, 0, 5));
    BoxCollider& nearBox = AddCollider<BoxCollider>(near);
    // Puts the near box alone on layer 8, so that clearing bit 8 of the mask hides it and leaves
    // the far box visible.
    near.SetLayer(8);
    GameObject& far = MakeObject("Far", Vector3f(0, 0, 1e5f));
    BoxCollider& farBox = AddCollider<BoxCollider>(far);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float distance;
        uint32_t mask;
        Collider* expected;
        float at;
    };
    // Both boxes lie on the ray, so the first case also shows that the nearer one wins. The two
    // unbounded distances must behave alike and reach a face at z = 99999.5.
    const Case cases[] = {
        {"the near box", 100.0f, 0xFFFFFFFFu, &nearBox, 4.5f},
        {"its layer masked out: nothing within 100", 100.0f, ~(1u << 8), nullptr, 0.0f},
        {"infinity reaches the far box", inf, ~(1u << 8), &farBox, 1e5f - 0.5f},
        {"the largest float too", FLT_MAX, ~(1u << 8), &farBox, 1e5f - 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Ray ray {Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
        RaycastHit hit {};
        const bool found = Manager().RaycastClosest(ray, c.distance, hit, c.mask);
        // The any-hit form takes its mask as a signed int, so all layers arrive as -1. It has to
        // agree with the closest-hit form in every case.
        EXPECT_EQ(Manager().RaycastAny(ray, c.distance, static_cast<int>(c.mask)), found);
        ASSERT_EQ(found, c.expected != nullptr);
        if (!found)
            continue;
        EXPECT_EQ(hit.collider, c.expected);
        // Near 1e5 neighbouring floats are about 0.008 apart, so the tolerance allows a few
        // rounding steps at the far box.
        EXPECT_NEAR(hit.distance, c.at, 0.05f);
        EXPECT_NEAR(hit.point.z, c.at, 0.05f);
        // The normal points back along the ray, out of the face that was hit.
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        EXPECT_EQ(hit.faceID, 0);
    }
}

// Bad input must be refused by the manager itself: no hit, no shape raycast and no logged error.
TEST_F(ManagerRaycastTest, NumbersThatAreNotNumbersHitNothingAndReachNoKitCall)
{
    GameObject& box = MakeObject("Box", Vector3f(0, 0, 5));
    AddCollider<BoxCollider>(box);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        Ray ray;
        float distance;
    };
    const Case cases[] = {
        {"NaN origin", {Vector3f(nan, 0, 0), Vector3f(0, 0, 1)}, 10.0f},
        {"infinite origin", {Vector3f(0, 0, -inf), Vector3f(0, 0, 1)}, 10.0f},
        {"NaN direction", {Vector3f(0, 0, 0), Vector3f(0, 0, nan)}, 10.0f},
        {"infinite direction", {Vector3f(0, 0, 0), Vector3f(inf, 0, 1)}, 10.0f},
        {"NaN distance", {Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, nan},
        {"negative distance", {Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, -1.0f},
    };
    LogCapture log;
    // Read after the box is in the scene and before the first cast, so that any movement of the
    // counter comes from the refused rays.
    const uint64_t before = PhysicsManager::GetMainScene()->GetShapeRaycastCount();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RaycastHit hit {};
        EXPECT_FALSE(Manager().RaycastClosest(c.ray, c.distance, hit, 0xFFFFFFFFu));
        // As a signed mask, -1 has every bit set, the same layers as 0xFFFFFFFF in the call above.
        EXPECT_FALSE(Manager().RaycastAny(c.ray, c.distance, -1));
    }
    EXPECT_EQ(PhysicsManager::GetMainScene()->GetShapeRaycastCount(), before);
    EXPECT_EQ(log.Count(), 0u) << "refused before the kit is asked";
    RaycastHit hit {};
    // The counter-check: a good ray does hit this box, so the misses above come from the numbers
    // and not from an empty scene. It also shows that an infinite distance is accepted where a NaN
    // or negative one is not.
    EXPECT_TRUE(Manager().RaycastClosest(Ray {Vector3f(0, 0, 0), Vector3f(0, 0, 1)}, inf, hit, 0xFFFFFFFFu));
}

// Reaches the batch raycast through the global interface instead of building one, so it fails if
// nothing has been registered there.
TEST_F(ManagerRaycastTest, TheBatchRaycastIsInstalled)
{
    RaycastInterface* raycast = GetRaycastInterface();
    ASSERT_NE(raycast, nullptr);
    GameObject& box = MakeObject("Box", Vector3f(0, 0, 0));
    AddCollider<BoxCollider>(box);
    const RaycastSegment segment {0, Vector3f(0, 3, 0), Vector3f(0, -3, 0)};
    SegmentHit hit;
    // The collider has no rigidbody, so a static-only batch must still find it. Its top face is at
    // y = 0.5.
    ASSERT_EQ(raycast->Intersect(&segment, 1, &hit, 0xFFFFFFFFu, true), 1);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
}
} // namespace
