// The two card tables on the host level's controller (probe CardTableProbe): the rummy table's
// meld rules, hand groups, input, turn timer, server messages and painting, and the shedding
// game's input, plays, passes and reveals. The requests go over the shared transport to the
// game-server peer (tools/gamepeer) in this process and are checked byte for byte; drawing is
// checked on a painter and a font that keep what they are asked to draw.
#include "tests/Game/Areas/AreaProbeValues.h"
#include "tests/Game/Controller/HostTestLevel.h"
#include "tools/gamepeer/GamePeer.h"

#include <mono/metadata/object.h>

#include <string>
#include <vector>

namespace CardTableCases
{
using namespace AreaProbeValues;
using CardTableTest = HostLevelTest;

MonoClass* CardProbe() { return ProbeClass("CardTableProbe"); }
// Value arguments go by address and managed arrays or strings as the object pointer itself. That
// is why the tests copy fields of their const case tables into plain locals first: the address of
// a const field does not convert to void*, and each local has to live until the call is done.
MonoObject* CardCall(const char* name, std::vector<void*> args) { return ProbeCall(CardProbe(), name, std::move(args)); }

// A null result becomes -999, which no test here expects, so a call that gave nothing fails its
// comparison instead of crashing in the unboxing.
int CardInt(MonoObject* result) { return result ? *static_cast<int32_t*>(mono_object_unbox(result)) : -999; }

// Counts the captured entries logged as an error or as an exception and leaves the other kinds
// out, so a message that logs something milder still counts 0.
size_t CardErrors(const LogCapture& log)
{
    size_t n = 0;
    // The comparison yields a bool that is added as 0 or 1.
    for (const CapturedLog& entry : log.Entries())
        n += entry.type == kLogTypeError || entry.type == kLogTypeException;
    return n;
}

// Runs a probe call with the transport connected to a fresh peer, then a plain request 6 as a
// marker; returns what came between the connection's first frame and the marker.
std::vector<gamepeer::Frame> CardReceived(const char* name, std::vector<void*> args, MonoObject** result = nullptr)
{
    // A new peer for each call keeps the frames of one case from mixing with those of the case
    // before.
    gamepeer::Peer peer({});
    EXPECT_TRUE(peer.Start());
    int port = peer.Port();
    CallStatic(ProbeClass("AreasProbe"), "Connect", {&port});
    // The arguments are passed as a copy of the vector, but the pointers in it still lead to the
    // caller's locals, which outlive this function.
    MonoObject* value = CardCall(name, args);
    if (result)
        *result = value;
    // The marker goes out after the tested call on the same connection, so once it has arrived,
    // everything the call sent has arrived before it. Without it an empty frame list could just
    // mean that the peer was read too early, and the tests that expect nothing to be sent would
    // prove nothing.
    CardCall("Marker", {});
    // The empty check has to come first because back() on an empty vector is undefined. Only the
    // newest frame is looked at, which is enough as nothing is sent after the marker.
    const bool marked = peer.WaitFor([](const gamepeer::Record& r) {
        return !r.frames.empty() && r.frames.back().frame.command == 6;
    });
    // Disconnecting comes before the check on the marker, so a timed-out wait still leaves the
    // shared transport closed for the next test. The checks in this function are EXPECTs because
    // gtest's ASSERT macros need a function returning void.
    CallStatic(ProbeClass("AreasProbe"), "Disconnect", {});
    EXPECT_TRUE(marked);
    std::vector<gamepeer::Frame> frames = peer.Snapshot().FramesOf(1);
    // The first frame belongs to making the connection and not to the tested call. If the
    // connection failed the list may be empty, and erasing begin() of an empty vector is
    // undefined.
    if (!frames.empty())
        frames.erase(frames.begin());
    // The last frame is dropped only if it really is the marker. After a timeout the frames that
    // did arrive stay whole, so the failing test prints them.
    if (!frames.empty() && frames.back().command == 6)
        frames.pop_back();
    return frames;
}

// ---- Meld rules -------------------------------------------------------------------------------

TEST_F(CardTableTest, RunsAndSetsNeedThreeGoodPairsAndNoBadOne)
{
    // A card value is rank x 4 + suit, with -1 for an empty entry. So 4, 8, 12 are ranks 1, 2, 3
    // of suit 0 and make a run, while 13 is rank 3 of suit 1 and breaks it. 48, 0, 4 are ranks 12,
    // 0, 1: a run does not wrap around. The order of the values does not matter and -1 entries are
    // skipped, but a card that appears twice (0, 0, 1) spoils a set.
    const struct
    {
        std::vector<int> values;
        bool run, set;
    } cases[] = {
        {{4, 8, 12}, true, false},
        {{4, 8, 13}, false, false},
        {{48, 0, 4}, false, false},
        {{12, 4, 8, -1, -1}, true, false},
        {{0, 1, 2}, false, true},
        {{0, 1}, false, false},
        {{0, 1, 2, 4}, false, false},
        {{1, 5, 9}, true, false},
        {{-1, 9, 5, 1}, true, false},
        {{0, 0, 1}, false, false},
        {{-1, -1, -1}, false, false},
    };
    for (const auto& c : cases)
    {
        // These cases have no names, so the printed values identify the one that failed.
        SCOPED_TRACE(::testing::PrintToString(c.values));
        EXPECT_EQ(ProbeBool(CardCall("IsRun", {ProbeInts(c.values)})), c.run);
        EXPECT_EQ(ProbeBool(CardCall("IsSet", {ProbeInts(c.values)})), c.set);
    }
}

// A plain ascending sort would put the -1 entries in front of the cards. The second input also
// holds card 0, which is a real card and must come first: 7, -1, 3, -1, 0 becomes 0, 3, 7, -1, -1.
TEST_F(CardTableTest, SortValuesPutsEmptyEntriesLast)
{
    EXPECT_EQ(ProbeIntsOf(CardCall("SortValues", {ProbeInts({-1, 9, 5, 1})})), (std::vector<int> {1, 5, 9, -1}));
    EXPECT_EQ(ProbeIntsOf(CardCall("SortValues", {ProbeInts({7, -1, 3, -1, 0})})), (std::vector<int> {0, 3, 7, -1, -1}));
}

// The free card 11 (rank 2, suit 3) between two groups joins the one with more rank points,
// the left one on a tie, and stays free when neither takes it.
TEST_F(CardTableTest, AFreeCardJoinsTheNeighbourGroupWithMoreRankPoints)
{
    // The points in the names count rank + 1 for each card already in the group, without the free
    // card. In the first case 8 and 9 are rank 2, so 3 + 3 = 6, and 15, 19, 23 are ranks 3, 4, 5,
    // so 4 + 5 + 6 = 15: the right group wins. In the second, 8, 9, 10 give 9 and 15, 19 give 4 +
    // 5 = 9, a tie that goes left.
    const struct
    {
        const char* name;
        // One group number per card: 0 is a free card, equal numbers are one group.
        std::vector<int> values, groups;
        // The number of the group the free card ends up in, or 0 when it stays free.
        int joined;
    } cases[] = {
        {"set of 6 points, run of 15: right", {8, 9, 11, 15, 19, 23}, {4, 4, 0, 5, 5, 5}, 5},
        {"set of 9, run of 9: the left on a tie", {8, 9, 10, 11, 15, 19}, {4, 4, 4, 0, 5, 5}, 4},
        {"only the left takes it", {8, 9, 11, 20, 24, 28}, {4, 4, 0, 5, 5, 5}, 4},
        {"neither takes it", {0, 4, 8, 11, 20, 24, 28}, {4, 4, 4, 0, 5, 5, 5}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int slot = 0;
        // Finds the free card's slot. The search has no bound, so every case must hold a 0 in its
        // groups.
        while (c.groups[slot] != 0)
            ++slot;
        EXPECT_EQ(CardInt(CardCall("Attach", {ProbeInts(c.values), ProbeInts(c.groups), &slot})), c.joined);
    }
}

// Regrouping forms runs and sets of three from the left; three melds in all offer the lay-down
// command (9).
TEST_F(CardTableTest, ThreeMeldsOfferTheLayDown)
{
    // The outcome is the offered command, or none, followed by the group numbers of the ten hand
    // slots. Groups formed here are numbered from 4, and slots past the given cards read 0. In the
    // first case 0 4 8, 13 17 21 and 26 30 34 are runs in suits 0, 1 and 2 and become groups 4, 5
    // and 6, while 51 stays free.
    const struct
    {
        const char* name;
        std::vector<int> values;
        // Melds already taken count toward the three: one group formed from 0, 4, 8 plus two taken
        // melds offers command 9, but two groups with none taken do not.
        int taken;
        const char* outcome;
    } cases[] = {
        {"three automatic groups", {0, 4, 8, 13, 17, 21, 26, 30, 34, 51}, 0, "9 4 4 4 5 5 5 6 6 6 0"},
        {"three taken melds", {51, 47}, 3, "9 0 0 0 0 0 0 0 0 0 0"},
        {"two groups", {0, 4, 8, 13, 17, 21, 40, 51}, 0, "none 4 4 4 5 5 5 0 0 0 0"},
        {"one group and two taken melds", {0, 4, 8, 51}, 2, "9 4 4 4 0 0 0 0 0 0 0"},
        {"a fourth card joins its run", {0, 4, 8, 12, 40}, 0, "none 4 4 4 4 0 0 0 0 0 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int taken = c.taken;
        EXPECT_EQ(ProbeStr(CardCall("Regroup", {ProbeInts(c.values), &taken})), c.outcome);
    }
}

// Removing a card from its group: an automatic group keeps the rest when it is still a meld;
// a taken meld refuses when the chain before the taken card would break (e > 1, e < t).
TEST_F(CardTableTest, CardsLeaveTheirGroupsOnlyWhereTheMeldSurvives)
{
    // The outcome tells whether the card may leave, then gives the ten slots' group numbers
    // afterwards; a refusal leaves the numbers as they were. Taking 4 out of 4 0 5 6 7 leaves the
    // chain with only 0, which is set free, and 5 6 7 remain as a set of rank 1. With 4 0 5 9 the
    // rest is only 5 and 9, two cards and no meld, so the card must stay.
    const struct
    {
        const char* name;
        // The raised list holds slots, not card values. In the last case slot 1, the card 4, is
        // raised, so after 0 leaves only 8 and 12 count. Two cards are no meld and the whole group
        // breaks up.
        std::vector<int> values, groups, raised;
        // Here taken is the value of the card that was taken from a discard, or -1 for an
        // automatic group; slot is the place of the card to remove.
        int taken, slot;
        const char* outcome;
    } cases[] = {
        {"a free card", {0, 9}, {0, 0}, {}, -1, 0, "true 0 0 0 0 0 0 0 0 0 0"},
        {"an automatic run of four keeps three", {0, 4, 8, 12}, {4, 4, 4, 4}, {}, -1, 0, "true 0 4 4 4 0 0 0 0 0 0"},
        {"an automatic run of three breaks up", {0, 4, 8}, {4, 4, 4}, {}, -1, 0, "true 0 0 0 0 0 0 0 0 0 0"},
        {"taken meld: the chain 4 8 12 ends before the taken 17", {0, 4, 8, 12, 17}, {1, 1, 1, 1, 1}, {}, 17, 0,
         "false 1 1 1 1 1 0 0 0 0 0"},
        {"taken meld: the taken 12 ends the chain, 17 goes free", {0, 4, 8, 12, 17}, {1, 1, 1, 1, 1}, {}, 12, 0,
         "true 0 1 1 1 0 0 0 0 0 0"},
        {"taken meld: a short chain set aside, the rest a set", {4, 0, 5, 6, 7}, {1, 1, 1, 1, 1}, {}, 5, 0,
         "true 0 0 1 1 1 0 0 0 0 0"},
        {"taken meld: the rest no meld", {4, 0, 5, 9}, {1, 1, 1, 1}, {}, 5, 0, "false 1 1 1 1 0 0 0 0 0 0"},
        {"raised cards do not count to the rest", {0, 4, 8, 12}, {4, 4, 4, 4}, {0, 1}, -1, 0, "true 0 0 0 0 0 0 0 0 0 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int taken = c.taken, slot = c.slot;
        EXPECT_EQ(ProbeStr(CardCall("Remove", {ProbeInts(c.values), ProbeInts(c.groups), ProbeInts(c.raised), &taken, &slot})), c.outcome);
    }
}

// ---- Requests ---------------------------------------------------------------------------------

TEST_F(CardTableTest, RummyRequestsReachTheServerByteForByte)
{
    // Each body starts with the two area bytes 3 and 4. Request 64 fills five card places and pads
    // the unused ones with 255, which is -1 as a signed byte, before its last byte. Request 65
    // ends each meld with a 255, so 0 4 8 and 13 14 15 can be told apart.
    const std::vector<gamepeer::Frame> expected = {
        {21, {3, 4, 20}},
        {63, {3, 4}},
        {64, {3, 4, 4, 8, 255, 255, 255, 1}},
        {64, {3, 4, 1, 2, 255, 255, 255, 0}},
        {65, {3, 4, 0, 4, 8, 255, 13, 14, 15, 255}},
        {67, {3, 4, 4, 8, 12, 16}},
        {67, {3, 4, 0, 4, 8, 12}},
    };
    const std::vector<gamepeer::Frame> frames = CardReceived("SendRequests", {});
    // Comparing the whole lists also catches an extra request, a lost one or a changed order.
    EXPECT_EQ(frames, expected) << PeerFrameText(frames);
}

// The refusals run through the peer because the text alone would not show that the request was
// held back: each case needs the text, the unchanged hand and an empty frame list together.
TEST_F(CardTableTest, RefusedActionsShowTheirTextSendNothingAndKeepTheHand)
{
    const struct
    {
        int kind;
        const char* text;
    } cases[] = {
        {0, "Choose at most five cards."},
        {1, "Choose at least two cards."},
        {2, "These cards make no meld."},
        {3, "It is not your turn."},
        {4, "Choose only one card."},
        {5, "Choose a card."},
        {6, "This card is bound to its meld."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        int kind = c.kind;
        MonoObject* result = nullptr;
        const std::vector<gamepeer::Frame> frames = CardReceived("Refusal", {&kind}, &result);
        EXPECT_EQ(ProbeStr(result), std::string(c.text) + "|unchanged");
        EXPECT_TRUE(frames.empty()) << PeerFrameText(frames);
    }
}

// ---- Input ------------------------------------------------------------------------------------

// Ten cards 28 px apart on a 320 px screen: a press on a card's centre is also on the next
// card, which lies on top and is taken. A drag follows only beyond 5 px on both axes; a release
// within 10 px toggles the raise.
TEST_F(CardTableTest, HandInputTakesTheTopCardFollowsDiagonalDragsAndTogglesOnTaps)
{
    // The outcome gives the slot under the finger, whether the card has begun to follow, and the
    // ten raise flags. Both limits are strict: 5 px on one axis keeps the card still however far
    // the other axis goes, and 6 px on both moves it. A release 9 px away is a tap and one 10 px
    // away is not. Moving and tapping are judged separately, so a drag of 9, 9 both moves the card
    // and raises it.
    const struct
    {
        const char* name;
        // Cases about movement use slot 9, the last card, because no later card lies over it to
        // take the press instead.
        int slot, dx, dy;
        bool release;
        const char* outcome;
    } cases[] = {
        {"the higher of two overlapping slots", 4, 0, 0, false, "dragged 5 moved 0 raised 0 0 0 0 0 0 0 0 0 0"},
        {"the last card alone", 9, 0, 0, false, "dragged 9 moved 0 raised 0 0 0 0 0 0 0 0 0 0"},
        {"horizontal only: nothing moves", 9, 30, 5, false, "dragged 9 moved 0 raised 0 0 0 0 0 0 0 0 0 0"},
        {"vertical only: nothing moves", 9, 5, 30, false, "dragged 9 moved 0 raised 0 0 0 0 0 0 0 0 0 0"},
        {"both beyond 5: the card follows", 9, 6, 6, false, "dragged 9 moved 1 raised 0 0 0 0 0 0 0 0 0 0"},
        {"a release within 10 raises even when moved", 9, 9, 9, true, "dragged 9 moved 1 raised 0 0 0 0 0 0 0 0 0 1"},
        {"a release 10 away is no tap", 9, 10, 2, true, "dragged 9 moved 0 raised 0 0 0 0 0 0 0 0 0 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int slot = c.slot, dx = c.dx, dy = c.dy;
        mono_bool release = c.release;
        EXPECT_EQ(ProbeStr(CardCall("Gesture", {&slot, &dx, &dy, &release})), c.outcome);
    }
}

// A dropped card goes into the slot it was dropped on and glides there from where it was dropped;
// the cards between shift one slot toward its old slot, each gliding to the home of its new slot.
TEST_F(CardTableTest, ADroppedCardTakesTheSlotAndTheCardsBetweenShift)
{
    // Each card starts as slot x 4, so its value shows where it came from. Moving slot 1 to slot 4
    // puts the 4 behind 8, 12 and 16, which each go one slot left; moving slot 8 to slot 2 pushes
    // 8 to 28 one slot right. The homes stay at 36 + 28 x slot, from 36 to 288, whichever card
    // lies there, so targets and homes must list the same numbers.
    const struct
    {
        const char* name;
        int from, to, dx, dy;
        const char* outcome;
    } cases[] = {
        {"to the right", 1, 4, 60, -20,
         "values 0 8 12 16 4 20 24 28 32 36 | targets 36 64 92 120 148 176 204 232 260 288 | dropped 0,0 homes 36 64 92 120 148 176 204 232 260 288"},
        {"to the left", 8, 2, -150, -20,
         "values 0 4 32 8 12 16 20 24 28 36 | targets 36 64 92 120 148 176 204 232 260 288 | dropped 0,0 homes 36 64 92 120 148 176 204 232 260 288"},
        {"onto itself: nothing", 3, 3, 5, 5,
         "values 0 4 8 12 16 20 24 28 32 36 | targets 36 64 92 120 148 176 204 232 260 288 | dropped 0,0 homes 36 64 92 120 148 176 204 232 260 288"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int from = c.from, to = c.to, dx = c.dx, dy = c.dy;
        EXPECT_EQ(ProbeStr(CardCall("MoveHand", {&from, &to, &dx, &dy})), c.outcome);
    }
}

// At scale 2 the thresholds double: 10 px on both axes before the card follows, 20 px for a tap.
TEST_F(CardTableTest, HandInputThresholdsScaleWithTheDisplay)
{
    const struct
    {
        const char* name;
        int dx, dy;
        bool release;
        const char* outcome;
    } cases[] = {
        {"10 px on both axes: nothing moves", 10, 10, false, "dragged 9 moved 0 raised 0 0 0 0 0 0 0 0 0 0"},
        {"11 px on both axes: the card follows", 11, 11, false, "dragged 9 moved 1 raised 0 0 0 0 0 0 0 0 0 0"},
        {"a release 19 px away is a tap", 19, 19, true, "dragged 9 moved 1 raised 0 0 0 0 0 0 0 0 0 1"},
        {"a release 20 px away is none", 20, 19, true, "dragged 9 moved 1 raised 0 0 0 0 0 0 0 0 0 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The scale goes in first as the unit. The offsets in the table are screen pixels and are
        // not multiplied again, so 10 here is the same border as 5 at scale 1.
        int unit = 2, slot = 9, dx = c.dx, dy = c.dy;
        mono_bool release = c.release;
        EXPECT_EQ(ProbeStr(CardCall("ScaledGesture", {&unit, &slot, &dx, &dy, &release})), c.outcome);
    }
}

// ---- Turn timer -------------------------------------------------------------------------------

TEST_F(CardTableTest, TheTurnTimerActsOnlyOnceTheLimitIsExceeded)
{
    // The limit itself still belongs to the player: at 20 of 20 seconds the keys stay and nothing
    // is sent, at 21 the table acts and clears both keys. For a discard the search starts with
    // slot 0 and moves on only to a higher free card. In 1 40 30 45 2 the 45 is grouped, so 40
    // goes out; in 44 40 30 45 2 no free card is above 44, so 44 goes out although it is grouped
    // itself.
    const struct
    {
        const char* name;
        // Phase 0 is the choice between taking and drawing, phase 1 the discard.
        int elapsed, limit, phase;
        std::vector<int> values, groups;
        const char* commands;
        std::vector<gamepeer::Frame> frames;
    } cases[] = {
        {"take or draw at the limit: nothing", 20, 20, 0, {1, 2}, {}, "7 8", {}},
        {"take or draw past the limit: draw", 21, 20, 0, {1, 2}, {}, "none none", {{63, {3, 4}}}},
        {"discard at the limit: nothing", 20, 20, 1, {1, 2}, {}, "4 none", {}},
        {"discard: the highest free card", 21, 20, 1, {1, 40, 30, 45, 2}, {0, 0, 0, 4, 0}, "none none", {{21, {3, 4, 40}}}},
        {"discard: slot 0 stays when no free card is higher, grouped or not", 21, 20, 1, {44, 40, 30, 45, 2}, {4, 0, 0, 4, 0},
         "none none", {{21, {3, 4, 44}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int elapsed = c.elapsed, limit = c.limit, phase = c.phase;
        MonoObject* result = nullptr;
        const std::vector<gamepeer::Frame> frames =
            CardReceived("Timer", {&elapsed, &limit, &phase, ProbeInts(c.values), ProbeInts(c.groups)}, &result);
        EXPECT_EQ(ProbeStr(result), c.commands);
        // The frames are compared even when none are expected, so a timer that acts at the limit
        // fails here.
        EXPECT_EQ(frames, c.frames) << PeerFrameText(frames);
    }
}

// ---- Server messages --------------------------------------------------------------------------

TEST_F(CardTableTest, TheDealSortsTheHandAndClearsTheKeysUnlessThePlayerIsFirst)
{
    // The outcome is the two key commands and then the ten hand slots. A deal brings nine cards,
    // so the tenth slot stays -1. In the second case the hand sorts to 0 4 8, 13 17 21 and 26 30
    // 34, three runs, and command 9 takes the first key. Unsorted, 26 would lie apart from 30 and
    // 34.
    const struct
    {
        const char* name;
        int first;
        std::vector<int> cards;
        const char* outcome;
    } cases[] = {
        {"another player first", 2, {51, 0, 4, 8, 13, 17, 21, 30, 40}, "none none 0 4 8 13 17 21 30 40 51 -1"},
        {"the player first, three melds: lay down", 1, {26, 0, 4, 8, 13, 17, 21, 30, 34}, "9 8 0 4 8 13 17 21 26 30 34 -1"},
        {"the player first, no meld: the keys stay", 1, {0, 5, 10, 15, 20, 25, 30, 35, 51}, "4 8 0 5 10 15 20 25 30 35 51 -1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int first = c.first;
        EXPECT_EQ(ProbeStr(CardCall("Deal", {&first, ProbeInts(c.cards)})), c.outcome);
    }
}

// Player 1 sits at the bottom; seats 2, 3, 4 are right, top, left. A discard enters from beyond
// its player's edge; the own discard from its hand slot.
TEST_F(CardTableTest, DiscardsEnterFromTheDiscardersSide)
{
    // The expected side is named by an enum because each side needs its own formula, built from
    // the sizes the probe reports.
    enum From { Top, Left, Right, Hand };
    const struct
    {
        const char* name;
        int discarder;
        From from;
    } cases[] = {
        {"the top player", 3, Top},
        {"the left player", 4, Left},
        {"the right player", 2, Right},
        {"the player's own", 1, Hand},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int discarder = c.discarder;
        const std::vector<int> v = ProbeIntsOf(CardCall("DiscardStart", {&discarder}));
        // This must stop the test, since the next line reads all ten entries by index.
        ASSERT_EQ(v.size(), 10u);
        // In order: the start x and y, the place the card glides to, the card's width and height,
        // the screen width, the x and y of the hand slot, and the seat's position number (0 top, 1
        // left, 2 own, 3 right).
        const int x = v[0], y = v[1], ax = v[2], ay = v[3], cw = v[4], ch = v[5], w = v[6], hx = v[7], hy = v[8], p = v[9];
        // A start half a card outside the edge puts a card placed by its centre just out of view:
        // one 40 px wide on a 320 px screen would start at x 340 on the right or -20 on the left.
        // The other coordinate already equals the target's, so the card slides in straight.
        switch (c.from)
        {
        case Top: EXPECT_EQ(p, 0); EXPECT_EQ(x, ax); EXPECT_EQ(y, -ch / 2); break;
        case Left: EXPECT_EQ(p, 1); EXPECT_EQ(x, -cw / 2); EXPECT_EQ(y, ay); break;
        case Right: EXPECT_EQ(p, 3); EXPECT_EQ(x, w + cw / 2); EXPECT_EQ(y, ay); break;
        case Hand: EXPECT_EQ(p, 2); EXPECT_EQ(x, hx); EXPECT_EQ(y, hy); break;
        }
    }
}

// After player 2 takes player 3's discard, the marker player's last discard fills the gap,
// unless player 3 is the marker player (-9 is an empty place).
TEST_F(CardTableTest, ATakeRefillsTheDiscardersGapFromTheMarkerPlayer)
{
    int marker = 4;
    // With player 4 as the marker player, the 30 fills the place that the take emptied.
    EXPECT_EQ(ProbeStr(CardCall("TakeRefill", {&marker})), "-9 30 -9 -9/-9 -9 -9 -9");
    // The same variable is reused, as its address is read anew by each call. Now the player with
    // the gap is the marker player, so nothing is moved into it and both rows stay empty.
    marker = 3;
    EXPECT_EQ(ProbeStr(CardCall("TakeRefill", {&marker})), "-9 -9 -9 -9/-9 -9 -9 -9");
}

TEST_F(CardTableTest, TheRoundResultNamesTheFirstLowestResult)
{
    // Negative results are no scores and cannot win: -1 shows no text and -2 shows that the player
    // gave up. Among the others the lowest wins and the earlier seat takes a tie, so in -1, 12, 5,
    // 5 the third player wins and the fourth loses. A result of 0 is a real score and wins the
    // second round.
    EXPECT_EQ(ProbeStr(CardCall("RoundResult", {ProbeInts({-1, 12, 5, 5})})), "-|Loses the round.|Wins the round!|Loses the round.|over");
    EXPECT_EQ(ProbeStr(CardCall("RoundResult", {ProbeInts({-2, 0, 7, -1})})), "Gave up.|Wins the round!|Loses the round.|-|over");
}

TEST_F(CardTableTest, LaidMeldsAppendAfterOneSeparator)
{
    // A row has twelve places and one -1 between melds. Three values fill 0 to 2, index 3 stays
    // the separator, and the new meld starts at 4. After two melds, which end at index 6, it
    // starts at 8 and ends at 10, so three melds of three just fit.
    const struct
    {
        const char* name;
        std::vector<int> row, cards;
        const char* outcome;
    } cases[] = {
        {"an empty row", {}, {1, 2, 3}, "1 2 3 -1 -1 -1 -1 -1 -1 -1 -1 -1"},
        {"three values: from index 4", {1, 2, 3}, {10, 11, 12}, "1 2 3 -1 10 11 12 -1 -1 -1 -1 -1"},
        {"two melds: from index 8", {1, 2, 3, -1, 5, 6, 7}, {20, 21, 22}, "1 2 3 -1 5 6 7 -1 20 21 22 -1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProbeStr(CardCall("LayDown", {ProbeInts(c.row), ProbeInts(c.cards)})), c.outcome);
    }
}

// A bad message is logged once, changes nothing, and the next message is handled.
TEST_F(CardTableTest, ABadRummyMessageIsDroppedWithOneLine)
{
    // Every kind breaks one limit of the table: cards run from 0 to 51, a discard row has places 0
    // to 3, a remaining row holds eleven cards, and a named player must have a seat.
    const struct
    {
        int kind;
        const char* name;
    } cases[] = {
        {0, "21 with card 60"},
        {1, "63 with card -3"},
        {2, "21 with row place 4"},
        {3, "64 whose marker player has no seat"},
        {4, "51 with a row of twelve"},
        {5, "65 of a player without a seat"},
        {6, "20 dealing 99"},
        {7, "62 with a taken card 70"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int kind = c.kind;
        // The capture starts before the call and ends with the iteration, so the count covers this
        // message alone.
        LogCapture log;
        // The turn is set by the good message that follows the bad one, which shows that the
        // handler still reads on.
        EXPECT_EQ(ProbeStr(CardCall("BadRummyMessage", {&kind})), "unchanged turn 2");
        EXPECT_EQ(CardErrors(log), 1u);
    }
}

// ---- Painting ---------------------------------------------------------------------------------

TEST_F(CardTableTest, CoveredHandCardsTakeFormBAboveFourteenPixelsElseByTheNeighbour)
{
    // The last slot is C throughout because no card covers it, and so is the cursor's card. Above
    // 14 px every other card takes B. At 14 px it takes A unless the card to its right is moving:
    // with slots 3 and 7 moving, slots 2 and 6 take B, since a neighbour that has left its place
    // uncovers them.
    const struct
    {
        const char* name;
        int spacing;
        std::vector<int> moving;
        int cursor;
        const char* forms;
    } cases[] = {
        {"spacing 28", 28, {3}, -1, "B B B B B B B B B C"},
        {"spacing 15", 15, {3}, -1, "B B B B B B B B B C"},
        {"spacing 14, all resting", 14, {}, -1, "A A A A A A A A A C"},
        {"spacing 14, slots 3 and 7 moving", 14, {3, 7}, -1, "A A B A A A B A A C"},
        {"the cursor card whole", 14, {}, 4, "A A A A C A A A A C"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int spacing = c.spacing, cursor = c.cursor;
        EXPECT_EQ(ProbeStr(CardCall("HandForms", {&spacing, ProbeInts(c.moving), &cursor})), c.forms);
    }
}

// A speaking seat's bubble is drawn last, over the table's cards (the seat figure draws it too,
// under them).
TEST_F(CardTableTest, ChatBubblesAreDrawnOverTheCards)
{
    // The text lists runs of equal draws in drawing order with their counts. The final bubble
    // entry is the one that matters: if it were gone, the cards drawn after the first would cover
    // the bubble.
    EXPECT_EQ(ProbeStr(CardCall("BubbleOrder", {})), "bubble x3, C x1, B x8, C x1, bubble x3");
}

// Index i in the result belongs to the group number at index i of the input, so groups 1 to 3 are
// at 0 to 2 and groups 4 to 6 at 3 to 5.
TEST_F(CardTableTest, GroupMarksShareColoursByThree)
{
    const std::vector<int> colours = ProbeIntsOf(CardCall("MarkColours", {ProbeInts({1, 2, 3, 4, 5, 6, 7, 0})}));
    ASSERT_EQ(colours.size(), 8u);
    EXPECT_EQ(colours[0], 0x073AF8);
    EXPECT_EQ(colours[1], 0x07E4F8);
    EXPECT_EQ(colours[2], 0x07F81E);
    for (int g = 0; g < 3; ++g)
    {
        SCOPED_TRACE(g + 1);
        EXPECT_EQ(colours[g + 3], colours[g]);
    }
    // Group 7, beyond the last numbered group, and 0, a free card, both give plain 0.
    EXPECT_EQ(colours[6], 0x000000);
    EXPECT_EQ(colours[7], 0x000000);
}

TEST_F(CardTableTest, MeldRowsCountOneStepPerGap)
{
    // A gap between melds counts as one step: 3 cards, a gap and 3 cards make 7. The count ends
    // where two empty entries follow each other, so the second row gives 3. In the last row the -1
    // at index 11 has no second one after it and is counted, which gives 12 and not 11.
    const struct
    {
        std::vector<int> row;
        int count;
    } cases[] = {
        {{3, 4, 5, -1, 7, 8, 9, -1, -1, -1, -1, -1}, 7},
        {{3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 3},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12},
        {{3, 4, 5, -1, 7, 8, 9, -1, 10, 11, 12, -1}, 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.row));
        EXPECT_EQ(CardInt(CardCall("MeldRowCount", {ProbeInts(c.row)})), c.count);
    }
    // The own seat's row: six cards, one step left empty between the two melds.
    const std::vector<int> xs = ProbeIntsOf(CardCall("OwnMeldXs", {ProbeInts({3, 4, 5, -1, 7, 8, 9})}));
    // The -1 itself gets no x, so seven entries give six positions.
    ASSERT_EQ(xs.size(), 6u);
    // The step is taken from the first two cards and not written as a number, because it depends
    // on the layout.
    const int step = xs[1] - xs[0];
    // Without this check, cards all drawn on one spot would pass: with a step of 0, every
    // difference below would be 0 as expected.
    EXPECT_GT(step, 0);
    EXPECT_EQ(xs[2] - xs[1], step);
    // These are the last card of the first meld and the first of the second, two steps apart
    // because of the gap.
    EXPECT_EQ(xs[3] - xs[2], 2 * step);
    EXPECT_EQ(xs[4] - xs[3], step);
    EXPECT_EQ(xs[5] - xs[4], step);
}

// On frame 10 the current player's label shows (10 mod 20 is above 5); below 160 px only it.
TEST_F(CardTableTest, NarrowScreensShowOnlyTheCurrentLabel)
{
    int width = 320, turn = 2;
    EXPECT_EQ(ProbeStr(CardCall("Labels", {&width, &turn})), "b1 b2 b3 b4");
    // 150 is under the 160 px limit, so the three labels of the waiting players go and only that
    // of player 2 stays.
    width = 150;
    EXPECT_EQ(ProbeStr(CardCall("Labels", {&width, &turn})), "b2");
}

TEST_F(CardTableTest, TheCountdownShowsOnlyWhileSecondsRemainAndTheRoundIsOpen)
{
    // The number shown is limit - elapsed, 20 - 5 = 15. At 0 and below the text is empty, so no
    // negative number appears, and a settled round hides it even with 15 seconds left.
    const struct
    {
        int elapsed, limit;
        bool settled;
        const char* shown;
    } cases[] = {
        {5, 20, false, "15"},
        {19, 20, false, "1"},
        {20, 20, false, ""},
        {25, 20, false, ""},
        {5, 20, true, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.elapsed) + (c.settled ? " settled" : ""));
        int elapsed = c.elapsed, limit = c.limit;
        mono_bool settled = c.settled;
        EXPECT_EQ(ProbeStr(CardCall("Countdown", {&elapsed, &limit, &settled})), c.shown);
    }
}

// ---- Shedding game ----------------------------------------------------------------------------

TEST_F(CardTableTest, SheddingDragsFollowBeyondFiveAndTapsSelectWithinTen)
{
    // The hand is 4 8 12 16 20 and the five selected flags follow its order. In the third case 12
    // px down is too far for a tap, while 3 px sideways is too little to follow, so the gesture
    // has no effect at all. At 5 px on both axes the card stays put but the release is still a
    // tap.
    const struct
    {
        const char* name;
        int card, dx, dy;
        const char* outcome;
    } cases[] = {
        {"a tap selects", 2, 0, 0, "moved 0 selected 0 0 1 0 0 order 4 8 12 16 20"},
        {"9 px is still a tap", 2, 9, 9, "moved 1 selected 0 0 1 0 0 order 4 8 12 16 20"},
        {"vertical only: no follow, no tap", 2, 3, 12, "moved 0 selected 0 0 0 0 0 order 4 8 12 16 20"},
        {"5 px on both axes: no follow", 2, 5, 5, "moved 0 selected 0 0 1 0 0 order 4 8 12 16 20"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int card = c.card, dx = c.dx, dy = c.dy, rx = 0, ry = 0;
        mono_bool at = false;
        EXPECT_EQ(ProbeStr(CardCall("SheddingGesture", {&card, &dx, &dy, &at, &rx, &ry})), c.outcome);
    }
}

// The dragged card follows the pointer, so it always lies under the release point itself: only
// another card there takes it, searched from the last card.
TEST_F(CardTableTest, SheddingDropsReorderOnlyOnAnotherCard)
{
    // Five cards as x, y pairs, so entries 0 and 2 are the x of the first two cards.
    const std::vector<int> places = ProbeIntsOf(CardCall("SheddingPlaces", {}));
    ASSERT_EQ(places.size(), 10u);
    const int step = places[2] - places[0];
    // The drags below are built from the step, so they reach the same cards in another layout. The
    // bound keeps -step + 20 negative; with a narrower step that drag would go right and miss the
    // card before.
    ASSERT_GT(step, 24);
    const struct
    {
        const char* name;
        int card, dx, dy;
        const char* order;
    } cases[] = {
        {"onto itself alone", 1, 6, -20, "4 8 12 16 20"},
        {"outside the hand", 1, 6, -300, "4 8 12 16 20"},
        {"onto the card before, over itself too", 1, -step + 20, -20, "8 4 12 16 20"},
        {"onto the last card", 0, 4 * step, -8, "8 12 16 20 4"},
        {"the last card onto the first", 4, -4 * step, -8, "20 4 8 12 16"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int card = c.card, dx = c.dx, dy = c.dy, rx = 0, ry = 0;
        mono_bool at = false;
        const std::string outcome = ProbeStr(CardCall("SheddingGesture", {&card, &dx, &dy, &at, &rx, &ry}));
        // Only the part after the word order is compared, since the moved and selected flags are
        // the subject of the test before.
        EXPECT_EQ(outcome.substr(outcome.find("order ") + 6), c.order) << outcome;
    }
}

TEST_F(CardTableTest, SheddingPlaysMustLeadLowestAndBeatTheTable)
{
    // The outcome is the refusal text, or - for none, then a number that reads 1 after a refusal
    // and -1 once the play is sent. In the first game the play itself must contain card 0; holding
    // it in the hand is not enough. On the table lies 6, rank 1 of suit 2: the 5 has the same rank
    // but a lower suit and loses, while 9 is rank 2 and wins.
    const std::string lowest = "The first play must hold the lowest card.";
    const std::string beat = "That does not beat the table.";
    const struct
    {
        const char* name;
        std::vector<int> hand, play, table;
        bool later;
        std::string outcome;
        std::vector<gamepeer::Frame> frames;
    } cases[] = {
        {"first game, no card 0", {0, 5, 9}, {5}, {}, false, lowest + "|1", {}},
        {"first game, with card 0", {0, 5, 9}, {0}, {}, false, "-|-1", {{21, {3, 4, 1, 0}}}},
        {"a later game, no card 0", {0, 5, 9}, {5}, {}, true, "-|-1", {{21, {3, 4, 1, 5}}}},
        {"does not beat the table", {1, 5, 9}, {5}, {6}, true, beat + "|1", {}},
        {"beats the table", {1, 5, 9}, {9}, {6}, true, "-|-1", {{21, {3, 4, 1, 9}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mono_bool later = c.later;
        MonoObject* result = nullptr;
        const std::vector<gamepeer::Frame> frames =
            CardReceived("SheddingPlay", {ProbeInts(c.hand), ProbeInts(c.play), ProbeInts(c.table), &later}, &result);
        EXPECT_EQ(ProbeStr(result), c.outcome);
        EXPECT_EQ(frames, c.frames) << PeerFrameText(frames);
    }
}

// A play with a move time of 0 runs 30 seconds; a pass with the clear flag empties the table.
TEST_F(CardTableTest, SheddingPlaysAndPassesSetTheTimerAndTheTable)
{
    // Left of the bar is the state after the play, with the time in seconds and again in
    // milliseconds: 12 gives 12000, and 0 is replaced by 30. Right of it is the table after the
    // pass: 0 cards and kind -1 when cleared, else the one card and its kind 0.
    const struct
    {
        int seconds;
        bool clear;
        const char* outcome;
    } cases[] = {
        {0, true, "30 1 0 30000 | 0 -1"},
        {0, false, "30 1 0 30000 | 1 0"},
        {12, false, "12 1 0 12000 | 1 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.seconds) + (c.clear ? " clear" : ""));
        int seconds = c.seconds;
        mono_bool clear = c.clear;
        EXPECT_EQ(ProbeStr(CardCall("SheddingTurns", {&seconds, &clear})), c.outcome);
    }
}

TEST_F(CardTableTest, UnreadableRevealedCardsLogAndShowOnlyTheBubble)
{
    // The first number counts the revealed cards. Thirteen valid ones replace the hand, which then
    // reads 0. Too few cards, or one value above 51, reveal nothing and leave the hand's 2 cards,
    // but the round is still settled and the bubble shown. The closing hi comes from the next
    // message, so the reading goes on.
    const struct
    {
        const char* name;
        std::vector<int> cards;
        const char* outcome;
        size_t errors;
    } cases[] = {
        {"thirteen cards", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "13 settled Your turn. hand 0 then hi", 0},
        {"three cards", {0, 1, 2}, "0 settled Your turn. hand 2 then hi", 1},
        {"a value outside the deck", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 80}, "0 settled Your turn. hand 2 then hi", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(ProbeStr(CardCall("SheddingReveal", {ProbeInts(c.cards)})), c.outcome);
        EXPECT_EQ(CardErrors(log), c.errors);
    }
}

TEST_F(CardTableTest, ABadSheddingMessageIsDroppedWithOneLine)
{
    for (int kind = 0; kind < 3; ++kind)
    {
        // The number alone identifies the kind of bad message, as these cases have no names.
        SCOPED_TRACE(kind);
        LogCapture log;
        EXPECT_EQ(ProbeStr(CardCall("BadSheddingMessage", {&kind})), "unchanged turn 3");
        EXPECT_EQ(CardErrors(log), 1u);
    }
}

// ---- The handlers' reading ------------------------------------------------------------------

// A message body after the two area bytes: signed bytes and 32-bit big-endian ints.
struct CardBody
{
    // One entry per byte, held as a signed value, because the bodies use -1 as a separator or for
    // no card.
    std::vector<int> v;
    // Appends one byte as given, without a range check, and hands back the body itself so that
    // calls can be chained in wire order.
    CardBody& B(int b)
    {
        v.push_back(b);
        return *this;
    }
    // Appends four bytes, highest first: I(2) gives 0, 0, 0, 2 and I(200) gives 0, 0, 0, -56.
    CardBody& I(int i)
    {
        // The shift is done on the unsigned value so that a negative int gives its plain bit
        // pattern, and the cast to int8_t brings each byte into the signed range the other entries
        // use. The counter must be signed, as it ends the loop at -8.
        for (int shift = 24; shift >= 0; shift -= 8)
            v.push_back(static_cast<int8_t>((static_cast<uint32_t>(i) >> shift) & 255));
        return *this;
    }
    // Appends several bytes with no length in front. Where a message carries a count, the case
    // adds it with B first.
    CardBody& Bs(std::vector<int> bytes)
    {
        v.insert(v.end(), bytes.begin(), bytes.end());
        return *this;
    }
};

// Each command's body read in its order and handed to the rummy table, whose state shows it.
TEST_F(CardTableTest, TheRummyHandlerReadsEachBodyInOrder)
{
    // An empty row of remaining cards, eleven places long.
    const std::string none = "-1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1";
    // Player n sits on seat n - 1 in these messages, so player 3's discards are read from drow 2.
    // Some bodies carry a byte too many on purpose: in the refused 21 and 64 the last one belongs
    // to a field that is read only on success, and the refusal must come out the same with it
    // there.
    const struct
    {
        const char* name;
        // An earlier message that brings the table into the needed state, or 0 for none. Only the
        // 67 cases use it: they need a meld laid down by a 65 before a card can join it.
        int preCommand;
        CardBody pre;
        int command;
        // In 51 eight ints come first, then the cards as one stream. Traced for 1 2 -1 3 -1 -1 -1
        // -1 4: seat 0 gets 1 2, seat 1 gets 3, seat 2 nothing, and the third -1 reaches seat 3.
        // No seat follows it, so the next two change nothing and 4 goes to seat 3.
        CardBody body;
        // Names the part of the table's state to read back, so one body can be checked from
        // several sides.
        const char* field;
        // In 62 the discards are 9 -1 10 11 -1 -1 12 -1 13. The first three -1 each move on one
        // seat, so the last seat reads 12 -1 13; there the -1 is a place without a card and the
        // row becomes 12 -9 13 -9. The 9 sent for the own seat is not kept, and its row reads
        // empty.
        std::string expected;
    } cases[] = {
        {"20: seconds", 0, {}, 20, CardBody().B(30).Bs({51, 0, 1, 2, 3, 4, 5, 6, 7}).I(2).I(4), "secs", "30"},
        {"20: nine cards, sorted", 0, {}, 20, CardBody().B(30).Bs({51, 0, 1, 2, 3, 4, 5, 6, 7}).I(2).I(4), "hand", "0 1 2 3 4 5 6 7 51 -1"},
        {"20: first and marker player", 0, {}, 20, CardBody().B(30).Bs({51, 0, 1, 2, 3, 4, 5, 6, 7}).I(2).I(4), "turn", "2 marker 4"},
        {"21 with card -1 reads no place: refused", 0, {}, 21, CardBody().I(2).I(3).B(-1).B(9), "box", "That card cannot be discarded."},
        {"21 refused: the discard key again", 0, {}, 21, CardBody().I(2).I(3).B(-1).B(9), "keys", "4 none"},
        {"21: the card in its place", 0, {}, 21, CardBody().I(1).I(3).B(24).B(2), "drow 2", "20 -9 24 -9"},
        {"21: last discard and discarder", 0, {}, 21, CardBody().I(1).I(3).B(24).B(2), "discard", "24 by 3"},
        {"21: the next player may take or draw", 0, {}, 21, CardBody().I(1).I(3).B(24).B(2), "keys", "7 8"},
        {"49", 0, {}, 49, CardBody().I(2).I(4), "turn", "2 marker 4"},
        {"49 for a player without a seat", 0, {}, 49, CardBody().I(9).I(4), "turn", "1 marker 3"},
        {"51: -1 begins the next seat", 0, {}, 51,
         CardBody().I(1).I(2).I(3).I(4).I(5).I(6).I(7).I(8).Bs({1, 2, -1, 3, -1, -1, -1, -1, 4}), "remaining 0",
         "1 2 -1 -1 -1 -1 -1 -1 -1 -1 -1"},
        {"51: surplus -1 keep the last seat", 0, {}, 51,
         CardBody().I(1).I(2).I(3).I(4).I(5).I(6).I(7).I(8).Bs({1, 2, -1, 3, -1, -1, -1, -1, 4}), "remaining 3",
         "4 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1"},
        {"51: an empty seat", 0, {}, 51, CardBody().I(1).I(2).I(3).I(4).I(5).I(6).I(7).I(8).Bs({1, 2, -1, 3, -1, -1, -1, -1, 4}),
         "remaining 2", none},
        {"51: eleven cards fit", 0, {}, 51, CardBody().I(0).I(0).I(0).I(0).I(1).I(2).I(3).I(4).Bs({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
         "remaining 0", "1 2 3 4 5 6 7 8 9 10 11"},
        {"62: discards, a -1 of the last seat a value", 0, {}, 62,
         CardBody().B(25).I(2).I(3).I(4).Bs({-2, 5, 6, 7, -1, 8, -1}).Bs({9, -1, 10, 11, -1, -1, 12, -1, 13}), "drow 3", "12 -9 13 -9"},
        {"62: taken cards", 0, {}, 62, CardBody().B(25).I(2).I(3).I(4).Bs({-2, 5, 6, 7, -1, 8, -1}).Bs({9, -1, 10, 11, -1, -1, 12, -1, 13}),
         "taken 1", "5 6 7"},
        {"62: the own seat's rows emptied", 0, {}, 62,
         CardBody().B(25).I(2).I(3).I(4).Bs({-2, 5, 6, 7, -1, 8, -1}).Bs({9, -1, 10, 11, -1, -1, 12, -1, 13}), "drow 0", "-9 -9 -9 -9"},
        {"62: seconds", 0, {}, 62, CardBody().B(25).I(2).I(3).I(4).Bs({-2, 5, 6, 7, -1, 8, -1}).Bs({9}), "secs", "25"},
        {"62: current and marker player", 0, {}, 62, CardBody().B(25).I(2).I(3).I(4).Bs({-2, 5, 6, 7, -1, 8, -1}).Bs({9}), "turn",
         "2 marker 4"},
        {"62: waiting for the result", 0, {}, 62, CardBody().B(25).I(2).I(3).I(4).Bs({-2, 5, 6, 7, -1, 8, -1}).Bs({9}), "over",
         "open waiting playing"},
        {"63: the drawn card", 0, {}, 63, CardBody().B(33), "hand", "0 4 8 30 33 -1 -1 -1 -1 -1"},
        {"63: then the discard key", 0, {}, 63, CardBody().B(33), "keys", "4 none"},
        {"64 without ok reads no count: refused", 0, {}, 64, CardBody().I(3).B(0).B(5), "box", "These cards make no meld."},
        {"64 refused: take or draw again", 0, {}, 64, CardBody().I(3).B(0).B(5), "keys", "7 8"},
        {"64 ok: the taken card joins the hand", 0, {}, 64, CardBody().I(4).B(1).B(0).B(1), "hand", "0 4 8 30 20 -1 -1 -1 -1 -1"},
        {"64 ok: the taker's row", 0, {}, 64, CardBody().I(4).B(1).B(0).B(1), "taken 0", "20 -9 -9"},
        {"64 ok: the discarder's place emptied", 0, {}, 64, CardBody().I(4).B(1).B(0).B(1), "drow 2", "-9 -9 -9 -9"},
        {"64 ok: the new marker player", 0, {}, 64, CardBody().I(4).B(1).B(0).B(1), "turn", "1 marker 4"},
        {"65 ok reads four ints, then the cards", 0, {}, 65, CardBody().I(2).B(1).B(0).I(1).I(2).I(3).I(4).Bs({9, 8, 10}), "melds 1",
         "9 8 10 -1 -1 -1 -1 -1 -1 -1 -1 -1"},
        {"65 refused", 0, {}, 65, CardBody().I(2).B(0).B(1), "box", "The melds cannot be laid down."},
        {"65 closing", 0, {}, 65, CardBody().I(2).B(1).B(1).I(1).I(2).I(3).I(4).Bs({9, 10, 11}), "over", "over playing"},
        {"67: the card joins the own laid meld", 65, CardBody().I(1).B(1).B(0).I(0).I(0).I(0).I(0).Bs({4, 8, 12}), 67, CardBody().B(1).B(16),
         "melds 0", "4 8 12 16 -1 -1 -1 -1 -1 -1 -1 -1"},
        {"67 refused: nothing", 65, CardBody().I(1).B(1).B(0).I(0).I(0).I(0).I(0).Bs({4, 8, 12}), 67, CardBody().B(0), "melds 0",
         "4 8 12 -1 -1 -1 -1 -1 -1 -1 -1 -1"},
        {"69: the winner's bubble", 0, {}, 69, CardBody().I(2).I(0).I(0).I(0).I(0), "bubble 1", "Wins at once!"},
        {"69: the giver's bubble", 0, {}, 69, CardBody().I(2).I(0).I(0).I(0).I(0), "bubble 2", "Gave the winning card."},
        {"70: the own seat wins", 0, {}, 70, CardBody().I(0), "bubble 0", "Wins the round!"},
        {"70: the round is over", 0, {}, 70, CardBody().I(0), "over", "over playing"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int pre = c.preCommand, command = c.command;
        EXPECT_EQ(ProbeStr(CardCall("RummyRead", {&pre, ProbeInts(c.pre.v), &command, ProbeInts(c.body.v), NewString(c.field)})), c.expected);
    }
}

// Every rummy message but the turn (49), the instant win (69) and the round's end (70) closes the
// open message box (here the loading box) before the table takes it; a joining player's table
// (62) too.
TEST_F(CardTableTest, TheRummyHandlerClosesTheMessageBoxButForTurnsAndTheEnd)
{
    // The bodies are valid ones, so a box that stays open is the handler's choice and not the
    // result of a dropped message. The 67 carries a 0, a refusal, and still closes the box.
    const struct
    {
        int command;
        CardBody body;
        const char* expected;
    } cases[] = {
        {20, CardBody().B(30).Bs({1, 2, 3, 5, 6, 7, 9, 10, 11}).I(1).I(1), "closed"},
        {21, CardBody().I(2).I(3).B(40).B(1), "closed"},
        {49, CardBody().I(2).I(4), "open"},
        {51, CardBody().I(1).I(2).I(3).I(4).I(5).I(6).I(7).I(8).Bs({1, 2, -1, 3}), "closed"},
        {62, CardBody().B(25).I(2).I(3).I(4).Bs({-2, 5, 6, 7, -1, 8, -1}).Bs({9}), "closed"},
        {63, CardBody().B(33), "closed"},
        {64, CardBody().I(4).B(1).B(0).B(1), "closed"},
        {65, CardBody().I(2).B(1).B(0).I(1).I(2).I(3).I(4).Bs({9, 8, 10}), "closed"},
        {67, CardBody().B(0), "closed"},
        {68, CardBody().B(0), "closed"},
        {69, CardBody().I(2).I(0).I(0).I(0).I(0), "open"},
        {70, CardBody().I(0), "open"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        int command = c.command;
        EXPECT_EQ(ProbeStr(CardCall("RummyBox", {&command, ProbeInts(c.body.v)})), c.expected);
    }
}

// Each command's body read in its order and handed to the shedding game; a deal sends 53.
TEST_F(CardTableTest, TheSheddingHandlerReadsEachBodyInOrder)
{
    // The deals send the cards in falling order, so a hand in rising order shows the sorting. In
    // 51 the place counts from 0, so byte 1 reads Rank 2, and the 30 and 20 are added to what the
    // player had, giving 130 and 70. Command 50 has two forms: an empty body only settles the
    // round, a body with a player, a count and cards reveals them.
    const struct
    {
        const char* name;
        int command;
        CardBody body;
        const char* field;
        std::string expected;
    } cases[] = {
        {"20: thirteen cards, sorted", 20, CardBody().B(15).Bs({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}).I(1), "hand", "0 1 2 3 4 5 6 7 8 9 10 11 12"},
        {"20: the first player", 20, CardBody().B(15).Bs({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}).I(1), "turn", "1"},
        {"21: the play on the table", 21, CardBody().I(2).B(2).B(20).B(21).I(3), "table", "20 21 kind 2"},
        {"21: the next player", 21, CardBody().I(2).B(2).B(20).B(21).I(3), "turn", "3"},
        {"21: waiting for the result", 21, CardBody().I(2).B(2).B(20).B(21).I(3), "flags", "open waiting first"},
        {"21 by the player: the cards leave the hand", 21, CardBody().I(1).B(1).B(12).I(2), "hand", "4 16"},
        {"49: the next player", 49, CardBody().I(2).I(3).B(1), "turn", "3"},
        {"49: the pass bubble", 49, CardBody().I(2).I(3).B(1), "bubble 1", "p2 passes."},
        {"49 with the clear flag", 49, CardBody().I(2).I(3).B(1), "table", " kind -1"},
        {"50 without a body: settled", 50, CardBody(), "flags", "settled"},
        {"50 with cards: revealed", 50, CardBody().I(2).B(2).B(9).B(5), "revealed", "5 9"},
        {"51: the rank", 51, CardBody().I(2).B(1).I(30).I(20), "bubble 1", "Rank 2"},
        {"51: balance and experience", 51, CardBody().I(2).B(1).I(30).I(20), "balance 1", "130 exp 70"},
        {"53: thirteen cards revealed", 53, CardBody().I(2).Bs({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), "revealed",
         "0 1 2 3 4 5 6 7 8 9 10 11 12"},
        {"53: the bubble", 53, CardBody().I(2).Bs({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}), "bubble 1", "Your turn."},
        {"54: the own message", 54, CardBody().B(0).B(2).B('h').B('i'), "bubble 0", "hi"},
        {"54: the player's turn", 54, CardBody().B(0).B(2).B('h').B('i'), "turn", "1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int command = c.command;
        EXPECT_EQ(ProbeStr(CardCall("SheddingRead", {&command, ProbeInts(c.body.v), NewString(c.field)})), c.expected);
    }
    // The loop above checks only the game's state. This deal runs again with a peer connected,
    // since the request it triggers can be seen only there.
    int command = 20;
    MonoObject* result = nullptr;
    const std::vector<gamepeer::Frame> frames = CardReceived(
        "SheddingRead", {&command, ProbeInts(CardBody().B(15).Bs({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}).I(1).v), NewString("turn")},
        &result);
    EXPECT_EQ(ProbeStr(result), "1");
    // The request carries just the two area bytes, and exactly one may be sent for the deal.
    EXPECT_EQ(frames, (std::vector<gamepeer::Frame> {{53, {3, 4}}})) << PeerFrameText(frames);
}
} // namespace CardTableCases
