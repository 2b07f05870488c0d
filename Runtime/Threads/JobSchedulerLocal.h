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

// The jobs one thread has claimed from a group and not yet started: [first, end), packed into one
// word so that the owner taking its next few jobs and a thief taking the back half are both one
// compare-and-swap. Each on its own cache line: the owner writes it once per few jobs.
struct JobScheduler::ClaimedRange
{
    static uint64_t Pack(int first, int end) { return static_cast<uint32_t>(first) | static_cast<uint64_t>(static_cast<uint32_t>(end)) << 32; }
    static int First(uint64_t range) { return static_cast<int>(static_cast<uint32_t>(range)); }
    static int End(uint64_t range) { return static_cast<int>(range >> 32); }

    alignas(64) std::atomic<uint64_t> range{0};
};

// Every field sits on the cache line of the threads that write it: the submitter writes the job
// count (and the job records), claimers race on the next-job index, runners count finished jobs
// off the active counter; the job array's pointer and size and the claimed ranges' address, read
// by everybody for every claim, are on a line that nobody writes while the group is in use.
struct JobScheduler::JobGroup
{
    // -1 free. BeginGroup sets 1 + the reserved job count: the caller's 1 and +1 for each job it
    // may submit, counted in advance so that SubmitJob touches no counter the workers write.
    // -1 per finished job; the waiter subtracts its 1 and the jobs it did not submit, which
    // brings a finished group to 0, and then 1 more, back to -1.
    alignas(64) std::atomic<int> activeCount{-1};
    alignas(64) std::atomic<int> nextJob{0};    // next job no thread has claimed, advanced by compare-and-swap
    // Set while the last timed run of the group's jobs was quick: the jobs left are then not
    // worth waking a sleeper for. Beside the next-job index, which every claimer writes anyway.
    std::atomic<bool> quickJobs{false};
    // Set while the last timed run took less per job than fetching a job's record from another
    // processor's cache costs: such jobs are left to the submitter and the waiter (see RunJobs).
    std::atomic<bool> tinyJobs{false};
    alignas(64) std::atomic<int> jobCount{0};   // jobs submitted; written by the submitting thread
    alignas(64) dynamic_array<JobInfo> jobs{kMemDynamicArray};  // sized at BeginGroup, never reallocated while in use
    // One per worker (by worker index) and one, the last, for the waiter: the jobs each has
    // claimed and not started. Empty whenever the group is free.
    ClaimedRange* ranges = nullptr;
    // The job indices at which a cache line of records starts are this value modulo 8 (24-byte
    // records on 16-byte aligned storage); -1 when no index does.
    int firstLineJob = -1;
    int attachedWorkers = 0;                // workers whose current group this is; under the lock
    KernelSemaphore semaphore;              // signalled when activeCount reaches 0
};
