#pragma once
// Runs short functions ("jobs") in parallel on a fixed set of worker threads ("MirelWorker").
//
// A caller reserves a job group (BeginGroup), submits at most the reserved number of jobs into
// it (SubmitJob) and later waits for it (WaitForGroup); while waiting, the caller runs the
// group's unclaimed jobs itself. Without workers every job runs inside SubmitJob. Jobs may run on
// any worker or on the waiting thread, in parallel with each other.
//
// Claiming: a thread takes a run of the group's next jobs with one compare-and-swap on the
// group's next-job index (a share of the unclaimed ones) into a range of its own, and starts them
// a few at a time from the front of that range (one at a time when they are long: a start lasts
// well under a microsecond); a thread that finds no unclaimed job left takes the back half of
// another thread's range. So a worker that loses its processor holds up at most the few jobs it
// has started: the waiter takes over the rest of its range instead of waiting for it.
//
// The submitter's lines: SubmitJob writes the job record and the job count and reads nothing
// that other threads write per job. At most one worker at a time follows a submitter that is still
// adding jobs, and it reads the job count at most about once a microsecond and claims whole cache
// lines of records, so that the submitter seldom has to fetch its own lines back, however many
// workers there are. A submission wakes a worker only when all of them sleep; once the submitter
// is done or has paused, a worker that leaves jobs behind its claim wakes the next sleeper (and
// so does the waiter), so that a few long jobs spread over every worker while a stream of short
// ones, which one worker keeps up with, does not draw the others in. Runs of jobs are timed: once
// a run of a group's jobs is over sooner than a sleeper could be woken, nobody wakes a sleeper for
// that group's leftovers any more, until a run is slow again (only a run of at least a start's
// worth of jobs counts as quick); two slow runs in a row wake one more sleeper each. A thread whose
// first job of a run was long (some 0.4 microseconds or more) wakes at once as many sleepers as
// the jobs left are worth, about 100 microseconds of them each: their wake-ups then overlap
// instead of following one another. The waiter spends no wake-up while an earlier one has not yet brought its worker up
// (for at most a millisecond: a wake-up lost to a failed semaphore call is not waited for).
//
// Sleeping: a worker that has announced its sleep spins for a wake-up for up to about 200
// microseconds before it sleeps on the kernel semaphore. The job groups of a frame come closer
// together than that, so their wake-ups cost the waker no kernel call and reach the worker within
// a fraction of a microsecond instead of the tens a kernel wake-up takes on a busy machine. A
// worker whose wake-ups come long after its spin spins less (down to about 12 microseconds).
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
    // The index (0 to the worker count - 1) of the worker the calling thread is, -1 on a thread
    // that is no worker (a submitter or waiter). Jobs that keep their data with the thread that
    // ran it the frame before go by this.
    static int GetCurrentWorkerIndex();
    int GetGroupCount() const { return m_GroupCount; }

    // Workers for a machine with processorCount processors: one fewer than the processors
    // (the main thread works too), at most kMaxWorkers.
    static int WorkerCountForProcessors(int processorCount);

