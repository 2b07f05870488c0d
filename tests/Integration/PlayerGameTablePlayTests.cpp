// The board tables as people play them in the real game: two player processes (the game's own
// first level and behaviour, no test behaviour), each logged in through the login form by its
// input script, against the game-server peer's table (mirel-gamepeer -table), which seats them
// straight after the login. The second player taps its ready key, the owner its start key, and
// they take turns making their moves by taps on the board (PlayerTableTurns.h: only the player
// whose turn it is runs). The screenshots show the lobby and the board as the layout numbers
// place them, the peer's log holds every request, the logs no exception.
#include "tests/Integration/PlayerPeerProcess.h"
#include "tests/Integration/PlayerTableTurns.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tools/gamepeer/GamePeer.h"
#include "tools/databuilder/GamePictures.h"

#include <gtest/gtest.h>

namespace
{
using namespace player_process;

// Five-in-a-row on the 960 x 640 screen at scale 2: cells of 10 x 2 + 20 = 40 px, the view
// (960 - 20) x (640 - 60) capped at the board's 800, so 800 x 580 at ((960 - 800) / 2,
// (640 - 580) / 2). The start glides the view 10 x 40 - 320 = 80 px down (across it cannot
// scroll); a move in rows 2 and 4 centres it back at the top.
constexpr int kFiveCell = 40, kFiveViewLeft = 80, kFiveViewTop = 30, kFiveViewWidth = 800, kFiveViewHeight = 580, kFiveStartScroll = 80;
constexpr int kFiveOwnerRow = 2, kFiveOtherRow = 4;
// Board colours: the fill, the view's frame and the winning line.
constexpr uint32_t kFiveBoardFill = 0xEBEBEB, kFiveViewFrame = 0x2F8542, kFiveViewFrameOut = 0x429E56;

// The owner's frames: its start, then a move every kFiveTurnFrames; the other's: its ready, then a
// move every kFiveTurnFrames. Each player stops a few frames after its move, so its next move comes
// some 50 of its own frames after the other's move arrived, time enough for the view to glide to it.
constexpr int kFiveOwnerStart = 200, kFiveOwnerFirstMove = 260, kFiveOtherReady = 150, kFiveOtherFirstMove = 250, kFiveTurnFrames = 60;

std::string FiveMove(int frame, int column, int row, int scroll)
{
    const int x = kFiveViewLeft + column * kFiveCell + kFiveCell / 2, y = kFiveViewTop + row * kFiveCell + kFiveCell / 2 - scroll;
    return ScriptedTap(frame, x, y, 2) + ScriptedTap(frame + 6, x, y, 2);
}

// The winning line's red (0xC22622) under the round-end box's dimming.
int FiveLinePixels(const PNGReadBack& shot)
{
    int count = 0;
    for (size_t i = 0; i + 3 < shot.rgba.size(); i += 4)
        if (shot.rgba[i] >= 60 && shot.rgba[i] > 2 * shot.rgba[i + 1] && shot.rgba[i] > 2 * shot.rgba[i + 2])
            ++count;
    return count;
}
}

