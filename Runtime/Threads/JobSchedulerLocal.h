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

// Every field sits on the cache line of the threads that write it: the submitter writes the job
// count (and the job records), workers and the waiter race on the next-job index and the active
// counter; the job array's pointer and size, read by everybody for every job, are on a line that
// nobody writes while the group is in use.
struct JobScheduler::JobGroup
{
    // -1 free. BeginGroup sets 1 + the reserved job count: the caller's 1 and +1 for each job it
    // may submit, counted in advance so that SubmitJob touches no counter the workers write.
    // -1 per finished job; the waiter subtracts its 1 and the jobs it did not submit, which
    // brings a finished group to 0, and then 1 more, back to -1.
    alignas(64) std::atomic<int> activeCount{-1};
    alignas(64) std::atomic<int> nextJob{0};    // next unclaimed job, advanced by compare-and-swap
    // Set while the last timed run of the group's jobs was quick: the jobs left are then not
    // worth waking a sleeper for. Beside the next-job index, which every claimer writes anyway.
    std::atomic<bool> quickJobs{false};
    alignas(64) std::atomic<int> jobCount{0};   // jobs submitted; written by the submitting thread
    alignas(64) dynamic_array<JobInfo> jobs{kMemDynamicArray};  // sized at BeginGroup, never reallocated while in use
    int attachedWorkers = 0;                // workers whose current group this is; under the lock
    KernelSemaphore semaphore;              // signalled when activeCount reaches 0
};
