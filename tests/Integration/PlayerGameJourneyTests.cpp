// Journeys through the screens around the login and the map, in the real game (the player's Data
// folder) against the local game-server peer on its own scenario (as `make play` starts it),
// driven by scripted text, keys and taps with a fixed step:
// - the look: the second variant and the arrows change the preview, the confirm sends -35 with
//   the chosen parts; then on the map the trader's large frame is bought (59), and after the
//   peer's answer the trader shows the balance less the price;
// - a refused login: the peer's refusal, its OK back to the login form, the name corrected with
//   the keys, the server list's back button to the form and again to the list, and the login
//   accepted;
// - no server: the connect-failed notice, its retry once the server is up, and the login.
// Each checks the screenshots, the peer's log and that the game's log holds no exception.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerFishing.h"
#include "tools/gamepeer/GamePeerPlay.h"
#include "tools/gamepeer/GamePeerShop.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Named, not anonymous: the folder's tests are compiled in batches of one unit.
namespace PlayerJourneyCases
{
using namespace player_process;

// The window (960 x 640, display scale 2) and the layout numbers the checks use.
const int kJourneyScale = 2, kJourneyHalfWidth = 480, kJourneyHalfHeight = 320;
// The look's panel: the shared strip menu opened 150 x scale wide, 330 high at scale 2, centred.
const WindowRect kLookPanel{kJourneyHalfWidth - 150 * kJourneyScale / 2, kJourneyHalfHeight - 330 / 2, 150 * kJourneyScale, 330};
// The grid screen: cells of 45 x scale, six columns, two rows shown, the description half a cell
// below them; cells drawn in 0x0DAAB2.
const int kGridCell = 45 * kJourneyScale;
const uint32_t kGridCellColour = 0x0DAAB2;
// The soft keys' buttons, and the strip menu's back button (its icon's first frame).
const uint32_t kRetryButtonColour = 0x1414B5, kListBackColour = 0x0C14B5;
// A soft key held down draws its pressed picture.
const uint32_t kRetryPressedColour = 0x1426B5;

// The input script's lines by frame (the script must come in frame order).
using JourneyLines = std::multimap<int, std::string>;

void JourneyTap(JourneyLines& lines, int frame, int x, int y)
{
    const std::string point = " 0 " + std::to_string(x) + " " + std::to_string(y);
    lines.emplace(frame, "down" + point);
    lines.emplace(frame + 2, "up" + point);
}

void JourneyKey(JourneyLines& lines, int frame, const std::string& key)
{
    lines.emplace(frame, "key " + key + " down");
    lines.emplace(frame + 1, "key " + key + " up");
}

// The login form filled with the name and the password, each closed with return, and a tap on
// the server list's first server (its row 1, as the walk-through checks against the list).
void JourneyLogin(JourneyLines& lines, const std::string& name, int serverFrame)
{
    lines.emplace(20, "text \"" + name + "\"");
    JourneyKey(lines, 25, "return");
    lines.emplace(40, "text \"pw1\"");
    JourneyKey(lines, 45, "return");
    JourneyTap(lines, serverFrame, 480, 300);
}

std::string JourneyScript(const JourneyLines& lines, const std::vector<int>& shots)
{
    JourneyLines all = lines;
    for (int shot : shots)
        all.emplace(shot, "screenshot");
    std::string script;
    for (const auto& [frame, line] : all)
        script += std::to_string(frame) + " " + line + "\n";
    return script;
}

bool JourneyNear(const uint8_t* p, uint32_t rgb, int tolerance = 6)
{
    return std::abs(p[0] - static_cast<int>(rgb >> 16 & 0xFF)) <= tolerance && std::abs(p[1] - static_cast<int>(rgb >> 8 & 0xFF)) <= tolerance &&
           std::abs(p[2] - static_cast<int>(rgb & 0xFF)) <= tolerance;
}

const uint8_t* JourneyPixel(const PNGReadBack& shot, int x, int y) { return &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4]; }

int JourneyCount(const PNGReadBack& shot, const WindowRect& rect, uint32_t rgb)
{
    int count = 0;
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, shot.height); ++y)
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, shot.width); ++x)
            count += JourneyNear(JourneyPixel(shot, x, y), rgb);
    return count;
}

// The peer's log line of a frame the game sent or of an answer, from its marker on.
bool JourneyPeerSaid(const std::string& peer, const std::string& text) { return peer.find(text) != std::string::npos; }

