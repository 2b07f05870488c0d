// Whole rounds at the tables of `make play`'s scenario against the peer's own seat players, in
// the real player with the game's own first level and behaviour (no test behaviour): the login,
// the world map's place, its door and the table, as a person goes; then the round played by taps
// to its result. Turns are handed over as in PlayerTableTurns.h: the person's process is stopped
// while the peer's side of the round runs.
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerTableTurns.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerHall.h"
#include "tools/gamepeer/GamePeerPlay.h"
#include "tools/gamepeer/GamePeerSeatRummy.h"
#include "tools/gamepeer/GamePeerTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

// The login and the way from the world map to a place's table: the place selected, entered, the
// door of its map tapped.
std::string RoundWalk(int selectX, int selectY, int enterX, int enterY, int doorX, int doorY)
{
    return "20 text \"Mira\"\n25 key return down\n26 key return up\n40 text \"pw1\"\n45 key return down\n46 key return up\n" +
           ScriptedTap(60, 480, 300) + ScriptedTap(140, 480, 600) + ScriptedTap(290, selectX, selectY) + ScriptedTap(410, enterX, enterY) +
           ScriptedTap(520, doorX, doorY);
}

int RoundPixelsNear(const PNGReadBack& shot, const WindowRect& rect, uint32_t colour, int tolerance)
{
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            count += ShotNear(ShotPixel(shot, x, y), colour, tolerance);
    return count;
}
}

namespace
{
// The dice table on the 960 x 640 screen at scale 2: squares of 96 x 96 in three columns 10
// apart and two rows 8 apart, the grid's left at 960 / 2 - 96 - 96 / 2 - 10 and its top at
// 640 / 2 - 96 - 12; the three dice (108 x 108 pictures, 4 clear around the die) hang from y 10,
// centred at 960 / 2 + 128 i - 128.
constexpr int kRoundDiceSquare = 96, kDiceGridLeft = kScreenWidth / 2 - kRoundDiceSquare - kRoundDiceSquare / 2 - 10, kDiceGridTop = kScreenHeight / 2 - kRoundDiceSquare - 12;
constexpr uint32_t kDiceSquareColours[6] = {0xC0392B, 0x2471A3, 0x1E8449, 0xD4AC0D, 0x7D3C98, 0xCA6F1E};
constexpr uint32_t kDiceFace = 0xFAFAF6;

int DiceSquareX(int k) { return kDiceGridLeft + (k % 3) * (kRoundDiceSquare + 10); }
int DiceSquareY(int k) { return kDiceGridTop + (k / 3) * (kRoundDiceSquare + 8); }
WindowRect DieRect(int i) { return {kScreenWidth / 2 + 128 * i - 128 - 54, 10, 108, 108}; }

// The bytes after a logged line's marker ("... (n bytes): HEX"), empty when the line is missing.
std::vector<uint8_t> LoggedBytes(const std::string& log, const std::string& marker)
{
    const size_t at = log.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t colon = log.find(": ", at), end = log.find('\n', at);
    std::vector<uint8_t> bytes;
    if (colon == std::string::npos || colon > end || !gamepeer::ParseHex(log.substr(colon + 2, end - colon - 2), bytes))
        return {};
    return bytes;
}

int32_t LoggedInt(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

// A bettor's payout as this file counts it: per square, the chips times the dice on it, or the
// chips lost when no die shows it.
int DicePayout(const std::vector<uint8_t>& bets, const std::vector<uint8_t>& dice)
{
    int payout = 0;
    for (int k = 0; k < 6; ++k)
    {
        const int hits = static_cast<int>(std::count(dice.begin(), dice.end(), k));
        payout += bets[static_cast<size_t>(k)] * (hits > 0 ? hits : -1);
    }
    return payout;
}
}

// The market's door leads to the dice table, where the house (a seat player) owns the table and
// starts once the person has tapped Ready; the person taps two chips onto the first square and one
// onto the last and confirms; the other bettor (a seat player) bets too; betting closes, the dice
// are thrown and the payouts come. While betting, the squares stand in their grid and no die is
// up; after the payouts the three dice hang above the grid, each showing its result (the pips of
// the result's square colour), and the payouts are the bets against the dice.
TEST(PlayerGameTableRoundTest, ADiceRoundIsBetByTapsAndPlayedToItsPayouts)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario("-seat-delay 0");
    ASSERT_GT(port, 0) << peer.Output();
    // The right soft key (Confirm) in the bottom right corner.
    constexpr int kReady = 630, kBet = 700, kBetShot = 740, kConfirm = 750, kEndShot = 840, kConfirmX = 870;
    const auto tapSquare = [](int frame, int k) { return ScriptedTap(frame, DiceSquareX(k) + kRoundDiceSquare / 2, DiceSquareY(k) + kRoundDiceSquare / 2); };
    const std::string input = RoundWalk(528, 214, 528, 160, 216, 630) + ScriptedTap(kReady, kSoftKeyX, kSoftKeyY, 2) + tapSquare(kBet, 0) +
                              tapSquare(kBet + 10, 0) + tapSquare(kBet + 20, 5) + ScreenshotAt(kBetShot) + ScriptedTap(kConfirm, kConfirmX, kSoftKeyY) +
                              ScreenshotAt(kEndShot);
    TurnPlayer person;
    ASSERT_TRUE(person.Start(bundle, home, "dice", FrameOrder(input), "-frames " + std::to_string(kEndShot + 10) + kTableOptions, port));
    // The person's bets out, the player waits for the round's end (the peer closes the bets two
    // seconds after the round's 15).
    size_t at = TakeTurn(peer, person, "connection 1 frame 21 (", 0, 120);
    if (at != std::string::npos)
        at = peer.WaitFor("connection 1 sent 51", 40, at);
    const DrivenRun run = person.Finish();
    ASSERT_NE(at, std::string::npos) << peer.Output() << run.log;
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;

