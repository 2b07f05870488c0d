#pragma once
// System threads (POSIX threads) and their scheduling, as the engine's Thread uses them.
//
// Every call returns 0 on success or the system's error number. The scheduling calls go
// through ThreadScheduling, which tests replace: ordinary Linux threads run under SCHED_OTHER,
// whose priority range is 0 to 0, so the engine's priority mapping is exercised against a
// double with a real range.
#include <cstddef>

// The system thread handle (pthread_t), opaque above this layer.
typedef unsigned long NativeThreadHandle;

typedef void* (*NativeThreadEntry)(void* argument);

// Starts entry(argument) on a new joinable thread. stackSize 0 = the system's default stack.
int CreateNativeThread(NativeThreadHandle* thread, size_t stackSize, NativeThreadEntry entry, void* argument);
// Waits for the thread to end and releases it; result (may be null) receives the entry's result.
int JoinNativeThread(NativeThreadHandle thread, void** result);

class ThreadScheduling
{
public:
    virtual ~ThreadScheduling() = default;
    // The thread's scheduling policy and priority.
    virtual int GetSchedParam(NativeThreadHandle thread, int* policy, int* priority) = 0;
    virtual int SetSchedParam(NativeThreadHandle thread, int policy, int priority) = 0;
    // The priority range of a policy.
    virtual int GetPriorityMin(int policy) = 0;
    virtual int GetPriorityMax(int policy) = 0;
};

// The installed scheduling layer (the system's unless a test installed another). Any thread.
ThreadScheduling& GetThreadScheduling();
// Installs scheduling (nullptr: the system's again) and returns the layer it replaces.
ThreadScheduling* SetThreadScheduling(ThreadScheduling* scheduling);
