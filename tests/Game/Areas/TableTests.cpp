// The table areas' base (AreaBase) and five-in-a-row (FiveInRowArea) on the host level's
// controller (probe TableProbe): seat anchors, lobby commands, the area menu, leaving, the
// board's winning test, taps and gliding; the requests go over the shared transport to the
// game-server peer (tools/gamepeer) in this process and are checked byte for byte.
#include "tests/Game/Areas/AreaProbeValues.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/gamepeer/GamePeer.h"

#include <mono/metadata/object.h>

#include <cstring>
#include <string>
#include <vector>

namespace TableCases
{
using namespace AreaProbeValues;
using TableTest = HostLevelTest;

MonoClass* Table() { return ProbeClass("TableProbe"); }
MonoObject* TableCall(const char* name, std::vector<void*> args) { return ProbeCall(Table(), name, std::move(args)); }

// The player at the bottom and the following seats right, top, left; with two occupied seats
// the other one and every empty one at the top.
TEST_F(TableTest, SeatsMapToAnchorsWithThePlayerAtTheBottom)
{
    const struct
    {
        const char* name;
        std::vector<int> ids;
        int player;
        std::vector<int> anchors;
    } cases[] = {
        {"seat 0 of four", {1, 2, 3, 4}, 1, {2, 3, 0, 1}},
        {"seat 3 of four", {1, 2, 3, 4}, 4, {3, 0, 1, 2}},
        {"seat 1 of four, three occupied", {1, 2, -1, 4}, 2, {1, 2, 3, 0}},
        {"exactly two occupied", {-1, 2, -1, 4}, 4, {0, 0, 0, 2}},
        {"exactly two, the player first", {1, -1, 3, -1}, 1, {2, 0, 0, 0}},
        {"two seats", {5, 6}, 6, {0, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int player = c.player;
        EXPECT_EQ(ProbeIntsOf(TableCall("SeatMap", {ProbeInts(c.ids), &player})), c.anchors);
    }
}

TEST_F(TableTest, AnchorsAndCardSizeFollowTheScreenAndScale)
{
    int w = 320, h = 400, unit = 1;
    EXPECT_EQ(ProbeIntsOf(TableCall("Anchors", {&w, &h, &unit})),
              (std::vector<int> {160, 55, 2, 13, 180, 0, 160, 395, 2, 307, 180, 1, 72, 97}));
    w = 640, h = 800, unit = 2;
    EXPECT_EQ(ProbeIntsOf(TableCall("Anchors", {&w, &h, &unit})),
              (std::vector<int> {320, 110, 2, 26, 380, 0, 320, 790, 2, 614, 380, 1, 144, 194}));
}

// The owner's start label blinks on frames 8 and 9 only when every seat is filled and ready;
// a ready player's un-ready command waits for the cooldown; a not-ready one's label blinks.
TEST_F(TableTest, LobbyCommandsFollowOwnerReadyAndTheFrameCounter)
{
    const std::string start = "2:'Start'", blankStart = "2:''";
    const std::string steady = start + " " + start + " " + start + " " + start + " " + start + " " + start + " " + start + " " + start;
    const struct
    {
        const char* name;
        std::vector<int> ids;
        std::vector<bool> ready;
        int player, owner, cooldown;
        std::string commands;
    } cases[] = {
        {"owner, one other ready, one empty: no blink", {1, 2, -1}, {true, true, false}, 1, 1, 0, steady + " " + start + " " + start},
        {"owner, all filled and ready: blink", {1, 2}, {true, true}, 1, 1, 0, steady + " " + blankStart + " " + blankStart},
        {"owner, the other not ready: no blink", {1, 2}, {true, false}, 1, 1, 0, steady + " " + start + " " + start},
        {"ready player during the cooldown: hidden", {1, 2}, {true, true}, 2, 1, 5,
         "none none none none none none none none none none"},
        {"ready player after the cooldown", {1, 2}, {true, true}, 2, 1, 0,
         "5:'Not ready' 5:'Not ready' 5:'Not ready' 5:'Not ready' 5:'Not ready' 5:'Not ready' 5:'Not ready' 5:'Not ready' 5:'Not ready' 5:'Not ready'"},
        {"not-ready player blinks", {1, 2}, {true, false}, 2, 1, 0,
         "5:'Ready' 5:'Ready' 5:'Ready' 5:'Ready' 5:'Ready' 5:'Ready' 5:'Ready' 5:'Ready' 5:'- Ready -' 5:'- Ready -'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int player = c.player, owner = c.owner, cooldown = c.cooldown;
        EXPECT_EQ(ProbeStr(TableCall("LobbyCommands", {ProbeInts(c.ids), ProbeBools(c.ready), &player, &owner, &cooldown})), c.commands);
    }
}

TEST_F(TableTest, StartNeedsEveryOccupiedSeatReady)
{
    const struct
    {
        const char* name;
        std::vector<int> ids;
        std::vector<bool> ready;
        const char* outcome;
    } cases[] = {
        {"the owner alone", {1, -1, -1, -1}, {true, false, false, false}, "refused"},
        {"one other ready, one empty", {1, 2, -1}, {true, true, false}, "sent"},
        {"one ready, one not", {1, 2, 3}, {true, true, false}, "refused"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProbeStr(TableCall("Start", {ProbeInts(c.ids), ProbeBools(c.ready)})), c.outcome);
    }
}

// Toggling to ready hides the command for 100 frames; the mark waits for the server; toggling
// back to not ready leaves the cooldown where it is.
TEST_F(TableTest, ReadyToggleHidesTheCommandAndWaitsForTheServer)
{
    EXPECT_EQ(ProbeIntsOf(TableCall("ReadyToggles", {})), (std::vector<int> {100, 0, 90, 1, 1}));
}

TEST_F(TableTest, MenuCodesDependOnOwnerCompanyAndGame)
{
    const struct
    {
        const char* name;
        std::vector<int> ids;
        int player, owner;
        bool playing;
        std::vector<int> codes;
    } cases[] = {
        {"owner alone, no game", {1, -1}, 1, 1, false, {1, 6, 4, 5}},
        {"owner with another", {1, 2}, 1, 1, false, {1, 2, 3, 6, 4, 5}},
        {"owner with another during a game", {1, 2}, 1, 1, true, {3, 6, 4, 5}},
        {"not the owner, with another", {1, 2}, 2, 1, false, {3, 6, 4, 5}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int player = c.player, owner = c.owner;
        mono_bool playing = c.playing;
        EXPECT_EQ(ProbeIntsOf(TableCall("MenuCodes", {ProbeInts(c.ids), &player, &owner, &playing})), c.codes);
    }
}

TEST_F(TableTest, LeavingAsksOnlyDuringTheGame)
{
    const struct
    {
        bool playing, waiting, settled, asks;
    } cases[] = {
        {true, false, false, true},
        {true, true, false, false},
        {true, false, true, false},
        {false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.playing) + std::to_string(c.waiting) + std::to_string(c.settled));
        mono_bool p = c.playing, w = c.waiting, s = c.settled;
        EXPECT_EQ(ProbeBool(TableCall("LeaveAsks", {&p, &w, &s})), c.asks);
    }
}

TEST_F(TableTest, IsCurrentZoneNeedsBothBytes)
{
    int room = 3, table = 4;
    EXPECT_TRUE(ProbeBool(TableCall("IsCurrentZone", {&room, &table})));
    table = 5;
    EXPECT_FALSE(ProbeBool(TableCall("IsCurrentZone", {&room, &table})));
    room = 2, table = 4;
    EXPECT_FALSE(ProbeBool(TableCall("IsCurrentZone", {&room, &table})));
}

// Runs a probe call with the transport connected to a fresh peer, then a plain request 6 as a
// marker: the requests go out in order, so once the marker is there everything the call sent
// is too. Returns what came between the connection's first frame and the marker.
std::vector<gamepeer::Frame> Received(const char* name, std::vector<void*> args)
{
    gamepeer::Peer peer({});
    EXPECT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(ProbeClass("AreasProbe"), "Connect", {&port});
    TableCall(name, args);
    TableCall("Marker", {});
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
    return frames;
}

// The table's requests byte for byte: a chat of spaces and a table value that is no number send
// nothing; spaces around a word go out unchanged; leaving sends 15 then 7.
TEST_F(TableTest, TableRequestsReachTheServerByteForByte)
{
    const std::vector<gamepeer::Frame> expected = {
        {9, {3, 4, 0, 6, ' ', ' ', 'h', 'i', ' ', ' '}},
        {16, {3, 4, 0}},
        {11, {3, 4, 0, 0, 0, 8}},
        {56, {3, 4, 3}},
        {20, {3, 4}},
        {19, {3, 4, 0, 0, 0, 12}},
        {18, {3, 4, 0, 2, 'p', 'w'}},
        {34, {0, 0, 0, 7}},
        {15, {3, 4}},
        {7, {3}},
    };
    const std::vector<gamepeer::Frame> frames = Received("SendRequests", {});
    EXPECT_EQ(frames, expected) << PeerFrameText(frames);
}

// A player the table does not seat has no ready state to change: the ready command sends
// nothing, and the lobby offers it as plain ready whatever the seat index left from before holds.
TEST_F(TableTest, TheReadyCommandOfAnUnseatedPlayerSendsNothing)
{
    const std::vector<gamepeer::Frame> frames = Received("ToggleUnseated", {});
    EXPECT_EQ(frames, std::vector<gamepeer::Frame> {}) << PeerFrameText(frames);
    EXPECT_EQ(ProbeStr(TableCall("ToggleUnseated", {})), "5:'Ready'");
}

TEST_F(TableTest, FiveInRowWinsOnlyWithExactlyFiveNotBlockedTwice)
{
    auto row = [](int x0, int y0, int dx, int dy, int n, int owner, std::vector<int> extra = {}) {
        std::vector<int> stones;
        for (int i = 0; i < n; ++i)
            stones.insert(stones.end(), {x0 + i * dx, y0 + i * dy, owner});
        stones.insert(stones.end(), extra.begin(), extra.end());
        return stones;
    };
    const std::string overline = "no Six or more in a row do not win.";
    const std::string blocked = "no Five blocked at both ends do not win.";
    const struct
    {
        const char* name;
        std::vector<int> stones;
        int x, y;
        std::string outcome;
    } cases[] = {
        {"five along x", row(3, 5, 1, 0, 5, 1), 5, 5, "win 3 5 1 0"},
        {"five along y", row(2, 4, 0, 1, 5, 1), 2, 6, "win 2 4 0 1"},
        {"five on the main diagonal", row(3, 3, 1, 1, 5, 1), 4, 4, "win 7 7 -1 -1"},
        {"five on the anti-diagonal", row(3, 9, 1, -1, 5, 1), 5, 7, "win 7 5 -1 1"},
        {"six along x", row(3, 5, 1, 0, 6, 1), 4, 5, overline},
        {"four", row(3, 5, 1, 0, 4, 1), 4, 5, "no "},
        {"five blocked at both ends", row(3, 5, 1, 0, 5, 1, {2, 5, 2, 8, 5, 2}), 4, 5, blocked},
        {"five blocked at one end", row(3, 5, 1, 0, 5, 1, {2, 5, 2}), 4, 5, "win 3 5 1 0"},
        {"five at the edge, the other end blocked", row(0, 5, 1, 0, 5, 1, {5, 5, 2}), 2, 5, "win 0 5 1 0"},
        {"five at the far edge, the other end blocked", row(15, 5, 1, 0, 5, 1, {14, 5, 2}), 19, 5, "win 15 5 1 0"},
        {"an overline along x, a five along y", row(3, 5, 1, 0, 6, 1, {5, 6, 1, 5, 7, 1, 5, 8, 1, 5, 9, 1}), 5, 5, "win 5 5 0 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int x = c.x, y = c.y;
        EXPECT_EQ(ProbeStr(TableCall("CheckFive", {ProbeInts(c.stones), &x, &y})), c.outcome);
    }
}

// The player's stone: 22 with x, y and the line on a win, 21 otherwise; nothing out of turn or
// on an occupied cell.
TEST_F(TableTest, FiveInRowMovesReachTheServer)
{
    const struct
    {
        const char* name;
        std::vector<int> stones;
        int x, y, turn;
        std::vector<gamepeer::Frame> frames;
    } cases[] = {
        {"a plain move", {}, 6, 7, 1, {{21, {3, 4, 6, 7}}}},
        {"a winning move", {3, 5, 1, 4, 5, 1, 6, 5, 1, 7, 5, 1}, 5, 5, 1, {{22, {3, 4, 5, 5, 3, 5, 1, 0}}}},
        {"out of turn", {}, 6, 7, 2, {}},
        {"an occupied cell", {6, 7, 2}, 6, 7, 1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int x = c.x, y = c.y, turn = c.turn;
        const std::vector<gamepeer::Frame> frames = Received("Place", {ProbeInts(c.stones), &x, &y, &turn});
        EXPECT_EQ(frames, c.frames) << PeerFrameText(frames);
    }
}

// On a 320 x 400 screen at scale 1 the view is 240 x 240 at (40, 80), cells of 30 px, the view
// at scroll 0: a tap selects, a second tap on the cursor places, 10 px of movement is a drag.
TEST_F(TableTest, FiveInRowTapsSelectPlaceAndDrag)
{
    const struct
    {
        const char* name;
        int px, py, rx, ry, cursorX, cursorY;
        const char* outcome;
    } cases[] = {
        {"a tap selects the cell", 105, 145, 105, 145, 10, 10, "cursor 2 2 scroll 0 0"},
        {"9 px is still a tap", 105, 145, 96, 136, 10, 10, "cursor 2 2 scroll 9 9"},
        {"a tap on the cursor places", 105, 145, 105, 145, 2, 2, "cursor 2 2 scroll 0 0 placed"},
        {"10 px is a drag", 105, 145, 95, 145, 10, 10, "cursor 10 10 scroll 10 0"},
        {"a drag beyond the start is clamped", 105, 145, 125, 165, 10, 10, "cursor 10 10 scroll 0 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int px = c.px, py = c.py, rx = c.rx, ry = c.ry, cx = c.cursorX, cy = c.cursorY;
        EXPECT_EQ(ProbeStr(TableCall("Tap", {&px, &py, &rx, &ry, &cx, &cy})), c.outcome);
    }
}

// A quarter of the remaining distance a frame, the remainder kept in sixteenths: from 0 toward
// 100 the view stands at 25, 43 (remainder 12), 58, 68, 76, 82.
TEST_F(TableTest, FiveInRowViewGlidesAQuarterPerFrame)
{
    int target = 100, n = 6;
    EXPECT_EQ(ProbeIntsOf(TableCall("Glide", {&target, &n})), (std::vector<int> {25, 43, 58, 68, 76, 82}));
}
// At scale 2 in the lobby a seat stored at (100, 120) is drawn at (200, 240), its mark at
// (200, 130); during a game at (100, 120) with the mark at (100, 20). The owner's mark wins over
// the ready mark; no mark and no lobby picture while a game runs.
// The seats stand at screen pixels (their anchors hold the display scale), in the lobby as
// during a game: at scale 2 a lobby that multiplied them by the scale drew them off the screen.
TEST_F(TableTest, SeatsDrawWhereTheyStandInTheLobbyAndDuringAGame)
{
    const struct
    {
        const char* name;
        int unit;
        bool playing, owner, ready;
        std::vector<int> drawn;
    } cases[] = {
        {"lobby at scale 2, ready", 2, false, false, true, {100, 120, 100, 20, 1, 1}},
        {"game at scale 2", 2, true, false, true, {100, 120, 100, 20, 0, 0}},
        {"lobby at scale 1, the ready owner", 1, false, true, true, {100, 120, 100, 70, 2, 1}},
        {"game at scale 1", 1, true, true, false, {100, 120, 100, 70, 0, 0}},
        {"lobby, neither", 1, false, false, false, {100, 120, 100, 70, 0, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int x = 100, y = 120, unit = c.unit;
        mono_bool playing = c.playing, owner = c.owner, ready = c.ready;
        EXPECT_EQ(ProbeIntsOf(TableCall("SeatPaint", {&x, &y, &unit, &playing, &owner, &ready})), c.drawn);
    }
}

TEST_F(TableTest, TheCountdownShowsWholeSecondsOnlyAtTheTurn)
{
    const struct
    {
        int left;
        const char* shown;
    } cases[] = {{2500, "'2' ''"}, {999, "'0' ''"}, {0, "'' ''"}, {30000, "'30' ''"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.left);
        int left = c.left;
        EXPECT_EQ(ProbeStr(TableCall("Countdown", {&left})), c.shown);
    }
}
// A table value that is not a decimal number sends nothing and logs one line; a negative one
// sends nothing either; a number goes out as 19.
TEST_F(TableTest, TableValueTextThatIsNoNumberSendsNothingAndLogsOnce)
{
    const struct
    {
        const char* text;
        size_t logged;
        std::vector<gamepeer::Frame> frames;
    } cases[] = {
        {"x1", 1, {}},
        {"", 1, {}},
        {"99999999999", 1, {}},
        {"-4", 0, {}},
        {"40", 0, {{19, {3, 4, 0, 0, 0, 40}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        LogCapture log;
        const std::vector<gamepeer::Frame> frames = Received("TableValue", {NewString(c.text)});
        EXPECT_EQ(frames, c.frames) << PeerFrameText(frames);
        EXPECT_EQ(log.CountContaining("Table value is not a number"), c.logged);
    }
}

// A seat entry that is not a participant and a seat list shorter than the seats are the
// runtime's errors, and the table stays as it was.
TEST_F(TableTest, ABadSeatListLeavesTheTableAsItWas)
{
    const struct
    {
        int kind;
        const char* outcome;
    } cases[] = {
        {0, "InvalidCastException owner 7 value 50 seats 2 zone True"},
        {1, "ArgumentOutOfRangeException owner 7 value 50 seats 2 zone True"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        int kind = c.kind;
        EXPECT_EQ(ProbeStr(TableCall("BadJoin", {&kind})), c.outcome);
    }
}

// Five seats have five anchor indexes and the table only four anchors: placing the fifth is the
// runtime's index error; what was placed stays, and the table stays the current one.
TEST_F(TableTest, AnAnchorIndexOutsideTheAnchorsIsTheRuntimesIndexError)
{
    EXPECT_EQ(ProbeStr(TableCall("BadAnchor", {})), "IndexOutOfRangeException; seat 0 at anchor True; current True");
}

// In the lobby the screen is filled black and the area text, the table title and the value are
// drawn; during a game none of that, but the two name bars (the player's centred along the
// bottom, the other's at the top, y 2) with the countdown at the mover: in five-in-a-row and in
// Xiangqi alike.
TEST_F(TableTest, TheLobbyPictureIsDrawnOnlyOutsideAGame)
{
    const struct
    {
        const char* name;
        mono_bool playing, xiangqi;
        const char* fill;
        std::vector<std::string> present, absent;
    } cases[] = {
        {"five-in-a-row lobby", 0, 0, "lobby fill yes", {"Room 3, table 4@", "50 points@"}, {"p8@"}},
        {"five-in-a-row game", 1, 0, "lobby fill no", {"p7@160,", "p8@160,2 ", "30@"}, {"Room 3, table 4@", "50 points@"}},
        {"Xiangqi lobby", 0, 1, "lobby fill yes", {"Room 3, table 4@", "50 points@"}, {"p8@", "30@"}},
        {"Xiangqi game", 1, 1, "lobby fill no", {"p7@160,", "p8@160,2 ", "30@"}, {"Room 3, table 4@", "50 points@"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mono_bool playing = c.playing, xiangqi = c.xiangqi;
        const std::string painted = ProbeStr(TableCall("PaintArea", {&playing, &xiangqi})) + " ";
        EXPECT_EQ(painted.rfind(c.fill, 0), 0u) << painted;
        for (const std::string& text : c.present)
            EXPECT_NE(painted.find(text), std::string::npos) << text << " in " << painted;
        for (const std::string& text : c.absent)
            EXPECT_EQ(painted.find(text), std::string::npos) << text << " in " << painted;
    }
}

// A name without an icon is centred on the screen's middle; an icon shifts it right by 6 x
// scale with the icon left of it; the player's bar lies along the bottom, the other's at the top.
TEST_F(TableTest, NameBarsShiftTheNameByTheIcon)
{
    const struct
    {
        const char* name;
        mono_bool own;
        int icon, unit;
        int shift, top;   // the name's x - cx, its y when at the top (-1: along the bottom)
    } cases[] = {
        {"own, no icon", 1, -1, 1, 0, -1},
        {"own, icon, scale 1", 1, 3, 1, 6, -1},
        {"own, icon, scale 2", 1, 3, 2, 12, -1},
        {"other, no icon", 0, -1, 1, 0, 2},
        {"other, icon, scale 2", 0, 3, 2, 12, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mono_bool own = c.own;
        int icon = c.icon, unit = c.unit;
        const std::vector<int> bar = ProbeIntsOf(TableCall("DuelBar", {&own, &icon, &unit}));
        ASSERT_EQ(bar.size(), 5u);
        EXPECT_EQ(bar[0], c.shift);
        EXPECT_EQ(bar[1], c.shift);
        EXPECT_EQ(bar[2], c.icon == -1 ? 0 : 1);
        if (c.top >= 0)
        {
            EXPECT_EQ(bar[3], c.top);
        }
        else
        {
            EXPECT_GT(bar[3], 300);
        }
        if (c.icon == -1)
        {
            EXPECT_EQ(bar[4], 0) << "the painted name sits where the layout says";
        }
    }
}

// The bars sit 5 pixels higher with either image set, 10 lower before one is chosen.
TEST_F(TableTest, DuelBarsShiftByTheImageSet)
{
    for (int set : {1, 2, 0})
    {
        SCOPED_TRACE(set);
        const std::vector<int> at = ProbeIntsOf(TableCall("DuelBarOwnNameY", {&set}));
        ASSERT_EQ(at.size(), 2u);
        EXPECT_EQ(at[0], at[1] + (set > 0 ? -5 : 10));
    }
}

TEST_F(TableTest, AKeyOpensTheChatLineForTheArea)
{
    EXPECT_EQ(ProbeStr(TableCall("KeyOpensChat", {})), "True True");
}

// The settings (the choice only outside area kind 0), the owner's pick and the information list
// the other occupied seats; the choice offers 2, 3 and 4.
TEST_F(TableTest, SubMenusListTheirEntries)
{
    const struct
    {
        int code;
        std::vector<int> ids;
        int kind;
        const char* shown;
    } cases[] = {
        {1, {7, 8}, 1, "Table value:10, Table size:11, Table password:12"},
        {1, {7, 8}, 0, "Table value:10, Table password:12"},
        {2, {7, -1, 8, 9}, 1, "p8:OwnerPickAction, p9:OwnerPickAction"},
        {3, {7, 8}, 1, "p8:ParticipantInfoAction"},
        {3, {7, -1}, 1, ""},
        {11, {7, 8}, 1, "Two:ChoiceValueAction, Three:ChoiceValueAction, Four:ChoiceValueAction"},
        {7, {7, 8}, 1, "none"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        int code = c.code, kind = c.kind;
        EXPECT_EQ(ProbeStr(TableCall("SubMenu", {&code, ProbeInts(c.ids), &kind})), c.shown);
    }
}

// The entries send: the choice 56 with its value, the owner's pick 11 with the participant, the
// information -22 with the participant.
TEST_F(TableTest, SubMenuEntriesSendTheirRequests)
{
    const struct
    {
        int code, index;
        gamepeer::Frame frame;
    } cases[] = {
        {11, 0, {56, {3, 4, 2}}},
        {11, 2, {56, {3, 4, 4}}},
        {2, 1, {11, {3, 4, 0, 0, 0, 9}}},
        {3, 0, {-22, {0, 0, 0, 8}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.index));
        int code = c.code, index = c.index;
        const std::vector<gamepeer::Frame> frames = Received("RunSubMenuEntry", {&code, &index});
        EXPECT_EQ(frames, std::vector<gamepeer::Frame>{c.frame}) << PeerFrameText(frames);
    }
}
// The builder's size of a named picture at a scale index, as { width, height }.
std::vector<int> TableBuilderPictureSize(const char* name, int scale)
{
    for (const DataBuilder::NamedGamePicture& picture : DataBuilder::kNamedGamePictures)
        if (std::strcmp(picture.name, name) == 0)
            return {picture.frameWidth[scale], picture.frameHeight[scale] * picture.frames};
    ADD_FAILURE() << "no picture " << name;
    return {0, 0};
}

// Joining a table loads the two seat marks and the turn marker of the resource set in use; the
// card frames are loaded at a card table (kind 1) and dropped at the others.
TEST_F(TableTest, JoiningLoadsTheSeatPicturesAndTheCardFramesByAreaKind)
{
    const struct
    {
        int resourceSet, kind;
    } cases[] = {{1, 1}, {2, 1}, {1, 0}, {2, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("resource set " + std::to_string(c.resourceSet) + " kind " + std::to_string(c.kind));
        const int scale = c.resourceSet - 1;
        std::vector<int> expected;
        for (const char* name : {"Ui/ReadyMark", "Ui/OwnerMark", "Ui/TurnMarker"})
        {
            const std::vector<int> size = TableBuilderPictureSize(name, scale);
            expected.insert(expected.end(), size.begin(), size.end());
        }
        expected.push_back(c.kind == 1 ? 1 : 0);
        int set = c.resourceSet, kind = c.kind;
        EXPECT_EQ(ProbeIntsOf(TableCall("JoinPictures", {&set, &kind})), expected);
    }
}

// Seat 7 the player and owner, 8 ready, 9 not: { pose offset, pose (0 standing, 2 seated) } per
// seat. The join stands everyone (their frames follow); in the lobby the owner and the ready
// one sit raised; not during a game nor in hall mode; the server's confirmation seats and
// raises at once.
TEST_F(TableTest, SeatsTakeTheirPosesFromJoinLobbyAndConfirmations)
{
    const struct
    {
        const char* name;
        int step;
        std::vector<int> poses;
    } cases[] = {
        {"the join", 0, {0, 0, 0, 0, 0, 0}},
        {"a lobby frame", 1, {-8, 2, -8, 2, 0, 0}},
        {"a frame during a game", 2, {0, 0, 0, 0, 0, 0}},
        {"a frame in hall mode", 3, {0, 0, 0, 0, 0, 0}},
        {"8 not ready, 9 ready", 4, {0, 0, 0, 0, -8, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int step = c.step;
        EXPECT_EQ(ProbeIntsOf(TableCall("SeatPoses", {&step})), c.poses);
    }
}

TEST_F(TableTest, PlacedSeatsMakeTheirAnchorHomeAndTheirFacingTheRestFacing)
{
    EXPECT_EQ(ProbeStr(TableCall("PlacedHome", {})), "home at the anchor True; rest facing True");
}

TEST_F(TableTest, ASecondJoinEmptiesTheOldSeatList)
{
    EXPECT_EQ(ProbeStr(TableCall("OldListAfterRejoin", {})), "old list 0");
}

// Command 1 opens the list popup; the confirmed end of a game (50) opens it too and returns to
// the lobby; 6 does nothing.
TEST_F(TableTest, BoxCommandsOpenTheListPopup)
{
    const struct
    {
        int id;
        const char* shown;
    } cases[] = {
        {1, "popup True; playing True; turn 8"},
        {50, "popup True; playing False; turn -1"},
        {6, "popup False; playing True; turn 8"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        int id = c.id;
        EXPECT_EQ(ProbeStr(TableCall("BoxCommand", {&id})), c.shown);
    }
}

// The text-entry dialog's table value (100: negative and no number send nothing) and table
// text (101).
TEST_F(TableTest, DialogCommandsSendTheTypedValueAndText)
{
    const std::vector<gamepeer::Frame> expected = {
        {19, {3, 4, 0, 0, 0, 12}},
        {18, {3, 4, 0, 2, 'p', 'w'}},
    };
    const std::vector<gamepeer::Frame> frames = Received("SendDialogRequests", {});
    EXPECT_EQ(frames, expected) << PeerFrameText(frames);
}

// Leaving a two-seat table ends the round for the player (its commands go); at four seats they
// stay until the server answers.
TEST_F(TableTest, LeavingATwoSeatTableClearsItsCommands)
{
    const struct
    {
        int seats;
        const char* shown;
    } cases[] = {
        {2, "left none; center none"},
        {4, "left 0; center 2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seats);
        int seats = c.seats;
        EXPECT_EQ(ProbeStr(TableCall("LeaveCommands", {&seats})), c.shown);
    }
}
// The stones are the pack's two pictures, centred one pixel right of and below the cell's
// centre: the player's the own stone image, the opponent's the other.
TEST_F(TableTest, FiveInRowDrawsTheStonePicturesAtTheirCells)
{
    for (int unit : {1, 2})
        for (int own : {0, 1})
        {
            SCOPED_TRACE("scale " + std::to_string(unit) + " own image " + std::to_string(own));
            const int cell = 20 + 10 * unit;
            const std::vector<int> ownSize = TableBuilderPictureSize(own == 0 ? "FiveStone0" : "FiveStone1", unit - 1);
            const std::vector<int> otherSize = TableBuilderPictureSize(own == 0 ? "FiveStone1" : "FiveStone0", unit - 1);
            const std::vector<int> expected = {
                own,     3 * cell + cell / 2 + 1, 4 * cell + cell / 2 + 1, 3, ownSize[0],   ownSize[1],
                1 - own, 5 * cell + cell / 2 + 1, 6 * cell + cell / 2 + 1, 3, otherSize[0], otherSize[1],
            };
            int u = unit, o = own;
            EXPECT_EQ(ProbeIntsOf(TableCall("StonesDrawn", {&u, &o})), expected);
        }
}
// The marks the join loaded are drawn over the seats: the ready player's ready mark and the
// owner's mark, 50 px (times the scale) above each, centred; none during a game.
TEST_F(TableTest, TheJoinsMarksAreDrawnOverTheSeats)
{
    const struct
    {
        int unit;
        bool playing;
    } cases[] = {{1, false}, {2, false}, {2, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE("scale " + std::to_string(c.unit) + (c.playing ? " playing" : " lobby"));
        std::vector<int> expected;
        if (!c.playing)
            for (const auto& [mark, x] : {std::pair<int, int>{0, 100}, {1, 150}})
                expected.insert(expected.end(), {mark, x, 120 - 50 * c.unit, 3});
        int unit = c.unit;
        mono_bool playing = c.playing;
        EXPECT_EQ(ProbeIntsOf(TableCall("MarksDrawn", {&unit, &playing})), expected);
    }
}
// A participant walks to its seat's spot; an id without a seat moves nobody.
TEST_F(TableTest, AParticipantMovesToItsSeatSpot)
{
    const struct
    {
        int id;
        const char* shown;
    } cases[] = {
        {8, "True; 7 at 5,5 state 0; 8 at 30,40 state 1"},
        {7, "True; 7 at 10,20 state 1; 8 at 5,5 state 0"},
        {9, "False; 7 at 5,5 state 0; 8 at 5,5 state 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        int id = c.id;
        EXPECT_EQ(ProbeStr(TableCall("SeatSpot", {&id})), c.shown);
    }
}
// The move command uses up the key and the release that chose it, on the player's turn or not.
TEST_F(TableTest, FiveInRowMoveCommandUsesUpTheKeyAndTheRelease)
{
    for (const bool mine : {true, false})
    {
        SCOPED_TRACE(mine ? "the player's turn" : "the other's turn");
        mono_bool turn = mine;
        EXPECT_EQ(ProbeStr(TableCall("MoveCommandKeys", {&turn})), "key False; release False");
    }
}
} // namespace TableCases
