// The peer's table for several game clients: bare socket clients that do the key exchange, log
// in, join and play; each reads what the table sends it over its own scrambled stream.
#include "tools/gamepeer/GamePeerHall.h"
#include "tools/gamepeer/GamePeerSeatDuel.h"
#include "tools/gamepeer/GamePeerSeatRummy.h"
#include "tools/gamepeer/GamePeerTable.h"
#include "tools/gamepeer/GamePeerSeatXiangqi.h"

#include <map>
#include <random>
#include <set>
#include <tuple>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace gamepeer;

namespace table_tests
{
typedef std::vector<uint8_t> Bytes;

// A game client on the table's port: the key exchange done, frames written and read through
// the chained key as the game's transport does; every read has a bound.
class TableClient
{
public:
    explicit TableClient(uint16_t port)
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_Connected = connect(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        const Bytes request = {0xE5, 0x00, 0x00};
        m_Connected = m_Connected && send(m_Socket, request.data(), request.size(), MSG_NOSIGNAL) == 3;
        Frame key;
        if (m_Connected && NextFrame(key) && key.command == kKeyCommand && !key.body.empty())
        {
            const Bytes chained = Scrambler::Chain(Bytes(key.body.begin() + 1, key.body.end()));
            m_Send.SetKey(chained);
            m_Receive.SetKey(chained);
        }
        else
            m_Connected = false;
    }
    ~TableClient()
    {
        if (m_Socket >= 0)
            close(m_Socket);
    }
    bool Connected() const { return m_Connected; }
    void Write(int8_t command, const Bytes& body)
    {
        const Bytes bytes = EncodeFrame({command, body}, m_Send);
        ASSERT_EQ(send(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // The next frame the table sends, false at the end of the stream or after 10 s.
    bool NextFrame(Frame& frame)
    {
        while (!m_Decoder.Next(frame))
        {
            pollfd entry {m_Socket, POLLIN, 0};
            if (poll(&entry, 1, 10000) <= 0)
                return false;
            uint8_t chunk[4096];
            const ssize_t r = recv(m_Socket, chunk, sizeof(chunk), 0);
            if (r <= 0)
                return false;
            m_Decoder.Feed(chunk, static_cast<size_t>(r));
        }
        return true;
    }
    // Reads frames up to the first with the command; its body as hex, "" when none came.
    std::string Until(int8_t command)
    {
        Frame frame;
        while (NextFrame(frame))
        {
            m_Seen.push_back(frame);
            if (frame.command == command)
                return Hex(frame.body);
        }
        return "";
    }
    // The commands of every frame read so far, in order.
    std::vector<int> Seen() const
    {
        std::vector<int> commands;
        for (const Frame& f : m_Seen)
            commands.push_back(f.command);
        return commands;
    }

private:
    int m_Socket = -1;
    bool m_Connected = false;
    Scrambler m_Send, m_Receive;
    FrameDecoder m_Decoder {m_Receive};
    std::vector<Frame> m_Seen;
};

// A table of n seats with players 101, 102, ... ("P1", balance 1000 + i, experience 10 × i,
// icon i), the five-in-a-row relays (21 with the mover and the next mover, 22 with the mover
// and its first two bytes, ending the game) and one relayed as it is to the others (30).
TableOptions FiveInRowTable(int seats)
{
    TableOptions options;
    for (const std::string line : {"area 4 -9", "kind 1", "value 250", "start 15", "relay 21 mover next", "relay 22 mover keep 2 win",
                                   "relay 30 others"})
    {
        std::string why;
        EXPECT_TRUE(ParseTableLine(line, options, why)) << line << ": " << why;
    }
    options.seatCount = seats;
    for (int i = 1; i <= seats; ++i)
    {
        std::string why;
        const std::string line = "player " + std::to_string(100 + i) + " P" + std::to_string(i) + " " + std::to_string(1000 + i) + " " +
                                 std::to_string(10 * i) + " " + std::to_string(i);
        EXPECT_TRUE(ParseTableLine(line, options, why)) << why;
    }
    return options;
}

std::string IdHex(int32_t id)
{
    return Hex(Body().Int(id));
}

// A member of 8 as the game reads it.
std::string MemberHex(int i, bool ready)
{
    return Hex(Body().Int(100 + i).String("P" + std::to_string(i)).Int(1000 + i).Byte(0).Int(10 * i).Byte(ready ? 1 : 0).Short(i));
}

// Logs a client in and has it join the table, as the game does: -86 (its record comes back with
// its id), -70 (state 3 and the area kind), 6 (the member list).
void JoinAsTheGameDoes(TableClient& client, int32_t expectedId)
{
    client.Write(kLoginLastCommand, {});
    const std::string record = client.Until(kPlayerRecordCommand);
    EXPECT_EQ(record.substr(0, 11), IdHex(expectedId));
    client.Write(kLoginTakenCommand, Body().Int(expectedId));
    EXPECT_EQ(client.Until(kStateCommand), "03");
    EXPECT_EQ(client.Until(kAreaKindCommand), "01");
    client.Write(kAreaRequestCommand, {});
}
}

using namespace table_tests;

TEST(GamePeerTable, TableLinesParseAndBadOnesSayWhy)
{
    const struct
    {
        const char* line;
        bool ok;
    } cases[] = {
        {"seats 5", true},          {"seats 1", false},          {"seats 6", false},         {"area 4 -9", true},
        {"area 4", false},          {"area 4 200", false},       {"kind 22", true},          {"value -3", true},
        {"value x", false},         {"start 30", true},          {"player 7 Ola 20", true},  {"player 7 Ola 20 5 3", true},
        {"player -1 Ola 20", false}, {"player 7 Ola", false},    {"relay 21 mover next", true}, {"relay 21 as 23 keep 2 others win", true},
        {"relay 21 keep", false},   {"relay 21 sideways", false}, {"relay", false},          {"tables 3", false},
        {"deal 0 AA self next", true}, {"deal 4 0102 mover", true}, {"deal 5 AA", false},  {"deal -1 AA", false},
        {"deal 1", false},          {"deal 1 ABC", false},       {"deal 1 XY", false},       {"deal x AA", false},
        {"reply 64 : 40 mover", true}, {"reply 21 at 2 as 22 all : next mover 0C", true}, {"reply 63 others bare :", true},
        {"reply 49 at 1 all win as 51 : 00000005 FFFFFFFF", true}, {"reply 64 40", false}, {"reply 64 at 0 : 40", false},
        {"reply 64 at : 40", false}, {"reply 64 as 300 : 40", false}, {"reply 64 upward : 40", false},
        {"reply 64 : 4", false},    {"reply : 40", false},       {"reply", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        TableOptions options;
        std::string why;
        EXPECT_EQ(ParseTableLine(c.line, options, why), c.ok);
        EXPECT_EQ(why.empty(), c.ok) << why;
    }
    TableOptions options;
    std::string why;
    ASSERT_TRUE(ParseTableLine("relay 21 as 23 keep 2 others win", options, why));
    ASSERT_EQ(options.relays.size(), 1u);
    const TableRelay& relay = options.relays[0];
    EXPECT_EQ(relay.command, 21);
    EXPECT_EQ(relay.send, 23);
    EXPECT_EQ(relay.keep, 2);
    EXPECT_FALSE(relay.toSender);
    EXPECT_TRUE(relay.endsGame);
    EXPECT_FALSE(relay.withMover);

    // A reply keeps its words and its pieces in order; the ids are filled in as it is sent.
    ASSERT_TRUE(ParseTableLine("reply 21 at 2 as 22 others bare win : 0A0B next mover self 0C", options, why));
    ASSERT_EQ(options.replies.size(), 1u);
    const TableReply& reply = options.replies[0];
    EXPECT_EQ(reply.command, 21);
    EXPECT_EQ(reply.send, 22);
    EXPECT_EQ(reply.occurrence, 2);
    EXPECT_EQ(reply.to, TableReply::To::kOthers);
    EXPECT_TRUE(reply.bare);
    EXPECT_TRUE(reply.endsGame);
    EXPECT_EQ(Hex(PieceBytes(reply.pieces, 7, 8, 9)), "0A 0B 00 00 00 08 00 00 00 07 00 00 00 09 0C");
    ASSERT_TRUE(ParseTableLine("deal 3 self 01", options, why));
    EXPECT_EQ(Hex(PieceBytes(options.deals[3], 7, 8, 9)), "00 00 00 09 01");
    // A body beyond a frame's is refused.
    EXPECT_FALSE(ParseTableLine("deal 1 " + std::string(2 * kMaxBody, 'A'), options, why));
    EXPECT_FALSE(why.empty());
}

// 8: room, table, the owner (seat 0's player), the value, then each seat; an empty one is -1.
TEST(GamePeerTable, TheMemberListHoldsEverySeatInTheGamesReadingOrder)
{
    const TableOptions options = FiveInRowTable(3);
    const std::string head = "04 F7 " + IdHex(101) + " " + IdHex(250);
    EXPECT_EQ(Hex(MembersBody(options, {true, false, true}, {false, false, true})),
              head + " " + MemberHex(1, false) + " FF FF FF FF " + MemberHex(3, true));
    EXPECT_EQ(Hex(MembersBody(options, {}, {})), head + " FF FF FF FF FF FF FF FF FF FF FF FF");
}

// Two to five clients at one table: each logs in into the next seat with its own record, every
// one gets the member list of all seated, the ready confirmations, the owner's start and each
// move with the mover and the next occupied seat's player (wrapping after the last seat); a chat
// line and the others-only relay reach every seat but the sender's; the win ends the game.
TEST(GamePeerTable, SeveralClientsPlayOneGameThroughTheTable)
{
    for (int seats = 2; seats <= 5; ++seats)
    {
        SCOPED_TRACE(std::to_string(seats) + " seats");
        TablePeer peer(FiveInRowTable(seats));
        ASSERT_TRUE(peer.Start());
        std::vector<std::unique_ptr<TableClient>> clients;
        for (int i = 0; i < seats; ++i)
        {
            clients.push_back(std::make_unique<TableClient>(peer.Port()));
            ASSERT_TRUE(clients.back()->Connected());
            JoinAsTheGameDoes(*clients.back(), 100 + i + 1);
        }
        // The last to join sees every seat; the first saw itself alone, then each newcomer.
        std::string everyone;
        for (int i = 1; i <= seats; ++i)
            everyone += " " + MemberHex(i, false);
        EXPECT_EQ(clients.back()->Until(kMembersCommand), "04 F7 " + IdHex(101) + " " + IdHex(250) + everyone);
        for (int seen = 0; seen < seats; ++seen)
            EXPECT_NE(clients[0]->Until(kMembersCommand), "");

        // Every seat but the owner's gets ready; each confirmation reaches everyone.
        for (int i = 1; i < seats; ++i)
        {
            clients[i]->Write(kReadyCommand, {0x04, 0xF7, 0x01});
            for (auto& client : clients)
                EXPECT_EQ(client->Until(kReadyCommand), IdHex(101 + i) + " 01");
        }
        // Only the owner starts: a non-owner's 20 does nothing (its next ready shows it was read).
        clients[1]->Write(kStartCommand, {0x04, 0xF7});
        clients[1]->Write(kReadyCommand, {0x04, 0xF7, 0x00});
        EXPECT_EQ(clients[1]->Until(kReadyCommand), IdHex(102) + " 00");
        clients[0]->Write(kStartCommand, {0x04, 0xF7});
        for (auto& client : clients)
            EXPECT_EQ(client->Until(kStartCommand), "04 F7 0F " + IdHex(101));

        // A move from each seat in turn names the next seat's player; the last wraps to seat 0.
        for (int i = 0; i < seats; ++i)
        {
            clients[i]->Write(21, {0x04, 0xF7, static_cast<uint8_t>(i), 0x07});
            const std::string expected = "04 F7 " + IdHex(101 + i) + " " + Hex({static_cast<uint8_t>(i), 0x07}) + " " + IdHex(101 + (i + 1) % seats);
            for (auto& client : clients)
                EXPECT_EQ(client->Until(21), expected);
        }
        // Another table's move is not relayed; the chat goes to the others only.
        clients[0]->Write(21, {0x04, 0xF6, 0x01, 0x01});
        clients[0]->Write(kChatCommand, Body().Byte(4).Byte(-9).String("hi"));
        clients[0]->Write(30, {0x04, 0xF7, 0xAB});
        for (int i = 1; i < seats; ++i)
        {
            EXPECT_EQ(clients[i]->Until(kChatCommand), "04 F7 " + IdHex(101) + " 00 02 68 69");
            EXPECT_EQ(clients[i]->Until(30), "04 F7 AB");
        }
        // The win: the mover and the first two bytes only, to everyone; the table is a lobby again.
        clients[1]->Write(22, {0x04, 0xF7, 0x09, 0x08, 0x05, 0x08, 0x01, 0x00});
        for (auto& client : clients)
            EXPECT_EQ(client->Until(22), "04 F7 " + IdHex(102) + " 09 08");
        clients[0]->Write(kStartCommand, {0x04, 0xF7});
        for (auto& client : clients)
            EXPECT_EQ(client->Until(kStartCommand), "04 F7 0F " + IdHex(101));
        // The owner saw no chat of its own, nothing of the other table, no 30.
        const std::vector<int> ownerSaw = clients[0]->Seen();
        EXPECT_EQ(std::count(ownerSaw.begin(), ownerSaw.end(), kChatCommand), 0);
        EXPECT_EQ(std::count(ownerSaw.begin(), ownerSaw.end(), 30), 0);
        EXPECT_EQ(std::count(ownerSaw.begin(), ownerSaw.end(), 21), seats);
        EXPECT_EQ(std::count(ownerSaw.begin(), ownerSaw.end(), kStartCommand), 2);
        const Record record = peer.Snapshot();
        EXPECT_EQ(record.accepted, seats);
        EXPECT_EQ(record.keysSent, seats);
    }
}

namespace table_tests
{
// What each client received up to the answer of its own probe (99, answered to the sender
// alone), as "CMD: HEX" lines; the peer handles one connection's frames in order, so whatever a
// command sent this client is in there once the sender and then this client have probed.
std::string ReceivedUpToProbe(TableClient& client)
{
    client.Write(99, {0x04, 0xF7});
    std::string lines;
    Frame frame;
    while (client.NextFrame(frame))
    {
        if (frame.command == 99)
            return lines;
        lines += std::to_string(frame.command) + ": " + Hex(frame.body) + "\n";
    }
    return lines + "(no probe answer)";
}
}

// The server's part scripted in the file: each seat's own start (or the default), replies to the
// sender, to all and to the others with the mover's, the next seat's and the receiver's ids
// spliced in where the body says, replies that answer only one arrival of a command in the game,
// a relay and a reply to one command, the result to every seat ending the game, and a new game
// counting arrivals afresh.
TEST(GamePeerTable, ScriptedRepliesPlayTheServersPartOfTheGame)
{
    TableOptions options = FiveInRowTable(3);
    for (const std::string line : {"deal 0 AA self next", "deal 2 CC 0102 mover", "reply 64 : 40 mover", "reply 21 at 2 as 22 all : next mover 0C",
                                   "reply 21 at 2 others : 77", "reply 63 others bare : 63 self", "reply 49 as 51 all win : 00000005 FFFFFFFF 00000001",
                                   "reply 99 :"})
    {
        std::string why;
        ASSERT_TRUE(ParseTableLine(line, options, why)) << line << ": " << why;
    }
    TablePeer peer(options);
    ASSERT_TRUE(peer.Start());
    std::vector<std::unique_ptr<TableClient>> clients;
    for (int i = 0; i < 3; ++i)
    {
        clients.push_back(std::make_unique<TableClient>(peer.Port()));
        ASSERT_TRUE(clients.back()->Connected());
        JoinAsTheGameDoes(*clients.back(), 101 + i);
    }
    // Seat i gets a member list for itself and each later newcomer.
    for (int i = 0; i < 3; ++i)
        for (int list = i; list < 3; ++list)
            ASSERT_NE(clients[i]->Until(kMembersCommand), "");

    const std::string p1 = IdHex(101), p2 = IdHex(102), p3 = IdHex(103);
    const struct
    {
        const char* what;
        int seat;
        int8_t command;
        Bytes body;
        std::string received[3];
    } cases[] = {
        {"the start: seat 0 and 2 their own, seat 1 the default", 0, kStartCommand, {0x04, 0xF7},
         {"20: 04 F7 AA " + p1 + " " + p2 + "\n", "20: 04 F7 0F " + p1 + "\n", "20: 04 F7 CC 01 02 " + p1 + "\n"}},
        {"a reply to the sender alone", 1, 64, {0x04, 0xF7, 0x05}, {"", "64: 04 F7 40 " + p2 + "\n", ""}},
        {"another table's command gets no reply", 1, 64, {0x04, 0xF6, 0x05}, {"", "", ""}},
        {"the first 21: the relay only", 2, 21, {0x04, 0xF7, 0x01},
         {"21: 04 F7 " + p3 + " 01 " + p1 + "\n", "21: 04 F7 " + p3 + " 01 " + p1 + "\n", "21: 04 F7 " + p3 + " 01 " + p1 + "\n"}},
        {"the second 21: the relay, then both replies in order", 0, 21, {0x04, 0xF7, 0x02},
         {"21: 04 F7 " + p1 + " 02 " + p2 + "\n22: 04 F7 " + p2 + " " + p1 + " 0C\n",
          "21: 04 F7 " + p1 + " 02 " + p2 + "\n22: 04 F7 " + p2 + " " + p1 + " 0C\n21: 04 F7 77\n",
          "21: 04 F7 " + p1 + " 02 " + p2 + "\n22: 04 F7 " + p2 + " " + p1 + " 0C\n21: 04 F7 77\n"}},
        {"the third 21: the relay only", 1, 21, {0x04, 0xF7, 0x03},
         {"21: 04 F7 " + p2 + " 03 " + p3 + "\n", "21: 04 F7 " + p2 + " 03 " + p3 + "\n", "21: 04 F7 " + p2 + " 03 " + p3 + "\n"}},
        {"bare replies to the others, each with its own id", 1, 63, {0x04, 0xF7}, {"63: 63 " + p1 + "\n", "", "63: 63 " + p3 + "\n"}},
        {"the result to every seat", 2, 49, {0x04, 0xF7},
         {"51: 04 F7 00 00 00 05 FF FF FF FF 00 00 00 01\n", "51: 04 F7 00 00 00 05 FF FF FF FF 00 00 00 01\n",
          "51: 04 F7 00 00 00 05 FF FF FF FF 00 00 00 01\n"}},
        {"a new game after the result", 0, kStartCommand, {0x04, 0xF7},
         {"20: 04 F7 AA " + p1 + " " + p2 + "\n", "20: 04 F7 0F " + p1 + "\n", "20: 04 F7 CC 01 02 " + p1 + "\n"}},
        {"its first 21: the relay only", 1, 21, {0x04, 0xF7, 0x04},
         {"21: 04 F7 " + p2 + " 04 " + p3 + "\n", "21: 04 F7 " + p2 + " 04 " + p3 + "\n", "21: 04 F7 " + p2 + " 04 " + p3 + "\n"}},
        {"its second 21: the replies again, the next after the last seat is the first", 2, 21, {0x04, 0xF7, 0x05},
         {"21: 04 F7 " + p3 + " 05 " + p1 + "\n22: 04 F7 " + p1 + " " + p3 + " 0C\n21: 04 F7 77\n",
          "21: 04 F7 " + p3 + " 05 " + p1 + "\n22: 04 F7 " + p1 + " " + p3 + " 0C\n21: 04 F7 77\n",
          "21: 04 F7 " + p3 + " 05 " + p1 + "\n22: 04 F7 " + p1 + " " + p3 + " 0C\n"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        clients[c.seat]->Write(c.command, c.body);
        const std::string bySender = ReceivedUpToProbe(*clients[c.seat]);
        for (int seat = 0; seat < 3; ++seat)
        {
            SCOPED_TRACE("seat " + std::to_string(seat));
            EXPECT_EQ(seat == c.seat ? bySender : ReceivedUpToProbe(*clients[seat]), c.received[seat]);
        }
    }
}

// The owner's start answered by the server's own part: every seat gets its deal first, then the
// start's replies in the file's order (an opening move to all, a line to the owner alone); only
// the start's first arrival in a game has "at 1" replies: a start while playing deals nothing and
// gets only the replies to every arrival.
TEST(GamePeerTable, TheStartsRepliesFollowEveryDeal)
{
    TableOptions options = FiveInRowTable(2);
    for (const std::string line : {"deal 0 AA", "deal 1 BB", "reply 20 at 1 as 21 all : next mover 0C", "reply 20 : 55",
                                   "reply 99 :"})
    {
        std::string why;
        ASSERT_TRUE(ParseTableLine(line, options, why)) << line << ": " << why;
    }
    TablePeer peer(options);
    ASSERT_TRUE(peer.Start());
    std::vector<std::unique_ptr<TableClient>> clients;
    for (int i = 0; i < 2; ++i)
    {
        clients.push_back(std::make_unique<TableClient>(peer.Port()));
        ASSERT_TRUE(clients.back()->Connected());
        JoinAsTheGameDoes(*clients.back(), 101 + i);
    }
    for (int i = 0; i < 2; ++i)
        for (int list = i; list < 2; ++list)
            ASSERT_NE(clients[i]->Until(kMembersCommand), "");
    const std::string p1 = IdHex(101), p2 = IdHex(102);
    const struct
    {
        const char* what;
        std::string received[2];
    } cases[] = {
        {"the first start: deals, the opening to all, the owner's line",
         {"20: 04 F7 AA\n21: 04 F7 " + p2 + " " + p1 + " 0C\n20: 04 F7 55\n", "20: 04 F7 BB\n21: 04 F7 " + p2 + " " + p1 + " 0C\n"}},
        {"a start while playing: the owner's line alone", {"20: 04 F7 55\n", ""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        clients[0]->Write(kStartCommand, {0x04, 0xF7});
        for (int seat = 0; seat < 2; ++seat)
        {
            SCOPED_TRACE("seat " + std::to_string(seat));
            EXPECT_EQ(ReceivedUpToProbe(*clients[seat]), c.received[seat]);
        }
    }
}

// A port already listened on: Start fails with the reason and leaves nothing open.
TEST(GamePeerTable, APortInUseFailsWithTheReason)
{
    TablePeer first(FiveInRowTable(2));
    ASSERT_TRUE(first.Start());
    TableOptions options = FiveInRowTable(2);
    options.connection.port = first.Port();
    TablePeer second(options);
    std::string error;
    EXPECT_FALSE(second.Start(&error));
    EXPECT_EQ(error.rfind("bind 127.0.0.1: ", 0), 0u) << error;
    EXPECT_EQ(second.Port(), 0);
    second.Stop();   // nothing was started: nothing to stop
    TableClient client(first.Port());
    EXPECT_TRUE(client.Connected());
}

// More clients than seats: the extra one gets no record and no table messages; a seat left by a
// closed connection is taken by the next login.
TEST(GamePeerTable, AFullTableSeatsNobodyMoreAndAFreedSeatIsTakenAgain)
{
    TablePeer peer(FiveInRowTable(2));
    ASSERT_TRUE(peer.Start());
    auto first = std::make_unique<TableClient>(peer.Port());
    TableClient second(peer.Port());
    JoinAsTheGameDoes(*first, 101);
    JoinAsTheGameDoes(second, 102);
    {
        TableClient third(peer.Port());
        ASSERT_TRUE(third.Connected());
        third.Write(kLoginLastCommand, {});
        third.Write(kLoginTakenCommand, {});
        ASSERT_TRUE(peer.WaitFor([](const Record& r) { return r.FramesOf(3).size() == 3; }));
    }
    EXPECT_TRUE(peer.SentTo(3).empty());
    first.reset();
    ASSERT_TRUE(peer.WaitFor([](const Record& r) { return r.connectionsEnded == 2; }));
    TableClient fourth(peer.Port());
    JoinAsTheGameDoes(fourth, 101);
    EXPECT_EQ(fourth.Until(kMembersCommand), "04 F7 " + IdHex(101) + " " + IdHex(250) + " " + MemberHex(1, false) + " " + MemberHex(2, false));
}

namespace table_tests
{
int32_t BodyInt(const Frame& f, size_t at)
{
    return static_cast<int32_t>(uint32_t(f.body[at]) << 24 | uint32_t(f.body[at + 1]) << 16 | uint32_t(f.body[at + 2]) << 8 | f.body[at + 3]);
}

// The next frame with the command, null-bodied when none came.
Frame NextOf(TableClient& client, int8_t command)
{
    Frame frame;
    while (client.NextFrame(frame))
        if (frame.command == command)
            return frame;
    return {};
}
}

// A person alone at a five-in-a-row table of two: the peer's seat player takes the other seat,
// gets ready, and answers every move of the person's with a stone of its own on an empty cell in
// turn, until one of them has five; then it is ready for the next game. A second person takes
// the seat player's seat between games.
TEST(GamePeerTable, ASeatPlayerFillsTheEmptySeatAndPlaysThePerson)
{
    TableOptions options = FiveInRowTable(2);
    for (const std::string line : {"seat-players five", "seat-delay 0"})
    {
        std::string why;
        ASSERT_TRUE(ParseTableLine(line, options, why)) << why;
    }
    TablePeer peer(options);
    ASSERT_TRUE(peer.Start());
    TableClient person(peer.Port());
    JoinAsTheGameDoes(person, 101);
    EXPECT_EQ(person.Until(kMembersCommand), "04 F7 " + IdHex(101) + " " + IdHex(250) + " " + MemberHex(1, false) + " " + MemberHex(2, false));
    EXPECT_EQ(person.Until(kReadyCommand), IdHex(102) + " 01");
    person.Write(kStartCommand, {0x04, 0xF7});
    EXPECT_EQ(person.Until(kStartCommand), "04 F7 0F " + IdHex(101));

    // The person fills column 0 from the top (skipping taken cells); the seat player answers.
    std::map<std::pair<int, int>, int32_t> board;
    int y = 0;
    bool over = false;
    for (int move = 0; move < 200 && !over; ++move)
    {
        while (board.count({0, y}))
            ++y;
        person.Write(21, {0x04, 0xF7, 0x00, static_cast<uint8_t>(y)});
        Frame own = NextOf(person, 21);
        ASSERT_EQ(own.body.size(), 12u);
        EXPECT_EQ(BodyInt(own, 2), 101);
        EXPECT_EQ(BodyInt(own, 8), 102) << "the seat player's turn";
        board[{0, y}] = 101;
        // The answer: the seat player's stone, or its win.
        Frame answer;
        while (person.NextFrame(answer) && answer.command != 21 && answer.command != 22)
        {
        }
        ASSERT_TRUE(answer.command == 21 || answer.command == 22);
        ASSERT_GE(answer.body.size(), 8u);
        if (answer.command == 22 && BodyInt(answer, 2) == 101)
            break;   // cannot be: the person never sends 22
        EXPECT_EQ(BodyInt(answer, 2), 102);
        const std::pair<int, int> cell {static_cast<int8_t>(answer.body[6]), static_cast<int8_t>(answer.body[7])};
        EXPECT_TRUE(cell.first >= 0 && cell.first < 20 && cell.second >= 0 && cell.second < 20);
        EXPECT_EQ(board.count(cell), 0u) << "on a taken cell";
        board[cell] = 102;
        if (answer.command == 22)
            over = true;
        else
            EXPECT_EQ(BodyInt(answer, 8), 101) << "the person's turn again";
        ASSERT_FALSE(::testing::Test::HasFailure());
    }
    // The person's five in column 0 is never sent as a win by this test, so the seat player wins
    // (it blocks the column and builds its own line).
    EXPECT_TRUE(over);
    EXPECT_EQ(person.Until(kReadyCommand), IdHex(102) + " 01") << "ready for the next game";

    // A second person takes the seat player's seat; the list shows both persons.
    TableClient second(peer.Port());
    JoinAsTheGameDoes(second, 102);
    EXPECT_EQ(second.Until(kMembersCommand), "04 F7 " + IdHex(101) + " " + IdHex(250) + " " + MemberHex(1, false) + " " + MemberHex(2, false));
    const Record record = peer.Snapshot();
    EXPECT_GT(std::count_if(record.frames.begin(), record.frames.end(), [](const Record::Received& r) { return r.connection < 0; }), 2)
        << "the seat player's requests are in the record";
}

// The hall's way to a table, as the game goes: the place map the player entered chooses the
// table; the hall item (-1 with 3) gets state 3, the kind request (61) the table's kind, the area
// request (6) the seat and the member list; the seat player gets ready and answers Xiangqi moves
// as black; leaving (15, then 7) returns the player to the hall (state 9). Without a place map
// the area request gets the hall's rooms; a room's request (7) its tables, a table's pick (8)
// its kind, then the seat.
TEST(GamePeerTable, TheHallSeatsThePlayerAtThePlaceMapsTableAgainstASeatPlayer)
{
    Options connection;
    Rule probe;
    probe.command = 99;
    probe.steps = {Step::Send(99, {})};
    connection.rules = {probe};
    std::vector<TableOptions> tables;
    for (const auto& [room, kind, place, game] : {std::tuple {1, 1, 1, "five"}, std::tuple {2, 5, 3, "xiangqi"}})
    {
        TableOptions table;
        for (const std::string& line : std::vector<std::string> {"seats 2", "area " + std::to_string(room) + " 1", "kind " + std::to_string(kind), "start 30",
                                       std::string("player 77 Mira 1000"), std::string("player 901 Tam 1000"), std::string("relay 21 mover next"),
                                       std::string("relay 22 mover keep 2 win"), "seat-players " + std::string(game), std::string("seat-delay 0")})
        {
            std::string why;
            ASSERT_TRUE(ParseTableLine(line, table, why)) << line << ": " << why;
        }
        table.placeMap = place;
        tables.push_back(table);
    }
    TablePeer peer(connection, tables);
    ASSERT_TRUE(peer.Start());
    const std::string mira = Hex(Body().Int(77).String("Mira").Int(1000).Byte(0).Int(0).Byte(0).Short(-1));
    const std::string tam = Hex(Body().Int(901).String("Tam").Int(1000).Byte(0).Int(0).Byte(0).Short(-1));

    TableClient player(peer.Port());
    ASSERT_TRUE(player.Connected());
    // Outside the areas a 61 is not the areas' kind request (the farm's has an id), and another
    // -67 than the games room's is not answered.
    player.Write(kAreaKindCommand, Body().Int(5));
    player.Write(kAreaKindCommand, {0});
    player.Write(kHouseInfoCommand, {1});
    EXPECT_EQ(ReceivedUpToProbe(player), "");
    player.Write(kMapEntryCommand, Body().Byte(3).Byte(-1).Short(0).Short(0));   // the Xiangqi place map
    player.Write(kMapEntryCommand, Body().Byte(0).Byte(-1).Short(0).Short(0));   // its door
    player.Write(kStateCommand, {3});
    EXPECT_EQ(player.Until(kStateCommand), "03");
    player.Write(kAreaKindCommand, {0});
    EXPECT_EQ(player.Until(kAreaKindCommand), "05");
    player.Write(kAreaRequestCommand, {});
    EXPECT_EQ(player.Until(kMembersCommand), "02 01 " + IdHex(77) + " " + IdHex(0) + " " + mira + " " + tam);
    EXPECT_EQ(player.Until(kReadyCommand), IdHex(901) + " 01");
    player.Write(kStartCommand, {0x02, 0x01});
    EXPECT_EQ(player.Until(kStartCommand), "02 01 1E " + IdHex(77));

    // Red's moves from the player's own position; black's answers must be legal on it.
    xiangqi::Position position;
    std::mt19937 random(4);
    for (int ply = 0; ply < 6; ++ply)
    {
        std::array<int, 128> moves;
        const int count = position.Generate(moves);
        int move = 0;
        for (int tries = 0; tries < 500 && move == 0; ++tries)
        {
            const int candidate = moves[std::uniform_int_distribution<int>(0, count - 1)(random)];
            xiangqi::Position trial = position;
            if (trial.Legal(candidate) && trial.Make(candidate) && !trial.GameOver())
                move = candidate;
        }
        ASSERT_NE(move, 0);
        position.Make(move);
        player.Write(21, {0x02, 0x01, static_cast<uint8_t>(xiangqi::Source(move)), static_cast<uint8_t>(xiangqi::Target(move))});
        Frame echo = NextOf(player, 21);
        ASSERT_EQ(echo.body.size(), 12u);
        EXPECT_EQ(BodyInt(echo, 2), 77);
        Frame answer;
        while (player.NextFrame(answer) && answer.command != 21 && answer.command != 22)
        {
        }
        ASSERT_GE(answer.body.size(), 8u);
        EXPECT_EQ(BodyInt(answer, 2), 901);
        const int reply = xiangqi::Move(answer.body[6], answer.body[7]);
        EXPECT_TRUE(position.Legal(reply)) << "black's reply " << reply;
        ASSERT_TRUE(position.Make(reply));
        if (answer.command == 22)
            break;
    }

    // Leaving: the hall again.
    player.Write(kLeaveCommand, {0x02, 0x01});
    player.Write(kRoomCommand, {0x02});
    EXPECT_EQ(player.Until(kStateCommand), "09");

    // Another player, from no place map: the rooms, one room's tables, a table's pick.
    TableClient other(peer.Port());
    ASSERT_TRUE(other.Connected());
    other.Write(kStateCommand, {3});
    EXPECT_EQ(other.Until(kStateCommand), "03");
    other.Write(kAreaKindCommand, {0});
    EXPECT_EQ(other.Until(kAreaKindCommand), "01");
    other.Write(kAreaRequestCommand, {});
    EXPECT_EQ(other.Until(kAreaRequestCommand), "01 01 01 00 02 01 05 00");
    other.Write(kRoomCommand, {0x02});
    EXPECT_EQ(other.Until(kRoomCommand), "02 01 20 00 " + IdHex(0));
    other.Write(kTablePickCommand, Body().Byte(2).Byte(1).String(""));
    EXPECT_EQ(other.Until(kAreaKindCommand), "05");
    other.Write(kAreaRequestCommand, {});
    EXPECT_EQ(other.Until(kMembersCommand), "02 01 " + IdHex(77) + " " + IdHex(0) + " " + mira + " " + tam);
}

// The dice table's round as the server plays it: the person owns the table (the house) and
// starts once the seat players are ready; each seat player's bets reach every seat with its seat
// number; after the round's seconds and two more, betting closes with every seat's bets (62),
// the dice are thrown (37) and the payouts (51) follow: per square the chips times the dice on
// it, or the chips lost, the house taking the rest.
TEST(GamePeerTable, TheDiceTablePlaysARoundToItsPayouts)
{
    TableOptions options;
    for (const std::string line : {"seats 5", "area 3 1", "kind 22", "start 0", "player 101 House 1000", "player 102 A 1000", "player 103 B 1000",
                                   "seat-players dice", "seat-delay 0", "server dice"})
    {
        std::string why;
        ASSERT_TRUE(ParseTableLine(line, options, why)) << line << ": " << why;
    }
    TablePeer peer(options);
    ASSERT_TRUE(peer.Start());
    TableClient person(peer.Port());
    ASSERT_TRUE(person.Connected());
    person.Write(kLoginLastCommand, {});
    person.Write(kLoginTakenCommand, {});
    EXPECT_EQ(person.Until(kAreaKindCommand), "16");
    person.Write(kAreaRequestCommand, {});
    EXPECT_EQ(person.Until(kReadyCommand), IdHex(102) + " 01");
    EXPECT_EQ(person.Until(kReadyCommand), IdHex(103) + " 01");
    person.Write(kStartCommand, {0x03, 0x01});
    EXPECT_NE(person.Until(kStartCommand), "");

    std::map<int, std::vector<uint8_t>> bets;
    Frame frame;
    while (bets.size() < 2 && person.NextFrame(frame))
        if (frame.command == 21)
        {
            ASSERT_EQ(frame.body.size(), 9u);
            bets[frame.body[2]] = std::vector<uint8_t>(frame.body.begin() + 3, frame.body.end());
        }
    ASSERT_EQ(bets.size(), 2u);
    EXPECT_EQ(bets.count(1) + bets.count(2), 2u);
    // A late bet of the house is not taken.
    person.Write(21, {0x03, 0x01, 1, 0, 0, 0, 0, 0});

    Frame closed = NextOf(person, 62);
    ASSERT_EQ(closed.body.size(), 3u + 5 * 6);
    for (int seat = 0; seat < 5; ++seat)
    {
        const std::vector<uint8_t> seatBets(closed.body.begin() + 3 + seat * 6, closed.body.begin() + 9 + seat * 6);
        EXPECT_EQ(seatBets, bets.count(seat) ? bets[seat] : std::vector<uint8_t>(6, 0)) << "seat " << seat;
    }
    Frame thrown = NextOf(person, 37);
    ASSERT_EQ(thrown.body.size(), 5u);
    int hits[6] = {};
    for (int i = 2; i < 5; ++i)
    {
        ASSERT_LT(thrown.body[i], 6);
        ++hits[thrown.body[i]];
    }
    Frame paid = NextOf(person, 51);
    ASSERT_EQ(paid.body.size(), 2u + 5 * 4);
    int32_t house = 0;
    for (int seat = 1; seat < 5; ++seat)
    {
        int32_t expected = 0;
        for (int square = 0; square < 6 && bets.count(seat); ++square)
            expected += bets[seat][square] * (hits[square] ? hits[square] : -1);
        EXPECT_EQ(BodyInt(paid, 2 + seat * 4), expected) << "seat " << seat;
        house -= expected;
    }
    EXPECT_EQ(BodyInt(paid, 2), house);
    // The round is over: the seat players are ready for the next.
    EXPECT_EQ(person.Until(kReadyCommand), IdHex(102) + " 01");
}

// The shedding table as the server plays it: the person owns the table, the seat players fill
// the three other seats and get ready; each seat is dealt its own 13 cards, all 52 dealt once,
// with the holder of the lowest card to lead; a play of a card not held is refused with a
// message; the person leads its lowest card when it leads and passes otherwise, and the game
// runs to an empty hand: settled (50) and a result for every seat with the ranks 0 to 3.
TEST(GamePeerTable, TheSheddingTableDealsChecksThePlaysAndRanksThePlayers)
{
    TableOptions options;
    for (const std::string line : {"seats 4", "area 5 1", "kind 3", "start 30", "player 101 P 1000", "player 102 A 1000", "player 103 B 1000",
                                   "player 104 C 1000", "seat-players shedding", "seat-delay 0", "server shedding"})
    {
        std::string why;
        ASSERT_TRUE(ParseTableLine(line, options, why)) << line << ": " << why;
    }
    TablePeer peer(options);
    ASSERT_TRUE(peer.Start());
    TableClient person(peer.Port());
    ASSERT_TRUE(person.Connected());
    person.Write(kLoginLastCommand, {});
    person.Write(kLoginTakenCommand, {});
    EXPECT_EQ(person.Until(kAreaKindCommand), "03");
    person.Write(kAreaRequestCommand, {});
    for (int32_t id : {102, 103, 104})
        EXPECT_EQ(person.Until(kReadyCommand), IdHex(id) + " 01");
    person.Write(kStartCommand, {0x05, 0x01});
    const Frame deal = NextOf(person, kStartCommand);
    ASSERT_EQ(deal.body.size(), 2u + 1 + 13 + 4);
    std::vector<int> hand;
    for (int i = 0; i < 13; ++i)
        hand.push_back(deal.body[3 + i]);
    std::sort(hand.begin(), hand.end());
    const std::vector<int> dealtHand = hand;
    int32_t turn = BodyInt(deal, 16);
    EXPECT_TRUE(turn >= 101 && turn <= 104);
    EXPECT_EQ(turn == 101, hand.front() == 0) << "the lowest card leads";
    // A card the person does not hold (in turn or not): refused with a message, read below among
    // the others' plays.
    int notHeld = 0;
    while (std::count(hand.begin(), hand.end(), notHeld))
        ++notHeld;
    bool refusalAwaited = true;
    person.Write(21, {0x05, 0x01, 1, static_cast<uint8_t>(notHeld)});

    bool leading = true;
    bool over = false;
    for (int steps = 0; steps < 2000 && !over; ++steps)
    {
        if (turn == 101)
        {
            if (leading)
            {
                person.Write(21, {0x05, 0x01, 1, static_cast<uint8_t>(hand.front())});
                hand.erase(hand.begin());
            }
            else
                person.Write(49, {0x05, 0x01});
        }
        Frame frame;
        while (person.NextFrame(frame) && frame.command != 21 && frame.command != 49)
            if (frame.command == 54)
            {
                ASSERT_TRUE(refusalAwaited) << "the person's move was refused";
                refusalAwaited = false;
            }
        if (frame.command == 21)
        {
            const size_t n = frame.body[6];
            turn = BodyInt(frame, 7 + n);
            leading = false;
            over = turn == -1;
        }
        else
        {
            ASSERT_EQ(frame.body.size(), 11u);
            turn = BodyInt(frame, 6);
            leading = frame.body[10] != 0;
        }
    }
    ASSERT_TRUE(over);
    EXPECT_FALSE(refusalAwaited) << "the play out of turn was refused";
    EXPECT_EQ(NextOf(person, 50).body.size(), 2u);
    std::set<int> ranks;
    for (int seat = 0; seat < 4; ++seat)
    {
        const Frame result = NextOf(person, 51);
        ASSERT_EQ(result.body.size(), 2u + 4 + 1 + 4 + 4);
        EXPECT_EQ(BodyInt(result, 2), 101 + seat);
        ranks.insert(result.body[6]);
    }
    EXPECT_EQ(ranks, (std::set<int> {0, 1, 2, 3}));
    // The seat players were dealt the other 39 cards (what the peer sent them is all out once
    // the results have come).
    std::set<int> dealt(dealtHand.begin(), dealtHand.end());
    for (int seat = 1; seat < 4; ++seat)
    {
        const std::vector<Frame> sent = peer.SentTo(-seat);
        const auto start = std::find_if(sent.begin(), sent.end(), [](const Frame& f) { return f.command == kStartCommand; });
        ASSERT_NE(start, sent.end()) << "seat " << seat;
        for (int i = 0; i < 13; ++i)
            dealt.insert(start->body[3 + i]);
    }
    EXPECT_EQ(dealt.size(), 52u);
}

// The duel and rummy tables as the server plays them: the person owns the table and starts once
// the seat players are ready; a seat player of the test's own plays the person's part over the
// connection (its requests are a client's), and the game runs to the result (51) without a
// refused request, the peer's record holding the person's moves.
TEST(GamePeerTable, TheDuelAndRummyTablesPlayThePersonsGameToTheResult)
{
    struct Case
    {
        const char* game;
        int seats;
        int8_t kind;
    };
    for (const Case& c : {Case {"duel", 2, 21}, Case {"rummy", 4, 7}})
    {
        SCOPED_TRACE(c.game);
        TableOptions options;
        std::vector<std::string> lines = {"seats " + std::to_string(c.seats), "area 5 1", "kind " + std::to_string(c.kind), "start 30",
                                          std::string("seat-players ") + c.game, "seat-delay 0", std::string("server ") + c.game};
        for (int i = 0; i < c.seats; ++i)
            lines.push_back("player " + std::to_string(101 + i) + " P" + std::to_string(i) + " 1000");
        std::vector<std::string> refused;
        for (const std::string& line : lines)
        {
            std::string why;
            ASSERT_TRUE(ParseTableLine(line, options, why)) << line << ": " << why;
        }
        TablePeer peer(options);
        peer.SetLog([&refused](const std::string& line) {
            if (line.find("refused") != std::string::npos)
                refused.push_back(line);
        });
        ASSERT_TRUE(peer.Start());
        TableClient person(peer.Port());
        ASSERT_TRUE(person.Connected());
        person.Write(kLoginLastCommand, {});
        person.Write(kLoginTakenCommand, {});
        EXPECT_EQ(person.Until(kAreaKindCommand), Hex({static_cast<uint8_t>(c.kind)}));
        person.Write(kAreaRequestCommand, {});
        for (int i = 1; i < c.seats; ++i)
            EXPECT_EQ(person.Until(kReadyCommand), IdHex(101 + i) + " 01");
        std::unique_ptr<SeatPlayer> own = SeatPlayerFor(c.game)(5, 1, 101, 77);
        person.Write(kStartCommand, {0x05, 0x01});
        bool over = false;
        int moves = 0;
        Frame frame;
        for (int frames = 0; frames < 5000 && !over && person.NextFrame(frame); ++frames)
        {
            own->Receive(frame);
            over = frame.command == 51;
            if (over)
                break;
            for (const Frame& request : own->TakeRequests())
                if (request.command != kReadyCommand)
                {
                    person.Write(request.command, request.body);
                    ++moves;
                }
        }
        ASSERT_TRUE(over) << "the result came";
        EXPECT_GT(moves, 2);
        EXPECT_TRUE(refused.empty()) << refused.front();
        EXPECT_EQ(own->GamesEnded(), 1);
    }
}

// The dice table's pictures follow the client's display scale: the die frames 108 x 108 at
// scale 2 and 54 x 50 at scale 1 (six frames down), the symbols the squares' 96 or 48; the
// chips are one size.
TEST(GamePeerTable, TheDiceTablesPicturesComeInTheClientsScale)
{
    const auto size = [](const std::vector<uint8_t>& png) {
        // The header chunk: width and height after the signature, the length and the type.
        EXPECT_GE(png.size(), 24u);
        if (png.size() < 24)
            return std::pair<int, int> {0, 0};
        return std::pair<int, int> {BodyInt(Frame {0, png}, 16), BodyInt(Frame {0, png}, 20)};
    };
    EXPECT_EQ(size(HallIconPNG(kHallDiceIcon, 2)), (std::pair<int, int> {108, 6 * 108}));
    EXPECT_EQ(size(HallIconPNG(kHallDiceIcon, 1)), (std::pair<int, int> {54, 6 * 50}));
    EXPECT_EQ(size(HallIconPNG(kHallSymbolsIcon, 2)), (std::pair<int, int> {96, 6 * 96}));
    EXPECT_EQ(size(HallIconPNG(kHallSymbolsIcon, 1)), (std::pair<int, int> {48, 6 * 48}));
    EXPECT_EQ(size(HallIconPNG(kHallChipsIcon, 1)), size(HallIconPNG(kHallChipsIcon, 2)));
    EXPECT_TRUE(HallIconPNG(999, 1).empty());
    const std::vector<Frame> answer = HallIconAnswer({-80, {0x03, 0x6A}}, 1);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].body.size(), 4 + HallIconPNG(kHallDiceIcon, 1).size());
}

// The gem duel's strips: one frame per gem kind (or the cursor's two), one under another, of the
// size the icon's number names, whatever the client's scale; each answer fits the -80 frame.
TEST(GamePeerTable, TheGemDuelsStripsHoldAFrameAKindAtTheirSize)
{
    const auto size = [](const std::vector<uint8_t>& png) {
        EXPECT_GE(png.size(), 24u);
        if (png.size() < 24)
            return std::pair<int, int> {0, 0};
        return std::pair<int, int> {BodyInt(Frame {0, png}, 16), BodyInt(Frame {0, png}, 20)};
    };
    const std::tuple<int16_t, int, int> strips[] = {
        {kHallGemIcon, 24, kHallGemKinds}, {kHallSmallGemIcon, 16, kHallGemKinds}, {kHallLargeGemIcon, 72, kHallGemKinds},
        {kHallCursorIcon, 24, 2}, {kHallSmallCursorIcon, 16, 2}, {kHallLargeCursorIcon, 72, 2},
    };
    for (const auto& [icon, frame, frames] : strips)
    {
        SCOPED_TRACE(icon);
        EXPECT_EQ(HallGemFrameSize(icon), frame);
        for (int scale : {1, 2})
            EXPECT_EQ(size(HallIconPNG(icon, scale)), (std::pair<int, int> {frame, frames * frame}));
        const std::vector<Frame> answer = HallIconAnswer({-80, {static_cast<uint8_t>(icon >> 8), static_cast<uint8_t>(icon)}}, 2);
        ASSERT_EQ(answer.size(), 1u);
        EXPECT_EQ(answer[0].body.size(), 4 + HallIconPNG(icon, 2).size());
    }
    EXPECT_EQ(HallGemFrameSize(877), 0);
    EXPECT_TRUE(HallIconPNG(877, 2).empty());
}
