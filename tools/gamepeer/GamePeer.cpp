/*
 * Plays the server end of a framed, XOR-scrambled TCP protocol on loopback, for one game
 * connection at a time, and records what arrives. Start opens the listener and runs Serve on its
 * own thread; other threads reach it through m_Lock and the eventfd behind Wake. Bytes go from
 * ReadFromGame through the decoder to OnFrame, which answers the key request and afterwards runs
 * the matching rules as steps. The record, the posted steps and the stop flag are guarded by
 * m_Lock, while the socket, the scramblers and the decoder belong to the serving thread until Stop
 * has joined it.
 */
#include "tools/gamepeer/GamePeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace gamepeer
{
namespace
{
// How long a connection the peer has half-closed waits for the game to close its side before
// the peer closes it anyway (closing with unread bytes would reset the connection and could
// throw away what the peer sent last).
const auto kLingerAfterClose = std::chrono::seconds(5);
// A split write waits for each byte to leave the socket's queue, at most this often.
const int kSplitWaitPolls = 2000;

// Reads errno when called, so call it directly after the failing call, before a close can
// overwrite the value.
std::string ErrorText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}
}

// ---------------------------------------------------------------------------------------------
// Body, scrambling, frames

Body& Body::Byte(int value)
{
    m_Bytes.push_back(static_cast<uint8_t>(value));
    return *this;
}

// High byte first, low 16 bits only: 300 is 0x012C and goes out as 01 2C.
Body& Body::Short(int value)
{
    m_Bytes.push_back(static_cast<uint8_t>(value >> 8));
    m_Bytes.push_back(static_cast<uint8_t>(value));
    return *this;
}

Body& Body::Int(int32_t value)
{
    // Shifting the unsigned bits gives a negative value its two's complement bytes, high byte
    // first: -2 becomes FF FF FF FE.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        m_Bytes.push_back(static_cast<uint8_t>(bits >> shift));
    return *this;
}

