#pragma once
// A path and its baseline measured side by side in one process: in rounds, each round measuring
// both sides back to back in alternating order (path first in even rounds, baseline first in odd
// ones), so that a slow phase of a loaded machine slows both sides of the rounds it covers and a
// side's place in the round favours neither. Each round gives one ratio path / baseline; the
// figure is the median of those ratios, with the interval between two order statistics of the
// sorted ratios that holds the true median with at least 97% confidence whatever the noise's
// shape (a binomial bound; nothing assumed about the distribution). The verdict is printed
// against the goal: met or not in the median, and whether the whole interval agrees. A goal on
// the difference of the two sides (a start-up within so many milliseconds of its floor) is
// decided the same way on the rounds' differences, and a goal on a count a side gives per round
// (page faults a frame) on the median of its rounds' values. More than two sides, or several
// figures per measurement (CPU and real time, CPU and page faults), go through MeasureSides and
// Compare: the same rounds, every pair and figure compared round by round.
//
// A side is a callable returning its cost for one measurement, in any unit both sides share
// (wall or CPU time, per operation or per batch): SideBySide measures nothing itself, so a
// benchmark picks the clock its goal is about. The timing helpers below are the usual ones.
//
// MIREL_BENCH_ROUNDS set in the environment prints every round's ratio.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace SideBySide
{
inline double WallNanoseconds()
{
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double ThreadCPUNanoseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

inline double ProcessCPUNanoseconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The wall time of one call of work, in nanoseconds.
template <typename Work>
double TimeWall(Work&& work)
{
    const double start = WallNanoseconds();
    work();
    return WallNanoseconds() - start;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The 1-based rank k of the sorted sample whose k-th and (n + 1 - k)-th values bound the median
// with confidence at least 1 - 2 * P(Binomial(n, 1/2) <= k - 1), the largest k keeping each tail
// at or below 1.5% (21 rounds: 6 and 16, 97.3%). 1 for fewer than 10 rounds (the extremes).
inline int ConfidenceRank(int rounds)
{
    int rank = 1;
    double tail = 0.0;   // P(X <= rank - 1)
    double term = std::pow(0.5, rounds);   // P(X = rank - 1)
    for (int k = 0; k < rounds; ++k)
    {
        tail += term;
        if (tail > 0.015)
            break;
        rank = k + 1;
        term = term * static_cast<double>(rounds - k) / static_cast<double>(k + 1);
    }
    return std::max(1, std::min(rank, (rounds + 1) / 2));
}

// The median of values and the order statistics that bound it (see ConfidenceRank).
struct Interval
{
    double median = 0.0, low = 0.0, high = 0.0;

    static Interval Of(const std::vector<double>& values)
    {
        Interval interval;
        if (values.empty())
            return interval;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const int rank = ConfidenceRank(static_cast<int>(sorted.size()));
        interval.median = Median(sorted);
        interval.low = sorted[rank - 1];
        interval.high = sorted[sorted.size() - rank];
        return interval;
    }
};

struct Result
{
    std::vector<double> path, baseline, ratios;   // per round, in round order
    double median = 0.0, low = 0.0, high = 0.0;   // of the ratios
    double pathMedian = 0.0, baselineMedian = 0.0;
    Interval difference;                          // of the rounds' differences path - baseline

    void Summarise()
    {
        const Interval ratio = Interval::Of(ratios);
        median = ratio.median;
        low = ratio.low;
        high = ratio.high;
        pathMedian = Median(path);
        baselineMedian = Median(baseline);
        std::vector<double> differences;
        for (size_t i = 0; i < path.size() && i < baseline.size(); ++i)
            differences.push_back(path[i] - baseline[i]);
        difference = Interval::Of(differences);
    }
};

// Several sides measured in the same rounds, each measurement giving one or more figures (a CPU
// time and a page-fault count of one run, say). A round measures every side once, back to back;
// the orders of the rounds go through the rotations of the sides and their reversals in turn
// (two sides: path first in even rounds, baseline first in odd ones), so that every side stands
// in every place and after every other side alike.
using Figures = std::vector<double>;

// The sides' order in a round: the distinct orders among the rotations of 0 .. sides - 1, each
// followed by its reversal, taken in turn.
inline std::vector<int> Order(int round, int sides)
{
    std::vector<std::vector<int>> orders;
    for (int rotation = 0; rotation < sides; ++rotation)
    {
        std::vector<int> order;
        for (int i = 0; i < sides; ++i)
            order.push_back((rotation + i) % sides);
        std::vector<int> reversed(order.rbegin(), order.rend());
        for (const std::vector<int>* candidate : {&order, &reversed})
            if (std::find(orders.begin(), orders.end(), *candidate) == orders.end())
                orders.push_back(*candidate);
    }
    return orders.empty() ? std::vector<int>() : orders[static_cast<size_t>(round) % orders.size()];
}

// Every side's figures, per side and per round.
struct Rounds
{
    std::vector<std::vector<Figures>> sides;

    // One figure of a side, in round order.
    std::vector<double> Of(size_t side, size_t figure = 0) const
    {
        std::vector<double> values;
        for (const Figures& figures : sides[side])
            values.push_back(figure < figures.size() ? figures[figure] : 0.0);
        return values;
    }
};

// Runs the rounds. between, when given, runs after every measurement, outside the timing (for
// resetting state or letting the other side's threads fall asleep).
inline Rounds MeasureSides(int rounds, const std::vector<std::function<Figures()>>& sides, const std::function<void()>& between = nullptr)
{
    Rounds result;
    result.sides.resize(sides.size());
    for (int round = 0; round < rounds; ++round)
        for (int side : Order(round, static_cast<int>(sides.size())))
        {
            result.sides[static_cast<size_t>(side)].push_back(sides[static_cast<size_t>(side)]());
            if (between)
                between();
        }
    return result;
}

// One side against another on one figure of the rounds: the per-round ratios (0 where the
// baseline's figure is not positive) and their summary.
inline Result Compare(const Rounds& rounds, size_t path, size_t baseline, size_t figure = 0)
{
    Result result;
    result.path = rounds.Of(path, figure);
    result.baseline = rounds.Of(baseline, figure);
    for (size_t i = 0; i < result.path.size() && i < result.baseline.size(); ++i)
        result.ratios.push_back(result.baseline[i] > 0.0 ? result.path[i] / result.baseline[i] : 0.0);
    result.Summarise();
    return result;
}

// A path and its baseline, one figure each.
inline Result Measure(int rounds, const std::function<double()>& path, const std::function<double()>& baseline,
                      const std::function<void()>& between = nullptr)
{
    return Compare(MeasureSides(rounds, {[&] { return Figures{path()}; }, [&] { return Figures{baseline()}; }}, between), 0, 1);
}

enum class Goal
{
    kAtMost,    // the ratio path / baseline at most the goal (a path bounded by its floor)
    kAtLeast,   // at least the goal (a speed-up)
    kNone,      // printed for information
};

// Prints one line: the two sides' medians (with the unit given), the median ratio with its
// interval and the verdict; returns whether the median meets the goal (true for kNone).
inline bool Print(const char* what, const Result& result, Goal goal, double target, const char* pathLabel, const char* baselineLabel,
                  const char* unit, double unitScale = 1.0)
{
    if (std::getenv("MIREL_BENCH_ROUNDS") != nullptr)
    {
        std::printf("  rounds, %s:", what);
        for (double ratio : result.ratios)
            std::printf(" %.3f", ratio);
        std::printf("\n");
    }
    const bool met = goal == Goal::kAtMost ? result.median <= target : goal == Goal::kAtLeast ? result.median >= target : true;
    const bool intervalAgrees = goal == Goal::kAtMost ? (met ? result.high <= target : result.low > target)
                                                      : (met ? result.low >= target : result.high < target);
    std::printf("%s: %s %.2f %s, %s %.2f %s; ratio %.3fx [%.3fx-%.3fx] over %zu rounds", what, pathLabel, result.pathMedian / unitScale,
                unit, baselineLabel, result.baselineMedian / unitScale, unit, result.median, result.low, result.high, result.ratios.size());
    if (goal == Goal::kNone)
        std::printf("\n");
    else
        std::printf("; goal %s %.2fx: %s%s\n", goal == Goal::kAtMost ? "<=" : ">=", target, met ? "met" : "NOT met",
                    intervalAgrees ? "" : " (the interval straddles the goal)");
    return met;
}

// A goal on a count a side gives per round (page faults a frame, say): the median of the rounds'
// values with its interval, at most target (a negative target prints no goal); returns whether
// the median meets it.
inline bool PrintCount(const char* what, const std::vector<double>& values, double target, const char* unit)
{
    const Interval count = Interval::Of(values);
    const bool met = target < 0.0 || count.median <= target;
    const bool intervalAgrees = met ? count.high <= target : count.low > target;
    std::printf("%s: %.2f %s [%.2f-%.2f] over %zu rounds", what, count.median, unit, count.low, count.high, values.size());
    if (target < 0.0)
        std::printf("\n");
    else
        std::printf("; goal <= %.2f %s: %s%s\n", target, unit, met ? "met" : "NOT met", intervalAgrees ? "" : " (the interval straddles the goal)");
    return met;
}

// The same for a goal on the difference path - baseline (at most target, in the unit given; a
// negative target prints no goal): the median of the rounds' differences with its interval.
inline bool PrintDifference(const char* what, const Result& result, double target, const char* pathLabel, const char* baselineLabel,
                            const char* unit, double unitScale = 1.0)
{
    const Interval& d = result.difference;
    const bool met = target < 0.0 || d.median <= target * unitScale;
    const bool intervalAgrees = met ? d.high <= target * unitScale : d.low > target * unitScale;
    std::printf("%s: %s %.2f %s, %s %.2f %s; difference %.2f %s [%.2f-%.2f] over %zu rounds", what, pathLabel, result.pathMedian / unitScale,
                unit, baselineLabel, result.baselineMedian / unitScale, unit, d.median / unitScale, unit, d.low / unitScale,
                d.high / unitScale, result.ratios.size());
    if (target < 0.0)
        std::printf("\n");
    else
        std::printf("; goal <= %.2f %s: %s%s\n", target, unit, met ? "met" : "NOT met", intervalAgrees ? "" : " (the interval straddles the goal)");
    return met;
}
}
