#pragma once
// A small lock for critical sections of a few dozen instructions that never block, never
// allocate and never take the lock again (the default allocators' map and counters): one atomic
// exchange to take it, one store to release it. A waiter spins briefly, then yields its
// processor so that a holder that was preempted can finish.
//
// While the process has a single thread (the C library's own flag, which it clears before the
// first other thread starts), the lock is not taken at all, as the C library's allocator does: the
// exchange would wait for every store before it and protect nothing. Whether an acquisition was
// skipped is kept for its release, so the flag may change between critical sections (a thread is
// never started inside one).
#include <atomic>
#include <thread>

#if __has_include(<sys/single_threaded.h>)
#include <sys/single_threaded.h>
#define MIREL_KNOWS_SINGLE_THREADED 1
#else
#define MIREL_KNOWS_SINGLE_THREADED 0     // C libraries without the flag: always locked
#endif

class SpinLock
{
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock()
    {
        if (IsSingleThreaded())
        {
            m_Skipped = true;
            return;
        }
        if (m_Locked.exchange(true, std::memory_order_acquire))
            LockContended();
        m_Skipped = false;
    }

    void unlock()
    {
        if (m_Skipped)
        {
            m_Skipped = false;
            return;
        }
        m_Locked.store(false, std::memory_order_release);
    }

private:
    static bool IsSingleThreaded()
    {
#if MIREL_KNOWS_SINGLE_THREADED
        return __libc_single_threaded;
#else
        return false;
#endif
    }

    void LockContended()
    {
        for (int spins = 0;; ++spins)
        {
            while (m_Locked.load(std::memory_order_relaxed))
            {
                if (spins < 64)
                {
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                    ++spins;
                }
                else
                {
                    std::this_thread::yield();
                }
            }
            if (!m_Locked.exchange(true, std::memory_order_acquire))
                return;
        }
    }

    std::atomic<bool> m_Locked{false};
    bool m_Skipped = false;     // written by the holder only
};