Body& Body::String(const std::string& bytes)
{
    // Keep the text to 65535 bytes, as the length prefix has just two.
    Short(static_cast<int>(bytes.size()));
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

Body& Body::Bytes(const std::vector<uint8_t>& bytes)
{
    m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// Turns the key bytes as sent into the working key: each byte is XORed with the already chained
// byte before it, so the loop must run upwards. 01 02 03 gives 01, then 02 ^ 01 = 03, then 03 ^ 03
// = 00.
std::vector<uint8_t> Scrambler::Chain(const std::vector<uint8_t>& received)
{
    std::vector<uint8_t> key(received);
    for (size_t i = 1; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(key[i] ^ key[i - 1]);
    return key;
}

// XORs with the key byte at the running position and moves on, so the same call scrambles and
// unscrambles as long as both ends have passed the same number of bytes. Without a key the byte is
// unchanged and the position stays.
uint8_t Scrambler::Apply(uint8_t byte)
{
    if (m_Key.empty())
        return byte;
    // A position left from a longer key would index past the end: 5 in a key of 3 bytes becomes 2.
    m_Index %= m_Key.size();
    const uint8_t result = static_cast<uint8_t>(byte ^ m_Key[m_Index]);
    m_Index = (m_Index + 1) % m_Key.size();
    return result;
}

// Gives what Apply would return for a byte that many places further on, without moving the
// position. FrameDecoder::Next needs this to read a length before it knows that the whole frame
// has arrived.
uint8_t Scrambler::Peek(uint8_t byte, size_t ahead) const
{
    if (m_Key.empty())
        return byte;
    return static_cast<uint8_t>(byte ^ m_Key[(m_Index + ahead) % m_Key.size()]);
}

// Command, length and body pass through the scrambler in stream order, which moves its position by
// the bytes really written. declaredLength is only what the header says: a body of 4 bytes
// declared as 300 gets 01 2C in its header before scrambling, and still 4 body bytes.
std::vector<uint8_t> EncodeFrame(const Frame& frame, Scrambler& scrambler, size_t declaredLength)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(kHeaderSize + frame.body.size());
    bytes.push_back(scrambler.Apply(static_cast<uint8_t>(frame.command)));
    bytes.push_back(scrambler.Apply(static_cast<uint8_t>(declaredLength >> 8)));
    bytes.push_back(scrambler.Apply(static_cast<uint8_t>(declaredLength)));
    for (uint8_t b : frame.body)
        bytes.push_back(scrambler.Apply(b));
    return bytes;
}

// Takes one whole frame out of the pending bytes, or returns false with the buffer and the key
// position as they were, so the call can be repeated after more bytes are fed. One read may hold
// several frames, so call it until it returns false.
bool FrameDecoder::Next(Frame& frame)
{
    const size_t available = m_Pending.size() - m_Start;
    if (available < kHeaderSize)
        return false;
    const uint8_t* at = m_Pending.data() + m_Start;
    // The length sits behind the command byte, at offsets 1 and 2: unscrambled 01 2C gives 1 * 256
    // + 44 = 300.
    const size_t length = (static_cast<size_t>(m_Scrambler.Peek(at[1], 1)) << 8) | m_Scrambler.Peek(at[2], 2);
    // At least a header is available here, so the subtraction cannot wrap below zero.
    if (available - kHeaderSize < length)
        return false;
    frame.command = static_cast<int8_t>(m_Scrambler.Apply(at[0]));
    // The results are not needed, but the key position has to pass the two length bytes, or the
    // body would be read with the wrong key bytes.
    m_Scrambler.Apply(at[1]);
    m_Scrambler.Apply(at[2]);
    frame.body.resize(length);
    for (size_t i = 0; i < length; ++i)
        frame.body[i] = m_Scrambler.Apply(at[kHeaderSize + i]);
    m_Start += kHeaderSize + length;
    // Drop what was read once it is most of the buffer, so a long stream does not grow it.
    if (m_Start > 4096 && m_Start * 2 > m_Pending.size())
    {
        // With 5000 bytes read of 8000 held, the 3000 unread ones move to the front; with 5000 of
        // 12000 nothing moves yet.
        m_Pending.erase(m_Pending.begin(), m_Pending.begin() + static_cast<std::ptrdiff_t>(m_Start));
        m_Start = 0;
    }
    return true;
}

// Drops the bytes but not the key or its position; Accept sets a fresh receive scrambler beside
// this call.
void FrameDecoder::Reset()
{
    m_Pending.clear();
    m_Start = 0;
}

// ---------------------------------------------------------------------------------------------
// Steps and the record

Step Step::Frames(std::vector<Frame> frames, WriteMode mode)
{
    Step step;
    step.kind = Kind::kFrames;
    step.frames = std::move(frames);
    step.mode = mode;
    return step;
}

Step Step::Send(int8_t command, std::vector<uint8_t> body)
{
    return Frames({Frame {command, std::move(body)}});
}

Step Step::Raw(std::vector<uint8_t> bytes)
{
    Step step;
    step.kind = Kind::kRaw;
    step.raw = std::move(bytes);
    return step;
}

// keep counts encoded bytes, header included: keep 5 with a body of 10 sends the three header
// bytes and two of the body.
Step Step::CloseInside(Frame frame, size_t keep)
{
    Step step;
    step.kind = Kind::kCloseInside;
    step.frames = {std::move(frame)};
    step.keep = keep;
    return step;
}

// A body of 10 bytes with extra 5 is declared as 15, so the stream ends 5 bytes short of what the
// header promised.
Step Step::LengthBeyond(Frame frame, size_t extra)
{
    Step step;
    step.kind = Kind::kLengthBeyond;
    step.frames = {std::move(frame)};
    step.extra = extra;
    return step;
}

Step Step::Close()
{
    Step step;
    step.kind = Kind::kClose;
    return step;
}

// The count travels as the first body byte and is independent of how many key bytes follow.
// RunSteps takes the body apart again for SendKey.
Step Step::Key(int8_t count, std::vector<uint8_t> keyBytes)
{
    Step step;
    step.kind = Kind::kKey;
    step.frames = {Frame {kKeyCommand, Body().Byte(count).Bytes(keyBytes)}};
    return step;
}

// Cuts the frame as CloseInside does but leaves the connection open.
Step Step::StallInside(Frame frame, size_t keep)
{
    Step step;
    step.kind = Kind::kStallInside;
    step.frames = {std::move(frame)};
    step.keep = keep;
    return step;
}

// The frames keep their order of arrival; an unknown connection number gives an empty list.
std::vector<Frame> Record::FramesOf(int connection) const
{
    std::vector<Frame> result;
    for (const Received& r : frames)
        if (r.connection == connection)
            result.push_back(r.frame);
    return result;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i > 0)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// high holds the first digit of a pair, or -1 between pairs. Spaces are skipped even inside a
// pair, so "4 1" and "41" both give 65. An odd number of digits or any other character returns
// false, with the bytes read so far left in the output.
bool ParseHex(const std::string& text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    int high = -1;
    for (char c : text)
    {
        if (c == ' ')
            continue;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        if (high < 0)
            high = digit;
        else
        {
            bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    return high < 0;
}

// On success the caller owns both descriptors and has to close them, as Stop does. On failure
// whatever was opened is closed, listener is reset and error, when given, names the call that
// failed.
bool OpenLoopbackListener(uint16_t port, int backlog, Listener& listener, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        if (listener.socket >= 0)
            close(listener.socket);
        listener = Listener();
        return false;
    };
    listener = Listener();
    listener.socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener.socket < 0)
        return fail(ErrorText("socket"));
    const int on = 1;
    // Lets a fixed port be bound again while connections of an earlier listener are still in
    // TIME_WAIT.
    setsockopt(listener.socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);   // loopback only
    if (bind(listener.socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return fail(ErrorText("bind 127.0.0.1"));
    if (listen(listener.socket, backlog) != 0)
        return fail(ErrorText("listen"));
    // For port 0 the system chooses one, so the real number is read back from the socket.
    socklen_t size = sizeof(address);
    getsockname(listener.socket, reinterpret_cast<sockaddr*>(&address), &size);
    listener.port = ntohs(address.sin_port);
    // Non-blocking, because Serve reads it on each pass, also when nobody has called Wake.
    listener.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (listener.wake < 0)
        return fail(ErrorText("eventfd"));
    return true;
}

// ---------------------------------------------------------------------------------------------
// The peer

Peer::Peer(Options options) : m_Options(std::move(options))
{
}

Peer::~Peer()
{
    // The thread uses this object's members, so it has to end before they do.
    Stop();
}

bool Peer::Start(std::string* error)
{
    Listener listener;
    if (!OpenLoopbackListener(m_Options.port, 8, listener, error))
        return false;
    // These are set before the thread starts, since Serve uses the descriptors without the lock.
    m_Listener = listener.socket;
    m_Wake = listener.wake;
    m_Port = listener.port;
    m_Thread = std::thread([this] { Serve(); });
    return true;
}

// Does nothing when no thread is running, so the destructor may follow an explicit call. The order
// matters: set the flag, wake, join, and only then close, because the serving thread uses the
// descriptors until it ends.
void Peer::Stop()
{
    if (!m_Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Stop = true;
    }
    Wake();
    m_Thread.join();
    if (m_Socket >= 0)
        close(m_Socket);
    m_Socket = -1;
    close(m_Listener);
    close(m_Wake);
    m_Listener = m_Wake = -1;
}

// The list runs on the serving thread, not in this call, and waits in m_Posted until a connection
// has finished its key exchange, even if that is a later connection.
void Peer::Run(std::vector<Step> steps)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Posted.push_back(std::move(steps));
    }
    Wake();
}

Record Peer::Snapshot() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Record;
}

// The condition runs with m_Lock held, so it must not call Snapshot, Run or another wait, which
// would lock the same mutex again. It is tested at once and after each notification, so a change
// from before the call counts too.
bool Peer::WaitFor(const std::function<bool(const Record&)>& condition, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> hold(m_Lock);
    return m_Changed.wait_for(hold, timeout, [&] { return condition(m_Record); });
}

// Counts the frames of all connections together, key requests included.
bool Peer::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const
{
    return WaitFor([count](const Record& r) { return r.frames.size() >= count; }, timeout);
}

// Makes poll in Serve return. Several wakes before the next read merge into one, so Serve looks at
// the shared state itself and does not count them.
void Peer::Wake()
{
    const uint64_t one = 1;
    if (m_Wake >= 0)
        (void)!write(m_Wake, &one, sizeof(one));
}

// Runs on the serving thread without m_Lock held, so the log function may take a Snapshot, but
// must not call Stop, which would make the thread join itself.
void Peer::Note(const std::string& line)
{
    if (m_Log)
        m_Log(line);
}

// Each pass works out how long it may sleep, polls, then handles posted steps, a new connection,
// input, the end of the linger time and timed rules. A handler can end the connection, so the
// later parts test m_Socket and m_Closing again. The listener is polled only while no connection
// is open, so another client waits in the backlog.
void Peer::Serve()
{
    for (;;)
    {
        const auto now = std::chrono::steady_clock::now();
        int timeout = -1;
        // A deadline already past must give 0, as poll takes a negative number as no time limit.
        // Parts of a millisecond are cut off, so the last one may go by in passes that do not
        // sleep.
        if (m_Closing)
            timeout = static_cast<int>(std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(m_CloseDeadline - now).count()));
        else if (m_Socket >= 0 && m_KeyAnswered)
            for (size_t i = 0; i < m_Options.rules.size(); ++i)
            {
                const Rule& rule = m_Options.rules[i];
                if (rule.trigger != Rule::Trigger::kAfterKey || m_TimedRulesDone[i])
                    continue;
                const auto due = m_KeyTime + std::chrono::milliseconds(rule.delayMilliseconds);
                const int left = static_cast<int>(std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()));
                // The -1 means that no rule has been counted yet and must not win the minimum:
                // rules due in 300 and 120 ms give 300, then 120.
                timeout = timeout < 0 ? left : std::min(timeout, left);
            }

        pollfd entries[3];
        int count = 0;
        entries[count++] = {m_Wake, POLLIN, 0};
        // The second slot holds either the connection or the listener; the index of the absent one
        // is -1.
        const int socketEntry = m_Socket >= 0 ? count : -1;
        if (m_Socket >= 0)
            entries[count++] = {m_Socket, POLLIN, 0};
        const int listenerEntry = m_Socket < 0 ? count : -1;
        if (m_Socket < 0)
            entries[count++] = {m_Listener, POLLIN, 0};
        // After EINTR the entries still have zero revents, so the pass goes on without accepting
        // or reading.
        if (poll(entries, static_cast<nfds_t>(count), timeout) < 0 && errno != EINTR)
            return;

        std::vector<std::vector<Step>> posted;
        {
            // Clears the eventfd, or poll would return at once on each pass. This comes before the
            // look at the shared state, so a later Wake stays pending for the next pass.
            uint64_t value;
            (void)!read(m_Wake, &value, sizeof(value));
            std::lock_guard<std::mutex> hold(m_Lock);
            if (m_Stop)
                return;
            // Lists are taken out only once the connection can use them; steps that RunSteps then
            // drops are not put back.
            if (m_Socket >= 0 && m_KeyAnswered && !m_Closing)
                posted.swap(m_Posted);
        }
        for (const auto& steps : posted)
            RunSteps(steps);

        if (listenerEntry >= 0 && (entries[listenerEntry].revents & POLLIN))
            Accept();
        // A hang-up or error also goes to the read, where recv reports it. The socket is tested
        // again because posted steps may have closed it.
        if (socketEntry >= 0 && m_Socket >= 0 && (entries[socketEntry].revents & (POLLIN | POLLHUP | POLLERR)))
            ReadFromGame();
        if (m_Closing && std::chrono::steady_clock::now() >= m_CloseDeadline)
            CloseCurrent(false);

        if (m_Socket >= 0 && m_KeyAnswered && !m_Closing)
        {
            // The clock is read again because poll may have slept since now was taken.
            const auto later = std::chrono::steady_clock::now();
            for (size_t i = 0; i < m_Options.rules.size() && m_Socket >= 0 && !m_Closing; ++i)
            {
                const Rule& rule = m_Options.rules[i];
                if (rule.trigger == Rule::Trigger::kAfterKey && !m_TimedRulesDone[i] &&
                    later >= m_KeyTime + std::chrono::milliseconds(rule.delayMilliseconds))
                {
                    // Marked before the steps run, so a timed rule runs at most once per
                    // connection, even if its steps fail halfway.
                    m_TimedRulesDone[i] = true;
                    RunSteps(rule.steps);
                }
            }
        }
    }
}

