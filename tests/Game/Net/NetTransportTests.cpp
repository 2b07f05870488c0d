// The game's transport (NetTransport, C#) against the local game-server peer (tools/gamepeer,
// C++, in this process) on loopback: the key exchange and scrambling checked on the raw bytes
// the peer read, dispatch on the main thread (this test thread) one item per frame, the
// connection outcomes, bad input from the server, the departures (a usable key within the
// time-out, connections that own their threads, refused long bodies) and a stress run with
// reconnects. Nothing here sleeps: every wait is on the peer's record or the transport's queue.
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"
#include "tools/gamepeer/GamePeer.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <chrono>
#include <string>
#include <vector>

using namespace gamepeer;

namespace
{
typedef std::vector<uint8_t> Wire;
const Wire kChained = {0x5A, 0x66, 0xC1};   // the peer's default key bytes 5A 3C A7, chained
const int kShortTimeout = 3000;

MonoClass* Probe() { return ProbeClass("TransportProbe"); }

void Reset(int timeoutMs = kShortTimeout)
{
    CallStatic(Probe(), "Reset", {&timeoutMs});
}

void Connect(uint16_t port)
{
    int p = port;
    CallStatic(Probe(), "Connect", {&p});
}

void Send(int command, const Wire& body)
{
    CallStatic(Probe(), "Send", {&command, NewByteArray(body)});
}

std::string Text(MonoObject* value)
{
    if (!value)
        return "";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

std::string Pump() { return Text(CallStatic(Probe(), "Pump", {})); }
int Int(const char* name) { return UnboxInt(CallStatic(Probe(), name, {})); }
bool Bool(const char* name) { return *static_cast<bool*>(mono_object_unbox(CallStatic(Probe(), name, {}))); }
std::vector<std::string> Events() { return StringArray(CallStatic(Probe(), "Events", {})); }

bool WaitIncoming(int count, int milliseconds = 20000)
{
    MonoObject* result = CallStatic(Probe(), "WaitIncoming", {&count, &milliseconds});
    return *static_cast<bool*>(mono_object_unbox(result));
}

// Pumps until n items were dispatched (waiting on the queue for each); what they were.
std::vector<std::string> PumpItems(int n)
{
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i)
    {
        if (!WaitIncoming(1))
            break;
        got.push_back(Pump());
    }
    return got;
}

std::string MessageText(int command, const Wire& body)
{
    std::string hex = Hex(body);
    hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
    return "message " + std::to_string(static_cast<int8_t>(command)) + " " + hex;
}

Wire Xor(const Wire& plain, const Wire& key, size_t start)
{
    Wire out;
    for (size_t i = 0; i < plain.size(); ++i)
        out.push_back(static_cast<uint8_t>(plain[i] ^ key[(start + i) % key.size()]));
    return out;
}

// Each test gets a fresh transport and runtime state.
class NetTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        Reset();
    }
    void TearDown() override
    {
        CallStatic(Probe(), "Disconnect", {});
        CallStatic(Probe(), "RestoreLimits", {});
    }

    // A started peer and a connected transport that has dispatched "connected" and then a
    // first empty frame of command 127 from the peer, so the key is in (5 + 9 + 5 bytes).
    void ConnectTo(Peer& peer)
    {
        ASSERT_TRUE(peer.Start());
        Connect(peer.Port());
        ASSERT_TRUE(peer.WaitFor([](const Record& r) { return r.keysSent >= 1; }));
        peer.Send(127, {});
        ASSERT_EQ(PumpItems(2), (std::vector<std::string> {"connected", "message 127 "}));
    }
};
}

