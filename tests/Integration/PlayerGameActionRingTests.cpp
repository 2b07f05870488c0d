// The map's action ring as a person opens it in the real game (the player's Data folder, its
// first level and ScriptHost) against the local game-server peer on its own scenario: the login
// walk onto the garden's map, then the top bar's ring button. Each of the ring's eight entries
// draws the data record 0 and the record of its action code; the scenario sends them as faces,
// one tint and mark each (tools/gamepeer/GamePeerRing.h), so every entry shows its own face on
// its button, and the player's figure wears the look's fixed records 0 and 4 (face 4). Display
// scale 2, 960 x 640, fixed step.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerLoginWalkScript.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tools/gamepeer/GamePeerRing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

struct FacesFound
{
    int count = 0;
    double x = 0, y = 0;
};

FacesFound FacesFind(const PNGReadBack& shot, uint32_t rgb)
{
    FacesFound found;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
        {
            const uint8_t* p = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
            bool near = true;
            for (int c = 0; c < 3; ++c)
                near = near && std::abs(p[c] - static_cast<int>(rgb >> (16 - 8 * c) & 0xFF)) <= 3;
            if (!near)
                continue;
            ++found.count;
            found.x += x;
            found.y += y;
        }
    if (found.count > 0)
        found.x /= found.count, found.y /= found.count;
    return found;
}
}

TEST(PlayerGameActionRingTest, EveryEntryOfTheRingShowsItsOwnFaceOnItsButton)
{
    const int mapShot = 355, ringFrame = 360, ringShot = 400;
    // The top bar's ring button: the rightmost of its 100 x 100 buttons at scale 2.
    player_login_walk::ScriptLines lines;
    player_login_walk::ScriptTap(lines, ringFrame, 910, 50);
    const std::string script = player_login_walk::LoginWalkScript(lines, {mapShot, ringShot});

    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario();
    ASSERT_GT(port, 0) << peer.Output();
    const DrivenRun run = DrivePlayer(bundle, home, "faces", script, "-frames 410 -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    // Both image records were asked for: the figure picture and the faces.
    EXPECT_NE(peer.Output().find("frame -14 (2 bytes): 00 06"), std::string::npos) << peer.Output();

    const PNGReadBack map = run.Shot(mapShot), ring = run.Shot(ringShot);
    ASSERT_TRUE(map.ok && ring.ok) << run.run.output;
    // Before the ring: of the faces only the player's own (face 4) is on the map.
    for (int face = 1; face < gamepeer::kRingFaces; ++face)
        EXPECT_EQ(FacesFind(map, gamepeer::kRingTints[face]).count > 0, face == 4) << "face " << face;
    // The ring: eight faces, each a whole face's tint (a 24-pixel square less its rim and marks)
    // and apart from every other, the ring's entries standing at least a button apart. Face 4
    // also stays on the figure, inside the ring.
    std::vector<FacesFound> faces;
    for (int face = 1; face < gamepeer::kRingFaces; ++face)
    {
        SCOPED_TRACE(face);
        faces.push_back(FacesFind(ring, gamepeer::kRingTints[face]));
        EXPECT_GT(faces.back().count, face == 4 ? 2 * 300 : 300);
        EXPECT_LT(faces.back().count, face == 4 ? 2 * 576 : 576);
    }
    for (size_t i = 0; i < faces.size(); ++i)
        for (size_t j = i + 1; j < faces.size(); ++j)
        {
            if (i == 3 || j == 3)
                continue;
            EXPECT_GT(std::hypot(faces[i].x - faces[j].x, faces[i].y - faces[j].y), 60) << "faces " << i + 1 << " and " << j + 1;
        }
}

// A person opens the neighbour's ring with a tap, chooses the trade (the trader's grid opens),
// closes the grid by its close corner and taps the neighbour again, holding the finger for 120 ms
// (6 frames of the fixed step): the ring opens again, the trade is not run a second time. The ring
// shows its round buttons around the neighbour; the trader's grid, its cells in 0x0DAAB2, is not
// up, and the grid's selection line is written only for the first trade.
TEST(PlayerGameActionRingTest, AHeldTapOnACharacterOpensItsRingAgainAfterAnEntryRan)
{
    // The neighbour stands at window (704, 456), its ring's trade entry left above it; the grid
    // screen's close corner is the strip menu's top-left 60 x 60 (its box 570 wide from 195, 72).
    const int ringFrame = 360, tradeFrame = 420, closeFrame = 480, heldFrame = 540, heldFrames = 6;
    const int ringShot = 400, closedShot = 520, heldShot = 580;
    player_login_walk::ScriptLines lines;
    player_login_walk::ScriptTap(lines, ringFrame, 704, 430);
    player_login_walk::ScriptTap(lines, tradeFrame, 578, 402);
    player_login_walk::ScriptTap(lines, closeFrame, 220, 95);
    player_login_walk::ScriptTap(lines, heldFrame, 704, 430, heldFrames);
    const std::string script = player_login_walk::LoginWalkScript(lines, {ringShot, closedShot, heldShot});

    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario();
    ASSERT_GT(port, 0) << peer.Output();
    const DrivenRun run = DrivePlayer(bundle, home, "held", script, "-frames 590 -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    EXPECT_EQ(run.Lines("Grid selection").size(), 1u) << "the trade ran once:\n" << run.log;

    const PNGReadBack ring = run.Shot(ringShot), closed = run.Shot(closedShot), held = run.Shot(heldShot);
    ASSERT_TRUE(ring.ok && closed.ok && held.ok) << run.run.output;
    // The ring's buttons: the ring button picture's rim (its frame colour) around the neighbour.
    const auto rim = [](const PNGReadBack& shot)
    {
        return CountShotPixels(shot, 704 - 200, 456 - 200, 400, 184 + 200,
                               [](const uint8_t* p) { return std::abs(p[0] - 0xC8) <= 40 && p[1] <= 60 && std::abs(p[2] - 0xC8) <= 40; });
    };
    const auto cells = [](const PNGReadBack& shot)
    {
        return CountShotPixels(shot, 210, 150, 540, 180,
                               [](const uint8_t* p) { return std::abs(p[0] - 0x0D) <= 4 && std::abs(p[1] - 0xAA) <= 4 && std::abs(p[2] - 0xB2) <= 4; });
    };
    EXPECT_GT(rim(ring), 500) << "the ring after the first tap";
    EXPECT_LT(rim(closed), 100) << "no ring once the grid is closed";
    EXPECT_EQ(cells(closed), 0) << "the grid closed";
    EXPECT_GT(rim(held), 500) << "the ring after the held tap";
    EXPECT_EQ(cells(held), 0) << "no trader after the held tap";
}