// Resets the keys, decoder, flags and timed rules of the previous connection before any byte is
// exchanged. The record carries on: it gets the next connection number and an empty raw entry for
// ReadFromGame to fill.
void Peer::Accept()
{
    const int socket = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0)
        return;
    const int on = 1;
    // Small writes go out at once and are not held back to be joined with later ones, which would
    // work against the split write.
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    m_Socket = socket;
    m_Closing = false;
    m_SendScrambler = Scrambler();
    m_ReceiveScrambler = Scrambler();
    m_Decoder.Reset();
    m_KeyAnswered = false;
    m_KeySentFirst = false;
    m_PendingReceiveKey.clear();
    m_Stalled = false;
    m_TimedRulesDone.assign(m_Options.rules.size(), false);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_ConnectionNumber = ++m_Record.accepted;
        m_Record.raw.emplace_back();
    }
    m_Changed.notify_all();
    Note("connection " + std::to_string(m_ConnectionNumber) + " accepted");
    if (m_Options.sendKey && m_Options.keyFirst)
    {
        // The key before the game's request: what the game sends up to its request is plain,
        // so the receive side takes the key once the request has been read.
        if (!SendKey(m_Options.keyCount, m_Options.keyBytes, true))
            return;
        // Tells OnFrame to take the pending key when the request comes, so it does not send a
        // second one.
        m_KeySentFirst = true;
    }
}

