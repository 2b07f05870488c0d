#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/JobSchedulerLocal.h"

#include "Platform/Linux/SystemInfo.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cassert>
#include <chrono>
#include <thread>

namespace
{
    constexpr int kJobReserveGranularity = 256;
    // A worker that has caught up with the submitter polls its group this many times, about a
    // microsecond apart, before it gives up on the group and goes to sleep. Each poll reads the
    // line the submitter writes per job and makes it fetch that line back: the spacing keeps that
    // to a small share of the submitter's time.
    constexpr int kWorkerPollCount = 64;
    constexpr uint64_t kPollSpacingTicks = 2500;
    // The poller gives its processor away every so many polls: when there are more threads than
    // processors, the submitter it waits for may be the one it runs beside.
    constexpr int kPollsPerYield = 8;
    // A claim takes at most this many jobs, and at most an even share of the unclaimed ones among
    // the workers and the waiter; the others take the back of a claim that is left over.
    constexpr int kMaxJobsPerClaim = 1024;
    // A worker that keeps up with a submitter still adding jobs waits for this many (fewer once it
    // pauses), so that it takes the submitter's line once per batch, not per job.
    constexpr int kJobsPerFollowerClaim = 64;
    // A thread starts the jobs of its range this many at a time: a thread that loses its processor
    // holds up no more than these.
    constexpr int kJobsPerStart = 16;
    // ... and fewer when they are long: a start takes about this many ticks of jobs at most (some
    // 0.4 microseconds), so that the waiter, which takes over what has not started, waits for
    // little more than one job of a thread that is slower than it or has lost its processor.
    constexpr uint64_t kTicksPerStart = 1024;
    constexpr int kJobsPerLineCycle = 8;    // 8 records of 24 bytes: 3 cache lines
    // Keeps 1 + the reserved job count within the active counter, and job indices in 32 bits.
    constexpr int kMaxJobsPerGroup = 0x7fffffff - 1;

    inline void CpuRelax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }

    // A cheap running count for telling quick batches of jobs from slow ones and for spacing
    // polls: the time-stamp counter where there is one (a few nanoseconds to read), else the
    // steady clock.
    inline uint64_t Ticks()
    {
#if defined(__x86_64__) || defined(__i386__)
        return __builtin_ia32_rdtsc();
#else
        return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
    }
    // A batch that runs in fewer ticks than this (about a microsecond at the usual counter rates)
    // is over before a sleeping worker could be woken to help: waking one would only add a
    // thread competing for the job lines.
    constexpr uint64_t kQuickBatchTicks = 4096;
    // Jobs that take fewer ticks than this each (some 25 nanoseconds, about what fetching a line
    // of job records written on another processor costs) are over sooner on the thread whose
    // cache holds their records: a worker running them slows the submitter, which has to fetch
    // its lines back, by more than it takes off the waiter.
    constexpr uint64_t kTinyJobTicks = 64;
    // A wake-up that has not brought its worker up after this long (about a millisecond) is no
    // longer counted on: its worker may be starved of a processor, or the wake-up may have been
    // lost to a failed semaphore call.
    constexpr uint64_t kWakeUpExpiryTicks = 2500000;
    // Jobs whose first start took at least this long each (some 0.4 microseconds, as long as a
    // start of several jobs may take)...
    constexpr uint64_t kLongJobTicks = kTicksPerStart;
    // ... with at least this much of them left per sleeper (some 100 microseconds, twice what a
    // kernel wake-up takes to bring a worker up on a busy machine) get that many sleepers woken at
    // once by the thread that timed them: their wake-ups overlap instead of following each other.
    constexpr uint64_t kWorkPerWakeUpTicks = 250000;
    // A worker that has announced its sleep spins at most this long (some 200 microseconds) for a
    // wake-up before it sleeps in the kernel: a frame's job groups follow each other more closely
    // than that, with main-thread steps between them, and a wake-up taken while spinning costs the
    // waker no kernel call and the woken worker no time to be scheduled back in. A worker whose
    // wake-up came long after its spin would have ended spins half as long the next time (down to
    // a sixteenth), one woken within twice the longest spin twice as long: a worker woken once a
    // frame, or less, burns little processor time on spinning.
    constexpr uint64_t kSleepSpinTicks = 500000;
    constexpr uint64_t kShortestSleepSpinTicks = kSleepSpinTicks / 16;
    // The spinner checks for its wake-up about every 100 nanoseconds (one line, written only by
    // wakers), and gives its processor away every so many checks, for when the machine has more
    // threads than processors.
    constexpr int kSleepSpinPauses = 32;
    constexpr int kSleepChecksPerYield = 256;

    JobScheduler* g_JobScheduler = nullptr;
    thread_local int t_WorkerIndex = -1;
}

