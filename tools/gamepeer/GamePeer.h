#pragma once
// The local game-server peer: the server's side of the game's TCP protocol, for tests only. It
// listens on 127.0.0.1 (never another address), serves one connection at a time on one thread of
// its own, answers the game's plain key request (E5 00 00) with a plain key frame, and from then
// on scrambles what it sends and unscrambles what it reads with the chained key, each direction
// with its own key position. Every frame the game sends is recorded in order, with the raw bytes
// of each connection. It sends frames when a test asks, from a script (on a received command or
// after a delay from the key), and can break the protocol on purpose (the fault steps below).
//
// Written from the wire format alone, apart from the game's own transport, so that a misreading
// of the format does not hide on both sides.
//
// Thread: every socket operation runs on the peer's thread; the public calls post work to it or
// read the record under its lock, so they may be called from any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gamepeer
{
// The key request's command, and the command of the key frame that answers it.
constexpr int8_t kKeyCommand = -27;
// A frame: command (1 byte) | body length (2 bytes, big-endian) | body.
constexpr size_t kHeaderSize = 3;
constexpr size_t kMaxBody = 65535;

// One frame as the game and the peer mean it, unscrambled.
struct Frame
{
    int8_t command = 0;
    std::vector<uint8_t> body;

    bool operator==(const Frame&) const = default;
};

// Builds a body field by field as the game's byte reader reads it: big-endian numbers, texts as
// a 16-bit byte count and their bytes.
class Body
{
public:
    Body& Byte(int value);
    Body& Short(int value);
    Body& Int(int32_t value);
    // The text's bytes as given (UTF-8 or not: invalid UTF-8 is a fault case).
    Body& String(const std::string& bytes);
    Body& Bytes(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> Take() const { return m_Bytes; }
    operator std::vector<uint8_t>() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// One direction's scrambling: the chained key and this direction's position in it. With no key
// (empty) bytes pass unchanged.
class Scrambler
{
public:
    // The key as the game installs it from the key frame's bytes: entry i is the XOR of the
    // received bytes 0..i.
    static std::vector<uint8_t> Chain(const std::vector<uint8_t>& received);

    // A new key replaces the old one and the position stays where it was (taken modulo the new
    // key's length at its next use), as the game keeps its positions for a later key frame; a
    // new connection starts from a fresh scrambler at position 0.
    void SetKey(std::vector<uint8_t> chainedKey) { m_Key = std::move(chainedKey); }
    bool Keyed() const { return !m_Key.empty(); }
    size_t Index() const { return m_Index; }
    // XOR with the entry at the current position, which then moves on (wrapping at the end).
    uint8_t Apply(uint8_t byte);
    // The entry `ahead` positions further on, without moving (to look at a header first).
    uint8_t Peek(uint8_t byte, size_t ahead) const;

private:
    std::vector<uint8_t> m_Key;
    size_t m_Index = 0;
};

// The frame's bytes on the wire, each one put through the scrambler (when it holds a key).
// The declared length may differ from the body's (the length-beyond fault); it is cut to 16
// bits as the field holds it.
std::vector<uint8_t> EncodeFrame(const Frame& frame, Scrambler& scrambler, size_t declaredLength);
inline std::vector<uint8_t> EncodeFrame(const Frame& frame, Scrambler& scrambler)
{
    return EncodeFrame(frame, scrambler, frame.body.size());
}

// Reads frames out of a byte stream as it arrives in pieces, unscrambling each byte once its
// whole frame has arrived (so that a key installed between two frames applies from the next).
class FrameDecoder
{
public:
    explicit FrameDecoder(Scrambler& scrambler) : m_Scrambler(scrambler) {}
    void Feed(const uint8_t* bytes, size_t count) { m_Pending.insert(m_Pending.end(), bytes, bytes + count); }
    // The next complete frame, false when it has not all arrived.
    bool Next(Frame& frame);
    // Bytes received and not yet part of a whole frame.
    size_t Pending() const { return m_Pending.size() - m_Start; }
    void Reset();

private:
    Scrambler& m_Scrambler;
    std::vector<uint8_t> m_Pending;
    size_t m_Start = 0;
};

// How a step's frames are written to the socket.
enum class WriteMode
{
    kWhole,    // one write per frame
    kMerged,   // every frame of the step in one write
    kSplit,    // one write per byte, each after the last has left (the reader sees pieces)
};

// One thing the peer does on the wire.
struct Step
{
    enum class Kind
    {
        kFrames,         // frames, written as `mode` says
        kRaw,            // raw bytes, not scrambled
        kCloseInside,    // the first `keep` bytes of the frame (scrambled), then close
        kLengthBeyond,   // the header declares the body plus `extra` bytes, the body, then close
        kClose,          // close the connection
        kKey,            // a key frame (count byte, key bytes) under the current key; a count
                         // above 0 then sets the chained key for both directions from their
                         // current positions. The receive side switches when the frame is sent:
                         // a test sends it while the game is not sending.
        kStallInside,    // the first `keep` bytes of the frame (scrambled), then nothing more is
                         // sent on this connection (the peer goes on reading)
    };
    Kind kind = Kind::kFrames;
    std::vector<Frame> frames;
    WriteMode mode = WriteMode::kWhole;
    std::vector<uint8_t> raw;
    size_t keep = 0;
    size_t extra = 0;

    static Step Frames(std::vector<Frame> frames, WriteMode mode = WriteMode::kWhole);
    static Step Send(int8_t command, std::vector<uint8_t> body = {});
    static Step Raw(std::vector<uint8_t> bytes);
    static Step CloseInside(Frame frame, size_t keep);
    static Step LengthBeyond(Frame frame, size_t extra);
    static Step Close();
    // The key frame's count byte (signed, as on the wire) and its key bytes; fewer bytes than
    // the count are padded with zeros in the key installed, as the game reads them.
    static Step Key(int8_t count, std::vector<uint8_t> keyBytes);
    static Step StallInside(Frame frame, size_t keep);
};

// Steps run on each connection: on every frame received with a command, or once after a delay
// counted from the key frame (from the key request when no key is sent). On the table peer an
// on-command rule with a delay runs that long after its frame (the single peer runs it at once).
struct Rule
{
    enum class Trigger { kOnCommand, kAfterKey };
    Trigger trigger = Trigger::kOnCommand;
    int8_t command = 0;
    int delayMilliseconds = 0;
    std::vector<Step> steps;
    // On-command rules only: frames computed from the received frame (a server with state of
    // its own, such as the farm's), sent after `steps`; none when it gives none.
    std::function<std::vector<Frame>(const Frame&)> answer;
    // With matchBody, an on-command rule runs only on a frame whose body is exactly this.
    bool matchBody = false;
    std::vector<uint8_t> body;
};

struct Options
{
    // 0: any free port (Port() says which).
    uint16_t port = 0;
    // Answer the key request at all (false: the no-key fault).
    bool sendKey = true;
    // The key frame's body: the count byte (signed, as on the wire; 0 or negative are fault
    // cases), then the key bytes. Fewer bytes than the count: the game reads the missing ones as 0.
    int8_t keyCount = 3;
    std::vector<uint8_t> keyBytes = {0x5A, 0x3C, 0xA7};
    // Send the key frame as soon as the connection is accepted, before the game's key request
    // has been read (which still arrives plain and is recorded as the first frame). Both the
    // single peer and the table peer (each connection) play it.
    bool keyFirst = false;
    std::vector<Rule> rules;
};

// What the peer has seen, in order.
struct Record
{
    struct Received
    {
        int connection = 0;   // 1 for the first connection accepted, and so on
        Frame frame;
    };
    std::vector<Received> frames;
    // Per connection (index connection - 1): every byte read, as it arrived (scrambled).
    std::vector<std::vector<uint8_t>> raw;
    int accepted = 0;
    // Connections the game closed (end of stream or a reset), and those the peer closed.
    int closedByGame = 0;
    int closedByPeer = 0;
    // Key frames that went out (the first of each connection, and later ones of Step::Key).
    int keysSent = 0;
    // Connections the game closed in the middle of a frame (bytes left over at its close).
    int partialAtClose = 0;
    // Connections whose socket the peer has closed for good (either side ended it).
    int connectionsEnded = 0;

    // The frames of one connection, in order.
    std::vector<Frame> FramesOf(int connection) const;
};

class Peer
{
public:
    explicit Peer(Options options);
    ~Peer();   // Stop()
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Binds 127.0.0.1:port and starts the thread; false (with the reason in error) when the
    // socket cannot be had.
    bool Start(std::string* error = nullptr);
    uint16_t Port() const { return m_Port; }
    // Closes the connection and the listening socket and ends the thread; safe to call twice.
    void Stop();

    // Runs the steps on the current connection (the next one accepted when none is open).
    void Run(std::vector<Step> steps);
    void Send(int8_t command, std::vector<uint8_t> body = {}) { Run({Step::Send(command, std::move(body))}); }
    void CloseConnection() { Run({Step::Close()}); }

    Record Snapshot() const;
    // Waits until the record satisfies the condition; false after the time-out.
    bool WaitFor(const std::function<bool(const Record&)>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    bool WaitForFrames(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

    // Called on the peer's thread for every event worth a line (the program prints them).
    void SetLog(std::function<void(const std::string&)> log) { m_Log = std::move(log); }

private:
    struct Connection;
    void Serve();
    void Accept();
    void ReadFromGame();
    void OnFrame(const Frame& frame);
    // Writes the key frame (under the current send key, none for the first) and installs the
    // key it holds for both directions; false when the write failed.
    bool SendKey(int8_t count, const std::vector<uint8_t>& keyBytes, bool first);
    void RunSteps(const std::vector<Step>& steps);
    bool Write(const std::vector<uint8_t>& bytes, bool split);
    void CloseCurrent(bool byGame);
    void Wake();
    void Note(const std::string& line);

    Options m_Options;
    uint16_t m_Port = 0;
    int m_Listener = -1;
    int m_Wake = -1;   // eventfd: posted work or a stop
    int m_Socket = -1; // the current connection, -1 for none
    int m_ConnectionNumber = 0;
    Scrambler m_SendScrambler;
    Scrambler m_ReceiveScrambler;
    FrameDecoder m_Decoder{m_ReceiveScrambler};
    bool m_KeyAnswered = false;   // the key request has come (and was answered, if the key is sent)
    bool m_KeySentFirst = false;  // keyFirst: the key went out on accept; the receive key waits for the request
    std::vector<uint8_t> m_PendingReceiveKey;
    bool m_Stalled = false;       // a stall step ran: nothing more is sent on this connection
    bool m_Closing = false;       // half-closed by the peer, waiting for the game's close
    std::chrono::steady_clock::time_point m_CloseDeadline;
    std::chrono::steady_clock::time_point m_KeyTime;
    std::vector<bool> m_TimedRulesDone;
    std::function<void(const std::string&)> m_Log;

    mutable std::mutex m_Lock;   // guards m_Record, m_Posted, m_Stop
    mutable std::condition_variable m_Changed;
    Record m_Record;
    std::vector<std::vector<Step>> m_Posted;
    bool m_Stop = false;
    std::thread m_Thread;
};

// "E5 00 03 ..." (upper-case hex, space-separated).
std::string Hex(const std::vector<uint8_t>& bytes);
// The inverse, spaces optional; false on an odd count or a non-hex character.
bool ParseHex(const std::string& text, std::vector<uint8_t>& bytes);

// The listening end both peers serve from: a socket bound to 127.0.0.1 (port 0 takes any free
// one), listening with the backlog, and the eventfd that wakes the serving thread. On success
// `port` holds the bound port; on failure nothing stays open and `error` says why.
struct Listener
{
    int socket = -1;
    int wake = -1;
    uint16_t port = 0;
};
bool OpenLoopbackListener(uint16_t port, int backlog, Listener& listener, std::string* error);
}
