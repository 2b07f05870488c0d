// The map entry and a server question in the real player against the local game-server peer
// (mirel-gamepeer, a process of its own). The first level runs GameTests.PlayerQuestionBehaviour
// (the game's behaviour, standing in for the login form only). The peer answers the login, the
// data synchronisation (one figure picture, its frames and a body template), sets game mode 9
// and answers the game's map request (50) with the map entry for map 26 and two characters
// wearing the body; the game's own handling enters the map. The first screenshot shows both
// characters on the map. Then the peer sends a question (-77) with two options; the screenshot
// shows its box, and a scripted tap on the left button (fixed time step) sends -77 with the
// question id, its kind and option 0.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Support/EncodedImages.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"
#include "tools/gamepeer/GamePeerQuestions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kQuestionHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerQuestionBehaviour";
const int16_t kFigureImage = 5;
const uint32_t kBody = 0x2040E0;
// The map the server places the player on: the map number byte 25 is map 26 (the login form's
// map, so the map stays and the player, new with the login's record, takes the entry's point).
const int8_t kMapByte = 25;
const int32_t kQuestionId = 70000;
const int8_t kQuestionKind = 3;
// The scripted tap on the box's left button (window pixels) and its frame (the box is up from
// about update 42).
const int kAnswerTapX = 373, kAnswerTapY = 387, kAnswerTapFrame = 120;

// The bodies of the -77 frames the peer logged, in order.
std::vector<std::string> Answers(const std::string& peerOutput)
{
    std::vector<std::string> answers;
    const std::string marker = " frame -77 (6 bytes): ";
    std::istringstream lines(peerOutput);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        if (at != std::string::npos)
            answers.push_back(line.substr(at + marker.size()));
    }
    return answers;
}
}