int JobScheduler::GetCurrentWorkerIndex()
{
    return t_WorkerIndex;
}

int JobScheduler::WorkerCountForProcessors(int processorCount)
{
    const int workers = processorCount - 1;
    if (workers < 0)
        return 0;
    return workers > kMaxWorkers ? kMaxWorkers : workers;
}

JobScheduler::JobScheduler(int workerCount, int groupCount, int firstProcessor)
    : m_GroupCount(groupCount)
    , m_WorkerCount(workerCount)
{
    assert(workerCount >= 0 && groupCount > 0);
    m_Lock.Create();
    m_IdleSemaphore.Create();

    m_Groups = new JobGroup[groupCount];
    m_Ranges = new ClaimedRange[static_cast<size_t>(groupCount) * (workerCount + 1)];
    for (int i = 0; i < groupCount; ++i)
    {
        m_Groups[i].semaphore.Create();
        m_Groups[i].ranges = m_Ranges + static_cast<size_t>(i) * (workerCount + 1);
    }

    if (workerCount > 0)
    {
        m_LiveWorkers.store(workerCount, std::memory_order_relaxed);
        m_Workers = new Thread[workerCount];
        m_WorkerContexts = new WorkerContext[workerCount];
        for (int i = 0; i < workerCount; ++i)
        {
            m_WorkerContexts[i] = WorkerContext{this, i};
            m_Workers[i].SetName("MirelWorker");
            m_Workers[i].Run(&JobScheduler::WorkerLoop, &m_WorkerContexts[i], 0, firstProcessor >= 0 ? firstProcessor + i : -1);
        }
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount > 0)
    {
        m_Quit.store(true, std::memory_order_seq_cst);
        for (int i = 0; i < m_WorkerCount; ++i)
            PostWakeUp();
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(true);
        delete[] m_Workers;
        delete[] m_WorkerContexts;
    }

    for (int i = 0; i < m_GroupCount; ++i)
        m_Groups[i].semaphore.Destroy();
    delete[] m_Groups;
    delete[] m_Ranges;
    m_IdleSemaphore.Destroy();
    m_Lock.Destroy();
}