// Switches to the new key only after the frame is written, so the frame is not scrambled with the
// key it carries. With a count of zero or less the frame still goes out and is counted, but the
// keys in use stay.
bool Peer::SendKey(int8_t count, const std::vector<uint8_t>& keyBytes, bool first)
{
    // The first key frame goes out plain; a later one under the current send key, as any frame.
    const Frame key {kKeyCommand, Body().Byte(count).Bytes(keyBytes)};
    Scrambler plain;
    if (!Write(EncodeFrame(key, first ? plain : m_SendScrambler), false))
        return false;
    if (first)
        m_KeyTime = std::chrono::steady_clock::now();
    std::vector<uint8_t> chained;
    if (count > 0)
    {
        // The count sets the key length, not the bytes sent: count 4 with 01 02 gives 01 02 00 00,
        // chained to 01 03 03 03, and count 1 keeps just the 01.
        std::vector<uint8_t> received(keyBytes);
        received.resize(static_cast<size_t>(count), 0);
        chained = Scrambler::Chain(received);
        m_SendScrambler.SetKey(chained);
        // Only the call from Accept gets here before the key is answered; OnFrame sets
        // m_KeyAnswered before its own call.
        if (first && !m_KeyAnswered)
            m_PendingReceiveKey = chained;
        else
            m_ReceiveScrambler.SetKey(chained);
    }
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        ++m_Record.keysSent;
    }
    m_Changed.notify_all();
    // A later key says where each direction goes on in it (a test checks that a position kept
    // is one a reset would have moved).
    std::string positions;
    // A positive count also means that chained is not empty, so the remainders below are defined.
    if (!first && count > 0)
        positions = ", from send position " + std::to_string(m_SendScrambler.Index() % chained.size()) + " and receive position " +
                    std::to_string(m_ReceiveScrambler.Index() % chained.size());
    Note(std::string(first ? "key sent" : "key sent again") + ": count " + std::to_string(count) + ", bytes " + Hex(keyBytes) + positions);
    return true;
}

