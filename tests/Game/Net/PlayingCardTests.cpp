// Playing cards and the card rules (PlayingCard, CardRules, C#): the glide step by step with its
// carried sixteenths and phases, value to rank and suit, the hit test's edges, the combination
// kinds of sorted cards and which combination may be played on which. Probe AreaProbe.
#include "tests/Game/GameTestModule.h"

#include <gtest/gtest.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace
{
MonoClass* CardProbe() { return ProbeClass("AreaProbe"); }

std::string CardText(MonoObject* value)
{
    if (!value)
        return "";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

MonoArray* CardArray(const std::vector<int>& values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

std::string Glide(int value, int x, int y, int tx, int ty, int steps)
{
    return CardText(CallStatic(CardProbe(), "Glide", {&value, &x, &y, &tx, &ty, &steps}));
}

bool Unbox(MonoObject* value) { return *static_cast<bool*>(mono_object_unbox(value)); }

std::string Cards(const std::vector<int>& values)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return "[" + text + "]";
}

class PlayingCardTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureGameTestRuntime(); }
};
}

// Each step moves a quarter of what remains, carrying sixteenths; the phases 3, 1, 2 by the
// distance left against the start distance; 0 on the snap, -1 once there.
TEST_F(PlayingCardTest, TheGlideMovesAQuarterOfTheRestAndSnapsAtTheEnd)
{
    const struct
    {
        const char* name;
        int x, y, tx, ty, steps;
        const char* expected;
    } cases[] = {
        {"100 left of the target: 25 with remainder 0", 0, 0, 100, 0, 1, "3 at 25,0 rem 0/0"},
        // 75 left: 300 sixteenths, 18 and 12 carried; then 57 + 12/16 ... until 3 are left
        {"then on to the snap", 0, 0, 100, 0, 14,
         "3 at 25,0 rem 0/0 ; 1 at 43,0 rem 12/0 ; 1 at 58,0 rem 0/0 ; 1 at 68,0 rem 8/0 ; 1 at 76,0 rem 8/0 ; 2 at 82,0 rem 8/0 ; "
         "2 at 87,0 rem 0/0 ; 2 at 90,0 rem 4/0 ; 2 at 92,0 rem 12/0 ; 2 at 94,0 rem 12/0 ; 2 at 96,0 rem 4/0 ; 2 at 97,0 rem 4/0 ; "
         "0 at 100,0 rem 4/0 ; -1 at 100,0 rem 4/0"},
        {"3 and 2 away snaps and returns 0", 0, 0, 3, 2, 2, "0 at 3,2 rem 0/0 ; -1 at 3,2 rem 0/0"},
        {"3 and -3 away snaps too: the halves truncate towards zero", 0, 0, 3, -3, 1, "0 at 3,-3 rem 0/0"},
        {"4 away does not snap", 0, 0, 4, 0, 1, "3 at 1,0 rem 0/0"},
        {"at the target: -1", 5, 5, 5, 5, 1, "-1 at 5,5 rem 0/0"},
        {"upwards and left", 100, 100, 0, 20, 1, "3 at 75,80 rem 0/0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Glide(0, c.x, c.y, c.tx, c.ty, c.steps), c.expected);
    }
}

// A negative step: -20 sixteenths from a remainder of 0 moves -2 and keeps 12 (floor division).
TEST_F(PlayingCardTest, ANegativeStepFloorsAndKeepsAPositiveRemainder)
{
    const struct
    {
        int x, tx, remainder;
        const char* expected;
    } cases[] = {
        {5, 0, 0, "moved -2 rem 12"},
        {5, 0, 4, "moved -1 rem 0"},
        {0, 5, 12, "moved 2 rem 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        int x = c.x, tx = c.tx, remainder = c.remainder;
        EXPECT_EQ(CardText(CallStatic(CardProbe(), "StepWithRemainder", {&x, &tx, &remainder})), c.expected);
    }
}

// Value = rank x 4 + suit; suits 2 and 3 are high; the alternative frame table; CopyFrom keeps
// the copy's position.
TEST_F(PlayingCardTest, TheValueGivesRankSuitAndFrame)
{
    const struct
    {
        int value;
        bool alternative;
        const char* expected;
    } cases[] = {
        {51, false, "rank 12 suit 3 high 1 row 12 x 9"},
        {8, false, "rank 2 suit 0 high 0 row 2 x 9"},
        {6, false, "rank 1 suit 2 high 1 row 1 x 9"},
        {8, true, "rank 2 suit 0 high 0 row 4 x 9"},
        {48, true, "rank 12 suit 0 high 0 row 1 x 9"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        int value = c.value;
        bool alternative = c.alternative;
        EXPECT_EQ(CardText(CallStatic(CardProbe(), "Card", {&value, &alternative})), c.expected);
    }
}

// Within half the card size (integer halves) of the position, edges included.
TEST_F(PlayingCardTest, TheHitTestIncludesTheEdgesOfTheHalvedSize)
{
    const struct
    {
        int w, h, px, py;
        bool hit;
    } cases[] = {
        {40, 56, 80, 128, true},  {40, 56, 120, 72, true},  {40, 56, 120, 128, true}, {40, 56, 79, 100, false},
        {40, 56, 121, 100, false}, {40, 56, 100, 71, false}, {40, 56, 100, 129, false}, {41, 57, 120, 128, true},
        {41, 57, 121, 129, false}, {41, 57, 100, 72, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " at " + std::to_string(c.px) + "," + std::to_string(c.py));
        int x = 100, y = 100, w = c.w, h = c.h, px = c.px, py = c.py;
        EXPECT_EQ(Unbox(CallStatic(CardProbe(), "Hit", {&x, &y, &w, &h, &px, &py})), c.hit);
    }
}

// Sorting, then the kinds in their order.
TEST_F(PlayingCardTest, SortedCardsAreClassifiedAsTheirCombination)
{
    const struct
    {
        std::vector<int> cards;
        const char* expected;
    } cases[] = {
        {{45, 44}, "sorted 44 45 kind 2"},
        {{44, 48}, "sorted 44 48 kind -1"},
        {{8, 0, 4}, "sorted 0 4 8 kind 1"},
        {{40, 44, 48}, "sorted 40 44 48 kind -1"},
        {{0, 1, 4, 5}, "sorted 0 1 4 5 kind 7"},
        {{44, 45, 48, 49}, "sorted 44 45 48 49 kind -1"},
        {{49, 48, 45, 44, 41, 40}, "sorted 40 41 44 45 48 49 kind 4"},
        {{0, 1, 4, 5, 8, 9, 12, 13}, "sorted 0 1 4 5 8 9 12 13 kind 5"},
        {{50}, "sorted 50 kind 0"},
        {{9, 10, 11}, "sorted 9 10 11 kind 3"},
        {{20, 21, 22, 23}, "sorted 20 21 22 23 kind 6"},
        {{0, 4, 8, 12}, "sorted 0 4 8 12 kind 1"},
        {{0, 4, 9}, "sorted 0 4 9 kind 1"},
        {{0, 4, 12}, "sorted 0 4 12 kind -1"},
        {{0, 1, 8, 9}, "sorted 0 1 8 9 kind -1"},
        {{0, 1, 4}, "sorted 0 1 4 kind -1"},
        {{}, "sorted kind -1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Cards(c.cards));
        EXPECT_EQ(CardText(CallStatic(CardProbe(), "Classify", {CardArray(c.cards)})), c.expected);
    }
}

// Which combination may be played on which.
TEST_F(PlayingCardTest, OnlyAHigherCombinationOfTheSameKindOrTheTwoExceptionsBeatTheTable)
{
    const struct
    {
        std::vector<int> played, table;
        bool beats;
    } cases[] = {
        // a single 48 (rank 12): four of a kind and the higher singles beat it
        {{0, 1, 2, 3}, {48}, true},
        {{44, 45, 46, 47}, {48}, true},
        {{49}, {48}, true},
        {{50}, {48}, true},
        {{51}, {48}, true},
        {{47}, {48}, false},
        {{44, 45}, {48}, false},
        {{0, 4, 8}, {48}, false},
        {{0, 1, 4, 5, 8, 9, 12, 13}, {48}, false},
        // a single below rank 12 is not beaten by four of a kind
        {{0, 1, 2, 3}, {44}, false},
        // runs of different lengths never beat each other
        {{4, 8, 12, 16}, {0, 4, 8}, false},
        {{4, 8, 12}, {0, 4, 8, 12}, false},
        {{4, 8, 13}, {4, 8, 12}, true},
        {{4, 8, 12}, {4, 8, 12}, false},
        // pairs: the higher card; four consecutive pairs beat a pair of rank 12
        {{44, 47}, {44, 46}, true},
        {{44, 45}, {44, 46}, false},
        {{0, 1, 4, 5, 8, 9, 12, 13}, {48, 49}, true},
        {{0, 1, 4, 5, 8, 9, 12, 13}, {44, 45}, false},
        {{0, 1, 2, 3}, {48, 49}, false},
        {{1, 2, 3}, {0, 1, 2}, true},
        {{4, 5, 8, 9, 12, 13}, {0, 1, 4, 5, 8, 9}, true},
        {{0, 1, 4, 5, 8, 9}, {0, 1, 4, 5, 8, 10}, false},
        {{4, 5, 8, 9, 12, 13, 16, 17}, {0, 1, 4, 5, 8, 9, 12, 13}, true},
        {{4, 5, 6, 7}, {0, 1, 2, 3}, true},
        {{4, 5, 8, 9}, {0, 1, 4, 5}, true},
        {{0, 1, 4, 6}, {0, 1, 4, 5}, true},
        // an empty table takes any combination, never cards that make none
        {{44, 48}, {}, false},
        {{44}, {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Cards(c.played) + " on " + Cards(c.table));
        EXPECT_EQ(Unbox(CallStatic(CardProbe(), "Beats", {CardArray(c.played), CardArray(c.table)})), c.beats);
    }
}
