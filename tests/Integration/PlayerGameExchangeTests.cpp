// An exchange list of the server in the real player against the local game-server peer
// (mirel-gamepeer, a process of its own). The first level runs GameTests.PlayerExchangeBehaviour
// (the game's behaviour, standing in for the login form only). The peer answers the login, the
// data synchronisation (one figure picture, its frames, a body template and two priced offer
// templates), sets game mode 9 and answers the map request (50) with map 26; once the map is
// current the behaviour asks for the exchange list and the peer sends -49 with the two offers.
// The screenshot shows the grid screen over the map with the two offers in their cells; a
// scripted tap (fixed time step) on the second cell opens its buy menu, and a tap on the menu's
// pay button sends -24 with the offer's id and currency 1.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tests/Integration/PlayerShotPixels.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Support/EncodedImages.h"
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

// Named, not anonymous: the folder's tests are compiled in batches of one unit.
namespace PlayerExchangeCases
{
using namespace player_process;

const char* const kExchangeHost = "--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests PlayerExchangeBehaviour";
const int16_t kOfferImage = 5;
const uint32_t kOfferColour = 0xE0A020;
// The grid's cell fill and the selected cell's highlight.
const uint32_t kCellColour = 0x0DAAB2, kHighlightColour = 0x007183;
const int8_t kExchangeMapByte = 25;
const int8_t kExchangeRequest = 124;
const int8_t kExchangeCommand = -49;
const int16_t kFirstOffer = 60, kSecondOffer = 61;
const int32_t kSecondPrice = 35;
// The scripted taps (window pixels, frames): the second cell, then the buy menu's pay button.
const int kCellTapX = 345, kCellTapY = 197, kCellTapFrame = 150;
const int kCellHoldFrame = 170, kCellHoldFrames = 8;
const int kPayTapX = 373, kPayTapY = 387, kPayTapFrame = 220;

// -49: kind, title, the offered ids.
std::vector<uint8_t> ExchangeBody(int8_t kind, const std::string& title, const std::vector<int16_t>& ids)
{
    std::vector<uint8_t> body{static_cast<uint8_t>(kind), static_cast<uint8_t>(title.size() >> 8), static_cast<uint8_t>(title.size())};
    body.insert(body.end(), title.begin(), title.end());
    body.push_back(static_cast<uint8_t>(ids.size() >> 8));
    body.push_back(static_cast<uint8_t>(ids.size()));
    for (int16_t id : ids)
    {
        body.push_back(static_cast<uint8_t>(id >> 8));
        body.push_back(static_cast<uint8_t>(id));
    }
    return body;
}

}

using namespace PlayerExchangeCases;

