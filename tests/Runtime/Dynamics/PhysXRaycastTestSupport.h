/*
 * Gives the raycast tests a small physics world and a reference answer to hold the batch raycast
 * against. A BoxScene creates a kit and publishes its scene through one shared pointer, which the
 * raycast under test reads by way of a plain function. Segments are then drawn from a seed,
 * answered one by one by the scene's own query, and the two hit lists compared in order. Since the
 * pointer is shared, one BoxScene may be alive at a time, and it must outlive each cast.
 */
#pragma once
// A kit scene of static boxes for the batch raycast, and batches of random segments through it
// with their answer from the scene's own closest-hit query (the oracle).
#include "Platform/PhysX/PhysicsKitScene.h"
#include "Runtime/Dynamics/PhysXRaycast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace RaycastTest
{
// Swallows the kit's reports but counts the errors, so that a test can assert that none was
// raised.
class QuietErrors : public PhysicsErrorStream
{
public:
    void ReportError(int, const char*, const char*, int) override { ++count; }
    void Print(const char*) override {}
    int count = 0;
};

inline PhysicsScene*& TheScene()
{
    // A static inside an inline function is one object for the whole binary, so every source file
    // that includes this header sees the same scene.
    static PhysicsScene* scene = nullptr;
    return scene;
}

inline PhysicsScene* GetTheScene() { return TheScene(); }

class BoxScene
{
public:
    BoxScene()
    {
        kit = CreatePhysicsKit(nullptr, &errors);
        TheScene() = kit->CreateScene();
    }
    ~BoxScene()
    {
        // Cleared before the release, so that GetTheScene gives null rather than a pointer into a
        // released kit. The errors member outlives the kit because members are destroyed after
        // this body.
        TheScene() = nullptr;
        ReleasePhysicsKit(kit);
    }
    PhysicsScene& Scene() { return *TheScene(); }

    PhysicsActor* Box(const Vector3f& position, const Vector3f& halfExtents, int group = 0, bool dynamic = false)
    {
        PhysicsBodyDesc body;
        body.mass = 1.0f;
        body.massSpaceInertia = Vector3f(1, 1, 1);
        PhysicsActorDesc desc;
        desc.pose.position = position;
        // A null body description makes the actor static. The description lives on the stack, so
        // it is declared outside the condition to last until CreateActor is called.
        desc.body = dynamic ? &body : nullptr;
        PhysicsActor* actor = Scene().CreateActor(desc);
        PhysicsShapeDesc box;
        box.halfExtents = halfExtents;
        box.group = group;
        actor->CreateShape(box);
        return actor;
    }
    // count boxes of half-size 0.5 at random in a 20 m cube, half of them on group 1.
    void RandomBoxes(int count, unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> at(-10.0f, 10.0f);
        // Odd boxes go to group 1 and even ones to group 0, so a mask of 1 << 1 sees just the odd
        // ones.
        for (int i = 0; i < count; ++i)
            Box(Vector3f(at(random), at(random), at(random)), Vector3f(0.5f, 0.5f, 0.5f), i % 2);
    }

    QuietErrors errors;
    PhysicsKit* kit = nullptr;
};

inline std::vector<RaycastSegment> RandomSegments(int count, unsigned seed)
{
    std::mt19937 random(seed);
    // Starts reach 1 m beyond the cube of box centres, so some segments begin outside. With steps
    // up to 3 m per axis a segment is at most about 5.2 m long.
    std::uniform_real_distribution<float> at(-11.0f, 11.0f);
    std::uniform_real_distribution<float> step(-3.0f, 3.0f);
    std::vector<RaycastSegment> segments;
    for (int i = 0; i < count; ++i)
    {
        RaycastSegment segment;
        segment.userValue = i;
        segment.start = Vector3f(at(random), at(random), at(random));
        segment.end = segment.start + Vector3f(step(random), step(random), step(random));
        segments.push_back(segment);
    }
    return segments;
}

// What the scene's closest-hit query says of each segment.
inline std::vector<SegmentHit> SerialAnswer(PhysicsScene& scene, const std::vector<RaycastSegment>& segments, uint32_t mask)
{
    std::vector<SegmentHit> hits;
    for (size_t j = 0; j < segments.size(); ++j)
    {
        const Vector3f delta = segments[j].end - segments[j].start;
        const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
        // Written as a negated comparison so that a NaN length is skipped as well as one too short
        // to divide by.
        if (!(length > 0.000001f))
            continue;
        PhysicsRaycastHit hit;
        if (scene.RaycastClosestShape({segments[j].start, delta / length}, kPhysicsAllShapes, mask, length, hit))
            hits.push_back(SegmentHit {static_cast<int32_t>(j), hit.point, hit.normal});
    }
    return hits;
}

// Order matters as well as content, so the batch must give its hits by ascending segment index, as
// the serial loop does.
inline void ExpectSameHits(const std::vector<SegmentHit>& actual, const std::vector<SegmentHit>& expected)
{
    // A size mismatch ends this helper at once, which keeps the loop from reading past the shorter
    // list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "hit " << i << " of segment " << expected[i].segmentIndex);
        EXPECT_EQ(actual[i].segmentIndex, expected[i].segmentIndex);
        EXPECT_NEAR(actual[i].point.x, expected[i].point.x, 1e-3f);
        EXPECT_NEAR(actual[i].point.y, expected[i].point.y, 1e-3f);
        EXPECT_NEAR(actual[i].point.z, expected[i].point.z, 1e-3f);
        EXPECT_NEAR(actual[i].normal.y, expected[i].normal.y, 1e-3f);
    }
}
} // namespace RaycastTest
