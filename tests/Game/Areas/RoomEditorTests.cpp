// The room screen's owner editor (probe RoomEditorProbe) on small room grids built per case:
// the placement test for floor and wall items, the cells items take and free, painting against
// the paint table, finishing with and without changes, the server's answer and the yes / no
// commands, move mode's press, drag and tap, the drop reported with -71, the placing frame's
// colours and the edit grid drawn on a recording surface. Requests go over the shared transport
// to the game-server peer in this process and are checked byte for byte.
#include "tests/Game/Areas/AreaProbeValues.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeer.h"

#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace RoomEditorCases
{
using namespace AreaProbeValues;
using RoomEditorTest = HostLevelTest;

MonoClass* Editor() { return ProbeClass("RoomEditorProbe"); }
std::string EditorText(const char* name, std::vector<void*> args) { return ProbeStr(ProbeCall(Editor(), name, std::move(args))); }

// Runs a probe call with the transport connected to a fresh peer, then request 6 as a marker;
// returns the call's answer and the frames the peer received between the first and the marker.
std::string EditorFrames(const char* name, std::vector<void*> args, std::string* answer)
{
    gamepeer::Peer peer({});
    EXPECT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(ProbeClass("AreasProbe"), "Connect", {&port});
    *answer = ProbeStr(ProbeCall(Editor(), name, std::move(args)));
    CallStatic(ProbeClass("TableProbe"), "Marker", {});
    const bool marked = peer.WaitFor([](const gamepeer::Record& r) {
        return !r.frames.empty() && r.frames.back().frame.command == 6;
    });
    CallStatic(ProbeClass("AreasProbe"), "Disconnect", {});
    EXPECT_TRUE(marked);
    std::vector<gamepeer::Frame> frames = peer.Snapshot().FramesOf(1);
    if (!frames.empty())
        frames.erase(frames.begin());
    if (!frames.empty() && frames.back().command == 6)
        frames.pop_back();
    return PeerFrameText(frames);
}

// A 3 x 3 room: the top row walls (100), the rest floor (1).
const std::vector<int> kPaints3 = {100, 100, 100, 1, 1, 1, 1, 1, 1};

std::vector<int> Codes3(int cell, int code)
{
    std::vector<int> codes(9, 80);
    if (cell >= 0)
        codes[cell] = code;
    return codes;
}

// Floor items need free floor (80) under their cell and every shape cell and are refused
// silently; wall items need a floor cell under a wall cell that no other item of the same id
// uses, and say why when refused.
TEST_F(RoomEditorTest, IsPlacementBlockedTellsFloorAndWallItemsApart)
{
    const std::vector<int> wide = {0, 0, 1, 0};
    const std::vector<int> one = {0, 0};
    const struct
    {
        const char* name;
        std::vector<int> codes;
        int placement;
        std::vector<int> shape;
        std::vector<int> placed;
        int selected, x, y;
        const char* expected;
    } cases[] = {
        {"floor item on free floor", Codes3(-1, 0), 1, wide, {}, -1, 24, 24, "allowed, message none"},
        {"shape reaches an item of kind 1", Codes3(5, 79), 1, wide, {}, -1, 24, 24, "blocked, message none"},
        {"shape reaches an item of kind 2", Codes3(5, 67), 1, wide, {}, -1, 24, 24, "blocked, message none"},
        {"shape reaches a wall", Codes3(5, 88), 1, wide, {}, -1, 24, 24, "blocked, message none"},
        {"shape reaches a door", Codes3(5, 21), 1, wide, {}, -1, 24, 24, "blocked, message none"},
        {"own cell taken", Codes3(4, 79), 3, one, {}, -1, 24, 24, "blocked, message none"},
        {"11 pixels on stays in the cell", Codes3(-1, 0), 1, wide, {}, -1, 35, 24, "allowed, message none"},
        {"12 pixels on is the next cell, the shape leaves the room", Codes3(-1, 0), 1, wide, {}, -1, 36, 24, "blocked, message none"},
        {"12 pixels up is still the cell", Codes3(1, 88), 1, one, {}, -1, 24, 12, "allowed, message none"},
        {"13 pixels up is the cell above, taken", Codes3(1, 88), 1, one, {}, -1, 24, 11, "blocked, message none"},
        {"wall item under a wall", Codes3(-1, 0), 2, one, {}, -1, 24, 24, "allowed, message none"},
        {"same id already under that wall", Codes3(-1, 0), 2, one, {5, 24, 24, 0}, -1, 24, 24, "blocked, message already there"},
        {"same id on that cell off its corner", Codes3(-1, 0), 2, one, {5, 30, 40, 0}, -1, 24, 24, "blocked, message already there"},
        {"same id there is the item being moved", Codes3(-1, 0), 2, one, {5, 24, 24, 0}, 0, 24, 24, "allowed, message none"},
        {"same id elsewhere", Codes3(-1, 0), 2, one, {5, 48, 24, 0}, -1, 24, 24, "allowed, message none"},
        {"another id on the cell", Codes3(-1, 0), 2, one, {6, 24, 24, 0}, -1, 24, 24, "allowed, message none"},
        {"wall item not under a wall", Codes3(-1, 0), 2, one, {}, -1, 24, 48, "blocked, message wall only"},
        {"wall item on the wall itself", Codes3(-1, 0), 2, one, {}, -1, 24, 0, "blocked, message wall only"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = 3, threshold = 100, placement = c.placement, selected = c.selected, x = c.x, y = c.y;
        EXPECT_EQ(EditorText("Placement", {&width, ProbeInts(kPaints3), ProbeInts(c.codes), &threshold, &placement, ProbeInts(c.shape),
                                           ProbeInts(c.placed), &selected, &x, &y}),
                  c.expected);
    }
}

// An item takes the code of its occupancy kind on its own cell and every shape cell; freeing
// gives them back to the floor only when it stands alone on its cell.
TEST_F(RoomEditorTest, ItemsTakeAndFreeTheirCells)
{
    const struct
    {
        const char* name;
        int occupancy;
        std::vector<int> placed;
        int which;
        bool occupy;
        const char* expected;
        std::vector<int> shape = {0, 0, 0, 1};
    } cases[] = {
        {"kind 1 takes 79", 1, {5, 24, 0, 0}, 0, true, "80 79 80 80 79 80 80 80 80"},
        {"kind 2 takes 67", 2, {5, 24, 0, 0}, 0, true, "80 67 80 80 67 80 80 80 80"},
        {"kind 0 takes 88", 0, {5, 24, 0, 0}, 0, true, "80 88 80 80 88 80 80 80 80"},
        {"kind 3 takes 88", 3, {5, 24, 0, 0}, 0, true, "80 88 80 80 88 80 80 80 80"},
        {"alone on its cell frees them", 1, {5, 24, 0, 0}, 0, false, "80 80 80 80 80 80 80 80 80"},
        {"two on one cell free nothing", 1, {5, 24, 0, 0, 5, 30, 10, 0}, 0, false, "80 79 80 80 79 80 80 80 80"},
        {"the other one on its own cell is freed", 1, {5, 24, 0, 0, 5, 48, 24, 0}, 1, false, "80 79 80 80 79 80 80 80 80"},
        {"a shape without its own cell still takes it", 1, {5, 24, 0, 0}, 0, true, "80 79 80 80 79 80 80 80 80", {0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = 3, occupancy = c.occupancy, which = c.which;
        mono_bool occupy = c.occupy;
        EXPECT_EQ(EditorText("Cells", {&width, &occupancy, ProbeInts(c.shape), ProbeInts(c.placed), &which, &occupy}), c.expected);
    }
}

TEST_F(RoomEditorTest, IsBesideWallHoldsForFloorItemsRightUnderAWall)
{
    const struct
    {
        const char* name;
        int placement, x, y;
        bool expected;
    } cases[] = {
        {"floor item under the wall", 1, 24, 24, true},
        {"floor item a row lower", 1, 24, 48, false},
        {"wall item under the wall", 2, 24, 24, false},
        {"floor item in the top row", 1, 24, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = 3, threshold = 100, placement = c.placement, x = c.x, y = c.y;
        EXPECT_EQ(ProbeBool(ProbeCall(Editor(), "BesideWall", {&width, ProbeInts(kPaints3), &threshold, &placement, &x, &y})), c.expected);
    }
}

// A 2 x 2 room, threshold 10: walls (12) above, floor (3) below. Paint prices per value: 11
// is not sold, 2 to 4 and 12 are.
std::vector<int> Prices()
{
    std::vector<int> prices(2 * 13, -1);
    for (int v : {2, 3, 4})
        prices[2 * v] = 5;
    prices[2 * 12 + 1] = 7;
    return prices;
}

TEST_F(RoomEditorTest, ApplyPaintRefusesCellsOfTheOtherKindOrUnsoldPaint)
{
    const struct
    {
        const char* name;
        std::vector<int> paints;
        int paint, x, y;
        const char* expected;
    } cases[] = {
        {"floor paint on floor", {12, 12, 3, 3}, 4, 0, 24, "grid 12 12 4 3, message none, last 0,24"},
        {"wall paint on wall", {12, 12, 3, 3}, 11, 24, 0, "grid 12 11 3 3, message none, last 24,0"},
        {"floor paint on a wall cell", {12, 12, 3, 3}, 4, 0, 0, "grid 12 12 3 3, message not paintable, last -1,-1"},
        {"wall paint on a floor cell", {12, 12, 3, 3}, 12, 0, 24, "grid 12 12 3 3, message not paintable, last -1,-1"},
        {"cell paint with both prices -1", {11, 12, 3, 3}, 12, 0, 0, "grid 11 12 3 3, message not paintable, last -1,-1"},
        {"cell paint outside the table", {40, 12, 3, 3}, 12, 0, 0, "grid 40 12 3 3, message not paintable, last -1,-1"},
        {"no paint selected", {12, 12, 3, 3}, -1, 0, 24, "grid 12 12 3 3, message none, last -1,-1"},
        {"11 pixels off rounds to the cell", {12, 12, 3, 3}, 2, 11, 35, "grid 12 12 2 3, message none, last 11,35"},
        {"12 pixels off is the next cell", {12, 12, 3, 3}, 2, 12, 24, "grid 12 12 3 2, message none, last 12,24"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = 2, threshold = 10, paint = c.paint, x = c.x, y = c.y;
        EXPECT_EQ(EditorText("Paint", {&width, ProbeInts(c.paints), &threshold, ProbeInts(Prices()), &paint, &x, &y}), c.expected);
    }
}

// Finishing sends -46 mode 0 with the grid's low bytes only when it differs from the backup.
TEST_F(RoomEditorTest, FinishingAsksOnlyWhenTheGridChanged)
{
    const struct
    {
        const char* name;
        std::vector<int> backup, grid;
        const char* answer;
        const char* frames;
    } cases[] = {
        {"unchanged", {291, 511, 3, 3}, {291, 511, 3, 3}, "editing False, selected -1, mode -1, loading False", ""},
        {"changed: low bytes", {291, 4, 3, 3}, {291, 511, 3, 3}, "editing False, selected -1, mode -1, loading True",
         "-46: 00 00 00 04 23 FF 03 03 00 00\n"},
        {"last cell changed", {1, 1, 1, 1}, {1, 1, 1, 2}, "editing False, selected -1, mode -1, loading True", "-46: 00 00 00 04 01 01 01 02 00 00\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = 2;
        std::string answer;
        EXPECT_EQ(EditorFrames("Finish", {&width, ProbeInts(c.backup), ProbeInts(c.grid)}, &answer), c.frames);
        EXPECT_EQ(answer, c.answer);
    }
}

// Code 0 asks yes (50: -46 mode 1) or no (51: the backup back); any other code ends the
// painting, 2 undoing it.
TEST_F(RoomEditorTest, ThePaintAnswerCommitsOrReverts)
{
    const std::vector<int> backup = {1, 1, 1, 1}, grid = {1, 2, 1, 300};
    const struct
    {
        const char* name;
        int code, command;
        const char* answer;
        const char* frames;
    } cases[] = {
        {"asks, no command yet", 0, 0, "grid 1 2 1 300, backup 1 1 1 1, box 'price?', handler other", ""},
        {"asks, yes", 0, 50, "grid 1 2 1 300, backup 1 1 1 1, box 'price?', handler other", "-46: 00 01 00 04 01 02 01 2C 00 00\n"},
        {"asks, no", 0, 51, "grid 1 1 1 1, backup null, box 'price?', handler map", ""},
        {"done", 1, 0, "grid 1 2 1 300, backup null, box 'price?', handler map", ""},
        {"refused", 2, 0, "grid 1 1 1 1, backup null, box 'price?', handler map", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = 2, code = c.code, command = c.command;
        std::string answer;
        EXPECT_EQ(EditorFrames("Answer", {&width, ProbeInts(backup), ProbeInts(grid), &code, NewString("price?"), &command}, &answer), c.frames);
        EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(EditorText("AnswerChoices", {}), "Yes 50, No 51");
}

// Item 7 at (24, 24) of a 4 x 4 room (cell 5). A release is a tap only under 10 pixels on both
// axes; a drag beyond 10 pixels moves the cursor vertically from anywhere, horizontally only
// from the item.
TEST_F(RoomEditorTest, MoveModeTellsTapsAndDragsApart)
{
    const char* kTaken = "80 80 80 80 80 79 80 80 80 80 80 80 80 80 80 80";
    const char* kFree = "80 80 80 80 80 80 80 80 80 80 80 80 80 80 80 80";
    const struct
    {
        const char* name;
        int selected;
        const char* steps;
        std::string expected;
    } cases[] = {
        {"tap picks the item", -1, "p 30 30; r 30 30", std::string("cursor 30,30 item 24,24 selected 0 touched 0 codes ") + kFree},
        {"9 pixels is still a tap", -1, "p 30 30; r 39 39", std::string("cursor 30,30 item 24,24 selected 0 touched 0 codes ") + kFree},
        {"10 pixels across is no tap", -1, "p 30 30; r 40 30", std::string("cursor 30,30 item 24,24 selected -1 touched -1 codes ") + kTaken},
        {"10 pixels down is no tap", -1, "p 30 30; r 30 40", std::string("cursor 30,30 item 24,24 selected -1 touched -1 codes ") + kTaken},
        {"across from the item moves it", 0, "p 30 30; h 41 30", std::string("cursor 41,30 item 35,24 selected 0 touched 0 codes ") + kFree},
        {"10 pixels across moves nothing", 0, "p 30 30; h 40 30", std::string("cursor 30,30 item 24,24 selected 0 touched 0 codes ") + kFree},
        {"across off the item moves nothing", 0, "p 80 80; h 91 80", std::string("cursor 80,80 item 24,24 selected 0 touched 0 codes ") + kFree},
        {"down off the item moves it", 0, "p 80 80; h 80 91", std::string("cursor 80,91 item 72,83 selected 0 touched 0 codes ") + kFree},
        {"10 pixels down moves nothing", 0, "p 80 80; h 80 90", std::string("cursor 80,80 item 24,24 selected 0 touched 0 codes ") + kFree},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int x = 24, y = 24, mirror = 0, selected = c.selected, blocked = -1;
        EXPECT_EQ(EditorText("Move", {&x, &y, &mirror, &selected, &blocked, NewString(c.steps)}), c.expected);
    }
}

// Pick up, drag two cells down, tap: -71 (id, from, to, mirror) and the item on its new cell,
// the cursor back at the local player (60, 66) for the next item; a blocked cell drops the
// selection and sends nothing.
TEST_F(RoomEditorTest, ADropIsReportedWithMinus71)
{
    const char* kSteps = "p 30 30; r 30 30; p 36 36; h 36 84; r 36 84; p 36 84; r 36 84";
    const struct
    {
        const char* name;
        int mirror, blocked;
        const char* answer;
        const char* frames;
    } cases[] = {
        {"plain", 0, -1, "cursor 60,66 item 24,72 selected -1 touched 0 codes 80 80 80 80 80 80 80 80 80 80 80 80 80 79 80 80", "-71: 00 07 01 01 01 03 00\n"},
        {"mirrored", 2, -1, "cursor 60,66 item 24,72 selected -1 touched 0 codes 80 80 80 80 80 80 80 80 80 80 80 80 80 79 80 80", "-71: 00 07 01 01 01 03 02\n"},
        {"blocked", 0, 13, "cursor 36,84 item 24,72 selected -1 touched 0 codes 80 80 80 80 80 80 80 80 80 80 80 80 80 88 80 80", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int x = 24, y = 24, mirror = c.mirror, selected = -1, blocked = c.blocked;
        std::string answer;
        EXPECT_EQ(EditorFrames("Move", {&x, &y, &mirror, &selected, &blocked, NewString(kSteps)}, &answer), c.frames);
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(RoomEditorTest, PlacingFrameColoursAlternateEveryTenFrames)
{
    const struct
    {
        int frame, inner, outer;
    } cases[] = {
        {0, 0x28A025, 0x67D264}, {9, 0x28A025, 0x67D264}, {10, 0x06FF00, 0x8CFD89}, {19, 0x06FF00, 0x8CFD89},
        {20, 0x28A025, 0x67D264}, {35, 0x06FF00, 0x8CFD89},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        int frame = c.frame;
        EXPECT_EQ(ProbeIntsOf(ProbeCall(Editor(), "PlacingColours", {&frame})), (std::vector<int>{c.inner, c.outer}));
    }
}

// The frames of the edit grid on a 3-wide room (walls 100 on top, floor 1 below).
TEST_F(RoomEditorTest, TheEditGridFramesTheCellsTheSelectionMayTake)
{
    std::vector<int> prices(2 * 101, -1);
    prices[2 * 100] = 9;
    const struct
    {
        const char* name;
        std::vector<int> paints, codes;
        int placement;
        bool placing;
        int selected, mode, cx, cy;
        const char* expected;
    } cases[] = {
        {"floor item: free floor but the cursor's cell", kPaints3, {88, 88, 88, 80, 79, 80, 80, 80, 80}, 1, true, 0, -1, 24, 48,
         "colour 19C407; 2,26 19; colour 19C407; 50,26 19; colour 19C407; 2,50 19; colour 19C407; 50,50 19"},
        {"wall item: floor under a wall", {100, 1, 100, 1, 1, 100, 1, 1, 1}, Codes3(-1, 0), 2, true, 0, -1, 0, 0,
         "colour 19C407; 2,26 19; colour 19C407; 50,50 19"},
        {"nothing selected", kPaints3, Codes3(-1, 0), 1, true, -1, -1, 0, 0, ""},
        {"floor paint: floor cells and the cursor", kPaints3, Codes3(-1, 0), 1, false, 1, 1, 24, 24,
         "colour 19C407; 2,26 19; colour 19C407; 26,26 19; colour 19C407; 50,26 19; colour 19C407; 2,50 19; colour 19C407; 26,50 19; "
         "colour 19C407; 50,50 19; colour E0FA01; 24,24 23"},
        {"wall paint: sold wall cells", {100, 101, 100, 1, 1, 1, 1, 1, 1}, Codes3(-1, 0), 1, false, 100, 0, 0, 0,
         "colour 19C407; 2,2 19; colour 19C407; 50,2 19; colour E0FA01; 0,0 23"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int threshold = 100, placement = c.placement, selected = c.selected, mode = c.mode, cx = c.cx, cy = c.cy;
        mono_bool placing = c.placing;
        EXPECT_EQ(EditorText("EditGrid", {ProbeInts(c.paints), ProbeInts(c.codes), &threshold, ProbeInts(prices), &placement, &placing,
                                          &selected, &mode, &cx, &cy}),
                  c.expected);
    }
}
} // namespace RoomEditorCases

namespace RoomEditorCases
{
// After a drop move mode starts over: the cursor goes back to the local player, who leaves the
// world, the left soft key is cleared and the right one is the finish command (id 4). A blocked
// drop only lets go of the item (the cursor stays where it was); a pick-up clears the soft keys
// and leaves the finish command.
TEST_F(RoomEditorTest, MoveModeStartsOverAfterADrop)
{
    const char* kPickUp = "p 30 30; r 30 30";
    const char* kPickUpAndDrop = "p 30 30; r 30 30; p 36 36; h 36 84; r 36 84; p 36 84; r 36 84";
    const struct
    {
        const char* name;
        int blocked;
        const char* steps;
        const char* expected;
    } cases[] = {
        {"picked up", -1, kPickUp, "cursor 30,30 | item 24,24 selected 0 | editing True moving True | player in the world | left none | right Done 4"},
        {"dropped: move mode again", -1, kPickUpAndDrop,
         "cursor 60,66 | item 24,72 selected -1 | editing True moving True | player out | left none | right Done 4"},
        {"dropped on a blocked cell: the item is let go", 13, kPickUpAndDrop,
         "cursor 36,84 | item 24,72 selected -1 | editing True moving True | player in the world | left none | right Done 4"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int blocked = c.blocked;
        EXPECT_EQ(EditorText("MoveWithPlayer", {&blocked, NewString(c.steps)}), c.expected);
    }
}

// -74 adds an item (one pixel lower right under a wall) and takes its cells; -66 removes the
// first item of that id on that cell, freeing its cells only when it stood there alone; a -66
// for no item changes nothing.
TEST_F(RoomEditorTest, TheServerAddsAndRemovesItems)
{
    const struct
    {
        const char* name;
        std::vector<int> added, removed;
        const char* expected;
    } cases[] = {
        {"floor item under the wall", {5, 24, 24, 0}, {}, "items 5@24,25 objects 1 codes 80 80 80 80 79 80 80 79 80"},
        {"floor item lower down", {5, 0, 48, 0}, {}, "items 5@0,48 objects 1 codes 80 80 80 80 80 80 79 80 80"},
        {"wall item stays on its cell", {6, 48, 24, 0}, {}, "items 6@48,24 objects 1 codes 80 80 80 80 80 67 80 80 80"},
        {"removed", {5, 0, 48, 0, 6, 48, 24, 0}, {0, 2, 5}, "items 6@48,24 objects 1 codes 80 80 80 80 80 67 80 80 80"},
        {"one of two on a cell", {5, 0, 48, 0, 5, 0, 48, 0}, {0, 2, 5}, "items 5@0,48 objects 1 codes 80 80 80 80 80 80 79 80 80"},
        {"no item of that id there", {5, 0, 48, 0}, {0, 2, 6}, "items 5@0,48 objects 1 codes 80 80 80 80 80 80 79 80 80"},
        {"no item on that cell", {5, 0, 48, 0}, {1, 2, 5}, "items 5@0,48 objects 1 codes 80 80 80 80 80 80 79 80 80"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditorText("AddAndRemove", {ProbeInts(c.added), ProbeInts(c.removed)}), c.expected);
    }
}

// Pick-up selects the item on the cursor's cell and frees its cells; mirror toggles 0 / 2 and
// sends -71 with the cursor's cell on both ends; no item there shows the nothing-here text.
TEST_F(RoomEditorTest, TheItemMenuPicksUpAndMirrors)
{
    const struct
    {
        const char* name;
        int id, x, y, mirror;
        const char* answer;
        const char* frames;
    } cases[] = {
        {"pick up", 11, 30, 40, 0, "message none, selected 0 index 1 saved 1,1,7 mirror 0 codes 80 80 80 80 80 80 80 80 80", ""},
        {"mirror", 12, 30, 40, 0, "message none, selected -1 index -1 saved 0,0,0 mirror 2 codes 80 80 80 80 67 67 80 80 80",
         "-71: 00 07 01 01 01 01 02\n"},
        {"mirror back", 12, 47, 47, 2, "message none, selected -1 index -1 saved 0,0,0 mirror 0 codes 80 80 80 80 67 67 80 80 80",
         "-71: 00 07 01 01 01 01 00\n"},
        {"nothing on the cell", 12, 48, 24, 0, "message 'There is nothing here.', selected -1 index -1 saved 0,0,0 mirror 0 codes 80 80 80 80 67 67 80 80 80",
         ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int id = c.id, x = c.x, y = c.y, mirror = c.mirror;
        std::string answer;
        EXPECT_EQ(EditorFrames("ItemMenu", {&id, &x, &y, &mirror}, &answer), c.frames);
        EXPECT_EQ(answer, c.answer);
    }
}
} // namespace RoomEditorCases

namespace RoomEditorCases
{
// Painting with the cursor at (24, 24): the accept button's square starts at (-18, -24) from
// the cursor, the cancel button's at (18, -24); a press within 12 pixels of the cursor drags it
// and the release puts it back by the press's offset.
TEST_F(RoomEditorTest, PaintingInputAppliesFinishesAndDrags)
{
    const struct
    {
        const char* name;
        const char* steps;
        const char* expected;
    } cases[] = {
        {"accept", "p 10 5; r 10 5", "grid 12 12 3 4 cursor 24,24 offset 0,0 editing True dragging False"},
        {"cancel", "p 50 5; r 50 5", "grid 12 12 3 3 cursor 24,24 offset 0,0 editing False dragging False"},
        {"drag from the cursor", "p 34 30; h 60 40; r 60 40", "grid 12 12 3 3 cursor 50,34 offset 0,0 editing True dragging False"},
        {"while dragging", "p 34 30; h 60 40", "grid 12 12 3 3 cursor 60,40 offset 10,6 editing True dragging True"},
        {"the accept square's corner wins over the drag", "p 30 24; h 60 40", "grid 12 12 3 4 cursor 24,24 offset 0,0 editing True dragging False"},
        {"a press away from the cursor", "p 0 40; h 30 40", "grid 12 12 3 3 cursor 24,24 offset 0,0 editing True dragging False"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EditorText("PaintInput", {NewString(c.steps)}), c.expected);
    }
}

// While painting, the selected paint's name and prices stand over the cursor: 12 right of and
// 40 above it less the drag offset, times the display scale; nothing outside painting.
TEST_F(RoomEditorTest, PaintingShowsThePaintsLabelOverTheCursor)
{
    const struct
    {
        const char* name;
        int selected, mode, dx, dy, unit;
        int x, y;   // -1: no label
    } cases[] = {
        {"floor paint, scale 1", 4, 1, 0, 0, 1, 36, -16},
        {"wall paint mode, dragged", 4, 0, 5, 3, 1, 31, -19},
        {"scale 2", 4, 1, 0, 0, 2, 72, -32},
        {"not painting", 4, -1, 0, 0, 1, -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int selected = c.selected, mode = c.mode, dx = c.dx, dy = c.dy, unit = c.unit;
        const std::string texts = EditorText("PaintingCursorTexts", {&selected, &mode, &dx, &dy, &unit});
        if (c.x == -1)
        {
            EXPECT_EQ(texts, "");
            continue;
        }
        const std::string at = "@" + std::to_string(c.x) + "," + std::to_string(c.y);
        EXPECT_EQ(texts.rfind("Blue tiles", 0), 0u) << texts;
        EXPECT_NE(texts.find("5"), std::string::npos) << texts;
        EXPECT_EQ(texts.size() >= at.size() ? texts.substr(texts.size() - at.size()) : "", at) << texts;
    }
}
} // namespace RoomEditorCases
