// The batch raycast from four threads at once (as particle jobs call it): each thread's answer
// is the serial one. Built as its own small binary so that the ThreadSanitizer stage runs it.
#include "tests/Runtime/Dynamics/PhysXRaycastTestSupport.h"

#include <latch>
#include <thread>

using namespace RaycastTest;

namespace
{
TEST(PhysXRaycastThreads, FourThreadsAtOnceGiveTheSerialAnswer)
{
    BoxScene scene;
    scene.RandomBoxes(150, 11);
    PhysXRaycast raycast(&GetTheScene);
    constexpr int kThreads = 4;
    std::vector<std::vector<RaycastSegment>> batches;
    std::vector<std::vector<SegmentHit>> expected;
    for (int t = 0; t < kThreads; ++t)
    {
        batches.push_back(RandomSegments(400, 200u + static_cast<unsigned>(t)));
        expected.push_back(SerialAnswer(scene.Scene(), batches.back(), 0xFFFFFFFFu));
        ASSERT_FALSE(expected.back().empty());
    }
    std::vector<std::vector<SegmentHit>> results(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<SegmentHit> hits(batches[t].size());
            start.arrive_and_wait();
            // Several passes each, so that the threads' casts overlap.
            for (int pass = 0; pass < 5; ++pass)
            {
                const int count = raycast.Intersect(batches[t].data(), static_cast<int>(batches[t].size()), hits.data(), 0xFFFFFFFFu, false);
                results[t].assign(hits.begin(), hits.begin() + count);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        SCOPED_TRACE(t);
        ExpectSameHits(results[t], expected[t]);
    }
}
} // namespace
