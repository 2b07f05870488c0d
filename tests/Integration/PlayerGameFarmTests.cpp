// The farm in the real player against the local game-server peer (mirel-gamepeer, a process of
// its own, keeping a farm: -farm). The level runs GameTests.PlayerFarmBehaviour (the game's
// behaviour, standing in for the login form and the server's switch into the farm mode): the
// peer answers the login with empty sets and game mode 9; the behaviour asks for the stock (60)
// and the own farm (61), whose reply builds the farm on map 25 of the data builder's map pack.
// Scripted taps (fixed time step) work the farm's first cell: the first tills it, the second
// opens the seed popup, the third chooses the seed, which plants it (64, recorded by the peer).
// The behaviour then asks for the farm again; the peer grows the planted cell by its minutes on
// every farm it sends, and the screenshot shows the crop picture of the grown stage on the cell.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kFarmHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerFarmBehaviour";
const int32_t kFarmerId = 77;
// PlayerFarmBehaviour's tap point on cell 0 (window pixels), its crop (seed 3, 5 hours: stages of
// 60 minutes) and the minutes the peer's farm grows it by each time it is sent.
const int kCellTapX = 168, kCellTapY = 456;
const int kFarmSeed = 3, kFarmGrowHours = 5, kFarmGrowMinutes = 130;
// The taps' frames: till, open the seed popup, choose the seed (at the popup's first row).
const int kTillFrame = 300, kSeedsFrame = 420, kChooseFrame = 470;

std::vector<int> FarmNumbers(const std::string& line)
{
    std::vector<int> numbers;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
    {
        char* end = nullptr;
        const long value = std::strtol(word.c_str(), &end, 10);
        if (end != word.c_str() && *end == '\0')
            numbers.push_back(static_cast<int>(value));
    }
    return numbers;
}

void FarmScriptLine(std::ofstream& lines, int on, int command, const std::vector<uint8_t>& body)
{
    lines << "on " << on << " send " << command << " " << gamepeer::Hex(body) << "\n";
}

int FarmPicture(const char* name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The pixel at (x, y) of the screenshot (y from the top) within 6 of rgb in every channel.
bool FarmPixelIs(const PNGReadBack& shot, int x, int y, uint32_t rgb, std::string& found)
{
    if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        return found = "outside the frame", false;
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    found = std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - static_cast<int>(rgb >> (16 - 8 * c) & 0xFF)) > 6)
            return false;
    return true;
}
}

