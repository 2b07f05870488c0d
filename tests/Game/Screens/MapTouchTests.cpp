// Touch on the map and the tapped walk in the player's engine (probe MapTouchProbe): a drag
// pans the camera, a flick leaves it gliding, a tap sets the marker and walks the player along a
// path found breadth-first. A floor map on a screen of 320 x 240, the player at (100, 100).
#include "tests/Game/Screens/ScreensFrameTest.h"

#include <string>
#include <vector>

namespace maptouch
{
using MapTouchTest = ScreensFrameTest;

std::string Call(const char* method, std::vector<void*> arguments = {})
{
    std::string raised;
    MonoObject* result = CallStatic(ProbeClass("MapTouchProbe"), method, std::move(arguments), &raised);
    EXPECT_EQ(raised, "") << method;
    return MonoText(result);
}

struct IntCase
{
    const char* name;
    std::vector<int> arguments;
    std::string expected;
};

void RunCases(const char* method, std::initializer_list<IntCase> cases)
{
    for (const IntCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int> values = c.arguments;
        std::vector<void*> arguments;
        for (int& v : values)
            arguments.push_back(&v);
        EXPECT_EQ(Call(method, arguments), c.expected);
    }
}
}
using maptouch::MapTouchTest;
using maptouch::RunCases;

// A finger that moves 20 x scale pixels or less is a tap, one pixel more a drag, on either axis.
TEST_F(MapTouchTest, TwentyTimesTheScaleIsATapOneMoreADrag)
{
    RunCases("TapOrDrag", {
                              {"scale 1, 20 across", {1, 20, 0}, "tap"},
                              {"scale 1, 21 across", {1, 21, 0}, "drag"},
                              {"scale 1, 21 down", {1, 21, 1}, "drag"},
                              {"scale 2, 40 across", {2, 40, 0}, "tap"},
                              {"scale 2, 41 across", {2, 41, 0}, "drag"},
                              {"scale 2, 40 down", {2, 40, 1}, "tap"},
                          });
}

// A drag moves the camera by the finger's way and a quick one leaves it gliding; on a map
// narrower than the screen nothing moves and nothing glides.
TEST_F(MapTouchTest, ADragPansTheCameraAndAFlickGlidesItExceptOnANarrowMap)
{
    RunCases("Fling", {
                          {"wide map, quick", {40, 100, 0}, "moved 100 fling yes flinging True"},
                          {"wide map, held still before the release", {40, 100, 6}, "moved 100 fling no flinging False"},
                          {"narrow map", {10, 100, 0}, "moved 0 fling no flinging False"},
                      });
}

// The glide is the way since the last sample over its steps, times 5; a release 20 or more
// steps after the last sample leaves none.
TEST_F(MapTouchTest, AReleaseTwentyStepsAfterTheLastSampleDoesNotGlide)
{
    RunCases("FlingAfter", {
                               {"2 steps", {2}, "fling 125 flinging True"},
                               {"19 steps", {19}, "fling 13 flinging True"},
                               {"20 steps", {20}, "fling 0 flinging False"},
                               {"25 steps", {25}, "fling 0 flinging False"},
                           });
}

// What a tap plans: a floor cell sends the player walking (marker shown, facing the tap); a wall
// (88) plans nothing except on map 24; with the player in another walk mode only the marker's
// point moves. A tap that may walk sets the walk mode's argument to -1.
TEST_F(MapTouchTest, ATapPlansAWalkOnlyWhereTheCodeAndTheWalkModeAllowIt)
{
    RunCases("TapCell", {
                            {"floor, map 0", {10, 4, 80, 0, 0}, "index 6 marker 0 at 252,108 mode -5 arg -1"},
                            {"floor, already walking", {10, 4, 80, 0, -5}, "index 6 marker 0 at 252,108 mode -5 arg -1"},
                            {"floor to the left", {1, 4, 80, 0, 0}, "index 3 marker 2 at 36,108 mode -5 arg -1"},
                            {"wall, map 0", {10, 4, 88, 0, 0}, "index 0 marker 0 at 252,108 mode -5 arg -1"},
                            {"door, map 0", {10, 4, 27, 0, 0}, "index 6 marker 0 at 252,108 mode -5 arg -1"},
                            {"other walk mode", {10, 4, 80, 0, 3}, "index 0 marker -1 at 252,108 mode 3 arg 5"},
                        });
}

