#pragma once
// Recursive mutex: the same thread may lock it repeatedly and must unlock as often.
// Header-only so that the memory manager (below the threads library) can use it.
#include <mutex>

class Mutex
{
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { m_Mutex.lock(); }
    void Unlock() { m_Mutex.unlock(); }
    // True when the lock was taken.
    bool TryLock() { return m_Mutex.try_lock(); }

    // True when another thread holds the mutex. The owner itself gets false (its recursive
    // try-lock succeeds and is undone at once).
    bool IsLocked()
    {
        if (!m_Mutex.try_lock())
            return true;
        m_Mutex.unlock();
        return false;
    }

    // BasicLockable, for std::lock_guard and friends.
    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex m_Mutex;
};

