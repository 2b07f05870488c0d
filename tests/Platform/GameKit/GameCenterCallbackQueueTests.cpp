// The queue that brings the game service's answers to the main thread. The tests of this label
// also run under ThreadSanitizer (make test-threads-tsan).
#include "Platform/GameKit/GameCenterCallbackQueue.h"
#include "Platform/GameKit/GameKitService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
class GameCenterCallbackQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameKitService::Get().Reset();
        GameCenter::ClearQueuedCallbacks();
    }
    void TearDown() override
    {
        GameKitService::Get().Reset();
        GameCenter::ClearQueuedCallbacks();
    }
};
}

TEST_F(GameCenterCallbackQueueTest, RunsWhatWasQueuedBeforeTheCall_LaterOnesNextFrame)
{
    std::vector<int> ran;
    GameCenter::QueueCallback([&]() {
        ran.push_back(1);
        GameCenter::QueueCallback([&]() { ran.push_back(3); });
    });
    GameCenter::QueueCallback([&]() { ran.push_back(2); });
    GameCenter::ExecuteQueuedCallback();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 1u);
    GameCenter::ExecuteQueuedCallback();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 0u);
}

// Answers given on the service's worker threads reach the queue, and their callbacks run on the
// thread that drains it, after the workers are done.
TEST_F(GameCenterCallbackQueueTest, WorkerThreadAnswersRunOnTheDrainingThread)
{
    const int kAnswers = 8;
    const std::thread::id main = std::this_thread::get_id();
    std::atomic<int> completedOffMain{0};
    std::vector<int> results;   // touched only by the draining thread
    std::vector<std::thread::id> threads;
    for (int i = 0; i < kAnswers; ++i)
    {
        GameKitService::Get().Request(GKRequestKind::ReportScore, {}, [&, i](const GKAnswer& answer) {
            if (std::this_thread::get_id() != main)
                ++completedOffMain;
            const bool success = answer.success;
            GameCenter::QueueCallback([&, i, success]() {
                results.push_back(success ? i : -i);
                threads.push_back(std::this_thread::get_id());
            });
        });
    }
    for (int i = 0; i < kAnswers; ++i)
    {
        GKAnswer answer;
        answer.success = (i % 2) == 0;
        answer.fromWorkerThread = true;
        GameKitService::Get().QueueAnswer(GKRequestKind::ReportScore, answer);
    }
    EXPECT_TRUE(results.empty());
    GameKitService::Get().JoinWorkers();
    EXPECT_EQ(completedOffMain.load(), kAnswers);
    EXPECT_TRUE(results.empty()) << "nothing runs before the frame drains the queue";
    GameCenter::ExecuteQueuedCallback();
    ASSERT_EQ(results.size(), static_cast<size_t>(kAnswers));
    int sum = 0;
    for (int i = 0; i < kAnswers; ++i)
    {
        sum += results[i] < 0 ? -results[i] : results[i];
        EXPECT_EQ(threads[i], main);
    }
    EXPECT_EQ(sum, kAnswers * (kAnswers - 1) / 2);
}

// A worker answering while the main thread drains: nothing is lost or run twice.
TEST_F(GameCenterCallbackQueueTest, QueueingWhileDrainingLosesNothing)
{
    const int kCallbacks = 200;
    int ran = 0;
    std::thread worker([&]() {
        for (int i = 0; i < kCallbacks; ++i)
            GameCenter::QueueCallback([&]() { ++ran; });
    });
    while (ran < kCallbacks)
    {
        GameCenter::ExecuteQueuedCallback();
        std::this_thread::yield();
    }
    worker.join();
    GameCenter::ExecuteQueuedCallback();
    EXPECT_EQ(ran, kCallbacks);
}
