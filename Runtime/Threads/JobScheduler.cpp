#include "Runtime/Threads/JobScheduler.h"

#include "Platform/Linux/SystemInfo.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Logging.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cassert>
#include <new>
#include <thread>

namespace
{
    struct JobInfo      // 24 bytes
    {
        JobScheduler::JobFunction function;
        void* userData;
        int32_t* resultSlot;
    };

    constexpr int kJobReserveGranularity = 256;

    JobScheduler* g_JobScheduler = nullptr;
}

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
    for (int i = 0; i < groupCount; ++i)
        m_Groups[i].semaphore.Create();

    if (workerCount > 0)
    {
        m_Workers = new Thread[workerCount];
        for (int i = 0; i < workerCount; ++i)
        {
            m_Workers[i].SetName("MirelWorker");
            m_Workers[i].Run(&JobScheduler::WorkerLoop, this, 0, firstProcessor >= 0 ? firstProcessor + i : -1);
        }
    }
}

JobScheduler::~JobScheduler()
{
    if (m_WorkerCount > 0)
    {
        m_Quit.store(true, std::memory_order_seq_cst);
        for (int i = 0; i < m_WorkerCount; ++i)
            m_IdleSemaphore.Signal();
        for (int i = 0; i < m_WorkerCount; ++i)
            m_Workers[i].WaitForExit(true);
        delete[] m_Workers;
    }

    for (int i = 0; i < m_GroupCount; ++i)
        m_Groups[i].semaphore.Destroy();
    delete[] m_Groups;
    m_IdleSemaphore.Destroy();
    m_Lock.Destroy();
}

int JobScheduler::BeginGroup(int jobCount)
{
    assert(jobCount >= 0);
    if (jobCount < 0)
        jobCount = 0;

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
    const int reserved = (jobCount + kJobReserveGranularity - 1) / kJobReserveGranularity * kJobReserveGranularity;
    group.jobs.reserve(static_cast<size_t>(reserved));
    group.jobs.resize_uninitialized(static_cast<size_t>(jobCount));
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

    jobGroup.activeCount.fetch_add(1, std::memory_order_acq_rel);
    jobGroup.jobs[index] = JobInfo{function, userData, resultSlot};
    // Publishes the job: a claimer that sees the new count sees the job.
    jobGroup.jobCount.store(index + 1, std::memory_order_seq_cst);

    if (m_IdleCount.load(std::memory_order_seq_cst) > 0)
        WakeIdleWorkers(index + 1 - jobGroup.nextJob.load(std::memory_order_relaxed));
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
        m_IdleSemaphore.Signal();
    }
}

int JobScheduler::ClaimJob(JobGroup& group)
{
    int next = group.nextJob.load(std::memory_order_acquire);
    while (next < group.jobCount.load(std::memory_order_acquire))
    {
        if (group.nextJob.compare_exchange_weak(next, next + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            return next;
    }
    return -1;
}

void JobScheduler::RunJob(JobGroup& group, int job)
{
    const JobInfo& info = group.jobs[job];
    const int32_t result = info.function(info.userData);
    if (info.resultSlot != nullptr)
        *info.resultSlot = result;
    // Releases the result to whoever sees the counter reach 0.
    if (group.activeCount.fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
        group.semaphore.Signal();
}

bool JobScheduler::PickJob(int& currentGroup, int& job)
{
    // Fast path: keep working on the active group without the lock while it has jobs.
    if (currentGroup != -1 && currentGroup == m_ActiveGroup.load(std::memory_order_relaxed))
    {
        job = ClaimJob(m_Groups[currentGroup]);
        if (job >= 0)
            return true;
    }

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
        job = ClaimJob(m_Groups[index]);
        if (job >= 0)
        {
            ++m_Groups[index].attachedWorkers;
            m_ActiveGroup.store(index, std::memory_order_relaxed);
            currentGroup = index;
            m_Lock.Signal();
            return true;
        }
    }

    m_Lock.Signal();
    return false;
}

int JobScheduler::WorkerLoop(void* data)
{
    JobScheduler& scheduler = *static_cast<JobScheduler*>(data);
    int currentGroup = -1;
    while (!scheduler.m_Quit.load(std::memory_order_acquire))
    {
        int job = -1;
        if (scheduler.PickJob(currentGroup, job))
        {
            scheduler.RunJob(scheduler.m_Groups[currentGroup], job);
            continue;
        }

        scheduler.m_IdleCount.fetch_add(1, std::memory_order_seq_cst);
        // A worker that cannot sleep stops instead of spinning: the waiting threads run the jobs
        // it would have taken.
        if (!scheduler.m_IdleSemaphore.WaitForSignal())
            break;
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
    const int remaining = jobGroup.activeCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    assert(remaining >= 0 && "WaitForGroup on a group that was not begun");
    if (remaining != 0)
    {
        m_ActiveGroup.store(group, std::memory_order_relaxed);
        for (int job = ClaimJob(jobGroup); job >= 0; job = ClaimJob(jobGroup))
            RunJob(jobGroup, job);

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

JobScheduler* GetJobScheduler()
{
    return g_JobScheduler;
}

void DestroyJobScheduler()
{
    delete g_JobScheduler;
    g_JobScheduler = nullptr;
}