// E5 00 00 goes out first and plain although two requests were queued before Connect; those
// follow the key, in order, scrambled from key position 0 (entries 0, 1, 2, 0, 1 for a two-byte
// body), the next frame from position 2. The key frame never reaches the listener, and the
// peer's frame decodes from the receive position 0, untouched by the sending.
TEST_F(NetTransportTest, KeyRequestFirstThenEarlyRequestsInOrderScrambledWithTheChainedKey)
{
    Send(0x12, {0xAB, 0xCD});
    Send(0x13, {});
    Peer peer({});
    ASSERT_TRUE(peer.Start());
    Connect(peer.Port());
    ASSERT_TRUE(peer.WaitForFrames(3));
    const Record record = peer.Snapshot();
    Wire expected = {0xE5, 0x00, 0x00};
    for (uint8_t b : Xor({0x12, 0x00, 0x02, 0xAB, 0xCD}, kChained, 0))
        expected.push_back(b);
    for (uint8_t b : Xor({0x13, 0x00, 0x00}, kChained, 2))
        expected.push_back(b);
    EXPECT_EQ(Hex(record.raw.at(0)), Hex(expected));
    EXPECT_EQ(record.FramesOf(1), (std::vector<Frame> {{kKeyCommand, {}}, {0x12, {0xAB, 0xCD}}, {0x13, {}}}));

    peer.Send(0x21, {1, 2, 3, 4});
    EXPECT_EQ(PumpItems(2), (std::vector<std::string> {"connected", MessageText(0x21, {1, 2, 3, 4})}));
    EXPECT_EQ(Int("Incoming"), 0) << "the key frame is not queued";
}

// 5 for the key request and 5 + n per request; received frames count their length + 5.
TEST_F(NetTransportTest, ByteCountersGrowByFiveAndTheBodyLength)
{
    Peer peer({});
    ConnectTo(peer);
    EXPECT_EQ(Int("SentBytes"), 5);
    EXPECT_EQ(Int("ReceivedBytes"), 4 + 5 + 5);
    Send(1, {});
    Send(2, {9, 9, 9});
    ASSERT_TRUE(peer.WaitForFrames(3));
    EXPECT_EQ(Int("SentBytes"), 5 + 5 + 8);
}

// total = 5 (key request) + 9 (key frame) + 5 (the first frame) + (n + 5) for a frame of n bytes.
TEST_F(NetTransportTest, TrafficTextShowsKibibytesAndTenths)
{
    const struct
    {
        int total;
        const char* expected;
    } cases[] = {{2047, "1.10 KB"}, {1126, "1.1 KB"}, {1024, "1.0 KB"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.total);
        Reset();
        Peer peer({});
        ConnectTo(peer);
        peer.Send(3, Wire(static_cast<size_t>(c.total - 24), 0x41));
        ASSERT_EQ(PumpItems(1).size(), 1u);
        EXPECT_EQ(Int("SentBytes") + Int("ReceivedBytes"), c.total);
        EXPECT_EQ(Text(CallStatic(Probe(), "Traffic", {})), c.expected);
    }
}

// Two frames that arrive together are two items, one per frame; unknown commands and bodies
// holding invalid UTF-8 are messages like any; merged and split writes give the same messages.
TEST_F(NetTransportTest, OneMessagePerFrameWhateverPiecesTheBytesCameIn)
{
    const std::vector<Frame> frames = {{0x30, {1}}, {99, {}}, {-100, Body().String("\xC3\x28\xFF").Take()}, {0, Wire(700, 7)}};
    for (WriteMode mode : {WriteMode::kWhole, WriteMode::kMerged, WriteMode::kSplit})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        Reset();
        Peer peer({});
        ConnectTo(peer);
        peer.Run({Step::Frames(frames, mode)});
        ASSERT_TRUE(WaitIncoming(static_cast<int>(frames.size())));
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ(Pump(), MessageText(frames[i].command, frames[i].body));
            EXPECT_EQ(Int("Incoming"), static_cast<int>(frames.size() - i - 1));
        }
        EXPECT_EQ(Pump(), "");
    }
}