    const std::string log = peer.Output();
    EXPECT_TRUE(TextHoldsInOrder(log, {"connection 1 sent 61 (1 bytes): 16", "connection 1 sits in seat 1", "connection 1 frame 16 (3 bytes): 03 01 01",
                                       "seat player -1 frame 20 (2 bytes): 03 01", "connection 1 sent 20 (7 bytes): 03 01 0F",
                                       "connection 1 frame 21 (8 bytes): 03 01 02 00 00 00 00 01", "connection 1 sent 62", "connection 1 sent 37 (5 bytes): 03 01",
                                       "connection 1 sent 51 (22 bytes): 03 01"}))
        << log;
    const std::vector<uint8_t> own = LoggedBytes(log, "connection 1 frame 21 (8 bytes)"), other = LoggedBytes(log, "seat player -2 frame 21 (8 bytes)");
    const std::vector<uint8_t> thrown = LoggedBytes(log, "connection 1 sent 37 (5 bytes)"), paid = LoggedBytes(log, "connection 1 sent 51 (22 bytes)");
    ASSERT_EQ(own.size(), 8u);
    ASSERT_EQ(other.size(), 8u) << "the other bettor bets";
    ASSERT_EQ(thrown.size(), 5u);
    ASSERT_EQ(paid.size(), 22u);
    const std::vector<uint8_t> dice(thrown.begin() + 2, thrown.end());
    const int ownPayout = DicePayout({own.begin() + 2, own.end()}, dice), otherPayout = DicePayout({other.begin() + 2, other.end()}, dice);
    EXPECT_EQ(LoggedInt(paid, 2), -(ownPayout + otherPayout)) << "the house";
    EXPECT_EQ(LoggedInt(paid, 6), ownPayout);
    EXPECT_EQ(LoggedInt(paid, 10), otherPayout);

    // Betting: every square of its own colour in its place, no die above the grid.
    const PNGReadBack betting = run.Shot(kBetShot);
    ASSERT_TRUE(betting.ok) << run.run.output;
    for (int k = 0; k < 6; ++k)
        EXPECT_GT(RoundPixelsNear(betting, {DiceSquareX(k) + 4, DiceSquareY(k) + 4, kRoundDiceSquare - 8, kRoundDiceSquare - 8}, kDiceSquareColours[k], 6), 4000) << k;
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(RoundPixelsNear(betting, DieRect(i), kDiceFace, 4), 100) << i;

