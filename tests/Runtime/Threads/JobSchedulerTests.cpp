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

TEST(JobScheduler, GroupsFromSeveralThreadsAgainstAnOracle)
{
    // Two threads begin, fill and wait for groups of random sizes at the same time; every job
    // must run exactly once and leave its result.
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
                ASSERT_TRUE(scheduler.SubmitJob(group, &RecordJob, &records[i], &results[i]));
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
        std::atomic<int> arrived{0};
        std::atomic<int> metEveryone{0};
    };

    int32_t MeetEveryone(void* data)
    {
        Rendezvous* rendezvous = static_cast<Rendezvous*>(data);
        rendezvous->arrived.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (rendezvous->arrived.load() < rendezvous->expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (rendezvous->arrived.load() >= rendezvous->expected)
            rendezvous->metEveryone.fetch_add(1);
        return 0;
    }

    int32_t NothingToDo(void*) { return 0; }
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
            Rendezvous rendezvous;
            rendezvous.expected = c.workers + 1;
            const int group = scheduler.BeginGroup(rendezvous.expected);
            ASSERT_GE(group, 0);
            for (int i = 0; i < rendezvous.expected; ++i)
                ASSERT_TRUE(scheduler.SubmitJob(group, &MeetEveryone, &rendezvous, nullptr));
            ASSERT_TRUE(scheduler.WaitForGroup(group));
            EXPECT_EQ(rendezvous.expected, rendezvous.metEveryone.load()) << "round " << round;
        }
    }
}
