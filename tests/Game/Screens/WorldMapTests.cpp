// The map's tile grid (queries and the tile-code groups) and the map record's derivation, on the
// statics of World in the player's engine (probe WorldMapProbe).
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <vector>

namespace
{
using WorldMapTest = ScreensFrameTest;

MonoClass* Probe() { return ProbeClass("WorldMapProbe"); }

std::vector<int8_t> Points(std::initializer_list<int> values) { return std::vector<int8_t>(values.begin(), values.end()); }

std::vector<int> Range(int from, int to)
{
    std::vector<int> codes;
    for (int code = from; code <= to; ++code)
        codes.push_back(code);
    return codes;
}

std::vector<int> Join(std::vector<int> a, std::initializer_list<int> b)
{
    a.insert(a.end(), b);
    return a;
}
}

// GetTileAt and GetTileIndex on a 3 x 2 map (codes 10 + index) and before the first map.
TEST_F(WorldMapTest, TileQueriesAnswerOutsideTheMapWithMinusTwoAndMinusOne)
{
    struct Case
    {
        const char* name;
        int before;
        std::vector<int8_t> point;
        std::vector<int> expected; // code, index
    };
    const Case cases[] = {
        {"inside, second row", 0, Points({30, 30}), {14, 4}},
        {"x = width x 24 on the top row", 0, Points({72, 0}), {-2, -1}},
        {"x = width x 24 on the second row", 0, Points({72, 30}), {-2, -1}},
        {"x below 0", 0, Points({-1, 0}), {-2, -1}},
        {"-24 < y < 0 reads the top row", 0, Points({30, -23}), {11, 1}},
        {"y = -1 reads the top row", 0, Points({0, -1}), {10, 0}},
        {"y = -24", 0, Points({30, -24}), {-2, -1}},
        {"y below the last row", 0, Points({0, 48}), {-2, -1}},
        {"before the first map, x = 0", 1, Points({0, 0}), {-2, -1}},
        {"before the first map, x = 100", 1, Points({100, 5}), {-2, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int before = c.before;
        EXPECT_EQ(IntArray(CallStatic(Probe(), "TileQueries", {NewSByteArray(c.point), &before})), c.expected);
    }
}

// Code 79 is walkable only while the player walks a tapped path (walk mode -5).
TEST_F(WorldMapTest, CodeSeventyNineIsWalkableOnlyInWalkModeMinusFive)
{
    EXPECT_EQ(IntArray(CallStatic(Probe(), "Walkable79", {NewSByteArray({-5, 0, 1, -4, -6})})), (std::vector<int>{1, 0, 0, 0, 0}));
}

// Every code from -125 to 127 checked against the groups' member lists.
TEST_F(WorldMapTest, TheTileCodeGroupsHaveExactlyTheirMembers)
{
    const std::vector<int> requestCells = Range(-125, -1);
    const std::vector<int> passable = Join(Join(requestCells, {}), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
        21, 24, 25, 51, 52, 53, 56, 57, 58, 59, 62, 63, 64, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77});
    const std::vector<int> target = Join(requestCells, {27, 28, 29, 54, 55, 67, 71, 78, 79, 81, 83, 84, 85, 86, 87, 89, 92, 93, 94});
    const std::vector<int> stop = Join(requestCells, {27, 28, 29, 54, 55, 71, 78, 83, 84, 85, 86, 87, 89, 93, 94});
    const std::vector<int>* expected[] = {&passable, &target, &stop};
    const char* names[] = {"IsPassableCode", "IsWalkTargetCode", "IsStopCode"};
    for (int p = 0; p < 3; ++p)
    {
        SCOPED_TRACE(names[p]);
        EXPECT_EQ(IntArray(CallStatic(Probe(), "Members", {&p})), *expected[p]);
    }
}

// The width is the record length over the height; trailing bytes are ignored. Graphic 62 is code
// 56 except on map id 62 (map number 63); plain graphics below 7 are floor, others obstacles.
TEST_F(WorldMapTest, TheRecordGivesTheWidthAndTheBaseCodes)
{
    for (int length : {200, 205})
    {
        SCOPED_TRACE(length);
        std::vector<int8_t> record(length, 0);
        int height = 8, n = 1;
        const std::vector<int> result = IntArray(CallStatic(Probe(), "Parse", {NewSByteArray(record), &height, &n}));
        ASSERT_GE(result.size(), 2u);
        EXPECT_EQ(result[0], 25);
        EXPECT_EQ(result[1], 8);
    }
    struct Case
    {
        const char* name;
        int n;
        std::vector<int> expectedCodes;
    };
    const Case cases[] = {
        {"map id 0", 1, {56, 80, 88, 80}},
        {"map id 62", 63, {88, 80, 88, 80}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int height = 1, n = c.n;
        const std::vector<int> result =
            IntArray(CallStatic(Probe(), "Parse", {NewSByteArray({62, 6, 7, 50}), &height, &n}));
        ASSERT_EQ(result.size(), 10u);
        EXPECT_EQ(std::vector<int>(result.begin() + 2, result.begin() + 6), c.expectedCodes);
    }
}

// A shape's footprint code by its kind; offsets that fall outside the grid are skipped instead of
// failing or wrapping onto the next row.
TEST_F(WorldMapTest, FootprintsStampTheirKindsCodeAndSkipCellsOutsideTheGrid)
{
    struct Case
    {
        const char* name;
        int kind, column, row;
        std::vector<int8_t> offsets;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"kind 0", 0, 1, 1, Points({0, 0, 1, 0}), {80, 80, 80, 80, 80, 88, 88, 80, 80, 80, 80, 80}},
        {"kind 1", 1, 0, 0, Points({0, 0, 0, 1}), {79, 80, 80, 80, 79, 80, 80, 80, 80, 80, 80, 80}},
        {"kind 2", 2, 2, 2, Points({0, 0}), {80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 67, 80}},
        {"past the right edge", 0, 3, 0, Points({0, 0, 1, 0}), {80, 80, 80, 88, 80, 80, 80, 80, 80, 80, 80, 80}},
        {"past the left and bottom", 1, 0, 2, Points({-1, 0, 0, 1, 0, 0}), {80, 80, 80, 80, 80, 80, 80, 80, 79, 80, 80, 80}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int kind = c.kind, column = c.column, row = c.row;
        EXPECT_EQ(IntArray(CallStatic(Probe(), "Stamp", {&kind, &column, &row, NewSByteArray(c.offsets)})), c.expected);
    }
}

namespace
{
std::vector<int> Call(const char* method, std::vector<void*> arguments)
{
    std::string raised;
    MonoObject* result = CallStatic(Probe(), method, arguments, &raised);
    EXPECT_EQ(raised, "") << method;
    return result != nullptr ? IntArray(result) : std::vector<int>{};
}
}

// Door labels and the entry point while connected: each run of graphic 133 gets its label (an
// ordinary cell between runs starts a new group), only the first starts the entry sequence and
// keeps its stop point; graphic 134 counts twice per cell, so only the map's first cell has one.
TEST_F(WorldMapTest, RunsOfTheEntryPointAndOfGraphic134AreLabelledOnce)
{
    struct Case
    {
        const char* name;
        std::vector<int8_t> row;
        std::vector<int> expected; // labels, -1000, codes, -1000, busy, stop point
    };
    const Case cases[] = {
        {"two runs of 133", Points({-123, -123, 0, -123, -123, 0, 0}),
            {24, -12, 96, -12, -1000, -1, -1, 80, -1, -1, 80, 80, -1000, 1, 12, -12}},
        {"graphic 134", Points({-122, -122, 0, -122, -122}), {24, -12, -1000, 25, 25, 80, 25, 25, -1000, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int n = 1;
        EXPECT_EQ(Call("Labels", {NewSByteArray(c.row), &n}), c.expected);
    }
}

// Arriving from map id 24 on another player's farm counts as arriving from 53 (graphic 138's
// code): the player stands above the run in the last two rows; on the own farm there is no door 24.
TEST_F(WorldMapTest, ArrivalFromTheFarmOfAnotherCountsAsMap53)
{
    const std::vector<int8_t> record = Points({0, 0, 0, -118, -118, 0, 0, 0, 0});
    struct Case
    {
        const char* name;
        int owner;
        std::vector<int> expected; // player x, y, map id
    };
    const Case cases[] = {
        {"another's farm", 99, {24, 12, 53}},
        {"own farm", 5, {-7, -7, 24}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int height = 3, previous = 24, owner = c.owner;
        EXPECT_EQ(Call("Arrival", {NewSByteArray(record), &height, &previous, &owner}), c.expected);
    }
}

// Graphic 102's edge points: the left edge, or the right one for the map's right-hand groups; on
// a map narrower than the screen both move out by half the difference.
TEST_F(WorldMapTest, EdgePointsOfGraphic102FollowTheMapsGroups)
{
    struct Case
    {
        const char* name;
        int n, screenWidth;
        std::vector<int> xs;
    };
    const Case cases[] = {
        {"map 66", 66, 100, {0, 0, 120, 0, 120}},
        {"map 62", 62, 100, {0, 120, 0, 120, 0}},
        {"other map", 1, 100, {0, 120, 0, 0, 0}},
        {"narrower than the screen", 1, 200, {-40, 160, -40, -40, -40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int cells = 5, n = c.n, screenWidth = c.screenWidth;
        std::vector<int> expected;
        for (int x : c.xs)
        {
            expected.push_back(x);
            expected.push_back(24);
        }
        EXPECT_EQ(Call("EdgePoints", {&cells, &n, &screenWidth}), expected);
    }
}

// Exit slots 72 ... 77: graphics 68 and 69 count their own groups only while the custom map's
// slots are on; 178 always gives 72 + the count of 69 so far without advancing it.
TEST_F(WorldMapTest, ExitSlotsComeFrom68And69OnlyWithSlotsAnd178WithoutAdvancing)
{
    const std::vector<int8_t> row = Points({69, -78, 69, 68, 68});
    int on = 1, off = 0;
    EXPECT_EQ(Call("Slots", {NewSByteArray(row), &on}), (std::vector<int>{72, 73, 73, 72, 73}));
    EXPECT_EQ(Call("Slots", {NewSByteArray(row), &off}), (std::vector<int>{88, 72, 88, 88, 88}));
}

// A custom map (two frames a column): floor, obstacles and kind 14 cells, which become exits
// through graphic 178 and show graphic 33; the player entering it stops walking (state 0).
TEST_F(WorldMapTest, CustomMapKind14CellsBecomeExitsThrough178)
{
    int n = 2;
    EXPECT_EQ(Call("Custom", {NewSByteArray(Points({18, 0, 18, 2, 0})), &n}),
        (std::vector<int>{72, 80, 72, 88, 80, -1000, 33, 0, 33, 2, 0, -1000, 1, -1000, 0}));
}

// The named places of the data cache on the parsed map: their points on map n become code 83
// and carry the place's name at the cell's centre; a point outside the grid keeps only its name
// (one past the right edge does not wrap onto the next row); points of other maps do nothing.
TEST_F(WorldMapTest, ThePlacesPointsOfTheMapBecomeCode83WithTheirName)
{
    int n = 4;
    EXPECT_EQ(Call("Places", {&n, NewSByteArray(Points({1, 0, 4, 2, 1, 4, 3, 0, 4, 0, 1, 5}))}), (std::vector<int>{36, 12, 60, 36, 84, 12, -1000, 80, 83, 80, 80, 80, 83}));
}