// The owner (101, seat 0) plays (10, 2) .. (14, 2), the other (102) (10, 4) .. (13, 4): the
// owner's fifth stone wins. Before it the owner's board shows its fill, its frame and the eight
// stones, and the lobby before the start showed the table's lines; after it both players see the
// winning line under the round's end.
TEST(PlayerGameTablePlayTest, TwoPeoplePlayFiveInARowFromTheLoginToTheWin)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder owner, other, files;
    const std::string table = files / "table.txt";
    std::ofstream(table) << "seats 2\narea 4 -9\nkind 1\nvalue 100\nstart 30\n"
                         << "player 101 Ann 1000 0\nplayer 102 Bob 1000 0\n"
                         << "relay 21 mover next\nrelay 22 mover keep 2 win\n";
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table), 0) << peer.Output();

    const int ownerLast = kFiveOwnerFirstMove + 4 * kFiveTurnFrames, otherLast = kFiveOtherFirstMove + 3 * kFiveTurnFrames;
    const int lobbyShot = kFiveOwnerStart - 10, ownerBefore = ownerLast - 10, ownerWon = ownerLast + 60, otherWon = otherLast + kFiveTurnFrames;
    std::string ownerInput = TableLogin("Ann") + ScreenshotAt(lobbyShot) + ScriptedTap(kFiveOwnerStart, kSoftKeyX, kSoftKeyY, 2);
    for (int k = 0; k < 5; ++k)
        ownerInput += FiveMove(kFiveOwnerFirstMove + k * kFiveTurnFrames, 10 + k, kFiveOwnerRow, k == 0 ? kFiveStartScroll : 0);
    ownerInput += ScreenshotAt(ownerBefore) + ScreenshotAt(ownerWon);
    std::string otherInput = TableLogin("Bob") + ScriptedTap(kFiveOtherReady, kSoftKeyX, kSoftKeyY, 2);
    for (int k = 0; k < 4; ++k)
        otherInput += FiveMove(kFiveOtherFirstMove + k * kFiveTurnFrames, 10 + k, kFiveOtherRow, 0);
    otherInput += ScreenshotAt(otherWon);

    TurnPlayer ann, bob;
    ASSERT_TRUE(ann.Start(bundle, owner, "owner", FrameOrder(ownerInput), "-frames " + std::to_string(ownerWon + 10) + kTableOptions, peer.Port()));
    size_t at = TakeTurn(peer, ann, "connection 1 sent 8 ", 0);
    ASSERT_NE(at, std::string::npos) << peer.Output();
    ASSERT_TRUE(bob.Start(bundle, other, "other", FrameOrder(otherInput), "-frames " + std::to_string(otherWon + 10) + kTableOptions, peer.Port()));
    at = TakeTurn(peer, bob, "connection 2 sent 16 ", at);
    ASSERT_NE(at, std::string::npos) << peer.Output();
    for (int k = 0; k < 5 && at != std::string::npos; ++k)
    {
        at = TakeTurn(peer, ann, k < 4 ? "connection 1 frame 21 (" : "connection 1 frame 22 (", at);
        if (k < 4 && at != std::string::npos)
            at = TakeTurn(peer, bob, "connection 2 frame 21 (", at);
    }
    const DrivenRun annRun = ann.Finish(), bobRun = bob.Finish();
    ASSERT_NE(at, std::string::npos) << peer.Output() << annRun.log << bobRun.log;
    for (const DrivenRun* run : {&annRun, &bobRun})
    {
        EXPECT_EQ(run->run.exitCode, 0) << run->run.output;
        EXPECT_EQ(run->log.find("Exception"), std::string::npos) << run->log;
    }

    // The requests: the ready, the start, each move with its cell, the win with its line.
    std::vector<std::string> requests = {"connection 2 frame 16 (3 bytes): 04 F7 01", "connection 1 frame 20 (2 bytes): 04 F7"};
    for (int k = 0; k < 4; ++k)
    {
        requests.push_back("connection 1 frame 21 (4 bytes): 04 F7 " + gamepeer::Hex({static_cast<uint8_t>(10 + k), kFiveOwnerRow}));
        requests.push_back("connection 2 frame 21 (4 bytes): 04 F7 " + gamepeer::Hex({static_cast<uint8_t>(10 + k), kFiveOtherRow}));
    }
    requests.push_back("connection 1 frame 22 (8 bytes): 04 F7 0E 02 0A 02 01 00");
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), requests)) << peer.Output();

    // The lobby: the three lines of the table (area title, room and table, value) over the map's
    // background, centred on the screen; no board.
    const PNGReadBack lobby = annRun.Shot(lobbyShot);
    ASSERT_TRUE(lobby.ok) << annRun.run.output;
    EXPECT_GT(BrightPixels(lobby, {kScreenWidth / 2 - 150, kScreenHeight / 2 - 90, 300, 100}), 300) << "the lobby's lines";
    EXPECT_NE(ShotPixel(lobby, kFiveViewLeft + 8, kFiveViewTop + 300), kFiveBoardFill);

    // Before the owner's last move: the board's fill in a cell away from its lines, the view's two
    // frame lines, a stone on each of the eight cells played and none on the ninth.
    const PNGReadBack before = annRun.Shot(ownerBefore);
    ASSERT_TRUE(before.ok) << annRun.run.output;
    EXPECT_TRUE(ShotNear(ShotPixel(before, kFiveViewLeft + 3 * kFiveCell + 8, kFiveViewTop + 8 * kFiveCell + 25), kFiveBoardFill)) << std::hex << ShotPixel(before, kFiveViewLeft + 3 * kFiveCell + 8, kFiveViewTop + 8 * kFiveCell + 25);
    EXPECT_TRUE(ShotNear(ShotPixel(before, kFiveViewLeft, kFiveViewTop + kFiveViewHeight / 2), kFiveViewFrame)) << std::hex << ShotPixel(before, kFiveViewLeft, kFiveViewTop + kFiveViewHeight / 2);
    EXPECT_TRUE(ShotNear(ShotPixel(before, kFiveViewLeft - 1, kFiveViewTop + kFiveViewHeight / 2), kFiveViewFrameOut));
    // The frame is the view's clip, one pixel wider and higher than the view: its bottom line
    // lies one pixel below the view's last row (looked at between the command buttons, which
    // stand over the view's bottom rows).
    EXPECT_TRUE(ShotNear(ShotPixel(before, 300, kFiveViewTop + kFiveViewHeight + 1), kFiveViewFrame));
    for (int k = 0; k < 5; ++k)
        for (int row : {kFiveOwnerRow, kFiveOtherRow})
        {
            SCOPED_TRACE("stone " + std::to_string(10 + k) + ", " + std::to_string(row));
            const uint32_t centre = ShotPixel(before, kFiveViewLeft + (10 + k) * kFiveCell + kFiveCell / 2 + 1, kFiveViewTop + row * kFiveCell + kFiveCell / 2 + 1);
            if (k < 4)
                EXPECT_FALSE(ShotNear(centre, kFiveBoardFill)) << std::hex << centre;
            else
                EXPECT_TRUE(ShotNear(centre, kFiveBoardFill) || ShotNear(centre, 0xC3C3C3)) << std::hex << centre;
        }
    EXPECT_EQ(FiveLinePixels(before), 0);

    // The win: the line runs four cells under the five stones and shows in the gaps between them.
    for (const PNGReadBack& won : {annRun.Shot(ownerWon), bobRun.Shot(otherWon)})
    {
        ASSERT_TRUE(won.ok);
        EXPECT_GE(FiveLinePixels(won), 4 * 6);
    }
}

