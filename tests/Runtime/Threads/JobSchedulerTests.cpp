#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/JobSchedulerLocal.h"

#include "Platform/Linux/SystemInfo.h"
#include "Runtime/Threads/Thread.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SemaphoreFaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <memory>
#include <random>
#include <thread>
#include <vector>

struct JobSchedulerTestAccess
{
    static const JobScheduler::JobGroup& Group(const JobScheduler& scheduler, int index) { return scheduler.m_Groups[index]; }
    static const Thread& Worker(const JobScheduler& scheduler, int index) { return scheduler.m_Workers[index]; }
    static const PosixSemaphore& IdleSemaphore(const JobScheduler& scheduler) { return scheduler.m_IdleSemaphore.GetPlatformSemaphore(); }
    static int IdleCount(const JobScheduler& scheduler) { return scheduler.m_IdleCount.load(); }
    // Workers asleep in the kernel (past their spin), waiting for the idle semaphore's post.
    static int KernelSleepers(const JobScheduler& scheduler) { return -scheduler.m_SleepCount.load(); }
    // Makes it look as if worker `worker` had claimed jobs [first, end) of the group and not
    // started them: the group's unclaimed jobs begin at end.
    static void ClaimForWorker(JobScheduler& scheduler, int group, int worker, int first, int end)
    {
        JobScheduler::JobGroup& jobGroup = scheduler.m_Groups[group];
        jobGroup.nextJob.store(end);
        jobGroup.ranges[worker].range.store(JobScheduler::ClaimedRange::Pack(first, end));
    }
    static void Unclaim(JobScheduler& scheduler, int group, int worker)
    {
        JobScheduler::JobGroup& jobGroup = scheduler.m_Groups[group];
        jobGroup.ranges[worker].range.store(0);
        jobGroup.nextJob.store(0);
    }
};

namespace
{
    // One record per job: how often it ran and on which thread.
    struct JobRecord
    {
        std::atomic<int> runs{0};
        int value = 0;
        std::atomic<bool> onCaller{false};
    };

    int32_t RecordJob(void* data)
    {
        JobRecord* record = static_cast<JobRecord*>(data);
        record->runs.fetch_add(1);
        if (ThreadIdentity::IsMainThread())
            record->onCaller.store(true);
        return record->value * 3 + 1;
    }

    // Runs jobCount recorded jobs through one group and checks each ran once with its result.
    void RunGroupAndCheck(JobScheduler& scheduler, int jobCount)
    {
        std::vector<JobRecord> records(jobCount);
        std::vector<int32_t> results(jobCount, -1);
        const int group = scheduler.BeginGroup(jobCount);
        ASSERT_GE(group, 0);
        for (int i = 0; i < jobCount; ++i)
        {
            records[i].value = i;
            ASSERT_TRUE(scheduler.SubmitJob(group, &RecordJob, &records[i], &results[i]));
        }
        ASSERT_TRUE(scheduler.WaitForGroup(group));
        for (int i = 0; i < jobCount; ++i)
        {
            ASSERT_EQ(1, records[i].runs.load()) << "job " << i;
            ASSERT_EQ(i * 3 + 1, results[i]) << "job " << i;
        }
    }
}

TEST(JobScheduler, WorkerCountIsOneFewerThanTheProcessorsAtMost128)
{
    struct Case
    {
        int processors;
        int workers;
    };
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {8, 7}, {129, 128}, {500, 128}, {-1, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.processors);
        EXPECT_EQ(c.workers, JobScheduler::WorkerCountForProcessors(c.processors));
    }

    CreateJobScheduler();
    ASSERT_NE(nullptr, GetJobScheduler());
    EXPECT_EQ(JobScheduler::WorkerCountForProcessors(SystemInfo::GetProcessorCount()), GetJobScheduler()->GetWorkerCount());
    EXPECT_EQ(4, GetJobScheduler()->GetGroupCount());
    DestroyJobScheduler();
    EXPECT_EQ(nullptr, GetJobScheduler());
}

TEST(JobScheduler, WorkersAreNamedMirelWorker)
{
    JobScheduler scheduler(3, 4, 2);
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ("MirelWorker", JobSchedulerTestAccess::Worker(scheduler, i).GetName());
        EXPECT_EQ(2 + i, JobSchedulerTestAccess::Worker(scheduler, i).GetProcessor());
    }
}

