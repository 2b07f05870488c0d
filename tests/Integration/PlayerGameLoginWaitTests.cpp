// The login's waiting box in the real game (the player's Data folder, as `make play` runs it)
// against a local game-server peer that sends the key and nothing more: while the box waits its
// text stands out on the panel's fill, and after its 30 seconds it becomes a normal box whose one
// button stands across its lower edge, below the text.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

// The game's clock advances by the fixed step each frame, the box's 30 seconds with it: the
// timed-out run takes steps of 0.05 s, so that the box (up from the login's tap at frame 60)
// times out 600 frames later, and its screenshot comes 140 frames after that. The waiting box's
// run keeps the walk's step of 0.02 s.
const char* const kLoginWaitStep = "0.02";
const char* const kLoginWaitTimedOutStep = "0.05";
const int kLoginWaitShot = 800, kLoginWaitFrames = 810;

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

uint32_t LoginWaitRGB(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]; }

// The relative luminance of an sRGB colour (0 black to 1 white) and the contrast ratio of two
// colours (1 for equal ones, 21 for black on white); text is readable from about 3.
double LoginWaitLuminance(uint32_t rgb)
{
    double sum = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c)
    {
        const double v = ((rgb >> (16 - 8 * c)) & 0xFF) / 255.0;
        sum += weights[c] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double LoginWaitContrast(uint32_t a, uint32_t b)
{
    const double la = LoginWaitLuminance(a), lb = LoginWaitLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The walk's login (name, password, a tap on the first server), which the peer leaves
// unanswered.
const char* const kLoginWaitInput =
    "20 text \"Mira\"\n25 key return down\n26 key return up\n40 text \"pw1\"\n45 key return down\n46 key return up\n"
    "60 down 0 480 300\n62 up 0 480 300\n";

// The rows the box covers on the screenshot: those holding a pixel of the style-1 frames of the
// panel's corners and edges (display scale 2: the pictures' index 1); -1 for none.
void LoginWaitBoxRows(const PNGReadBack& shot, int& top, int& bottom)
{
    top = -1;
    bottom = -1;
    const int corners = LoginWaitPicture("Ui/PanelCorners"), edges = LoginWaitPicture("Ui/PanelEdges");
    ASSERT_TRUE(corners >= 0 && edges >= 0);
    std::vector<uint32_t> panel;
    for (int frame = 4; frame < 8; ++frame)
        for (int picture : {corners, edges})
            panel.push_back(DataBuilder::GamePictureColour(picture, frame, 1));
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            for (uint32_t colour : panel)
                if (LoginWaitIs(&shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4], colour))
                {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
}

// The player run on the game against a peer that sends the key and nothing more: the walk's login,
// then a screenshot at shotFrame; the run ends after frames, each a fixed step of step seconds.
struct LoginWaitRun
{
    PlayerBundle bundle;
    TempFolder home;
    PeerProcess peer;
    DrivenRun run;

    void Drive(const std::string& name, int shotFrame, int frames, const std::string& step)
    {
        ASSERT_TRUE(bundle.Make());
        const std::string script = home / "key-only.txt";
        std::ofstream(script) << "";
        const int port = peer.Start(script);
        ASSERT_GT(port, 0) << peer.Output();
        run = DrivePlayer(bundle, home, name, kLoginWaitInput + std::to_string(shotFrame) + " screenshot\n",
                          "-frames " + std::to_string(frames) + " -fixed-step " + step + " -server 127.0.0.1:" + std::to_string(port));
        ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
        EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    }
};
}

// The waiting box ("Please wait...", drawn with font 10's teal) as the layout places it: as wide
// as half the screen, centred on the screen's height (the panel is drawn 8 rows taller than the
// box, downwards), its one line 8 rows above the drawn panel's middle at display scale 2.
// Under the line the panel shows its fill (style 1), and the line's letters stand out on it.
TEST(PlayerGameLoginWaitTest, TheWaitingBoxsTextStandsOutOnItsPanel)
{
    const int shotFrame = 150;
    LoginWaitRun waiting;
    ASSERT_NO_FATAL_FAILURE(waiting.Drive("waiting", shotFrame, 160, kLoginWaitStep));
    const PNGReadBack shot = waiting.run.Shot(shotFrame);
    ASSERT_TRUE(shot.ok) << waiting.run.run.output;
    ASSERT_EQ(shot.width, 960);

    int top = -1, bottom = -1;
    ASSERT_NO_FATAL_FAILURE(LoginWaitBoxRows(shot, top, bottom));
    ASSERT_GE(top, 0) << "the box is drawn";
    EXPECT_LE(std::abs((top + bottom + 1) / 2 - (shot.height / 2 + 4)), 2) << "rows " << top << "-" << bottom;
    const int middle = (top + bottom + 1) / 2 - 8, centerX = shot.width / 2;
    // The line's band: 20 rows about its middle, 120 columns about the centre (the spinner
    // stands left of the text).
    std::map<uint32_t, int> counts;
    std::vector<uint32_t> band;
    for (int y = middle - 10; y < middle + 10; ++y)
        for (int x = centerX - 60; x < centerX + 60; ++x)
        {
            const uint32_t rgb = LoginWaitRGB(&shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4]);
            band.push_back(rgb);
            ++counts[rgb];
        }
    uint32_t ground = 0;
    int most = 0;
    for (const auto& [rgb, count] : counts)
        if (count > most)
        {
            ground = rgb;
            most = count;
        }
    const uint8_t groundBytes[3] = {static_cast<uint8_t>(ground >> 16), static_cast<uint8_t>(ground >> 8), static_cast<uint8_t>(ground)};
    EXPECT_TRUE(LoginWaitIs(groundBytes, DataBuilder::kGamePanelFills[1][1])) << std::hex << "the band's ground is " << ground;
    int standingOut = 0;
    for (uint32_t rgb : band)
        standingOut += LoginWaitContrast(rgb, ground) >= 3.0 ? 1 : 0;
    EXPECT_GT(standingOut, 60) << "pixels of the line that stand out on the ground " << std::hex << ground;
    EXPECT_LT(standingOut, static_cast<int>(band.size()) / 2) << "the ground stays the band's most";
}

