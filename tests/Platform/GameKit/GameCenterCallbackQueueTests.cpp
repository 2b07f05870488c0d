// The GameCenter callback queue: one entry per pass, oldest first; service-thread answers handed
// to the main thread and run at the start of the next pass, before its entry, in arrival order.
// The tests of this label also run under ThreadSanitizer (make test-threads-tsan).
#include "Platform/GameKit/GameCenterCallbackQueue.h"
#include "Platform/GameKit/GameKitService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// What reached "managed code": the invoker's calls and the records delivered at once, in order,
// with the thread each ran on. Touched by the main thread only, unless the queue is wrong.
std::mutex s_JournalLock;
std::vector<std::string> s_Journal;
std::vector<std::thread::id> s_JournalThreads;

void Note(const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_JournalLock);
    s_Journal.push_back(text);
    s_JournalThreads.push_back(std::this_thread::get_id());
}

void RecordingInvoker(const char* name, int argument)
{
    Note(argument == GameCenter::kNoArgument ? std::string(name) : std::string(name) + " " + std::to_string(argument));
    // A callback that queues again (the scripts may start the next request from it): the
    // recursive mutex lets it, and the entry waits for a later pass.
    if (std::string(name) == "Again")
        GameCenter::QueueCallback("Later", 7);
}

// The lines noted so far; `threads` (when given) receives the thread each was noted on.
std::vector<std::string> TakeJournal(std::vector<std::thread::id>* threads = nullptr)
{
    std::lock_guard<std::mutex> lock(s_JournalLock);
    std::vector<std::string> taken;
    taken.swap(s_Journal);
    if (threads != nullptr)
        threads->swap(s_JournalThreads);
    s_JournalThreads.clear();
    return taken;
}

class GameCenterCallbackQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameKitService::Get().Reset();
        GameCenter::ClearQueuedCallbacks();
        GameCenter::SetEntryInvoker(&RecordingInvoker);
        TakeJournal();
    }
    void TearDown() override
    {
        GameKitService::Get().Reset();
        GameCenter::ClearQueuedCallbacks();
        GameCenter::SetEntryInvoker(nullptr);
    }
    static std::vector<std::string> Pass()
    {
        GameCenter::ExecuteQueuedCallback();
        return TakeJournal();
    }
};
using Lines = std::vector<std::string>;
}

TEST_F(GameCenterCallbackQueueTest, OneEntryPerPass_OldestFirst_AndWhatACallbackQueuesWaits)
{
    GameCenter::QueueCallback("AuthenticateCallbackWrapper", 1);
    GameCenter::QueueCallback("Again", 0);
    GameCenter::QueueCallback("TriggerUsersCallbackWrapper");
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 3u);
    const Lines passes[] = {
        {"AuthenticateCallbackWrapper 1"},
        {"Again 0"},
        {"TriggerUsersCallbackWrapper"},
        {"Later 7"},
        {},
    };
    for (const Lines& expected : passes)
        EXPECT_EQ(Pass(), expected);
    EXPECT_EQ(GameCenter::QueuedCallbackCount(), 0u);

    GameCenter::QueueCallback(nullptr, 3);
    GameCenter::QueueCallback("After", 2);
    EXPECT_EQ(Pass(), Lines{}) << "an entry without a name is removed, not called";
    EXPECT_EQ(Pass(), Lines{"After 2"});
}

TEST_F(GameCenterCallbackQueueTest, Handovers_RunFirstInTheNextPass_InArrivalOrder_MainThreadCallsRunAtOnce)
{
    GameCenter::QueueCallback("Older", 1);
    std::thread service([]() {
        for (int i = 0; i < 2; ++i)
        {
            GameCenter::RunOnMainThread([i]() {
                Note("record " + std::to_string(i));
                GameCenter::QueueCallback(i == 0 ? "Trigger0" : "Trigger1", 1);
            });
        }
    });
    service.join();
    EXPECT_EQ(GameCenter::PendingHandoverCount(), 2u);
    EXPECT_TRUE(TakeJournal().empty()) << "nothing before the pass";
    EXPECT_EQ(Pass(), (Lines{"record 0", "record 1", "Older 1"}));
    EXPECT_EQ(Pass(), (Lines{"Trigger0 1"}));
    EXPECT_EQ(Pass(), (Lines{"Trigger1 1"}));

    bool ran = false;
    GameCenter::RunOnMainThread([&]() { ran = true; });
    EXPECT_TRUE(ran) << "on the main thread at once";
    EXPECT_EQ(GameCenter::PendingHandoverCount(), 0u);
}

// Many answers completed on the service's threads while the main thread runs its passes: every
// record and entry reaches "managed code" on the main thread only, each request's record before
// its trigger, nothing lost or run twice.
TEST_F(GameCenterCallbackQueueTest, ServiceThreadAnswers_ReachManagedCodeOnlyOnTheMainThread_RecordsBeforeTheirTrigger)
{
    const int kAnswers = 32;
    static const char* const kTriggers[] = {"T0", "T1", "T2", "T3"};
    std::atomic<int> completedOffMain{0};
    const std::thread::id main = std::this_thread::get_id();
    for (int i = 0; i < kAnswers; ++i)
    {
        GKRequestArguments arguments;
        arguments.count = i;
        GameKitService::Get().Request(GKRequestKind::ReportScore, arguments, [&, i](const GKAnswer& answer) {
            if (std::this_thread::get_id() != main)
                ++completedOffMain;
            const bool success = answer.success;
            GameCenter::RunOnMainThread([i, success]() {
                Note("record " + std::to_string(i) + (success ? " ok" : " failed"));
                GameCenter::QueueCallback(kTriggers[i % 4], i);
            });
        });
    }
    std::thread answering([]() {
        for (int i = 0; i < kAnswers; ++i)
        {
            GKAnswer answer;
            answer.success = (i % 3) != 0;
            answer.fromWorkerThread = true;
            GameKitService::Get().QueueAnswer(GKRequestKind::ReportScore, answer);
        }
    });
    std::vector<std::string> seen;
    int offMain = 0;
    while (seen.size() < static_cast<size_t>(2 * kAnswers) && offMain == 0)
    {
        GameCenter::ExecuteQueuedCallback();
        std::vector<std::thread::id> threads;
        for (std::string& line : TakeJournal(&threads))
            seen.push_back(std::move(line));
        for (const std::thread::id& thread : threads)
            offMain += thread != main ? 1 : 0;
        std::this_thread::yield();
    }
    answering.join();
    GameKitService::Get().JoinWorkers();
    ASSERT_EQ(offMain, 0) << "managed code reached off the main thread";
    EXPECT_EQ(completedOffMain.load(), kAnswers);
    GameCenter::ExecuteQueuedCallback();
    EXPECT_TRUE(TakeJournal().empty()) << "nothing twice";

    for (int i = 0; i < kAnswers; ++i)
    {
        SCOPED_TRACE(i);
        const std::string record = "record " + std::to_string(i) + ((i % 3) != 0 ? " ok" : " failed");
        const std::string trigger = std::string(kTriggers[i % 4]) + " " + std::to_string(i);
        int recordAt = -1, triggerAt = -1, records = 0, triggers = 0;
        for (size_t at = 0; at < seen.size(); ++at)
        {
            if (seen[at] == record && records++ == 0)
                recordAt = static_cast<int>(at);
            if (seen[at] == trigger && triggers++ == 0)
                triggerAt = static_cast<int>(at);
        }
        ASSERT_EQ(records, 1) << "delivered once";
        ASSERT_EQ(triggers, 1) << "delivered once";
        EXPECT_LT(recordAt, triggerAt);
    }
}
