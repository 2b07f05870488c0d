// The main menu, the map chat, the ring and a private conversation as a person uses them in the
// real game (the player's Data folder, its first level and ScriptHost) against the local
// game-server peer on its own scenario (as `make play` starts it), driven by scripted taps, keys
// and text with a fixed step. Each run logs in through the login form onto a place map (the
// walk-through test's steps) and goes on from there; the screenshots show each screen at the
// places the layout numbers give (display scale 2, 960 x 640), the peer's log has what each step
// sent, and the game's log holds no exception and no stand-in line.
//
// Three runs, each ending on a screen that only its own close (the list screens' close mark,
// not these screens') leaves: the menu's conversation, reload and player lists; the chat sent
// with the keyboard's Done and with the send key, then the character sheet; the ring opened by
// a quick and by a held tap on the neighbour, the conversation with it, then the own list.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Integration/PlayerPeerProcess.h"
#include "tools/databuilder/GameOverviewData.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerMenu.h"
#include "tools/gamepeer/GamePeerPlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Names differ from the other player tests' (the jumbo build puts them in one source).
namespace
{
using namespace player_process;

// Display scale 2: s = 2, the window 960 x 640.
const int kJourneyScale = 2, kJourneyWidth = 960, kJourneyHeight = 640;
// The top bar's buttons at scale 2 (100 x 100 each from the left): the quick menu (which opens
// the screen's main menu), then the chat entry.
const int kJourneyMenuX = 50, kJourneyMenuY = 50, kJourneyChatX = 150, kJourneyChatY = 50;
// The slide-in panel: 352 wide at scale 2, rows of 40 x s, its offset settling at -2; a row is
// tapped at its middle, 15 x s from the left edge and further in.
const int kJourneyPanelWidth = 352, kJourneyRowHeight = 40 * kJourneyScale, kJourneyPanelSettled = -2;
// The main menu's rows with the scenario's menu (no server entries, no secondary entries).
enum JourneyRow { kRowMessages, kRowCharacter, kRowPlayers, kRowOwnList, kRowReload, kRowCount };
// Where the login walk leaves the player (the walk-through test's steps): the place map is up at
// frame 350; the neighbour stands at the scenario's place (its figure's foot at window (704,
// 456)), tapped on its body.
const int kJourneyOnMap = 350;
const int kJourneyNeighbourX = 704, kJourneyNeighbourY = 440;

int JourneyRowY(int row)
{
    return row * kJourneyRowHeight + kJourneyRowHeight / 2;
}

// The input script's lines by frame (the script must come in frame order).
using JourneyLines = std::multimap<int, std::string>;

void JourneyTap(JourneyLines& lines, int frame, int x, int y, int hold = 2)
{
    const std::string point = " 0 " + std::to_string(x) + " " + std::to_string(y);
    lines.emplace(frame, "down" + point);
    lines.emplace(frame + hold, "up" + point);
}

void JourneyReturn(JourneyLines& lines, int frame)
{
    lines.emplace(frame, "key return down");
    lines.emplace(frame + 1, "key return up");
}

// The login walk: the name and password typed, the first server, the new player's look
// confirmed, the world map's selected place.
std::string JourneyScript(JourneyLines lines, const std::vector<int>& shots)
{
    for (const auto& [frame, line] : JourneyLines{{20, "text \"Mira\""}, {25, "key return down"}, {26, "key return up"},
                                                  {40, "text \"pw1\""}, {45, "key return down"}, {46, "key return up"}})
        lines.emplace(frame, line);
    JourneyTap(lines, 60, 480, 300);
    // The look's Done button, its bottom 5 above the screen's end (the look's screen stands from
    // about frame 80 on).
    JourneyTap(lines, 140, 480, 600);
    JourneyTap(lines, 290, 720, 256);
    for (int shot : shots)
        lines.emplace(shot, "screenshot");
    std::string script;
    for (const auto& [frame, line] : lines)
        script += std::to_string(frame) + " " + line + "\n";
    return script;
}

struct JourneyRun
{
    // The run's documents (its screenshots) live as long as the result.
    std::unique_ptr<TempFolder> home = std::make_unique<TempFolder>();
    DrivenRun run;
    std::string peer;
};

JourneyRun Journey(const std::string& name, const std::string& script, int frames)
{
    JourneyRun result;
    PlayerBundle bundle;
    EXPECT_TRUE(bundle.Make());
    const TempFolder& home = *result.home;
    PeerProcess peer;
    const int port = peer.StartOwnScenario();
    EXPECT_GT(port, 0) << peer.Output();
    result.run = DrivePlayer(bundle, home, name, script,
                             "-frames " + std::to_string(frames) + " -fixed-step 0.02 -server 127.0.0.1:" + std::to_string(port));
    result.peer = peer.Output();
    return result;
}

// What every run's log must not hold.
void JourneyLogClean(const JourneyRun& run)
{
    EXPECT_EQ(run.run.run.exitCode, 0) << run.run.run.output;
    EXPECT_EQ(run.run.log.find("Exception"), std::string::npos) << run.run.log;
    EXPECT_EQ(run.run.Lines("[stand-in]"), std::vector<std::string> {}) << run.run.log;
}

// The peer's received frames of connection 1, "<command> <body hex>" each, in order, from the
// map entry on (the login's frames are the walk-through test's).
std::vector<std::string> JourneyReceived(const std::string& peer)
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

// The frames that start with one of `prefixes`, in order (the menu's requests among the
// position reports).
std::vector<std::string> JourneyPick(const std::vector<std::string>& frames, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> picked;
    for (const std::string& frame : frames)
        for (const std::string& prefix : prefixes)
            if (frame.rfind(prefix, 0) == 0)
            {
                picked.push_back(frame);
                break;
            }
    return picked;
}

std::string JourneyHexFrame(int command, const std::vector<uint8_t>& body)
{
    return std::to_string(command) + " " + gamepeer::Hex(body);
}

bool JourneyNear(const uint8_t* p, uint32_t rgb, int tolerance = 6)
{
    return std::abs(p[0] - static_cast<int>(rgb >> 16 & 0xFF)) <= tolerance && std::abs(p[1] - static_cast<int>(rgb >> 8 & 0xFF)) <= tolerance &&
           std::abs(p[2] - static_cast<int>(rgb & 0xFF)) <= tolerance;
}

int JourneyPicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Pixels of the colour in the rectangle (top-left origin; clipped to the shot).
int JourneyCount(const PNGReadBack& shot, const WindowRect& rect, uint32_t rgb, int tolerance = 6)
{
    int n = 0;
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, shot.height); ++y)
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, shot.width); ++x)
            n += JourneyNear(&shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4], rgb, tolerance);
    return n;
}

