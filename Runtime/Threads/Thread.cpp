#include "Runtime/Threads/Thread.h"

#include "Platform/Linux/Clock.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>

Thread::Thread() = default;

Thread::~Thread()
{
    if (IsRunning() || m_HasHandle)
    {
        ErrorString("***Thread was not cleaned up!***");
        // The entry still writes to this object when it returns: ask it to quit and join before
        // the memory goes away. An entry that never returns blocks here rather than corrupting
        // whatever is allocated in this place next.
        if (m_HasHandle)
        {
            m_QuitRequested.store(true, std::memory_order_release);
            JoinNativeThread(m_Thread, nullptr);
            m_HasHandle = false;
        }
    }
}

void* Thread::RunThreadWrapper(void* argument)
{
    Thread* self = static_cast<Thread*>(argument);
    GetMemoryManager().ThreadInitialize(MemoryManager::kThreadTempSize);
    const int result = self->m_EntryPoint(self->m_UserData);
    // The store is the barrier: as a sequentially consistent (so also releasing) store, it makes
    // everything the entry wrote visible to an owner that sees the running flag cleared.
    self->m_Running.store(false, std::memory_order_seq_cst);
    GetMemoryManager().ThreadCleanup();
    return reinterpret_cast<void*>(static_cast<intptr_t>(result));
}

bool Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int processor)
{
    assert(!m_HasHandle && "Thread::Run on a thread that was not joined");
    m_QuitRequested.store(false, std::memory_order_relaxed);
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Processor = processor;
    m_Running.store(true, std::memory_order_seq_cst);

    const int result = CreateNativeThread(&m_Thread, stackSize, &Thread::RunThreadWrapper, this);
    if (result != 0)
    {
        m_Running.store(false, std::memory_order_seq_cst);
        char text[96];
        std::snprintf(text, sizeof(text), "Failed to create a thread (error:%d)", result);
        ErrorString(text);
        return false;
    }
    m_HasHandle = true;

    int policy = 0;
    if (GetThreadScheduling().GetSchedParam(m_Thread, &policy, &m_DefaultPriority) != 0)
    {
        // A short entry may already have returned: its system thread is gone and has no priority
        // left to read or set. Only a thread that still runs is a failure worth reporting.
        if (IsRunning())
            ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");
        return true;
    }
    if (m_Priority != kNormalPriority)
        ApplyPriority(m_Priority);
    return true;
}

void Thread::WaitForExit(bool requestQuit)
{
    if (requestQuit && IsRunning())
        m_QuitRequested.store(true, std::memory_order_seq_cst);

    if (m_HasHandle)
    {
        const int result = JoinNativeThread(m_Thread, nullptr);
        if (result != 0)
        {
            char text[64];
            std::snprintf(text, sizeof(text), "Error joining threads: %d", result);
            ErrorString(text);
        }
        m_HasHandle = false;
        m_Thread = 0;
    }

    if (IsRunning())
        ErrorString("Thread shouldn't be running anymore");
    m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::SetPriority(int priority)
{
    if (IsRunning() && priority != m_Priority)
        ApplyPriority(priority);
    m_Priority = priority;
}

void Thread::ApplyPriority(int priority)
{
    ThreadScheduling& scheduling = GetThreadScheduling();
    int policy = 0;
    int current = 0;
    if (scheduling.GetSchedParam(m_Thread, &policy, &current) != 0)
    {
        // Without the policy there is no range to map into; leave the thread as it is.
        ErrorString("pthread_getschedparam(m_Thread, &policy, &param)");
        return;
    }

    const int minimum = scheduling.GetPriorityMin(policy);
    const int maximum = scheduling.GetPriorityMax(policy);
    int value;
    switch (priority)
    {
    case kHighPriority: value = maximum; break;
    case kNormalPriority: value = m_DefaultPriority; break;
    case kBelowNormalPriority: value = minimum + (m_DefaultPriority - minimum) / 2; break;
    default: value = minimum; break;
    }

    if (scheduling.SetSchedParam(m_Thread, policy, value) != 0)
        ErrorString("pthread_setschedparam(m_Thread, policy, &param)");
}

void Thread::Sleep(double seconds)
{
    // Single precision and microsecond resolution, as the engine has always slept.
    const float value = static_cast<float>(seconds);
    long wholeSeconds = 0;
    long nanoseconds = 0;
    if (value > 0.0f)       // negative and NaN durations sleep for no time
    {
        const float whole = std::floor(value);
        wholeSeconds = static_cast<long>(whole);
        nanoseconds = static_cast<long>((value - whole) * 1000000.0f) * 1000;
    }
    GetClock().Sleep(wholeSeconds, nanoseconds);
}
