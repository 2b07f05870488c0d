// Five players at the dice table in the real player: five player processes (the game's
// behaviour GameTests.PlayerDiceBehaviour, each with its own input script and a fixed step)
// against the game-server peer's table (mirel-gamepeer -table), whose file plays the server's
// part: each bettor's bets (21) to every seat as they arrive, then with the last all the bets
// (62) and the dice (37); every client answers the dice (21, six on the first result's square)
// and after the last answer the payouts (51) end the game. The dice strip (icon 874) comes from
// the peer's common rules as the game asks for it (-80). Each behaviour holds each touch until
// the state it needs has come.
#include "tests/Integration/PlayerScreenshot.h"
#include "tests/Integration/PlayerTableDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Support/EncodedImages.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace dice_player
{
using namespace player_process;

const char* const kDiceHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerDiceBehaviour";

// The soft keys on the 960 x 640 screen at scale 2.
constexpr int kDiceMiddleX = 480, kDiceRightX = 870, kDiceKeyY = 600;
// The six squares (96 px at scale 2) in two rows of three from (326, 212), 10 px apart across
// and 8 down.
constexpr int kDiceSquareLeft = 326, kDiceSquareTop = 212, kDiceSquare = 96;
// The dice strip: six faces of 108 x 108 at scale 2, one flat colour each; the three dice are
// drawn with their tops at y 10, centred on 352, 480 and 608.
constexpr int kDiceFrame = 108, kDiceTop = 10;
constexpr uint32_t kDiceFaceColours[6] = {0xC03020, 0x20A040, 0x2040C0, 0xC0A020, 0x8020A0, 0x20A0A0};

// Taps on square k's centre from frame on, 5 frames apart.
std::string DiceSquareTaps(int frame, int k, int taps)
{
    std::string lines;
    for (int i = 0; i < taps; ++i)
        lines += ScriptedTap(frame + 5 * i, kDiceSquareLeft + (k % 3) * (kDiceSquare + 10) + kDiceSquare / 2, kDiceSquareTop + (k / 3) * (kDiceSquare + 8) + kDiceSquare / 2, 2);
    return lines;
}

uint32_t DicePixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool DiceNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

size_t DiceCount(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}
}