// Frame 0 of a UI picture at scale 2; its frames are flat colours two steps of red apart from
// the next picture's, so they are compared within one step (the screenshot may round by one).
uint32_t JourneyPictureColour(const std::string& name, int frame = 0)
{
    const int picture = JourneyPicture(name);
    EXPECT_GE(picture, 0) << name;
    return picture < 0 ? 0 : DataBuilder::GamePictureColour(picture, frame, 1);
}

const WindowRect kJourneyScreen{0, 0, kJourneyWidth, kJourneyHeight};

// The rows of the rectangle that hold at least `least` pixels of the colour, as runs (first
// row, row count): a text's lines, a button's height. (The pictures' frames carry one white
// marker pixel each, which a text line's row outnumbers.)
std::vector<std::pair<int, int>> JourneyBands(const PNGReadBack& shot, const WindowRect& rect, uint32_t rgb, int tolerance, int least = 1)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.height, shot.height); ++y)
    {
        int n = 0;
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.width, shot.width); ++x)
            n += JourneyNear(&shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4], rgb, tolerance);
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

// The main menu's messages, reload and player lists, one after the other from the map: each row
// shows its screen and sends its request (the messages none, the reload -1 with 8, the player
// lists -47 with the player's id), and the menu button opens the menu again each time.
TEST(PlayerGameMainMenuJourneyTest, MessagesReloadAndPlayersEachShowTheirScreenAndSendTheirRequest)
{
    const int menuShot = 440, messagesShot = 500, backShot = 560, worldShot = 700, mapAgainShot = 800, listsShot = 960;
    JourneyLines lines;
    JourneyTap(lines, 400, kJourneyMenuX, kJourneyMenuY);
    JourneyTap(lines, 460, 100, JourneyRowY(kRowMessages));
    // The conversation screen's only tab, the system one, closes through its close mark, which
    // leaves the screen.
    JourneyTap(lines, 520, 201, 38);
    JourneyTap(lines, 580, kJourneyMenuX, kJourneyMenuY);
    JourneyTap(lines, 640, 100, JourneyRowY(kRowReload));
    JourneyTap(lines, 740, 720, 256);
    JourneyTap(lines, 840, kJourneyMenuX, kJourneyMenuY);
    JourneyTap(lines, 900, 100, JourneyRowY(kRowPlayers));
    const JourneyRun run = Journey("menu", JourneyScript(lines, {kJourneyOnMap, menuShot, messagesShot, backShot, worldShot, mapAgainShot, listsShot}), 970);
    JourneyLogClean(run);

    // The requests in order: nothing for the messages; the reload's -1 with 8, answered with the
    // world map, whose place sends -1 with 9 and the map request again; the lists' -47.
    const std::vector<std::string> frames = JourneyReceived(run.peer);
    const std::vector<std::string> requests = JourneyPick(frames, {"-1 ", "50 ", "-47 ", "-18", "-6 "});
    gamepeer::Body lists;
    lists.Int(gamepeer::kPlayPlayerId);
    const std::vector<std::string> expected = {"50 03 FF FF FF FF FF", "-1 08", "-1 09", "50 03 FF FF FF FF FF", JourneyHexFrame(-47, lists.Take())};
    EXPECT_EQ(requests, expected) << run.peer;

    const uint32_t hair = gamepeer::kPlayHairColour, body = gamepeer::kPlayBodyColour;
    // The menu: the panel's fill from its left edge to its width (the offset settled at -2),
    // its black right edge, and a label in each of its five rows and none below them.
    const PNGReadBack menu = run.run.Shot(menuShot);
    ASSERT_TRUE(menu.ok) << run.run.run.output;
    const int edge = kJourneyPanelWidth + kJourneyPanelSettled;
    const int rowsBottom = kRowCount * kJourneyRowHeight;
    const WindowRect belowRows{0, rowsBottom, edge, kJourneyHeight - rowsBottom};
    EXPECT_EQ(JourneyCount(menu, belowRows, 0x424542), belowRows.width * belowRows.height);
    EXPECT_EQ(JourneyCount(menu, {edge, 0, 2, kJourneyHeight}, 0x000000), 2 * kJourneyHeight) << "the panel's right edge";
    for (int row = 0; row < kRowCount; ++row)
    {
        SCOPED_TRACE(row);
        const WindowRect label{15 * kJourneyScale, row * kJourneyRowHeight, edge - 15 * kJourneyScale, kJourneyRowHeight};
        EXPECT_LT(JourneyCount(menu, label, 0x424542), label.width * label.height) << "the row's label";
    }
    EXPECT_GT(JourneyCount(menu, {edge + 2, 0, kJourneyWidth - edge - 2, kJourneyHeight}, hair), 0) << "the map right of the panel";

    // The messages: the conversation screen covers the map; closing its tab brings the map back.
    const PNGReadBack messages = run.run.Shot(messagesShot), back = run.run.Shot(backShot);
    ASSERT_TRUE(messages.ok && back.ok) << run.run.run.output;
    EXPECT_EQ(JourneyCount(messages, kJourneyScreen, hair), 0);
    EXPECT_GT(JourneyCount(back, kJourneyScreen, hair), 0);

    // The reload: the world map with its selected place below the tapped place; then the map.
    const PNGReadBack world = run.run.Shot(worldShot), mapAgain = run.run.Shot(mapAgainShot);
    ASSERT_TRUE(world.ok && mapAgain.ok) << run.run.run.output;
    const int cell = DataBuilder::kGameWorldPlaceIconSize * kJourneyScale;
    EXPECT_GT(JourneyCount(world, {720 - cell / 2, 256, cell, cell}, DataBuilder::kGameWorldPlaceSelectedColour), 0);
    EXPECT_GT(JourneyCount(mapAgain, kJourneyScreen, hair), 0);

    // The player lists: the list screen over the map, its first page the player's worn items
    // (their pictures cut from the figure picture: the body's colour), the figure hidden.
    const PNGReadBack playerLists = run.run.Shot(listsShot);
    ASSERT_TRUE(playerLists.ok) << run.run.run.output;
    const WindowRect listPanel{kJourneyWidth / 2 - 280, 80, 560, 480};
    EXPECT_EQ(JourneyCount(playerLists, listPanel, hair), 0);
    EXPECT_GT(JourneyCount(playerLists, listPanel, body), 0);
}