    // The payouts: each die's face up, its pips in its result's colour.
    const PNGReadBack end = run.Shot(kEndShot);
    ASSERT_TRUE(end.ok) << run.run.output;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GT(RoundPixelsNear(end, DieRect(i), kDiceFace, 4), 4000) << i;
        EXPECT_GT(RoundPixelsNear(end, DieRect(i), kDiceSquareColours[dice[static_cast<size_t>(i)]], 6), 150) << i;
    }
    // The side seats (the house at point 1, 40 across and 640 / 2 + 60 down; the other bettor at
    // point 3, 960 - 28 across) draw their figures in the scenario's look, and their balance
    // lines run inward from the point (left-anchored, right-anchored), whole on the screen: no ink
    // between the screen's edges and the figures, the line's ink beside the figure.
    const uint32_t background = ShotPixel(end, kScreenWidth / 2, 150);
    const auto ink = [&](const WindowRect& rect) { return rect.width * rect.height - RoundPixelsNear(end, rect, background, 4); };
    const int seatY = kScreenHeight / 2 + 60;
    EXPECT_GT(RoundPixelsNear(end, {40 - 20, seatY - 70, 40, 110}, gamepeer::kPlayBodyColour, 16), 500) << "the house's figure";
    EXPECT_GT(RoundPixelsNear(end, {kScreenWidth - 28 - 20, seatY - 70, 40, 110}, gamepeer::kPlayBodyColour, 16), 500) << "the bettor's figure";
    EXPECT_EQ(ink({0, seatY + 5, 20, 30}), 0) << "the house's line starts at its point";
    EXPECT_EQ(ink({kScreenWidth - 10, seatY + 5, 10, 30}), 0) << "the bettor's line ends at its point";
    EXPECT_GT(ink({60, seatY + 5, 130, 30}), 200);
    EXPECT_GT(ink({kScreenWidth - 28 - 160, seatY + 5, 130, 30}), 200);
}

