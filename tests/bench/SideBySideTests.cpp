/*
 * Checks the harness that runs several callables in changing order and compares their figures
 * round by round. Order decides who goes when, MeasureSides and Measure run the callables in that
 * sequence and file each figure under its side and round, and Compare divides two sides' figures
 * from the same round. The summaries rest on medians, so a single outlying round moves them
 * little. The callables here return fixed numbers and log their calls, so no expected value
 * depends on a clock.
 */
#include "bench/SideBySide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct OrderCase
{
    int round, sides;
    std::vector<int> order;
};

TEST(SideBySideTest, RoundsTakeRotationsAndTheirReversalsInTurn)
{
    // An even round r starts at side r / 2 and wraps round, and the odd round after it runs that
    // list backwards: with 3 sides round 2 is 1 2 0 and round 3 is 0 2 1. Two sides simply
    // alternate.
    const OrderCase cases[] = {
        {0, 1, {0}},          {1, 1, {0}},          {0, 2, {0, 1}},       {1, 2, {1, 0}},       {2, 2, {0, 1}},
        {7, 2, {1, 0}},       {0, 3, {0, 1, 2}},    {1, 3, {2, 1, 0}},    {2, 3, {1, 2, 0}},    {3, 3, {0, 2, 1}},
        {4, 3, {2, 0, 1}},    {5, 3, {1, 0, 2}},    {6, 3, {0, 1, 2}},    {1, 4, {3, 2, 1, 0}}, {2, 4, {1, 2, 3, 0}},
    };
    for (const OrderCase& c : cases)
        EXPECT_EQ(SideBySide::Order(c.round, c.sides), c.order) << "round " << c.round << " of " << c.sides << " sides";
}

TEST(SideBySideTest, EverySideStandsInEveryPlaceAlikeOverACycle)
{
    for (int sides = 2; sides <= 5; ++sides)
    {
        // 3 sides have 3 rotations and 3 reversals, so in 6 rounds a side takes each place 6 / 3 =
        // 2 times.
        const int cycle = sides == 2 ? 2 : 2 * sides;
        std::vector<std::vector<int>> places(sides, std::vector<int>(sides, 0));
        for (int round = 0; round < cycle; ++round)
        {
            const std::vector<int> order = SideBySide::Order(round, sides);
            ASSERT_EQ(order.size(), static_cast<size_t>(sides));
            for (int place = 0; place < sides; ++place)
                ++places[order[place]][place];
        }
        for (int side = 0; side < sides; ++side)
            for (int place = 0; place < sides; ++place)
                EXPECT_EQ(places[side][place], cycle / sides) << "side " << side << " in place " << place << " of " << sides;
    }
}

TEST(SideBySideTest, MeasureSidesRunsEachSideOnceARoundInOrderWithBetweenAfterEach)
{
    std::string log;
    int calls[3] = {};
    std::vector<std::function<SideBySide::Figures()>> sides;
    // side is captured by value because the lambdas run after the loop variable is gone; log and
    // calls are shared.
    for (int side = 0; side < 3; ++side)
        sides.push_back([&, side] {
            log += static_cast<char>('a' + side);
            ++calls[side];
            return SideBySide::Figures{10.0 * side + calls[side], -1.0 * calls[side]};
        });
    const SideBySide::Rounds rounds = SideBySide::MeasureSides(3, sides, [&] { log += '.'; });
    EXPECT_EQ(log, "a.b.c.c.b.a.b.c.a.");
    ASSERT_EQ(rounds.sides.size(), 3u);
    // Filed by side and round, whatever the place in the round: b's calls give 10 + 1, 10 + 2 and
    // 10 + 3.
    EXPECT_EQ(rounds.Of(1), (std::vector<double>{11, 12, 13}));
    EXPECT_EQ(rounds.Of(2, 1), (std::vector<double>{-1, -2, -3}));
    EXPECT_EQ(rounds.Of(0, 5), (std::vector<double>{0, 0, 0})) << "a figure a side does not give reads as 0";
}

