// What a person reads on the screens of `make play`, in one run of the real game against the
// local game-server peer (its own scenario), driven by text, keys and taps with a fixed step: the
// login form with a name typed by taps on the on-screen keyboard's keys, the look screen's Done button, the
// world map's banner and the map's top bar. Each check counts pixels of a colour inside a
// rectangle computed from the layout numbers: a control's label inside the control, no text in
// another text's box, every top-bar button with its icon.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace
{
using namespace player_process;

// Frames of the run (960 x 640 at display scale 2): the name typed into the login form by taps on
// the on-screen keyboard's keys, its return key, the password typed and the server tapped, the
// look screen, its Done button tapped, the world map with its banner, the selected place tapped,
// the map.
const int kLegibleNameShot = 28, kLegibleLookShot = 110, kLegibleDoneFrame = 140, kLegibleWorldShot = 240;
const int kLegiblePlaceFrame = 290, kLegibleMapShot = 350, kLegibleFrames = 360;

// The login form's layout at scale 2: the name field 230 wide, 60 in from the form's right, 10
// plus the top margin (18) below its top, as high as the field strip's frames (58); the check
// box 130 in and 115 above the form's bottom, drawn half a line of its font lower, 40 square.
const int kFieldWidth = 230, kFieldRight = 60, kFieldTop = 28, kFieldHeight = 58;
const int kCheckX = 130, kCheckAbove = 115, kCheckSize = 40;
// The command buttons' default slots: 175 x 72, their bottom 5 above the screen's end.
const int kButtonWidth = 175, kButtonHeight = 72;
// The banner: two 85 x 35 frames (x 2) either side of the middle, centred 20 x 2 + 35 down.
const int kBannerHalfWidth = 170, kBannerTop = 40, kBannerHeight = 70;
// The on-screen keyboard: the bottom 162 points (x 2) of the view, five rows of keys, ten key
// widths across; the letters' keys by row and column (the home row starts half a key in, the
// next row a key and a half), the return key the last three widths of the bottom row.
const int kKeyboardTop = 640 - 324;
const double kKeyRow = 324.0 / 5, kKeyWidth = 96;
struct KeyTap
{
    int row;
    double column;
};
const KeyTap kNameKeys[4] = {{3, 1.5 + 6}, {1, 7}, {1, 3}, {2, 0.5}};  // m, i, r, a
const KeyTap kReturnKey = {4, 7 + 1};                                    // the middle of its three widths
int KeyX(const KeyTap& key) { return static_cast<int>(key.column * kKeyWidth + kKeyWidth / 2); }
int KeyY(const KeyTap& key) { return static_cast<int>(kKeyboardTop + key.row * kKeyRow + kKeyRow / 2); }

// The top bar's buttons: centred 50 down, at 50 and 150 from the left (quick menu, chat) and
// from the right (the shortcut, the ring), 72 x 77.
const int kBarCentres[4] = {50, 150, 960 - 150, 960 - 50};
const int kBarY = 50, kBarHalfWidth = 36, kBarHalfHeight = 38;

std::string LegibleScript()
{
    std::multimap<int, std::string> lines;
    for (int shot : {kLegibleNameShot, kLegibleLookShot, kLegibleWorldShot, kLegibleMapShot})
        lines.emplace(shot, "screenshot");
    for (const auto& [frame, line] : std::multimap<int, std::string>{{40, "text \"pw1\""}, {45, "key return down"}, {46, "key return up"}})
        lines.emplace(frame, line);
    const auto tap = [&](int frame, int x, int y) {
        const std::string point = " 0 " + std::to_string(x) + " " + std::to_string(y);
        lines.emplace(frame, "down" + point);
        lines.emplace(frame + 2, "up" + point);
    };
    for (int i = 0; i < 4; ++i)
        tap(10 + 4 * i, KeyX(kNameKeys[i]), KeyY(kNameKeys[i]));
    tap(kLegibleNameShot + 2, KeyX(kReturnKey), KeyY(kReturnKey));
    tap(60, 480, 300);
    tap(kLegibleDoneFrame, 480, 640 - 5 - kButtonHeight / 2);
    tap(kLegiblePlaceFrame, 720, 256);
    std::string script;
    for (const auto& [frame, line] : lines)
        script += std::to_string(frame) + " " + line + "\n";
    return script;
}

bool Near(const uint8_t* p, uint32_t rgb, int tolerance)
{
    return std::abs(p[0] - static_cast<int>(rgb >> 16 & 0xFF)) <= tolerance && std::abs(p[1] - static_cast<int>(rgb >> 8 & 0xFF)) <= tolerance &&
           std::abs(p[2] - static_cast<int>(rgb & 0xFF)) <= tolerance;
}

int Count(const PNGReadBack& shot, int x, int y, int w, int h, uint32_t rgb, int tolerance)
{
    return CountShotPixels(shot, x, y, w, h, [&](const uint8_t* p) { return Near(p, rgb, tolerance); });
}

// White text (the offline line, the banner's title).
int CountWhite(const PNGReadBack& shot, int x, int y, int w, int h)
{
    return CountShotPixels(shot, x, y, w, h, [](const uint8_t* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; });
}
}