namespace
{
// The rummy table of the test's table file: area 4 -9, the person (101) in seat 0 with the peer's
// seat players (102 to 104) in the others; the peer's first round is dealt with seed 1 and the
// seat players' seeds are SeatPlayerSeed(seat, seat) (made in seat order).
constexpr int8_t kRummyRoom = 4, kRummyTable = -9;

// The round as the peer plays it, up to the person's fourth turn: the person discards the first
// card of its hand as the game keeps it (the nine dealt cards sorted, each drawn card after them),
// drawing first from its second turn on. True when a seat player took one of the person's
// discards (its row then has a gap, and the game offers no lay-down on the fourth turn).
bool RummyPersonDiscardTaken()
{
    gamepeer::RummyRound round(1);
    std::array<std::unique_ptr<gamepeer::RummySeatPlayer>, 4> players;
    const auto id = [](int seat) { return 101 + seat; };
    const auto toSeats = [&](int8_t command, const gamepeer::Body& body) {
        for (int s = 1; s < 4; ++s)
            players[static_cast<size_t>(s)]->Receive({command, body});
    };
    for (int s = 1; s < 4; ++s)
    {
        players[static_cast<size_t>(s)] = std::make_unique<gamepeer::RummySeatPlayer>(kRummyRoom, kRummyTable, id(s), gamepeer::SeatPlayerSeed(s, s));
        gamepeer::Body deal;
        deal.Byte(kRummyRoom).Byte(kRummyTable).Byte(30);
        for (int card : round.Hand(s))
            deal.Byte(card);
        deal.Int(id(0)).Int(id(0));
        players[static_cast<size_t>(s)]->Receive({gamepeer::kStartCommand, deal});
    }
    std::vector<int> hand = round.Hand(0);
    hand.erase(std::find(hand.begin(), hand.end(), round.Extra()));
    std::sort(hand.begin(), hand.end());
    hand.push_back(round.Extra());
    bool taken = false;
    for (int steps = 0; steps < 200 && !round.Over(); ++steps)
    {
        const int seat = round.Current();
        if (seat == 0)
        {
            if (round.Discards(0) == 3)
                return taken;
            if (round.Discards(0) > 0)
                hand.push_back(round.Draw(0));
            const int card = hand.front();
            hand.erase(hand.begin());
            const gamepeer::RummyRound::Discard d = round.Play(0, card);
            toSeats(21, gamepeer::Body().Byte(kRummyRoom).Byte(kRummyTable).Int(id(d.next)).Int(id(0)).Byte(card).Byte(d.slot));
            continue;
        }
        const std::vector<gamepeer::Frame> requests = players[static_cast<size_t>(seat)]->TakeRequests();
        for (const gamepeer::Frame& request : requests)
        {
            const std::vector<uint8_t> body(request.body.begin() + 2, request.body.end());
            if (request.command == 63)
                players[static_cast<size_t>(seat)]->Receive({63, gamepeer::Body().Byte(kRummyRoom).Byte(kRummyTable).Byte(round.Draw(seat))});
            else if (request.command == 64)
            {
                std::vector<int> with;
                for (int i = 0; i < 5; ++i)
                    if (body[static_cast<size_t>(i)] != 255)
                        with.push_back(body[static_cast<size_t>(i)]);
                const int discarder = round.LastDiscarder();
                if (!round.Take(seat, with, body[5]))
                    return taken;
                taken = taken || discarder == 0;
                toSeats(49, gamepeer::Body().Byte(kRummyRoom).Byte(kRummyTable).Int(id(seat)).Int(id(discarder)));
                toSeats(64, gamepeer::Body().Byte(kRummyRoom).Byte(kRummyTable).Int(id(discarder)).Byte(1).Byte(static_cast<int>(with.size())).Byte(0));
            }
            else if (request.command == 65)
            {
                std::vector<std::vector<int>> melds(1);
                for (uint8_t b : body)
                    if (b == 255)
                        melds.emplace_back();
                    else
                        melds.back().push_back(b);
                melds.erase(std::remove_if(melds.begin(), melds.end(), [](const std::vector<int>& m) { return m.empty(); }), melds.end());
                round.LayDown(seat, melds);
                gamepeer::Body out;
                out.Byte(kRummyRoom).Byte(kRummyTable).Int(id(seat)).Byte(1).Byte(0).Int(0).Int(0).Int(0).Int(0);
                for (const std::vector<int>& meld : melds)
                {
                    for (int card : meld)
                        out.Byte(card);
                    out.Byte(-1);
                }
                toSeats(65, out);
            }
            else if (request.command == 21)
            {
                const gamepeer::RummyRound::Discard d = round.Play(seat, body[0]);
                toSeats(21, gamepeer::Body().Byte(kRummyRoom).Byte(kRummyTable).Int(d.next >= 0 ? id(d.next) : -1).Int(id(seat)).Byte(body[0]).Byte(d.slot));
            }
        }
    }
    return taken;
}

// The pixels of the rectangle that stand out of the table's background (the colour at its right
// end, where no card lies).
int RummyCardPixels(const PNGReadBack& shot, const WindowRect& rect)
{
    const uint32_t background = ShotPixel(shot, rect.x + rect.width - 10, rect.y + rect.height / 2);
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            count += !ShotNear(ShotPixel(shot, x, y), background, 40);
    return count;
}
}

