// Fishing in the real player against the local game-server peer (mirel-gamepeer, a process of
// its own). The level runs GameTests.PlayerFishingBehaviour (the game's behaviour, standing in
// for the login form, the map-entry message and the rod's item data): the peer answers the login
// and the data synchronisation with empty sets and sets game mode 9; the behaviour enters map 26
// of the data builder's map pack, whose fishing spot (tile code 54) sits in its top floor row,
// and places the player two cells to its right. A scripted tap on the spot (fixed time step)
// walks the player onto it: the spot asks the server (86), the peer allows it (86, true) and puts
// the player's rod up (57, pose 2); the behaviour chooses the cast (82), the peer reports it (82
// with the player's id) and the line is cast. Once it has settled the behaviour asks for a bite
// (its own request 122) and the peer sends one (91) with two prompts; two scripted taps on the
// direction pad answer them, the game sends 84 with both answers and the screenshot shows the
// line and its float over the water.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Support/EncodedImages.h"
#include "tools/databuilder/GameResourcesBuilder.h"
#include "tools/databuilder/GameSharedPictures.h"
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

const char* const kFishingHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerFishingBehaviour";
const int32_t kFisherId = 77;
// PlayerFishingBehaviour's tap on the spot (window pixels) and its frame; the pad taps after the
// bite: up, then right (the pad answers 1 up, 2 down, 3 left, 4 right).
// (The map is entered by about update 20, the bite comes some 80 updates after the spot's tap.)
const int kSpotTapX = 312, kSpotTapY = 370, kSpotTapFrame = 100;
const int kPadFirstFrame = 360, kPadSecondFrame = 400;
const int16_t kCatchId = 31, kTimeLimit = 30000;
const uint8_t kBiteRequest = 122;

void Int32(std::vector<uint8_t>& body, int32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        body.push_back(static_cast<uint8_t>(v >> shift));
}

void Int16(std::vector<uint8_t>& body, int16_t v)
{
    body.push_back(static_cast<uint8_t>(v >> 8));
    body.push_back(static_cast<uint8_t>(v));
}

// The bite (91): the fisher, the catch, the time limit, the prompts with their lengths.
std::vector<uint8_t> BiteBody(const std::vector<std::vector<uint8_t>>& prompts)
{
    std::vector<uint8_t> body;
    Int32(body, kFisherId);
    Int16(body, kCatchId);
    Int16(body, kTimeLimit);
    body.push_back(static_cast<uint8_t>(prompts.size()));
    for (const std::vector<uint8_t>& prompt : prompts)
    {
        Int16(body, static_cast<int16_t>(prompt.size()));
        body.insert(body.end(), prompt.begin(), prompt.end());
    }
    return body;
}

// The bodies of the frames of that command the peer logged, in order ("" for an empty one).
std::vector<std::string> FramesOf(const std::string& peerOutput, int command)
{
    std::vector<std::string> frames;
    const std::string marker = " frame " + std::to_string(command) + " (";
    std::istringstream lines(peerOutput);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        if (at == std::string::npos)
            continue;
        const size_t colon = line.find("):", at);
        frames.push_back(colon == std::string::npos || colon + 3 > line.size() ? "" : line.substr(colon + 3));
    }
    return frames;
}

bool FishNear(const PNGReadBack& shot, int x, int y, int radius, uint32_t rgb, std::string& found)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
        {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= shot.width || py >= shot.height)
                continue;
            const uint8_t* p = shot.PixelFromBottom(px, shot.height - 1 - py);
            const int want[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)};
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near &= std::abs(p[c] - want[c]) <= 6;
            if (near)
                return true;
        }
    const uint8_t* p = x >= 0 && y >= 0 && x < shot.width && y < shot.height ? shot.PixelFromBottom(x, shot.height - 1 - y) : nullptr;
    found = p == nullptr ? "outside the frame" : std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    return false;
}
}