TEST(JobScheduler, WithoutWorkersJobsRunAtSubmission)
{
    LogCapture capture;
    JobScheduler scheduler(0, 4, -1);
    JobRecord record;
    record.value = 5;
    int32_t result = 0;

    const int group = scheduler.BeginGroup(1);
    ASSERT_GE(group, 0);
    ASSERT_TRUE(scheduler.SubmitJob(group, &RecordJob, &record, &result));
    EXPECT_EQ(1, record.runs.load()) << "ran inside SubmitJob";
    EXPECT_TRUE(record.onCaller.load());
    EXPECT_EQ(16, result);
    EXPECT_TRUE(scheduler.WaitForGroup(group));

    // The group index is not even looked at.
    EXPECT_TRUE(scheduler.SubmitJob(-1, &RecordJob, &record, nullptr));
    EXPECT_EQ(2, record.runs.load());
    EXPECT_EQ(0u, capture.Count());
}

TEST(JobScheduler, ThousandJobsOnThreeWorkersEachRunOnce)
{
    LogCapture capture;
    {
        JobScheduler scheduler(3, 4, -1);
        RunGroupAndCheck(scheduler, 1000);
        RunGroupAndCheck(scheduler, 1000);      // the group is reusable
    }
    EXPECT_EQ(0u, capture.Count()) << "no message from running or from stopping the workers";
}

TEST(JobScheduler, GroupsAreRefusedWhenAllAreInUse)
{
    for (int workers : {0, 2})
    {
        SCOPED_TRACE(workers);
        LogCapture capture;
        JobScheduler scheduler(workers, 4, -1);
        int groups[4];
        for (int& group : groups)
        {
            group = scheduler.BeginGroup(10);
            ASSERT_GE(group, 0);
        }
        EXPECT_EQ(-1, scheduler.BeginGroup(10));
        EXPECT_EQ(1u, capture.CountContaining("JobScheduler: too many job groups"));

        for (int group : groups)
            EXPECT_TRUE(scheduler.WaitForGroup(group));
        const int again = scheduler.BeginGroup(10);
        EXPECT_GE(again, 0) << "waited groups are free again";
        EXPECT_TRUE(scheduler.WaitForGroup(again));
    }
}

TEST(JobScheduler, EmptyGroupsAreWaitedForAtOnceAndFreed)
{
    JobScheduler scheduler(2, 4, -1);
    for (int round = 0; round < 3; ++round)
    {
        int groups[4];
        for (int& group : groups)
        {
            group = scheduler.BeginGroup(0);
            ASSERT_GE(group, 0) << "round " << round;
        }
        for (int group : groups)
        {
            EXPECT_TRUE(scheduler.WaitForGroup(group));
            EXPECT_EQ(-1, JobSchedulerTestAccess::Group(scheduler, group).activeCount.load());
        }
    }
}

TEST(JobScheduler, InvalidGroupIndicesAreRefused)
{
    LogCapture capture;
    JobScheduler scheduler(2, 4, -1);
    JobRecord record;
    for (int group : {4, 100, -1})
    {
        SCOPED_TRACE(group);
        EXPECT_FALSE(scheduler.SubmitJob(group, &RecordJob, &record, nullptr));
        EXPECT_FALSE(scheduler.WaitForGroup(group));
    }
    EXPECT_EQ(0, record.runs.load());
    EXPECT_EQ(6u, capture.CountContaining("Invalid job group ID"));
}

TEST(JobScheduler, JobArraysAreReservedInMultiplesOf256)
{
    struct Case
    {
        int jobs;
        size_t reserved;
    };
    const Case cases[] = {{1, 256}, {256, 256}, {257, 512}, {300, 512}, {1000, 1024}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.jobs);
        JobScheduler scheduler(1, 4, -1);
        const int group = scheduler.BeginGroup(c.jobs);
        ASSERT_GE(group, 0);
        const auto& jobs = JobSchedulerTestAccess::Group(scheduler, group).jobs;
        EXPECT_EQ(c.reserved, jobs.capacity());
        EXPECT_EQ(static_cast<size_t>(c.jobs), jobs.size());
        EXPECT_EQ(44, jobs.get_memory_label());
        EXPECT_TRUE(scheduler.WaitForGroup(group));
    }
}