TEST(PlayerGameLoginWaitTest, TheTimedOutWaitingBoxHasItsButtonAcrossItsLowerEdge)
{
    LoginWaitRun timedOut;
    ASSERT_NO_FATAL_FAILURE(timedOut.Drive("wait", kLoginWaitShot, kLoginWaitFrames, kLoginWaitTimedOutStep));
    const PNGReadBack shot = timedOut.run.Shot(kLoginWaitShot);
    ASSERT_TRUE(shot.ok) << timedOut.run.run.output;

    // The box is drawn from the style-1 frames of the panel's corners and edges, the button from
    // the command buttons' first frame (display scale 2: the pictures' index 1).
    int boxTop = -1, boxBottom = -1;
    ASSERT_NO_FATAL_FAILURE(LoginWaitBoxRows(shot, boxTop, boxBottom));
    const int buttons = LoginWaitPicture("Ui/CommandButtons");
    ASSERT_GE(buttons, 0);
    const uint32_t button = DataBuilder::GamePictureColour(buttons, 0, 1);
    int buttonTop = shot.height, buttonBottom = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (LoginWaitIs(&shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4], button))
            {
                buttonTop = std::min(buttonTop, y);
                buttonBottom = std::max(buttonBottom, y);
            }
    ASSERT_GE(boxBottom, 0) << "the box is drawn";
    ASSERT_GE(buttonBottom, 0) << "its button is drawn";
    // The button's top lies in the box's lower half, its bottom below the box.
    EXPECT_GT(buttonTop, (boxTop + boxBottom) / 2);
    EXPECT_LT(buttonTop, boxBottom);
    EXPECT_GT(buttonBottom, boxBottom) << "the button (rows " << buttonTop << "-" << buttonBottom << ") stands across the box's lower edge (rows "
                                       << boxTop << "-" << boxBottom << ")";
}
