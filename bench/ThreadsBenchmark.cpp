// Job scheduler throughput: 100,000 empty jobs in one group (begin, submit all, wait), on 1, 2
// and 4 workers, against the same jobs run inline (a scheduler without workers runs each job
// inside SubmitJob) and against plain calls. The schedulers exist side by side and are measured
// in turn, round after round, so that a busy moment of the machine hits them alike; between two
// measurements the previous scheduler's workers are given time to fall asleep. Prints the
// median nanoseconds per job of 21 rounds.
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    constexpr int kJobs = 100000;
    constexpr int kRounds = 21;

    int32_t EmptyJob(void*) { return 0; }

    template<class Work>
    double NanosecondsPerJob(Work& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        return std::chrono::duration<double, std::nano>(end - start).count() / kJobs;
    }

    double Median(std::vector<double> samples)
    {
        std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
        return samples[samples.size() / 2];
    }

    void RunGroup(JobScheduler& scheduler)
    {
        const int group = scheduler.BeginGroup(kJobs);
        for (int i = 0; i < kJobs; ++i)
            scheduler.SubmitJob(group, &EmptyJob, nullptr, nullptr);
        scheduler.WaitForGroup(group);
    }
}

int main()
{
    std::printf("JobScheduler: %d empty jobs in one group, median of %d rounds\n", kJobs, kRounds);

    JobScheduler::JobFunction volatile function = &EmptyJob;
    auto plainCalls = [&] {
        for (int i = 0; i < kJobs; ++i)
            function(nullptr);
    };

    const int workerCounts[] = {0, 1, 2, 4};
    constexpr int kConfigs = sizeof(workerCounts) / sizeof(workerCounts[0]);
    std::vector<std::unique_ptr<JobScheduler>> schedulers;
    for (int workers : workerCounts)
        schedulers.push_back(std::make_unique<JobScheduler>(workers, JobScheduler::kDefaultGroupCount, -1));
    for (auto& scheduler : schedulers)
        RunGroup(*scheduler);     // warm-up: threads started, job arrays reserved, pages touched

    std::vector<double> plain;
    std::vector<std::vector<double>> samples(kConfigs);
    for (int round = 0; round < kRounds; ++round)
    {
        plain.push_back(NanosecondsPerJob(plainCalls));
        // A different configuration goes first in each round.
        for (int i = 0; i < kConfigs; ++i)
        {
            const int config = (round + i) % kConfigs;
            auto work = [&] { RunGroup(*schedulers[config]); };
            samples[config].push_back(NanosecondsPerJob(work));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::printf("  %-22s %8.2f ns/job\n", "plain calls", Median(plain));
    const double inlineCost = Median(samples[0]);
    std::printf("  %-22s %8.2f ns/job\n", "inline (no workers)", inlineCost);
    double oneWorker = 0.0;
    double fourWorkers = 0.0;
    for (int config = 1; config < kConfigs; ++config)
    {
        const int workers = workerCounts[config];
        const double cost = Median(samples[config]);
        if (workers == 1)
            oneWorker = cost;
        if (workers == 4)
            fourWorkers = cost;
        char label[32];
        std::snprintf(label, sizeof(label), "%d worker%s", workers, workers == 1 ? "" : "s");
        std::printf("  %-22s %8.2f ns/job  (%.1fx inline)\n", label, cost, cost / inlineCost);
    }

    std::printf("goal: under 100 ns/job with 4 workers: %s (%.2f ns/job)\n", fourWorkers < 100.0 ? "met" : "NOT met", fourWorkers);
    std::printf("goal: 4 workers not slower than 1: %s (%.2fx the cost of 1 worker)\n", fourWorkers <= oneWorker ? "met" : "NOT met",
                fourWorkers / oneWorker);
    return 0;
}
