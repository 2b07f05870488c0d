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
    // -1 free. BeginGroup sets 1 + the reserved job count: the caller's 1 and +1 for each job it
    // may submit, counted in advance so that SubmitJob touches no counter the workers write.
    // -1 per finished job; the waiter subtracts its 1 and the jobs it did not submit, which
    // brings a finished group to 0, and then 1 more, back to -1.
    std::atomic<int> activeCount{-1};
    char padding0[60];
    std::atomic<int> nextJob{0};            // next unclaimed job, advanced by compare-and-swap
    char padding1[60];
    std::atomic<int> jobCount{0};           // jobs submitted; written by the submitting thread
    int attachedWorkers = 0;                // workers whose current group this is; under the lock
    dynamic_array<JobInfo> jobs{kMemDynamicArray};  // sized at BeginGroup, never reallocated while in use
    KernelSemaphore semaphore;              // signalled when activeCount reaches 0
};
