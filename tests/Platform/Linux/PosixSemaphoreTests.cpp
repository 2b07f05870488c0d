/*
 * Tests the semaphore's counting on one thread, then its wait under signals on a second one. There
 * the waiter publishes its kernel thread id, the test polls /proc until that thread sleeps, and
 * only then sends SIGUSR1, so that the signal meets a blocked wait. Atomics carry the id, the
 * result and the handler's count between the threads.
 */
#include "Platform/Linux/PosixSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace
{
    // Raised by the handler and not reset, so the loop below can compare it with its own running
    // number i.
    std::atomic<int> g_Interruptions{0};

    void CountInterruption(int) { g_Interruptions.fetch_add(1); }

    // Scheduler state of a thread of this process ('S' = sleeping), or 0 when it is gone.
    char ThreadState(pid_t tid)
    {
        // The command name stands in parentheses and may itself hold spaces or a ')', so the last
        // ')' is searched for. The state follows one space later: 'S' in "7 (a) b) S 1".
        std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
        std::string text;
        std::getline(stat, text);
        const size_t close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
    }

    template<class Predicate>
    bool WaitFor(Predicate predicate)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!predicate())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }
}

TEST(PosixSemaphore, CountsSignalsAndWaits)
{
    PosixSemaphore semaphore;
    ASSERT_EQ(0, semaphore.Create());
    int value = -1;
    EXPECT_EQ(0, semaphore.GetValue(value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(0, semaphore.Signal());
    EXPECT_EQ(0, semaphore.Signal());
    EXPECT_EQ(0, semaphore.GetValue(value));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(0, semaphore.Wait());
    EXPECT_EQ(0, semaphore.Wait());
    EXPECT_EQ(0, semaphore.GetValue(value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(0, semaphore.Destroy());
}

TEST(PosixSemaphore, SignalHandlerInterruptionsDoNotEndAWait)
{
    // sem_wait is never restarted after a signal handler, whatever the handler's flags: the
    // interruption reaches our wait, which must go on waiting.
    struct sigaction action = {};
    action.sa_handler = &CountInterruption;
    sigemptyset(&action.sa_mask);
    struct sigaction previous;
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));

    PosixSemaphore semaphore;
    ASSERT_EQ(0, semaphore.Create());
    std::atomic<pid_t> tid{0};
    std::atomic<bool> returned{false};
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        // The directories in /proc/self/task are named by kernel thread ids, not by pthread_t.
        tid.store(static_cast<pid_t>(syscall(SYS_gettid)));
        result.store(semaphore.Wait());
        returned.store(true);
    });

    ASSERT_TRUE(WaitFor([&] { return tid.load() != 0; }));
    for (int i = 1; i <= 3; ++i)
    {
        SCOPED_TRACE(i);
        // A wait that has returned also ends the polling, so the next line fails at once instead
        // of after the five seconds.
        ASSERT_TRUE(WaitFor([&] { return ThreadState(tid.load()) == 'S' || returned.load(); }));
        ASSERT_FALSE(returned.load()) << "the wait ended without a signal of the semaphore";
        pthread_kill(waiter.native_handle(), SIGUSR1);
        ASSERT_TRUE(WaitFor([&] { return g_Interruptions.load() >= i; }));
    }

    EXPECT_FALSE(returned.load());
    EXPECT_EQ(0, semaphore.Signal());
    waiter.join();
    EXPECT_EQ(0, result.load());
    EXPECT_EQ(0, semaphore.Destroy());
    sigaction(SIGUSR1, &previous, nullptr);
}
