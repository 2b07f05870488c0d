#pragma once
// Internals of JobScheduler: the job and job-group records. Only JobScheduler.cpp and its tests
// include this.
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/dynamic_array.h"

struct JobInfo      // 24 bytes
{
    JobScheduler::JobFunction function;
    void* userData;
    int32_t* resultSlot;
};

// The three counters every job touches sit on cache lines of their own: the submitter writes the
// job count, workers and the waiter race on the next-job index and the active counter.
struct JobScheduler::JobGroup
{
    // -1 free; 1 after BeginGroup, +1 per submitted job, -1 per finished job, -1 by the waiter.
    std::atomic<int> activeCount{-1};
    char padding0[60];
    std::atomic<int> nextJob{0};            // next unclaimed job, advanced by compare-and-swap
    char padding1[60];
    std::atomic<int> jobCount{0};           // jobs submitted; written by the submitting thread
    int attachedWorkers = 0;                // workers whose current group this is; under the lock
    dynamic_array<JobInfo> jobs{kMemDynamicArray};  // sized at BeginGroup, never reallocated while in use
    KernelSemaphore semaphore;              // signalled when activeCount reaches 0
};
