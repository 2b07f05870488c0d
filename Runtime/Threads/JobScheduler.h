#pragma once
// Runs short functions ("jobs") in parallel on a fixed set of worker threads ("MirelWorker").
//
// A caller reserves a job group (BeginGroup), submits at most the reserved number of jobs into
// it (SubmitJob) and later waits for it (WaitForGroup); while waiting, the caller runs the
// group's unclaimed jobs itself. Workers claim jobs with one compare-and-swap on the group's
// next-job index, a share of the unclaimed jobs at a time (a worker that keeps up with the
// submitter waits for a batch of them while the submitter keeps adding; one job when few are
// left once it pauses), and sleep on one shared semaphore when no group has work. At most one
// worker at a time keeps polling the active group for the submitter's next jobs. A submission
// wakes a worker only when all of them sleep; once the submitter is done or has paused, a
// worker that leaves jobs behind its claim wakes the next sleeper (and so does the waiter), so
// that a few long jobs spread over every worker while a stream of short ones, which one worker
// keeps up with, does not draw the others into competing for the submitter's lines. Runs of jobs
// are timed: once a run of a group's jobs is over sooner than a sleeper could be woken, nobody
// wakes a sleeper for that group's leftovers any more (the threads on it drain them sooner), until
// a run is slow again; two slow runs in a row wake one more sleeper each. The waiter spends no
// wake-up while an earlier one has not yet brought its worker up: that worker passes it on.
// Without workers every job runs inside SubmitJob. Jobs may run on any worker or on the waiting
// thread, in parallel with each other.
#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <cstdint>

class Thread;

class JobScheduler
{
public:
    // Takes the job's user data; the result goes to the job's result slot, when it has one.
    typedef int32_t (*JobFunction)(void* userData);

    static constexpr int kMaxWorkers = 128;
    static constexpr int kDefaultGroupCount = 4;

    // firstProcessor >= 0 requests processor firstProcessor + i for worker i (stored only).
    JobScheduler(int workerCount, int groupCount, int firstProcessor);
    // Stops and joins the workers. Every group must have been waited for.
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Reserves a free group for up to jobCount jobs and returns its index; -1 (logged) when
    // every group is in use.
    int BeginGroup(int jobCount);

    // Adds a job to a group begun by the calling thread; resultSlot may be null. Without workers
    // the job runs now. Returns false (logged) for an invalid group index.
    bool SubmitJob(int group, JobFunction function, void* userData, int32_t* resultSlot);

    // Runs the group's unclaimed jobs on the calling thread, waits until every job of the group
    // has finished and frees the group. Returns false (logged) for an invalid group index, and
    // when the wait on the group's semaphore failed: the jobs have still all finished when it
    // returns, but the group stays out of use from then on.
    bool WaitForGroup(int group);

    int GetWorkerCount() const { return m_WorkerCount; }
    int GetGroupCount() const { return m_GroupCount; }

    // Workers for a machine with processorCount processors: one fewer than the processors
    // (the main thread works too), at most kMaxWorkers.
    static int WorkerCountForProcessors(int processorCount);

private:
    struct JobGroup;

    static int WorkerLoop(void* scheduler);
    // Claims a run of the group's next jobs: its first job, or -1 when fewer than minimum (or
    // none) are unclaimed. count: the run's length, at most a share of the unclaimed jobs among
    // claimers.
    int ClaimJobs(JobGroup& group, int& count, int minimum = 1) const;
    // Runs the job and stores its result.
    static void RunJob(JobGroup& group, int job);
    // Runs a claimed run of jobs and times it: a quick run marks the group's jobs as quick (no
    // more wake-ups for what is left of it), a slow one clears that and wakes one more sleeper
    // when jobs are left.
    void RunJobs(JobGroup& group, int job, int count);
    // Counts finished jobs off the group's active counter (one atomic operation for a run of
    // jobs) and signals the group when that ends it; sets finished to 0.
    static void FinishJobs(JobGroup& group, int& finished);
    // Finds a job for a worker whose current group is currentGroup (-1 = none); updates
    // currentGroup and the attachment counts. finished: the worker's jobs of currentGroup not
    // yet counted; they are counted before the worker waits or leaves the group.
    bool PickJob(int& currentGroup, int& job, int& count, int& finished);
    // Polls the group for the submitter's next jobs when no other worker does; false when none
    // came. A poller keeps to its group: jobs of a new group reach it through the lock once the
    // poll ends, which keeps it off the lines of a submitter that fills the new group quickly.
    bool PollForJobs(int groupIndex, int& job, int& count);
    // After a claim: wakes one sleeper for the jobs left behind once the submitter is done or has
    // paused, so that a small batch of long jobs spreads over the workers while a stream of short
    // ones stays with the workers that keep up.
    void PassOnWakeUp(JobGroup& group, bool submitterPaused);
    void WakeIdleWorkers(int count);
    // For a worker that has announced its sleep: whether any group has unclaimed jobs, and
    // taking the announcement back (false when a waker already counted it off).
    bool HasUnclaimedJobs() const;
    bool TakeBackIdleAnnouncement();

    JobGroup* m_Groups = nullptr;
    int m_GroupCount = 0;
    int m_WorkerCount = 0;
    Thread* m_Workers = nullptr;            // m_WorkerCount threads, null without workers
    std::atomic<bool> m_Quit{false};
    Semaphore m_Lock;                       // guards group reservation, attachment, the active group's choice
    KernelSemaphore m_IdleSemaphore;        // idle workers sleep here
    // Read for every job, written seldom: apart from the lines the claimers write.
    alignas(64) std::atomic<int> m_IdleCount{0};    // workers that announced they are going to sleep
    std::atomic<int> m_ActiveGroup{0};      // where workers look first
    alignas(64) std::atomic<int> m_PollingWorkers{0};   // 0 or 1: the worker polling for jobs
    std::atomic<int> m_WakesInFlight{0};    // idle signals sent whose worker is not up yet

    friend struct JobSchedulerTestAccess;
};

// The process's scheduler: SystemInfo::GetProcessorCount() - 1 workers (at most 128), 4 groups.
void CreateJobScheduler();
// The scheduler, or null before CreateJobScheduler / after DestroyJobScheduler.
JobScheduler* GetJobScheduler();
void DestroyJobScheduler();
