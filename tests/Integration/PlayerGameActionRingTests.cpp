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
    const int mapShot = 515, ringFrame = 520, ringShot = 560;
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
    const DrivenRun run = DrivePlayer(bundle, home, "faces", script, "-frames 570 -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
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