TEST(SideBySideTest, MeasureTimesThePathFirstInEvenRoundsAndPairsRatiosByRound)
{
    std::string log;
    int round = 0;
    const std::vector<double> path = {4, 9, 2, 0, 6}, baseline = {2, 3, 2, 1, 0};
    int p = 0, b = 0;
    const SideBySide::Result result = SideBySide::Measure(
        5,
        [&] {
            log += 'p';
            return path[p++];
        },
        [&] {
            log += 'b';
            return baseline[b++];
        },
        [&] { ++round; });
    EXPECT_EQ(log, "pbbppbbppb");
    // Counts the calls in between, one after each side: 5 rounds of 2.
    EXPECT_EQ(round, 10);
    EXPECT_EQ(result.path, path);
    EXPECT_EQ(result.baseline, baseline);
    EXPECT_EQ(result.ratios, (std::vector<double>{2, 3, 1, 0, 0})) << "a baseline of 0 gives a ratio of 0";
    // The median of the sorted ratios 0 0 1 2 3, not the ratio of the two medians, which would be
    // 4 / 2 = 2.
    EXPECT_DOUBLE_EQ(result.median, 1.0);
    EXPECT_DOUBLE_EQ(result.pathMedian, 4.0);
    EXPECT_DOUBLE_EQ(result.baselineMedian, 2.0);
    // Path minus baseline is 2, 6, 0, -1, 6 by round, and the middle of these is 2.
    EXPECT_DOUBLE_EQ(result.difference.median, 2.0);
}

TEST(SideBySideTest, CompareDividesOneFigureOfTwoSidesRoundByRound)
{
    SideBySide::Rounds rounds;
    // Indexed by side, then round, then figure.
    rounds.sides = {{{6, 100}, {8, 200}, {9, 300}}, {{1, 1}, {1, 1}, {1, 1}}, {{3, 50}, {2, 50}, {3, 50}}};
    const SideBySide::Result cpu = SideBySide::Compare(rounds, 0, 2);
    EXPECT_EQ(cpu.ratios, (std::vector<double>{2, 4, 3}));
    EXPECT_DOUBLE_EQ(cpu.median, 3.0);
    const SideBySide::Result second = SideBySide::Compare(rounds, 0, 2, 1);
    EXPECT_EQ(second.ratios, (std::vector<double>{2, 4, 6}));
    EXPECT_DOUBLE_EQ(SideBySide::Compare(rounds, 2, 1).median, 3.0);
}

TEST(SideBySideTest, TheIntervalRankKeepsEachTailAtMostOnePointFivePercent)
{
    // With 21 rounds, 5 or fewer values fall on one given side of the true median with a chance of
    // about 1.3%, but 6 or fewer with 3.9%, hence rank 6. Few rounds still get rank 1.
    const std::pair<int, int> cases[] = {{1, 1}, {5, 1}, {7, 1}, {10, 2}, {21, 6}, {31, 10}, {41, 14}, {101, 40}};
    for (const auto& [rounds, rank] : cases)
        EXPECT_EQ(SideBySide::ConfidenceRank(rounds), rank) << rounds << " rounds";
    std::vector<double> values;
    // Filled in descending order, so the interval cannot rely on sorted input.
    for (int i = 21; i >= 1; --i)
        values.push_back(i);
    const SideBySide::Interval interval = SideBySide::Interval::Of(values);
    EXPECT_DOUBLE_EQ(interval.median, 11.0);
    // The 6th value from the bottom; the high end is the 6th from the top, 16.
    EXPECT_DOUBLE_EQ(interval.low, 6.0);
    EXPECT_DOUBLE_EQ(interval.high, 16.0);
}

TEST(SideBySideTest, ACountGoalIsDecidedOnTheMedianOfTheRounds)
{
    struct CountCase
    {
        std::vector<double> values;
        double target;
        bool met;
    };
    // A median equal to the target still meets it, and a target of -1 is met even by a median of
    // 30.
    const CountCase cases[] = {
        {{0.1, 0.2, 9.0}, 5.0, true},   {{4.0, 6.0, 7.0}, 5.0, false}, {{5.0, 5.0, 1.0}, 5.0, true},
        {{20.0, 30.0, 40.0}, -1.0, true},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(SideBySide::PrintCount("faults", c.values, c.target, "faults"), c.met) << "target " << c.target;
}
} // namespace
