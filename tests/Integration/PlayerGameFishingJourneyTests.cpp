// Fishing as a person reaches it in the real game (the player's Data folder, its first level and
// ScriptHost) against the local game-server peer on its own scenario (as `make play` starts it):
// the login walk onto the garden's map (place 3 of the world map), a tap on the fishing spot in
// its last floor row, the Cast soft key, the direction pad's up arrow tapped until the bite's two
// prompts are answered, the Reel in soft key, and the catch panel. The peer times the bite itself:
// a bite every 700 ms after the cast until the game answers, the first one that finds the line
// settled counts. The line settles a number of frames after the cast, however slowly the frames
// run, so the bite comes within 700 ms of that on a loaded machine as on an idle one (a fixed
// number of bites would all come before the line settles when the frames run slowly); the pad is
// tapped over a stretch of frames from the cast on, and the reel comes well after the answers.
// Display scale 2, 960 x 640, fixed step.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerLoginWalkScript.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/databuilder/GamePlaceMaps.h"
#include "tools/databuilder/GameSharedPictures.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerFishing.h"
#include "tools/gamepeer/GamePeerPlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

const int kAngleWidth = 960, kAngleHeight = 640, kAngleScale = 2;
// The garden's map as the camera shows it once the player has arrived: map point (x, y) at window
// (2x - 96, 2y + 256) (the scenario's neighbour, its foot at map (400, 100), stands at window
// (704, 456)); a cell's middle is 24 x column + 12.
const int kAngleOriginX = -96, kAngleOriginY = 256;
int AngleCellX(int column) { return kAngleScale * (column * 24 + 12) + kAngleOriginX; }
int AngleCellY(int row) { return kAngleScale * (row * 24 + 12) + kAngleOriginY; }
// The soft keys at scale 2: K = 164 wide, buttons 74 high in the bottom bar of B = 80 (its least
// height at scale 2: H / 12 is less), the middle one from W/2 - K/2, the right one from W - K - 4s,
// labels centred at W/2 and W - K/2 - 4s.
const int kAngleKeyWidth = 164, kAngleKeyHeight = 74, kAngleBar = 80;
const int kAngleKeyTop = kAngleHeight - kAngleBar + (kAngleBar - kAngleKeyHeight) / 2;
const int kAngleMiddleX = kAngleWidth / 2, kAngleRightX = kAngleWidth - kAngleKeyWidth / 2 - 4 * kAngleScale;
// The pad beside the spot: x = max(60, (W - 30 x 24) / 2 + 50 s) (the garden is 30 cells wide;
// the floor after the spot is no water, so it stays on the left), y = min(H - H/4, H - 70 s); its
// up arrow 60 above.
const int kAnglePadX = 220, kAnglePadY = 480 - 60;
// The fonts' teal (the soft keys' and the panel's texts) and the panel's fill.
const uint32_t kAngleInk = 0x00748B, kAnglePanelFill = 0x7ADED4;

using player_login_walk::ScriptLines;
using player_login_walk::ScriptTap;
using player_login_walk::LoginWalkScript;

// The peer's received frames of connection 1 from the map entry on, "<command>[ <body hex>]".
std::vector<std::string> AngleReceived(const std::string& peer)
{
    std::vector<std::string> frames;
    std::istringstream lines(peer);
    std::string line;
    const std::string marker = "connection 1 frame ";
    bool onMap = false;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        if (at == std::string::npos)
            continue;
        const std::string rest = line.substr(at + marker.size());
        const size_t space = rest.find(' '), colon = rest.find("): ");
        const std::string frame = rest.substr(0, space) + (colon == std::string::npos ? "" : " " + rest.substr(colon + 3));
        onMap = onMap || frame.rfind("50 ", 0) == 0;
        if (onMap)
            frames.push_back(frame);
    }
    return frames;
}

bool AngleNear(const PNGReadBack& shot, int x, int y, uint32_t rgb, int tolerance = 6)
{
    const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - static_cast<int>(rgb >> (16 - 8 * c) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The pixels of the colour in the rectangle: their count, their mean x and their horizontal span.
struct AngleFound
{
    int count = 0;
    double meanX = 0;
    int left = 0, right = -1;
};

AngleFound AngleFind(const PNGReadBack& shot, const WindowRect& rect, uint32_t rgb, int tolerance = 6)
{
    AngleFound found;
    double sum = 0;
    found.left = rect.x + rect.width;
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, shot.height); ++y)
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, shot.width); ++x)
            if (AngleNear(shot, x, y, rgb, tolerance))
            {
                ++found.count;
                sum += x;
                found.left = std::min(found.left, x);
                found.right = std::max(found.right, x);
            }
    found.meanX = found.count > 0 ? sum / found.count : 0;
    return found;
}