// The owner (101) taps a square and nothing comes of it; 102 bets 2 on square 0 and 1 on 3, 103
// taps square 5 seven times (six chips: the seventh adds none), 104 bets 1 on 2 and on 5, 105 3
// on 4, each confirming, in seat order. The dice fall 1, 4, 1: 105's chips win, the others lose
// theirs to the owner.
TEST(PlayerGameDiceTest, FivePlayersBetAScriptedRoundToThePayouts)
{
    using namespace dice_player;
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kDiceHost));
    EncodedImages::PNGDescription strip;
    strip.width = kDiceFrame;
    strip.height = 6 * kDiceFrame;
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < kDiceFrame * kDiceFrame; ++i)
            strip.rows.insert(strip.rows.end(), {uint8_t(kDiceFaceColours[face] >> 16), uint8_t(kDiceFaceColours[face] >> 8), uint8_t(kDiceFaceColours[face])});
    const std::vector<uint8_t> png = EncodedImages::WritePNG(strip);
    ASSERT_FALSE(png.empty());
    TempFolder files;
    // -80: the icon's key (874), the PNG's length and bytes.
    gamepeer::Body icon;
    icon.Short(874).Short(static_cast<int>(png.size())).Bytes(png);
    const std::string script = files / "rules.txt";
    std::ofstream(script) << "on -80 send -80 " << gamepeer::Hex(icon.Take()) << "\n";

    const std::vector<std::vector<int>> bets = {{2, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 6}, {0, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 3, 0}};
    const auto row = [](const std::vector<int>& values) {
        std::string text;
        for (int v : values)
            text += gamepeer::Hex({static_cast<uint8_t>(v)});
        return text;
    };
    const std::string table = files / "table.txt";
    {
        std::ofstream out(table);
        out << "seats 5\narea 4 -9\nkind 22\nvalue 100\nstart 100\n"
            << "player 101 Ann 1000 0\nplayer 102 Bob 1000 0\nplayer 103 Cid 1000 0\nplayer 104 Dee 1000 0\nplayer 105 Eve 1000 0\n";
        // 21: the bettor's seat and its six counts, to every seat.
        for (int k = 0; k < 4; ++k)
            out << "reply 21 at " << k + 1 << " all : 0" << k + 1 << " " << row(bets[k]) << "\n";
        // 62: the seconds, then every seat's six counts; 37: the three dice.
        out << "reply 21 at 4 as 62 all : 64 000000000000 " << row(bets[0]) << " " << row(bets[1]) << " " << row(bets[2]) << " " << row(bets[3]) << "\n"
            << "reply 21 at 4 as 37 all : 01 04 01\n"
            // 51 after the fifth answer to the dice: each seat's payout.
            << "reply 21 at 9 as 51 all win : 00000008 FFFFFFFD FFFFFFFA FFFFFFFE 00000003\n";
    }
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table, script), 0) << peer.Output();

    const std::string confirm = ScriptedTap(200, kDiceRightX, kDiceKeyY, 2);
    const std::vector<std::string> inputs = {
        ScriptedTap(60, kDiceMiddleX, kDiceKeyY, 2) + DiceSquareTaps(160, 0, 1),
        ScriptedTap(30, kDiceMiddleX, kDiceKeyY, 2) + DiceSquareTaps(160, 0, 2) + DiceSquareTaps(170, 3, 1) + confirm,
        ScriptedTap(30, kDiceMiddleX, kDiceKeyY, 2) + DiceSquareTaps(160, 5, 7) + confirm,
        ScriptedTap(30, kDiceMiddleX, kDiceKeyY, 2) + DiceSquareTaps(160, 2, 1) + DiceSquareTaps(170, 5, 1) + confirm,
        ScriptedTap(30, kDiceMiddleX, kDiceKeyY, 2) + DiceSquareTaps(160, 4, 3) + confirm,
    };
    std::vector<TempFolder> homes(5);
    std::vector<TableSeatRun> seats;
    const char* names[] = {"ann", "bob", "cid", "dee", "eve"};
    for (size_t i = 0; i < homes.size(); ++i)
    {
        std::ofstream(homes[i] / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
        // The behaviour quits at its update 420; the frame limit only stops a run that never quits
        // (a limit in seconds would cut a run short on a loaded machine).
        seats.push_back({&homes[i], names[i], inputs[i], "-frames 1000 -fixed-step 0.0166667", "MIREL_TEST_SCRIPT=" + (homes[i] / "start.txt")});
    }
    const std::vector<DrivenRun> runs = DriveTable(bundle, peer, seats);
    ASSERT_EQ(runs.size(), 5u);
    for (const DrivenRun& run : runs)
    {
        EXPECT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
        EXPECT_EQ(run.log.find("gave up waiting"), std::string::npos) << run.log;
    }

    // Each player: the squares on the whole screen's grid, the bet keys for the bettors only, the
    // chips counted on its squares before the confirmation (the owner's tap and 103's seventh
    // add none), then the payouts: every seat's bubble and balance, every seat's bets as the
    // server gave them, the dice results; the dice stopped on those faces.
    const std::string payouts = "[dice] payouts at update 400: 101: 8, 102: -3, 103: -6, 104: -2, 105: 3; 101 1008, 102 997, 103 994, 104 998, "
                                "105 1003; bets 0 0 0 0 0 0 | 2 0 0 1 0 0 | 0 0 0 0 0 6 | 0 0 1 0 0 1 | 0 0 0 0 3 0; results 1 4 1";
    const char* const counted[] = {"squares 0 0 0 0 0 0 taps 0 right none", "squares 2 0 0 1 0 0 taps 3 right 9", "squares 0 0 0 0 0 6 taps 7 right 9",
                                   "squares 0 0 1 0 0 1 taps 2 right 9", "squares 0 0 0 0 3 0 taps 3 right 9"};
    for (int seat = 0; seat < 5; ++seat)
    {
        SCOPED_TRACE(seat);
        EXPECT_TRUE(TextHoldsInOrder(runs[seat].log, {"[dice] seated as " + std::to_string(101 + seat) + " in seat " + std::to_string(seat) +
                                                          ": squares from " + std::to_string(kDiceSquareLeft) + " " + std::to_string(kDiceSquareTop) + " size " +
                                                          std::to_string(kDiceSquare),
                                                      std::string("[dice] started at update 100: seconds 100 action ") + (seat == 0 ? "none right none" : "4 right 9"),
                                                      std::string("[dice] counted at update 195: ") + counted[seat], payouts,
                                                      "[dice] dice at update 410: 1@352,10 4@480,10 1@608,10"}))
            << runs[seat].log << peer.Output();
    }

    // The requests byte for byte: each bettor's six counts (21) in seat order, relayed with its
    // seat; then every client's answer to the dice (21: six on square 1), the owner's its only 21.
    std::vector<std::string> order;
    for (int k = 0; k < 4; ++k)
    {
        order.push_back("connection " + std::to_string(k + 2) + " frame 21 (8 bytes): 04 F7 " + gamepeer::Hex(std::vector<uint8_t>(bets[k].begin(), bets[k].end())));
        order.push_back("connection 1 sent 21 (9 bytes): 04 F7 0" + std::to_string(k + 1) + " " +
                        gamepeer::Hex(std::vector<uint8_t>(bets[k].begin(), bets[k].end())));
    }
    order.push_back("connection 1 sent 62 (33 bytes): 04 F7 64 00 00 00 00 00 00 ");
    order.push_back("connection 1 sent 37 (5 bytes): 04 F7 01 04 01");
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), order)) << peer.Output();
    const std::string answer = " frame 21 (8 bytes): 04 F7 00 06 00 00 00 00";
    const size_t dice = peer.Output().find("connection 1 sent 37");
    ASSERT_NE(dice, std::string::npos);
    for (int connection = 1; connection <= 5; ++connection)
    {
        SCOPED_TRACE(connection);
        const std::string prefix = "connection " + std::to_string(connection);
        EXPECT_EQ(DiceCount(peer.Output(), prefix + " frame 21 "), connection == 1 ? 1u : 2u);
        EXPECT_NE(peer.Output().find(prefix + answer, dice), std::string::npos);
    }
    EXPECT_EQ(DiceCount(peer.Output(), " sent 51 (22 bytes): 04 F7 00 00 00 08 FF FF FF FD FF FF FF FA FF FF FF FE 00 00 00 03"), 5u);

    // Every player's screenshot: the three dice on their final faces 1, 4, 1 (the strip's faces
    // are flat colours), below the countdown's line.
    const int faces[3] = {1, 4, 1};
    for (int seat = 0; seat < 5; ++seat)
    {
        SCOPED_TRACE(seat);
        const PNGReadBack shot = ReadPNGFile(homes[seat] / ("mirel/Documents/dice-" + std::to_string(101 + seat) + "-payouts.png"));
        ASSERT_TRUE(shot.ok) << runs[seat].log;
        for (int die = 0; die < 3; ++die)
            for (const auto& [dx, dy] : {std::pair<int, int>{0, kDiceFrame / 2}, {-kDiceFrame / 2 + 4, 4}, {kDiceFrame / 2 - 4, kDiceFrame - 4}})
            {
                const int x = 352 + 128 * die + dx, y = kDiceTop + dy;
                EXPECT_TRUE(DiceNear(DicePixel(shot, x, y), kDiceFaceColours[faces[die]]))
                    << "die " << die << " at " << x << " " << y << ": " << std::hex << DicePixel(shot, x, y);
            }
    }
}
