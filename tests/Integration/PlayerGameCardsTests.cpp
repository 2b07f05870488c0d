// Four players at the card tables in the real player: four player processes (the game's
// behaviours GameTests.PlayerRummyBehaviour and PlayerSheddingBehaviour, each with its own input
// script and a fixed step) against the game-server peer's table (mirel-gamepeer -table), whose
// file plays the server's part: each seat's dealt hand (20), the opening discard after the deal,
// the drawn cards (63), the discards (21) as next player, discarder, card and place, the laid
// melds (65) and the result (51) to every seat; the shedding table's plays (21), the pass (49),
// the settling (50) and the ranks (51). Each behaviour holds each touch until the state it
// needs has come, so each touch lands in a known state.
#include "tests/Integration/PlayerScreenshot.h"
#include "tests/Integration/PlayerTableDriver.h"
#include "tests/Integration/PlayerPeerScript.h"
#include "tools/databuilder/GamePictures.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace cards_player
{
using namespace player_process;

std::string CardsHost(const char* behaviour)
{
    return std::string("--game-host 'GameTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' GameTests ") + behaviour;
}

// The soft keys on the 960 x 640 screen at scale 2.
constexpr int kCardsMiddleX = 480, kCardsRightX = 870, kCardsKeyY = 600;
// The pass question's confirmation: the box's left button, tapped at its centre; the box places
// the button by its top, half its height (72 px at scale 2) above that centre, across the box's
// lower edge.
constexpr int kCardsConfirmX = 373, kCardsConfirmY = 387, kCardsConfirmTop = kCardsConfirmY - 36;
// Cards of 144 x 194 at scale 2, drawn from their top-left corner (the centre less 72, 97).
constexpr int kCardW = 144, kCardH = 194;

// The centre x of hand slot `slot` of n cards on the 960 px screen: the spacing is the smaller of
// (width - card width / 2) / n and two thirds of a card, the row centred.
int CardHandX(int slot, int n)
{
    const int spacing = std::min((960 - kCardW / 2) / n, 2 * (kCardW / 3));
    const int left = std::max((960 - (n * spacing + kCardW - spacing)) / 2 + kCardW / 2, kCardW / 2);
    return left + slot * spacing;
}

// A tap on a hand card 40 px left of its centre: inside it and its left neighbour, outside the
// card to its right, so the card itself (the higher slot) is taken.
std::string CardHandTap(int frame, int slot, int n, int handY) { return ScriptedTap(frame, CardHandX(slot, n) - 40, handY, 2); }

std::string CardsHex(const std::vector<int>& values)
{
    std::vector<uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<uint8_t>(v));
    return gamepeer::Hex(bytes);
}