// Does one recv per call; if more is waiting, the next poll returns at once.
void Peer::ReadFromGame()
{
    uint8_t chunk[8192];
    const ssize_t got = recv(m_Socket, chunk, sizeof(chunk), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0)
    {
        // While closing, false completes the half-close; otherwise the end of the stream or a
        // socket error counts as closed by the game.
        if (m_Closing)
            CloseCurrent(false);
        else
            CloseCurrent(true);
        return;
    }
    if (m_Closing)
        return;   // the peer has ended this connection; what still arrives is dropped
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        auto& raw = m_Record.raw.back();
        // Stored as received, still scrambled and not split into frames, so a frame cut off at the
        // end is in here too.
        raw.insert(raw.end(), chunk, chunk + got);
    }
    m_Decoder.Feed(chunk, static_cast<size_t>(got));
    Frame frame;
    // Frames are decoded one at a time because OnFrame can change the receive key, and the next
    // frame has to be read with the new one. It can also end the connection, and the frames behind
    // then stay undecoded.
    while (m_Socket >= 0 && !m_Closing && m_Decoder.Next(frame))
        OnFrame(frame);
    m_Changed.notify_all();
}

// The frame is recorded and announced before it is answered, so a wait that sees it does not prove
// that the reply has gone out.
void Peer::OnFrame(const Frame& frame)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Record.frames.push_back({m_ConnectionNumber, frame});
    }
    m_Changed.notify_all();
    Note("connection " + std::to_string(m_ConnectionNumber) + " frame " + std::to_string(frame.command) + " (" +
         std::to_string(frame.body.size()) + " bytes)" + (frame.body.empty() ? "" : ": " + Hex(frame.body)));

    if (!m_KeyAnswered)
    {
        if (frame.command != kKeyCommand)
            return;   // nothing but the key request opens the exchange
        m_KeyAnswered = true;
        if (m_KeySentFirst)
        {
            // The key went out on accept: the game's frames after its plain request use it.
            if (!m_PendingReceiveKey.empty())
                m_ReceiveScrambler.SetKey(m_PendingReceiveKey);
            m_PendingReceiveKey.clear();
        }
        else
        {
            m_KeyTime = std::chrono::steady_clock::now();   // also without a key: the timed rules count from here
            // The key frame goes out plain; both directions are scrambled from the next byte.
            if (m_Options.sendKey && !SendKey(m_Options.keyCount, m_Options.keyBytes, true))
                return;
        }
        Wake();   // steps posted before the connection was ready run now
        return;
    }
    // All matching rules run in list order, not just the first, until one ends the connection.
    for (const Rule& rule : m_Options.rules)
        if (rule.trigger == Rule::Trigger::kOnCommand && rule.command == frame.command && (!rule.matchBody || rule.body == frame.body) &&
            m_Socket >= 0 && !m_Closing)
        {
            RunSteps(rule.steps);
            if (!rule.answer)
                continue;
            std::vector<Frame> answers = rule.answer(frame);
            for (const Frame& answer : answers)
                Note("connection " + std::to_string(m_ConnectionNumber) + " answers " + std::to_string(frame.command) + " with " +
                     std::to_string(answer.command) + " (" + std::to_string(answer.body.size()) + " bytes)" +
                     (answer.body.empty() ? "" : ": " + Hex(answer.body)));
            // Going through RunSteps means nothing is sent if the rule's own steps have closed or
            // stalled the connection, even though the answers are already logged.
            if (!answers.empty())
                RunSteps({Step::Frames(std::move(answers))});
        }
}