// The map chat: the chat entry opens the line over the keyboard, the keyboard's Done sends the
// typed line (55 with the text); opened again, the send key stands beside the field above the
// keyboard and sends the next line; the quick menu is not offered while the line is open. Then
// the main menu's character sheet shows the player's figure.
TEST(PlayerGameMainMenuJourneyTest, MapChatSentWithDoneAndWithTheSendKeyThenTheCharacterSheet)
{
    const int typedShot = 440, sentShot = 490, secondShot = 560, sheetShot = 780;
    // The send key's place (the chat line's layout at scale 2): centred 2 x s left of the
    // button's half width (175 / 2) from the right edge; its top follows the field over the
    // keyboard, and the tap lands in its middle (checked against the shot below).
    const int buttonWidth = 175, buttonHeight = 72;
    const int sendX = kJourneyWidth - buttonWidth / 2 - 2 * kJourneyScale, sendTapY = 222;
    JourneyLines lines;
    JourneyTap(lines, 400, kJourneyChatX, kJourneyChatY);
    lines.emplace(420, "text \"hello all\"");
    JourneyReturn(lines, 460);
    JourneyTap(lines, 520, kJourneyChatX, kJourneyChatY);
    lines.emplace(540, "text \"second line\"");
    JourneyTap(lines, 580, sendX, sendTapY);
    // Done on the emptied line sends nothing and closes it.
    JourneyReturn(lines, 620);
    JourneyTap(lines, 660, kJourneyMenuX, kJourneyMenuY);
    JourneyTap(lines, 720, 100, JourneyRowY(kRowCharacter));
    const JourneyRun run = Journey("chat", JourneyScript(lines, {kJourneyOnMap, typedShot, sentShot, secondShot, sheetShot}), 790);
    JourneyLogClean(run);

    // Exactly the two lines, in order; the emptied line's Done sent nothing.
    const std::vector<std::string> frames = JourneyReceived(run.peer);
    gamepeer::Body first, second;
    first.String("hello all");
    second.String("second line");
    const std::vector<std::string> expected = {JourneyHexFrame(55, first.Take()), JourneyHexFrame(55, second.Take())};
    EXPECT_EQ(JourneyPick(frames, {"55 ", "77 "}), expected) << run.peer;

    // The quick menu's button is on the map's top bar, and not while the line is open.
    const uint32_t quick = JourneyPictureColour("Ui/QuickButton");
    const PNGReadBack map = run.run.Shot(kJourneyOnMap), typed = run.run.Shot(typedShot);
    ASSERT_TRUE(map.ok && typed.ok) << run.run.run.output;
    const WindowRect quickArea{0, 0, 100, 100};
    EXPECT_GT(JourneyCount(map, quickArea, quick, 1), 0);
    EXPECT_EQ(JourneyCount(typed, quickArea, quick, 1), 0);

    // The send key: its button picture from x = sendX - 175 / 2, a band of its height that holds
    // the tap, above the keyboard.
    const uint32_t key = JourneyPictureColour("Ui/CommandButtons");
    const PNGReadBack open = run.run.Shot(secondShot);
    ASSERT_TRUE(open.ok) << run.run.run.output;
    const int left = sendX - buttonWidth / 2;
    const std::vector<std::pair<int, int>> bands = JourneyBands(open, {left + 4, 0, buttonWidth - 8, kJourneyHeight}, key, 1, buttonWidth / 2);
    ASSERT_EQ(bands.size(), 1u) << "one send key";
    EXPECT_EQ(bands[0].second, buttonHeight);
    EXPECT_GE(sendTapY, bands[0].first);
    EXPECT_LT(sendTapY, bands[0].first + bands[0].second);
    EXPECT_EQ(JourneyCount(open, {left - 2, bands[0].first, 2, buttonHeight}, key, 1), 0) << "the key's left edge";
    EXPECT_GT(JourneyCount(open, {left, bands[0].first, 2, buttonHeight}, key, 1), 0) << "the key's left edge";

    // The character sheet: the player's figure in the middle of the sheet (the card draws it at
    // the panel's centre), the map's figure hidden under the sheet.
    const PNGReadBack sheet = run.run.Shot(sheetShot);
    ASSERT_TRUE(sheet.ok) << run.run.run.output;
    const uint32_t hair = gamepeer::kPlayHairColour;
    EXPECT_GT(JourneyCount(sheet, {kJourneyWidth / 2 - 40, 80, 80, 300}, hair), 0);
    EXPECT_EQ(JourneyCount(sheet, {200, 80, kJourneyWidth / 2 - 40 - 200, 480}, hair), 0);
}