private:
    struct JobGroup;
    struct ClaimedRange;
    struct WorkerContext
    {
        JobScheduler* scheduler;
        int index;
    };

    static int WorkerLoop(void* context);
    // Claims a run of the group's next jobs into the claimer's range (which must be empty): false
    // when fewer than minimum (or none) are unclaimed. The run is at most a share of the unclaimed
    // jobs among the claimers; with lineAligned it ends on a cache line of job records (the
    // submitter may still be writing the line after it).
    bool ClaimJobs(JobGroup& group, ClaimedRange& range, int minimum = 1, bool lineAligned = false) const;
    // Takes the back half of another claimer's range of the group into this claimer's (empty)
    // range; false when every other range is empty.
    bool StealJobs(JobGroup& group, int self);
    // Runs the jobs of the range, a few at a time from its front, until it is empty (thieves may
    // take its back meanwhile), and times them: a quick run marks the group's jobs as quick (no
    // more wake-ups for what is left of it), a slow one clears that and wakes one more sleeper
    // when jobs are left. Returns the number of jobs this thread ran.
    int RunJobs(JobGroup& group, ClaimedRange& range);
    // After a thread has timed the first of a run's jobs at ticksPerJob each: wakes as many
    // sleepers at once as the jobs left (inRange of them in its range, and the unclaimed ones) are
    // worth, so that long jobs get their workers after one wake-up's delay, not after one per
    // worker in turn.
    void WakeForLongJobs(JobGroup& group, int inRange, uint64_t ticksPerJob);
    // Runs the job and stores its result.
    static void RunJob(JobGroup& group, int job);
    // Counts finished jobs off the group's active counter (one atomic operation for a run of
    // jobs) and signals the group when that ends it.
    static void FinishJobs(JobGroup& group, int finished);
    // Finds jobs for worker self, whose current group is currentGroup (-1 = none), and leaves them
    // in its range of that group; updates currentGroup and the attachment counts.
    bool PickJobs(int self, int& currentGroup);
    // Polls the group for the submitter's next jobs when no other worker does; false when none
    // came. A poller keeps to its group: jobs of a new group reach it through the lock once the
    // poll ends, which keeps it off the lines of a submitter that fills the new group quickly.
    bool PollForJobs(int groupIndex, ClaimedRange& range);
    // After a claim: wakes one sleeper for the jobs left behind once the submitter is done or has
    // paused, so that a small batch of long jobs spreads over the workers while a stream of short
    // ones stays with the workers that keep up.
    void PassOnWakeUp(JobGroup& group, bool submitterPaused);
    void WakeIdleWorkers(int count);
    // For a worker that has announced its sleep: whether any group has unclaimed jobs, and
    // taking the announcement back (false when a waker already counted it off).
    bool HasUnclaimedJobs() const;
    bool TakeBackIdleAnnouncement();
    // Wakes one sleeper: a spinning one through the sleep count, one in the kernel through the
    // idle semaphore. False (logged) when the post failed and nobody was woken.
    bool PostWakeUp();
    // For a worker that has announced its sleep: spins up to spinTicks for a wake-up, then sleeps
    // on the idle semaphore, and adapts spinTicks to how soon the wake-up came. False (logged)
    // when that wait failed.
    bool Sleep(uint64_t& spinTicks);
    // Whether a wake-up sent earlier may still be bringing its worker up.
    bool WakeUpOnItsWay() const;

    // Read for every job, written only at construction, destruction and when a worker stops.
    JobGroup* m_Groups = nullptr;
    int m_GroupCount = 0;
    int m_WorkerCount = 0;
    Thread* m_Workers = nullptr;            // m_WorkerCount threads, null without workers
    WorkerContext* m_WorkerContexts = nullptr;
    ClaimedRange* m_Ranges = nullptr;       // the groups' claimed ranges, m_WorkerCount + 1 per group
    std::atomic<bool> m_Quit{false};
    std::atomic<int> m_LiveWorkers{0};      // workers still running (one whose sleep failed has stopped)
    // Written when a worker takes the lock or goes to sleep: apart from the fields above.
    alignas(64) Semaphore m_Lock;           // guards group reservation, attachment, the active group's choice
    KernelSemaphore m_IdleSemaphore;        // idle workers sleep here once they have spun a moment
    // Wake-ups not yet taken by a sleeper when above 0, minus the sleepers in the kernel when
    // below: a sleeper spinning for a wake-up takes it from here, so that a waker posts the
    // semaphore only for one that sleeps in the kernel.
    alignas(64) std::atomic<int> m_SleepCount{0};
    alignas(64) std::atomic<int> m_IdleCount{0};    // workers that announced they are going to sleep
    std::atomic<int> m_ActiveGroup{0};      // where workers look first
    alignas(64) std::atomic<int> m_PollingWorkers{0};   // 0 or 1: the worker polling for jobs
    // When the last wake-up was sent (time-stamp ticks, never 0), 0 once a worker came up from its
    // sleep or no wake-up was sent.
    std::atomic<uint64_t> m_WakeUpSent{0};

    friend struct JobSchedulerTestAccess;
};

// The process's scheduler: SystemInfo::GetProcessorCount() - 1 workers (at most 128), 4 groups.
void CreateJobScheduler();
// The same with workerCount workers (benchmarks that state their worker count).
void CreateJobScheduler(int workerCount);
// The scheduler, or null before CreateJobScheduler / after DestroyJobScheduler.
JobScheduler* GetJobScheduler();
void DestroyJobScheduler();