namespace
{
    // A job that takes a couple of microseconds: long enough that workers follow the submitter,
    // claim from each other and take over the backs of each other's ranges.
    int32_t SlowRecordJob(void* data)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(2);
        while (std::chrono::steady_clock::now() < end)
        {
        }
        return RecordJob(data);
    }
}

TEST(JobScheduler, GroupsFromSeveralThreadsAgainstAnOracle)
{
    // Two threads begin, fill and wait for groups of random sizes at the same time; every job
    // must run exactly once and leave its result. Tiny jobs stay with their submitter and waiter
    // once measured; slow ones are spread over the workers.
    for (JobScheduler::JobFunction function : {&RecordJob, &SlowRecordJob})
    {
    SCOPED_TRACE(function == &RecordJob ? "tiny jobs" : "slow jobs");
    JobScheduler scheduler(3, 4, -1);
    auto producer = [&](unsigned seed) {
        std::mt19937 random(seed);
        for (int round = 0; round < 40; ++round)
        {
            const int count = static_cast<int>(random() % 200);
            std::vector<JobRecord> records(count);
            std::vector<int32_t> results(count, -1);
            int group;
            while ((group = scheduler.BeginGroup(count)) < 0)
                std::this_thread::yield();     // at most two groups are in use: not reached
            for (int i = 0; i < count; ++i)
            {
                records[i].value = i + round;
                ASSERT_TRUE(scheduler.SubmitJob(group, function, &records[i], &results[i]));
            }
            ASSERT_TRUE(scheduler.WaitForGroup(group));
            for (int i = 0; i < count; ++i)
            {
                ASSERT_EQ(1, records[i].runs.load());
                ASSERT_EQ((i + round) * 3 + 1, results[i]);
            }
        }
    };
    LogCapture capture;
    std::thread other(producer, 2u);
    producer(1u);
    other.join();
    EXPECT_EQ(0u, capture.Count());
    }
}

namespace
{
    struct BlockingJob
    {
        std::atomic<bool> started{false};
        std::atomic<bool> released{false};
        std::atomic<bool> finished{false};
    };

    int32_t RunBlockingJob(void* data)
    {
        BlockingJob* job = static_cast<BlockingJob*>(data);
        job->started.store(true);
        job->started.notify_all();
        job->released.wait(false);
        job->finished.store(true);
        return 0;
    }
}

TEST(JobScheduler, FailedGroupWaitReturnsFailureAfterTheJobsFinished)
{
    LogCapture capture;
    JobScheduler scheduler(2, 4, -1);
    BlockingJob job;
    const int group = scheduler.BeginGroup(1);
    ASSERT_GE(group, 0);
    ASSERT_TRUE(scheduler.SubmitJob(group, &RunBlockingJob, &job, nullptr));
    job.started.wait(false);       // a worker holds the job

    bool waited = true;
    {
        SemaphoreFaults faults({kPosixSemaphoreWait, EINVAL, &JobSchedulerTestAccess::Group(scheduler, group).semaphore.GetPlatformSemaphore()});
        // The job ends only once the waiter's wait has failed.
        faults.OnFault([&] {
            job.released.store(true);
            job.released.notify_all();
        });
        waited = scheduler.WaitForGroup(group);
        EXPECT_EQ(1, faults.Injected());
    }
    EXPECT_FALSE(waited);
    EXPECT_TRUE(job.finished.load()) << "WaitForGroup returned while a job of the group was still running";
    EXPECT_EQ(1u, capture.CountContaining("Failed to wait on a semaphore (errno:22)\n"));

    // The group stays out of use: three groups are left.
    int groups[3];
    for (int& other : groups)
        ASSERT_GE(other = scheduler.BeginGroup(1), 0);
    EXPECT_EQ(-1, scheduler.BeginGroup(1));
    for (int other : groups)
        EXPECT_TRUE(scheduler.WaitForGroup(other));
}

