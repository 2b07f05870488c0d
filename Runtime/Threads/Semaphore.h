#pragma once
// Kernel semaphores as the engine uses them. Every failing kernel call is logged as
// "Failed to <verb> a semaphore (errno:<n>)".
#include "Platform/Linux/PosixSemaphore.h"

#include <atomic>

// A plain kernel counting semaphore, count 0 after Create. Used where a thread sleeps until
// another one posts (the job scheduler's idle workers and groups, the loading thread).
class KernelSemaphore
{
public:
    KernelSemaphore() = default;
    KernelSemaphore(const KernelSemaphore&) = delete;
    KernelSemaphore& operator=(const KernelSemaphore&) = delete;

    void Create();
    // Waits for a signal; an interruption by a signal handler is not one and the wait goes on.
    // Returns false (logged) when the wait failed: the caller was not signalled.
    bool WaitForSignal();
    // Returns false (logged) when the post failed: no waiter was woken by it.
    bool Signal();
    void Destroy();

    const PosixSemaphore& GetPlatformSemaphore() const { return m_Semaphore; }

private:
    PosixSemaphore m_Semaphore;
};

// Not a counting semaphore: a light lock. An atomic counter sits in front of the kernel
// semaphore, so the first caller of WaitForSignal passes without a kernel call and later callers
// sleep until a matching Signal; Signal wakes the next waiter only when there is one. Pair each
// WaitForSignal with one Signal from the same holder, like Lock and Unlock.
class Semaphore
{
public:
    Semaphore() = default;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Counter 0 (free) and the kernel semaphore at count 0.
    void Create();
    // Takes the lock. Returns false (logged) when the kernel wait failed: the lock was not taken
    // and the semaphore is no longer usable.
    bool WaitForSignal();
    // Releases the lock, handing it to the next waiter if any.
    void Signal();
    void Destroy();

    const PosixSemaphore& GetPlatformSemaphore() const { return m_Kernel.GetPlatformSemaphore(); }

private:
    std::atomic<int> m_Counter{0};      // holders + waiters
    KernelSemaphore m_Kernel;
};