TEST(PlayerGameLegibleTest, LabelsStandInTheirControlsAndNoTextLiesOnAnother)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario();
    ASSERT_GT(port, 0) << peer.Output();
    const DrivenRun run = DrivePlayer(bundle, home, "legible", LegibleScript(),
                                      "-frames " + std::to_string(kLegibleFrames) + " -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    // The name typed by the taps on the keys is the one the login sends.
    gamepeer::Body login;
    login.String("mira").String("pw1").String("mirel-game");
    const std::vector<uint8_t> sent = login.Take();
    EXPECT_NE(peer.Output().find("frame -2 (" + std::to_string(sent.size()) + " bytes): " + gamepeer::Hex(sent)), std::string::npos) << peer.Output();

    // The login form above the on-screen keyboard keeps its top on the screen.
    std::string above;
    for (const std::string& line : run.Lines("Login form at "))
        if (line.find(" above the keyboard") != std::string::npos && above.empty())
            above = line;
    int formX = 0, formY = 0, formW = 0, formH = 0;
    ASSERT_EQ(std::sscanf(above.c_str(), "Login form at %d %d %d %d", &formX, &formY, &formW, &formH), 4) << run.log;
    EXPECT_GE(formY, 0) << above;
    const PNGReadBack name = run.Shot(kLegibleNameShot);
    ASSERT_TRUE(name.ok) << run.run.output;
    const int fieldX = formX + formW - kFieldWidth - kFieldRight, fieldY = formY + kFieldTop;
    // The typed name (black, the field's font) starts at the field's left: all of it in the
    // field's left half, none under the clear button at its right end.
    const int left = Count(name, fieldX, fieldY, kFieldWidth / 2, kFieldHeight, 0x000000, 40);
    EXPECT_GT(left, 20) << "the name's letters at the field's left";
    EXPECT_EQ(Count(name, fieldX + kFieldWidth / 2, fieldY, kFieldWidth / 2, kFieldHeight, 0x000000, 40), 0) << "nothing typed at the right";
    // The offline line (white) lies above the field, not over its upper rows (below the rows
    // of the field pictures' white corner markers, and above the clear button).
    EXPECT_GT(CountWhite(name, 0, 0, name.width, fieldY), 50) << "the offline line is shown";
    // The clear button's icon (26 high, its own corner marker white) starts 13 above the
    // field's middle.
    EXPECT_EQ(CountWhite(name, fieldX, fieldY + 4, kFieldWidth, kFieldHeight / 2 - 13 - 4), 0) << "white text over the name field";
    // "Remember me" is on by default: its box shows the tick (dark on the box's light inside).
    const int checkX = formX + kCheckX, checkY = formY + formH - kCheckAbove;
    EXPECT_GT(Count(name, checkX, checkY, kCheckSize, kCheckSize + 40, 0x102020, 10), 20) << "the tick in the remember box";

    // The look screen's Done: a whole button at the middle slot, its label inside it.
    const PNGReadBack look = run.Shot(kLegibleLookShot);
    ASSERT_TRUE(look.ok) << run.run.output;
    const int buttonX = look.width / 2 - kButtonWidth / 2, buttonY = look.height - 5 - kButtonHeight;
    EXPECT_GT(Count(look, buttonX, buttonY, kButtonWidth, kButtonHeight, 0x00748C, 16), 30) << "Done's letters on its button";
    // The title's tab ends in a tab's right end (the corners' frame 12, 80 x 80): its colour only
    // in the bands along its top and its right side (16 wide), the tab's light fill inside, where
    // a flat square stood before. The look's strip menu is 300 x 330, centred.
    int corners = -1;
    for (size_t i = 0; i < DataBuilder::GamePictures().size(); ++i)
        if (DataBuilder::GamePictures()[i].name == "Ui/PanelCorners")
            corners = static_cast<int>(i);
    ASSERT_GE(corners, 0);
    const uint32_t tabEnd = DataBuilder::GamePictureColour(corners, 12, 1);
    const int stripX = look.width / 2 - 150, stripY = look.height / 2 - 165;
    int endLeft = look.width, endTop = look.height;
    for (int y = stripY; y < stripY + 80; ++y)
        for (int x = stripX; x < stripX + 300; ++x)
            if (Near(look.PixelFromBottom(x, look.height - 1 - y), tabEnd, 4))
            {
                endLeft = std::min(endLeft, x);
                endTop = std::min(endTop, y);
            }
    ASSERT_LT(endLeft, look.width) << "the tab's end";
    EXPECT_EQ(Count(look, endLeft + 20, endTop + 20, 40, 30, tabEnd, 4), 0) << "no flat square inside the tab's end";
    EXPECT_GT(Count(look, endLeft + 20, endTop + 20, 40, 30, DataBuilder::kGamePanelFills[1][1], 4), 40 * 30 * 3 / 4) << "the tab's fill";

    // The world map's banner names the server (white text inside the banner).
    const PNGReadBack world = run.Shot(kLegibleWorldShot);
    ASSERT_TRUE(world.ok) << run.run.output;
    EXPECT_GT(CountWhite(world, world.width / 2 - kBannerHalfWidth, kBannerTop, 2 * kBannerHalfWidth, kBannerHeight), 30) << "the banner's title";
    // No place's name (yellow letters) lies under the banner or runs into it.
    EXPECT_EQ(Count(world, world.width / 2 - kBannerHalfWidth, kBannerTop - 10, 2 * kBannerHalfWidth, kBannerHeight + 20, 0xF6FF61, 24), 0)
        << "a place's name under the banner";

    // The map's top bar: every button carries its icon (the icons' light ink inside it).
    const PNGReadBack map = run.Shot(kLegibleMapShot);
    ASSERT_TRUE(map.ok) << run.run.output;
    for (int centre : kBarCentres)
    {
        SCOPED_TRACE("top-bar button at " + std::to_string(centre));
        EXPECT_GT(Count(map, centre - kBarHalfWidth, kBarY - kBarHalfHeight, 2 * kBarHalfWidth, 2 * kBarHalfHeight, 0xF0F0E0, 6), 30);
    }
}