TEST(PlayerGameExchangeTest, TheServersExchangeListShowsItsOffersAndATappedOfferIsBought)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kExchangeHost));
    TempFolder home;
    std::ofstream(home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";

    gamepeer::PlayerRecord record;
    record.id = 77;
    gamepeer::DataCatalogue catalogue = PeerScriptCatalogue();
    catalogue.first.push_back({kOfferImage, 1});
    const std::vector<uint8_t> picture = SolidPicture(32, 48, kOfferColour);
    ASSERT_FALSE(picture.empty());
    gamepeer::FigureTemplate body{41, "Body", 40, 1, -8, -24};
    gamepeer::FigureTemplate first{kFirstOffer, "Lantern", 10, 1, -8, -24};
    first.priceA = 20;
    gamepeer::FigureTemplate second{kSecondOffer, "Kite", 10, 1, -8, -24};
    second.priceA = kSecondPrice;
    const std::string script = home / "exchange.txt";
    {
        std::ofstream lines(script);
        PeerScriptLogin(lines, record, catalogue);
        PeerScriptLine(lines, gamepeer::kImageRecordCommand, gamepeer::kImageRecordCommand, gamepeer::ImageRecordBody(kOfferImage, 1, picture));
        PeerScriptLine(lines, -15, -15, gamepeer::FrameSetBody({{1, kOfferImage, 0, 0, 16, 24}}));
        PeerScriptLine(lines, -16, -16, gamepeer::TemplateSetBody({body, first, second}));
        PeerScriptEmptySets(lines, {-37, -40, -41});
        PeerScriptLine(lines, -41, gamepeer::kStateCommand, gamepeer::StateBody(9));
        PeerScriptLine(lines, gamepeer::kMapEntryCommand, gamepeer::kMapEntryCommand, gamepeer::MapEntryBody(kExchangeMapByte, 0, 300, 150, {}));
        PeerScriptLine(lines, kExchangeRequest, kExchangeCommand, ExchangeBody(0, "Offers", {kFirstOffer, kSecondOffer}));
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    std::string input;
    input += std::to_string(kCellTapFrame) + " down 0 " + std::to_string(kCellTapX) + " " + std::to_string(kCellTapY) + "\n";
    input += std::to_string(kCellTapFrame + 2) + " up 0 " + std::to_string(kCellTapX) + " " + std::to_string(kCellTapY) + "\n";
    input += std::to_string(kCellHoldFrame) + " down 0 " + std::to_string(kCellTapX) + " " + std::to_string(kCellTapY) + "\n";
    input += std::to_string(kCellHoldFrame + kCellHoldFrames) + " up 0 " + std::to_string(kCellTapX) + " " + std::to_string(kCellTapY) + "\n";
    input += std::to_string(kPayTapFrame) + " down 0 " + std::to_string(kPayTapX) + " " + std::to_string(kPayTapY) + "\n";
    input += std::to_string(kPayTapFrame + 2) + " up 0 " + std::to_string(kPayTapX) + " " + std::to_string(kPayTapY) + "\n";
    const DrivenRun run = DrivePlayer(bundle, home, "exchange", input, "-server 127.0.0.1:" + std::to_string(port) + " -frames 400 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;

    const std::vector<std::string> entered = run.Lines("[x] entered map ");
    ASSERT_EQ(entered.size(), 1u) << run.log << peer.Output();
    EXPECT_EQ(LogLineNumbers(entered[0]).front(), kExchangeMapByte) << entered[0];

    // The grid screen with the two offers: list at update N view X Y cell C columns K entries E.
    const std::vector<std::string> listed = run.Lines("[x] list at update ");
    ASSERT_EQ(listed.size(), 1u) << run.log << peer.Output();
    EXPECT_NE(listed[0].find("entries 2 title 'Offers' labels Choose|Choose"), std::string::npos) << listed[0];
    const std::vector<int> l = LogLineNumbers(listed[0]);
    ASSERT_GE(l.size(), 6u) << listed[0];
    const int listAt = l[0], viewX = l[1], viewY = l[2], cell = l[3];
    EXPECT_LT(listAt + 5, kCellTapFrame) << "the list is up and captured before the tap";
    EXPECT_EQ(l[4], 6) << "six columns";
    EXPECT_GE(kCellTapX, viewX + cell) << "the taps land on the second cell";
    EXPECT_LT(kCellTapX, viewX + 2 * cell);
    EXPECT_GE(kCellTapY, viewY);
    EXPECT_LT(kCellTapY, viewY + cell);

    // On the screenshot the offers' pictures lie in the first two cells of the top row and in
    // no other; the first cell carries the selection's highlight, the others the cell colour.
    const PNGReadBack shot = ReadPNGFile(home / "mirel/Documents/exchange-0.png");
    ASSERT_TRUE(shot.ok) << run.log;
    const auto count = [&](int column, uint32_t rgb) {
        int n = 0;
        std::string found;
        for (int y = viewY; y < viewY + cell; ++y)
            for (int x = viewX + column * cell; x < viewX + (column + 1) * cell; ++x)
                n += ShotPixelNear(shot, x, y, rgb, found);
        return n;
    };
    for (int column = 0; column < 6; ++column)
    {
        SCOPED_TRACE("cell " + std::to_string(column));
        EXPECT_EQ(count(column, kOfferColour) > 0, column < 2) << "the offers' pictures in the first two cells only";
        EXPECT_EQ(count(column, kHighlightColour) > cell, column == 0) << "the highlight only on the selected cell";
        if (column > 0)
        {
            EXPECT_GT(count(column, kCellColour), cell * cell / 4) << "the cell colour";
        }
    }

    // The second offer chosen: its buy menu (only the first currency is priced) with the pay
    // button under the scripted tap; the pay sends -24 with the offer and currency 1, once.
    const std::vector<std::string> boxed = run.Lines("[x] box at update ");
    ASSERT_EQ(boxed.size(), 1u) << run.log << peer.Output();
    const std::vector<int> b = LogLineNumbers(boxed[0]);
    ASSERT_GE(b.size(), 6u) << boxed[0];
    EXPECT_GT(b[0], kCellHoldFrame) << "the held press confirms, the first tap only selects";
    EXPECT_LT(b[0], kPayTapFrame);
    EXPECT_NE(boxed[0].find("text 'It costs " + std::to_string(kSecondPrice) + " coins. Pay?'"), std::string::npos) << boxed[0];
    EXPECT_LE(std::abs(kPayTapX - b[1]), b[3] / 2) << boxed[0];
    EXPECT_GE(kPayTapY - (b[2] + b[5]), 0) << boxed[0];
    EXPECT_LE(kPayTapY - (b[2] + b[5]), b[4]) << boxed[0];
    const std::vector<uint8_t> bought{static_cast<uint8_t>(kSecondOffer >> 8), static_cast<uint8_t>(kSecondOffer), 1};
    EXPECT_EQ(PeerFrameBodies(peer.Output(), -24), std::vector<std::string>{gamepeer::Hex(bought)}) << peer.Output();
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
}