namespace
{
// Xiangqi on the same screen: cells of 28 x 2 by 27 x 2, the view 640 - 20 - 30 high, the board's
// nine columns and ten rows centred in it.
constexpr int kXqCellW = 56, kXqCellH = 54;
constexpr int kXqOriginX = (kScreenWidth - 9 * kXqCellW) / 2, kXqOriginY = (kScreenHeight - 20 - 30 - 10 * kXqCellH) / 2;
constexpr int kXqOwnerStart = 200, kXqOwnerFirstMove = 260, kXqOtherReady = 150, kXqOtherFirstMove = 250, kXqTurnFrames = 100;

// A move as the player sees the board: a tap on the piece's cell, one on the target's.
std::string XqMove(int frame, int c0, int r0, int c1, int r1)
{
    const auto tap = [](int frame, int c, int r) { return ScriptedTap(frame, kXqOriginX + c * kXqCellW + kXqCellW / 2, kXqOriginY + r * kXqCellH + kXqCellH / 2, 2); };
    return tap(frame, c0, r0) + tap(frame + 6, c1, r1);
}

int XqPicture(const std::string& name)
{
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// The piece frame's own colour at a cell of the board as that player sees it: the frame keeps it
// 5 right and 5 down of its centre, which is drawn one pixel right and 1 + 7 down of the cell's.
::testing::AssertionResult XqPieceAt(const PNGReadBack& shot, int frame, int column, int row)
{
    const int x = kXqOriginX + column * kXqCellW + kXqCellW / 2 + 1 + 5, y = kXqOriginY + row * kXqCellH + kXqCellH / 2 + 1 + 7 + 5;
    const uint32_t expected = DataBuilder::GamePictureColour(XqPicture("Xiangqi/Pieces"), frame, 1), actual = ShotPixel(shot, x, y);
    if (ShotNear(actual, expected, 3))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << actual << " for " << expected << std::dec << " at " << x << " " << y;
}
}

// Red (the owner, 101) and black (102, on the turned board) from the login: black's ready,
// red's start, then red's cannon up two rows, black's rook one row down, the cannon one column
// across, black's advisor to the palace's centre, and the cannon over the pawn onto the bishop:
// mate, sent as the final move. Each board shows its own side at the bottom.
TEST(PlayerGameTablePlayTest, TwoPeoplePlayXiangqiFromTheLoginToTheMate)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder redHome, blackHome, files;
    const std::string table = files / "table.txt";
    std::ofstream(table) << "seats 2\narea 4 -9\nkind 5\nstart 30\nplayer 101 Red 1000\nplayer 102 Black 1000\n"
                         << "relay 21 mover next\nrelay 22 mover keep 2 win\n";
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table), 0) << peer.Output();

    const int redMate = kXqOwnerFirstMove + 2 * kXqTurnFrames, blackLast = kXqOtherFirstMove + kXqTurnFrames;
    const int redBefore = redMate - 10, redEnd = redMate + 60, blackBefore = blackLast - 10, blackEnd = blackLast + kXqTurnFrames;
    const std::string red = TableLogin("Red") + ScriptedTap(kXqOwnerStart, kSoftKeyX, kSoftKeyY, 2) + XqMove(kXqOwnerFirstMove, 1, 7, 1, 5) +
                            XqMove(kXqOwnerFirstMove + kXqTurnFrames, 1, 5, 2, 5) + ScreenshotAt(redBefore) + XqMove(redMate, 2, 5, 2, 0) + ScreenshotAt(redEnd);
    const std::string black = TableLogin("Black") + ScriptedTap(kXqOtherReady, kSoftKeyX, kSoftKeyY, 2) + XqMove(kXqOtherFirstMove, 8, 9, 8, 8) +
                              ScreenshotAt(blackBefore) + XqMove(blackLast, 3, 9, 4, 8) + ScreenshotAt(blackEnd);

    TurnPlayer redPlayer, blackPlayer;
    ASSERT_TRUE(redPlayer.Start(bundle, redHome, "red", FrameOrder(red), "-frames " + std::to_string(redEnd + 10) + kTableOptions, peer.Port()));
    size_t at = TakeTurn(peer, redPlayer, "connection 1 sent 8 ", 0);
    ASSERT_NE(at, std::string::npos) << peer.Output();
    ASSERT_TRUE(blackPlayer.Start(bundle, blackHome, "black", FrameOrder(black), "-frames " + std::to_string(blackEnd + 10) + kTableOptions, peer.Port()));
    at = TakeTurn(peer, blackPlayer, "connection 2 sent 16 ", at);
    for (const auto& [player, marker] : std::vector<std::pair<TurnPlayer*, std::string>>{{&redPlayer, "connection 1 frame 21 ("},
                                                                                        {&blackPlayer, "connection 2 frame 21 ("},
                                                                                        {&redPlayer, "connection 1 frame 21 ("},
                                                                                        {&blackPlayer, "connection 2 frame 21 ("},
                                                                                        {&redPlayer, "connection 1 frame 22 ("}})
        if (at != std::string::npos)
            at = TakeTurn(peer, *player, marker, at);
    const DrivenRun redRun = redPlayer.Finish(), blackRun = blackPlayer.Finish();
    ASSERT_NE(at, std::string::npos) << peer.Output() << redRun.log << blackRun.log;
    for (const DrivenRun* run : {&redRun, &blackRun})
    {
        EXPECT_EQ(run->run.exitCode, 0) << run->run.output;
        EXPECT_EQ(run->log.find("Exception"), std::string::npos) << run->log;
    }
    EXPECT_NE(redRun.log.find("Xiangqi game over: mate"), std::string::npos) << redRun.log;
    EXPECT_NE(blackRun.log.find("Xiangqi game over: the server's final move"), std::string::npos) << blackRun.log;

    // The moves on the wire (squares of the 16 x 16 board: file + 3, rank + 3); black's are the
    // board's squares whatever its turned view showed.
    const auto square = [](int c, int r) { return gamepeer::Hex({static_cast<uint8_t>(c + 3 + (r + 3) * 16)}); };
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), {"connection 2 frame 16 (3 bytes): 04 F7 01", "connection 1 frame 20 (2 bytes): 04 F7",
                                                 "connection 1 frame 21 (4 bytes): 04 F7 " + square(1, 7) + " " + square(1, 5),
                                                 "connection 2 frame 21 (4 bytes): 04 F7 " + square(0, 0) + " " + square(0, 1),
                                                 "connection 1 frame 21 (4 bytes): 04 F7 " + square(1, 5) + " " + square(2, 5),
                                                 "connection 2 frame 21 (4 bytes): 04 F7 " + square(5, 0) + " " + square(4, 1),
                                                 "connection 1 frame 22 (8 bytes): 04 F7 " + square(2, 5) + " " + square(2, 0) + " 06 0A 01 00"}))
        << peer.Output();

    // Red's board before the mate, unturned: its king (frame 0) on the bottom row's middle, the
    // black king (7) on the top row's, its cannon (5) at (2, 5). Black's before its last move,
    // turned: the red king at the top, its own at the bottom, red's cannon at (8 - 2, 9 - 5), its
    // advisor (8) still at (8 - 5, 9 - 0).
    const PNGReadBack redShot = redRun.Shot(redBefore), blackShot = blackRun.Shot(blackBefore);
    ASSERT_TRUE(redShot.ok && blackShot.ok) << redRun.run.output << blackRun.run.output;
    EXPECT_TRUE(XqPieceAt(redShot, 0, 4, 9));
    EXPECT_TRUE(XqPieceAt(redShot, 7, 4, 0));
    EXPECT_TRUE(XqPieceAt(redShot, 5, 2, 5));
    EXPECT_TRUE(XqPieceAt(blackShot, 0, 4, 0));
    EXPECT_TRUE(XqPieceAt(blackShot, 7, 4, 9));
    EXPECT_TRUE(XqPieceAt(blackShot, 5, 6, 4));
    EXPECT_TRUE(XqPieceAt(blackShot, 8, 3, 9));
}