TEST(JobScheduler, WorkerThatCannotSleepStopsAndTheWaiterRunsTheJobs)
{
    LogCapture capture;
    SemaphoreFaults faults({kPosixSemaphoreWait, EINVAL, nullptr, true});
    JobScheduler scheduler(1, 4, -1);
    // The worker finds no work, fails to go to sleep and stops.
    while (capture.CountContaining("Failed to wait on a semaphore") == 0)
        std::this_thread::yield();

    RunGroupAndCheck(scheduler, 100);
    EXPECT_EQ(1u, capture.CountContaining("Failed to wait on a semaphore (errno:22)\n")) << "the worker must not spin on its failed sleep";
}

namespace
{
    // Jobs that each wait until all of them have started: they finish only when every job of
    // the group runs at the same time, on the workers and the waiter.
    struct Rendezvous
    {
        int expected = 0;
        std::chrono::seconds patience{20};
        std::atomic<int> arrived{0};
        std::atomic<int> metEveryone{0};
    };

    int32_t MeetEveryone(void* data)
    {
        Rendezvous* rendezvous = static_cast<Rendezvous*>(data);
        rendezvous->arrived.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + rendezvous->patience;
        while (rendezvous->arrived.load() < rendezvous->expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (rendezvous->arrived.load() >= rendezvous->expected)
            rendezvous->metEveryone.fetch_add(1);
        return 0;
    }

    int32_t NothingToDo(void*) { return 0; }

    // One group of `threads` rendezvous jobs, run and waited for: how many of them met every
    // other (-1 when the group could not be begun, filled or waited for).
    int MeetInOneGroup(JobScheduler& scheduler, int threads, std::chrono::seconds patience = std::chrono::seconds(20))
    {
        Rendezvous rendezvous;
        rendezvous.expected = threads;
        rendezvous.patience = patience;
        const int group = scheduler.BeginGroup(threads);
        if (group < 0)
            return -1;
        for (int i = 0; i < threads; ++i)
            if (!scheduler.SubmitJob(group, &MeetEveryone, &rendezvous, nullptr))
                return -1;
        return scheduler.WaitForGroup(group) ? rendezvous.metEveryone.load() : -1;
    }
}

TEST(JobScheduler, FewJobsSpreadOverEveryWorker)
{
    // As many jobs as workers plus the waiter, far fewer than a claim's worth: every worker must
    // be woken for them, also while a worker is still polling the group run just before (which
    // sits on another group than the new one).
    struct Case
    {
        int workers;
        bool afterAnotherGroup;
    };
    const Case cases[] = {{1, false}, {3, false}, {1, true}, {3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers" << (c.afterAnotherGroup ? ", right after another group" : ""));
        JobScheduler scheduler(c.workers, 4, -1);
        for (int round = 0; round < 3; ++round)
        {
            if (c.afterAnotherGroup)
            {
                const int warm = scheduler.BeginGroup(200);
                ASSERT_GE(warm, 0);
                for (int i = 0; i < 200; ++i)
                    ASSERT_TRUE(scheduler.SubmitJob(warm, &NothingToDo, nullptr, nullptr));
                ASSERT_TRUE(scheduler.WaitForGroup(warm));
            }
            EXPECT_EQ(c.workers + 1, MeetInOneGroup(scheduler, c.workers + 1)) << "round " << round;
        }
    }
}

TEST(JobScheduler, AFailedWakeUpLeavesNoWakeUpCountedAsOnItsWay)
{
    // The post that should wake a worker asleep in the kernel (past its spin) fails once. The
    // sleeper stays asleep, so it must
    // still count as one, and nothing may wait for the wake-up: later groups must still get a
    // worker woken for them (a rendezvous of the waiter and one worker).
    LogCapture capture;
    JobScheduler scheduler(2, 4, -1);
    while (JobSchedulerTestAccess::IdleCount(scheduler) != 2 || JobSchedulerTestAccess::KernelSleepers(scheduler) != 2)
        std::this_thread::yield();
    {
        SemaphoreFaults faults({kPosixSemaphoreSignal, EINVAL, &JobSchedulerTestAccess::IdleSemaphore(scheduler), false, 1});
        const int group = scheduler.BeginGroup(1);
        ASSERT_GE(group, 0);
        ASSERT_TRUE(scheduler.SubmitJob(group, &NothingToDo, nullptr, nullptr));
        ASSERT_TRUE(scheduler.WaitForGroup(group));
        EXPECT_EQ(1, faults.Injected());
    }
    EXPECT_EQ(1u, capture.CountContaining("Failed to post to a semaphore (errno:22)\n"));

    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(2, MeetInOneGroup(scheduler, 2, std::chrono::seconds(10))) << "round " << round << ": no worker was woken";
    }
}

TEST(JobScheduler, TheWaiterTakesOverJobsAStalledWorkerClaimed)
{
    // The only worker is held by a job of another group, as a worker that lost its processor
    // would be, right after it claimed every job of a second group. Waiting for the second group
    // must run those jobs on the waiter, each once, instead of waiting for the worker.
    struct Case
    {
        int jobs;
        int claimed;    // how many of them the stalled worker holds (the first ones)
    };
    const Case cases[] = {{1, 1}, {10, 10}, {100, 37}, {1000, 1000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.claimed << " of " << c.jobs << " jobs claimed");
        JobScheduler scheduler(1, 4, -1);
        BlockingJob blocker;
        const int held = scheduler.BeginGroup(1);
        ASSERT_GE(held, 0);
        ASSERT_TRUE(scheduler.SubmitJob(held, &RunBlockingJob, &blocker, nullptr));
        blocker.started.wait(false);

        std::vector<JobRecord> records(c.jobs);
        std::vector<int32_t> results(c.jobs, -1);
        const int group = scheduler.BeginGroup(c.jobs);
        ASSERT_GE(group, 0);
        for (int i = 0; i < c.jobs; ++i)
        {
            records[i].value = i;
            ASSERT_TRUE(scheduler.SubmitJob(group, &RecordJob, &records[i], &results[i]));
        }
        JobSchedulerTestAccess::ClaimForWorker(scheduler, group, 0, 0, c.claimed);

        // Waited for on another thread, so that a waiter stuck on the worker can be let go.
        std::atomic<bool> waited{false};
        std::thread waiter([&] {
            EXPECT_TRUE(scheduler.WaitForGroup(group));
            waited.store(true);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!waited.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(waited.load()) << "the waiter waited for jobs the stalled worker had not started";
        if (!waited.load())
            JobSchedulerTestAccess::Unclaim(scheduler, group, 0);     // the worker runs them once released
        blocker.released.store(true);
        blocker.released.notify_all();
        waiter.join();
        ASSERT_TRUE(scheduler.WaitForGroup(held));

        for (int i = 0; i < c.jobs; ++i)
        {
            ASSERT_EQ(1, records[i].runs.load()) << "job " << i;
            ASSERT_EQ(i * 3 + 1, results[i]) << "job " << i;
        }
    }
}

TEST(JobScheduler, GroupsAfterAnyPauseGetEveryWorker)
{
    // Groups of a rendezvous of every worker and the waiter, the next one begun after a pause:
    // none (the workers still looking for jobs), short (spinning for a wake-up), and long (asleep
    // in the kernel). Every worker must be woken each time, whichever way it waits.
    struct Case
    {
        int workers;
        std::chrono::microseconds pause;
    };
    const Case cases[] = {{1, std::chrono::microseconds(0)},  {3, std::chrono::microseconds(0)},  {3, std::chrono::microseconds(20)},
                          {3, std::chrono::microseconds(150)}, {3, std::chrono::microseconds(400)}, {3, std::chrono::microseconds(3000)},
                          {6, std::chrono::microseconds(50)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.pause.count() << " us between groups");
        JobScheduler scheduler(c.workers, 4, -1);
        for (int round = 0; round < 20; ++round)
        {
            ASSERT_EQ(c.workers + 1, MeetInOneGroup(scheduler, c.workers + 1)) << "round " << round;
            const auto until = std::chrono::steady_clock::now() + c.pause;
            while (std::chrono::steady_clock::now() < until)
                ;
        }
    }
}

namespace
{
    // The first job to run on a worker waits until every other job of the group has run, as a
    // worker that lost its processor in a long job would hold them up.
    struct HeldWorker
    {
        int jobs = 0;
        std::atomic<bool> holding{false};
        std::atomic<int> finished{0};
        std::atomic<bool> gaveUp{false};
        std::vector<JobRecord>* records = nullptr;
    };

    struct HeldWorkerJob
    {
        HeldWorker* held;
        JobRecord* record;
    };

    int32_t RunHeldWorkerJob(void* data)
    {
        HeldWorkerJob& job = *static_cast<HeldWorkerJob*>(data);
        HeldWorker& held = *job.held;
        bool expected = false;
        if (!ThreadIdentity::IsMainThread() && held.holding.compare_exchange_strong(expected, true))
        {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (held.finished.load() < held.jobs - 1 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            held.gaveUp.store(held.finished.load() < held.jobs - 1);
        }
        // A few microseconds each: jobs worth a worker (tiny ones are left to the waiter).
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(3);
        while (std::chrono::steady_clock::now() < until)
            ;
        RecordJob(job.record);
        held.finished.fetch_add(1);
        return 0;
    }
}

TEST(JobScheduler, AWorkerHeldInALongJobHoldsUpNoOtherJob)
{
    // The worker's first job of the group lasts until every other job has run: the jobs it has
    // claimed behind that one must all go to the waiter, which only takes jobs not yet started.
    bool heldSomewhere = false;
    for (const int jobs : {2, 20, 200, 2000})
    {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        JobScheduler scheduler(1, 4, -1);
        HeldWorker held;
        held.jobs = jobs;
        std::vector<JobRecord> records(jobs);
        std::vector<HeldWorkerJob> data(jobs);
        const int group = scheduler.BeginGroup(jobs);
        ASSERT_GE(group, 0);
        for (int i = 0; i < jobs; ++i)
        {
            data[i] = HeldWorkerJob{&held, &records[i]};
            ASSERT_TRUE(scheduler.SubmitJob(group, &RunHeldWorkerJob, &data[i], nullptr));
        }
        ASSERT_TRUE(scheduler.WaitForGroup(group));
        EXPECT_FALSE(held.gaveUp.load()) << "jobs claimed behind the held one waited for it";
        heldSomewhere = heldSomewhere || held.holding.load();
        for (int i = 0; i < jobs; ++i)
            ASSERT_EQ(1, records[i].runs.load()) << "job " << i;
    }
    // Which jobs the worker gets is up to the scheduler, but of 2,000 jobs of a few microseconds
    // it gets some.
    EXPECT_TRUE(heldSomewhere) << "the worker ran no job: nothing was tested";
}

namespace
{
    struct IndexRendezvous
    {
        Rendezvous rendezvous;
        std::atomic<int> seen[8];   // by index + 1: how many jobs saw it
    };

    int32_t RecordWorkerIndex(void* data)
    {
        IndexRendezvous& meeting = *static_cast<IndexRendezvous*>(data);
        const int index = JobScheduler::GetCurrentWorkerIndex();
        if (index >= -1 && index < 7)
            meeting.seen[index + 1].fetch_add(1);
        MeetEveryone(&meeting.rendezvous);
        return 0;
    }
}

TEST(JobScheduler, EachWorkerKnowsItsIndexAndOtherThreadsHaveNone)
{
    // A rendezvous of every worker and the waiter: each of those threads runs one of the jobs at
    // the same time, so the indices seen must be -1 (the waiter) and every worker's once.
    EXPECT_EQ(-1, JobScheduler::GetCurrentWorkerIndex());
    for (const int workers : {1, 3, 6})
    {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        JobScheduler scheduler(workers, 4, -1);
        IndexRendezvous meeting;
        for (std::atomic<int>& seen : meeting.seen)
            seen.store(0);
        meeting.rendezvous.expected = workers + 1;
        const int group = scheduler.BeginGroup(workers + 1);
        ASSERT_GE(group, 0);
        for (int i = 0; i <= workers; ++i)
            ASSERT_TRUE(scheduler.SubmitJob(group, &RecordWorkerIndex, &meeting, nullptr));
        ASSERT_TRUE(scheduler.WaitForGroup(group));
        ASSERT_EQ(workers + 1, meeting.rendezvous.metEveryone.load());
        for (int index = -1; index < workers; ++index)
            EXPECT_EQ(1, meeting.seen[index + 1].load()) << "index " << index;
        for (int index = workers; index < 7; ++index)
            EXPECT_EQ(0, meeting.seen[index + 1].load()) << "index " << index;
    }
}