// The handler of the first of three messages disconnects: the queue is empty afterwards,
// the message was dispatched once, and the peer sees the socket close.
TEST_F(NetTransportTest, DisconnectInsideADispatchEmptiesTheQueue)
{
    Peer peer({});
    ConnectTo(peer);
    peer.Run({Step::Frames({{1, {1}}, {2, {2}}, {3, {3}}}, WriteMode::kMerged)});
    ASSERT_TRUE(WaitIncoming(3));
    CallStatic(Probe(), "DisconnectDuringNextMessage", {});
    EXPECT_EQ(Pump(), MessageText(1, {1}));
    EXPECT_EQ(Int("Incoming"), 0);
    EXPECT_EQ(Pump(), "");
    EXPECT_FALSE(Bool("IsConnected"));
    EXPECT_EQ(Events(), (std::vector<std::string> {"connected", "message 127 ", MessageText(1, {1})}));
    EXPECT_TRUE(peer.WaitFor([](const Record& r) { return r.closedByGame == 1; }));
}

// Connect while opening and while open does nothing: one connection, and the request sent
// afterwards goes out on it.
TEST_F(NetTransportTest, ConnectWhileOpeningOrOpenDoesNothing)
{
    Peer peer({});
    ASSERT_TRUE(peer.Start());
    Connect(peer.Port());
    Connect(peer.Port());
    EXPECT_TRUE(Bool("IsConnected"));
    ASSERT_TRUE(peer.WaitFor([](const Record& r) { return r.keysSent == 1; }));
    Connect(peer.Port());
    Send(5, {5});
    ASSERT_TRUE(peer.WaitForFrames(2));
    EXPECT_EQ(peer.Snapshot().accepted, 1);
    EXPECT_EQ(peer.Snapshot().FramesOf(1).back(), (Frame {5, {5}}));
}

// The game's own Disconnect tells the listener nothing: the peer sees the close, and after a
// new Connect the first item is "connected", no late outcome of the old connection.
TEST_F(NetTransportTest, TheGamesDisconnectCallsNoListener)
{
    Peer peer({});
    ConnectTo(peer);
    peer.Send(7, {});
    ASSERT_TRUE(WaitIncoming(1));
    CallStatic(Probe(), "Disconnect", {});
    EXPECT_EQ(Int("Incoming"), 0);
    ASSERT_TRUE(peer.WaitFor([](const Record& r) { return r.closedByGame == 1; }));
    Connect(peer.Port());
    EXPECT_EQ(PumpItems(1), std::vector<std::string> {"connected"});
    EXPECT_EQ(Events(), (std::vector<std::string> {"connected", "message 127 ", "connected"}));
}

// Nothing listens on the port: the timeout reports the failure once, 20000 ms after the
// attempt (the one test that waits the real time-out out), and a later Connect works.
TEST_F(NetTransportTest, ARefusedConnectionFailsFromTheTimeoutAfterTwentySeconds)
{
    Reset(20000);
    uint16_t closedPort;
    {
        Peer gone({});
        ASSERT_TRUE(gone.Start());
        closedPort = gone.Port();
    }
    const auto start = std::chrono::steady_clock::now();
    Connect(closedPort);
    EXPECT_FALSE(WaitIncoming(1, 19000)) << "nothing before the time-out";
    EXPECT_TRUE(Bool("IsConnected")) << "still opening";
    ASSERT_TRUE(WaitIncoming(1, 5000));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(elapsed, 20000);
    EXPECT_LT(elapsed, 22000);
    EXPECT_EQ(Pump(), "failed");
    Peer peer({});
    ConnectTo(peer);
    EXPECT_EQ(Events(), (std::vector<std::string> {"failed", "connected", "message 127 "}));
}