// The ring and a private conversation: a quick tap on the neighbour opens the ring, its greeting
// sends 59; a tap held 120 ms opens the ring again (and runs no entry); its talk entry opens the
// conversation, whose field takes the typed text once tapped, Done sends it (-6 with the
// neighbour's id) and the neighbour's answer shows as the third line; the tabs' close marks lead
// back to the map, and the main menu's own list (-18) shows the neighbour.
TEST(PlayerGameMainMenuJourneyTest, RingOnQuickAndHeldTapsThenAConversationThenTheOwnList)
{
    const int ringShot = 440, heldShot = 580, talkShot = 640, sentShot = 740, mapShot = 840, ownShot = 980;
    // The ring around the neighbour's foot (window (704, 456)): its radius grows from 20 x s by
    // a step that starts at 2 and grows by half of itself each frame, until it passes 60 x s;
    // entry i stands at 45 i + 22 degrees (the greeting is entry 0, the talk entry 1).
    float radius = 20.0f * kJourneyScale, step = 2.0f;
    while (radius < 60 * kJourneyScale)
    {
        step += step / 2;
        radius += step;
    }
    const auto slot = [radius](int i, bool x) {
        const double a = (45 * i + 22) * 3.14159265358979 / 180;
        return x ? kJourneyNeighbourX + static_cast<int>(radius * std::cos(a)) : 456 - static_cast<int>(radius * std::sin(a));
    };
    const int greetX = slot(0, true), greetY = slot(0, false), talkX = slot(1, true), talkY = slot(1, false);
    // The conversation's field at the bottom (its y: the full height less its height and 12 x s).
    const int fieldX = 480, fieldY = 587;
    JourneyLines lines;
    JourneyTap(lines, 400, kJourneyNeighbourX, kJourneyNeighbourY);
    JourneyTap(lines, 460, greetX, greetY);
    JourneyTap(lines, 540, kJourneyNeighbourX, kJourneyNeighbourY, 6);
    JourneyTap(lines, 600, talkX, talkY);
    JourneyTap(lines, 660, fieldX, fieldY);
    lines.emplace(680, "text \"hi Bren\"");
    JourneyReturn(lines, 700);
    // The neighbour's tab, then the system tab: each one's close mark right of its title.
    JourneyTap(lines, 760, 285, 38);
    JourneyTap(lines, 800, 201, 38);
    JourneyTap(lines, 860, kJourneyMenuX, kJourneyMenuY);
    JourneyTap(lines, 920, 100, JourneyRowY(kRowOwnList));
    const JourneyRun run = Journey("ring", JourneyScript(lines, {kJourneyOnMap, ringShot, heldShot, talkShot, sentShot, mapShot, ownShot}), 990);
    JourneyLogClean(run);

    const std::vector<std::string> frames = JourneyReceived(run.peer);
    gamepeer::Body greet, message;
    greet.Int(gamepeer::kPlayNeighbourId).Short(100);
    message.Int(gamepeer::kPlayNeighbourId).String("hi Bren");
    const std::vector<std::string> expected = {JourneyHexFrame(59, greet.Take()), JourneyHexFrame(-6, message.Take()), "-18"};
    EXPECT_EQ(JourneyPick(frames, {"59 ", "-6 ", "-18"}), expected) << run.peer;
    const std::string answer = "answers -6 with -6 (";
    const size_t answered = run.peer.find(answer);
    ASSERT_NE(answered, std::string::npos) << run.peer;
    const std::string reply = gamepeer::Hex(gamepeer::PrivateMessageBody(gamepeer::kPlayNeighbourId, "Bren", gamepeer::PrivateReplyText("hi Bren")));
    EXPECT_NE(run.peer.find("): " + reply, answered), std::string::npos) << run.peer;

    // The ring's round buttons (their picture's first frame, or the second while armed) around
    // the neighbour, after the quick and after the held tap.
    const uint32_t ring0 = JourneyPictureColour("RingButton", 0), ring1 = JourneyPictureColour("RingButton", 1);
    const PNGReadBack ring = run.run.Shot(ringShot), held = run.run.Shot(heldShot);
    ASSERT_TRUE(ring.ok && held.ok) << run.run.run.output;
    const WindowRect around{kJourneyNeighbourX - 200, kJourneyNeighbourY - 200, 400, 400};
    for (const PNGReadBack* shot : {&ring, &held})
        EXPECT_GT(JourneyCount(*shot, around, ring0, 1) + JourneyCount(*shot, around, ring1, 1), 6 * 4 * 60) << (shot == &ring ? "quick" : "held");

    // The conversation covers the map; after the send its text area holds three lines: the
    // opening line, the player's own and the neighbour's answer (the black label font).
    const uint32_t hair = gamepeer::kPlayHairColour;
    const PNGReadBack talk = run.run.Shot(talkShot), sent = run.run.Shot(sentShot);
    ASSERT_TRUE(talk.ok && sent.ok) << run.run.run.output;
    EXPECT_EQ(JourneyCount(talk, kJourneyScreen, hair), 0);
    const WindowRect textArea{16 * kJourneyScale, 40 * kJourneyScale + 8, kJourneyWidth - 32 * kJourneyScale, 400};
    EXPECT_EQ(JourneyBands(talk, textArea, 0x000000, 3, 1).size(), 1u) << "the opening line";
    EXPECT_EQ(JourneyBands(sent, textArea, 0x000000, 3, 1).size(), 3u) << "the opening line, the own line and the answer";

    // Back on the map, then the own list: the neighbour's figure (it wears the body only) in its
    // row, the player's hidden.
    const PNGReadBack map = run.run.Shot(mapShot), own = run.run.Shot(ownShot);
    ASSERT_TRUE(map.ok && own.ok) << run.run.run.output;
    EXPECT_GT(JourneyCount(map, kJourneyScreen, hair), 0);
    EXPECT_EQ(JourneyCount(own, kJourneyScreen, hair), 0);
    EXPECT_GT(JourneyCount(own, {0, 80, kJourneyWidth / 4, 120}, gamepeer::kPlayBodyColour), 0);
}
