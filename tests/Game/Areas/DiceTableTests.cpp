// The dice betting table (ListArea) with its chips and dice on the host level's controller (probe
// DiceProbe): taps, the owner who never bets, the timer's bets, the answer to the dice, chip colours,
// chips gliding and drawn, the dice's faces and the move picks; requests go over the shared
// transport to the game-server peer (tools/gamepeer) in this process, checked byte for byte.
#include "tests/Game/Areas/AreaProbeValues.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeer.h"

#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace DiceCases
{
using namespace AreaProbeValues;
using DiceTest = HostLevelTest;

MonoClass* Dice() { return ProbeClass("DiceProbe"); }
MonoObject* DiceCall(const char* name, std::vector<void*> args) { return ProbeCall(Dice(), name, std::move(args)); }

// The probe call with the transport connected to a fresh peer, then the marker request 6;
// returns the call's answer and what the peer received in between.
std::vector<gamepeer::Frame> DiceReceived(const char* name, std::vector<void*> args, MonoObject** answer = nullptr)
{
    gamepeer::Peer peer({});
    EXPECT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(ProbeClass("AreasProbe"), "Connect", {&port});
    MonoObject* result = DiceCall(name, args);
    if (answer)
        *answer = result;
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

// At most six chips a game come from taps; a seventh tap adds none but still counts. Every
// chip added appends the six labels of the player's counts.
TEST_F(DiceTest, ASeventhTapAddsNoChipButCounts)
{
    const struct
    {
        int square, taps;
        std::vector<int> outcome;
    } cases[] = {{0, 1, {1, 1, 6}}, {2, 6, {6, 6, 36}}, {2, 7, {6, 7, 36}}, {5, 9, {6, 9, 36}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.taps) + " taps on " + std::to_string(c.square));
        int square = c.square, taps = c.taps;
        EXPECT_EQ(ProbeIntsOf(DiceCall("Taps", {&square, &taps})), c.outcome);
    }
}

// The squares follow the screen: the area made on one screen (the game makes it while the
// login's keyboard shortens the screen) and laid out again on another has the grid and square
// size of the new one, its squares keep their chips and take taps at their new places.
TEST_F(DiceTest, TheSquaresFollowARelayoutToAnotherScreen)
{
    const struct
    {
        const char* name;
        int width, height, unit;
        int size, left, top;
    } cases[] = {
        {"the same screen", 480, 320, 1, 48, 158, 100},
        {"the whole screen at scale 2", 960, 640, 2, 96, 326, 212},
        {"a narrow screen", 200, 300, 1, 32, 42, 106},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int width = c.width, height = c.height, unit = c.unit;
        std::vector<int> expected = {c.size};
        for (int k = 0; k < 6; ++k)
        {
            expected.push_back(c.left + (k % 3) * (c.size + 10));
            expected.push_back(c.top + (k / 3) * (c.size + 8));
        }
        expected.push_back(1);
        expected.push_back(2);
        EXPECT_EQ(ProbeIntsOf(DiceCall("Relaid", {&width, &height, &unit})), expected);
    }
}

// The owner gets no bet commands and never sends bets; a bettor's bets go out as 21 with the
// six counts once the game time has passed.
TEST_F(DiceTest, TheOwnerNeverBetsAndTheTimerSendsTheBets)
{
    const struct
    {
        const char* name;
        int owner;
        const char* outcome;
        std::vector<gamepeer::Frame> frames;
    } cases[] = {
        {"a bettor", 4, "action 4 right 9 locked 1 state 1", {{21, {3, 4, 0, 2, 0, 0, 0, 0}}}},
        {"the owner", 1, "action none right none locked 1 state 0", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int owner = c.owner;
        MonoObject* answer = nullptr;
        const std::vector<gamepeer::Frame> frames = DiceReceived("Expire", {&owner}, &answer);
        EXPECT_EQ(frames, c.frames) << PeerFrameText(frames);
        EXPECT_EQ(ProbeStr(answer), c.outcome);
    }
}

// 37 is answered with six counts, 6 on the first result's square; the dice are made and the
// countdown is gone once they exist.
TEST_F(DiceTest, DiceAreAnsweredWithSixOnTheFirstResult)
{
    const struct
    {
        int a, b, c;
        std::vector<uint8_t> counts;
    } cases[] = {{2, 5, 1, {3, 4, 0, 0, 6, 0, 0, 0}}, {0, 0, 0, {3, 4, 6, 0, 0, 0, 0, 0}}, {5, 1, 2, {3, 4, 0, 0, 0, 0, 0, 6}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a));
        int a = c.a, b = c.b, d = c.c;
        MonoObject* answer = nullptr;
        const std::vector<gamepeer::Frame> frames = DiceReceived("Dice", {&a, &b, &d}, &answer);
        EXPECT_EQ(frames, (std::vector<gamepeer::Frame> {{21, c.counts}})) << PeerFrameText(frames);
        EXPECT_EQ(ProbeIntsOf(answer), (std::vector<int> {3, 1, 0}));
    }
}

TEST_F(DiceTest, ChipColourFollowsTheBettorColumn)
{
    const struct
    {
        int column, colour;
    } cases[] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}, {4, -1}, {-1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.column);
        int column = c.column;
        EXPECT_EQ(*static_cast<int*>(mono_object_unbox(DiceCall("ChipColour", {&column}))), c.colour);
    }
}