std::string CardsCompact(const std::vector<int>& values)
{
    std::string text = CardsHex(values);
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

uint32_t CardsPixel(const PNGReadBack& shot, int x, int y)
{
    const uint8_t* p = shot.PixelFromBottom(x, shot.height - 1 - y);
    return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

bool CardsNear(uint32_t a, uint32_t b)
{
    for (int shift : {16, 8, 0})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

int CardPicture(int value)
{
    const std::string name = std::string(DataBuilder::kGameSpriteFrameStem) + std::to_string(value);
    const std::vector<DataBuilder::GamePicture>& pictures = DataBuilder::GamePictures();
    for (size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// What the card picture shows at (x, y) from its top-left corner at display scale 2.
uint32_t CardFace(int picture, int x, int y)
{
    uint32_t rgb = 0;
    uint8_t alpha = 0;
    DataBuilder::GamePicturePixel(picture, 0, 1, x, y, rgb, alpha);
    return rgb;
}

size_t CardsCount(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

struct CardsSeat
{
    TempFolder home;
    std::string input;
};

std::vector<DrivenRun> PlayCardTable(const PlayerBundle& bundle, TablePeerProcess& peer, std::vector<CardsSeat>& seats)
{
    // The behaviours quit at their own updates (420 the rummy round, 720 the shedding game): the
    // frame limit only stops a run that never quits, and the players' frames, not the seconds a
    // loaded machine takes for them, decide how far a run gets.
    const std::string options = "-frames 1500 -fixed-step 0.0166667";
    std::vector<TableSeatRun> runs;
    const char* names[] = {"ann", "bob", "cid", "dee"};
    for (size_t i = 0; i < seats.size(); ++i)
    {
        std::ofstream(seats[i].home / "start.txt") << "0 start-assembly GameTestScripts.dll\n";
        runs.push_back({&seats[i].home, names[i], seats[i].input, options, "MIREL_TEST_SCRIPT=" + (seats[i].home / "start.txt")});
    }
    return DriveTable(bundle, peer, runs);
}

const char* const kCardsPlayers = "player 101 Ann 1000 0\nplayer 102 Bob 1000 0\nplayer 103 Cid 1000 0\nplayer 104 Dee 1000 0\n";
}

// The rummy round. Every seat is dealt nine cards, 104 first and the marker; the server's
// opening discard (104's 3 into its place 0) gives the owner (101) the turn. The owner's hand
// groups into the run 0 4 8 (group 4) and the set 20 21 22 (group 5); it draws (50 comes), raises
// its 51 and discards it; 102 draws 46, which makes its third meld (44 45 46 beside 1 5 9 and
// 24 25 26), and lays down; the closing 65 and the result (102 wins with 0) go to every seat.
TEST(PlayerGameCardsTest, FourPlayersPlayAScriptedRummyRoundToTheResult)
{
    using namespace cards_player;
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, CardsHost("PlayerRummyBehaviour")));
    const std::vector<std::vector<int>> hands = {
        {0, 4, 8, 20, 21, 22, 33, 42, 51},
        {1, 5, 9, 24, 25, 26, 30, 44, 45},
        {2, 6, 11, 15, 19, 27, 31, 35, 39},
        {7, 10, 14, 18, 23, 28, 32, 36, 40},
    };
    TempFolder files;
    const std::string table = files / "table.txt";
    {
        std::ofstream out(table);
        out << "seats 4\narea 4 -9\nkind 7\nvalue 100\n" << kCardsPlayers;
        // 20: 100 s a turn, the nine cards, the first player and the marker player (104).
        for (int seat = 0; seat < 4; ++seat)
            out << "deal " << seat << " 64 " << CardsCompact(hands[seat]) << " 00000068 00000068\n";
        // 21: next player, discarder, card, place.
        out << "reply 20 at 1 as 21 all : 00000065 00000068 03 00\n"
            << "reply 63 at 1 : 32\n"
            << "reply 21 at 1 all : next mover 33 00\n"
            << "reply 63 at 2 : 2E\n"
            // 65: the player, ok, closing, four ints, the laid cards; then the result: four
            // ints, each seat's result, the remaining cards seat by seat.
            << "reply 65 at 1 all : mover 01 01 00000000 00000000 00000000 00000000 010509FF18191AFF2C2D2E\n"
            << "reply 65 at 1 as 51 all win : 00000000 00000000 00000000 00000000 0000001E 00000000 00000014 00000019 "
            << "000408141516212A32 FF 1E FF " << CardsCompact(hands[2]) << " FF " << CardsCompact(hands[3]) << "\n";
    }
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table), 0) << peer.Output();

    // The hand's centre line (the hand anchor) at scale 2.
    const int handY = 606;
    std::vector<CardsSeat> seats(4);
    seats[0].input = ScriptedTap(60, kCardsMiddleX, kCardsKeyY, 2) + ScriptedTap(110, kCardsRightX, kCardsKeyY, 2) + CardHandTap(160, 8, 10, handY) +
                     ScriptedTap(180, kCardsMiddleX, kCardsKeyY, 2);
    seats[1].input = ScriptedTap(30, kCardsMiddleX, kCardsKeyY, 2) + ScriptedTap(210, kCardsRightX, kCardsKeyY, 2) + ScriptedTap(260, kCardsMiddleX, kCardsKeyY, 2);
    seats[2].input = ScriptedTap(30, kCardsMiddleX, kCardsKeyY, 2);
    seats[3].input = ScriptedTap(30, kCardsMiddleX, kCardsKeyY, 2);
    const std::vector<DrivenRun> runs = PlayCardTable(bundle, peer, seats);
    ASSERT_EQ(runs.size(), 4u);
    for (const DrivenRun& run : runs)
    {
        EXPECT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
        EXPECT_EQ(run.log.find("gave up waiting"), std::string::npos) << run.log;
    }

    // Each player saw the round as the server played it: the owner its turn after the opening
    // discard (take and draw offered, the dealt hand sorted and grouped), then the drawn 50 in
    // the last slot with the discard key; 102 its turn after the owner's discard and the third
    // meld offering the lay-down; every player the result: 102 wins, the others lose, 102's melds
    // laid with one gap between them, the owner's remaining cards.
    const std::string result = "[rummy] result at update 400: 101: Loses the round., 102: Wins the round!, 103: Loses the round., 104: Loses the round.; "
                               "melds of 102 1 5 9 -1 24 25 26 -1 44 45 46 -1; remaining of 101 0 4 8 20 21 22 33 42 50 -1 -1";
    std::string dealt = "[rummy] turn at update 100: turn 101 keys 7 8 hand";
    const int groups[] = {4, 4, 4, 5, 5, 5, 0, 0, 0};
    for (int slot = 0; slot < 9; ++slot)
        dealt += " " + std::to_string(hands[0][slot]) + "/" + std::to_string(groups[slot]) + "@" + std::to_string(CardHandX(slot, 9)) + "," + std::to_string(handY);
    EXPECT_TRUE(TextHoldsInOrder(runs[0].log, {"[rummy] seated as 101 in seat 0", "[rummy] the other players are ready", dealt,
                                               "[rummy] drawn at update 150: turn 101 keys 4 none hand 0/4@84,606 4/4@172,606 8/4@260,606 20/5@348,606 "
                                               "21/5@436,606 22/5@524,606 33/0@612,606 42/0@700,606 51/0@788,606 50/0@876,606",
                                               result}))
        << runs[0].log << peer.Output();
    EXPECT_TRUE(TextHoldsInOrder(runs[1].log, {"[rummy] seated as 102 in seat 1",
                                               "[rummy] turn at update 200: turn 102 keys 7 8 hand 1/4@96,606 5/4@192,606 9/4@288,606 24/5@384,606 "
                                               "25/5@480,606 26/5@576,606 30/0@672,606 44/0@768,606 45/0@864,606",
                                               "[rummy] melded at update 250: turn 102 keys 9 none hand 1/4@84,606 5/4@172,606 9/4@260,606 24/5@348,606 "
                                               "25/5@436,606 26/5@524,606 30/0@612,606 44/6@700,606 45/6@788,606 46/6@876,606",
                                               result}))
        << runs[1].log << peer.Output();
    for (int seat : {2, 3})
        EXPECT_TRUE(TextHoldsInOrder(runs[seat].log, {"[rummy] seated as " + std::to_string(101 + seat) + " in seat " + std::to_string(seat), result}))
            << runs[seat].log << peer.Output();

    // The requests byte for byte, in the order the round made them: the owner's draw (63) and
    // discard of 51 (21, the card alone), 102's draw and its lay-down (65: the three melds'
    // values with a separator between groups and after the free 30). 103 and 104 sent none.
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), {"connection 4 sent 21 (12 bytes): 04 F7 00 00 00 65 00 00 00 68 03 00",
                                                 "connection 1 frame 63 (2 bytes): 04 F7", "connection 1 sent 63 (3 bytes): 04 F7 32",
                                                 "connection 1 frame 21 (3 bytes): 04 F7 33",
                                                 "connection 2 sent 21 (12 bytes): 04 F7 00 00 00 66 00 00 00 65 33 00",
                                                 "connection 2 frame 63 (2 bytes): 04 F7", "connection 2 sent 63 (3 bytes): 04 F7 2E",
                                                 "connection 2 frame 65 (13 bytes): 04 F7 01 05 09 FF 18 19 1A FF 2C 2D 2E",
                                                 "connection 4 sent 51 (65 bytes): 04 F7 "}))
        << peer.Output();
    const struct
    {
        int connection;
        const char* command;
        size_t count;
    } requests[] = {{1, "63 ", 1}, {1, "21 ", 1}, {1, "64 ", 0}, {1, "65 ", 0}, {2, "63 ", 1}, {2, "21 ", 0}, {2, "64 ", 0}, {2, "65 ", 1},
                    {3, "63 ", 0}, {3, "21 ", 0}, {3, "65 ", 0}, {4, "63 ", 0}, {4, "21 ", 0}, {4, "65 ", 0}};
    for (const auto& r : requests)
        EXPECT_EQ(CardsCount(peer.Output(), "connection " + std::to_string(r.connection) + " frame " + r.command), r.count) << r.connection << " " << r.command;

    // The owner's dealt hand on its screenshot: each card's picture (its value's frame, drawn
    // from the card's top-left corner) and, on the six grouped cards, the group mark (7 x 2 at
    // 2, 22 from that corner) in group 4's and group 5's colours; the three free cards show
    // their picture there.
    const PNGReadBack shot = ReadPNGFile(seats[0].home / "mirel/Documents/rummy-101-dealt.png");
    ASSERT_TRUE(shot.ok) << runs[0].log;
    for (int slot = 0; slot < 9; ++slot)
    {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const int left = CardHandX(slot, 9) - kCardW / 2, top = handY - kCardH / 2;
        const int picture = CardPicture(hands[0][slot]);
        ASSERT_GE(picture, 0);
        const uint32_t face = CardFace(picture, 30, 45);
        EXPECT_TRUE(CardsNear(CardsPixel(shot, left + 30, top + 45), face)) << std::hex << CardsPixel(shot, left + 30, top + 45) << " for " << face;
        for (const auto& [dx, dy] : {std::pair<int, int>{2, 22}, {8, 23}})
        {
            const uint32_t mark = groups[slot] == 4 ? 0x073AF8 : groups[slot] == 5 ? 0x07E4F8 : CardFace(picture, dx, dy);
            EXPECT_TRUE(CardsNear(CardsPixel(shot, left + dx, top + dy), mark)) << std::hex << CardsPixel(shot, left + dx, top + dy) << " for " << mark;
        }
        EXPECT_TRUE(CardsNear(CardsPixel(shot, left + 10, top + 22), CardFace(picture, 10, 22))) << "the mark is 7 px wide";
    }
}

