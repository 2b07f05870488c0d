#pragma once
// A kernel counting semaphore (POSIX sem_t), in place of the Mach semaphores the engine was
// written against. Every call returns 0 on success or the system's error number.
//
// Wait retries by itself when a signal handler interrupts it (EINTR): an interrupted wait has
// not been signalled and must not return as if it had.

enum PosixSemaphoreOperation
{
    kPosixSemaphoreCreate,
    kPosixSemaphoreWait,
    kPosixSemaphoreSignal,
    kPosixSemaphoreDestroy,
};

class PosixSemaphore
{
public:
    PosixSemaphore() = default;
    PosixSemaphore(const PosixSemaphore&) = delete;
    PosixSemaphore& operator=(const PosixSemaphore&) = delete;

    // Count 0, private to the process.
    int Create();
    // Waits until the count is above 0 and decrements it.
    int Wait();
    // Increments the count, waking one waiter.
    int Signal();
    int Destroy();
    // The current count into value (tests: no post is left over). Not hooked.
    int GetValue(int& value) const;

private:
    // Storage of the sem_t (32 bytes on Linux x86-64), so that this header needs no system header.
    alignas(8) unsigned char m_Storage[32] = {};
};

// Test seam: when a hook is installed, every operation asks it first. A result of -1 lets the
// operation go to the system; any other result is returned as the operation's error (EINTR on a
// wait is retried like a real interruption). nullptr removes the hook.
typedef int (*PosixSemaphoreFaultHook)(PosixSemaphoreOperation operation, const PosixSemaphore* semaphore);
void SetPosixSemaphoreFaultHook(PosixSemaphoreFaultHook hook);
