// The gem duel (ScrollingArea) on the host level's controller (probe DuelProbe): the line and
// possible-move patterns against a reference scan written here from the pattern tables, drags,
// swaps and their check, the matches reported as 64, the board's fall and refill, the turn flow,
// the effects, the bars, the attack run and the layout. Requests go over the shared transport to
// the game-server peer (tools/gamepeer) in this process and are checked byte for byte.
#include "tests/Game/Areas/AreaProbeValues.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeer.h"

#include <mono/metadata/object.h>

#include <random>
#include <string>
#include <vector>

namespace DuelCases
{
using namespace AreaProbeValues;
using DuelTest = HostLevelTest;

MonoClass* Duel() { return ProbeClass("DuelProbe"); }
MonoObject* DuelCall(const char* name, std::vector<void*> args) { return ProbeCall(Duel(), name, std::move(args)); }

// A board of distinct kinds (10 + cell): no line, no possible move.
std::vector<int> DistinctBoard()
{
    std::vector<int> kinds(64);
    for (int p = 0; p < 64; ++p)
        kinds[p] = 10 + p;
    return kinds;
}

std::vector<int> With(std::vector<int> kinds, std::initializer_list<int> cells, int kind)
{
    for (int p : cells)
        kinds[p] = kind;
    return kinds;
}

// The patterns as the duel's rules give them: (dr1, dc1, dr2, dc2).
const int kLines[6][4] = {{0, -1, 0, -2}, {-1, 0, -2, 0}, {0, 1, 0, 2}, {1, 0, 2, 0}, {0, -1, 0, 1}, {-1, 0, 1, 0}};
const int kMoves[16][4] = {{0, 1, 0, -2}, {0, 1, -1, -1}, {0, 1, 1, -1}, {0, 1, 0, 3}, {0, 1, -1, 2}, {0, 1, 1, 2},
                           {1, 0, 3, 0},  {1, 0, 2, -1},  {1, 0, 2, 1},  {1, 0, -2, 0}, {1, 0, -1, -1}, {1, 0, -1, 1},
                           {-1, -1, -1, 1}, {1, -1, 1, 1}, {-1, -1, 1, -1}, {-1, 1, 1, 1}};

bool On(int r, int c) { return r >= 0 && r < 8 && c >= 0 && c < 8; }

bool Fits(const std::vector<int>& k, int p, const int (&t)[4])
{
    int r = p / 8, c = p % 8;
    return On(r + t[0], c + t[1]) && On(r + t[2], c + t[3]) && k[(r + t[0]) * 8 + c + t[1]] == k[p] && k[(r + t[2]) * 8 + c + t[3]] == k[p];
}

int ReferenceFirstMove(const std::vector<int>& k)
{
    for (int p = 0; p < 64; ++p)
        for (int m = 0; m < 16; ++m)
            if (Fits(k, p, kMoves[m]))
                return p * 16 + m;
    return -1;
}

// Each line pattern alone, at a cell where it fits on the board and at one where it would
// leave it; with no selection or a busy board nothing is a line.
TEST_F(DuelTest, FormsLineAtTestsTheSixLinePatterns)
{
    const int p = 3 * 8 + 3;
    for (int t = 0; t < 6; ++t)
    {
        SCOPED_TRACE("pattern " + std::to_string(t));
        std::vector<int> kinds = DistinctBoard();
        kinds[p] = 1;
        kinds[(3 + kLines[t][0]) * 8 + 3 + kLines[t][1]] = 1;
        kinds[(3 + kLines[t][2]) * 8 + 3 + kLines[t][3]] = 1;
        int cell = p;
        mono_bool yes = 1, no = 0;
        EXPECT_TRUE(ProbeBool(DuelCall("FormsLine", {ProbeInts(kinds), &cell, &yes, &no})));
        EXPECT_FALSE(ProbeBool(DuelCall("FormsLine", {ProbeInts(kinds), &cell, &no, &no}))) << "no selection";
        EXPECT_FALSE(ProbeBool(DuelCall("FormsLine", {ProbeInts(kinds), &cell, &yes, &yes}))) << "busy";
        // One of the two cells different: no line.
        kinds[(3 + kLines[t][2]) * 8 + 3 + kLines[t][3]] = 2;
        EXPECT_FALSE(ProbeBool(DuelCall("FormsLine", {ProbeInts(kinds), &cell, &yes, &no})));
    }
    // At the board's edge the pattern's cells off the board never complete a line, even where
    // the row's other end has the kind.
    std::vector<int> edge = With(DistinctBoard(), {0, 7, 6}, 1);
    int corner = 0;
    mono_bool yes = 1, no = 0;
    EXPECT_FALSE(ProbeBool(DuelCall("FormsLine", {ProbeInts(edge), &corner, &yes, &no})));
}

// Each of the sixteen move patterns alone at cell (3, 3), then random boards of four kinds:
// the first fitting pattern in scan order, as the reference scan finds it.
TEST_F(DuelTest, HasPossibleMoveTakesTheFirstOfTheSixteenPatterns)
{
    std::vector<int> distinct = DistinctBoard();
    EXPECT_EQ(*static_cast<int*>(mono_object_unbox(DuelCall("FirstMove", {ProbeInts(distinct)}))), -1);
    for (int m = 0; m < 16; ++m)
    {
        SCOPED_TRACE("pattern " + std::to_string(m));
        std::vector<int> kinds = DistinctBoard();
        const int p = 27;
        kinds[p] = 1;
        kinds[(3 + kMoves[m][0]) * 8 + 3 + kMoves[m][1]] = 1;
        kinds[(3 + kMoves[m][2]) * 8 + 3 + kMoves[m][3]] = 1;
        const int expected = ReferenceFirstMove(kinds);
        ASSERT_NE(expected, -1);
        EXPECT_EQ(*static_cast<int*>(mono_object_unbox(DuelCall("FirstMove", {ProbeInts(kinds)}))), expected);
    }
    std::mt19937 random(110);
    for (int round = 0; round < 40; ++round)
    {
        std::vector<int> kinds(64);
        for (int& k : kinds)
            k = static_cast<int>(random() % (round < 20 ? 4 : 9));
        SCOPED_TRACE("random board " + std::to_string(round));
        EXPECT_EQ(*static_cast<int*>(mono_object_unbox(DuelCall("FirstMove", {ProbeInts(kinds)}))), ReferenceFirstMove(kinds));
    }
}

std::string DuelFrames(const std::vector<gamepeer::Frame>& frames)
{
    std::string text;
    for (const gamepeer::Frame& frame : frames)
        text += std::to_string(frame.command) + ": " + gamepeer::Hex(frame.body) + "\n";
    return text;
}

// Runs a probe call with the transport connected to a fresh peer, then a plain request 6 as a
// marker; returns the call's answer and what the peer received between the connection's first
// frame and the marker.
std::vector<gamepeer::Frame> DuelReceived(const char* name, std::vector<void*> args, std::string* answer = nullptr)
{
    gamepeer::Peer peer({});
    EXPECT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(ProbeClass("AreasProbe"), "Connect", {&port});
    MonoObject* result = DuelCall(name, args);
    if (answer)
        *answer = ProbeStr(result);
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
    return frames;
}

// Lines of three or more in rows and columns, reported once each in row-major order with no
// count; new gems (-2) never start or extend a line; no line with the pass flag passes (49).
TEST_F(DuelTest, FindMatchesReportsEachMarkedCellOnce)
{
    const struct
    {
        const char* name;
        std::vector<int> kinds;
        bool pass;
        std::vector<gamepeer::Frame> frames;
    } cases[] = {
        {"a row of four, marked from its first and second gem", With(DistinctBoard(), {8, 9, 10, 11}, 1), false, {{64, {3, 4, 8, 9, 10, 11}}}},
        {"a column of three", With(DistinctBoard(), {5, 13, 21}, 2), false, {{64, {3, 4, 5, 13, 21}}}},
        {"a cross shares its middle cell", With(DistinctBoard(), {17, 18, 19, 10, 26}, 3), false, {{64, {3, 4, 10, 17, 18, 19, 26}}}},
        {"three new gems make no line", With(DistinctBoard(), {40, 41, 42}, -2), false, {}},
        {"a new gem does not extend a line", With(With(DistinctBoard(), {40, 41, 42}, 4), {43}, -2), false, {{64, {3, 4, 40, 41, 42}}}},
        {"a new gem between two pairs breaks the line", With(With(DistinctBoard(), {48, 49, 51, 52}, 4), {50}, -2), false, {}},
        {"no line and the pass flag: 49", DistinctBoard(), true, {{49, {3, 4}}}},
        {"no line without the flag: nothing", DistinctBoard(), false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mono_bool pass = c.pass;
        const std::vector<gamepeer::Frame> frames = DuelReceived("FindMatches", {ProbeInts(c.kinds), &pass});
        EXPECT_EQ(frames, c.frames) << DuelFrames(frames);
    }
}

// A drag of more than half a cell swaps with that neighbour; at the board's edge nothing
// happens and the drag stays armed until the release; within the first second of the turn it
// is ignored. Cells of 24 px: half a cell is 12.
TEST_F(DuelTest, DragsSwapWithTheNeighbourBeyondHalfACell)
{
    const struct
    {
        const char* name;
        int cell, dx, dy, since;
        bool release;
        const char* outcome;
    } cases[] = {
        {"13 px right", 27, 13, 0, 5000, false, "selection 27 cursor 28 swapping"},
        {"12 px right is not yet a drag", 27, 12, 0, 5000, false, "selection -1 cursor 27 dragging"},
        {"13 px left", 27, -13, 0, 5000, false, "selection 27 cursor 26 swapping"},
        {"13 px down", 27, 0, 13, 5000, false, "selection 27 cursor 35 swapping"},
        {"13 px up", 27, 0, -13, 5000, false, "selection 27 cursor 19 swapping"},
        {"right from the last column stays armed", 31, 13, 0, 5000, false, "selection -1 cursor 31 dragging"},
        {"up from the top row stays armed", 3, 0, -13, 5000, false, "selection -1 cursor 3 dragging"},
        {"the release ends the armed drag", 31, 13, 0, 5000, true, "selection -1 cursor 31"},
        {"within the first second: ignored", 27, 13, 0, 900, false, "selection -1 cursor 27 dragging"},
        {"after the first second", 27, 13, 0, 1100, false, "selection 27 cursor 28 swapping"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int cell = c.cell, dx = c.dx, dy = c.dy, since = c.since;
        mono_bool release = c.release;
        EXPECT_EQ(ProbeStr(DuelCall("Drag", {&cell, &dx, &dy, &since, &release})), c.outcome);
    }
}

// The swap's check once the gems have traded places: a line at either gem sends 21 (selection,
// cursor) on the player's turn and nothing on the opponent's; no line undoes the swap, sends
// nothing and offers the commands again.
TEST_F(DuelTest, ASwapWithoutALineIsUndoneAndNeverSent)
{
    // The selection 1 and the cursor 0 swap: kind 1 from cell 0 moves to the selection and
    // completes 2, 3 (a line only at the selection) ...
    const std::vector<int> atSelection = With(With(DistinctBoard(), {0, 2, 3}, 1), {1}, 5);
    // ... or kind 1 from cell 1 moves to the cursor and completes 8, 16 below it.
    const std::vector<int> atCursor = With(With(DistinctBoard(), {1, 8, 16}, 1), {0}, 5);
    const struct
    {
        const char* name;
        std::vector<int> kinds;
        bool own;
        std::vector<gamepeer::Frame> frames;
        std::string start;
        const char* commands;
    } cases[] = {
        {"a line only at the selection", atSelection, true, {{21, {3, 4, 1, 0}}}, "5,1,1,1", "action 6 right none"},
        {"a line at the cursor", atCursor, true, {{21, {3, 4, 1, 0}}}, "1,5,", "action 6 right none"},
        {"no line: undone", DistinctBoard(), true, {}, "10,11,12", "action 20 right 21"},
        {"the opponent's swap is tested but not sent", atSelection, false, {}, "5,1,1,1", "action 6 right none"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int selection = 1, cursor = 0;
        mono_bool own = c.own;
        std::string answer;
        const std::vector<gamepeer::Frame> frames = DuelReceived("Swap", {ProbeInts(c.kinds), &selection, &cursor, &own}, &answer);
        EXPECT_EQ(frames, c.frames) << DuelFrames(frames);
        EXPECT_EQ(answer.rfind("kinds " + c.start, 0), 0u) << answer;
        EXPECT_NE(answer.find(c.commands), std::string::npos) << answer;
    }
}

// Every column starts (j x cell + 24) px above the board with speed -(13 + j); the rows of a
// column start together.
TEST_F(DuelTest, DropBoardStartsEachColumnHigherAndFaster)
{
    const struct
    {
        int fullHeight, unit, cell;
    } cases[] = {{320, 1, 24}, {250, 1, 16}, {640, 2, 72}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fullHeight) + " at scale " + std::to_string(c.unit));
        int full = c.fullHeight, unit = c.unit;
        std::vector<int> expected = {c.cell};
        for (int j = 0; j < 8; ++j)
        {
            expected.push_back(-(13 + j));
            expected.push_back(-(j * c.cell + 24));
        }
        EXPECT_EQ(ProbeIntsOf(DuelCall("Drop", {&full, &unit})), expected);
    }
}

// The server's match result: the matched gems go, their column closes up with new gems (-2)
// 24 px apart whose kinds arrive in the same message; gains only above 300 px of usable height;
// no combo text for a combo of 1; the server's texts 30 frames apart.
TEST_F(DuelTest, MatchResultsRefillTheColumnsAndShowTheTexts)
{
    std::vector<int> kinds(64);
    for (int p = 0; p < 64; ++p)
        kinds[p] = p % 5;
    const std::vector<int> three = {26, 34, 42};
    const std::vector<int> pairs = {2, 7, 10, 8, 18, 9};
    const struct
    {
        const char* name;
        int height, combo;
        std::vector<std::string> texts;
        std::string gains, shown;
    } cases[] = {
        {"301 px, combo 1, two texts", 301, 1, {"hit", "heal"}, " gains 1:1 4:1 2:1 texts", " 'hit'/0 'heal'/30"},
        {"300 px: no gains", 300, 1, {}, " gains texts", ""},
        {"combo 2", 301, 2, {"x"}, " gains 1:1 4:1 2:1 texts", " 'Combo x2'/20 'x'/0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int height = c.height, combo = c.combo;
        const std::string text = ProbeStr(DuelCall("Match", {ProbeInts(kinds), ProbeInts(three), ProbeInts(pairs), &combo, ProbeStrings(c.texts), &height}));
        // Column 2 lost rows 3, 4 and 5: rows 0..2 hold the new gems (7, 8, 9), the old rows
        // 0..2 (kinds 2, 0, 3) moved to rows 3..5; the new gems start 24 px apart above the
        // board, the lowest one 24 px above it, the gem of old row 0 at row 0's height.
        EXPECT_EQ(text.rfind("kinds 0,1,7,3,4,0,1,2/3,4,8,1,2,3,4,0/1,2,9,4,0,1,2,3/4,0,2,2,3,4,0,1/2,3,0,0,1,2,3,4/0,1,3,3,4,0,1,2/", 0), 0u) << text;
        EXPECT_NE(text.find(" ys -72 -48 -24 0"), std::string::npos) << text;
        EXPECT_NE(text.find(c.gains + c.shown), std::string::npos) << text;
        EXPECT_EQ(text.size() - text.find(" texts") - 6, c.shown.size()) << text;
    }
}

// The turn flow: the echo of the player's swap reports its lines; a settled board on the
// player's turn checks for a move; 21 and 49 after the end are ignored, 24 and 64 still applied;
// the timer passes the turn only while the swap is offered; the pass command passes.
TEST_F(DuelTest, TurnFlowSendsItsRequestsAndIgnoresLateOnes)
{
    std::vector<int> lineAtTop = DistinctBoard();
    lineAtTop[0] = lineAtTop[1] = lineAtTop[2] = 1;
    std::vector<int> movable = With(DistinctBoard(), {27, 28, 30}, 1);
    const struct
    {
        const char* name;
        std::vector<int> kinds;
        const char* codes;
        std::vector<gamepeer::Frame> frames;
        const char* last;
    } cases[] = {
        {"the echo of the player's swap reports its line", lineAtTop, "sw", {{64, {3, 4, 0, 1, 2}}}, "w: 1 turn 1 action none right none; "},
        {"the echo without a line passes", DistinctBoard(), "sw", {{49, {3, 4}}}, "w: 10 turn -1 action 6 right none; "},
        {"the turn to the player without a move: 24", DistinctBoard(), "sn", {{24, {3, 4}}}, "n: 10 turn 1 action none right none; "},
        {"the turn to the player with a move offers the swap", movable, "sn", {}, "n: 10 turn 1 action 20 right 21; "},
        {"the pass command", movable, "snp", {{49, {3, 4}}}, "p: 10 turn -1 action 6 right none; "},
        {"the timer passes while the swap is offered", movable, "snt", {{49, {3, 4}}}, "t: 10 turn -1 action 6 right none; "},
        {"the timer does not pass once a swap is under way", movable, "snpt", {{49, {3, 4}}}, "t: 10 turn -1 action 6 right none; "},
        {"the timer does not pass on the opponent's turn", movable, "smt", {}, "t: 10 turn 2 action none right none; "},
        {"21 after the end is ignored", movable, "seo", {}, "o: 10 turn -1 action none right 3 over; "},
        {"49 after the end is ignored", movable, "sen", {}, "n: 10 turn -1 action none right 3 over; "},
        {"24 after the end is applied", movable, "seb", {}, "b: 9 turn 1 action none right 3 over; "},
        {"64 after the end is applied", movable, "ser", {}, "r: -2 turn -1 action none right 3 over; "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string answer;
        const std::vector<gamepeer::Frame> frames = DuelReceived("Flow", {ProbeInts(c.kinds), NewString(c.codes)}, &answer);
        EXPECT_EQ(frames, c.frames) << DuelFrames(frames);
        EXPECT_GE(answer.size(), std::string(c.last).size());
        EXPECT_EQ(answer.substr(answer.size() - std::string(c.last).size()), c.last) << answer;
    }
}

// The effect of a cleared gem by kind: 5 none, 0 and 4 a burst (a spark and three falling
// particles), 1 a spark and one particle, 2 and 3 a spark and three, -1 nothing.
TEST_F(DuelTest, ClearedGemsStartTheEffectOfTheirKind)
{
    const struct
    {
        int kind;
        const char* effects;
    } cases[] = {
        {5, "sparks 0 falling 0 homing 0"}, {0, "sparks 1 falling 3 homing 0"}, {4, "sparks 1 falling 3 homing 0"},
        {1, "sparks 1 falling 0 homing 1"}, {2, "sparks 1 falling 0 homing 3"}, {3, "sparks 1 falling 0 homing 3"},
        {-1, "sparks 0 falling 0 homing 0"}, {7, "sparks 1 falling 0 homing 3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        int kind = c.kind;
        EXPECT_EQ(ProbeStr(DuelCall("GemEffect", {&kind})), c.effects);
    }
}

// The shown HP moves a hundredth of the maximum and one a frame toward the server's value.
TEST_F(DuelTest, BarsMoveTowardTheServersValues)
{
    const struct
    {
        int hp, max, change;
        std::vector<int> shown;
    } cases[] = {
        {1000, 1000, -23, {989, 978, 977}},
        {500, 1000, 23, {511, 522, 523}},
        {50, 99, -3, {49, 48, 47}},
        {10, 50, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.change) + " of " + std::to_string(c.max));
        int hp = c.hp, max = c.max, change = c.change;
        EXPECT_EQ(ProbeIntsOf(DuelCall("HpSteps", {&hp, &max, &change})), c.shown);
    }
}

// On the recording surface: a power of 0 shows no icon unless blinking, and then only outside
// the flash phase (frames 3..5 of 6); a power above 0 shows on every frame unless blinking.
TEST_F(DuelTest, ThePowerIconBlinksOutsideTheFlashPhase)
{
    const struct
    {
        int power, blink;
        std::vector<bool> shown;
    } cases[] = {
        {0, 0, {false, false, false, false, false, false}},
        {0, -1, {false, false, false, false, false, false}},
        {0, 5, {true, true, true, false, false, false}},
        {3, 0, {true, true, true, true, true, true}},
        {3, 5, {true, true, true, false, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.power) + " blink " + std::to_string(c.blink));
        int power = c.power, blink = c.blink;
        EXPECT_EQ(ProbeBoolsOf(DuelCall("PowerIcon", {&power, &blink})), c.shown);
    }
}

// The attacker turns back on the 21st update after arriving within 10 px (the 31st when
// critical); 11 px away it never starts; back at its seat the run ends.
TEST_F(DuelTest, TheAttackerTurnsBackAfterTheHit)
{
    const struct
    {
        int away;
        bool critical;
        std::vector<int> outcome;
    } cases[] = {
        {10, false, {21, -1, 0}},
        {0, false, {21, -1, 0}},
        {10, true, {31, -1, 0}},
        {11, false, {-1, -1, -1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.away) + (c.critical ? " critical" : ""));
        int away = c.away;
        mono_bool critical = c.critical;
        EXPECT_EQ(ProbeIntsOf(DuelCall("Attack", {&away, &critical})), c.outcome);
    }
}

// A particle closer to its target than its speed is removed without a last move; one as far as
// its speed moves on.
TEST_F(DuelTest, AParticleCloserThanItsSpeedIsRemovedWithoutAMove)
{
    const struct
    {
        int distance, speed;
        std::vector<int> outcome;
    } cases[] = {{5, 6, {0, -1}}, {12, 6, {1, 104}}, {20, 6, {1, 112}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        int distance = c.distance, speed = c.speed;
        // Heading 180, straight at the target: the speed grows by 2 before the test.
        EXPECT_EQ(ProbeIntsOf(DuelCall("Particle", {&distance, &speed})), c.outcome);
    }
}

// ApplyLayout: cell size 16 below 251 px of full height, else 24 x scale, 72 at scale 2; the
// board at the right edge with the same margin right as above and below.
TEST_F(DuelTest, LayoutPlacesTheBoardAtTheRightEdge)
{
    const struct
    {
        int width, fullHeight, footer, unit;
        std::vector<int> layout;
    } cases[] = {
        {480, 320, 30, 1, {24, 24, 40, 480 - 192 - 54, (320 - 20 - 192) / 2}},
        {320, 240, 30, 1, {16, 16, 40, 320 - 128 - 46, (240 - 20 - 128) / 2}},
        {960, 640, 60, 2, {72, 72, 80, 960 - 576 - 12, (640 - 40 - 576) / 2}},
        {960, 500, 60, 2, {72, 72, 80, 960 - 576 - 36, (500 - 40 - 576) / 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.fullHeight) + " at " + std::to_string(c.unit));
        int w = c.width, h = c.fullHeight, f = c.footer, u = c.unit;
        EXPECT_EQ(ProbeIntsOf(DuelCall("Layout", {&w, &h, &f, &u})), c.layout);
    }
}
} // namespace DuelCases

namespace DuelCases
{
// In a duel both figures stand (direction 0, whatever pose the lobby gave them) on one line:
// the full height less the footer, the painter's bottom inset, half a text line and 50.
TEST_F(DuelTest, DuelSeatsStandAboveTheFooterAndItsInset)
{
    for (int inset : {0, 5})
    {
        SCOPED_TRACE("inset " + std::to_string(inset));
        const int y = 320 - 30 - inset - 12 / 2 - 50;
        EXPECT_EQ(ProbeIntsOf(DuelCall("DuelSeats", {&inset})), (std::vector<int>{y, y, 0, 0}));
    }
}

// Back at its seat after the attack run, the duel's winner jumps (state 10, rising) with action
// 10; an attacker with no winner named stands (state 0) and keeps its action.
TEST_F(DuelTest, TheWinnerJumpsWhenItsAttackRunEnds)
{
    mono_bool yes = 1, no = 0;
    EXPECT_EQ(ProbeIntsOf(DuelCall("AttackEnd", {&yes})), (std::vector<int>{10, 10, 1}));
    EXPECT_EQ(ProbeIntsOf(DuelCall("AttackEnd", {&no})), (std::vector<int>{0, 4, 0}));
}

// Between duels the lobby draws every object that has a name, each with its mark 50 px above
// it: the owner at the bottom centre gets the owner mark; an object without a name is not drawn.
TEST_F(DuelTest, TheLobbyDrawsOnlyNamedObjects)
{
    mono_bool yes = 1, no = 0;
    EXPECT_EQ(ProbeStr(DuelCall("LobbyMarks", {&yes})), "240 265;");
    EXPECT_EQ(ProbeStr(DuelCall("LobbyMarks", {&no})), "");
}
} // namespace DuelCases
