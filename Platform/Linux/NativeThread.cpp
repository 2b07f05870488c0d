/*
 * Starts and joins POSIX threads, and routes scheduling queries through a replaceable layer.
 * Callers reach that layer through GetThreadScheduling, which falls back to the system object
 * while the shared atomic pointer is null. Thread creation and joining go straight to pthreads and
 * do not pass through the layer.
 */
#include "Platform/Linux/NativeThread.h"

#include <atomic>
#include <pthread.h>
#include <sched.h>
#include <type_traits>

static_assert(std::is_same_v<pthread_t, NativeThreadHandle>, "NativeThreadHandle must be pthread_t");

int CreateNativeThread(NativeThreadHandle* thread, size_t stackSize, NativeThreadEntry entry, void* argument)
{
    if (stackSize == 0)
        return pthread_create(thread, nullptr, entry, argument);

    pthread_attr_t attributes;
    int result = pthread_attr_init(&attributes);
    if (result != 0)
        return result;
    // A refused size skips the creation, and its error is returned once the attributes are
    // destroyed.
    result = pthread_attr_setstacksize(&attributes, stackSize);
    if (result == 0)
        result = pthread_create(thread, &attributes, entry, argument);
    pthread_attr_destroy(&attributes);
    return result;
}

int JoinNativeThread(NativeThreadHandle thread, void** result)
{
    return pthread_join(thread, result);
}

namespace
{
    class SystemThreadScheduling final : public ThreadScheduling
    {
    public:
        int GetSchedParam(NativeThreadHandle thread, int* policy, int* priority) override
        {
            sched_param param{};
            const int result = pthread_getschedparam(thread, policy, &param);
            // The priority is written only on success, so a failed query leaves the caller's value
            // as it was.
            if (result == 0)
                *priority = param.sched_priority;
            return result;
        }

        int SetSchedParam(NativeThreadHandle thread, int policy, int priority) override
        {
            sched_param param{};
            param.sched_priority = priority;
            return pthread_setschedparam(thread, policy, &param);
        }

        int GetPriorityMin(int policy) override { return sched_get_priority_min(policy); }
        int GetPriorityMax(int policy) override { return sched_get_priority_max(policy); }
    };

    SystemThreadScheduling g_SystemScheduling;
    std::atomic<ThreadScheduling*> g_Scheduling{nullptr};
}

ThreadScheduling& GetThreadScheduling()
{
    // The acquire load pairs with the exchange in SetThreadScheduling: a thread that sees a new
    // layer also sees it fully built.
    ThreadScheduling* scheduling = g_Scheduling.load(std::memory_order_acquire);
    return scheduling != nullptr ? *scheduling : g_SystemScheduling;
}

ThreadScheduling* SetThreadScheduling(ThreadScheduling* scheduling)
{
    ThreadScheduling* previous = g_Scheduling.exchange(scheduling, std::memory_order_acq_rel);
    // Null stands for the system layer and is translated here, so the result can be passed back
    // later to restore what was installed.
    return previous != nullptr ? previous : &g_SystemScheduling;
}