namespace
{
// The member list every table of the switching run gets: the owner 7 ("Ola"), the player 101
// ("Ann") and two empty seats (the two-seat tables read the first two).
std::vector<uint8_t> SwitchMembers()
{
    gamepeer::Body body;
    body.Byte(4).Byte(-9).Int(7).Int(100);
    body.Int(101).String("Ann").Int(1000).Byte(0).Int(0).Byte(0).Short(-1);
    body.Int(7).String("Ola").Int(1000).Byte(0).Int(0).Byte(0).Short(-1);
    body.Int(-1).Int(-1);
    return body.Take();
}

// A pixel of a card's face on the data builder's card pictures, as drawn: the light face or
// its red or black ink.
bool CardPixel(uint32_t c)
{
    return ShotNear(c, DataBuilder::kGameCardFace, 8) || ShotNear(c, DataBuilder::kGameCardRed, 8) || ShotNear(c, DataBuilder::kGameCardBlack, 8);
}
}

// One player moves from a table of one kind to one of another in one run: the peer seats it at
// five-in-a-row, and when the player taps its ready key moves it to the rummy table (61 with 7)
// and deals it nine cards there, the owner discarding first; when the player then draws (the
// right key), it moves it to Xiangqi (61 with 5) and starts the game with the player as red.
// The five-in-a-row lobby shows its lines; the card table, entered after another kind of area,
// draws the dealt hand at the bottom (its card pictures kept, not released as for the board
// area before it); the Xiangqi board after it draws its pieces and no card.
TEST(PlayerGameTablePlayTest, FromFiveInARowToTheCardTableThenToXiangqiEachDrawsItsOwn)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    gamepeer::PlayerRecord record;
    record.id = 101;
    record.balance = 1000;
    gamepeer::Body deal;
    deal.Byte(4).Byte(-9).Byte(30);
    for (int card = 0; card < 9; ++card)
        deal.Byte(card);
    deal.Int(7).Int(101);
    // The Xiangqi start: 30 seconds a move, the player (red) first.
    gamepeer::Body xiangqi;
    xiangqi.Byte(4).Byte(-9).Byte(30).Int(101);
    const std::string script = home / "switch.txt";
    {
        std::ofstream lines(script);
        PeerScriptLine(lines, -86, -4, gamepeer::PlayerRecordBody(record));
        lines << "on -70 send -1 03\non -70 send 61 01\n";
        PeerScriptLine(lines, 6, 8, SwitchMembers());
        lines << "on 16 send 61 07\n";
        PeerScriptLine(lines, 16, 20, deal.Take());
        // The owner's opening discard, after which the player draws.
        lines << "on 16 send 21 04F700000065000000072000\n";
        lines << "on 63 send 61 05\n";
        PeerScriptLine(lines, 63, 20, xiangqi.Take());
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const int fiveShot = 150, readyTap = 200, cardShot = 260, drawTap = 280, xiangqiShot = 360;
    const std::string input = TableLogin("Ann") + ScreenshotAt(fiveShot) + ScriptedTap(readyTap, kSoftKeyX, kSoftKeyY, 2) + ScreenshotAt(cardShot) +
                              ScriptedTap(drawTap, 870, kSoftKeyY, 2) + ScreenshotAt(xiangqiShot);
    const DrivenRun run = DrivePlayer(bundle, home, "switch", input, "-frames " + std::to_string(xiangqiShot + 10) + kTableOptions + " -server 127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    EXPECT_TRUE(TextHoldsInOrder(run.log, {"Area kind 1", "Area kind 7", "Area kind 5"})) << run.log;
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), {"connection 1 frame 6 (0 bytes)", "connection 1 frame 16 (3 bytes): 04 F7 01", "connection 1 frame 6 (0 bytes)",
                                                 "connection 1 frame 63 (2 bytes): 04 F7", "connection 1 frame 6 (0 bytes)"}))
        << peer.Output();

    const PNGReadBack five = run.Shot(fiveShot), cards = run.Shot(cardShot);
    ASSERT_TRUE(five.ok && cards.ok) << run.run.output;
    EXPECT_GT(BrightPixels(five, {kScreenWidth / 2 - 150, kScreenHeight / 2 - 90, 300, 100}), 300) << "the lobby's lines";
    // Nine cards along the bottom quarter, each most of its picture in the card colour.
    int cardPixels = 0;
    for (int y = kScreenHeight * 3 / 4; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
            cardPixels += CardPixel(ShotPixel(cards, x, y));
    EXPECT_GE(cardPixels, 9 * 2000);
    EXPECT_EQ(CardPixel(ShotPixel(five, kScreenWidth / 2, kScreenHeight - 100)), false);

    // Then Xiangqi, red's side at the bottom: both kings, red's two cannons, the black advisor;
    // the cards gone.
    const PNGReadBack board = run.Shot(xiangqiShot);
    ASSERT_TRUE(board.ok) << run.run.output;
    EXPECT_TRUE(XqPieceAt(board, 0, 4, 9));
    EXPECT_TRUE(XqPieceAt(board, 7, 4, 0));
    EXPECT_TRUE(XqPieceAt(board, 5, 1, 7));
    EXPECT_TRUE(XqPieceAt(board, 5, 7, 7));
    EXPECT_TRUE(XqPieceAt(board, 8, 3, 0));
    int boardCardPixels = 0;
    for (int x = 0; x < kScreenWidth; ++x)
        boardCardPixels += CardPixel(ShotPixel(board, x, kScreenHeight - 100));
    EXPECT_LT(boardCardPixels, 100);
}

