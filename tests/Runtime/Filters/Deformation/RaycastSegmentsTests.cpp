// The raycast batch helpers: the bounds of a batch of segments and the segment-against-boxes
// test, and the raycast-interface pointer.
#include "Runtime/Filters/Deformation/RaycastSegments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    TEST(RaycastSegments, BatchBoundsTakeBothEndsOfEverySegment)
    {
        const RaycastSegment segments[] = {
            {7, Vector3f(1, 2, 3), Vector3f(-1, 5, 0)},
            {9, Vector3f(4, -6, 2), Vector3f(0, 0, 8)},
        };
        const MinMaxAABB none = ComputeSegmentsBounds(segments, 0);
        EXPECT_TRUE(none.IsEmpty());
        EXPECT_TRUE(std::isinf(none.m_Min.x) && none.m_Min.x > 0);
        const MinMaxAABB box = ComputeSegmentsBounds(segments, 2);
        EXPECT_EQ(box.m_Min, Vector3f(-1, -6, 0));
        EXPECT_EQ(box.m_Max, Vector3f(4, 5, 8));
    }

    TEST(RaycastSegments, ASegmentOverlapsTheFirstBoxItsOwnBoxTouches)
    {
        // A segment running backwards: its box still spans both ends.
        const RaycastSegment segment = {0, Vector3f(4, 0, 0), Vector3f(0, 2, 0)};
        struct Case
        {
            const char* name;
            AABB box;
            bool overlaps;
        };
        const Case cases[] = {
            {"inside", AABB(Vector3f(2, 1, 0), Vector3f(0.1f, 0.1f, 0.1f)), true},
            {"touching the end", AABB(Vector3f(5, 0, 0), Vector3f(1, 1, 1)), true},
            {"past the end in x", AABB(Vector3f(5.5f, 0, 0), Vector3f(1, 1, 1)), false},
            {"above in z", AABB(Vector3f(2, 1, 3), Vector3f(1, 1, 1)), false},
            {"below the start in y", AABB(Vector3f(2, -2, 0), Vector3f(1, 0.5f, 1)), false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(SegmentOverlapsAnyBounds(segment, &c.box, 1), c.overlaps);
        }
        const AABB boxes[] = {cases[2].box, cases[3].box, cases[0].box};
        EXPECT_TRUE(SegmentOverlapsAnyBounds(segment, boxes, 3));
        EXPECT_FALSE(SegmentOverlapsAnyBounds(segment, boxes, 2));
        EXPECT_FALSE(SegmentOverlapsAnyBounds(segment, boxes, 0));
    }

    TEST(RaycastSegments, TheRaycastInterfaceIsOneReplaceablePointer)
    {
        // The physics manager installs its own once its class is initialised (as other tests of
        // the binary may have done): it is put back at the end.
        RaycastInterface* installed = GetRaycastInterface();
        RaycastInterface* fake = reinterpret_cast<RaycastInterface*>(&fake);
        SetRaycastInterface(fake);
        EXPECT_EQ(GetRaycastInterface(), fake);
        SetRaycastInterface(nullptr);
        EXPECT_EQ(GetRaycastInterface(), nullptr);
        SetRaycastInterface(installed);
    }
}