// The shedding game. Every seat is dealt thirteen cards of one suit (101 the lowest, with card
// 0), the owner first. The owner leads its 0, 102 beats it with its 1, 103 passes (confirming
// the question), 104 beats again with its 3; the server settles the game (50) and ranks every
// seat (51: rank, balance and experience changes), the last rank ending the game.
TEST(PlayerGameCardsTest, FourPlayersPlayAScriptedSheddingGameToTheRanks)
{
    using namespace cards_player;
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, CardsHost("PlayerSheddingBehaviour")));
    std::vector<std::vector<int>> hands(4);
    for (int seat = 0; seat < 4; ++seat)
        for (int rank = 0; rank < 13; ++rank)
            hands[seat].push_back(rank * 4 + seat);
    TempFolder files;
    const std::string table = files / "table.txt";
    {
        std::ofstream out(table);
        out << "seats 4\narea 4 -9\nkind 3\nvalue 100\n" << kCardsPlayers;
        // 20: 100 s a move, the thirteen cards, the first player (the owner).
        for (int seat = 0; seat < 4; ++seat)
            out << "deal " << seat << " 64 " << CardsCompact(hands[seat]) << " mover\n";
        // 21: the player, the count and cards, the next player; 49: the player, the next, the
        // clear flag; 51: the player, its rank, balance and experience changes.
        out << "reply 21 at 1 all : mover 01 00 next\n"
            << "reply 21 at 2 all : mover 01 01 next\n"
            << "reply 49 at 1 all : mover next 00\n"
            << "reply 21 at 3 all : mover 01 03 next\n"
            << "reply 21 at 3 as 50 all :\n"
            << "reply 21 at 3 as 51 all : 00000068 00 00000014 0000000A\n"
            << "reply 21 at 3 as 51 all : 00000066 01 0000000A 00000005\n"
            << "reply 21 at 3 as 51 all : 00000065 02 FFFFFFF6 00000002\n"
            << "reply 21 at 3 as 51 all win : 00000067 03 FFFFFFEC 00000001\n";
    }
    TablePeerProcess peer;
    ASSERT_GT(peer.Start(table), 0) << peer.Output();

    const int handY = 606;
    std::vector<CardsSeat> seats(4);
    // The owner first tries its second card alone (the first play must hold card 0: refused),
    // lowers it again and plays card 0.
    seats[0].input = ScriptedTap(60, kCardsMiddleX, kCardsKeyY, 2) + CardHandTap(410, 1, 13, handY) + ScriptedTap(420, kCardsMiddleX, kCardsKeyY, 2) +
                     CardHandTap(430, 1, 13, handY) + CardHandTap(440, 0, 13, handY) + ScriptedTap(460, kCardsMiddleX, kCardsKeyY, 2);
    seats[1].input = ScriptedTap(30, kCardsMiddleX, kCardsKeyY, 2) + CardHandTap(510, 0, 13, handY) + ScriptedTap(530, kCardsMiddleX, kCardsKeyY, 2);
    seats[2].input = ScriptedTap(30, kCardsMiddleX, kCardsKeyY, 2) + ScriptedTap(560, kCardsRightX, kCardsKeyY, 2) + ScriptedTap(580, kCardsConfirmX, kCardsConfirmY, 2);
    seats[3].input = ScriptedTap(30, kCardsMiddleX, kCardsKeyY, 2) + CardHandTap(610, 0, 13, handY) + ScriptedTap(630, kCardsMiddleX, kCardsKeyY, 2);
    const std::vector<DrivenRun> runs = PlayCardTable(bundle, peer, seats);
    ASSERT_EQ(runs.size(), 4u);
    for (const DrivenRun& run : runs)
    {
        EXPECT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
        EXPECT_EQ(run.log.find("gave up waiting"), std::string::npos) << run.log;
    }

    // Each player's turn came with the hand settled in its sorted order and the pass key; the
    // owner's refused play left only the refusal bubble (and its selection); 103's pass asked
    // first; every player saw the ranks (bubbles, balances and experience) and the settled table.
    const std::string ranks = "[shedding] ranks at update 700: 101: Rank 3, 102: Rank 2, 103: Rank 4, 104: Rank 1; 101 990 exp 2, 102 1010 exp 5, "
                              "103 980 exp 1, 104 1020 exp 10; table 3 keys 3";
    const char* const tables[] = {"", "0", "1", "1"};
    const int turns[] = {400, 500, 550, 600};
    for (int seat = 0; seat < 4; ++seat)
    {
        SCOPED_TRACE(seat);
        std::string turn = "[shedding] turn at update " + std::to_string(turns[seat]) + ": turn " + std::to_string(101 + seat) + " keys none 7 table " +
                           tables[seat] + " hand";
        for (int slot = 0; slot < 13; ++slot)
            turn += " " + std::to_string(hands[seat][slot]) + "@" + std::to_string(CardHandX(slot, 13)) + "," + std::to_string(handY);
        const std::string second = seat == 0 ? "[shedding] before the second touch at update 425: bubble The first play must hold the lowest card. selection 1 keys 4 7"
                                   : seat == 2 ? "[shedding] before the second touch at update 575: bubble - selection 0 keys none 7 box 0 none -1 left at " +
                                                     std::to_string(kCardsConfirmX) + " " + std::to_string(kCardsConfirmTop)
                                               : "[shedding] before the second touch at update " + std::to_string(turns[seat] + 25) + ": bubble - selection 1 keys 4 7";
        EXPECT_TRUE(TextHoldsInOrder(runs[seat].log, {"[shedding] seated as " + std::to_string(101 + seat) + " in seat " + std::to_string(seat),
                                                      std::string("[shedding] dealt at update 100: first 101 must lead the lowest ") + (seat == 0 ? "True" : "False"),
                                                      turn, second, ranks}))
            << runs[seat].log << peer.Output();
    }

    // The requests byte for byte: each client's 53 after its deal, the plays (21: the count and
    // the cards) and the pass (49) in turn order; the refused play sent nothing.
    EXPECT_TRUE(TextHoldsInOrder(peer.Output(), {"connection 1 frame 21 (4 bytes): 04 F7 01 00",
                                                 "connection 4 sent 21 (12 bytes): 04 F7 00 00 00 65 01 00 00 00 00 66",
                                                 "connection 2 frame 21 (4 bytes): 04 F7 01 01", "connection 3 frame 49 (2 bytes): 04 F7",
                                                 "connection 2 sent 49 (11 bytes): 04 F7 00 00 00 67 00 00 00 68 00",
                                                 "connection 4 frame 21 (4 bytes): 04 F7 01 03", "connection 3 sent 50 (2 bytes): 04 F7",
                                                 "connection 2 sent 51 (15 bytes): 04 F7 00 00 00 67 03 FF FF FF EC 00 00 00 01"}))
        << peer.Output();
    const struct
    {
        int connection;
        const char* command;
        size_t count;
    } requests[] = {{1, "53 ", 1}, {2, "53 ", 1}, {3, "53 ", 1}, {4, "53 ", 1}, {1, "21 ", 1}, {2, "21 ", 1}, {3, "21 ", 0},
                    {4, "21 ", 1}, {1, "49 ", 0}, {2, "49 ", 0}, {3, "49 ", 1}, {4, "49 ", 0}};
    for (const auto& r : requests)
        EXPECT_EQ(CardsCount(peer.Output(), "connection " + std::to_string(r.connection) + " frame " + r.command), r.count) << r.connection << " " << r.command;
    for (const char* body : {"frame 53 (2 bytes): 04 F7\n", "frame 49 (2 bytes): 04 F7\n"})
        EXPECT_NE(peer.Output().find(body), std::string::npos) << body;

    // The owner's dealt hand on its screenshot: each card's picture in its sorted place.
    const PNGReadBack shot = ReadPNGFile(seats[0].home / "mirel/Documents/shedding-101-dealt.png");
    ASSERT_TRUE(shot.ok) << runs[0].log;
    for (int slot = 0; slot < 13; ++slot)
    {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const int left = CardHandX(slot, 13) - kCardW / 2, top = handY - kCardH / 2;
        const uint32_t face = CardFace(CardPicture(hands[0][slot]), 30, 45);
        EXPECT_TRUE(CardsNear(CardsPixel(shot, left + 30, top + 45), face)) << std::hex << CardsPixel(shot, left + 30, top + 45) << " for " << face;
    }
}
