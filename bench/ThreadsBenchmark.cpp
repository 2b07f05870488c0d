// Job scheduler throughput: 100,000 empty jobs in one group (begin, submit all, wait), on 1, 2
// and 4 workers, against the same jobs run inline (a scheduler without workers runs each job
// inside SubmitJob) and against plain calls. The schedulers exist side by side and are measured
// in turn, round after round, so that a busy moment of the machine hits them alike; between two
// measurements the previous scheduler's workers are given time to fall asleep. Prints the
// median nanoseconds per job of 21 rounds.
//
// The 1-worker and 4-worker schedulers, whose costs the second goal compares, run the same job
// count into the same group index back to back in every round, in alternating order; the goal
// is judged on the median of the rounds' ratios, each taken between two measurements made a few
// milliseconds apart (a slow phase of the machine then slows both sides of a pair).
#include "Runtime/Threads/JobScheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

    // Returns the group index used, so that the comparison can check both sides used the same.
    int RunGroup(JobScheduler& scheduler)
    {
        const int group = scheduler.BeginGroup(kJobs);
        for (int i = 0; i < kJobs; ++i)
            scheduler.SubmitJob(group, &EmptyJob, nullptr, nullptr);
        scheduler.WaitForGroup(group);
        return group;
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
    constexpr int kOneWorker = 1;
    constexpr int kFourWorkers = 3;
    std::vector<std::unique_ptr<JobScheduler>> schedulers;
    for (int workers : workerCounts)
        schedulers.push_back(std::make_unique<JobScheduler>(workers, JobScheduler::kDefaultGroupCount, -1));
    for (auto& scheduler : schedulers)
        RunGroup(*scheduler);     // warm-up: threads started, job arrays reserved, pages touched

    std::vector<double> plain;
    std::vector<std::vector<double>> samples(kConfigs);
    std::vector<double> fourToOne;      // per round: 4 workers' cost / 1 worker's, measured back to back
    bool sameGroup = true;
    auto measure = [&](int config) {
        int group = -1;
        auto work = [&] { group = RunGroup(*schedulers[config]); };
        const double cost = NanosecondsPerJob(work);
        samples[config].push_back(cost);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return std::make_pair(cost, group);
    };
    for (int round = 0; round < kRounds; ++round)
    {
        plain.push_back(NanosecondsPerJob(plainCalls));
        // Three slots in a different order each round: inline, 2 workers, and the 1-vs-4 pair,
        // whose two sides swap places every round.
        for (int slot = 0; slot < 3; ++slot)
        {
            switch ((round + slot) % 3)
            {
                case 0: measure(0); break;
                case 1: measure(2); break;
                default:
                {
                    const bool oneFirst = round % 2 == 0;
                    const auto first = measure(oneFirst ? kOneWorker : kFourWorkers);
                    const auto second = measure(oneFirst ? kFourWorkers : kOneWorker);
                    const double one = oneFirst ? first.first : second.first;
                    const double four = oneFirst ? second.first : first.first;
                    sameGroup = sameGroup && first.second == second.second;
                    fourToOne.push_back(four / one);
                    break;
                }
            }
        }
    }

    if (std::getenv("MIREL_BENCH_ROUNDS") != nullptr)
        for (int config = 0; config < kConfigs; ++config)
        {
            std::printf("  rounds, %d workers:", workerCounts[config]);
            for (double v : samples[config])
                std::printf(" %.1f", v);
            std::printf("\n");
        }
    std::printf("  %-22s %8.2f ns/job\n", "plain calls", Median(plain));
    const double inlineCost = Median(samples[0]);
    std::printf("  %-22s %8.2f ns/job\n", "inline (no workers)", inlineCost);
    for (int config = 1; config < kConfigs; ++config)
    {
        const int workers = workerCounts[config];
        const double cost = Median(samples[config]);
        char label[32];
        std::snprintf(label, sizeof(label), "%d worker%s", workers, workers == 1 ? "" : "s");
        std::printf("  %-22s %8.2f ns/job  (%.2fx inline)\n", label, cost, cost / inlineCost);
    }
    const double fourWorkers = Median(samples[kFourWorkers]);
    const double ratio = Median(fourToOne);
    const auto [lowest, highest] = std::minmax_element(fourToOne.begin(), fourToOne.end());
    std::printf("  4 workers / 1 worker, per round: median %.2fx (%.2fx-%.2fx over %zu rounds)%s\n", ratio, *lowest, *highest,
                fourToOne.size(), sameGroup ? "" : " [the pair used different group indices]");

    std::printf("goal: under 100 ns/job with 4 workers: %s (%.2f ns/job)\n", fourWorkers < 100.0 ? "met" : "NOT met", fourWorkers);
    std::printf("goal: 4 workers not slower than 1: %s (%.2fx the cost of 1 worker, median of the rounds' ratios)\n",
                ratio <= 1.0 ? "met" : "NOT met", ratio);
    return 0;
}
