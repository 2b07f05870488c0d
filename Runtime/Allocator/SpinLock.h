#pragma once
// A small lock for critical sections of a few dozen instructions that never block, never
// allocate and never take the lock again (the default allocators' map and counters): one atomic
// exchange to take it, one store to release it. A waiter spins briefly, then yields its
// processor so that a holder that was preempted can finish.
#include <atomic>
#include <thread>

class SpinLock
{
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock()
    {
        if (!m_Locked.exchange(true, std::memory_order_acquire))
            return;
        LockContended();
    }

    void unlock() { m_Locked.store(false, std::memory_order_release); }

private:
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
};