// The map takes no touch while the chat input is open, a pinch runs, the player is busy or a
// dialog or an input panel is up.
TEST_F(MapTouchTest, NoTouchReachesTheMapWhileSomethingElseHasIt)
{
    RunCases("Guarded", {
                            {"nothing in the way", {0}, "steps 2 walk yes"},
                            {"chat input open", {1}, "steps 0 walk no"},
                            {"pinch", {2}, "steps 0 walk no"},
                            {"player busy", {3}, "steps 0 walk no"},
                            {"dialog", {4}, "steps 0 walk no"},
                            {"input panel", {5}, "steps 0 walk no"},
                        });
}

// On map 24 a wall tap plans a walk: the search runs over the whole map (the start cell is queued
// twice, so the queue fills up) and leads to the last cell queued.
TEST_F(MapTouchTest, OnMap24AWallTapStillPlansAWalk)
{
    std::vector<int> values = {10, 4, 88, 24, 0};
    std::vector<void*> arguments;
    for (int& v : values)
        arguments.push_back(&v);
    const std::string result = maptouch::Call("TapCell", arguments);
    EXPECT_EQ(result.rfind("index ", 0), 0u) << result;
    EXPECT_EQ(result.find("index 0 "), std::string::npos) << result;
    EXPECT_NE(result.find("marker 0 at 252,108 mode -5 arg -1"), std::string::npos) << result;
}

// A tap off the grid, past its right edge or on its first cell reads as a wall (88).
TEST_F(MapTouchTest, ATapOffTheGridOrOnTheFirstCellReadsAsAWall)
{
    EXPECT_EQ(maptouch::Call("TapCodes", {NewString("0 0 30 0 -5 10 965 0 0 480 100 100")}), "88 80 88 88 88 80");
}

// A tap within the player's own cell moves it straight to the cell plus half the in-cell offset,
// without a search.
TEST_F(MapTouchTest, ATapInTheOwnCellMovesStraightToTheHalvedOffset)
{
    RunCases("OwnCellTap", {
                               {"offset 10, 20", {4 * 24 + 10, 4 * 24 + 20}, "target 101,106 index 5"},
                               {"cell corner", {4 * 24, 4 * 24}, "target 96,96 index 5"},
                           });
}

// The search: four directions in the order up, left, right, down (ties go to the cell queued
// first), the path target first; a walk-target code (a door) is reachable
// although walls close it; a wall cell is not.
TEST_F(MapTouchTest, ThePathRunsTargetFirstAndDoorsAreReachable)
{
    RunCases("Path", {
                         {"three right", {7, 4, 80, 0}, "found [7,4 6,4 5,4 4,4] index 3"},
                         {"two up", {4, 2, 80, 0}, "found [4,2 4,3 4,4] index 2"},
                         {"diagonal: vertical before horizontal", {6, 6, 80, 0}, "found [6,6 6,5 6,4 5,4 4,4] index 4"},
                         {"round a wall: left before right", {4, 2, 80, 2}, "found [4,2 3,2 3,3 3,4 4,4] index 4"},
                         {"door at the end", {7, 4, 27, 0}, "found [7,4 6,4 5,4 4,4] index 3"},
                         {"door in a wall", {6, 4, 27, 1}, "found [6,4 5,4 4,4] index 2"},
                         {"wall cell", {6, 4, 88, 1}, "none"},
                     });
}

// Three cells right: the first step goes at once to the next cell at the walk offset, the second
// straight to the tap point as the final step, the arrival after that ends the walk.
TEST_F(MapTouchTest, WalkingThreeCellsRightTakesTheStepsOfTheTappedWalk)
{
    int steps = 3;
    EXPECT_EQ(maptouch::Call("WalkThreeRight", {&steps}),
              "tap index 3 cells 7,4 6,4 5,4 4,4"
              " | 124,100 index 2 mode -5 marker 0"
              " | 178,104 final index 0 mode -5 marker 0"
              " | 178,104 index 0 mode 0 marker -1");
}

// The search allocates nothing once the map's buffers are made. Corner to corner on a full open
// map the queue fills up (the start cell is queued twice) one cell before the far corner: the
// path leads to the last cell queued, 380 steps from the start.
TEST_F(MapTouchTest, FindPathAllocatesNothing)
{
    EXPECT_EQ(maptouch::Call("PathAllocations"), "found True index 380 bytes 0");
}

// The search's shortcuts (no clearing of what it writes before reading, the directions written
// out) give the path, its index and the path buffer of a search with everything cleared first,
// on random maps of one cell to 256 x 127 with walls, doors and passable codes.
TEST_F(MapTouchTest, FindPathMatchesTheSearchWithEverythingCleared)
{
    int maps = 300;
    EXPECT_EQ(maptouch::Call("PathAgreesWithPlainSearch", {&maps}), "agree 1800");
}
