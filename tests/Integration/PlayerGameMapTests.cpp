// Players on the map in the real player. The first level runs GameTests.PlayerMapBehaviour (the
// game's behaviour, standing in for the login form). The local game-server peer (mirel-gamepeer,
// a process of its own) answers the login with a player record, the catalogue with one image
// record, the image record with a picture of a red and a blue half, the frame set with a
// rectangle of each half and the template set with two figure templates (a cap of layer 30 and
// a body of the body layer 40); after the last set it sends the client state 9, a map entry (50)
// with two characters, a join (51) and a move (54). The stand-in main screen logs each call with
// the values read; the behaviour paints the map entry's first character with PaintAt (its name
// label) and a speech bubble, and its screenshot shows the shadow, both layers, the name and the
// bubble where the layout numbers it logs put them.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Support/EncodedImages.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerData.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using namespace player_process;

const char* const kMapHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerMapBehaviour";
const int16_t kImageId = 5;
const uint32_t kCapColour = 0xE02020, kBodyColour = 0x2040E0, kShadowColour = 0x303030;
const uint32_t kBubbleFill = 0xFFF1CC, kBubbleBorder = 0xE43A00, kGround = 0x204020;

// 32 x 24 base pixels at display scale 2: the left half red, the right half blue.
std::vector<uint8_t> FigurePicture()
{
    EncodedImages::PNGDescription png;
    png.width = 64;
    png.height = 48;
    png.colorType = 2;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
        {
            const uint32_t rgb = x < 32 ? kCapColour : kBodyColour;
            png.rows.push_back(static_cast<uint8_t>(rgb >> 16));
            png.rows.push_back(static_cast<uint8_t>(rgb >> 8));
            png.rows.push_back(static_cast<uint8_t>(rgb));
        }
    return EncodedImages::WritePNG(png);
}

bool Near(const PNGReadBack& shot, int x, int y, uint32_t rgb, int tolerance = 4)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    const int want[3] = {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)};
    for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - want[c]) > tolerance)
            return false;
    return true;
}

std::string Describe(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
           std::to_string(p[2]);
}

class PlayerGameMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kMapHost));
        std::ofstream(m_Home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
    }

    PlayerBundle m_Bundle;
    TempFolder m_Home;
    PeerProcess m_Peer;
};

}