// The rows of the rectangle holding at least `least` pixels of the colour, as runs (first row,
// row count): a text's lines.
std::vector<std::pair<int, int>> AngleBands(const PNGReadBack& shot, const WindowRect& rect, uint32_t rgb, int least)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, shot.height); ++y)
    {
        int n = 0;
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, shot.width); ++x)
            n += AngleNear(shot, x, y, rgb);
        if (n < least)
            continue;
        if (!bands.empty() && bands.back().first + bands.back().second == y)
            ++bands.back().second;
        else
            bands.push_back({y, 1});
    }
    return bands;
}
}

TEST(PlayerGameFishingJourneyTest, TheGardensSpotCastsBitesAndLandsAFishOnTheCatchPanel)
{
    // The line settles 60 to 90 frames after the cast; the answers follow the first bite after
    // that within three taps of the pad.
    const int spotFrame = 360, castFrame = 490, reelFrame = 740;
    const int allowedShot = 480, castShot = 540, reelShot = 730, catchShot = 790;
    ScriptLines lines;
    ScriptTap(lines, spotFrame, AngleCellX(DataBuilder::kGamePlaceMapFishingColumn), AngleCellY(DataBuilder::kGamePlaceMapOutingsRow));
    ScriptTap(lines, castFrame, kAngleMiddleX, kAngleKeyTop + kAngleKeyHeight / 2);
    for (int frame = castFrame + 20; frame < reelFrame - 40; frame += 12)
        ScriptTap(lines, frame, kAnglePadX, kAnglePadY);
    ScriptTap(lines, reelFrame, kAngleRightX, kAngleKeyTop + kAngleKeyHeight / 2);

    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario();
    ASSERT_GT(port, 0) << peer.Output();
    const DrivenRun run = DrivePlayer(bundle, home, "angle", LoginWalkScript(lines, {allowedShot, castShot, reelShot, catchShot}), "-frames 800 -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
    const std::string peerLog = peer.Output();
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    EXPECT_EQ(run.Lines("[stand-in]"), std::vector<std::string>{}) << run.log;

    // The garden's map was entered; then the spot asked (86), the cast went out (82), the two
    // answers (84: the flag, the count, up and up) and the reel (85), each once and in that order.
    const std::vector<std::string> frames = AngleReceived(peerLog);
    ASSERT_FALSE(frames.empty()) << peerLog;
    EXPECT_EQ(frames[0].substr(0, 5), "50 " + gamepeer::Hex({static_cast<uint8_t>(DataBuilder::kGamePlaceMapOutingsMap)})) << peerLog;
    std::vector<std::string> fishing;
    for (const std::string& frame : frames)
        for (const char* command : {"86", "82", "84", "85"})
            if (frame == command || frame.rfind(std::string(command) + " ", 0) == 0)
                fishing.push_back(frame);
    EXPECT_EQ(fishing, (std::vector<std::string>{"86", "82", "84 01 02 01 01", "85"})) << peerLog;
    // The reel of a hooked fish was answered with the line's end and the catch panel.
    EXPECT_NE(peerLog.find("answers 85 with 88"), std::string::npos) << peerLog;
    EXPECT_EQ(run.log.find("holds no rod"), std::string::npos) << run.log;

    // Allowed: the Cast key in the middle of the bottom bar and the Back key on the right, each
    // its label in the fonts' teal centred on the key.
    const PNGReadBack allowed = run.Shot(allowedShot);
    ASSERT_TRUE(allowed.ok) << run.run.output;
    const WindowRect middleKey{kAngleMiddleX - kAngleKeyWidth / 2, kAngleKeyTop, kAngleKeyWidth, kAngleKeyHeight};
    const WindowRect rightKey{kAngleRightX - kAngleKeyWidth / 2, kAngleKeyTop, kAngleKeyWidth, kAngleKeyHeight};
    const AngleFound cast = AngleFind(allowed, middleKey, kAngleInk), back = AngleFind(allowed, rightKey, kAngleInk);
    EXPECT_GT(cast.count, 60) << "the Cast label";
    EXPECT_NEAR(cast.meanX, kAngleMiddleX, 8);
    EXPECT_GT(back.count, 60) << "the Back label";
    EXPECT_NEAR(back.meanX, kAngleRightX, 8);

    // Cast: the line's float (its red top) is out on the map, left of the player (facing away
    // from the floor after the spot).
    const PNGReadBack casting = run.Shot(castShot);
    ASSERT_TRUE(casting.ok) << run.run.output;
    const WindowRect field{0, AngleCellY(0), AngleCellX(DataBuilder::kGamePlaceMapFishingColumn), AngleCellY(DataBuilder::kGamePlaceMapOutingsRow) - AngleCellY(0)};
    EXPECT_GT(AngleFind(casting, field, DataBuilder::kFloatTop, 8).count, 0) << "the float";
    EXPECT_EQ(AngleFind(casting, middleKey, kAngleInk).count, 0) << "no Cast key while the line is out";

    // Hooked: the right key now reels in, its label wider than Back's.
    const PNGReadBack hooked = run.Shot(reelShot);
    ASSERT_TRUE(hooked.ok) << run.run.output;
    const AngleFound reel = AngleFind(hooked, rightKey, kAngleInk);
    EXPECT_NEAR(reel.meanX, kAngleRightX, 8);
    EXPECT_GT(reel.right - reel.left, back.right - back.left + 10) << "Reel in, not Back";

    // The catch panel: centred on the screen, the four text lines (name, length, worth, size) one
    // line height L apart, the player's figure above them and the fish's picture (the template's
    // frame, the figure picture's body colour) at y0 + 6L, where the first line stands at y0 + L.
    const PNGReadBack panel = run.Shot(catchShot);
    ASSERT_TRUE(panel.ok) << run.run.output;
    const WindowRect column{kAngleWidth / 2 - 160, 0, 320, kAngleHeight};
    std::vector<std::pair<int, int>> bands = AngleBands(panel, column, kAngleInk, 6);
    // Only the text lines below the panel's caption.
    std::vector<std::pair<int, int>> texts;
    for (const auto& band : bands)
        if (band.first > 150 && band.second >= 6)
            texts.push_back(band);
    ASSERT_EQ(texts.size(), 4u) << "the panel's text lines";
    // Band middles: a line's glyphs (capitals, descenders) move its band's ends by a few pixels.
    const auto middle = [&](size_t i) { return texts[i].first + texts[i].second / 2; };
    const int line = (middle(3) - middle(0)) / 3;
    EXPECT_GT(line, 20);
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_NEAR(middle(i) - middle(i - 1), line, 4) << i;
    const AngleFound name = AngleFind(panel, {column.x, texts[0].first, column.width, texts[0].second}, kAngleInk);
    EXPECT_NEAR(name.meanX, kAngleWidth / 2, 12) << "the name line centred";
    const int firstLine = texts[0].first;
    const WindowRect fish{kAngleWidth / 2 - 40, firstLine + 4 * line, 80, 2 * line};
    const AngleFound fishPicture = AngleFind(panel, fish, gamepeer::kPlayBodyColour, 4);
    EXPECT_GT(fishPicture.count, 100) << "the fish";
    EXPECT_NEAR(fishPicture.meanX, kAngleWidth / 2, 16);
    const WindowRect figure{kAngleWidth / 2 - 40, firstLine - 3 * line, 80, 3 * line};
    EXPECT_GT(AngleFind(panel, figure, gamepeer::kPlayBodyColour, 4).count, 100) << "the player's figure above the lines";
    EXPECT_GT(AngleFind(panel, {column.x, firstLine + 4 * line, column.width, line}, kAnglePanelFill).count, 0) << "the panel under the lines";
    // The panel is the list screen's tab without a grid: no grid cell (45 x scale, six columns
    // centred, filled 0x0DAAB2) under the figure or the lines, from the strip's foot (the caption
    // band ends at y0 of the screen's 500-high panel + 2 strip heights) to the panel's foot.
    const int cell = 45 * kAngleScale, gridLeft = kAngleWidth / 2 - 3 * cell;
    const WindowRect body{gridLeft + 10, firstLine - 3 * line, 6 * cell - 20, 7 * line};
    EXPECT_EQ(AngleFind(panel, body, 0x0DAAB2, 4).count, 0) << "no grid cells in the catch panel";
}