// The server closes: after 500 ms of the socket opening that is a lost connection, within
// them a failed connect; either way the transport connects again.
TEST_F(NetTransportTest, AServerCloseIsALossAfterHalfASecondAndAFailureBefore)
{
    const struct
    {
        const char* name;
        int closeAfter;
        const char* expected;
    } cases[] = {{"at once", 0, "failed"}, {"after 700 ms", 700, "lost"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        Options options;
        options.rules.push_back({Rule::Trigger::kAfterKey, 0, c.closeAfter, {Step::Close()}});
        Peer peer(options);
        ASSERT_TRUE(peer.Start());
        Connect(peer.Port());
        EXPECT_EQ(PumpItems(2), (std::vector<std::string> {"connected", c.expected}));
        EXPECT_FALSE(Bool("IsConnected"));
        Connect(peer.Port());
        EXPECT_EQ(PumpItems(1), std::vector<std::string> {"connected"});
        EXPECT_TRUE(peer.WaitFor([](const Record& r) { return r.accepted == 2 && r.keysSent == 2; }));
    }
}

// A close inside a header or a body, or after a length beyond the bytes sent: the whole frame
// before it arrives, the broken one is dropped with a log line, and the end is a loss.
TEST_F(NetTransportTest, AFrameCutShortIsDroppedWithALogLineAndTheEndIsALoss)
{
    const Frame broken {0x44, {1, 2, 3, 4, 5}};
    const struct
    {
        const char* name;
        Step step;
    } cases[] = {
        {"inside the header", Step::CloseInside(broken, 2)},
        {"inside the body", Step::CloseInside(broken, 6)},
        {"length beyond the bytes sent", Step::LengthBeyond(broken, 100)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        Options options;
        options.rules.push_back({Rule::Trigger::kAfterKey, 0, 600, {Step::Send(0x43, {7}), c.step}});
        Peer peer(options);
        LogCapture log;
        ConnectTo(peer);
        EXPECT_EQ(PumpItems(2), (std::vector<std::string> {MessageText(0x43, {7}), "lost"}));
        EXPECT_EQ(log.CountContaining("was dropped"), 1u);
    }
}

// No key within the time-out, or a key frame whose count installs no key: the transport
// closes and reports a failed connect (count 0 and below at once), and the request queued
// meanwhile never goes out.
TEST_F(NetTransportTest, NoUsableKeyClosesAndReportsAFailedConnect)
{
    const struct
    {
        const char* name;
        bool sendKey;
        int count;
        int timeout;
    } cases[] = {
        {"no key", false, 3, 400},
        {"count 0", true, 0, 20000},
        {"count -3", true, -3, 20000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset(c.timeout);
        Options options;
        options.sendKey = c.sendKey;
        options.keyCount = c.count;
        Peer peer(options);
        ASSERT_TRUE(peer.Start());
        Send(8, {8});
        const auto start = std::chrono::steady_clock::now();
        Connect(peer.Port());
        EXPECT_EQ(PumpItems(2), (std::vector<std::string> {"connected", "failed"}));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_FALSE(Bool("IsConnected"));
        ASSERT_TRUE(peer.WaitFor([](const Record& r) { return r.connectionsEnded == 1; }));
        EXPECT_EQ(peer.Snapshot().frames.size(), 1u) << "only the key request went out";
        EXPECT_EQ(Int("Queued"), 1);
    }
}

// A later key frame with count 0 or below on a keyed connection ends it as lost (it was open
// and keyed), with an error line; before, it was reported as a failed connect.
TEST_F(NetTransportTest, ALaterKeyWithoutAKeyEndsAKeyedConnectionAsLost)
{
    for (int8_t count : {0, -3})
    {
        SCOPED_TRACE(count);
        Reset();
        Peer peer({});
        LogCapture log;
        ConnectTo(peer);
        peer.Run({Step::Key(count, {1, 2, 3})});
        EXPECT_EQ(PumpItems(1), std::vector<std::string> {"lost"});
        EXPECT_FALSE(Bool("IsConnected"));
        EXPECT_EQ(log.CountContaining("sent a key of count"), 1u);
        EXPECT_TRUE(peer.WaitFor([](const Record& r) { return r.closedByGame == 1; }));
    }
}

// A later key under the current one: the game reads it scrambled like any frame, then both
// directions go on with the new key from the positions they had reached (modulo its length),
// as the peer does. Receiving: 3 + 4 + 6 bytes under the first key end at 13 % 3 = 1, which
// the two-entry key takes as 1 % 2 = 1; sending: the 4-byte request before it ends at 1, so the
// next request starts at entry 1 of the new key (0 after a reset) and the one after at 0.
TEST_F(NetTransportTest, ALaterKeyReplacesTheKeyAndBothPositionsCarryOn)
{
    Peer peer({});
    ConnectTo(peer);
    Send(0x50, {1});
    ASSERT_TRUE(peer.WaitForFrames(2));
    peer.Run({Step::Send(0x41, {1}), Step::Key(2, {0x11, 0x22}), Step::Send(0x42, {2, 3})});
    EXPECT_EQ(PumpItems(2), (std::vector<std::string> {MessageText(0x41, {1}), MessageText(0x42, {2, 3})}));
    Send(0x51, {4, 5});
    Send(0x52, {6});
    ASSERT_TRUE(peer.WaitForFrames(4));
    const Record record = peer.Snapshot();
    EXPECT_EQ(record.FramesOf(1).at(2), (Frame {0x51, {4, 5}}));
    EXPECT_EQ(record.FramesOf(1).at(3), (Frame {0x52, {6}}));
    const Wire second = {0x11, 0x33};
    Wire tail(record.raw.at(0).end() - 9, record.raw.at(0).end());
    Wire expected = Xor({0x51, 0x00, 0x02, 0x04, 0x05}, second, 1);
    for (uint8_t b : Xor({0x52, 0x00, 0x01, 0x06}, second, 0))
        expected.push_back(b);
    EXPECT_EQ(Hex(tail), Hex(expected));
    EXPECT_TRUE(Bool("IsConnected"));
}

// The server may send its key before it has read the game's key request: the request still goes
// out plain, the requests queued before it follow scrambled, and messages arrive as usual.
TEST_F(NetTransportTest, AKeyBeforeTheKeyRequestWorksLikeOneAfterIt)
{
    Send(0x12, {0xAB});
    Options options;
    options.keyFirst = true;
    Peer peer(options);
    ASSERT_TRUE(peer.Start());
    Connect(peer.Port());
    ASSERT_TRUE(peer.WaitForFrames(2));
    EXPECT_EQ(peer.Snapshot().FramesOf(1), (std::vector<Frame> {{kKeyCommand, {}}, {0x12, {0xAB}}}));
    const Wire raw = peer.Snapshot().raw.at(0);
    ASSERT_GE(raw.size(), 3u);
    EXPECT_EQ(Hex(Wire(raw.begin(), raw.begin() + 3)), "E5 00 00");
    peer.Send(0x21, {1, 2});
    EXPECT_EQ(PumpItems(2), (std::vector<std::string> {"connected", MessageText(0x21, {1, 2})}));
}

// A server that sends faster than the game takes in (one message a frame) fills the incoming
// queue to its bound, by count or by bytes: the connection ends as lost with an error line, the
// waiting messages are dropped so that the outcome comes at once, and nothing of the flood is
// dispatched after it. Up to the bound everything is dispatched.
TEST_F(NetTransportTest, AFloodOverTheIncomingBoundEndsTheConnectionAsLost)
{
    const struct
    {
        const char* name;
        int maxMessages, maxBytes;
        int frames;
        size_t body;
        bool lost;
    } cases[] = {
        {"count: at the bound", 40, 1 << 24, 40, 10, false},
        {"count: one over", 40, 1 << 24, 41, 10, true},
        {"bytes: at the bound", 1000, 3 * (64 + 3000), 3, 3000, false},
        {"bytes: one over", 1000, 3 * (64 + 3000), 4, 3000, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        int stallMs = 20000, maxMessages = c.maxMessages, maxBytes = c.maxBytes;
        CallStatic(Probe(), "SetLimits", {&stallMs, &maxMessages, &maxBytes});
        Peer peer({});
        ConnectTo(peer);
        LogCapture log;
        std::vector<Frame> flood;
        for (int i = 0; i < c.frames; ++i)
            flood.push_back({0x60, Wire(c.body, static_cast<uint8_t>(i))});
        peer.Run({Step::Frames(flood, WriteMode::kMerged)});
        if (c.lost)
        {
            ASSERT_TRUE(peer.WaitFor([](const Record& r) { return r.closedByGame == 1; }));
            EXPECT_EQ(Int("Incoming"), 1);
            EXPECT_EQ(Pump(), "lost");
            EXPECT_EQ(log.CountContaining("more than the game can take in"), 1u);
            EXPECT_FALSE(Bool("IsConnected"));
        }
        else
        {
            ASSERT_TRUE(WaitIncoming(c.frames));
            for (int i = 0; i < c.frames; ++i)
                EXPECT_EQ(Pump(), MessageText(0x60, Wire(c.body, static_cast<uint8_t>(i))));
            EXPECT_EQ(Int("Incoming"), 0);
            EXPECT_TRUE(Bool("IsConnected"));
            EXPECT_EQ(log.CountContaining("more than the game can take in"), 0u);
        }
    }
}

// A server that stalls inside a frame (its header begun, or its body) ends the connection as
// lost once no byte has come for the stall limit, with an error line; a server that is silent
// between frames for longer than that (the 600 ms before the rule's steps) is not stalled.
TEST_F(NetTransportTest, AStallInsideAFrameEndsTheConnectionAsLost)
{
    const Frame stalled {0x44, {1, 2, 3, 4, 5}};
    const struct
    {
        const char* name;
        size_t keep;
    } cases[] = {{"inside the header", 2}, {"inside the body", 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        int stallMs = 300, maxMessages = 8192, maxBytes = 1 << 24;
        CallStatic(Probe(), "SetLimits", {&stallMs, &maxMessages, &maxBytes});
        Options options;
        options.rules.push_back({Rule::Trigger::kAfterKey, 0, 900, {Step::Send(0x43, {7}), Step::StallInside(stalled, c.keep)}});
        Peer peer(options);
        LogCapture log;
        ConnectTo(peer);
        EXPECT_EQ(PumpItems(2), (std::vector<std::string> {MessageText(0x43, {7}), "lost"}));
        EXPECT_EQ(log.CountContaining("stalled inside a frame"), 1u);
        EXPECT_FALSE(Bool("IsConnected"));
        EXPECT_TRUE(peer.WaitFor([](const Record& r) { return r.closedByGame == 1; }));
    }
}

// Quick reconnects: each connection's requests decode on the peer with that connection's own
// key positions (two send loops sharing an index would corrupt them), and no loop of an old
// connection reports or closes anything on a new one.
TEST_F(NetTransportTest, EachConnectionOwnsItsThreadsAcrossQuickReconnects)
{
    Peer peer({});
    ASSERT_TRUE(peer.Start());
    for (int round = 1; round <= 5; ++round)
    {
        SCOPED_TRACE(round);
        Connect(peer.Port());
        ASSERT_TRUE(peer.WaitFor([&](const Record& r) { return r.keysSent == round; }));
        for (int i = 0; i < 3; ++i)
            Send(0x50 + i, {static_cast<uint8_t>(round), static_cast<uint8_t>(i)});
        ASSERT_TRUE(peer.WaitFor([&](const Record& r) { return r.FramesOf(round).size() == 4; }));
        EXPECT_EQ(peer.Snapshot().FramesOf(round),
                  (std::vector<Frame> {{kKeyCommand, {}},
                                       {0x50, {static_cast<uint8_t>(round), 0}},
                                       {0x51, {static_cast<uint8_t>(round), 1}},
                                       {0x52, {static_cast<uint8_t>(round), 2}}}));
        CallStatic(Probe(), "Disconnect", {});
    }
    Connect(peer.Port());
    EXPECT_EQ(PumpItems(1), std::vector<std::string> {"connected"});
    EXPECT_EQ(Events(), std::vector<std::string> {"connected"}) << "nothing of the old connections";
}

// A body a frame cannot declare is refused with an error line; 65535 bytes go out whole.
TEST_F(NetTransportTest, ABodyOverTheFrameLimitIsRefused)
{
    Peer peer({});
    ConnectTo(peer);
    LogCapture log;
    Send(9, Wire(65536, 1));
    EXPECT_EQ(Int("Queued"), 0);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Entries()[0].type, kLogTypeError);
    EXPECT_TRUE(log.Contains("65536"));
    Send(10, Wire(65535, 2));
    ASSERT_TRUE(peer.WaitForFrames(2));
    EXPECT_EQ(peer.Snapshot().frames.back().frame, (Frame {10, Wire(65535, 2)}));
}

// RequestBase: the command byte first, then the fields as the request wrote them.
TEST(NetRequestBase, WritesLowBitsBigEndian)
{
    EnsureGameTestRuntime();
    const struct
    {
        const char* name;
        int command, kind, value;
        std::vector<int8_t> expected;
    } cases[] = {
        {"no fields", 7, 0, 0, {7}},
        {"key request command", -27, 0, 0, {-27}},
        {"WriteByte(200)", 1, 1, 200, {1, -56}},
        {"WriteShort(70000)", 1, 2, 70000, {1, 0x11, 0x70}},
        {"WriteInt(-2)", 1, 3, -2, {1, -1, -1, -1, -2}},
        {"BeginWithTwoBytes", 3, 4, 0x0201, {3, 1, 2}},
        {"WriteBool", 1, 5, 1, {1, 1}},
        {"WriteString", 1, 6, 2, {1, 0, 2, 'a', 'a'}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        int command = c.command, kind = c.kind, value = c.value;
        EXPECT_EQ(SByteArray(CallStatic(Probe(), "Request", {&command, &kind, &value})), c.expected);
    }
}

// Requests are queued while the peer streams frames, over five connections; two of them are
// ended by the game in the middle of both streams. The peer sees every request once, intact
// and in order across the connections (those a closed connection did not write go out on the
// next), and the game sees each connection's frames intact and in order up to its end.
TEST_F(NetTransportTest, StressRequestsAndStreamedFramesAcrossReconnects)
{
    const int kRounds = 4, kPerRound = 40;
    auto requestBody = [](int seq) {
        Wire body = Body().Int(seq).Take();
        for (int j = 0; j < 16; ++j)
            body.push_back(static_cast<uint8_t>(seq * 7 + j));
        return body;
    };
    auto streamed = [](int round, int i) {
        Wire body = {static_cast<uint8_t>(round), static_cast<uint8_t>(i)};
        for (int j = 0; j < 3 * i; ++j)
            body.push_back(static_cast<uint8_t>(round + i + j));
        return Frame {0x61, body};
    };
    Peer peer({});
    ASSERT_TRUE(peer.Start());
    int seq = 0;
    for (int round = 1; round <= kRounds; ++round)
    {
        SCOPED_TRACE(round);
        Connect(peer.Port());
        ASSERT_TRUE(peer.WaitFor([&](const Record& r) { return r.keysSent == round; }));
        std::vector<Frame> frames;
        for (int i = 0; i < kPerRound; ++i)
            frames.push_back(streamed(round, i));
        peer.Run({Step::Frames(frames, round % 2 ? WriteMode::kMerged : WriteMode::kWhole)});
        for (int i = 0; i < kPerRound; ++i)
        {
            Send(0x60, requestBody(seq));
            ++seq;
        }
        const bool endEarly = round % 2 == 0;
        const std::vector<std::string> got = PumpItems(endEarly ? 6 : kPerRound + 1);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0], "connected");
        for (size_t i = 1; i < got.size(); ++i)
            EXPECT_EQ(got[i], MessageText(0x61, frames[i - 1].body)) << i;
        CallStatic(Probe(), "Disconnect", {});
    }
    Connect(peer.Port());
    const int total = seq;
    ASSERT_TRUE(peer.WaitFor([&](const Record& r) {
        int requests = 0;
        for (const auto& f : r.frames)
            requests += f.frame.command == 0x60;
        return requests == total;
    }));
    std::vector<Wire> bodies;
    for (const auto& f : peer.Snapshot().frames)
    {
        if (f.frame.command == kKeyCommand)
            continue;
        EXPECT_EQ(f.frame.command, 0x60);
        bodies.push_back(f.frame.body);
    }
    ASSERT_EQ(bodies.size(), static_cast<size_t>(total));
    for (int i = 0; i < total; ++i)
        EXPECT_EQ(Hex(bodies[i]), Hex(requestBody(i))) << i;
}
