// The login's waiting box in the real game (the player's Data folder, as `make play` runs it)
// against a local game-server peer that sends the key and nothing more: the box waits, and after
// its 30 seconds it becomes a normal box whose one button stands inside it.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

// The timed-out box's screenshot (fixed step 0.02 s: 30 seconds are 1500 frames after the box).
const int kLoginWaitShot = 2400, kLoginWaitFrames = 2410;

int LoginWaitPicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

bool LoginWaitIs(const uint8_t* p, uint32_t rgb)
{
    return std::abs(p[0] - static_cast<int>(rgb >> 16 & 0xFF)) <= 4 && std::abs(p[1] - static_cast<int>(rgb >> 8 & 0xFF)) <= 4 &&
           std::abs(p[2] - static_cast<int>(rgb & 0xFF)) <= 4;
}
}

TEST(PlayerGameLoginWaitTest, TheTimedOutWaitingBoxHoldsItsButton)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    const std::string script = home / "key-only.txt";
    std::ofstream(script) << "";
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    // The walk's login (name, password, a tap on the first server), which the peer leaves
    // unanswered.
    const std::string input = "20 text \"Mira\"\n25 key return down\n26 key return up\n40 text \"pw1\"\n45 key return down\n46 key return up\n"
                              "60 down 0 480 300\n62 up 0 480 300\n" + std::to_string(kLoginWaitShot) + " screenshot\n";
    const DrivenRun run = DrivePlayer(bundle, home, "wait", input,
                                      "-frames " + std::to_string(kLoginWaitFrames) + " -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    const PNGReadBack shot = run.Shot(kLoginWaitShot);
    ASSERT_TRUE(shot.ok) << run.run.output;

    // The box is drawn from the style-1 frames (4 to 7) of the panel's corners and edges, the
    // button from the command buttons' first frame (display scale 2: the pictures' index 1).
    const int corners = LoginWaitPicture("Ui/PanelCorners"), edges = LoginWaitPicture("Ui/PanelEdges");
    const int buttons = LoginWaitPicture("Ui/CommandButtons");
    ASSERT_TRUE(corners >= 0 && edges >= 0 && buttons >= 0);
    std::vector<uint32_t> panel;
    for (int frame = 4; frame < 8; ++frame)
        for (int picture : {corners, edges})
            panel.push_back(DataBuilder::GamePictureColour(picture, frame, 1));
    const uint32_t button = DataBuilder::GamePictureColour(buttons, 0, 1);
    int boxTop = shot.height, boxBottom = -1, buttonTop = shot.height, buttonBottom = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
            for (uint32_t colour : panel)
                if (LoginWaitIs(p, colour))
                {
                    boxTop = std::min(boxTop, y);
                    boxBottom = std::max(boxBottom, y);
                }
            if (LoginWaitIs(p, button))
            {
                buttonTop = std::min(buttonTop, y);
                buttonBottom = std::max(buttonBottom, y);
            }
        }
    ASSERT_GE(boxBottom, 0) << "the box is drawn";
    ASSERT_GE(buttonBottom, 0) << "its button is drawn";
    EXPECT_GE(buttonTop, boxTop);
    EXPECT_LE(buttonBottom, boxBottom) << "the button (rows " << buttonTop << "-" << buttonBottom << ") stands inside the box (rows " << boxTop << "-"
                                       << boxBottom << ")";
}