TEST(PlayerGameQuestionTest, TheServersMapEntryShowsBothCharactersAndTheLeftAnswerGoesBack)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kQuestionHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 77;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    catalogue.first.push_back({kFigureImage, 1});
    const std::vector<uint8_t> picture = SolidPicture(32, 48, kBody);
    ASSERT_FALSE(picture.empty());
    // The player enters at (300, 150); the two characters stand 80 map pixels to each side.
    const int playerX = 300, playerY = 150;
    gamepeer::MapCharacter first{8, "Alba", {41}, playerX - 80, playerY, -1, 0, 30, -1};
    gamepeer::MapCharacter second{9, "Bren", {41}, playerX + 80, playerY, -1, 2, 40, -1};
    const std::string script = home / "question.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptLine(lines, gamepeer::kImageRecordCommand, gamepeer::kImageRecordCommand, gamepeer::ImageRecordBody(kFigureImage, 1, picture));
        PeerScriptLine(lines, -15, -15, gamepeer::FrameSetBody({{1, kFigureImage, 0, 0, 16, 24}}));
        PeerScriptLine(lines, -16, -16, gamepeer::TemplateSetBody({{41, "Body", 40, 1, -8, -24}}));
        PeerScriptEmptySets(lines, {-37, -40, -41});
        PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        // The game asks for its map (50) on state 9: the map entry answers it.
        PeerScriptLine(lines, gamepeer::kMapEntryCommand, gamepeer::kMapEntryCommand, gamepeer::MapEntryBody(kMapByte, 0, playerX, playerY, {first, second}));
        PeerScriptLine(lines, gamepeer::kQuestionRequest, gamepeer::kQuestionCommand, gamepeer::QuestionBody(kQuestionId, kQuestionKind, "Join the game?", {"Yes", "No"}));
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const std::string input = ScriptedTap(kAnswerTapFrame, kAnswerTapX, kAnswerTapY, 2);
    const DrivenRun run = DrivePlayer(bundle, home, "question", input, "-server 127.0.0.1:" + std::to_string(port) + " -frames 900 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;

    // The map entry: map 26 (id 25) with the screen current and both characters on it.
    const std::vector<std::string> entered = run.Lines("[q] entered map ");
    ASSERT_EQ(entered.size(), 1u) << run.log << peer.Output();
    EXPECT_EQ(LogLineNumbers(entered[0]).front(), kMapByte) << entered[0];

    // camera X Y top T unit U player X Y first X Y second X Y
    const std::vector<std::string> shown = run.Lines("[q] shown camera ");
    ASSERT_EQ(shown.size(), 1u) << run.log;
    const std::vector<int> s = LogLineNumbers(shown[0]);
    ASSERT_EQ(s.size(), 10u) << shown[0];
    const int cameraX = s[0], cameraY = s[1], top = s[2], unit = s[3];
    EXPECT_EQ(s[4], playerX) << "the player stands at the entry's point\n" << run.log;
    EXPECT_LE(std::abs(s[5] - playerY), 1) << "at the entry's point";
    // After the map request the entry reports the player's move (54) and action (57: 4 + 100).
    const std::string peerLog = peer.Output();
    const size_t request = peerLog.find(" frame 50 (6 bytes): 19 FF ");
    const size_t move = peerLog.find(" frame 54 (5 bytes): ", request == std::string::npos ? 0 : request);
    EXPECT_NE(request, std::string::npos) << "the map of the first place: " << peerLog;
    EXPECT_NE(move, std::string::npos) << peerLog;
    EXPECT_NE(peerLog.find(" frame 57 (1 bytes): 68", move == std::string::npos ? 0 : move), std::string::npos) << peerLog;
    EXPECT_EQ((std::vector<int>{s[6], s[7], s[8], s[9]}), (std::vector<int>{playerX - 80, playerY, playerX + 80, playerY}));

    // Both characters' bodies on the first screenshot: the template's 16 x 24 rectangle above the
    // foot point (x, y) at (-8, -24), in window pixels x * unit - camera x, y * unit - camera y + top.
    const PNGReadBack map = ReadPNGFile(home / "mirel/Documents/question-0.png");
    ASSERT_TRUE(map.ok) << run.log;
    for (int i = 0; i < 2; ++i)
    {
        const int footX = s[6 + 2 * i] * unit - cameraX, footY = s[7 + 2 * i] * unit - cameraY + top;
        SCOPED_TRACE("character " + std::to_string(i) + " at " + std::to_string(footX) + " " + std::to_string(footY));
        std::string found;
        EXPECT_TRUE(ShotPixelNear(map, footX, footY - 12 * unit, kBody, found)) << "the body's middle: " << found;
        EXPECT_TRUE(ShotPixelNear(map, footX - 6 * unit, footY - 22 * unit, kBody, found)) << "the body's top left: " << found;
        EXPECT_FALSE(ShotPixelNear(map, footX - 20 * unit, footY - 12 * unit, kBody, found)) << "left of the body: " << found;
    }

    // The question's box with its two options: left and right buttons around the centre, the
    // scripted tap on the left one (the button: its width around the centre x, the bar's height
    // down from its y).
    const std::vector<std::string> question = run.Lines("[q] question at update ");
    ASSERT_EQ(question.size(), 1u) << run.log << peer.Output();
    const std::vector<int> q = LogLineNumbers(question[0]);
    ASSERT_GE(q.size(), 8u) << question[0];
    EXPECT_LT(q[0], kAnswerTapFrame) << "the box is up before the tap";
    EXPECT_LT(q[1], q[3]) << "the left button is left of the right one";
    EXPECT_LE(std::abs(kAnswerTapX - q[1]), q[5] / 2) << question[0];
    // The button's centre x and top y (below the top band), its bar height down from there.
    EXPECT_GE(kAnswerTapY - (q[2] + q[7]), 0) << question[0];
    EXPECT_LE(kAnswerTapY - (q[2] + q[7]), q[6]) << question[0];
    EXPECT_NE(question[0].find("text 'Join the game?'"), std::string::npos) << question[0];
    const PNGReadBack box = ReadPNGFile(home / "mirel/Documents/question-1.png");
    ASSERT_TRUE(box.ok) << run.log;
    std::string found;
    EXPECT_FALSE(ShotPixelNear(box, s[6] * unit - cameraX, s[7] * unit - cameraY + top - 12 * unit, kBody, found))
        << "the box dims the map: " << found;

    // The left answer: -77 with the question id, its kind and option 0, once; the box closed.
    EXPECT_EQ(Answers(peer.Output()), std::vector<std::string>{gamepeer::Hex(gamepeer::AnswerBody(kQuestionId, kQuestionKind, 0))}) << peer.Output();
    EXPECT_EQ(run.Lines("[q] closed at update ").size(), 1u) << run.log;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
