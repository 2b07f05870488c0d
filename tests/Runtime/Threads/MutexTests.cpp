/*
 * Looks at one mutex from its owner and from two other threads in turn: locking nests for the
 * owner, and another thread sees the mutex as taken until unlocks match locks.
 */
#include "Runtime/Threads/Mutex.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Mutex, IsRecursiveAndIsLockedOnlyForOtherThreads)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock()) << "the owner may lock again";
    EXPECT_FALSE(mutex.IsLocked()) << "the owner's probe succeeds and is undone";

    // Both flags start opposite to the result expected from the other thread.
    bool lockedForOther = false;
    bool tookIt = true;
    std::thread other([&] {
        lockedForOther = mutex.IsLocked();
        tookIt = mutex.TryLock();
    });
    other.join();
    EXPECT_TRUE(lockedForOther);
    EXPECT_FALSE(tookIt);

    mutex.Unlock();
    mutex.Unlock();
    std::thread after([&] {
        lockedForOther = mutex.IsLocked();
        tookIt = mutex.TryLock();
        if (tookIt)
            mutex.Unlock();
    });
    after.join();
    EXPECT_FALSE(lockedForOther) << "unlocked as often as locked: free";
    EXPECT_TRUE(tookIt);
}