// The game's log holds no exception and no stand-in line.
void JourneyCleanLog(const DrivenRun& run)
{
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    EXPECT_EQ(run.Lines("[stand-in] "), std::vector<std::string> {}) << run.log;
}

// The rows of a band of the screenshot that hold text: pixels far from the panel's fill in the
// first of them, grouped into runs of rows (a line of text each).
struct JourneyBand
{
    int top, bottom;
};

std::vector<JourneyBand> JourneyTextBands(const PNGReadBack& shot, const WindowRect& rect)
{
    std::vector<JourneyBand> bands;
    const uint8_t* fill = JourneyPixel(shot, rect.x, rect.y);
    const uint32_t fillRGB = static_cast<uint32_t>(fill[0]) << 16 | static_cast<uint32_t>(fill[1]) << 8 | fill[2];
    bool inText = false;
    for (int y = rect.y; y < rect.y + rect.height && y < shot.height; ++y)
    {
        bool text = false;
        for (int x = rect.x; x < rect.x + rect.width && !text; ++x)
            text = !JourneyNear(JourneyPixel(shot, x, y), fillRGB, 40);
        if (text && !inText)
            bands.push_back({y, y + 1});
        else if (text)
            bands.back().bottom = y + 1;
        inText = text;
    }
    return bands;
}

bool JourneySameRows(const PNGReadBack& a, const PNGReadBack& b, int x0, int x1, int y0, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                if (JourneyPixel(a, x, y)[c] != JourneyPixel(b, x, y)[c])
                    return false;
    return true;
}

// ---- The look and the trader ---------------------------------------------------------------

// The frames and window points. The look's variant buttons sit side by side below the strip,
// the arrows either side of the preview, the confirm soft key on the bottom edge; the world map
// opens on its selected place; on the map the neighbour stands right of the player, and its
// ring's trade button left of it; the grid's cells 0 and 1 and the selected entry's button. The
// look's screen stands from about frame 80 on.
const int kLookShot = 110, kLookTwoFrame = 120, kLookTwoShot = 140, kLookRightFrame = 150, kLookRightShot = 170, kLookLeftFrame = 180,
          kLookLeftShot = 200, kLookConfirmFrame = 220;
const int kPlaceFrame = 370, kNeighbourFrame = 440, kTradeFrame = 500, kLargeFrame = 550, kLargeShot = 580, kBuyFrame = 590,
          kBoughtShot = 630, kOkFrame = 650, kSmallFrame = 660, kLargeAgainFrame = 700, kLargeAgainShot = 730, kTraderFrames = 740;