// Drops the rest of the list once the connection is closed, half-closed or stalled, or a write
// fails.
void Peer::RunSteps(const std::vector<Step>& steps)
{
    for (const Step& step : steps)
    {
        if (m_Socket < 0 || m_Closing || m_Stalled)
            return;
        switch (step.kind)
        {
        case Step::Kind::kFrames:
        {
            // kWhole writes frame by frame; the other modes collect the frames and write them
            // together, byte by byte for kSplit. Encoding must follow the sending order either
            // way, as each frame moves the send key on.
            std::vector<uint8_t> all;
            for (const Frame& frame : step.frames)
            {
                std::vector<uint8_t> bytes = EncodeFrame(frame, m_SendScrambler);
                if (step.mode == WriteMode::kWhole)
                {
                    if (!Write(bytes, false))
                        return;
                }
                else
                    all.insert(all.end(), bytes.begin(), bytes.end());
            }
            if (step.mode != WriteMode::kWhole && !Write(all, step.mode == WriteMode::kSplit))
                return;
            break;
        }
        case Step::Kind::kRaw:
            // Raw bytes bypass the scrambler and leave its position alone, so the next frame goes
            // on in the key as if they had not been sent.
            if (!Write(step.raw, false))
                return;
            break;
        case Step::Kind::kCloseInside:
        {
            std::vector<uint8_t> bytes = EncodeFrame(step.frames.at(0), m_SendScrambler);
            // The minimum keeps resize from padding with zeros: a 13-byte frame is cut to 5 for
            // keep 5 and stays at 13 for keep 50.
            bytes.resize(std::min(bytes.size(), step.keep));
            // A failed write has already closed the connection, so only a successful one is closed
            // here.
            if (Write(bytes, false))
                CloseCurrent(false);
            return;
        }
        case Step::Kind::kLengthBeyond:
        {
            const Frame& frame = step.frames.at(0);
            if (Write(EncodeFrame(frame, m_SendScrambler, frame.body.size() + step.extra), false))
                CloseCurrent(false);
            return;
        }
        case Step::Kind::kClose:
            CloseCurrent(false);
            return;
        case Step::Kind::kKey:
        {
            const std::vector<uint8_t>& body = step.frames.at(0).body;
            if (body.empty() || !SendKey(static_cast<int8_t>(body[0]), std::vector<uint8_t>(body.begin() + 1, body.end()), false))
                return;
            break;
        }
        case Step::Kind::kStallInside:
        {
            std::vector<uint8_t> bytes = EncodeFrame(step.frames.at(0), m_SendScrambler);
            bytes.resize(std::min(bytes.size(), step.keep));
            if (Write(bytes, false))
            {
                // Stops further steps until the next Accept, while the game's frames are still
                // read and recorded.
                m_Stalled = true;
                Note("connection " + std::to_string(m_ConnectionNumber) + " stalls after " + std::to_string(bytes.size()) + " bytes of a frame");
            }
            return;
        }
        }
    }
}

