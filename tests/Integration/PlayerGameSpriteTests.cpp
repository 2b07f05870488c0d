// A server's sprite animation in the real player. The first level runs
// GameTests.PlayerSpriteBehaviour (the game's behaviour, starting the connection as the login
// form will). The local game-server peer (mirel-gamepeer, a process of its own) answers the
// login with a player record and, once the game has taken it, sends a -84 definition (a sheet
// whose left half is red and right half blue, rectangle 1 the red half and 2 the blue one;
// steps 0 to 29 show rectangle 1 at the sprite, steps 30 to 59 rectangle 2 twelve units to its
// right) and a -84 placement of one sprite of it at a place of layer 1. The screenshots show
// the red square at the place while the first sequence plays and the blue one beside it later;
// the sprite leaves its list after its 60 steps.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Support/EncodedImages.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerSprites.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kSpriteHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerSpriteBehaviour";
const uint32_t kSpriteRed = 0xE02020, kSpriteBlue = 0x2040E0, kSpriteGround = 0x102030;
// The rectangles are 8 x 8 units; the sheet holds them at display scale 2 (16 x 16 pixels each).
const int kRectUnits = 8, kSecondOffset = 12, kPlaceX = 100, kPlaceY = 150;

uint32_t SpritePixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool SpriteNear(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 12)
            return false;
    return true;
}

gamepeer::SpriteDefinitionData Definition()
{
    EncodedImages::PNGDescription sheet;
    sheet.width = 32;
    sheet.height = 16;
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
        {
            const uint32_t c = x < 16 ? kSpriteRed : kSpriteBlue;
            sheet.rows.insert(sheet.rows.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    gamepeer::SpriteDefinitionData definition;
    definition.id = 9;
    definition.png = EncodedImages::WritePNG(sheet);
    definition.rects = {{1, 0, 0, kRectUnits, kRectUnits}, {2, kRectUnits, 0, kRectUnits, kRectUnits}};
    definition.sequences = {{{0, 0, 1}}, {{kSecondOffset, 0, 2}}};
    definition.steps.assign(30, 0);
    definition.steps.insert(definition.steps.end(), 30, 1);
    return definition;
}
}

TEST(PlayerGameSpriteTest, ThePlacedSpritesFramesAppearAtTheirPlace)
{
    PlayerBundle bundle;
    TempFolder home;
    PeerProcess peer;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kSpriteHost));
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    const gamepeer::SpriteDefinitionData definition = Definition();
    ASSERT_FALSE(definition.png.empty());
    gamepeer::SpritePlacementData placement;
    placement.id = definition.id;
    placement.layer = 1;
    placement.interval = 100;
    placement.count = 1;
    placement.x = kPlaceX;
    placement.y = kPlaceY;
    const std::string script = home / "sprite.txt";
    {
        std::ofstream lines(script);
        lines << "on -86 send -4 " << gamepeer::Hex(gamepeer::PlayerRecordBody(gamepeer::PlayerRecord())) << "\n";
        for (const gamepeer::Rule& rule : gamepeer::SpriteRules(definition, placement))
            for (const gamepeer::Step& step : rule.steps)
                lines << "on " << static_cast<int>(rule.command) << " send " << static_cast<int>(step.frames[0].command) << " "
                      << gamepeer::Hex(step.frames[0].body) << "\n";
    }
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const DrivenRun run = DrivePlayer(bundle, home, "sprite", "", "-server 127.0.0.1:" + std::to_string(port) + " -seconds 90 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;

    const std::vector<std::string> placed = run.Lines("[sprite] placement at update ");
    ASSERT_EQ(placed.size(), 1u) << run.log << peer.Output();
    int update = 0, id = 0, layer = 0, x = 0, y = 0, unit = 0;
    char cached[8] = {};
    ASSERT_EQ(std::sscanf(placed[0].c_str() + placed[0].find("[sprite]"), "[sprite] placement at update %d: definition %d layer %d at %d %d unit %d cached %7s",
                          &update, &id, &layer, &x, &y, &unit, cached),
              7)
        << placed[0];
    EXPECT_EQ(id, 9);
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(x, kPlaceX);
    EXPECT_EQ(y, kPlaceY);
    EXPECT_STREQ(cached, "True");
    ASSERT_EQ(unit, 2) << "the sheet holds its rectangles at display scale 2";
    ASSERT_EQ(run.Lines("[sprite] finished at step 60, placements 0").size(), 1u) << run.log;

    const int size = kRectUnits * unit;
    const struct
    {
        const char* name;
        int step;
        uint32_t first, second;
    } shots[] = {
        {"sprite-1.png", 10, kSpriteRed, kSpriteGround},
        {"sprite-2.png", 45, kSpriteGround, kSpriteBlue},
    };
    for (const auto& s : shots)
    {
        SCOPED_TRACE(s.name);
        ASSERT_EQ(run.Lines(std::string("[sprite] shot ") + s.name + " step " + std::to_string(s.step)).size(), 1u) << run.log;
        const PNGReadBack shot = ReadPNGFile(home / (std::string("mirel/Documents/") + s.name));
        ASSERT_TRUE(shot.ok) << run.run.output;
        const int left = kPlaceX * unit, top = kPlaceY * unit, secondLeft = (kPlaceX + kSecondOffset) * unit;
        ASSERT_LT(secondLeft + size, shot.width);
        ASSERT_LT(top + size, shot.height);
        // The square's middle and its corners inside, the ground just outside it.
        for (int dx : {1, size / 2, size - 2})
            for (int dy : {1, size / 2, size - 2})
            {
                EXPECT_TRUE(SpriteNear(SpritePixel(shot, left + dx, top + dy), s.first)) << std::hex << SpritePixel(shot, left + dx, top + dy);
                EXPECT_TRUE(SpriteNear(SpritePixel(shot, secondLeft + dx, top + dy), s.second)) << std::hex << SpritePixel(shot, secondLeft + dx, top + dy);
            }
        EXPECT_TRUE(SpriteNear(SpritePixel(shot, left - 2, top + size / 2), kSpriteGround));
        EXPECT_TRUE(SpriteNear(SpritePixel(shot, left + size / 2, top - 2), kSpriteGround));
        EXPECT_TRUE(SpriteNear(SpritePixel(shot, secondLeft + size + 2, top + size / 2), kSpriteGround));
    }
}