TEST(PlayerGameJourneyTest, TheLookIsChosenAndConfirmedThenTheTradersFrameIsBought)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario();
    ASSERT_GT(port, 0) << peer.Output();

    JourneyLines lines;
    JourneyLogin(lines, "Mira", 60);
    JourneyTap(lines, kLookTwoFrame, 521, 263);
    JourneyTap(lines, kLookRightFrame, 570, 347);
    JourneyTap(lines, kLookLeftFrame, 390, 347);
    JourneyTap(lines, kLookConfirmFrame, 480, 600);
    JourneyTap(lines, kPlaceFrame, 720, 256);
    JourneyTap(lines, kNeighbourFrame, 704, 430);
    JourneyTap(lines, kTradeFrame, 578, 402);
    JourneyTap(lines, kLargeFrame, 345, 197);
    JourneyTap(lines, kBuyFrame, 650, 475);
    JourneyTap(lines, kOkFrame, 480, 350);
    JourneyTap(lines, kSmallFrame, 255, 197);
    JourneyTap(lines, kLargeAgainFrame, 345, 197);
    const DrivenRun run =
        DrivePlayer(bundle, home, "trader",
                    JourneyScript(lines, {kLookShot, kLookTwoShot, kLookRightShot, kLookLeftShot, kLargeShot, kBoughtShot, kLargeAgainShot}),
                    "-frames " + std::to_string(kTraderFrames) + " -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    JourneyCleanLog(run);
    const std::string said = peer.Output();

    // The look: the first variant's parts (the body blue, the hair red), the second variant's
    // first option the other way round, the right arrow back to the first variant's parts, the
    // left arrow to the second variant's again.
    struct LookCase
    {
        const char* name;
        int shot;
        bool secondVariant;
    } looks[] = {{"shown", kLookShot, false}, {"Two", kLookTwoShot, true}, {"right arrow", kLookRightShot, false}, {"left arrow", kLookLeftShot, true}};
    for (const LookCase& look : looks)
    {
        SCOPED_TRACE(look.name);
        const PNGReadBack shot = run.Shot(look.shot);
        ASSERT_TRUE(shot.ok) << run.run.output;
        const int body = JourneyCount(shot, kLookPanel, gamepeer::kPlayBodyColour), hair = JourneyCount(shot, kLookPanel, gamepeer::kPlayHairColour);
        if (look.secondVariant)
            EXPECT_GT(hair, 2 * body) << "the body in the hair's colour";
        else
            EXPECT_GT(body, 2 * hair) << "the body in its own colour";
    }
    // The confirm sends the chosen parts by layer: shoes, hair, body, the fixed items 0 and 4 (the
    // face and its mark), the owned rod.
    gamepeer::Body chosen;
    chosen.Byte(3).Byte(6).Short(gamepeer::kPlayShoes2Template).Short(gamepeer::kPlayHair2Template).Short(gamepeer::kPlayBody2Template).Short(0)
        .Short(4).Short(gamepeer::kPlayRodTemplate);
    EXPECT_TRUE(JourneyPeerSaid(said, "frame -35 (14 bytes): " + gamepeer::Hex(chosen.Take()))) << said;

    // The trader's large frame bought from the neighbour, and the peer's answer.
    gamepeer::Body purchase;
    purchase.Int(gamepeer::kPlayNeighbourId).Short(gamepeer::kPlayLargeFrameCode);
    EXPECT_TRUE(JourneyPeerSaid(said, "frame 59 (6 bytes): " + gamepeer::Hex(purchase.Take()))) << said;
    gamepeer::Body taken;
    taken.Int(-gamepeer::kPlayLargeFramePrice).Byte(1);
    EXPECT_TRUE(JourneyPeerSaid(said, "answers 59 with -33 (5 bytes): " + gamepeer::Hex(taken.Take()))) << said;

    // The large frame's description before the purchase and after it: the name and the price
    // lines as they were, the balance line changed. The description stands half a cell below
    // the grid's two rows, in the panel's left half (the right half holds the buy button); the
    // grid's top is found by its cells' colour: the last row of cell 2 in the second row ends
    // 2 x cell - 3 pixels below it (each cell filled 2 pixels in, cell - 4 high).
    const PNGReadBack before = run.Shot(kLargeShot), after = run.Shot(kLargeAgainShot);
    ASSERT_TRUE(before.ok && after.ok) << run.run.output;
    ASSERT_EQ(before.width, after.width);
    const int cellX = kJourneyHalfWidth - 3 * kGridCell + 2 * kGridCell + kGridCell / 2;
    int gridTop = -1;
    for (int y = before.height - 1; y >= 0 && gridTop < 0; --y)
        if (JourneyNear(JourneyPixel(before, cellX, y), kGridCellColour))
            gridTop = y - (2 * kGridCell - 3);
    ASSERT_GT(gridTop, 0) << "the grid's cells";
    const WindowRect description{kJourneyHalfWidth - 3 * kGridCell + 6, gridTop + 2 * kGridCell + kGridCell / 4, 3 * kGridCell - 12, kGridCell + kGridCell / 2};
    const std::vector<JourneyBand> bands = JourneyTextBands(before, description), bandsAfter = JourneyTextBands(after, description);
    ASSERT_EQ(bands.size(), 3u) << "name, price and balance lines";
    ASSERT_EQ(bandsAfter.size(), 3u);
    const int x0 = description.x, x1 = description.x + description.width;
    EXPECT_TRUE(JourneySameRows(before, after, x0, x1, bands[0].top, bands[1].bottom)) << "the name and the price";
    EXPECT_FALSE(JourneySameRows(before, after, x0, x1, bands[2].top, bands[2].bottom)) << "the balance";
    // The grid's cells 0 and 1 hold the trader's two frame rows, each drawing its picture frame
    // (frame k of the trader's sheet, 64 x 64 at this scale) at the cell's centre: the frame's
    // colour around the light picture.
    int traderFrames = -1;
    for (size_t i = 0; i < DataBuilder::GamePictures().size(); ++i)
        if (DataBuilder::GamePictures()[i].name == "TraderFrames")
            traderFrames = static_cast<int>(i);
    ASSERT_GE(traderFrames, 0);
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE("frame row " + std::to_string(k));
        const int side = 64, centreX = kJourneyHalfWidth - 3 * kGridCell + k * kGridCell + kGridCell / 2, centreY = gridTop + kGridCell / 2;
        const WindowRect picture{centreX - side / 2, centreY - side / 2, side, side};
        uint32_t ink = 0;
        uint8_t alpha = 0;
        DataBuilder::GamePicturePixel(traderFrames, k, 1, side / 2, side / 2 - 4, ink, alpha);
        const int border = k == 0 ? side / 4 : side / 8, inner = side - 2 * border;
        EXPECT_GT(JourneyCount(before, picture, DataBuilder::GamePictureColour(traderFrames, k, 1)), (side * side - inner * inner) * 3 / 4) << "the frame";
        EXPECT_GT(JourneyCount(before, picture, ink), inner * inner * 3 / 4) << "the picture inside it";
    }
    // The purchase's text is up over the trader: the description's lines are dimmed under it.
    const PNGReadBack bought = run.Shot(kBoughtShot);
    ASSERT_TRUE(bought.ok);
    EXPECT_FALSE(JourneySameRows(before, bought, x0, x1, bands[0].top, bands[1].bottom)) << "the box over the trader";
}