TEST(PlayerGameFishingTest, TheSpotIsAllowedTheCastReportedAndTheBiteAnsweredOnThePad)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kFishingHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = kFisherId;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    const std::vector<uint8_t> firstPrompt = SolidPicture(12, 12, 0x20C020), secondPrompt = SolidPicture(12, 12, 0xC02020);
    ASSERT_FALSE(firstPrompt.empty());
    const std::string script = home / "fishing.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptEmptySets(lines, {-15, -16, -37, -40, -41});
        PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        // The spot is allowed, and the server puts the player's rod up (57: pose 2).
        PeerScriptLine(lines, 86, 86, {1});
        std::vector<uint8_t> pose;
        Int32(pose, kFisherId);
        pose.push_back(2);
        PeerScriptLine(lines, 86, 57, pose);
        // The cast is reported back with the fisher's id.
        std::vector<uint8_t> cast;
        Int32(cast, kFisherId);
        PeerScriptLine(lines, 82, 82, cast);
        PeerScriptLine(lines, kBiteRequest, 91, BiteBody({firstPrompt, secondPrompt}));
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    // On the player's 960 x 640 screen at scale 2 the pad stands at x = max(60, (960 - 30 x 24)
    // / 2 + 50 x 2) = 220 (the floor after the spot is not water, so it stays on the left) and
    // y = min(640 - 640 / 4, 640 - 70 x 2) = 480; the arrows' squares of 60 centre 60 away.
    const int padX = 220, padY = 480;
    const std::string input = ScriptedTap(kSpotTapFrame, kSpotTapX, kSpotTapY) + ScriptedTap(kPadFirstFrame, padX, padY - 60) + ScriptedTap(kPadSecondFrame, padX + 60, padY);
    const DrivenRun run = DrivePlayer(bundle, home, "fishing", input, "-server 127.0.0.1:" + std::to_string(port) + " -frames 900 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    const std::string peerLog = peer.Output();

    // The tap lands on the spot: code 54 at (kGameMap26FishingColumn, kGameMap26FishingRow).
    const std::vector<std::string> ready = run.Lines("[fish] ready tap cell ");
    ASSERT_EQ(ready.size(), 1u) << run.log << peerLog;
    const std::vector<int> r = LogLineNumbers(ready[0]);
    ASSERT_EQ(r.size(), 7u) << ready[0];
    EXPECT_EQ((std::vector<int>{r[0], r[1], r[2]}), (std::vector<int>{DataBuilder::kGameMap26FishingColumn, DataBuilder::kGameMap26FishingRow, 54}))
        << ready[0];

    // Stepping onto it asked once (86, empty); the answer made the fishing screen current with
    // the rod up, the player facing away from the floor after the spot (2), the pad where the
    // taps go.
    EXPECT_EQ(FramesOf(peerLog, 86), std::vector<std::string>{""}) << peerLog;
    const std::vector<std::string> allowed = run.Lines("[fish] allowed at update ");
    ASSERT_EQ(allowed.size(), 1u) << run.log << peerLog;
    const std::vector<int> a = LogLineNumbers(allowed[0]);
    ASSERT_EQ(a.size(), 5u) << allowed[0];
    EXPECT_GT(a[0], kSpotTapFrame) << allowed[0];
    EXPECT_EQ((std::vector<int>{a[3], a[4]}), (std::vector<int>{padX, padY})) << allowed[0];
    EXPECT_EQ(a[2], 2) << "facing the water side: " << allowed[0];

    // The cast went out once (82, empty); the reported cast attached the line, which settled
    // before the bite came, and the prompts came up before the pad taps.
    ASSERT_EQ(run.Lines("[fish] cast at update ").size(), 1u) << run.log;
    EXPECT_EQ(FramesOf(peerLog, 82), std::vector<std::string>{""}) << peerLog;
    ASSERT_EQ(run.Lines("[fish] settled at update ").size(), 1u) << run.log << peerLog;
    const std::vector<std::string> bite = run.Lines("[fish] bite at update ");
    ASSERT_EQ(bite.size(), 1u) << run.log << peerLog;
    const std::vector<int> b = LogLineNumbers(bite[0]);
    ASSERT_EQ(b.size(), 3u) << bite[0];
    EXPECT_LT(b[0], kPadFirstFrame) << bite[0];
    EXPECT_EQ((std::vector<int>{b[1], b[2]}), (std::vector<int>{2, kTimeLimit})) << bite[0];

    // The two taps answered up (1) and right (4); 84 carried the flag, the count and both, once.
    const std::vector<std::string> answered = run.Lines("[fish] answered at update ");
    ASSERT_EQ(answered.size(), 1u) << run.log << peerLog;
    EXPECT_NE(answered[0].find("answers 1 4"), std::string::npos) << answered[0];
    EXPECT_EQ(FramesOf(peerLog, 84), std::vector<std::string>{"01 02 01 04"}) << peerLog;

    // The screenshot shows the float (its red top and white bottom) and the line's first segment
    // in the line's grey.
    const std::vector<std::string> shot = run.Lines("[fish] shot unit ");
    ASSERT_EQ(shot.size(), 1u) << run.log;
    const std::vector<int> s = LogLineNumbers(shot[0]);
    ASSERT_EQ(s.size(), 7u) << shot[0];
    const int unit = s[0], floatX = s[1], floatY = s[2];
    const PNGReadBack png = ReadPNGFile(home / "mirel/Documents/fishing-0.png");
    ASSERT_TRUE(png.ok) << run.log;
    std::string found;
    // The float's picture (kFloatSize square) is centred on its point at both scales.
    EXPECT_EQ(unit, 2) << shot[0];
    EXPECT_TRUE(FishNear(png, floatX, floatY - 2, 1, DataBuilder::kFloatTop, found)) << "the float's top: " << found << " " << shot[0];
    EXPECT_TRUE(FishNear(png, floatX, floatY + 1, 1, DataBuilder::kFloatBottom, found)) << "the float's bottom: " << found << " " << shot[0];
    EXPECT_FALSE(FishNear(png, floatX, floatY + 8, 1, DataBuilder::kFloatBottom, found)) << "below the float: " << shot[0];
    EXPECT_TRUE(FishNear(png, (s[3] + s[5]) / 2, (s[4] + s[6]) / 2, 1, 0x848788, found)) << "the line: " << found << " " << shot[0];
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
