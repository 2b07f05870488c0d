// Job scheduler throughput: jobs in one group (begin, submit all, wait), on 1, 2 and 4 workers,
// against the same jobs run inline (a scheduler without workers runs each job inside SubmitJob)
// and against plain calls. The schedulers exist side by side and are measured in turn, round
// after round, so that a busy moment of the machine hits them alike; between two measurements
// the previous scheduler's workers are given time to fall asleep. Prints medians of 21 rounds.
//
// Empty jobs: 100,000 a group; the per-job cost of every worker count.
//
// 4 workers against 1: for jobs of several sizes (empty, and about 20, 60, 250 and 1,000 ns of
// arithmetic each), the 1-worker and 4-worker schedulers run the same jobs into the same group
// index back to back in every round, in alternating order, and each round gives one ratio of the
// two costs (a slow phase of the machine then slows both sides of a pair). Printed per size: the
// median ratio and the interval between the 6th and 16th of the 21 sorted ratios, which holds the
// true median with 97% confidence (order statistics; nothing assumed about the noise). A control
// pair of two 1-worker schedulers, measured the same way on empty jobs, shows how far from 1.0
// two identical sides land in this process (each scheduler's job records lie in memory of their
// own, whose placement differs from process to process by a few percent). "Slower" means that
// the whole interval lies above 1.0 and above the control's interval too.
//
// Those pairs count workers, and the waiting thread runs the group's jobs too: "1 worker" is two
// threads running jobs, "4 workers" five.
//
// The goal for jobs of about 1 us counts the threads that run the jobs instead: 4 threads at
// least 2.5x faster than 1 (the median ratio at most 0.4). The 4 threads are 3 workers and the
// waiter, which runs jobs while it waits; the 1 thread is a scheduler without workers, whose
// SubmitJob runs each job at once on the submitting thread (no worker, no waiting, no claiming:
// the cheapest one thread can do). A control pair of two identical 3-worker schedulers on the
// same jobs shows the noise of the parallel side. Decided and printed through bench/SideBySide.h.
// It means something only with 4 processors free for those threads: `--cpus LIST` (e.g. `--cpus
// 8-11` or `--cpus 8,9,10,11`) pins the process, its workers included, to those processors, and
// the figures say where they ran.
//
// Measured 2026-12-20, three runs in a row, each pinned to the 4 processors that were idle the
// second before (load average 4, 15-minute 36): 4 threads / 1 thread on ~1 us jobs 0.357x
// [0.349x-0.367x], 0.371x [0.356x-0.376x], 0.370x [0.362x-0.376x]; control 0.980x, 0.986x,
// 0.968x. Before the scheduler's changes that day the workers barely helped on those jobs: a
// one-job run on a worker (what a thief had left it) marked the group's jobs as quick, which
// stopped the workers' stealing and wake-ups, and a sleeping worker was woken only after the
// waiter's first run of some thousand jobs, or one worker after another at tens of microseconds
// to a millisecond each.
#include "Runtime/Threads/JobScheduler.h"
#include "bench/SideBySide.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int kEmptyJobs = 100000;
    constexpr int kRounds = 21;
    // 1-based ranks of the sorted per-round ratios that bound the median with 97.3% confidence
    // for 21 rounds: P(Binomial(21, 1/2) <= 5) = 0.0133 on each side.
    constexpr int kLowRank = 6, kHighRank = 16;
    static_assert(kRounds == 21, "the confidence ranks are for 21 rounds");

    int32_t EmptyJob(void*) { return 0; }

    // A chain of dependent multiply-adds, as many as the user data says; nothing shared is
    // written, so jobs on different workers do not touch each other's lines.
    int32_t ArithmeticJob(void* userData)
    {
        const uint32_t steps = *static_cast<const uint32_t*>(userData);
        uint64_t x = steps;
        for (uint32_t i = 0; i < steps; ++i)
        {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            asm volatile("" : "+r"(x));
        }
        return static_cast<int32_t>(x);
    }

    double Nanoseconds(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end)
    {
        return std::chrono::duration<double, std::nano>(end - start).count();
    }

    double Median(std::vector<double> samples)
    {
        std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
        return samples[samples.size() / 2];
    }

    struct JobSize
    {
        const char* name;
        double targetNanoseconds;   // 0: the empty job
        int jobs;
        // Calibrated steps of the arithmetic job, read by every job: on a line of its own, which
        // nothing writes while jobs run (on the submitter's stack it would share a line with
        // what the submitter writes, and each job on a worker would fetch the line anew).
        struct alignas(64) Steps
        {
            uint32_t value = 0;
        };
        Steps* steps;
    };

    // Returns the group index used, so that the comparison can check both sides used the same.
    int RunGroup(JobScheduler& scheduler, const JobSize& size)
    {
        const int group = scheduler.BeginGroup(size.jobs);
        JobScheduler::JobFunction function = size.targetNanoseconds > 0 ? &ArithmeticJob : &EmptyJob;
        void* userData = &size.steps->value;
        for (int i = 0; i < size.jobs; ++i)
            scheduler.SubmitJob(group, function, userData, nullptr);
        scheduler.WaitForGroup(group);
        return group;
    }

    // Steps of ArithmeticJob that take about the target time on this thread.
    uint32_t CalibrateSteps(double targetNanoseconds)
    {
        uint32_t steps = 1u << 16;
        std::vector<double> samples;
        for (int i = 0; i < 9; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            ArithmeticJob(&steps);
            samples.push_back(Nanoseconds(start, std::chrono::steady_clock::now()) / steps);
        }
        const double perStep = Median(samples);
        return std::max<uint32_t>(1, static_cast<uint32_t>(targetNanoseconds / perStep + 0.5));
    }

    struct PairResult
    {
        std::vector<double> first, second, ratios;     // ratio: second / first, per round
        bool sameGroup = true;

        double Rank(int rank) const
        {
            std::vector<double> sorted = ratios;
            std::sort(sorted.begin(), sorted.end());
            return sorted[rank - 1];
        }

        // The rounds as SideBySide's result: the path is the second side, the baseline the first.
        SideBySide::Result Summary() const
        {
            SideBySide::Result result;
            result.path = second;
            result.baseline = first;
            result.ratios = ratios;
            result.Summarise();
            return result;
        }
    };

    // Parses "a-b" and "a,b,c" (and mixtures) into a processor set; false on anything else.
    bool ParseProcessors(const std::string& list, cpu_set_t& set, std::vector<int>& processors)
    {
        CPU_ZERO(&set);
        size_t at = 0;
        while (at < list.size())
        {
            size_t end = list.find(',', at);
            if (end == std::string::npos)
                end = list.size();
            const std::string item = list.substr(at, end - at);
            char* rest = nullptr;
            const long first = std::strtol(item.c_str(), &rest, 10);
            long last = first;
            if (rest == item.c_str())
                return false;
            if (*rest == '-')
            {
                const char* from = rest + 1;
                last = std::strtol(from, &rest, 10);
                if (rest == from)
                    return false;
            }
            if (*rest != '\0' || first < 0 || last < first || last >= CPU_SETSIZE)
                return false;
            for (long processor = first; processor <= last; ++processor)
            {
                CPU_SET(static_cast<int>(processor), &set);
                processors.push_back(static_cast<int>(processor));
            }
            at = end + 1;
        }
        return !processors.empty();
    }
}

