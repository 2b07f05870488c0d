/*
 * Turns nonzero results from the platform semaphore into error log entries, and builds a light
 * lock on top whose atomic counter decides whether a caller enters the kernel.
 */
#include "Runtime/Threads/Semaphore.h"

#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdio>
#include <string>

namespace
{
    // file and line: the failing call's, so that the report points at it.
    void ReportSemaphoreError(const char* verb, int error, const char* file, int line)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Failed to %s a semaphore (errno:%d)\n", verb, error);
        LogMessageString(text, 0, file, line, kLogModeError, 0, 0);
    }
}

void KernelSemaphore::Create()
{
    if (const int result = m_Semaphore.Create(); result != 0)
        ReportSemaphoreError("open", result, __FILE__, __LINE__);
}

bool KernelSemaphore::WaitForSignal()
{
    if (const int result = m_Semaphore.Wait(); result != 0)
    {
        ReportSemaphoreError("wait on", result, __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool KernelSemaphore::Signal()
{
    if (const int result = m_Semaphore.Signal(); result != 0)
    {
        ReportSemaphoreError("post to", result, __FILE__, __LINE__);
        return false;
    }
    return true;
}

void KernelSemaphore::Destroy()
{
    if (const int result = m_Semaphore.Destroy(); result != 0)
        ReportSemaphoreError("close", result, __FILE__, __LINE__);
}

void Semaphore::Create()
{
    m_Counter.store(0, std::memory_order_relaxed);
    m_Kernel.Create();
}

bool Semaphore::WaitForSignal()
{
    // fetch_add returns the old value: a free lock gives 0 + 1 == 1 and passes, one already held
    // gives 2 and sleeps.
    if (m_Counter.fetch_add(1, std::memory_order_acq_rel) + 1 == 1)
        return true;
    return m_Kernel.WaitForSignal();
}

void Semaphore::Signal()
{
    // What remains is the number of waiters: from 3, one post lets one of two through; from 1,
    // none is needed. A waiter counted but not yet asleep still gets its post, since the kernel
    // semaphore keeps it.
    if (m_Counter.fetch_sub(1, std::memory_order_acq_rel) - 1 != 0)
        m_Kernel.Signal();
}

void Semaphore::Destroy()
{
    m_Kernel.Destroy();
}