TEST(PlayerGameFarmTest, ScriptedTapsPlantASeedAndTheGrownStageShowsOnTheCell)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kFarmHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = kFarmerId;
    gamepeer::DataCatalogue catalogue;
    const int16_t versions[5] = {3, 4, 5, 6, 7};
    std::copy(std::begin(versions), std::end(versions), catalogue.versions);
    const std::string script = home / "farm-login.txt";
    {
        std::ofstream lines(script);
        FarmScriptLine(lines, gamepeer::kLoginLastCommand, gamepeer::kPlayerRecordCommand, gamepeer::PlayerRecordBody(record));
        FarmScriptLine(lines, gamepeer::kCatalogueCommand, gamepeer::kCatalogueCommand, gamepeer::CatalogueBody(catalogue));
        for (int command : {-15, -16, -37, -40, -41})
            FarmScriptLine(lines, command, command, gamepeer::EmptySetBody());
        FarmScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
    }
    // The own farm: one plot of 12 empty cells, five seeds of the crop.
    const std::string farm = home / "farm.txt";
    {
        std::ofstream lines(farm);
        lines << "player " << kFarmerId << "\nbalance 1 500\nseed " << kFarmSeed << " 5\ngrow " << kFarmGrowMinutes << "\n";
        lines << "crop " << kFarmSeed << " " << kFarmGrowHours << " 2 10 5 0\nfarm " << kFarmerId << " 0 0\n";
        for (int i = 0; i < 12; ++i)
            lines << "cell -1\n";
    }
    PeerProcess peer;
    const int port = peer.Start(script, "-farm \"" + farm + "\"");
    ASSERT_GT(port, 0) << peer.Output();

    // The seed popup's first row is where the third tap goes: the one-row strip stands centred
    // (its row 111 wide), above the player on cell 0's left neighbour (the behaviour logs the
    // row when the popup opens).
    const int seedRowX = 461, seedRowY = 356;
    // The popup chooses a row held still for more than 4 frames at its release; the cell taps are
    // one frame long.
    const auto tap = [](int frame, int x, int y, int held) {
        return std::to_string(frame) + " down 0 " + std::to_string(x) + " " + std::to_string(y) + "\n" + std::to_string(frame + held) + " up 0 " +
               std::to_string(x) + " " + std::to_string(y) + "\n";
    };
    const std::string input =
        tap(kTillFrame, kCellTapX, kCellTapY, 1) + tap(kSeedsFrame, kCellTapX, kCellTapY, 1) + tap(kChooseFrame, seedRowX, seedRowY, 6);
    const DrivenRun run = DrivePlayer(bundle, home, "farm", input, "-server 127.0.0.1:" + std::to_string(port) + " -frames 1200 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    const std::string peerLog = peer.Output();

    // The tap point lies on cell 0's tile, a bought cell (code 51), untilled before the first tap.
    const std::vector<std::string> ready = run.Lines("[farm] ready cell ");
    ASSERT_EQ(ready.size(), 1u) << run.log << peerLog;
    const std::vector<int> r = FarmNumbers(ready[0]);
    ASSERT_GE(r.size(), 5u) << ready[0];
    EXPECT_EQ(r[2], 51) << ready[0];

    // The second tap opened the seed popup; the third tap lies on its first row.
    const std::vector<std::string> seeds = run.Lines("[farm] seeds at update ");
    ASSERT_EQ(seeds.size(), 1u) << run.log << peerLog;
    const std::vector<int> p = FarmNumbers(seeds[0]);
    ASSERT_EQ(p.size(), 5u) << seeds[0];
    EXPECT_GT(p[0], kSeedsFrame) << seeds[0];
    EXPECT_LT(p[0], kChooseFrame) << seeds[0];
    EXPECT_LE(std::abs(p[1] - seedRowX), p[3] / 2) << seeds[0];
    EXPECT_LE(std::abs(p[2] - seedRowY), p[4] / 2) << seeds[0];

    // The seed went to the server once, for cell 0 of the own farm, and the reply planted it.
    const std::string planted = "64 owner " + std::to_string(kFarmerId) + " cell 0 seed " + std::to_string(kFarmSeed);
    EXPECT_NE(peerLog.find(planted), std::string::npos) << peerLog;
    EXPECT_EQ(peerLog.find(planted), peerLog.rfind(planted)) << peerLog;
    ASSERT_EQ(run.Lines("[farm] planted at update ").size(), 1u) << run.log << peerLog;

    // The farm sent again carries the grown minutes: 130 of 60-minute stages is stage 2, and the
    // cell shows frame 2 of the crop sheet, not the planted stage's frame 0.
    const std::vector<std::string> shot = run.Lines("[farm] shot unit ");
    ASSERT_EQ(shot.size(), 1u) << run.log << peerLog;
    const std::vector<int> s = FarmNumbers(shot[0]);
    ASSERT_EQ(s.size(), 5u) << shot[0];
    EXPECT_EQ(s[4], kFarmGrowMinutes) << shot[0];
    const int stage = kFarmGrowMinutes / (kFarmGrowHours * 60 / 5);
    EXPECT_EQ(s[3], stage) << shot[0];
    const int crops = FarmPicture("FarmCrops");
    ASSERT_GE(crops, 0);
    const PNGReadBack png = ReadPNGFile(home / "mirel/Documents/farm-0.png");
    ASSERT_TRUE(png.ok) << run.log;
    std::string found;
    EXPECT_TRUE(FarmPixelIs(png, s[1], s[2], DataBuilder::GamePictureColour(crops, stage, s[0] - 1), found)) << "the crop: " << found << " " << shot[0];
    EXPECT_FALSE(FarmPixelIs(png, s[1], s[2], DataBuilder::GamePictureColour(crops, 0, s[0] - 1), found)) << "still the first stage: " << shot[0];
    // Nothing of the farm failed on the way, and its map elements (the owner-name anchor's) found
    // their pictures.
    EXPECT_EQ(run.log.find("Element picture"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("NotImplementedException"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("at Game.Screens.Farm"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("at Game.Net.ItemMessageHandler"), std::string::npos) << run.log;
}
