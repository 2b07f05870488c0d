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
constexpr int kDiceMiddleX = 480, kDiceRightX = 870, kDiceKeyY = 637;
// The six squares (96 px at scale 2) in two rows of three from (326, 212), 10 px apart across
// and 8 down.
constexpr int kSquareLeft = 326, kSquareTop = 212, kSquare = 96;
// The dice strip: six faces of 108 x 108 at scale 2, one flat colour each; the three dice are
// drawn with their tops at y 10, centred on 352, 480 and 608.
constexpr int kDieFrame = 108, kDieTop = 10;
constexpr uint32_t kFaceColours[6] = {0xC03020, 0x20A040, 0x2040C0, 0xC0A020, 0x8020A0, 0x20A0A0};

std::string DiceTap(int frame, int x, int y)
{
    return std::to_string(frame) + " down 0 " + std::to_string(x) + " " + std::to_string(y) + "\n" + std::to_string(frame + 2) + " up 0 " +
           std::to_string(x) + " " + std::to_string(y) + "\n";
}

// Taps on square k's centre from frame on, 5 frames apart.
std::string SquareTaps(int frame, int k, int taps)
{
    std::string lines;
    for (int i = 0; i < taps; ++i)
        lines += DiceTap(frame + 5 * i, kSquareLeft + (k % 3) * (kSquare + 10) + kSquare / 2, kSquareTop + (k / 3) * (kSquare + 8) + kSquare / 2);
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
// taps square 1 seven times (six chips), 104 bets 1 on 2 and on 5, 105 3 on 4, each confirming,
// in seat order. The dice fall 1, 4, 1; the payouts give 103 12 and take from the others.
TEST(PlayerGameDiceTest, FivePlayersBetAScriptedRoundToThePayouts)
{
    using namespace dice_player;
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kDiceHost));
    EncodedImages::PNGDescription strip;
    strip.width = kDieFrame;
    strip.height = 6 * kDieFrame;
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < kDieFrame * kDieFrame; ++i)
            strip.rows.insert(strip.rows.end(), {uint8_t(kFaceColours[face] >> 16), uint8_t(kFaceColours[face] >> 8), uint8_t(kFaceColours[face])});
    const std::vector<uint8_t> png = EncodedImages::WritePNG(strip);
    ASSERT_FALSE(png.empty());
    TempFolder files;
    // -80: the icon's key (874), the PNG's length and bytes.
    gamepeer::Body icon;
    icon.Short(874).Short(static_cast<int>(png.size())).Bytes(png);
    const std::string script = files / "rules.txt";
    std::ofstream(script) << "on -80 send -80 " << gamepeer::Hex(icon.Take()) << "\n";

    const std::vector<std::vector<int>> bets = {{2, 0, 0, 1, 0, 0}, {0, 6, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 3, 0}};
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
            << "reply 21 at 9 as 51 all win : FFFFFFFC FFFFFFFD 0000000C FFFFFFFE FFFFFFFD\n";
    }
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table, script), 0) << peer.Output();

    const std::string confirm = DiceTap(200, kDiceRightX, kDiceKeyY);
    const std::vector<std::string> inputs = {
        DiceTap(60, kDiceMiddleX, kDiceKeyY) + SquareTaps(160, 0, 1),
        DiceTap(30, kDiceMiddleX, kDiceKeyY) + SquareTaps(160, 0, 2) + SquareTaps(170, 3, 1) + confirm,
        DiceTap(30, kDiceMiddleX, kDiceKeyY) + SquareTaps(160, 1, 7) + confirm,
        DiceTap(30, kDiceMiddleX, kDiceKeyY) + SquareTaps(160, 2, 1) + SquareTaps(170, 5, 1) + confirm,
        DiceTap(30, kDiceMiddleX, kDiceKeyY) + SquareTaps(160, 4, 3) + confirm,
    };
    std::vector<TempFolder> homes(5);
    std::vector<TableSeatRun> seats;
    const char* names[] = {"ann", "bob", "cid", "dee", "eve"};
    for (size_t i = 0; i < homes.size(); ++i)
    {
        std::ofstream(homes[i] / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
        seats.push_back({&homes[i], names[i], inputs[i], "-seconds 90 -fixed-step 0.0166667", "MIREL_TEST_SCRIPT=" + (homes[i] / "start.txt")});
    }
    const std::vector<DrivenRun> runs = DriveTable(bundle, peer, seats);
    ASSERT_EQ(runs.size(), 5u);
    for (const DrivenRun& run : runs)
    {
        EXPECT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
        EXPECT_EQ(run.log.find("gave up waiting"), std::string::npos) << run.log;
    }
    for (const DrivenRun& run : runs)
        for (const std::string& line : run.Lines("[dice]"))
            std::printf("%s\n", line.c_str());
    std::printf("%s\n", peer.Output().c_str());
}
