/*
 * Tests two kinds of semaphore while a fault object counts or fails the kernel calls beneath them.
 * Semaphore works as a lock that is free after Create and enters the kernel only when a waiter
 * must sleep; KernelSemaphore serves to pin down the log texts and the retry after an
 * interruption. A fault object acts for as long as it lives, so the braces around it decide which
 * calls it touches.
 */
#include "Runtime/Threads/Semaphore.h"

#include "tests/Support/LogCapture.h"
#include "tests/Support/SemaphoreFaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

namespace
{
    // Counts kernel waits without failing any.
    struct KernelWaitCounter
    {
        // The last value is how many calls to fail, as the 2 in the interrupted wait test shows; 0
        // lets them all through while Seen() still counts them.
        SemaphoreFaults faults{{kPosixSemaphoreWait, 0, nullptr, false, 0}};
        int Count() const { return faults.Seen(); }
    };
}

TEST(Semaphore, FirstWaiterPassesLaterWaitersSleepUntilSignal)
{
    KernelWaitCounter kernelWaits;
    Semaphore semaphore;
    semaphore.Create();

    EXPECT_TRUE(semaphore.WaitForSignal());
    EXPECT_EQ(0, kernelWaits.Count()) << "the first caller passes without a kernel call";

    std::atomic<bool> entered{false};
    std::thread second([&] {
        EXPECT_TRUE(semaphore.WaitForSignal());
        entered.store(true);
        // The second thread must hand the lock back, or the uncontended wait further down would
        // block.
        semaphore.Signal();
    });

    // The second caller goes to sleep in the kernel and stays there until the Signal.
    while (kernelWaits.Count() == 0)
        std::this_thread::yield();
    // A count above 0 shows that the second thread has reached the kernel wait, and it cannot get
    // past it while this thread holds the lock.
    EXPECT_FALSE(entered.load());
    semaphore.Signal();
    second.join();
    EXPECT_TRUE(entered.load());

    // Free again: the next caller passes at once.
    const int waitsBefore = kernelWaits.Count();
    EXPECT_TRUE(semaphore.WaitForSignal());
    EXPECT_EQ(waitsBefore, kernelWaits.Count());
    semaphore.Signal();
    semaphore.Destroy();
}

TEST(Semaphore, ExcludesOtherHoldersLikeALock)
{
    Semaphore semaphore;
    semaphore.Create();
    int shared = 0;     // plain int: ThreadSanitizer reports any access outside the lock
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
            {
                // An ASSERT inside the lambda returns from the lambda only, so a failure ends this
                // worker and the total below then falls short.
                ASSERT_TRUE(semaphore.WaitForSignal());
                ++shared;
                semaphore.Signal();
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    // 4 threads times 2000 rounds give 8000; an increment lost to two holders at once would leave
    // less.
    EXPECT_EQ(kThreads * kRounds, shared);
    semaphore.Destroy();
}

TEST(Semaphore, KernelCallFailuresAreLoggedWithTheirVerb)
{
    struct Case
    {
        PosixSemaphoreOperation operation;
        const char* expected;
    };
    const Case cases[] = {
        {kPosixSemaphoreCreate, "Failed to open a semaphore (errno:22)\n"},
        {kPosixSemaphoreWait, "Failed to wait on a semaphore (errno:22)\n"},
        {kPosixSemaphoreSignal, "Failed to post to a semaphore (errno:22)\n"},
        {kPosixSemaphoreDestroy, "Failed to close a semaphore (errno:22)\n"},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        KernelSemaphore semaphore;
        // The other operations need a semaphore created before the faults begin, so that Create
        // itself is not disturbed.
        if (c.operation != kPosixSemaphoreCreate)
            semaphore.Create();

        LogCapture capture;
        bool waited = true;
        {
            SemaphoreFaults faults({c.operation, EINVAL});
            switch (c.operation)
            {
            case kPosixSemaphoreCreate: semaphore.Create(); break;
            case kPosixSemaphoreWait: waited = semaphore.WaitForSignal(); break;
            case kPosixSemaphoreSignal: semaphore.Signal(); break;
            case kPosixSemaphoreDestroy: semaphore.Destroy(); break;
            }
        }
        // The faults are gone here, so this call reaches the system. It also runs after the
        // refused Destroy, and the single log entry expected below means that it must add none.
        if (c.operation != kPosixSemaphoreCreate)
            semaphore.Destroy();

        const auto entries = capture.Entries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(c.expected, entries[0].message);
        EXPECT_EQ(kLogTypeError, entries[0].type);
        // Only the wait case assigns waited; for the others it keeps its initial true.
        EXPECT_EQ(c.operation != kPosixSemaphoreWait, waited) << "only a failed wait reports failure";
    }
}

TEST(Semaphore, FailedWaitOfTheLightLockIsReported)
{
    LogCapture capture;
    Semaphore semaphore;
    semaphore.Create();
    // Taking the lock first forces the contender into the kernel wait. On a free lock it would
    // pass without a kernel call and never meet the fault.
    ASSERT_TRUE(semaphore.WaitForSignal());

    bool taken = true;
    {
        SemaphoreFaults faults({kPosixSemaphoreWait, EINVAL});
        std::thread contender([&] { taken = semaphore.WaitForSignal(); });
        // The join stays inside the braces so that the fault is still active when the contender
        // waits.
        contender.join();
    }
    EXPECT_FALSE(taken) << "a failed wait must not pass as if the lock had been taken";
    EXPECT_TRUE(capture.Contains("Failed to wait on a semaphore (errno:22)"));
    semaphore.Destroy();
}

TEST(Semaphore, InterruptedWaitIsResumedNotReported)
{
    LogCapture capture;
    KernelSemaphore semaphore;
    semaphore.Create();
    // Posted beforehand so that the third wait, the one that is not interrupted, finds a count to
    // take and does not block.
    semaphore.Signal();
    {
        SemaphoreFaults faults({kPosixSemaphoreWait, EINTR, nullptr, false, 2});
        EXPECT_TRUE(semaphore.WaitForSignal());
        EXPECT_EQ(2, faults.Injected());
        EXPECT_EQ(3, faults.Seen()) << "two interruptions, then the real wait";
    }
    EXPECT_EQ(0u, capture.Count());
    semaphore.Destroy();
}
