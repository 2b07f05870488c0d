// What `make play` shows a person, walked through in the real game (the player's Data folder)
// against the local game-server peer on its own scenario (no script, as `make play` starts it),
// driven by scripted text, keys and taps with a fixed step: the login form, the name and the
// password typed, a tap on the first server, the new player's look confirmed, the world map's
// selected place tapped, the map with the player's figure, a tap on the ground that walks the
// player there and the ring menu's button. The screenshots show each screen (the login form above
// the on-screen keyboard's keys); the peer's log has
// what each step sends, in order; the game's log has no exception.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "Platform/UIKit/UIKeyboardKeys.h"
#include "tools/databuilder/GameMapPictures.h"
#include "tools/databuilder/GameOverviewData.h"
#include "tools/databuilder/GamePlaceMaps.h"
#include "tools/databuilder/LevelDataBuilder.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerFishing.h"
#include "tools/gamepeer/GamePeerPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

// The steps' frames and window points (960 x 640 at display scale 2). The server list's first
// server is its row 1 (checked against the logged list below); the appearance screen's confirm
// soft key is centred on the bottom edge; the world map opens centred on its first selected
// place; the ring menu's button is the top bar's rightmost.
const int kWalkLoginShot = 10;
const int kWalkServerTapFrame = 60, kWalkServerX = 480, kWalkServerY = 300;
const int kWalkLookShot = 110, kWalkConfirmFrame = 140, kWalkConfirmX = 480, kWalkConfirmY = 600;
const int kWalkWorldShot = 240, kWalkPlaceFrame = 290, kWalkPlaceX = 720, kWalkPlaceY = 256;
const int kWalkMapShot = 350, kWalkGroundFrame = 360, kWalkGroundX = 700, kWalkGroundY = 480;
const int kWalkWalkedShot = 540, kWalkRingFrame = 590, kWalkRingX = 910, kWalkRingY = 50, kWalkRingShot = 640;
const int kWalkFrames = 660;

// The input script's lines by frame (the script must come in frame order).
using WalkLines = std::multimap<int, std::string>;

void WalkTap(WalkLines& lines, int frame, int x, int y)
{
    const std::string point = " 0 " + std::to_string(x) + " " + std::to_string(y);
    lines.emplace(frame, "down" + point);
    lines.emplace(frame + 2, "up" + point);
}

std::string WalkScript()
{
    WalkLines lines;
    for (int shot : {kWalkLoginShot, kWalkLookShot, kWalkWorldShot, kWalkMapShot, kWalkWalkedShot, kWalkRingShot})
        lines.emplace(shot, "screenshot");
    for (const auto& [frame, line] : WalkLines{{20, "text \"Mira\""}, {25, "key return down"}, {26, "key return up"},
                                               {40, "text \"pw1\""}, {45, "key return down"}, {46, "key return up"}})
        lines.emplace(frame, line);
    WalkTap(lines, kWalkServerTapFrame, kWalkServerX, kWalkServerY);
    WalkTap(lines, kWalkConfirmFrame, kWalkConfirmX, kWalkConfirmY);
    WalkTap(lines, kWalkPlaceFrame, kWalkPlaceX, kWalkPlaceY);
    WalkTap(lines, kWalkGroundFrame, kWalkGroundX, kWalkGroundY);
    WalkTap(lines, kWalkRingFrame, kWalkRingX, kWalkRingY);
    std::string script;
    for (const auto& [frame, line] : lines)
        script += std::to_string(frame) + " " + line + "\n";
    return script;
}

bool WalkNear(const uint8_t* p, uint32_t rgb, int tolerance = 6)
{
    return std::abs(p[0] - static_cast<int>(rgb >> 16 & 0xFF)) <= tolerance && std::abs(p[1] - static_cast<int>(rgb >> 8 & 0xFF)) <= tolerance &&
           std::abs(p[2] - static_cast<int>(rgb & 0xFF)) <= tolerance;
}

// The pixels of one colour inside a rectangle (top-left origin): their count and mean x.
struct WalkColourFound
{
    int count = 0;
    double meanX = 0;
};

