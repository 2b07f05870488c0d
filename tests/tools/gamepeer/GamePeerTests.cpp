// The local game-server peer against a bare socket client that writes and reads the bytes the
// tests spell out: the key exchange, scrambling with the chained key and one position per
// direction, the record, scripted steps and the fault steps.
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerTable.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace gamepeer;

namespace
{
typedef std::vector<uint8_t> Bytes;

// Default key bytes 5A 3C A7 chain to 5A, 5A^3C = 66, 66^A7 = C1.
const Bytes kChained = {0x5A, 0x66, 0xC1};

// A blocking client socket on the peer's port; every read has a bound.
class Client
{
public:
    explicit Client(uint16_t port)
    {
        m_Socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_Connected = connect(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~Client() { Close(); }
    bool Connected() const { return m_Connected; }
    int Socket() const { return m_Socket; }
    void Write(const Bytes& bytes) { ASSERT_EQ(send(m_Socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
    // Exactly n bytes, or what came before the end of the stream or the time-out.
    Bytes Read(size_t n)
    {
        Bytes got;
        while (got.size() < n)
        {
            pollfd entry {m_Socket, POLLIN, 0};
            if (poll(&entry, 1, 10000) <= 0)
                break;
            uint8_t chunk[4096];
            const ssize_t r = recv(m_Socket, chunk, std::min(sizeof(chunk), n - got.size()), 0);
            if (r <= 0)
                break;
            got.insert(got.end(), chunk, chunk + r);
        }
        return got;
    }
    // True when the peer has ended the stream (after any bytes still to read are read).
    bool AtEnd()
    {
        pollfd entry {m_Socket, POLLIN, 0};
        if (poll(&entry, 1, 10000) <= 0)
            return false;
        uint8_t byte;
        return recv(m_Socket, &byte, 1, 0) == 0;
    }
    void Close()
    {
        if (m_Socket >= 0)
            close(m_Socket);
        m_Socket = -1;
    }

private:
    int m_Socket = -1;
    bool m_Connected = false;
};

Bytes Xor(const Bytes& plain, const Bytes& key, size_t start)
{
    Bytes out;
    for (size_t i = 0; i < plain.size(); ++i)
        out.push_back(static_cast<uint8_t>(plain[i] ^ key[(start + i) % key.size()]));
    return out;
}

// A started peer and a client that has done the key exchange.
struct Keyed
{
    explicit Keyed(Options options = {}) : peer(std::move(options))
    {
        EXPECT_TRUE(peer.Start());
        client = std::make_unique<Client>(peer.Port());
        client->Write({0xE5, 0x00, 0x00});
    }
    Peer peer;
    std::unique_ptr<Client> client;
};
}

TEST(GamePeerCodec, ChainingXorsEveryReceivedByteUpToTheEntry)
{
    EXPECT_EQ(Scrambler::Chain({0x5A, 0x3C, 0xA7}), kChained);
    EXPECT_EQ(Scrambler::Chain({}), Bytes {});
    EXPECT_EQ(Scrambler::Chain({1, 2, 4, 8}), (Bytes {1, 3, 7, 15}));
}

// Writing with one scrambler and reading with another over the same key gives the frames back
// whatever pieces the bytes arrive in; each frame starts where the last one left the position.
TEST(GamePeerCodec, DecoderReadsFramesBackFromAnyPieces)
{
    const std::vector<Frame> frames = {{12, {}}, {-5, {1, 2, 3, 4, 5, 6, 7}}, {kKeyCommand, Bytes(300, 0xEE)}, {0, {0}}};
    for (size_t piece : {1, 2, 3, 5, 64, 100000})
    {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        Scrambler writer, reader;
        writer.SetKey(kChained);
        reader.SetKey(kChained);
        Bytes wire;
        for (const Frame& f : frames)
        {
            Bytes b = EncodeFrame(f, writer);
            wire.insert(wire.end(), b.begin(), b.end());
        }
        FrameDecoder decoder(reader);
        std::vector<Frame> got;
        for (size_t at = 0; at < wire.size(); at += piece)
        {
            decoder.Feed(wire.data() + at, std::min(piece, wire.size() - at));
            Frame f;
            while (decoder.Next(f))
                got.push_back(f);
        }
        EXPECT_EQ(got, frames);
        EXPECT_EQ(decoder.Pending(), 0u);
        EXPECT_EQ(reader.Index(), writer.Index());
    }
}

TEST(GamePeerCodec, BodyFieldsAreBigEndianAndTextsCounted)
{
    EXPECT_EQ(Body().Byte(200).Short(70000).Int(-2).String("hé").Take(),
              (Bytes {0xC8, 0x11, 0x70, 0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0x03, 'h', 0xC3, 0xA9}));
    Bytes parsed;
    EXPECT_TRUE(ParseHex("e5 00 0a", parsed));
    EXPECT_EQ(parsed, (Bytes {0xE5, 0x00, 0x0A}));
    EXPECT_EQ(Hex(parsed), "E5 00 0A");
    EXPECT_FALSE(ParseHex("E5 0", parsed));
    EXPECT_FALSE(ParseHex("G0", parsed));
}

TEST(GamePeer, PortZeroTakesAFreeLoopbackPort)
{
    Peer first({}), second({});
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(second.Start());
    EXPECT_NE(first.Port(), 0);
    EXPECT_NE(first.Port(), second.Port());
    Options same;
    same.port = first.Port();
    Peer taken(same);
    std::string error;
    EXPECT_FALSE(taken.Start(&error));
    EXPECT_NE(error.find("bind"), std::string::npos) << error;
}

// The key request is answered with the plain frame E5 00 04 03 5A 3C A7; then the game's frame
// 12 00 02 AB CD arrives XORed with key entries 0, 1, 2, 0, 1, the next one from entry 2, and
// the peer's own frame goes out from its send position 0.
TEST(GamePeer, KeyExchangeThenEachDirectionScramblesFromItsOwnPosition)
{
    Keyed k;
    EXPECT_EQ(k.client->Read(7), (Bytes {0xE5, 0x00, 0x04, 0x03, 0x5A, 0x3C, 0xA7}));
    k.client->Write(Xor({0x12, 0x00, 0x02, 0xAB, 0xCD}, kChained, 0));
    k.client->Write(Xor({0x13, 0x00, 0x00}, kChained, 2));
    ASSERT_TRUE(k.peer.WaitForFrames(3));
    k.peer.Send(7, {1, 2});
    EXPECT_EQ(k.client->Read(5), Xor({0x07, 0x00, 0x02, 0x01, 0x02}, kChained, 0));

    const Record record = k.peer.Snapshot();
    EXPECT_EQ(record.FramesOf(1), (std::vector<Frame> {{kKeyCommand, {}}, {0x12, {0xAB, 0xCD}}, {0x13, {}}}));
    EXPECT_EQ(record.keysSent, 1);
    EXPECT_EQ(record.raw.at(0).size(), 3u + 5u + 3u);
}

// Fault key frames: the count byte as chosen, the key bytes as given, and no scrambling after
// a count that installs no key; no key at all leaves the game's bytes unanswered.
TEST(GamePeer, KeyFaultsSendWhatTheyAreAskedAndScrambleNothing)
{
    const struct
    {
        const char* name;
        bool sendKey;
        int count;
        Bytes keyBytes;
        Bytes expected;   // what the client reads after its key request
    } cases[] = {
        {"count 0", true, 0, {}, {0xE5, 0x00, 0x01, 0x00}},
        {"negative count", true, -3, {1, 2, 3}, {0xE5, 0x00, 0x04, 0xFD, 1, 2, 3}},
        {"no key", false, 3, {1, 2, 3}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Options options;
        options.sendKey = c.sendKey;
        options.keyCount = c.count;
        options.keyBytes = c.keyBytes;
        Keyed k(options);
        ASSERT_TRUE(k.peer.WaitForFrames(1));
        k.peer.Send(9, {0x44});   // plain: no key was installed
        Bytes expected = c.expected;
        for (uint8_t b : Bytes {0x09, 0x00, 0x01, 0x44})
            expected.push_back(b);
        EXPECT_EQ(k.client->Read(expected.size()), expected);
        k.client->Write({0x20, 0x00, 0x01, 0x77});
        ASSERT_TRUE(k.peer.WaitForFrames(2));
        EXPECT_EQ(k.peer.Snapshot().frames.at(1).frame, (Frame {0x20, {0x77}}));
    }
}

// A key shorter than its count is padded with zero bytes, as the game reads missing bytes.
TEST(GamePeer, MissingKeyBytesCountAsZero)
{
    Options options;
    options.keyCount = 4;
    options.keyBytes = {0x11, 0x22};
    Keyed k(options);
    EXPECT_EQ(k.client->Read(6), (Bytes {0xE5, 0x00, 0x03, 0x04, 0x11, 0x22}));
    k.peer.Send(1, {0, 0, 0, 0, 0});
    const Bytes key = {0x11, 0x33, 0x33, 0x33};
    EXPECT_EQ(k.client->Read(8), Xor({1, 0, 5, 0, 0, 0, 0, 0}, key, 0));
}

TEST(GamePeer, RulesAnswerCommandsAndRunOnceAfterTheKey)
{
    Options options;
    options.rules.push_back({Rule::Trigger::kOnCommand, 0x30, 0, {Step::Send(0x31, {9})}});
    options.rules.push_back({Rule::Trigger::kAfterKey, 0, 20, {Step::Send(0x40, {})}});
    Keyed k(options);
    EXPECT_EQ(k.client->Read(7).size(), 7u);
    EXPECT_EQ(k.client->Read(3), Xor({0x40, 0, 0}, kChained, 0));
    k.client->Write(Xor({0x30, 0, 0}, kChained, 0));
    EXPECT_EQ(k.client->Read(4), Xor({0x31, 0, 1, 9}, kChained, 0));
    k.client->Write(Xor({0x30, 0, 0}, kChained, 0));
    EXPECT_EQ(k.client->Read(4), Xor({0x31, 0, 1, 9}, kChained, 1));
}

TEST(GamePeer, AnswerRulesReplyWithFramesComputedFromTheReceivedOne)
{
    Options options;
    Rule echo;
    echo.command = 0x30;
    echo.steps = {Step::Send(0x31, {9})};
    // Answers with the received body doubled; an empty body gets no answer.
    echo.answer = [](const Frame& frame) {
        std::vector<Frame> out;
        if (!frame.body.empty())
            out.push_back({0x32, {static_cast<uint8_t>(frame.body[0] * 2)}});
        return out;
    };
    options.rules.push_back(echo);
    Keyed k(options);
    EXPECT_EQ(k.client->Read(7).size(), 7u);
    k.client->Write(Xor({0x30, 0, 1, 21}, kChained, 0));
    EXPECT_EQ(k.client->Read(8), Xor({0x31, 0, 1, 9, 0x32, 0, 1, 42}, kChained, 0));
    k.client->Write(Xor({0x30, 0, 0}, kChained, 4));
    EXPECT_EQ(k.client->Read(4), Xor({0x31, 0, 1, 9}, kChained, 8));
}

// Close inside a header or a body, and a length beyond the bytes sent: the bytes up to the
// fault arrive, then the end of the stream.
TEST(GamePeer, FaultStepsEndTheStreamWhereTheySay)
{
    const Frame frame {0x22, {1, 2, 3, 4}};
    const Bytes whole = Xor({0x22, 0, 4, 1, 2, 3, 4}, kChained, 0);
    const struct
    {
        const char* name;
        Step step;
        Bytes expected;
    } cases[] = {
        {"inside the header", Step::CloseInside(frame, 2), Bytes(whole.begin(), whole.begin() + 2)},
        {"inside the body", Step::CloseInside(frame, 5), Bytes(whole.begin(), whole.begin() + 5)},
        {"length beyond", Step::LengthBeyond(frame, 10), Xor({0x22, 0, 14, 1, 2, 3, 4}, kChained, 0)},
        {"close", Step::Close(), {}},
        {"raw", Step::Raw({0xDE, 0xAD}), {0xDE, 0xAD}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Keyed k;
        EXPECT_EQ(k.client->Read(7).size(), 7u);
        k.peer.Run({c.step});
        EXPECT_EQ(k.client->Read(c.expected.size()), c.expected);
        if (c.step.kind != Step::Kind::kRaw)
        {
            EXPECT_TRUE(k.client->AtEnd());
            k.client->Close();
            ASSERT_TRUE(k.peer.WaitFor([](const Record& r) { return r.connectionsEnded == 1; }));
            EXPECT_EQ(k.peer.Snapshot().closedByPeer, 1);
        }
    }
}

TEST(GamePeer, MergedAndSplitWritesCarryTheSameBytes)
{
    const std::vector<Frame> frames = {{1, {1}}, {2, {}}, {3, {3, 3}}};
    Bytes expected;
    Scrambler s;
    s.SetKey(kChained);
    for (const Frame& f : frames)
    {
        Bytes b = EncodeFrame(f, s);
        expected.insert(expected.end(), b.begin(), b.end());
    }
    for (WriteMode mode : {WriteMode::kWhole, WriteMode::kMerged, WriteMode::kSplit})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        Keyed k;
        EXPECT_EQ(k.client->Read(7).size(), 7u);
        k.peer.Run({Step::Frames(frames, mode)});
        EXPECT_EQ(k.client->Read(expected.size()), expected);
    }
}

// Connections follow one another; each starts unkeyed with both positions at 0, and the
// record keeps which connection sent what and who closed it.
TEST(GamePeer, RecordsEveryConnectionInOrder)
{
    Peer peer({});
    ASSERT_TRUE(peer.Start());
    for (int connection = 1; connection <= 3; ++connection)
    {
        SCOPED_TRACE(connection);
        Client client(peer.Port());
        ASSERT_TRUE(client.Connected());
        client.Write({0xE5, 0x00, 0x00});
        EXPECT_EQ(client.Read(7).size(), 7u);
        client.Write(Xor({static_cast<uint8_t>(connection), 0, 1, 0x55}, kChained, 0));
        ASSERT_TRUE(peer.WaitForFrames(static_cast<size_t>(2 * connection)));
        client.Close();
        ASSERT_TRUE(peer.WaitFor([&](const Record& r) { return r.closedByGame == connection; }));
    }
    const Record record = peer.Snapshot();
    EXPECT_EQ(record.accepted, 3);
    EXPECT_EQ(record.keysSent, 3);
    for (int connection = 1; connection <= 3; ++connection)
        EXPECT_EQ(record.FramesOf(connection), (std::vector<Frame> {{kKeyCommand, {}}, {static_cast<int8_t>(connection), {0x55}}}));
}

// A game that closes in the middle of a frame is recorded as such; the partial frame is not.
TEST(GamePeer, AGameClosingInsideAFrameLeavesItUnrecorded)
{
    Keyed k;
    EXPECT_EQ(k.client->Read(7).size(), 7u);
    k.client->Write(Xor({0x10, 0x00, 0x05, 1, 2}, kChained, 0));
    k.client->Close();
    ASSERT_TRUE(k.peer.WaitFor([](const Record& r) { return r.closedByGame == 1; }));
    const Record record = k.peer.Snapshot();
    EXPECT_EQ(record.frames.size(), 1u);
    EXPECT_EQ(record.partialAtClose, 1);
}

// A second key goes out under the first, from the send position (1, after a 4-byte frame); the
// new key then holds both ways from the positions reached, taken modulo its length: sending from
// 7 % 2 = 1, receiving from 4 % 3 = 1 (the game's 4-byte frame), never reset to 0.
TEST(GamePeer, ALaterKeyGoesOutUnderTheCurrentOneAndKeepsBothPositions)
{
    Keyed k;
    ASSERT_EQ(k.client->Read(7).size(), 7u);
    k.client->Write(Xor({0x12, 0x00, 0x01, 0xAB}, kChained, 0));
    ASSERT_TRUE(k.peer.WaitForFrames(2));
    k.peer.Run({Step::Send(7, {9}), Step::Key(2, {0x11, 0x22})});
    EXPECT_EQ(k.client->Read(4), Xor({0x07, 0x00, 0x01, 0x09}, kChained, 0));
    EXPECT_EQ(k.client->Read(6), Xor({0xE5, 0x00, 0x03, 0x02, 0x11, 0x22}, kChained, 1));
    const Bytes second = {0x11, 0x33};
    k.peer.Send(8, {5, 6});
    EXPECT_EQ(k.client->Read(5), Xor({0x08, 0x00, 0x02, 0x05, 0x06}, second, 1));
    k.client->Write(Xor({0x13, 0x00, 0x01, 0x44}, second, 1));
    ASSERT_TRUE(k.peer.WaitForFrames(3));
    EXPECT_EQ(k.peer.Snapshot().frames.at(2).frame, (Frame {0x13, {0x44}}));
    EXPECT_EQ(k.peer.Snapshot().keysSent, 2);
}

// With keyFirst the key frame is there before the game has written a byte; the game's request
// still comes plain, and what follows it in the same write is read with the key.
TEST(GamePeer, TheKeyCanComeBeforeTheKeyRequest)
{
    Options options;
    options.keyFirst = true;
    Peer peer(options);
    ASSERT_TRUE(peer.Start());
    Client client(peer.Port());
    EXPECT_EQ(client.Read(7), (Bytes {0xE5, 0x00, 0x04, 0x03, 0x5A, 0x3C, 0xA7}));
    Bytes written = {0xE5, 0x00, 0x00};
    for (uint8_t b : Xor({0x12, 0x00, 0x01, 0xAB}, kChained, 0))
        written.push_back(b);
    client.Write(written);
    ASSERT_TRUE(peer.WaitForFrames(2));
    EXPECT_EQ(peer.Snapshot().FramesOf(1), (std::vector<Frame> {{kKeyCommand, {}}, {0x12, {0xAB}}}));
    peer.Send(7, {1});
    EXPECT_EQ(client.Read(4), Xor({0x07, 0x00, 0x01, 0x01}, kChained, 0));
}

// The table peer (the peer's own scenario and `-table`) plays the same key orders: with keyFirst
// each connection has the key before it has written a byte, its plain request is still read as
// one and what follows it uses the key; a rule's later key goes out under the first from the send
// position (1, after a 4-byte frame) and both directions go on from their positions (sending from
// 7 % 2 = 1, receiving from 4 % 3 = 1), never reset to 0.
TEST(GamePeer, TheTablePeerSendsItsKeyFirstAndALaterKeyKeepingBothPositions)
{
    TableOptions table;
    table.connection.keyFirst = true;
    Rule rule;
    rule.command = 0x12;
    rule.steps = {Step::Send(7, {9}), Step::Key(2, {0x11, 0x22}), Step::Send(8, {5, 6})};
    table.connection.rules.push_back(rule);
    TablePeer peer(table);
    ASSERT_TRUE(peer.Start());
    Client client(peer.Port());
    EXPECT_EQ(client.Read(7), (Bytes {0xE5, 0x00, 0x04, 0x03, 0x5A, 0x3C, 0xA7})) << "the key before the request";
    Bytes written = {0xE5, 0x00, 0x00};
    for (uint8_t b : Xor({0x12, 0x00, 0x01, 0xAB}, kChained, 0))
        written.push_back(b);
    client.Write(written);
    EXPECT_EQ(client.Read(4), Xor({0x07, 0x00, 0x01, 0x09}, kChained, 0));
    EXPECT_EQ(client.Read(6), Xor({0xE5, 0x00, 0x03, 0x02, 0x11, 0x22}, kChained, 1));
    const Bytes second = {0x11, 0x33};
    EXPECT_EQ(client.Read(5), Xor({0x08, 0x00, 0x02, 0x05, 0x06}, second, 1));
    client.Write(Xor({0x13, 0x00, 0x01, 0x44}, second, 1));
    ASSERT_TRUE(peer.WaitFor([](const Record& r) { return r.frames.size() >= 3; }));
    const Record record = peer.Snapshot();
    EXPECT_EQ(record.FramesOf(1), (std::vector<Frame> {{kKeyCommand, {}}, {0x12, {0xAB}}, {0x13, {0x44}}}));
    EXPECT_EQ(record.keysSent, 2);
}

// A stall sends the first bytes of a frame and then nothing more on the connection, while the
// peer goes on reading what the game sends.
TEST(GamePeer, AStallSendsPartOfAFrameAndThenNothing)
{
    Keyed k;
    ASSERT_EQ(k.client->Read(7).size(), 7u);
    k.peer.Run({Step::StallInside({0x44, {1, 2, 3}}, 2), Step::Send(9, {})});
    EXPECT_EQ(k.client->Read(2), Xor({0x44, 0x00}, kChained, 0));
    k.peer.Send(10, {});
    k.client->Write(Xor({0x12, 0x00, 0x00}, kChained, 0));
    ASSERT_TRUE(k.peer.WaitForFrames(2));
    EXPECT_EQ(k.peer.Snapshot().frames.at(1).frame, (Frame {0x12, {}}));
    uint8_t byte;
    EXPECT_LT(recv(k.client->Socket(), &byte, 1, MSG_DONTWAIT), 0) << "nothing after the stall";
}
