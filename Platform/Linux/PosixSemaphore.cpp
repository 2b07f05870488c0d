/*
 * Wraps a sem_t kept in the object's own storage and turns the system's -1 and errno results into
 * plain error numbers. Create, Wait, Signal and Destroy first consult a process-wide fault hook
 * and reach the system only when it answers -1. Create must succeed before the other calls are
 * made.
 */
#include "Platform/Linux/PosixSemaphore.h"

#include <atomic>
#include <cerrno>
#include <semaphore.h>

static_assert(sizeof(sem_t) <= 32 && alignof(sem_t) <= 8, "PosixSemaphore storage is too small for sem_t");

namespace
{
    std::atomic<PosixSemaphoreFaultHook> g_FaultHook{nullptr};

    int InjectedFault(PosixSemaphoreOperation operation, const PosixSemaphore* semaphore)
    {
        PosixSemaphoreFaultHook hook = g_FaultHook.load(std::memory_order_acquire);
        return hook != nullptr ? hook(operation, semaphore) : -1;
    }

    int ResultOf(int systemResult) { return systemResult == 0 ? 0 : errno; }
}

#define MIREL_SEM reinterpret_cast<sem_t*>(m_Storage)

int PosixSemaphore::Create()
{
    const int fault = InjectedFault(kPosixSemaphoreCreate, this);
    if (fault != -1)
        return fault;
    return ResultOf(sem_init(MIREL_SEM, 0, 0));
}

int PosixSemaphore::Wait()
{
    for (;;)
    {
        // The hook is asked again on every round: if it gives EINTR and then -1, the first round
        // is retried and the second blocks in sem_wait.
        int result = InjectedFault(kPosixSemaphoreWait, this);
        if (result == -1)
            result = ResultOf(sem_wait(MIREL_SEM));
        if (result != EINTR)
            return result;
    }
}

int PosixSemaphore::Signal()
{
    const int fault = InjectedFault(kPosixSemaphoreSignal, this);
    if (fault != -1)
        return fault;
    return ResultOf(sem_post(MIREL_SEM));
}

int PosixSemaphore::Destroy()
{
    const int fault = InjectedFault(kPosixSemaphoreDestroy, this);
    if (fault != -1)
        return fault;
    return ResultOf(sem_destroy(MIREL_SEM));
}

int PosixSemaphore::GetValue(int& value) const
{
    return ResultOf(sem_getvalue(const_cast<sem_t*>(reinterpret_cast<const sem_t*>(m_Storage)), &value));
}

#undef MIREL_SEM

void SetPosixSemaphoreFaultHook(PosixSemaphoreFaultHook hook)
{
    g_FaultHook.store(hook, std::memory_order_release);
}