// ---- A refused login -----------------------------------------------------------------------

const int kRefusedShot = 100, kRefusedOkFrame = 110, kFormShot = 140, kClearFrame = 150, kNameKeysFrame = 170, kLoginButtonFrame = 190,
          kListShot = 220, kListBackFrame = 230, kBackShot = 250, kReturnFrame = 260, kSecondServerFrame = 290, kAcceptedShot = 460,
          kRefusedFrames = 470;
// The server list's strip menu: 210 x scale wide, 7 rows of the soft bar's 80 pixels less its
// caption (c + 2 margins) high, centred; the list starts c + 2 margins below its top, and the
// back button is its top-right square of 30 x scale.
const int kListRowHeight = 80, kListWidth = 210 * kJourneyScale, kListBack = 30 * kJourneyScale;

TEST(PlayerGameJourneyTest, ARefusedLoginLeadsBackToTheLoginFormAndTheCorrectedOneIsAccepted)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario();
    ASSERT_GT(port, 0) << peer.Output();

    // The refused name, then after the refusal's OK the name field (focused on the form) cleared
    // with backspace and typed again with the keys, and the form's login button: the command's
    // button is centred on the form's left (x = form x + button width / 2 + 30 x scale) and its
    // top half a button above the form's bottom edge. On the server list its back button leads
    // to the form again, the keyboard on the name field: return there, and the server.
    JourneyLines lines;
    JourneyLogin(lines, gamepeer::kPlayRefusedName, 60);
    JourneyTap(lines, kRefusedOkFrame, 480, 350);
    for (size_t i = 0; i < gamepeer::kPlayRefusedName.size(); ++i)
        JourneyKey(lines, kClearFrame + 2 * static_cast<int>(i), "backspace");
    const std::string name = "mira";
    for (size_t i = 0; i < name.size(); ++i)
        JourneyKey(lines, kNameKeysFrame + 2 * static_cast<int>(i), std::string(1, name[i]));
    const int formX = 225, formY = 162, formH = 310, buttonWidth = 175;
    JourneyTap(lines, kLoginButtonFrame, formX + buttonWidth / 2 + 30 * kJourneyScale, formY + formH - 10);
    // The list's top from where the list starts (the last place logged before the tap, below):
    // top = list top - k with k = c + 2 margins = (list top - (half height - 7 rows / 2)) x 2 / 3.
    const int listTop = 187, caption = (listTop - (kJourneyHalfHeight - 7 * kListRowHeight / 2)) * 2 / 3;
    JourneyTap(lines, kListBackFrame, kJourneyHalfWidth + kListWidth / 2 - kListBack / 2, listTop - caption + kListBack / 2);
    JourneyKey(lines, kReturnFrame, "return");
    JourneyTap(lines, kSecondServerFrame, 480, 300);
    const DrivenRun run = DrivePlayer(bundle, home, "refused", JourneyScript(lines, {kRefusedShot, kFormShot, kListShot, kBackShot, kAcceptedShot}),
                                      "-frames " + std::to_string(kRefusedFrames) + " -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output;
    JourneyCleanLog(run);
    const std::string said = peer.Output();

    // The form's place is the one the login form logs (not raised by a keyboard).
    bool placed = false;
    for (const std::string& line : run.Lines("Login form at "))
    {
        int x = 0, y = 0, w = 0, h = 0;
        placed = placed || (std::sscanf(line.c_str(), "Login form at %d %d %d %d", &x, &y, &w, &h) == 4 && x == formX && y == formY && h == formH);
    }
    EXPECT_TRUE(placed) << run.log;
    const std::vector<std::string> lists = run.Lines("Server list at ");
    ASSERT_FALSE(lists.empty()) << run.log;
    int listX = 0, listY = 0;
    ASSERT_EQ(std::sscanf(lists.back().c_str(), "Server list at %d %d", &listX, &listY), 2) << lists.back();
    EXPECT_EQ(listY, listTop) << "the list where the back button's tap was placed";

    // The refusal on the first connection, the accepted login on the second (the refusal's OK
    // logged out).
    gamepeer::Body refused, accepted;
    refused.String(gamepeer::kPlayRefusedName).String("pw1").String("mirel-game");
    accepted.String(name).String("pw1").String("mirel-game");
    EXPECT_TRUE(JourneyPeerSaid(said, "connection 1 frame -2 (" + std::to_string(refused.Take().size()) + " bytes): " + gamepeer::Hex(refused.Take())))
        << said;
    gamepeer::Body refusal;
    refusal.String(gamepeer::kPlayRefusedText).Byte(1);
    EXPECT_TRUE(JourneyPeerSaid(said, "connection 1 answers -2 with -10 (" + std::to_string(refusal.Take().size()) + " bytes): " + gamepeer::Hex(refusal.Take())))
        << said;
    EXPECT_TRUE(JourneyPeerSaid(said, "connection 2 frame -2 (" + std::to_string(accepted.Take().size()) + " bytes): " + gamepeer::Hex(accepted.Take())))
        << said;
    EXPECT_EQ(run.Lines("Login accepted").size(), 1u) << run.log;

    // The refusal's box over the dimmed map, in the middle of the screen, with the box's fill;
    // then the login form's fill between its two fields (as the login form's test computes it);
    // then the look's panel with the new player's figure.
    const PNGReadBack refusedShot = run.Shot(kRefusedShot), formShot = run.Shot(kFormShot), listShot = run.Shot(kListShot),
                      backShot = run.Shot(kBackShot), acceptedShot = run.Shot(kAcceptedShot);
    ASSERT_TRUE(refusedShot.ok && formShot.ok && listShot.ok && backShot.ok && acceptedShot.ok) << run.run.output;
    const int fill[3] = {0x7A, 0xDE, 0xD4};
    const WindowRect formFill{formX + 100, formY + 92, 80, 18};
    EXPECT_EQ(CompareRegion(formShot, formFill, fill, 2).wrong, 0u) << "the login form";
    // The list's back button in its top-right corner, in the soft keys' colour.
    EXPECT_GT(JourneyCount(listShot, {kJourneyHalfWidth + kListWidth / 2 - kListBack, listTop - caption, kListBack, kListBack}, kListBackColour),
              kListBack * kListBack / 4)
        << "the back button";
    // Its picture shows what it does: an arrow back, in the icons' light ink.
    EXPECT_GT(JourneyCount(listShot, {kJourneyHalfWidth + kListWidth / 2 - kListBack, listTop - caption, kListBack, kListBack}, 0xF0F0E0), 100)
        << "the back button's arrow";
    // Back from the list: the form raised above the keyboard (its last logged place).
    int raisedY = formY;
    for (const std::string& line : run.Lines("Login form at "))
        if (line.find(" above the keyboard") != std::string::npos)
            std::sscanf(line.c_str(), "Login form at %*d %d", &raisedY);
    ASSERT_LT(raisedY, formY) << run.log;
    EXPECT_EQ(CompareRegion(backShot, {formX + 100, raisedY + 92, 80, 18}, fill, 2).wrong, 0u) << "the login form again";
    EXPECT_NE(CompareRegion(refusedShot, formFill, fill, 2).wrong, 0u) << "no login form behind the box";
    EXPECT_GT(JourneyCount(refusedShot, {kJourneyHalfWidth - 250, kJourneyHalfHeight - 60, 500, 120}, 0x7ADED4), 100 * 40) << "the box";
    EXPECT_GT(JourneyCount(acceptedShot, kLookPanel, gamepeer::kPlayBodyColour), 0) << "the look's figure";
}