int main(int argc, char** argv)
{
    std::string pinning = "not pinned (the figures hold for 4 free processors only if the machine had them)";
    if (argc == 3 && std::string(argv[1]) == "--cpus")
    {
        cpu_set_t set;
        std::vector<int> processors;
        if (!ParseProcessors(argv[2], set, processors))
        {
            std::fprintf(stderr, "--cpus takes a list such as 8-11 or 8,9,10,11\n");
            return 2;
        }
        if (sched_setaffinity(0, sizeof(set), &set) != 0)
        {
            std::perror("sched_setaffinity");
            return 1;
        }
        pinning = "pinned to processors " + std::string(argv[2]);
    }
    else if (argc != 1)
    {
        std::fprintf(stderr, "usage: %s [--cpus LIST]\n", argv[0]);
        return 2;
    }
    std::printf("JobScheduler: jobs in one group, median of %d rounds; %s\n", kRounds, pinning.c_str());

    static JobSize::Steps steps[5];
    JobSize sizes[] = {
        {"empty", 0, kEmptyJobs, &steps[0]}, {"~20 ns", 20, 50000, &steps[1]}, {"~60 ns", 60, 30000, &steps[2]},
        {"~250 ns", 250, 10000, &steps[3]}, {"~1 us", 1000, 4000, &steps[4]},
    };
    constexpr int kSizes = sizeof(sizes) / sizeof(sizes[0]);
    static_assert(kSizes == sizeof(steps) / sizeof(steps[0]));
    for (JobSize& size : sizes)
        if (size.targetNanoseconds > 0)
            size.steps->value = CalibrateSteps(size.targetNanoseconds);

    JobScheduler::JobFunction volatile function = &EmptyJob;
    auto plainCalls = [&] {
        for (int i = 0; i < kEmptyJobs; ++i)
            function(nullptr);
    };

    // Schedulers: inline, 1, 2, 4 workers, a second 1-worker one for the control pair, and two
    // 3-worker ones (4 threads with the waiter) for the goal and its control.
    const int workerCounts[] = {0, 1, 2, 4, 1, 3, 3};
    constexpr int kConfigs = sizeof(workerCounts) / sizeof(workerCounts[0]);
    constexpr int kInline = 0, kOneWorker = 1, kTwoWorkers = 2, kFourWorkers = 3, kOtherOneWorker = 4, kThreeWorkers = 5,
                  kOtherThreeWorkers = 6;
    std::vector<std::unique_ptr<JobScheduler>> schedulers;
    for (int workers : workerCounts)
        schedulers.push_back(std::make_unique<JobScheduler>(workers, JobScheduler::kDefaultGroupCount, -1));
    for (auto& scheduler : schedulers)
        for (const JobSize& size : sizes)
            RunGroup(*scheduler, size);     // warm-up: threads started, job arrays reserved, pages touched

    auto measure = [&](int config, const JobSize& size, int* group) {
        const auto start = std::chrono::steady_clock::now();
        *group = RunGroup(*schedulers[config], size);
        const double cost = Nanoseconds(start, std::chrono::steady_clock::now()) / size.jobs;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return cost;
    };
    auto measurePair = [&](int round, int firstConfig, int secondConfig, const JobSize& size, PairResult& result) {
        const bool inOrder = round % 2 == 0;
        int groupA = -1, groupB = -1;
        const double a = measure(inOrder ? firstConfig : secondConfig, size, &groupA);
        const double b = measure(inOrder ? secondConfig : firstConfig, size, &groupB);
        const double first = inOrder ? a : b;
        const double second = inOrder ? b : a;
        result.first.push_back(first);
        result.second.push_back(second);
        result.ratios.push_back(second / first);
        result.sameGroup = result.sameGroup && groupA == groupB;
    };

    std::vector<double> plain;
    std::vector<std::vector<double>> emptyCosts(kConfigs);
    std::vector<PairResult> fourToOne(kSizes);
    std::vector<std::vector<double>> inlineCosts(kSizes);
    PairResult control;
    // The goal: 4 threads (3 workers and the waiter) against 1 (inline), on ~1 us jobs; and two
    // identical 4-thread schedulers on the same jobs.
    PairResult fourThreadsToOne, goalControl;
    const JobSize& goalSize = sizes[kSizes - 1];
    const int kSlots = 5 + 2 * kSizes;
    for (int round = 0; round < kRounds; ++round)
    {
        {
            const auto start = std::chrono::steady_clock::now();
            plainCalls();
            plain.push_back(Nanoseconds(start, std::chrono::steady_clock::now()) / kEmptyJobs);
        }
        // The slots in a different order each round: inline and 2 workers on empty jobs, the
        // control pair, and one 1-vs-4 pair per job size.
        for (int slot = 0; slot < kSlots; ++slot)
        {
            int group = -1;
            const int which = (round + slot) % kSlots;
            if (which == 0)
                emptyCosts[kInline].push_back(measure(kInline, sizes[0], &group));
            else if (which == 1)
                emptyCosts[kTwoWorkers].push_back(measure(kTwoWorkers, sizes[0], &group));
            else if (which == 2)
                measurePair(round, kOneWorker, kOtherOneWorker, sizes[0], control);
            else if (which == 3 + 2 * kSizes)
                measurePair(round, kInline, kThreeWorkers, goalSize, fourThreadsToOne);
            else if (which == 4 + 2 * kSizes)
                measurePair(round, kThreeWorkers, kOtherThreeWorkers, goalSize, goalControl);
            else if (which >= 3 + kSizes)
                inlineCosts[which - 3 - kSizes].push_back(measure(kInline, sizes[which - 3 - kSizes], &group));
            else
            {
                const int size = which - 3;
                measurePair(round, kOneWorker, kFourWorkers, sizes[size], fourToOne[size]);
                if (size == 0)
                {
                    emptyCosts[kOneWorker].push_back(fourToOne[0].first.back());
                    emptyCosts[kFourWorkers].push_back(fourToOne[0].second.back());
                }
            }
        }
    }

    if (std::getenv("MIREL_BENCH_ROUNDS") != nullptr)
        for (int size = 0; size < kSizes; ++size)
        {
            std::printf("  rounds, %s jobs, 4 workers / 1 worker:", sizes[size].name);
            for (double v : fourToOne[size].ratios)
                std::printf(" %.2f", v);
            std::printf("\n");
        }

    std::printf("Empty jobs (%d a group):\n", kEmptyJobs);
    std::printf("  %-22s %8.2f ns/job\n", "plain calls", Median(plain));
    const double inlineCost = Median(emptyCosts[kInline]);
    std::printf("  %-22s %8.2f ns/job\n", "inline (no workers)", inlineCost);
    for (int config : {kOneWorker, kTwoWorkers, kFourWorkers})
    {
        const int workers = workerCounts[config];
        const double cost = Median(emptyCosts[config]);
        char label[32];
        std::snprintf(label, sizeof(label), "%d worker%s", workers, workers == 1 ? "" : "s");
        std::printf("  %-22s %8.2f ns/job  (%.2fx inline)\n", label, cost, cost / inlineCost);
    }

    std::printf("4 workers / 1 worker (the waiter runs jobs too: 5 threads against 2), per round (median [97%% interval of the "
                "median]):\n");
    const double controlHigh = control.Rank(kHighRank);
    bool notSlower = true;
    for (int size = 0; size < kSizes; ++size)
    {
        const PairResult& result = fourToOne[size];
        const double low = result.Rank(kLowRank), high = result.Rank(kHighRank);
        const bool slower = low > 1.0 && low > controlHigh;
        notSlower = notSlower && !slower;
        std::printf("  %-8s jobs (%6d): inline %8.2f, 1 worker %8.2f, 4 workers %8.2f ns/job; ratio %.2fx [%.2fx-%.2fx]%s%s\n",
                    sizes[size].name, sizes[size].jobs, Median(inlineCosts[size]), Median(result.first), Median(result.second),
                    Median(result.ratios), low, high,
                    slower ? " SLOWER" : "", result.sameGroup ? "" : " [the pair used different group indices]");
    }
    std::printf("  control, 1 worker / another 1 worker, empty jobs: ratio %.2fx [%.2fx-%.2fx]\n", Median(control.ratios),
                control.Rank(kLowRank), control.Rank(kHighRank));

    using SideBySide::Goal;
    std::printf("Threads running the jobs, ~1 us jobs (%d a group): 4 = 3 workers and the waiter; 1 = no worker, each job run in "
                "SubmitJob by the submitting thread; %s:\n",
                goalSize.jobs, pinning.c_str());
    const bool fourFaster = SideBySide::Print("  ~1 us jobs, 4 threads against 1", fourThreadsToOne.Summary(), Goal::kAtMost, 0.4,
                                              "4 threads", "1 thread", "ns/job");
    SideBySide::Print("  control, 4 threads against another 4 threads, ~1 us jobs", goalControl.Summary(), Goal::kNone, 0.0, "one", "other",
                      "ns/job");
    SideBySide::Print("~1 us jobs, 4 workers against 1 (5 threads against 2)", fourToOne[kSizes - 1].Summary(), Goal::kNone, 0.0, "4 workers",
                      "1 worker", "ns/job");
    SideBySide::Print("control, 1 worker against another 1 worker, empty jobs", control.Summary(), Goal::kNone, 0.0, "one", "other",
                      "ns/job");


    const double fourWorkers = Median(emptyCosts[kFourWorkers]);
    std::printf("goal: under 100 ns/job with 4 workers: %s (%.2f ns/job)\n", fourWorkers < 100.0 ? "met" : "NOT met", fourWorkers);
    std::printf("goal: 4 workers not slower than 1 for any job size: %s (empty jobs %.2fx, median of the rounds' ratios; "
                "slower = beyond 1.0 and beyond the control)\n",
                notSlower ? "met" : "NOT met", Median(fourToOne[0].ratios));
    std::printf("goal: 4 threads (3 workers and the waiter) at least 2.5x faster than 1 on ~1 us jobs (ratio <= 0.4), %s: %s\n",
                pinning.c_str(), fourFaster ? "met" : "NOT met");
    return 0;
}