TEST_F(PlayerGameMapTest, TheMapsCharactersReachTheScreenAndOneIsPaintedWithItsLayersNameAndBubble)
{
    gamepeer::PlayerRecord record;
    record.id = 77;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    catalogue.first.push_back({kImageId, 1});
    const std::vector<uint8_t> picture = FigurePicture();
    ASSERT_FALSE(picture.empty());

    gamepeer::MapCharacter alba{7, "Alba", {41, 10}, 100, 150, -1, 0, 30, -1};
    gamepeer::MapCharacter bren{8, "Bren", {41}, 300, 150, -1, 2, 40, -1};
    gamepeer::MapCharacter cato{9, "Cato", {10}, 200, 200, -1, 0, 50, -1};
    const std::string script = m_Home / "map.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptLine(lines, gamepeer::kImageRecordCommand, gamepeer::kImageRecordCommand, gamepeer::ImageRecordBody(kImageId, 1, picture));
        PeerScriptLine(lines, -15, -15, gamepeer::FrameSetBody({{0, kImageId, 0, 0, 16, 12}, {1, kImageId, 16, 0, 16, 24}}));
        PeerScriptLine(lines, -16, -16, gamepeer::TemplateSetBody({{10, "Cap", 30, 0, -8, -36}, {41, "Body", 40, 1, -8, -24}}));
        PeerScriptEmptySets(lines, {-37, -40, -41});
        // After the last set's reply: the map.
        PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        PeerScriptLine(lines, -41, gamepeer::kMapEntryCommand, gamepeer::MapEntryBody(1, 2, 100, 150, {alba, bren}));
        PeerScriptLine(lines, -41, gamepeer::kCharacterJoinCommand, gamepeer::CharacterJoinBody(cato));
        PeerScriptLine(lines, -41, gamepeer::kCharacterMoveCommand, gamepeer::CharacterMoveBody(8, 310, 160, 0));
    }
    const int port = m_Peer.Start(script);
    ASSERT_GT(port, 0) << m_Peer.Output();

    const DrivenRun run = DrivePlayer(m_Bundle, m_Home, "map", "", "-server 127.0.0.1:" + std::to_string(port) + " -seconds 60",
                                      "MIREL_TEST_SCRIPT=" + (m_Home / "start.txt") + " XDG_DATA_HOME=" + m_Home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    ASSERT_NE(run.log.find("[map] screenshot"), std::string::npos) << run.log << m_Peer.Output();

    // The stand-in screen's lines, with the values the handlers read.
    const std::string items = "items [{name=null count=0 itemId=41}, {name=null count=0 itemId=10}]";
    const std::vector<std::string> expected = {
        "[observed] GameScreen.OnEnterMap 1 2 100 150 [character 7 'Alba' at 100,150 facing 0 score 70 icon -1 badge -1 " + items +
            ", character 8 'Bren' at 300,150 facing 2 score 60 icon -1 badge -1 items [{name=null count=0 itemId=41}]]",
        "[observed] GameScreen.OnCharacterJoined character 9 'Cato' at 200,200 facing 2 score 50 icon -1 badge -1 items [{name=null count=0 itemId=10}]",
        "[observed] GameScreen.OnCharacterMoved 8 310 160 0",
    };
    for (const std::string& line : expected)
    {
        SCOPED_TRACE(line);
        EXPECT_EQ(run.Lines(line).size(), 1u) << run.log;
    }
    EXPECT_EQ(run.Lines("[observed] GameScreen.ShowOverview").size(), 1u) << "state 9 after the data sets";

    // The layout the screen logged: "[map] figure at X Y unit U label at X Y font height H name
    // width W bubble L T W H translate TX TY".
    const std::vector<std::string> layout = run.Lines("[map] figure at ");
    ASSERT_EQ(layout.size(), 1u) << run.log;
    std::istringstream numbers(layout[0]);
    std::string word;
    int px, py, unit, labelX, labelY, fontHeight, nameWidth, left, top, width, height, tx, ty;
    numbers >> word >> word >> word >> px >> py >> word >> unit >> word >> word >> labelX >> labelY >> word >> word >> fontHeight >> word >>
        word >> nameWidth >> word >> left >> top >> width >> height >> word >> tx >> ty;
    ASSERT_FALSE(numbers.fail()) << layout[0];
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(px, 200);
    EXPECT_EQ(py, 300);
    EXPECT_GT(nameWidth, 0);

    const PNGReadBack shot = ReadPNGFile(m_Home / "mirel/Documents/map.png");
    ASSERT_TRUE(shot.ok) << run.log;
    const int x0 = px + tx, y0 = py + ty;
    const struct
    {
        const char* name;
        int x, y;
        uint32_t rgb;
    } samples[] = {
        {"the ground", x0 + 100, y0 - 100, kGround},
        // The body layer: frame 1's 16 x 24 rectangle at offsets (-8, -24), times the unit.
        {"the body, top left", x0 - 8 * unit + 1, y0 - 24 * unit + 1, kBodyColour},
        {"the body, bottom right", x0 + 8 * unit - 2, y0 - 2, kBodyColour},
        // The cap: frame 0's 16 x 12 rectangle at offsets (-8, -36).
        {"the cap", x0, y0 - 30 * unit, kCapColour},
        {"the cap's left edge", x0 - 8 * unit + 1, y0 - 26 * unit, kCapColour},
        {"left of the figure", x0 - 8 * unit - 3, y0 - 20 * unit, kGround},
        // The shadow, 24 x 10 centred 2 pixels left of the foot point (facing right), 1 up.
        {"the shadow below the feet", x0 - 2, y0 + 2, kShadowColour},
        {"the shadow's left part", x0 - 11, y0 - 1 + 1, kShadowColour},
        // The bubble: the frame's fill beside the text, its left border, the tail under it.
        {"the bubble's fill", left + tx + 3, top + ty + height / 2, kBubbleFill},
        {"the bubble's left border", left + tx, top + ty + height / 2, kBubbleBorder},
        {"the bubble's tail", x0, (top + height) + ty + 1, kBubbleFill},
        {"beside the tail", x0 - 8, (top + height) + ty + 2, kGround},
    };
    for (const auto& sample : samples)
        EXPECT_TRUE(Near(shot, sample.x, sample.y, sample.rgb)) << sample.name << ": " << Describe(shot, sample.x, sample.y);

    // The name: text pixels (neither the ground nor the bubble) in its line, from the label's x.
    int text = 0;
    for (int y = labelY - fontHeight / 2; y <= labelY + fontHeight / 2; ++y)
        for (int x = labelX; x < labelX + nameWidth; ++x)
            text += !Near(shot, x + tx, y + ty, kGround, 24);
    EXPECT_GT(text, 20) << "the name's pixels at (" << labelX + tx << ", " << labelY + ty << ")";
}