// The server's way into a table through its area list: after the area kind (Xiangqi's 5) the
// area request is answered with the list (6), which turns the hall mode on, and then with the
// members. The table then draws as in the hall: its title lines over the area's background and
// the bars with the Menu and Ready keys, whose button stands out of the background; a tap on the
// Ready key (its hit band is the footer's, along the bottom edge) sends the ready toggle.
TEST(PlayerGameTablePlayTest, ATableEnteredThroughTheAreaListShowsItsSoftKeys)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    gamepeer::PlayerRecord record;
    record.id = 101;
    record.balance = 1000;
    const std::string script = home / "hall.txt";
    {
        std::ofstream lines(script);
        PeerScriptLine(lines, -86, -4, gamepeer::PlayerRecordBody(record));
        lines << "on -70 send -1 03\non -70 send 61 05\non 6 send 6 01 02 03 04\n";
        PeerScriptLine(lines, 6, 8, SwitchMembers());
    }
    PeerProcess peer;
    const int port = peer.Start(script);
    ASSERT_GT(port, 0) << peer.Output();

    const int shot = 150, readyTap = 160;
    const std::string input = TableLogin("Ann") + ScreenshotAt(shot) + ScriptedTap(readyTap, kSoftKeyX, kSoftKeyY, 2);
    const DrivenRun run = DrivePlayer(bundle, home, "hall", input, "-frames 190" + std::string(kTableOptions) + " -server 127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(run.run.exitCode, 0) << run.run.output;
    EXPECT_EQ(run.log.find("Exception"), std::string::npos) << run.log;
    EXPECT_NE(peer.WaitFor("connection 1 frame 16 (3 bytes): 04 F7 01", 10), std::string::npos) << peer.Output();

    const PNGReadBack table = run.Shot(shot);
    ASSERT_TRUE(table.ok) << run.run.output;
    // The two title lines about the middle of the screen above the footer.
    EXPECT_GT(BrightPixels(table, {kScreenWidth / 2 - 150, kScreenHeight / 2 - 60, 300, 90}), 300);
    // The Menu key at the left and the Ready key in the middle, in one button colour that is not
    // the background's between them.
    const uint32_t left = ShotPixel(table, 90, 610), middle = ShotPixel(table, kScreenWidth / 2, 610), between = ShotPixel(table, 300, 610);
    EXPECT_TRUE(ShotNear(left, middle, 2)) << std::hex << left << " " << middle;
    EXPECT_FALSE(ShotNear(middle, between, 8)) << std::hex << middle << " " << between;
}