WalkColourFound WalkFindColour(const PNGReadBack& shot, const WindowRect& rect, uint32_t rgb)
{
    WalkColourFound found;
    long sumX = 0;
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, shot.height); ++y)
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, shot.width); ++x)
            if (WalkNear(&shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4], rgb))
            {
                ++found.count;
                sumX += x;
            }
    if (found.count > 0)
        found.meanX = static_cast<double>(sumX) / found.count;
    return found;
}

// The peer's received frames of connection 1, "<command> <body hex>" each, in order.
std::vector<std::string> WalkReceived(const std::string& peer)
{
    std::vector<std::string> frames;
    std::istringstream lines(peer);
    std::string line;
    const std::string marker = "connection 1 frame ";
    while (std::getline(lines, line))
    {
        const size_t at = line.find(marker);
        if (at == std::string::npos)
            continue;
        const std::string rest = line.substr(at + marker.size());
        const size_t space = rest.find(' '), colon = rest.find("): ");
        frames.push_back(rest.substr(0, space) + (colon == std::string::npos ? "" : " " + rest.substr(colon + 3)));
    }
    return frames;
}

// The index of the first frame at or after `from` that starts with `prefix`, or -1.
int WalkFind(const std::vector<std::string>& frames, const std::string& prefix, int from)
{
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < frames.size(); ++i)
        if (frames[i].rfind(prefix, 0) == 0)
            return static_cast<int>(i);
    return -1;
}
}