int JobScheduler::BeginGroup(int jobCount)
{
    assert(jobCount >= 0);
    if (jobCount < 0)
        jobCount = 0;
    if (jobCount > kMaxJobsPerGroup)
        jobCount = kMaxJobsPerGroup;

    if (!m_Lock.WaitForSignal())
        return -1;

    // Prefer a group no worker is attached to: taking one with attached workers means waiting
    // for them to let go.
    int found = -1;
    for (int i = 0; i < m_GroupCount && found < 0; ++i)
        if (m_Groups[i].activeCount.load(std::memory_order_acquire) == -1 && m_Groups[i].attachedWorkers == 0)
            found = i;
    for (int i = 0; i < m_GroupCount && found < 0; ++i)
        if (m_Groups[i].activeCount.load(std::memory_order_acquire) == -1)
            found = i;

    if (found < 0)
    {
        m_Lock.Signal();
        ErrorString("JobScheduler: too many job groups");
        return -1;
    }

    JobGroup& group = m_Groups[found];
    group.activeCount.store(1, std::memory_order_seq_cst);
    // An attached worker may still be reading the group's counters without the lock; it detaches
    // under the lock on its next pick, after its current job.
    while (group.attachedWorkers > 0)
    {
        m_Lock.Signal();
        std::this_thread::yield();
        if (!m_Lock.WaitForSignal())
        {
            group.activeCount.store(-1, std::memory_order_seq_cst);
            return -1;
        }
    }

    group.nextJob.store(0, std::memory_order_relaxed);
    group.jobCount.store(0, std::memory_order_relaxed);
    group.quickJobs.store(false, std::memory_order_relaxed);
    group.tinyJobs.store(false, std::memory_order_relaxed);
    for (int i = 0; i <= m_WorkerCount; ++i)
        group.ranges[i].range.store(0, std::memory_order_relaxed);
    const int64_t reserved = (static_cast<int64_t>(jobCount) + kJobReserveGranularity - 1) / kJobReserveGranularity * kJobReserveGranularity;
    group.jobs.reserve(static_cast<size_t>(reserved));
    group.jobs.resize_uninitialized(static_cast<size_t>(jobCount));
    group.firstLineJob = -1;
    const uintptr_t base = reinterpret_cast<uintptr_t>(group.jobs.data());
    for (int job = 0; job < kJobsPerLineCycle && group.firstLineJob < 0; ++job)
        if ((base + job * sizeof(JobInfo)) % 64 == 0)
            group.firstLineJob = job;
    // Every job the caller may submit is counted now: submitting then writes nothing that the
    // workers write too. WaitForGroup takes back the count of the jobs never submitted.
    group.activeCount.store(1 + jobCount, std::memory_order_seq_cst);
    m_Lock.Signal();
    return found;
}

bool JobScheduler::SubmitJob(int group, JobFunction function, void* userData, int32_t* resultSlot)
{
    if (m_WorkerCount == 0)
    {
        const int32_t result = function(userData);
        if (resultSlot != nullptr)
            *resultSlot = result;
        return true;
    }

    if (group < 0 || group >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return false;
    }

    JobGroup& jobGroup = m_Groups[group];
    // Only the thread that began the group submits into it.
    const int index = jobGroup.jobCount.load(std::memory_order_relaxed);
    if (index >= static_cast<int>(jobGroup.jobs.size()))
    {
        assert(false && "SubmitJob: more jobs than BeginGroup reserved");
        return false;
    }

    jobGroup.jobs[index] = JobInfo{function, userData, resultSlot};
    // Publishes the job: a claimer that sees the new count sees the job. A plain release store
    // keeps the submitter from stalling on the line the workers poll. A worker that announces
    // its sleep just as this store is made may stay asleep for this job; the next submission
    // wakes it, and WaitForGroup runs whatever is left.
    jobGroup.jobCount.store(index + 1, std::memory_order_release);

    // Only when every worker sleeps does the submission wake one. While the submitter keeps
    // adding jobs the awake workers take batches of them, and more workers would only compete for
    // the lines it writes; once it is done or pauses, workers that leave jobs behind their claim
    // wake the next sleepers (PassOnWakeUp), and so does WaitForGroup.
    // Tiny jobs are left to this thread and the waiter altogether.
    if (m_IdleCount.load(std::memory_order_relaxed) >= m_LiveWorkers.load(std::memory_order_relaxed) &&
        !jobGroup.tinyJobs.load(std::memory_order_relaxed))
        WakeIdleWorkers(1);
    // Workers coming through the lock look at the active group first.
    if (m_ActiveGroup.load(std::memory_order_relaxed) != group)
        m_ActiveGroup.store(group, std::memory_order_relaxed);
    return true;
}

