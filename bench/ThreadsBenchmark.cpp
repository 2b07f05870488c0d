// Job scheduler throughput: 100,000 empty jobs in one group (begin, submit all, wait), on 1, 2
// and 4 workers, against the same jobs run inline (a scheduler without workers runs each job
// inside SubmitJob) and against plain calls. Prints the median nanoseconds per job of 21 runs.
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace
{
    constexpr int kJobs = 100000;
    constexpr int kRuns = 21;

    int32_t EmptyJob(void*) { return 0; }

    template<class Work>
    double MedianNanosecondsPerJob(Work work)
    {
        work();     // warm-up: threads awake, job arrays reserved, pages touched
        std::vector<double> samples;
        for (int run = 0; run < kRuns; ++run)
        {
            const auto start = std::chrono::steady_clock::now();
            work();
            const auto end = std::chrono::steady_clock::now();
            samples.push_back(std::chrono::duration<double, std::nano>(end - start).count() / kJobs);
        }
        std::nth_element(samples.begin(), samples.begin() + kRuns / 2, samples.end());
        return samples[kRuns / 2];
    }

    double RunGroups(JobScheduler& scheduler)
    {
        return MedianNanosecondsPerJob([&] {
            const int group = scheduler.BeginGroup(kJobs);
            for (int i = 0; i < kJobs; ++i)
                scheduler.SubmitJob(group, &EmptyJob, nullptr, nullptr);
            scheduler.WaitForGroup(group);
        });
    }
}

int main()
{
    std::printf("JobScheduler: %d empty jobs in one group, median of %d runs\n", kJobs, kRuns);

    JobScheduler::JobFunction volatile function = &EmptyJob;
    const double plain = MedianNanosecondsPerJob([&] {
        for (int i = 0; i < kJobs; ++i)
            function(nullptr);
    });
    std::printf("  %-22s %8.2f ns/job\n", "plain calls", plain);

    double inlineCost = 0.0;
    {
        JobScheduler scheduler(0, JobScheduler::kDefaultGroupCount, -1);
        inlineCost = RunGroups(scheduler);
    }
    std::printf("  %-22s %8.2f ns/job\n", "inline (no workers)", inlineCost);

    double fourWorkers = 0.0;
    double oneWorker = 0.0;
    for (int workers : {1, 2, 4})
    {
        JobScheduler scheduler(workers, JobScheduler::kDefaultGroupCount, -1);
        const double cost = RunGroups(scheduler);
        if (workers == 4)
            fourWorkers = cost;
        if (workers == 1)
            oneWorker = cost;
        char label[32];
        std::snprintf(label, sizeof(label), "%d worker%s", workers, workers == 1 ? "" : "s");
        std::printf("  %-22s %8.2f ns/job  (%.1fx inline)\n", label, cost, cost / inlineCost);
    }

    std::printf("goal: under 100 ns/job with 4 workers: %s (%.2f ns/job)\n", fourWorkers < 100.0 ? "met" : "NOT met", fourWorkers);
    std::printf("goal: 4 workers not slower than 1: %s (%.2fx the cost of 1 worker)\n", fourWorkers <= oneWorker ? "met" : "NOT met",
                fourWorkers / oneWorker);
    return 0;
}