// Sends all the bytes, going on after a short send from where it stopped. False means that the
// connection is gone, so callers must stop using it.
bool Peer::Write(const std::vector<uint8_t>& bytes, bool split)
{
    size_t sent = 0;
    while (sent < bytes.size() && m_Socket >= 0)
    {
        const size_t piece = split ? 1 : bytes.size() - sent;
        // With MSG_NOSIGNAL a write to a connection the game has closed returns an error and
        // raises no SIGPIPE, which would end the process by default.
        const ssize_t n = send(m_Socket, bytes.data() + sent, piece, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            Note(ErrorText("send"));
            CloseCurrent(true);
            return false;
        }
        sent += static_cast<size_t>(n);
        if (split)
        {
            // Each byte leaves before the next is written, so the game reads it on its own.
            for (int i = 0; i < kSplitWaitPolls; ++i)
            {
                int queued = 0;
                // With 2000 polls 50 microseconds apart a byte is waited for about 0.1 s, or
                // somewhat longer; then the next is written anyway.
                if (ioctl(m_Socket, SIOCOUTQ, &queued) != 0 || queued == 0)
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
    }
    return m_Socket >= 0;
}

// Works in two stages. The peer's first call half-closes and counts closedByPeer; a call while
// closing, or one for the game, closes the socket and counts connectionsEnded. A connection is
// counted as closed by the peer or by the game, not both. Stop closes the socket without coming
// here, so it adds to neither.
void Peer::CloseCurrent(bool byGame)
{
    if (m_Socket < 0)
        return;
    if (!byGame && !m_Closing)
    {
        // Half-close: what was sent still arrives, then the end of the stream; the socket is
        // closed once the game closes its side (or after the linger time).
        shutdown(m_Socket, SHUT_WR);
        m_Closing = true;
        m_CloseDeadline = std::chrono::steady_clock::now() + kLingerAfterClose;
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            ++m_Record.closedByPeer;
        }
        m_Changed.notify_all();
        Note("connection " + std::to_string(m_ConnectionNumber) + " closed by the peer");
        return;
    }
    const bool wasClosing = m_Closing;
    close(m_Socket);
    m_Socket = -1;
    m_Closing = false;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        if (!wasClosing)
        {
            ++m_Record.closedByGame;
            // After an ordinary end of stream, bytes still pending are the start of a frame whose
            // rest never came.
            if (m_Decoder.Pending() > 0)
                ++m_Record.partialAtClose;
        }
        m_Record.connectionsEnded++;
    }
    m_Changed.notify_all();
    if (!wasClosing)
        Note("connection " + std::to_string(m_ConnectionNumber) + " closed by the game");
}
}