namespace
{
// The pixels of the rectangle that stand out of the table's background (the colour at the
// rectangle's right end, where no card lies): the cards, whatever their suit's colour.
int CardPixels(const PNGReadBack& shot, const WindowRect& rect)
{
    const uint32_t background = ShotPixel(shot, rect.x + rect.width - 10, rect.y + rect.height / 2);
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.height; ++y)
        for (int x = rect.x; x < rect.x + rect.width; ++x)
            count += !ShotNear(ShotPixel(shot, x, y), background, 40);
    return count;
}
}

// Rummy from the login: the second player's ready, the owner's start; the server deals each of
// them nine cards and opens with the other's discard, so the owner draws (the right soft key),
// raises its first card with a tap and discards it (the middle key). The owner's hand shows ten
// cards after the draw and nine after the discard; the other sees the discard arrive.
TEST(PlayerGameTablePlayTest, TwoPeopleAtTheRummyTableDrawAndDiscardFromTheLogin)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder owner, other, files;
    const std::string table = files / "table.txt";
    std::ofstream(table) << "seats 4\narea 4 -9\nkind 7\nvalue 100\nplayer 101 Ann 1000 0\nplayer 102 Bob 1000 0\n"
                         << "deal 0 64 000102030405060708 00000066 00000066\ndeal 1 64 101112131415161718 00000066 00000066\n"
                         << "reply 20 at 1 as 21 all : 00000065 00000066 20 00\n"
                         << "reply 63 at 1 : 32\n"
                         << "reply 21 at 1 all : next mover 00 00\n";
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table), 0) << peer.Output();

    const int start = 200, draw = 260, drawnShot = 290, raise = 300, discard = 320, discardedShot = 360, otherShot = 330;
    const int rightKeyX = 870, handY = 540, firstCardX = 48;
    const std::string ownerInput = TableLogin("Ann") + ScriptedTap(start, kSoftKeyX, kSoftKeyY, 2) + ScriptedTap(draw, rightKeyX, kSoftKeyY, 2) +
                                   ScreenshotAt(drawnShot) + ScriptedTap(raise, firstCardX, handY, 2) + ScriptedTap(discard, kSoftKeyX, kSoftKeyY, 2) +
                                   ScreenshotAt(discardedShot);
    const std::string otherInput = TableLogin("Bob") + ScriptedTap(150, kSoftKeyX, kSoftKeyY, 2) + ScreenshotAt(otherShot);
    TurnPlayer ann, bob;
    ASSERT_TRUE(ann.Start(bundle, owner, "owner", FrameOrder(ownerInput), "-frames " + std::to_string(discardedShot + 10) + kTableOptions, peer.Port()));
    size_t at = TakeTurn(peer, ann, "connection 1 sent 8 ", 0);
    ASSERT_NE(at, std::string::npos) << peer.Output();
    ASSERT_TRUE(bob.Start(bundle, other, "other", FrameOrder(otherInput), "-frames " + std::to_string(otherShot + 10) + kTableOptions, peer.Port()));
    at = TakeTurn(peer, bob, "connection 2 sent 16 ", at);
    if (at != std::string::npos)
        at = TakeTurn(peer, ann, "connection 1 frame 21 (", at);
    const DrivenRun annRun = ann.Finish(), bobRun = bob.Finish();
    ASSERT_NE(at, std::string::npos) << peer.Output() << annRun.log << bobRun.log;
    for (const DrivenRun* run : {&annRun, &bobRun})
    {
        EXPECT_EQ(run->run.exitCode, 0) << run->run.output;
        EXPECT_EQ(run->log.find("Exception"), std::string::npos) << run->log;
    }
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), {"connection 2 frame 16 (3 bytes): 04 F7 01", "connection 1 frame 20 (2 bytes): 04 F7",
                                                 "connection 1 frame 63 (2 bytes): 04 F7", "connection 1 frame 21 (3 bytes): 04 F7 00"}))
        << peer.Output();

    const PNGReadBack drawn = annRun.Shot(drawnShot), discarded = annRun.Shot(discardedShot), seen = bobRun.Shot(otherShot);
    ASSERT_TRUE(drawn.ok && discarded.ok && seen.ok) << annRun.run.output << bobRun.run.output;
    const WindowRect hand{0, kScreenHeight * 3 / 4, kScreenWidth, kScreenHeight / 4};
    const int tenCards = CardPixels(drawn, hand), nineCards = CardPixels(discarded, hand);
    EXPECT_GE(tenCards, 10 * 2000);
    EXPECT_LT(nineCards, tenCards) << "the discarded card has left the hand";
    EXPECT_GE(CardPixels(seen, hand), 9 * 2000) << "the other's own dealt hand";
    // The discarded card (value 0, the ace of diamonds) on the owner's discard row, below the
    // middle, and on the other's screen in the owner's row at the top.
    EXPECT_TRUE(CardPixel(ShotPixel(discarded, 432, 410))) << std::hex << ShotPixel(discarded, 432, 410);
    EXPECT_TRUE(CardPixel(ShotPixel(seen, 432, 30))) << std::hex << ShotPixel(seen, 432, 30);
    EXPECT_FALSE(CardPixel(ShotPixel(drawn, 432, 410))) << "no discard before the discard";
}
