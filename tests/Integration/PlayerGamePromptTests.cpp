// The server's text prompt in the real player against the local game-server peer (mirel-gamepeer,
// a process of its own). The first level runs GameTests.PlayerPromptBehaviour (the game's
// behaviour, standing in for the login form only). The peer answers the login and the data
// synchronisation, sets game mode 9 and answers the map request with the map entry for map 26;
// once the map screen is current the game asks the peer for its prompt, and the peer sends -60.
// The screenshot shows the prompt's box; scripted text goes into the on-screen keyboard, the
// return key closes it and a scripted tap on the confirm button (fixed time step) sends -60 with
// the message's two numbers and the typed text, checked at the peer.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerPeerProcess.h"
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

const char* const kPromptHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerPromptBehaviour";
// The test's own request for the prompt (PlayerPromptBehaviour.PromptRequest) and the prompt.
const int kPromptRequest = 125;
const int8_t kPromptCommand = -60;
const int32_t kPromptA = 4242;
const int8_t kPromptB = -3;
const char* const kPromptText = "Name of your team?";
const char* const kTyped = "Blue team";
const int8_t kPromptMapByte = 25;
// The typed text, the return key that closes the keyboard, and the tap on the confirm button
// (window pixels) with their frames.
const int kTextFrame = 450, kReturnFrame = 460, kConfirmTapFrame = 500;
// The command-button slots lie at the content height - 5 (the painter's layout), so the tap goes
// to the bottom rows of the 640-pixel window.
const int kConfirmTapX = 480, kConfirmTapY = 600;

// The bodies of the -60 frames the peer received, in order.
std::vector<std::string> PromptAnswers(const std::string& peerOutput)
{
    std::vector<std::string> answers;
    const std::string marker = " frame -60 (";
    std::istringstream lines(peerOutput);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker), colon = line.find("): ");
        if (at != std::string::npos && colon != std::string::npos && colon > at)
            answers.push_back(line.substr(colon + 3));
    }
    return answers;
}
}

TEST(PlayerGamePromptTest, TheServersPromptShowsItsBoxAndTheTypedTextGoesBackOnConfirm)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kPromptHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 77;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    const std::string script = home / "prompt.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptEmptySets(lines, {-15, -16, -37, -40, -41});
        PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        PeerScriptLine(lines, gamepeer::kMapEntryCommand, gamepeer::kMapEntryCommand, gamepeer::MapEntryBody(kPromptMapByte, 0, 300, 150, {}));
        PeerScriptLine(lines, kPromptRequest, kPromptCommand, gamepeer::Body().Int(kPromptA).Byte(kPromptB).String(kPromptText).Byte(0));
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const std::string tapX = std::to_string(kConfirmTapX), tapY = std::to_string(kConfirmTapY);
    const std::string input = std::to_string(kTextFrame) + " text \"" + kTyped + "\"\n" + std::to_string(kReturnFrame) + " key return down\n" +
                              std::to_string(kReturnFrame + 1) + " key return up\n" + std::to_string(kConfirmTapFrame) + " down 0 " + tapX + " " + tapY +
                              "\n" + std::to_string(kConfirmTapFrame + 2) + " up 0 " + tapX + " " + tapY + "\n";
    const DrivenRun run = DrivePlayer(bundle, home, "prompt", input, "-server 127.0.0.1:" + std::to_string(port) + " -frames 900 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;

    // The map screen is current when the prompt comes.
    const std::vector<std::string> entered = run.Lines("[p] entered map ");
    ASSERT_EQ(entered.size(), 1u) << run.log << peer.Output();
    EXPECT_EQ(LogLineNumbers(entered[0]).front(), kPromptMapByte) << entered[0];

    // The prompt's box: half the 960-pixel screen wide for the short prompt, centred, 50 above
    // the bottom; the prompt as its line and as the field's label; the keyboard open.
    const std::vector<std::string> prompt = run.Lines("[p] prompt at update ");
    ASSERT_EQ(prompt.size(), 1u) << run.log << peer.Output();
    const std::vector<int> p = LogLineNumbers(prompt[0]);
    ASSERT_GE(p.size(), 14u) << prompt[0];
    EXPECT_LT(p[0], kTextFrame) << "the box is up before the text is typed";
    const int boxX = p[2], boxY = p[3], boxW = p[4], fieldX = p[6], fieldY = p[7], fieldW = p[8], fieldH = p[9], top = p[10], edge = p[11];
    EXPECT_EQ(boxW, 480) << prompt[0];
    EXPECT_EQ(boxX, 240) << prompt[0];
    EXPECT_EQ(boxY, p.back() - p[5] - 50) << "50 above the whole height: " << prompt[0];
    EXPECT_EQ(fieldW, boxW - 40) << prompt[0];
    EXPECT_EQ(fieldX, 480 - fieldW / 2) << prompt[0];
    EXPECT_NE(prompt[0].find(std::string("lines '") + kPromptText + "' label '" + kPromptText + "' keyboard 1 screen GameScreen"), std::string::npos)
        << prompt[0];

    // On the screenshot: the box's fill (style 1, 0x7ADED4) in its band above the prompt's line,
    // inside the frame's edge; the field below it is not that colour.
    const PNGReadBack shot = ReadPNGFile(home / "mirel/Documents/prompt-0.png");
    ASSERT_TRUE(shot.ok) << run.log;
    const int fill[3] = {0x7A, 0xDE, 0xD4};
    const ScreenshotComparison band = CompareRegion(shot, {boxX + edge + 4, top + boxY + edge + 2, boxW - 2 * edge - 8, 6}, fill, 2);
    EXPECT_GT(band.compared, 0u);
    EXPECT_EQ(band.wrong, 0u) << band.firstWrong << "\n" << prompt[0];
    const ScreenshotComparison field = CompareRegion(shot, {fieldX + 20, top + fieldY + fieldH / 2 - 2, 20, 4}, fill, 2);
    EXPECT_GT(field.wrong, 0u) << "the field is drawn over the box";

    // The keyboard gone, the typed text in the field and the confirm button under the tap.
    const std::vector<std::string> confirm = run.Lines("[p] confirm at update ");
    ASSERT_EQ(confirm.size(), 1u) << run.log;
    const std::vector<int> c = LogLineNumbers(confirm[0]);
    ASSERT_GE(c.size(), 6u) << confirm[0];
    EXPECT_LT(c[0], kConfirmTapFrame) << confirm[0];
    const int buttonX = c[1], buttonY = c[2] + c[5], buttonW = c[3], buttonH = c[4];
    EXPECT_GE(kConfirmTapX, buttonX) << confirm[0];
    EXPECT_LE(kConfirmTapX, buttonX + buttonW) << confirm[0];
    EXPECT_GE(kConfirmTapY, buttonY) << confirm[0];
    EXPECT_LE(kConfirmTapY, buttonY + buttonH) << confirm[0];
    EXPECT_NE(confirm[0].find(std::string("text '") + kTyped + "'"), std::string::npos) << confirm[0];

    // -60 with the message's numbers and the typed text, once; the dialog closed.
    EXPECT_EQ(PromptAnswers(peer.Output()), std::vector<std::string>{gamepeer::Hex(gamepeer::Body().Int(kPromptA).Byte(kPromptB).String(kTyped))})
        << peer.Output();
    EXPECT_EQ(run.Lines("[p] closed at update ").size(), 1u) << run.log;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