// A rummy round at the peer's table, the person (the owner) against three seat players: the
// person starts, discards its first card (its tenth came as its draw), then on each of its turns
// draws (the right key), raises its first card with a tap and discards it (the middle key); on its
// fourth turn it lays its melds down first when the game offers it. The seat players draw, take,
// lay down and discard; after the sixteenth discard the peer sends the result. The hand shows nine
// cards between the turns and every discard the peer logged was taken.
TEST(PlayerGameTableRoundTest, ARummyRoundIsPlayedByTapsToItsResult)
{
    const bool noLayDown = RummyPersonDiscardTaken();
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home, files;
    const std::string table = files / "table.txt";
    std::ofstream(table) << "seats 4\narea 4 -9\nkind 7\nvalue 100\nstart 30\nplayer 101 Ann 1000 0\nplayer 102 Bo 1000 0\nplayer 103 Cy 1000 0\n"
                         << "player 104 Di 1000 0\nseat-players rummy\nseat-delay 0\nserver rummy\n";
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table), 0) << peer.Output();

    constexpr int kStart = 200, kFirst = 260, kTurn = 100, kRightKeyX = 870, kHandY = 540, kFirstCardX = 48;
    std::string input = TableLogin("Ann") + ScriptedTap(kStart, kSoftKeyX, kSoftKeyY, 2);
    // The first turn: raise and discard; the next three: draw, raise, discard (the fourth with the
    // lay-down before the raise when offered).
    input += ScriptedTap(kFirst, kFirstCardX, kHandY, 2) + ScriptedTap(kFirst + 15, kSoftKeyX, kSoftKeyY, 2);
    for (int turn = 1; turn < 4; ++turn)
    {
        const int at = kFirst + turn * kTurn;
        input += ScriptedTap(at, kRightKeyX, kSoftKeyY, 2);
        const int raise = at + (turn == 3 && !noLayDown ? 50 : 30);
        if (turn == 3 && !noLayDown)
            input += ScriptedTap(at + 25, kSoftKeyX, kSoftKeyY, 2);
        input += ScriptedTap(raise, kFirstCardX, kHandY, 2) + ScriptedTap(raise + 15, kSoftKeyX, kSoftKeyY, 2);
    }
    const int betweenShot = kFirst + kTurn - 5, endShot = kFirst + 4 * kTurn + 60;
    input += ScreenshotAt(betweenShot) + ScreenshotAt(endShot);
    TurnPlayer person;
    ASSERT_TRUE(person.Start(bundle, home, "rummy", FrameOrder(input), "-frames " + std::to_string(endShot + 10) + kTableOptions, peer.Port()));
    // The seat players ready, then each of the person's discards and the three seat players'
    // turns after it (the person is stopped until the third of them names it next).
    const std::string ann = gamepeer::Hex(gamepeer::Body().Int(101));
    size_t at = TakeTurn(peer, person, "connection 1 sent 16 (5 bytes): 00 00 00 68 01", 0, 120);
    for (int turn = 0; turn < 4 && at != std::string::npos; ++turn)
    {
        at = TakeTurn(peer, person, "connection 1 frame 21 (3 bytes)", at);
        if (at != std::string::npos && turn < 3)
            at = peer.WaitFor("connection 1 sent 21 (12 bytes): 04 F7 " + ann, 60, at);
    }
    if (at != std::string::npos)
        at = peer.WaitFor("connection 1 sent 51", 60, at);
    const DrivenRun run = person.Finish();
    ASSERT_NE(at, std::string::npos) << peer.Output() << run.log;
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    const std::string log = peer.Output();
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    std::vector<std::string> requests = {"connection 1 sits in seat 0", "seat player -3 (rummy) sits in seat 3", "connection 1 frame 20 (2 bytes): 04 F7",
                                         "connection 1 sent 63 (3 bytes): 04 F7", "connection 1 frame 21 (3 bytes): 04 F7"};
    for (int turn = 1; turn < 4; ++turn)
    {
        requests.push_back("connection 1 frame 63 (2 bytes): 04 F7");
        if (turn == 3 && !noLayDown)
            requests.push_back("connection 1 frame 65 (");
        requests.push_back("connection 1 frame 21 (3 bytes): 04 F7");
    }
    requests.push_back("connection 1 sent 51");
    EXPECT_TRUE(TextHoldsInOrder(log, requests)) << log;
    for (const char* seat : {"seat player -1 frame 21 (3 bytes)", "seat player -2 frame 21 (3 bytes)", "seat player -3 frame 21 (3 bytes)"})
        EXPECT_NE(log.find(seat), std::string::npos) << seat;

    // Between the first and second turns the hand holds nine cards along the bottom; at the result
    // the cards on the table (discards, laid melds, the cards left) stand out above the hand.
    const PNGReadBack between = run.Shot(betweenShot), end = run.Shot(endShot);
    ASSERT_TRUE(between.ok && end.ok) << run.run.output;
    const WindowRect hand {0, kScreenHeight * 3 / 4, kScreenWidth, kScreenHeight / 4}, tableTop {0, 100, kScreenWidth, kScreenHeight / 2};
    EXPECT_GE(RummyCardPixels(between, hand), 9 * 2000);
    EXPECT_GT(RummyCardPixels(between, tableTop), 4 * 1000) << "the four discards on the table";
    EXPECT_GT(RummyCardPixels(end, tableTop), RummyCardPixels(between, tableTop)) << "more cards on the table at the result";
}
