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

#include <gtest/gtest.h>

#include <algorithm>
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
           ScriptedTap(60, 480, 300) + ScriptedTap(300, 480, 600) + ScriptedTap(450, selectX, selectY) + ScriptedTap(570, enterX, enterY) +
           ScriptedTap(680, doorX, doorY);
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
constexpr int kDiceSquare = 96, kDiceGridLeft = kScreenWidth / 2 - kDiceSquare - kDiceSquare / 2 - 10, kDiceGridTop = kScreenHeight / 2 - kDiceSquare - 12;
constexpr uint32_t kDiceSquareColours[6] = {0xC0392B, 0x2471A3, 0x1E8449, 0xD4AC0D, 0x7D3C98, 0xCA6F1E};
constexpr uint32_t kDiceFace = 0xFAFAF6;

int DiceSquareX(int k) { return kDiceGridLeft + (k % 3) * (kDiceSquare + 10); }
int DiceSquareY(int k) { return kDiceGridTop + (k / 3) * (kDiceSquare + 8); }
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
    constexpr int kReady = 790, kBet = 860, kBetShot = 900, kConfirm = 910, kEndShot = 1000, kConfirmX = 870;
    const auto tapSquare = [](int frame, int k) { return ScriptedTap(frame, DiceSquareX(k) + kDiceSquare / 2, DiceSquareY(k) + kDiceSquare / 2); };
    const std::string input = RoundWalk(528, 150, 528, 96, 216, 630) + ScriptedTap(kReady, kSoftKeyX, kSoftKeyY, 2) + tapSquare(kBet, 0) +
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
        EXPECT_GT(RoundPixelsNear(betting, {DiceSquareX(k) + 4, DiceSquareY(k) + 4, kDiceSquare - 8, kDiceSquare - 8}, kDiceSquareColours[k], 6), 4000) << k;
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