TEST(PlayerGameWalkThroughTest, FromTheLoginFormOntoTheMapWalkingAndTheRingMenu)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario();
    ASSERT_GT(port, 0) << peer.Output();

    const DrivenRun run = DrivePlayer(bundle, home, "walk", WalkScript(),
                                      "-frames " + std::to_string(kWalkFrames) + " -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;

    // What the peer received, in the walk's order.
    const std::vector<std::string> frames = WalkReceived(peer.Output());
    gamepeer::Body login;
    login.String("mira").String("pw1").String("mirel-game");
    gamepeer::Body look;
    // The worn parts by layer: shoes, hair, body, the face (record 0) and its mark (record 4), the rod.
    look.Byte(3).Byte(6).Short(gamepeer::kPlayShoesTemplate).Short(gamepeer::kPlayHairTemplate).Short(gamepeer::kPlayBodyTemplate).Short(0)
        .Short(4).Short(gamepeer::kPlayRodTemplate);
    // Place 3's map (50), then the player's position on it (54).
    const std::vector<std::string> steps = {"-86 ", "-2 " + gamepeer::Hex(login.Take()), "-11", "-14 00 05", "-16", "-41",
                                            "-35 " + gamepeer::Hex(look.Take()), "-1 09", "50 03", "54 "};
    int at = 0;
    for (const std::string& step : steps)
    {
        SCOPED_TRACE(step);
        at = WalkFind(frames, step, at);
        ASSERT_GE(at, 0) << peer.Output() << run.log;
    }
    EXPECT_FALSE(run.Lines("Login accepted").empty()) << run.log;
    EXPECT_FALSE(run.Lines("Client state 9").empty()) << run.log;
    // The peer enters the chosen place's map (place 3's of the world map's table), and the game
    // finds its record in the map pack.
    const int walkPlaceMap = DataBuilder::kGameWorldPlaceMaps[3];
    const DataBuilder::GamePlaceMap* walkMap = DataBuilder::FindGamePlaceMap(walkPlaceMap);
    ASSERT_NE(walkMap, nullptr);
    const std::string entryAnswer = "connection 1 answers 50 with 50 (";
    const size_t answered = peer.Output().find(entryAnswer);
    ASSERT_NE(answered, std::string::npos) << peer.Output();
    const std::string walkEntry = peer.Output().substr(answered, peer.Output().find('\n', answered) - answered);
    EXPECT_NE(walkEntry.find("): " + gamepeer::Hex({static_cast<uint8_t>(walkPlaceMap)}) + " "), std::string::npos) << walkEntry;
    EXPECT_EQ(run.log.find("no record"), std::string::npos) << run.log;

    // The login form over map 26: its panel's fill between the two fields (as the login form's
    // own test computes it from the logged form rectangle).
    std::string above;
    for (const std::string& line : run.Lines("Login form at "))
        if (line.find(" above the keyboard") != std::string::npos && above.empty())
            above = line;
    int formX = 0, formY = 0, formW = 0, formH = 0;
    ASSERT_EQ(std::sscanf(above.c_str(), "Login form at %d %d %d %d", &formX, &formY, &formW, &formH), 4) << run.log;
    const PNGReadBack loginShot = run.Shot(kWalkLoginShot);
    ASSERT_TRUE(loginShot.ok) << run.run.output;
    const int fill[3] = {0x7A, 0xDE, 0xD4};
    const ScreenshotComparison form = CompareRegion(loginShot, {formX + 100, formY + 92, 80, 18}, fill, 2);
    EXPECT_GT(form.compared, 0u);
    EXPECT_EQ(form.wrong, 0u) << form.firstWrong;
    // Below the form stands the on-screen keyboard, in the bottom 162 points of the landscape
    // view (324 pixels at display scale 2): its key caps with their letters; the level's own
    // test pictures do not show through anywhere below the form.
    const int formBottom = formY + formH;
    ASSERT_LT(formBottom, loginShot.height) << above;
    const WindowRect keyboardArea{0, formBottom, loginShot.width, loginShot.height - formBottom};
    const WindowRect keys{0, loginShot.height - 324, loginShot.width, 324};
    EXPECT_GT(WalkFindColour(loginShot, keys, kUIKeyboardCap).count, keys.width * keys.height / 2) << "the key caps";
    EXPECT_GT(WalkFindColour(loginShot, keys, kUIKeyboardInk).count, 36 * 40) << "the keys' letters";
    // The pictures as the level draws them, each over the background and the second also over
    // the first, blended by its alpha.
    const float* clear = DataBuilder::kPlayerScreenBackground;
    const float background[3] = {clear[0] * 255, clear[1] * 255, clear[2] * 255};
    const auto over = [](const uint8_t rgba[4], const float under[3], float out[3]) {
        for (int c = 0; c < 3; ++c)
            out[c] = rgba[c] * (rgba[3] / 255.0f) + under[c] * (1 - rgba[3] / 255.0f);
    };
    const auto packed = [](const float rgb[3]) {
        return static_cast<uint32_t>(std::lround(rgb[0])) << 16 | static_cast<uint32_t>(std::lround(rgb[1])) << 8 |
               static_cast<uint32_t>(std::lround(rgb[2]));
    };
    float first[3], second[3], both[3];
    over(DataBuilder::kPlayerScreenElements[0].rgba, background, first);
    over(DataBuilder::kPlayerScreenElements[1].rgba, background, second);
    over(DataBuilder::kPlayerScreenElements[1].rgba, first, both);
    for (const auto& [what, rgb] : {std::pair<const char*, uint32_t>{"the first picture", packed(first)}, {"the second", packed(second)},
                                    {"the second over the first", packed(both)}})
        EXPECT_EQ(WalkFindColour(loginShot, keyboardArea, rgb).count, 0) << what << " shows below the form";
    // The tap lies in the first server's row.
    const std::vector<std::string> lists = run.Lines("Server list at ");
    ASSERT_FALSE(lists.empty()) << run.log;
    int listX = 0, listTop = 0, rows = 0, rowHeight = 0;
    ASSERT_EQ(std::sscanf(lists.back().c_str(), "Server list at %d %d, %d rows of %d", &listX, &listTop, &rows, &rowHeight), 4) << lists.back();
    EXPECT_GE(kWalkServerY, listTop + rowHeight);
    EXPECT_LT(kWalkServerY, listTop + 2 * rowHeight);

    // The appearance screen previews the look in the figure picture's two colours.
    const PNGReadBack lookShot = run.Shot(kWalkLookShot);
    ASSERT_TRUE(lookShot.ok) << run.run.output;
    const WindowRect screen{0, 0, lookShot.width, lookShot.height};
    EXPECT_GT(WalkFindColour(lookShot, screen, gamepeer::kPlayBodyColour).count, 0);
    EXPECT_GT(WalkFindColour(lookShot, screen, gamepeer::kPlayHairColour).count, 0);

    // The world map: the selected place's marker lies below the tapped place, in its cell.
    const PNGReadBack worldShot = run.Shot(kWalkWorldShot);
    ASSERT_TRUE(worldShot.ok) << run.run.output;
    const int cell = DataBuilder::kGameWorldPlaceIconSize * 2;
    EXPECT_GT(WalkFindColour(worldShot, {kWalkPlaceX - cell / 2, kWalkPlaceY, cell, cell}, DataBuilder::kGameWorldPlaceSelectedColour).count, 0);

    // The map: the player's figure is drawn (its hair: the neighbour wears the body only, so
    // both colours are there); the tap on the ground walks it towards the tap, and the
    // position requests after the tap go the same way.
    const PNGReadBack mapShot = run.Shot(kWalkMapShot), walkedShot = run.Shot(kWalkWalkedShot);
    ASSERT_TRUE(mapShot.ok && walkedShot.ok) << run.run.output;
    const WalkColourFound before = WalkFindColour(mapShot, screen, gamepeer::kPlayHairColour);
    const WalkColourFound after = WalkFindColour(walkedShot, screen, gamepeer::kPlayHairColour);
    ASSERT_GT(before.count, 0) << "the player's figure is on the map";
    // The map drawn is the place's: its floor graphic (by day or by night, as the clock has it),
    // not map 26's.
    auto floorPixels = [&](int graphic)
    { return WalkFindColour(mapShot, screen, DataBuilder::GameTileColour(graphic, 0)).count + WalkFindColour(mapShot, screen, DataBuilder::GameTileColour(graphic, 1)).count; };
    EXPECT_GT(floorPixels(walkMap->floor), 20 * 48 * 48) << "the floor of map " << walkPlaceMap;
    EXPECT_EQ(floorPixels(1), 0) << "map 26's floor";
    ASSERT_GT(after.count, 0);
    EXPECT_GT(WalkFindColour(mapShot, screen, gamepeer::kPlayBodyColour).count, before.count) << "the player's body and the neighbour's";
    ASSERT_LT(before.meanX, kWalkGroundX) << "the tap lies right of the figure";
    EXPECT_LT(std::abs(after.meanX - kWalkGroundX), std::abs(before.meanX - kWalkGroundX)) << before.meanX << " -> " << after.meanX;
    std::vector<int> xs;
    for (int i = WalkFind(frames, "54 ", 0); i >= 0; i = WalkFind(frames, "54 ", i + 1))
    {
        std::vector<uint8_t> body;
        ASSERT_TRUE(gamepeer::ParseHex(frames[i].substr(3), body)) << frames[i];
        ASSERT_GE(body.size(), 4u) << frames[i];
        xs.push_back(body[0] << 8 | body[1]);
    }
    ASSERT_GE(xs.size(), 3u) << "the entry's position and the walk's steps\n" << peer.Output();
    // The first position lies on the place map's entry point (the arrival's stop on it).
    EXPECT_GE(xs[0], walkMap->entryColumn * 24) << "the player starts at the entry point";
    EXPECT_LT(xs[0], (walkMap->entryColumn + DataBuilder::kGamePlaceMapEntryLength) * 24) << "the player starts at the entry point";
    for (size_t i = 2; i < xs.size(); ++i)
        EXPECT_GT(xs[i], xs[i - 1]) << "step " << i;

    // The ring menu opens around the player: its buttons (and the dimming by day) change the
    // picture around the figure, where without the ring the same map stands still.
    const PNGReadBack ringShot = run.Shot(kWalkRingShot);
    ASSERT_TRUE(ringShot.ok) << run.run.output;
    ASSERT_EQ(ringShot.width, walkedShot.width);
    int changed = 0;
    const int ringX = static_cast<int>(after.meanX);
    for (int y = 0; y < ringShot.height; ++y)
        for (int x = std::max(ringX - 200, 0); x < std::min(ringX + 200, ringShot.width); ++x)
        {
            const uint8_t* a = &walkedShot.rgba[(static_cast<size_t>(y) * ringShot.width + x) * 4];
            const uint8_t* b = &ringShot.rgba[(static_cast<size_t>(y) * ringShot.width + x) * 4];
            changed += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
        }
    // At least four of the ring's buttons (60 x 60 window pixels each).
    EXPECT_GT(changed, 4 * 60 * 60) << "the ring is drawn around the figure at " << ringX;
    EXPECT_GT(WalkFindColour(ringShot, screen, gamepeer::kPlayHairColour).count, 0) << "the figure stays in the ring's middle";
}