// ---- No server, then a retry -------------------------------------------------------------

// A loopback port nothing listens on: one the system hands out, closed again.
int JourneyFreePort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    int port = 0;
    if (socket >= 0 && bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (socket >= 0)
        close(socket);
    return port;
}

// The connect-failed notice's two buttons (Yes on the left, Back on the right) under the box's
// text, across its lower edge, in the soft keys' colour.
const WindowRect kRetryYes{286, 352, 176, 72}, kRetryBack{500, 352, 176, 72};

TEST(PlayerGameJourneyTest, WithoutAServerTheNoticesRetryLogsInOnceTheServerIsUp)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    const int port = JourneyFreePort();
    ASSERT_GT(port, 0);

    // The login with nothing at the port. The notice comes when the connection attempt ends (the
    // transport's time-out of 20 s, counted in seconds, not frames, so on a loaded machine at any
    // frame): the run is timed in seconds, long enough for that wait, the next tap and the login
    // after it also where four players share two processors. Its Yes button is tapped every 60
    // frames from the start (a tap there before the notice falls on the waiting box, after the
    // retry on the look's panel); a screenshot is taken every 15 frames and on the frame after
    // each press: one falls on each tap's press and one after it, before the release that the
    // button acts on, so the notice is on a screenshot however long it stood (its Yes drawn
    // pressed when the press fell on it).
    JourneyLines lines;
    JourneyLogin(lines, "Mira", 60);
    for (int frame = 105; frame < 6000; frame += 60)
    {
        JourneyTap(lines, frame, kRetryYes.x + kRetryYes.width / 2, kRetryYes.y + kRetryYes.height / 2);
        lines.emplace(frame + 1, "screenshot");
    }
    std::ofstream(home / "retry.txt") << JourneyScript(lines, {});
    RunningPlayer player;
    ASSERT_TRUE(player.Start("-seconds 45 -fixed-step 0.02 -screenshot-every 15 -server 127.0.0.1:" + std::to_string(port) + " -input-script '" +
                                 (home / "retry.txt") + "'",
                             bundle.Player(), "XDG_DATA_HOME=" + home.Path()));
    ASSERT_NE(player.WaitFor("Could not connect to the game server", 60), std::string::npos) << player.Finish().output;
    PeerProcess peer;
    ASSERT_EQ(peer.StartOwnScenarioOn(port), port) << peer.Output();
    const RunResult result = player.Finish();
    ASSERT_EQ(result.exitCode, 0) << result.output;
    DrivenRun run;
    run.run = result;
    run.log = result.output;
    std::istringstream output(result.output);
    std::string line;
    while (std::getline(output, line))
    {
        int frame = 0;
        char path[4096] = {};
        if (std::sscanf(line.c_str(), "Screenshot of frame %d: %4095[^\n]", &frame, path) == 2)
            run.shots[frame] = path;
    }
    JourneyCleanLog(run);

    // The notice came up with its two buttons (in one of the screenshots), and the first connect
    // failure showed it once: the retry reached the server.
    EXPECT_EQ(CountOf(result.output, "No connection to the game server: the notice is shown"), 1) << result.output;
    bool shown = false;
    for (const auto& [frame, path] : run.shots)
    {
        const PNGReadBack shot = run.Shot(frame);
        const int yes = shot.ok ? std::max(JourneyCount(shot, kRetryYes, kRetryButtonColour), JourneyCount(shot, kRetryYes, kRetryPressedColour)) : 0;
        shown = shown || (shot.ok && yes > kRetryYes.width * kRetryYes.height / 2 &&
                          JourneyCount(shot, kRetryBack, kRetryButtonColour) > kRetryBack.width * kRetryBack.height / 2);
    }
    EXPECT_TRUE(shown) << "the notice's Yes and Back";
    // The retry logged in again with the selected server: the peer's one connection has the
    // server text's hash and the login, and the game took the player record.
    gamepeer::Body login;
    login.String("mira").String("pw1").String("mirel-game");
    const std::string said = peer.Output();
    EXPECT_TRUE(JourneyPeerSaid(said, "connection 1 frame -2 (" + std::to_string(login.Take().size()) + " bytes): " + gamepeer::Hex(login.Take()))) << said;
    EXPECT_FALSE(run.Lines("Login accepted").empty()) << result.output;
}
}