void JobScheduler::WakeIdleWorkers(int count)
{
    for (int i = 0; i < count && m_IdleCount.load(std::memory_order_acquire) > 0; ++i)
    {
        if (m_IdleCount.fetch_sub(1, std::memory_order_acq_rel) - 1 < 0)
        {
            // Another submitter took the last sleeper first.
            m_IdleCount.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        // Marked before the post: the worker it wakes clears the mark, and may do so at once.
        const uint64_t now = Ticks();
        m_WakeUpSent.store(now != 0 ? now : 1, std::memory_order_relaxed);
        if (!PostWakeUp())
        {
            // Nobody was woken: the sleeper stays counted as asleep, and no wake-up is on its way.
            m_IdleCount.fetch_add(1, std::memory_order_acq_rel);
            m_WakeUpSent.store(0, std::memory_order_relaxed);
            return;
        }
    }
}

bool JobScheduler::PostWakeUp()
{
    // A spinning sleeper takes the wake-up off the count; a sleeper in the kernel needs the post.
    if (m_SleepCount.fetch_add(1, std::memory_order_acq_rel) >= 0)
        return true;
    if (m_IdleSemaphore.Signal())
        return true;
    // The sleeper in the kernel stays there: it is counted as one again.
    m_SleepCount.fetch_sub(1, std::memory_order_acq_rel);
    return false;
}

bool JobScheduler::Sleep(uint64_t& spinTicks)
{
    const uint64_t start = Ticks();
    const uint64_t until = start + spinTicks;
    for (int check = 1;; ++check)
    {
        int count = m_SleepCount.load(std::memory_order_relaxed);
        while (count > 0)
            if (m_SleepCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
            {
                spinTicks = spinTicks * 2 < kSleepSpinTicks ? spinTicks * 2 : kSleepSpinTicks;
                return true;
            }
        if (Ticks() >= until)
            break;
        for (int pause = 0; pause < kSleepSpinPauses; ++pause)
            CpuRelax();
        if (check % kSleepChecksPerYield == 0)
            std::this_thread::yield();
    }
    // Counted as a sleeper in the kernel, unless a wake-up came in just now.
    if (m_SleepCount.fetch_sub(1, std::memory_order_acq_rel) > 0)
        return true;
    if (m_IdleSemaphore.WaitForSignal())
    {
        if (Ticks() - start < 2 * kSleepSpinTicks)
            spinTicks = spinTicks * 2 < kSleepSpinTicks ? spinTicks * 2 : kSleepSpinTicks;
        else
            spinTicks = spinTicks / 2 > kShortestSleepSpinTicks ? spinTicks / 2 : kShortestSleepSpinTicks;
        return true;
    }
    // Not asleep after all: no longer counted as a sleeper. A wake-up that counted it off
    // already is left on the count and taken by the next sleeper, for nothing.
    m_SleepCount.fetch_add(1, std::memory_order_acq_rel);
    return false;
}

bool JobScheduler::WakeUpOnItsWay() const
{
    const uint64_t sent = m_WakeUpSent.load(std::memory_order_relaxed);
    return sent != 0 && Ticks() - sent < kWakeUpExpiryTicks;
}

bool JobScheduler::ClaimJobs(JobGroup& group, ClaimedRange& range, int minimum, bool lineAligned) const
{
    int next = group.nextJob.load(std::memory_order_acquire);
    for (;;)
    {
        const int submitted = group.jobCount.load(std::memory_order_acquire);
        const int unclaimed = submitted - next;
        if (unclaimed <= 0 || unclaimed < minimum)
            return false;
        // A share among the threads that are claiming: the awake workers and the waiter. Sleepers
        // do not count, or a lone worker keeping up with the submitter would claim a job at a time
        // and pull the submitter's line once per job.
        const int idle = m_IdleCount.load(std::memory_order_relaxed);
        const int claimers = m_WorkerCount - (idle > 0 ? idle : 0) + 1;
        int take = unclaimed / (2 * claimers);
        take = take < minimum ? minimum : take;
        take = take < 1 ? 1 : take > kMaxJobsPerClaim ? kMaxJobsPerClaim : take;
        if (lineAligned && group.firstLineJob >= 0)
        {
            // End where a line of records starts: the submitter may be writing the next one.
            const int end = (next + take - group.firstLineJob) / kJobsPerLineCycle * kJobsPerLineCycle + group.firstLineJob;
            if (end > next)
                take = end - next;
        }
        if (group.nextJob.compare_exchange_weak(next, next + take, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            range.range.store(ClaimedRange::Pack(next, next + take), std::memory_order_release);
            return true;
        }
        CpuRelax();     // lost the race to another claimer: let it finish with the line
    }
}

bool JobScheduler::StealJobs(JobGroup& group, int self)
{
    const int ranges = m_WorkerCount + 1;
    for (int i = 1; i < ranges; ++i)
    {
        ClaimedRange& victim = group.ranges[(self + i) % ranges];
        uint64_t range = victim.range.load(std::memory_order_acquire);
        for (;;)
        {
            const int first = ClaimedRange::First(range);
            const int end = ClaimedRange::End(range);
            if (first >= end)
                break;
            // The back half, or the last job: the owner works from the front.
            const int middle = first + (end - first) / 2;
            if (victim.range.compare_exchange_weak(range, ClaimedRange::Pack(first, middle), std::memory_order_acq_rel, std::memory_order_acquire))
            {
                group.ranges[self].range.store(ClaimedRange::Pack(middle, end), std::memory_order_release);
                return true;
            }
        }
    }
    return false;
}

void JobScheduler::RunJob(JobGroup& group, int job)
{
    const JobInfo& info = group.jobs[job];
    const int32_t result = info.function(info.userData);
    if (info.resultSlot != nullptr)
        *info.resultSlot = result;
}

int JobScheduler::RunJobs(JobGroup& group, ClaimedRange& range)
{
    const uint64_t start = Ticks();
    int ran = 0;
    // One job first, then twice as many per start while a start is over in kTicksPerStart, half
    // as many once one is not (down to one), at most kJobsPerStart.
    int perStart = 1;
    bool timedFirstStart = false;
    uint64_t current = range.range.load(std::memory_order_acquire);
    for (;;)
    {
        const int first = ClaimedRange::First(current);
        const int end = ClaimedRange::End(current);
        if (first >= end)
            break;
        const int count = end - first < perStart ? end - first : perStart;
        const uint64_t rest = ClaimedRange::Pack(first + count, end);
        // Fails when a thief took the back meanwhile: current then holds what is left.
        if (!range.range.compare_exchange_weak(current, rest, std::memory_order_acq_rel, std::memory_order_acquire))
            continue;
        const uint64_t startTicks = Ticks();
        for (int i = 0; i < count; ++i)
            RunJob(group, first + i);
        const uint64_t took = Ticks() - startTicks;
        if (!timedFirstStart)
        {
            timedFirstStart = true;
            if (took >= kLongJobTicks * static_cast<uint64_t>(count))
                WakeForLongJobs(group, ClaimedRange::End(rest) - ClaimedRange::First(rest), took / static_cast<uint64_t>(count));
        }
        if (took < kTicksPerStart)
            perStart = perStart * 2 > kJobsPerStart ? kJobsPerStart : perStart * 2;
        else if (took > kTicksPerStart)
            perStart = perStart > 1 ? perStart / 2 : 1;
        ran += count;
        current = rest;
    }
    if (ran == 0)
        return 0;

    const uint64_t ticks = Ticks() - start;
    const bool quick = ticks < kQuickBatchTicks;
    const bool tiny = ticks < kTinyJobTicks * static_cast<uint64_t>(ran);
    if (group.tinyJobs.load(std::memory_order_relaxed) != tiny)
        group.tinyJobs.store(tiny, std::memory_order_relaxed);
    // A quick run of a few jobs (what a thief left of a range, say) says nothing about the jobs
    // left: microsecond jobs one at a time are quick too. Only a quick run of a start's worth of
    // jobs marks the group's jobs as quick; a slow run of any size is slow.
    if (quick && ran < kJobsPerStart)
        return ran;
    // The flags' line is the claimers' own; each is written only when its verdict changes.
    const bool wasQuick = group.quickJobs.load(std::memory_order_relaxed);
    if (wasQuick != quick)
        group.quickJobs.store(quick, std::memory_order_relaxed);
    // Slow jobs with more of them left: one more worker pays off, whether or not the submitter
    // is still adding. One slow run among quick ones (this thread was descheduled in it, say)
    // only withdraws the verdict; the next run decides.
    if (!quick && !wasQuick)
        PassOnWakeUp(group, true);
    return ran;
}

void JobScheduler::WakeForLongJobs(JobGroup& group, int inRange, uint64_t ticksPerJob)
{
    const int idle = m_IdleCount.load(std::memory_order_relaxed);
    if (idle <= 0)
        return;
    const int unclaimed = group.jobCount.load(std::memory_order_relaxed) - group.nextJob.load(std::memory_order_relaxed);
    const uint64_t left = static_cast<uint64_t>(inRange + (unclaimed > 0 ? unclaimed : 0));
    const uint64_t worth = left * ticksPerJob / kWorkPerWakeUpTicks;
    const int count = worth < static_cast<uint64_t>(idle) ? static_cast<int>(worth) : idle;
    if (count > 0)
        WakeIdleWorkers(count);
}

void JobScheduler::FinishJobs(JobGroup& group, int finished)
{
    if (finished == 0)
        return;
    // Releases the jobs' results to whoever sees the counter reach 0.
    if (group.activeCount.fetch_sub(finished, std::memory_order_acq_rel) - finished == 0)
        group.semaphore.Signal();
}

bool JobScheduler::PollForJobs(int groupIndex, ClaimedRange& range)
{
    int expected = 0;
    if (!m_PollingWorkers.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return false;
    JobGroup& group = m_Groups[groupIndex];
    bool found = false;
    bool paused = false;
    int seen = group.jobCount.load(std::memory_order_relaxed);
    for (int poll = 0; poll < kWorkerPollCount && !found; ++poll)
    {
        if (poll % kPollsPerYield == kPollsPerYield - 1)
            std::this_thread::yield();
        const uint64_t due = Ticks() + kPollSpacingTicks;
        while (Ticks() < due)
            for (int pause = 0; pause < 8; ++pause)
                CpuRelax();
        if (group.tinyJobs.load(std::memory_order_relaxed))
            break;      // left to the submitter and the waiter
        // Jobs of another group came in (a group begun while this worker was still attached to
        // its own is another one): they are claimed through the lock at once, not after the polls.
        if (m_ActiveGroup.load(std::memory_order_relaxed) != groupIndex)
            break;
        // While the submitter keeps adding jobs, wait for a batch of them that ends on a line of
        // records; once it has paused, take whatever is there.
        const int submitted = group.jobCount.load(std::memory_order_relaxed);
        paused = submitted == seen;
        found = ClaimJobs(group, range, paused ? 1 : kJobsPerFollowerClaim, !paused);
        seen = submitted;
    }
    m_PollingWorkers.store(0, std::memory_order_release);
    if (found)
        PassOnWakeUp(group, paused);
    return found;
}

void JobScheduler::PassOnWakeUp(JobGroup& group, bool submitterPaused)
{
    // Jobs known to be quick are left to the threads already on them: they drain the rest
    // sooner than a woken worker could start.
    if (m_IdleCount.load(std::memory_order_relaxed) <= 0 || group.quickJobs.load(std::memory_order_relaxed) ||
        group.tinyJobs.load(std::memory_order_relaxed))
        return;
    const int submitted = group.jobCount.load(std::memory_order_relaxed);
    if (submitted - group.nextJob.load(std::memory_order_relaxed) > 0 &&
        (submitterPaused || submitted == static_cast<int>(group.jobs.size())))
        WakeIdleWorkers(1);
}

bool JobScheduler::PickJobs(int self, int& currentGroup)
{
    // Fast path: keep working on the active group without the lock while it has jobs; a batch at
    // a time while the submitter is still adding them.
    // Groups of tiny jobs are left to their submitter and waiter.
    const bool onActiveGroup = currentGroup != -1 && currentGroup == m_ActiveGroup.load(std::memory_order_relaxed) &&
                               !m_Groups[currentGroup].tinyJobs.load(std::memory_order_relaxed);
    if (onActiveGroup)
    {
        JobGroup& group = m_Groups[currentGroup];
        ClaimedRange& range = group.ranges[self];
        if (ClaimJobs(group, range, kJobsPerFollowerClaim, true))
        {
            PassOnWakeUp(group, false);
            return true;
        }
        // No batch left: the back of a range another thread holds, when the jobs are slow enough
        // to be worth it (quick ones are over before this thread would get to them).
        if (!group.quickJobs.load(std::memory_order_relaxed) && StealJobs(group, self))
            return true;
    }

    // A worker that has caught up with the submitter polls a moment for its next jobs before it
    // goes through the lock towards sleep: short jobs are submitted faster than a sleeping worker
    // can be woken. One worker polls at a time; the poll only reads the group's counters until
    // jobs are there.
    if (onActiveGroup && PollForJobs(currentGroup, m_Groups[currentGroup].ranges[self]))
        return true;

    if (!m_Lock.WaitForSignal())
        return false;

    if (currentGroup != -1)
    {
        --m_Groups[currentGroup].attachedWorkers;
        currentGroup = -1;
    }

    const int start = m_ActiveGroup.load(std::memory_order_relaxed);
    for (int i = 0; i < m_GroupCount; ++i)
    {
        const int index = (start + i) % m_GroupCount;
        JobGroup& group = m_Groups[index];
        if (!group.tinyJobs.load(std::memory_order_relaxed) && ClaimJobs(group, group.ranges[self]))
        {
            ++group.attachedWorkers;
            m_ActiveGroup.store(index, std::memory_order_relaxed);
            currentGroup = index;
            m_Lock.Signal();
            // Jobs left behind this claim: pass the wake-up on to one more sleeper.
            PassOnWakeUp(group, false);
            return true;
        }
    }

    m_Lock.Signal();
    return false;
}

bool JobScheduler::HasUnclaimedJobs() const
{
    for (int i = 0; i < m_GroupCount; ++i)
        if (m_Groups[i].jobCount.load(std::memory_order_seq_cst) > m_Groups[i].nextJob.load(std::memory_order_seq_cst) &&
            !m_Groups[i].tinyJobs.load(std::memory_order_relaxed))
            return true;
    return false;
}

bool JobScheduler::TakeBackIdleAnnouncement()
{
    int idle = m_IdleCount.load(std::memory_order_acquire);
    while (idle > 0)
        if (m_IdleCount.compare_exchange_weak(idle, idle - 1, std::memory_order_acq_rel, std::memory_order_acquire))
            return true;
    return false;   // a waker took it: its signal is on the way
}

int JobScheduler::WorkerLoop(void* data)
{
    const WorkerContext& context = *static_cast<const WorkerContext*>(data);
    JobScheduler& scheduler = *context.scheduler;
    const int self = context.index;
    t_WorkerIndex = self;
    int currentGroup = -1;
    uint64_t spinTicks = kSleepSpinTicks;
    while (!scheduler.m_Quit.load(std::memory_order_acquire))
    {
        if (scheduler.PickJobs(self, currentGroup))
        {
            JobGroup& group = scheduler.m_Groups[currentGroup];
            // Counted off at once: a worker that loses its processor after its run holds up no
            // waiter.
            FinishJobs(group, scheduler.RunJobs(group, group.ranges[self]));
            continue;
        }

        scheduler.m_IdleCount.fetch_add(1, std::memory_order_seq_cst);
        // Jobs that came in while this worker was looking elsewhere, and whose submitter or
        // waiter saw no sleeper to wake yet: stay awake for them when no wake-up was spent on
        // this worker's announcement in the meantime (WaitForGroup's check and this one cannot
        // both miss each other).
        if (scheduler.HasUnclaimedJobs() && scheduler.TakeBackIdleAnnouncement())
            continue;
        if (!scheduler.Sleep(spinTicks))
        {
            // A worker that cannot sleep stops instead of spinning: the waiting threads run the
            // jobs it would have taken. It leaves no trace in the counts the wakers go by: its
            // announcement is taken back, or, when a waker already counted it off, the wake-up
            // meant for it is no longer waited for (its signal, if posted, wakes another sleeper
            // for nothing).
            scheduler.m_LiveWorkers.fetch_sub(1, std::memory_order_acq_rel);
            if (!scheduler.TakeBackIdleAnnouncement())
                scheduler.m_WakeUpSent.store(0, std::memory_order_relaxed);
            break;
        }
        scheduler.m_WakeUpSent.store(0, std::memory_order_relaxed);
    }
    return 0;
}

bool JobScheduler::WaitForGroup(int group)
{
    if (group < 0 || group >= m_GroupCount)
    {
        ErrorString("Invalid job group ID");
        return false;
    }

    JobGroup& jobGroup = m_Groups[group];
    // The caller's own 1 and the count of the reserved jobs it did not submit.
    const int release = 1 + static_cast<int>(jobGroup.jobs.size()) - jobGroup.jobCount.load(std::memory_order_acquire);
    const int remaining = jobGroup.activeCount.fetch_sub(release, std::memory_order_acq_rel) - release;
    assert(remaining >= 0 && "WaitForGroup on a group that was not begun");
    if (remaining != 0)
    {
        m_ActiveGroup.store(group, std::memory_order_relaxed);
        // Every job is in. A polling worker wakes the sleepers for what is left after its claim
        // (PassOnWakeUp); without one, the awake workers may all be held by long jobs, and the
        // waiter spends the wake-up. The idle count is read with a read-modify-write: a worker
        // announcing its sleep after it then sees every job submitted (see WorkerLoop).
        m_IdleCount.fetch_add(0, std::memory_order_seq_cst);
        if (m_PollingWorkers.load(std::memory_order_relaxed) == 0 && !WakeUpOnItsWay())
            PassOnWakeUp(jobGroup, true);
        // The unclaimed jobs, then the backs of the ranges other threads hold: this thread never
        // waits for a job that has not started.
        ClaimedRange& range = jobGroup.ranges[m_WorkerCount];
        int finished = 0;
        while (ClaimJobs(jobGroup, range) || StealJobs(jobGroup, m_WorkerCount))
            finished += RunJobs(jobGroup, range);
        FinishJobs(jobGroup, finished);

        if (!jobGroup.semaphore.WaitForSignal())
        {
            // Jobs claimed by workers may still be running, and the wake-up this wait missed may
            // still be posted later. Wait for the jobs by polling, then keep the group reserved
            // (its counter stays at 0, never -1): its semaphore can no longer be trusted.
            while (jobGroup.activeCount.load(std::memory_order_acquire) != 0)
                std::this_thread::yield();
            return false;
        }
    }

    jobGroup.activeCount.fetch_sub(1, std::memory_order_acq_rel);     // -1: free
    return true;
}

void CreateJobScheduler()
{
    assert(g_JobScheduler == nullptr);
    if (g_JobScheduler != nullptr)
        return;
    const int workers = JobScheduler::WorkerCountForProcessors(SystemInfo::GetProcessorCount());
    g_JobScheduler = new JobScheduler(workers, JobScheduler::kDefaultGroupCount, -1);
}

void CreateJobScheduler(int workerCount)
{
    assert(g_JobScheduler == nullptr);
    if (g_JobScheduler != nullptr)
        return;
    g_JobScheduler = new JobScheduler(workerCount, JobScheduler::kDefaultGroupCount, -1);
}

JobScheduler* GetJobScheduler()
{
    return g_JobScheduler;
}

void DestroyJobScheduler()
{
    delete g_JobScheduler;
    g_JobScheduler = nullptr;
}