// A chip halves the distance to its target each step; one pixel before or past the target it
// lands on it (and, arriving, has arrived).
TEST_F(DiceTest, AChipOnePixelFromItsTargetLandsOnIt)
{
    const struct
    {
        const char* name;
        int x, target;
        std::vector<int> steps;
    } cases[] = {
        {"one before", 9, 10, {10, 10, 1}},
        {"one past", 11, 10, {10, 10, 1}},
        {"from 0 toward 10", 0, 10, {5, 7, 0}},
        {"from 20 toward 10", 20, 10, {15, 12, 0}},
        {"from -3 toward 0", -3, 0, {-2, -1, 0}},
        {"from -2 toward 0", -2, 0, {-1, 0, 1}},
        {"on the target", 4, 4, {4, 4, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int x = c.x, target = c.target, n = 2;
        EXPECT_EQ(ProbeIntsOf(DiceCall("ChipSteps", {&x, &target, &n})), c.steps);
    }
}

// A seat's chips with amount 0 stay in the list but are not drawn.
TEST_F(DiceTest, ChipsOfAmountZeroAreKeptButNotDrawn)
{
    const struct
    {
        std::vector<int> amounts;
        std::vector<int> outcome;
    } cases[] = {{{0, 2, 0, 1, 0, 0}, {6, 2}}, {{0, 0, 0, 0, 0, 0}, {6, 0}}, {{1, 1, 1, 1, 1, 1}, {6, 6}}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ProbeIntsOf(DiceCall("DrawnChips", {ProbeInts(c.amounts)})), c.outcome);
    }
}

// A die steps through its face sequence on even frames and shows its final face at once when
// stopped.
TEST_F(DiceTest, ADieShowsItsFinalFaceAtOnceWhenStopped)
{
    for (int number = 0; number < 3; ++number)
    {
        SCOPED_TRACE(number);
        const std::vector<int> sequence = ProbeIntsOf(DiceCall("FaceSequence", {&number}));
        ASSERT_EQ(sequence.size(), 8u);
        int n = 18, final = 4;
        std::vector<int> expected;
        int position = 0, face = number;
        for (int frame = 0; frame < n; ++frame)
        {
            if (frame % 2 == 0)
            {
                position = position + 1 > 7 ? 0 : position + 1;
                face = sequence[position];
            }
            expected.push_back(face);
        }
        expected.push_back(final);
        EXPECT_EQ(ProbeIntsOf(DiceCall("Die", {&number, &n, &final})), expected);
    }
}

// A granted move: the first pick makes cancel the right command, the second sends 65 with the
// area bytes and both picks; a move onto the same square is refused by the server (65 with
// source = destination changes nothing, see the handler's cases).
TEST_F(DiceTest, AGrantedMoveSendsBothPicks)
{
    int from = 1, to = 4;
    MonoObject* answer = nullptr;
    const std::vector<gamepeer::Frame> frames = DiceReceived("Move", {&from, &to}, &answer);
    EXPECT_EQ(frames, (std::vector<gamepeer::Frame> {{65, {3, 4, 1, 4}}})) << PeerFrameText(frames);
    EXPECT_EQ(ProbeStr(answer), "first 1 second 4 right 9");
}
} // namespace DiceCases
