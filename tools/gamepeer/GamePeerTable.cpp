/*
 * Serves one or more game tables on a loopback port from a single thread, which polls the sockets,
 * decodes frames and runs timed work. A frame goes from ReadFrom to OnFrame, through the common
 * rules and the hall's part, to OnTableFrame, where a game round, a relay or a scripted reply
 * answers it through SendFrame. Built-in seat players share the client list without a socket, and
 * their requests come back through m_Due. m_Lock guards the record, the sent and posted frames and
 * the stop flag; the other state belongs to the serving thread while it runs.
 */
#include "tools/gamepeer/GamePeerTable.h"

#include "tools/gamepeer/GamePeerHall.h"
#include "tools/gamepeer/GamePeerSeatCards.h"
#include "tools/gamepeer/GamePeerSeatDice.h"
#include "tools/gamepeer/GamePeerSeatDuel.h"
#include "tools/gamepeer/GamePeerSeatRummy.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>

namespace gamepeer
{
namespace
{
// Reads errno when called, so it has to come before any other call that could change it.
std::string TableErrorText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The whole text has to be a decimal number: the end pointer must reach the terminator, so "12x"
// fails, and the empty text is tested apart because strtol stops at its terminator too. value is
// written even on failure, so a caller may use it only after true: "7" for the range 2 to 5 leaves
// 7 there and returns false.
bool TableInt(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 && value >= low && value <= high;
}

// A seat without a configured player gives -1, the same value that marks an empty seat in the
// member list.
int32_t PlayerId(const TableOptions& options, int seat)
{
    return seat >= 0 && seat < static_cast<int>(options.players.size()) ? options.players[seat].record.id : -1;
}

// Words from `first` on as body pieces: hex (any even number of digits) or an id's name; the
// whole body stays within a frame's.
bool ParsePieces(const std::vector<std::string>& words, size_t first, std::vector<TablePiece>& pieces, std::string& why)
{
    pieces.clear();
    size_t size = 0;
    for (size_t i = first; i < words.size(); ++i)
    {
        TablePiece piece;
        const std::string& word = words[i];
        if (word == "mover")
            piece.kind = TablePiece::Kind::kMover;
        else if (word == "next")
            piece.kind = TablePiece::Kind::kNext;
        else if (word == "self")
            piece.kind = TablePiece::Kind::kSelf;
        else if (!ParseHex(word, piece.bytes))
            return why = "'" + word + "' is neither hex bytes nor mover, next or self", false;
        // The three names count as four bytes because PieceBytes writes an id in their place. The
        // two bytes added in the test below leave room for the room and table bytes put before
        // most bodies: two names and five hex bytes make 13, tested as 15.
        size += piece.kind == TablePiece::Kind::kBytes ? piece.bytes.size() : 4;
        if (size + 2 > kMaxBody)
            return why = "a body is at most " + std::to_string(kMaxBody) + " bytes", false;
        pieces.push_back(std::move(piece));
    }
    return true;
}
}

// Fills in the ids at sending time, so one parsed list serves every receiver and every move. With
// the pieces 01, mover and self, the body is the byte 01, the mover's id and then the id of the
// seat it is built for.
std::vector<uint8_t> PieceBytes(const std::vector<TablePiece>& pieces, int32_t mover, int32_t next, int32_t self)
{
    Body body;
    for (const TablePiece& piece : pieces)
        switch (piece.kind)
        {
        case TablePiece::Kind::kBytes:
            body.Bytes(piece.bytes);
            break;
        case TablePiece::Kind::kMover:
            body.Int(mover);
            break;
        case TablePiece::Kind::kNext:
            body.Int(next);
            break;
        case TablePiece::Kind::kSelf:
            body.Int(self);
            break;
        }
    return body;
}

// Reads one line into options and changes them only once the line's values have been accepted; a
// refused line leaves them as they were and puts the reason in why. The returns of the form "why =
// text, false" assign first and then yield false through the comma operator. An empty line has an
// empty key and is refused like an unknown one, so blank lines are the caller's to skip.
bool ParseTableLine(const std::string& line, TableOptions& options, std::string& why)
{
    std::istringstream words(line);
    std::string key;
    words >> key;
    std::vector<std::string> rest;
    for (std::string word; words >> word;)
        rest.push_back(word);
    long a = 0, b = 0;
    // The count has to match exactly, so a surplus word is refused rather than ignored.
    auto want = [&](size_t count) {
        if (rest.size() == count)
            return true;
        why = "'" + key + "' takes " + std::to_string(count) + " value(s)";
        return false;
    };
    if (key == "seats")
    {
        if (!want(1))
            return false;
        if (!TableInt(rest[0], 2, 5, a))
            return why = "a table has 2 to 5 seats", false;
        options.seatCount = static_cast<int>(a);
        return true;
    }
    if (key == "area")
    {
        if (!want(2))
            return false;
        if (!TableInt(rest[0], -128, 127, a) || !TableInt(rest[1], -128, 127, b))
            return why = "the area bytes are -128 to 127", false;
        options.room = static_cast<int8_t>(a);
        options.table = static_cast<int8_t>(b);
        return true;
    }
    // Both keys take one signed byte, so they share the check. The conditional expression further
    // down yields the chosen field itself, not a copy, which is why it can stand on the left of
    // the assignment.
    if (key == "kind" || key == "start")
    {
        if (!want(1))
            return false;
        if (!TableInt(rest[0], -128, 127, a))
            return why = "'" + key + "' is a byte, -128 to 127", false;
        (key == "kind" ? options.areaKind : options.startByte) = static_cast<int8_t>(a);
        return true;
    }
    if (key == "value")
    {
        if (!want(1))
            return false;
        if (!TableInt(rest[0], INT32_MIN, INT32_MAX, a))
            return why = "the table value is a 32-bit number", false;
        options.tableValue = static_cast<int32_t>(a);
        return true;
    }
    // The order of the player lines decides the seats: the first one becomes seat 0, the table's
    // owner, the next seat 1, and so on. The line is split at white space, so a name is one word.
    if (key == "player")
    {
        if (rest.size() < 3 || rest.size() > 5)
            return why = "expected 'player ID NAME BALANCE [EXPERIENCE [ICON]]'", false;
        TablePlayer player;
        // These values stay when the line leaves out the optional words. The icon goes into two
        // fields below because the login's record and the member list are built from different
        // ones.
        long experience = 0, icon = -1;
        // The id -1 is refused because it stands for an empty seat. The optional words are read
        // only when present, and the order of the tests keeps rest[3] and rest[4] within the list.
        if (!TableInt(rest[0], INT32_MIN, INT32_MAX, a) || a == -1 || !TableInt(rest[2], INT32_MIN, INT32_MAX, b) ||
            (rest.size() > 3 && !TableInt(rest[3], INT32_MIN, INT32_MAX, experience)) ||
            (rest.size() > 4 && !TableInt(rest[4], -32768, 32767, icon)))
            return why = "a player's id (not -1), balance and experience are 32-bit numbers, its icon 16-bit", false;
        player.record.id = static_cast<int32_t>(a);
        player.record.balance = static_cast<int32_t>(b);
        player.record.iconId = static_cast<int16_t>(icon);
        player.name = rest[1];
        player.experience = static_cast<int32_t>(experience);
        player.icon = static_cast<int16_t>(icon);
        options.players.push_back(player);
        return true;
    }
    if (key == "relay")
    {
        TableRelay relay;
        if (rest.empty() || !TableInt(rest[0], -128, 127, a))
            return why = "expected 'relay CMD ...' with a command -128 to 127", false;
        // Without "as" the relay goes out under the command it came in with. For example "relay 21
        // as 22 keep 4 next" answers a 21 with a 22 that holds the first four bytes after the
        // table's two and then the next seat's id.
        relay.command = relay.send = static_cast<int8_t>(a);
        for (size_t i = 1; i < rest.size(); ++i)
        {
            const std::string& word = rest[i];
            // A number that is absent or out of range makes this test fail, and as no later branch
            // knows "as" or "keep", the word ends in the error below.
            if ((word == "as" || word == "keep") && i + 1 < rest.size() &&
                TableInt(rest[i + 1], word == "as" ? -128 : 0, word == "as" ? 127 : static_cast<long>(kMaxBody), b))
            {
                if (word == "as")
                    relay.send = static_cast<int8_t>(b);
                else
                    relay.keep = static_cast<int>(b);
                // Steps over the number just used; without this it would be read as a relay word
                // and refused.
                ++i;
            }
            else if (word == "mover")
                relay.withMover = true;
            else if (word == "next")
                relay.withNext = true;
            else if (word == "others")
                relay.toSender = false;
            else if (word == "win")
                relay.endsGame = true;
            else
                return why = "'" + word + "' is not a relay word (as CMD, mover, keep N, next, others, win)", false;
        }
        options.relays.push_back(relay);
        return true;
    }
    if (key == "deal")
    {
        if (rest.empty() || !TableInt(rest[0], 0, 4, a))
            return why = "expected 'deal SEAT PIECE...' with a seat 0 to 4", false;
        std::vector<TablePiece> pieces;
        if (!ParsePieces(rest, 1, pieces, why))
            return false;
        if (pieces.empty())
            return why = "a deal needs a body", false;
        // Gives every possible seat an entry, so that the index below is in range whatever the
        // order of the deal lines. Entries left empty fall back to the plain start body, and a
        // second deal for a seat replaces the first.
        options.deals.resize(5);
        options.deals[static_cast<size_t>(a)] = std::move(pieces);
        return true;
    }
    if (key == "reply")
    {
        TableReply reply;
        if (rest.empty() || !TableInt(rest[0], -128, 127, a))
            return why = "expected 'reply CMD ... : PIECE...' with a command -128 to 127", false;
        // By default the answer has the command it replies to. For example "reply 21 at 2 as 51
        // all win : self 01" waits for the second 21 of a game, sends every seat a 51 with that
        // seat's own id and the byte 01, and ends the game.
        reply.command = reply.send = static_cast<int8_t>(a);
        size_t i = 1;
        for (; i < rest.size() && rest[i] != ":"; ++i)
        {
            const std::string& word = rest[i];
            // "at" counts from 1 because RunReplies takes the occurrence 0 as every arrival.
            if ((word == "as" || word == "at") && i + 1 < rest.size() &&
                TableInt(rest[i + 1], word == "as" ? -128 : 1, word == "as" ? 127 : 1000000, b))
            {
                if (word == "as")
                    reply.send = static_cast<int8_t>(b);
                else
                    reply.occurrence = static_cast<int>(b);
                ++i;
            }
            else if (word == "sender")
                reply.to = TableReply::To::kSender;
            else if (word == "all")
                reply.to = TableReply::To::kAll;
            else if (word == "others")
                reply.to = TableReply::To::kOthers;
            else if (word == "bare")
                reply.bare = true;
            else if (word == "win")
                reply.endsGame = true;
            else
                return why = "'" + word + "' is not a reply word (at N, as CMD, sender, all, others, bare, win)", false;
        }
        // Reaching the end means that no ':' was found. A ':' with nothing after it passes, and
        // such a reply has no bytes beyond the room and table, or none at all when it is bare.
        if (i == rest.size())
            return why = "a reply's body follows ':'", false;
        if (!ParsePieces(rest, i + 1, reply.pieces, why))
            return false;
        options.replies.push_back(std::move(reply));
        return true;
    }
    if (key == "seat-players")
    {
        if (!want(1))
            return false;
        // An unknown game gives an empty maker, which has to be tested before it is moved into the
        // options.
        SeatPlayerMaker maker = SeatPlayerFor(rest[0]);
        if (!maker)
            return why = "'" + rest[0] + "' is not a game of the seat players (five, xiangqi, dice, shedding, duel, rummy)", false;
        options.seatPlayer = std::move(maker);
        options.seatGame = rest[0];
        return true;
    }
    // Each line switches on one part and leaves the others as they are, so repeated lines add up.
    if (key == "server")
    {
        if (!want(1))
            return false;
        if (rest[0] == "dice")
            options.diceServer = true;
        else if (rest[0] == "shedding")
            options.sheddingServer = true;
        else if (rest[0] == "duel")
            options.duelServer = true;
        else if (rest[0] == "rummy")
            options.rummyServer = true;
        else
            return why = "'" + rest[0] + "' is not a server part (dice, shedding, duel, rummy)", false;
        return true;
    }
    if (key == "seat-delay")
    {
        if (!want(1))
            return false;
        if (!TableInt(rest[0], 0, 600000, a))
            return why = "the seat players' delay is 0 to 600000 ms", false;
        // The same delay paces the seat players' requests and the dice table's throw and payouts.
        options.seatDelayMilliseconds = static_cast<int>(a);
        return true;
    }
    why = "'" + key + "' is not a table line (seats, area, kind, value, start, player, relay, deal, reply, seat-players, seat-delay, server)";
    return false;
}

// Builds the table's header and then one entry for each seat. An empty seat is the single value -1
// while a taken one is a full record, so the entries differ in length: three seats with only the
// first taken give one record followed by two -1 values. The owner's id in the header is that of
// seat 0's configured player, whether or not somebody sits there.
std::vector<uint8_t> MembersBody(const TableOptions& options, const std::vector<bool>& occupied, const std::vector<bool>& ready)
{
    Body body;
    body.Byte(options.room).Byte(options.table).Int(PlayerId(options, 0)).Int(options.tableValue);
    for (int seat = 0; seat < options.seatCount; ++seat)
    {
        // The bounds are tested before the indexing, so shorter lists are allowed: a seat beyond
        // any of them counts as empty.
        const bool here = seat < static_cast<int>(occupied.size()) && occupied[seat] && seat < static_cast<int>(options.players.size());
        if (!here)
        {
            body.Int(-1);
            continue;
        }
        const TablePlayer& player = options.players[seat];
        // A seat beyond the end of the ready list counts as not ready.
        const bool mark = seat < static_cast<int>(ready.size()) && ready[seat];
        body.Int(player.record.id).String(player.name).Int(player.record.balance).Byte(static_cast<int8_t>(player.look.size()));
        for (int16_t item : player.look)
            body.Short(item);
        body.Int(player.experience).Byte(mark ? 1 : 0).Short(player.icon);
    }
    return body;
}

// ---------------------------------------------------------------------------------------------

struct TablePeer::Client
{
    // Connections count up from 1 and seat players down from -1, so one number names either kind
    // in the record and in the seats.
    int number = 0;   // a seat player's is negative
    int socket = -1;
    // One of the peer's own players: no socket, its frames go to it and its requests come back
    // through the due list.
    std::unique_ptr<SeatPlayer> seatPlayer;
    Scrambler send;
    Scrambler receive;
    // Built from receive, which therefore has to be declared above it: members are initialised in
    // the order of their declaration.
    FrameDecoder decoder {receive};
    // Set once the plain key request has been read. Until then other frames from the connection
    // are dropped, frames posted for it wait, and its timed rules do not run.
    bool keyAnswered = false;
    // keyFirst: the key went out on accept; what the game sends up to its plain key request
    // is unscrambled, so the receive side takes the key once the request has been read.
    bool keySentFirst = false;
    std::vector<uint8_t> pendingReceiveKey;
    // The moment from which the delays of the timed rules are counted.
    std::chrono::steady_clock::time_point keyTime;
    // One mark per rule, at the rule's own index, so that a timed rule runs once on each
    // connection.
    std::vector<bool> timedDone;
    // Table and seat are set together and cleared together; -1 in both means not seated.
    int table = -1;   // index in m_Tables while seated
    int seat = -1;
    bool joined = false;   // asked for the area: gets the table's messages
    // Hall mode: the table of the place map the player last entered, the table the next area
    // request seats it at, and a leave (15) whose 7 returns it to the hall.
    int placeTable = -1;
    int pendingTable = -1;
    bool leaving = false;
    bool inAreas = false;   // given the areas' client state 3 (until it leaves)
    int scale = 2;          // the display scale the client's -17 says

    // A closed connection or a dismissed seat player is neither, yet its entry stays in m_Clients
    // until Stop. The raw pointers in the due list and in Serve's poll list depend on that.
    bool Live() const { return socket >= 0 || seatPlayer != nullptr; }
    bool Person() const { return socket >= 0; }
};

struct TablePeer::Table
{
    TableOptions options;
    // Which connection sits in each seat (0 for none), ready marks, the game.
    std::vector<int> seatConnection;
    std::vector<bool> ready;
    bool playing = false;
    int turnSeat = -1;
    std::map<int8_t, int> arrivals;   // each game command's arrivals in this game
    // The dice round while its bets are taken, and the rounds played (the throw's seed).
    std::unique_ptr<DiceRound> round;
    std::unique_ptr<SheddingRound> shedding;
    std::unique_ptr<DuelRound> duel;
    std::unique_ptr<RummyRound> rummy;
    // Also tells timed steps whether their round is still the current one: they keep the number
    // they were set up with and do nothing once it differs.
    int rounds = 0;
};

struct TablePeer::Timer
{
    // The timers are kept in order of this time, so the first is the next to run.
    std::chrono::steady_clock::time_point at;
    std::function<void()> run;
};

struct TablePeer::Due
{
    // Points at an entry of m_Clients and does not own it. The client may have left its seat
    // before the time comes, which RunDue checks.
    Client* client;
    Frame frame;
    std::chrono::steady_clock::time_point at;
};

namespace
{
// Options need not have come through ParseTableLine, so the range is enforced here too. It has to
// run before the seat lists are sized from the count.
void TableShape(TableOptions& options)
{
    options.seatCount = std::clamp(options.seatCount, 2, 5);
}
}

// The single-table form takes the connection's settings from the table's own options, and copies
// them before the options are moved into the table.
TablePeer::TablePeer(TableOptions options) : m_Connection(options.connection)
{
    TableShape(options);
    Table table;
    table.seatConnection.assign(static_cast<size_t>(options.seatCount), 0);
    table.ready.assign(static_cast<size_t>(options.seatCount), false);
    table.options = std::move(options);
    m_Tables.push_back(std::move(table));
}

// A table's position in this list is its index everywhere else, and table 0 is the fallback for a
// player who came through no table's place map. No table is added after construction, so
// references to tables stay valid and can be compared by address.
TablePeer::TablePeer(Options connection, std::vector<TableOptions> hall) : m_Connection(std::move(connection)), m_Hall(true)
{
    for (TableOptions& options : hall)
    {
        TableShape(options);
        Table table;
        table.seatConnection.assign(static_cast<size_t>(options.seatCount), 0);
        table.ready.assign(static_cast<size_t>(options.seatCount), false);
        table.options = std::move(options);
        m_Tables.push_back(std::move(table));
    }
}

TablePeer::~TablePeer()
{
    Stop();
}

// Opens the sockets before the thread starts, so the port is known on return and an opening error
// reaches the caller without a thread to clean up. It must not be called while the peer runs:
// assigning over a joinable std::thread terminates the process.
bool TablePeer::Start(std::string* error)
{
    Listener listener;
    if (!OpenLoopbackListener(m_Connection.port, 16, listener, error))
        return false;
    m_Listener = listener.socket;
    m_Wake = listener.wake;
    m_Port = listener.port;
    m_Thread = std::thread([this] { Serve(); });
    return true;
}

// The flag is set first and the wake follows, so that a poll without a time limit returns and sees
// it. After the join nothing else uses the clients, which is why they can be closed here directly.
// A second call, or one without a start, ends at the first test.
void TablePeer::Stop()
{
    if (!m_Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Stop = true;
    }
    Wake();
    m_Thread.join();
    for (auto& client : m_Clients)
        if (client->socket >= 0)
            close(client->socket);
    // The due requests point into the client list, so they go first.
    m_Due.clear();
    m_Clients.clear();
    close(m_Listener);
    close(m_Wake);
    m_Listener = m_Wake = -1;
}

// Meant for other threads: the frame is only queued here, and the serving thread scrambles and
// sends it. It stays queued until a connection with that number is open and has made its key
// request.
void TablePeer::Send(int connection, int8_t command, std::vector<uint8_t> body)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Posted.push_back({connection, Frame {command, std::move(body)}});
    }
    Wake();
}

Record TablePeer::Snapshot() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Record;
}

// Returns false when the time runs out with the condition still unmet. The condition runs with
// m_Lock held, so it may look at the record it is given but must not call Snapshot, SentTo or
// Send, which take the same non-recursive mutex.
bool TablePeer::WaitFor(const std::function<bool(const Record&)>& condition, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> hold(m_Lock);
    return m_Changed.wait_for(hold, timeout, [&] { return condition(m_Record); });
}

// Takes a seat player's negative number too, as SendFrame records both kinds. A number that was
// sent nothing gives an empty list.
std::vector<Frame> TablePeer::SentTo(int connection) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const auto found = m_Sent.find(connection);
    return found != m_Sent.end() ? found->second : std::vector<Frame>();
}

// Makes the wake entry of the poll readable, so the loop goes round and looks at the posted frames
// and the stop flag.
void TablePeer::Wake()
{
    const uint64_t one = 1;
    if (m_Wake >= 0)
        (void)!write(m_Wake, &one, sizeof(one));
}

// Called on the serving thread with m_Lock released, so a log function may itself ask for a
// snapshot.
void TablePeer::Note(const std::string& line)
{
    if (m_Log)
        m_Log(line);
}

// The wait until the earliest due request or timer, in milliseconds, or -1, which poll takes as no
// limit. Both lists are sorted, so looking at their first entries is enough. A time already past
// gives 0, and a very distant one is cut to an hour, after which the loop works it out again.
int TablePeer::DueTimeout() const
{
    if (m_Due.empty() && m_Timers.empty())
        return -1;
    auto next = m_Due.empty() ? m_Timers.front().at : m_Due.front().at;
    if (!m_Timers.empty())
        next = std::min(next, m_Timers.front().at);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<int64_t>(left, 0, 3600000));
}

// Inserts before the first timer that is strictly later, so timers with equal times run in the
// order they were asked for. The dice throw and its payouts rely on this when the delay is 0.
void TablePeer::After(int milliseconds, std::function<void()> run)
{
    const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    auto place = std::find_if(m_Timers.begin(), m_Timers.end(), [&](const Timer& t) { return t.at > at; });
    m_Timers.insert(place, Timer {at, std::move(run)});
}

// Ends the betting of a dice round, throws the dice and sets two timers, one to show the throw and
// one to pay out and end the game. Without an open round it does nothing, as when the game ended
// before its timer.
void TablePeer::CloseBets(int tableIndex)
{
    Table& t = m_Tables[static_cast<size_t>(tableIndex)];
    if (!t.round)
        return;
    const int8_t room = t.options.room, tableByte = t.options.table;
    // Betting closed: every seat's bets.
    Body closed;
    closed.Byte(room).Byte(tableByte).Byte(t.options.startByte);
    for (const auto& bets : t.round->Bets())
        closed.Bytes(std::vector<uint8_t>(bets.begin(), bets.end()));
    SendToSeats(t, {62, closed}, nullptr);
    // The throw, then the payouts, at the seat players' pace (the dice roll until the payouts).
    std::mt19937 random(static_cast<uint32_t>(tableIndex * 104729 + ++t.rounds));
    std::array<int, 3> dice {};
    for (int& die : dice)
        die = std::uniform_int_distribution<int>(0, kDiceSquares - 1)(random);
    // Who is seated is taken at the moment the betting closes, and the payouts are worked out at
    // once although they are shown later.
    std::vector<bool> seated;
    for (int c : t.seatConnection)
        seated.push_back(c != 0);
    const std::vector<int32_t> payouts = t.round->Payouts(dice, 0, seated);
    // From here on further bets are dropped, since OnTableFrame takes them only while a round
    // exists.
    t.round.reset();
    const int pace = std::max(t.options.seatDelayMilliseconds, 0);
    const int round = t.rounds;
    // The table is looked up again by index when the timer fires, and the step is skipped if the
    // game has ended or the count has moved on.
    After(pace, [this, tableIndex, room, tableByte, dice, round] {
        Table& table = m_Tables[static_cast<size_t>(tableIndex)];
        if (table.rounds != round || !table.playing)
            return;
        SendToSeats(table, {37, Body().Byte(room).Byte(tableByte).Byte(dice[0]).Byte(dice[1]).Byte(dice[2])}, nullptr);
    });
    // Three delays against one for the throw: with a delay of 500 ms the dice show after 500 ms
    // and the payouts after 1500 ms, both counted from the closing.
    After(pace * 3, [this, tableIndex, room, tableByte, payouts, round] {
        Table& table = m_Tables[static_cast<size_t>(tableIndex)];
        if (table.rounds != round || !table.playing)
            return;
        Body body;
        body.Byte(room).Byte(tableByte);
        for (int32_t payout : payouts)
            body.Int(payout);
        SendToSeats(table, {51, body}, nullptr);
        EndGame(table, "the round is over: the payouts are out");
    });
}

void TablePeer::RunDue()
{
    // Each request that is due, in order; what it sets off may queue further ones.
    while (!m_Due.empty() && m_Due.front().at <= std::chrono::steady_clock::now())
    {
        // Taken out of the list before it is handled, because the handling can insert new requests
        // and so invalidate a reference to the first entry.
        Due due = std::move(m_Due.front());
        m_Due.erase(m_Due.begin());
        Client& client = *due.client;
        if (!client.seatPlayer || client.table < 0)
            continue;   // it has left its seat
        {
            // Recorded like a frame from a socket, so a wait on the record sees the seat players'
            // moves too.
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Record.frames.push_back({client.number, due.frame});
        }
        m_Changed.notify_all();
        Note("seat player " + std::to_string(client.number) + " frame " + std::to_string(due.frame.command) + " (" +
             std::to_string(due.frame.body.size()) + " bytes)" + (due.frame.body.empty() ? "" : ": " + Hex(due.frame.body)));
        // Goes straight to the table: the key exchange, the common rules and the hall's part do
        // not apply to a seat player.
        OnTableFrame(client, due.frame);
    }
}

// Each pass works out how long to wait, polls, takes the posted frames, accepts, reads, and then
// runs the timed rules, due requests and timers. It returns when the stop flag is set or poll
// fails for a reason other than an interrupting signal.
void TablePeer::Serve()
{
    const std::vector<Rule>& rules = m_Connection.rules;
    for (;;)
    {
        // The nearest timed rule of any keyed connection, and the seat players' next request,
        // bound the wait.
        const auto now = std::chrono::steady_clock::now();
        int timeout = DueTimeout();
        for (const auto& client : m_Clients)
        {
            if (client->socket < 0 || !client->keyAnswered)
                continue;
            for (size_t i = 0; i < rules.size(); ++i)
            {
                if (rules[i].trigger != Rule::Trigger::kAfterKey || client->timedDone[i])
                    continue;
                const auto due = client->keyTime + std::chrono::milliseconds(rules[i].delayMilliseconds);
                const int left = static_cast<int>(std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()));
                // A negative timeout means no limit so far, so it is replaced; taking the minimum
                // with it would keep -1 and sleep past the rule.
                timeout = timeout < 0 ? left : std::min(timeout, left);
            }
        }

        std::vector<pollfd> entries;
        // The wake and the listener keep the first two places, so the client polled[i] belongs to
        // entries[i + 2] below.
        entries.push_back({m_Wake, POLLIN, 0});
        entries.push_back({m_Listener, POLLIN, 0});
        std::vector<Client*> polled;
        for (auto& client : m_Clients)
            if (client->socket >= 0)
            {
                entries.push_back({client->socket, POLLIN, 0});
                polled.push_back(client.get());
            }
        if (poll(entries.data(), static_cast<nfds_t>(entries.size()), timeout) < 0 && errno != EINTR)
            return;

        std::vector<std::pair<int, Frame>> posted;
        {
            // Read on every pass, also when poll returned for another reason, so the wake
            // descriptor has to be non-blocking. Reading clears the signal; otherwise the next
            // poll would return at once.
            uint64_t value;
            (void)!read(m_Wake, &value, sizeof(value));
            std::lock_guard<std::mutex> hold(m_Lock);
            if (m_Stop)
                return;
            // Frames for a connection whose key has not gone out yet wait for it.
            std::vector<std::pair<int, Frame>> waiting;
            // Splits the queue without changing the order of the frames kept or sent.
            for (auto& item : m_Posted)
            {
                const bool ready = std::any_of(m_Clients.begin(), m_Clients.end(), [&](const std::unique_ptr<Client>& c) {
                    return c->number == item.first && c->socket >= 0 && c->keyAnswered;
                });
                (ready ? posted : waiting).push_back(std::move(item));
            }
            m_Posted.swap(waiting);
        }
        // Done after the lock is released because SendFrame takes it itself.
        for (const auto& item : posted)
            for (auto& client : m_Clients)
                if (client->number == item.first && client->socket >= 0)
                    SendFrame(*client, item.second);

        if (entries[1].revents & POLLIN)
            Accept();
        // The socket is tested again because handling an earlier client can close a later one, for
        // example when a message to its seat fails. Hang-ups and errors are read as well, so that
        // recv reports them and the client gets closed.
        for (size_t i = 0; i < polled.size(); ++i)
            if (polled[i]->socket >= 0 && (entries[i + 2].revents & (POLLIN | POLLHUP | POLLERR)))
                ReadFrom(*polled[i]);

        const auto later = std::chrono::steady_clock::now();
        for (size_t c = 0; c < m_Clients.size(); ++c)
        {
            Client& client = *m_Clients[c];
            for (size_t i = 0; i < rules.size() && client.socket >= 0 && client.keyAnswered; ++i)
                if (rules[i].trigger == Rule::Trigger::kAfterKey && !client.timedDone[i] &&
                    later >= client.keyTime + std::chrono::milliseconds(rules[i].delayMilliseconds))
                {
                    // Marked before the steps run, so the rule counts as done whatever its steps
                    // lead to.
                    client.timedDone[i] = true;
                    RunSteps(client, rules[i].steps);
                }
        }
        RunDue();
        while (!m_Timers.empty() && m_Timers.front().at <= std::chrono::steady_clock::now())
        {
            // Moved out and erased first, because the function may add timers and so shift the
            // list it is stored in.
            std::function<void()> run = std::move(m_Timers.front().run);
            m_Timers.erase(m_Timers.begin());
            run();
            // Handles what the timer set off among the seat players before the next timer runs.
            RunDue();
        }
    }
}

// Takes one waiting connection per pass. If more are waiting, the next poll reports the listener
// again.
void TablePeer::Accept()
{
    const int socket = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0)
        return;
    const int on = 1;
    // Sends small frames at once instead of letting TCP gather them.
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    auto client = std::make_unique<Client>();
    client->socket = socket;
    client->timedDone.assign(m_Connection.rules.size(), false);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // The number and the new raw buffer grow together under one lock, so the bytes of
        // connection n are at raw[n - 1].
        client->number = ++m_Record.accepted;
        m_Record.raw.emplace_back();
    }
    Note("connection " + std::to_string(client->number) + " accepted");
    // The reference stays good after the move into the list, because the client itself lives on
    // the heap.
    Client& added = *client;
    m_Clients.push_back(std::move(client));
    m_Changed.notify_all();
    if (m_Connection.sendKey && m_Connection.keyFirst)
    {
        added.keyTime = std::chrono::steady_clock::now();
        added.keySentFirst = SendKey(added, m_Connection.keyCount, m_Connection.keyBytes, true);
    }
}

// Sends a key frame and then changes the scramblers to the new key. Returns false when sending
// failed, in which case the client has already been closed.
bool TablePeer::SendKey(Client& client, int8_t count, const std::vector<uint8_t>& keyBytes, bool first)
{
    const Frame key {kKeyCommand, Body().Byte(count).Bytes(keyBytes)};
    Scrambler plain;
    // The first key goes out through a fresh scrambler because the game has none yet, and a later
    // one through the key in use. The frame is encoded before SetKey below, so it is not scrambled
    // with the key it brings.
    const std::vector<uint8_t> bytes = EncodeFrame(key, first ? plain : client.send);
    // A partly sent key counts as a failure. MSG_NOSIGNAL turns writing to a closed connection
    // into an error instead of a signal that would end the process.
    if (send(client.socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
    {
        CloseClient(client);
        return false;
    }
    if (count > 0)
    {
        std::vector<uint8_t> received(keyBytes);
        // Makes the key as long as the count says: count 4 with the bytes 1 2 gives 1 2 0 0, and
        // surplus bytes are cut. The frame itself carries the bytes as given.
        received.resize(static_cast<size_t>(count), 0);
        const std::vector<uint8_t> chained = Scrambler::Chain(received);
        // A later key keeps both positions (the scrambler's own rule).
        client.send.SetKey(chained);
        // True only for a key sent on accept, when the plain request is still to come. In the
        // usual order OnFrame sets keyAnswered before it calls here, so the receive side changes
        // at once.
        if (first && !client.keyAnswered)
            client.pendingReceiveKey = chained;
        else
            client.receive.SetKey(chained);
    }
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        ++m_Record.keysSent;
    }
    m_Changed.notify_all();
    Note("connection " + std::to_string(client.number) + (first ? " key sent" : " key sent again") + ": count " + std::to_string(count) +
         ", bytes " + Hex(keyBytes));
    return true;
}

// Reads at most one chunk per pass; what is left makes the next poll return again. The raw bytes
// are recorded before decoding, so they also include incomplete frames.
void TablePeer::ReadFrom(Client& client)
{
    uint8_t chunk[8192];
    const ssize_t got = recv(client.socket, chunk, sizeof(chunk), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // An orderly end and a read error are treated alike.
    if (got <= 0)
    {
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            ++m_Record.closedByGame;
            // Bytes still held by the decoder mean that the game closed in the middle of a frame.
            if (client.decoder.Pending() > 0)
                ++m_Record.partialAtClose;
        }
        Note("connection " + std::to_string(client.number) + " closed by the game");
        CloseClient(client);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        auto& raw = m_Record.raw[static_cast<size_t>(client.number - 1)];
        raw.insert(raw.end(), chunk, chunk + got);
    }
    client.decoder.Feed(chunk, static_cast<size_t>(got));
    Frame frame;
    // The socket is tested before each frame, since handling one can close the connection, and the
    // frames left in the chunk must then be dropped.
    while (client.socket >= 0 && client.decoder.Next(frame))
        OnFrame(client, frame);
    m_Changed.notify_all();
}

// Records each frame first and then passes it on: before the key is answered only the key request
// counts, and afterwards the common rules run, then the hall's part, then the table. A frame that
// matched a rule still goes on to the hall and the table.
void TablePeer::OnFrame(Client& client, const Frame& frame)
{
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        m_Record.frames.push_back({client.number, frame});
    }
    m_Changed.notify_all();
    Note("connection " + std::to_string(client.number) + " frame " + std::to_string(frame.command) + " (" +
         std::to_string(frame.body.size()) + " bytes)" + (frame.body.empty() ? "" : ": " + Hex(frame.body)));

    if (!client.keyAnswered)
    {
        if (frame.command != kKeyCommand)
            return;   // nothing but the key request opens the exchange
        // Set before SendKey is called, because SendKey reads it to decide whether the receive key
        // has to wait.
        client.keyAnswered = true;
        if (client.keySentFirst)
        {
            // The key went out on accept: the game's frames after its plain request use it.
            if (!client.pendingReceiveKey.empty())
                client.receive.SetKey(client.pendingReceiveKey);
            client.pendingReceiveKey.clear();
        }
        else
        {
            // In this order the timed rules count from the request; with the key sent first they
            // count from the accept.
            client.keyTime = std::chrono::steady_clock::now();
            if (m_Connection.sendKey && !SendKey(client, m_Connection.keyCount, m_Connection.keyBytes, true))
                return;
        }
        Wake();   // frames posted before the key went out are sent now
        return;
    }
    if (frame.command == kClientInfoCommand && !frame.body.empty())
        client.scale = frame.body.back() == 1 ? 2 : 1;   // its last byte: the display scale - 1
    if (m_Hall && frame.command == -80)
    {
        // The dice table's pictures in the client's own scale.
        std::vector<Frame> answers = HallIconAnswer(frame, client.scale);
        // An empty answer lets the frame go on to the common rules.
        if (!answers.empty())
        {
            Note("connection " + std::to_string(client.number) + " answers -80 at scale " + std::to_string(client.scale));
            RunSteps(client, {Step::Frames(std::move(answers))});
            return;
        }
    }
    // Every matching rule runs, in the list's order, and the socket is tested for each because an
    // earlier one may have closed it.
    for (const Rule& rule : m_Connection.rules)
        if (rule.trigger == Rule::Trigger::kOnCommand && rule.command == frame.command && client.socket >= 0 &&
            (!rule.matchBody || rule.body == frame.body))
        {
            if (rule.delayMilliseconds > 0)
            {
                // A server's own timing (a bite some time after the cast): the rule runs later
                // on this connection, if it is still open. The rules live as long as the peer.
                const int number = client.number;
                After(rule.delayMilliseconds, [this, number, &rule, frame] {
                    for (auto& later : m_Clients)
                        if (later->number == number && later->socket >= 0)
                        {
                            RunSteps(*later, rule.steps);
                            if (!rule.answer || later->socket < 0)
                                continue;
                            std::vector<Frame> answers = rule.answer(frame);
                            for (const Frame& answer : answers)
                                Note("connection " + std::to_string(number) + " answers " + std::to_string(frame.command) + " later with " +
                                     std::to_string(answer.command) + " (" + std::to_string(answer.body.size()) + " bytes)" +
                                     (answer.body.empty() ? "" : ": " + Hex(answer.body)));
                            RunSteps(*later, {Step::Frames(std::move(answers))});
                        }
                });
                continue;
            }
            // The fixed steps go out before the frames computed from the request, here as in the
            // delayed case.
            RunSteps(client, rule.steps);
            if (!rule.answer)
                continue;
            std::vector<Frame> answers = rule.answer(frame);
            // As the single peer says it: what a rule computed from the frame.
            for (const Frame& answer : answers)
                Note("connection " + std::to_string(client.number) + " answers " + std::to_string(frame.command) + " with " +
                     std::to_string(answer.command) + " (" + std::to_string(answer.body.size()) + " bytes)" +
                     (answer.body.empty() ? "" : ": " + Hex(answer.body)));
            RunSteps(client, {Step::Frames(std::move(answers))});
        }
    if (client.socket < 0)
        return;
    // The hall sees the frame first, and only what it does not claim reaches the table.
    if (m_Hall && OnHallFrame(client, frame))
        return;
    OnTableFrame(client, frame);
}

// Follows a player between the hall and the tables; true means that the frame is dealt with, false
// hands it on to OnTableFrame. On the usual way a map entry sets placeTable, the kind request
// copies it to pendingTable, and the area request takes the seat.
bool TablePeer::OnHallFrame(Client& client, const Frame& frame)
{
    const std::vector<uint8_t>& in = frame.body;
    const auto tableAt = [this](int8_t room, int8_t table) {
        for (size_t i = 0; i < m_Tables.size(); ++i)
            if (m_Tables[i].options.room == room && m_Tables[i].options.table == table)
                return static_cast<int>(i);
        return -1;
    };
    switch (frame.command)
    {
    // Returns false although it notes the table, as it only listens here. The search does not stop
    // at the first match, so the last table with this place map counts.
    case kMapEntryCommand:
        // The map the player asks for: a place map with a table's room makes that table the one
        // the hall seats it at (the common rules answer the request itself).
        if (!in.empty())
            for (size_t i = 0; i < m_Tables.size(); ++i)
                if (m_Tables[i].options.placeMap == static_cast<int8_t>(in[0]))
                    client.placeTable = static_cast<int>(i);
        return false;
    case kHouseInfoCommand:
        // Map 21, the games room: the game waits under its busy screen for an area's member
        // list. The areas' client state starts the way to the table of the place map the player
        // came from (the first table without one).
        if (m_Tables.empty() || in.size() != 1 || in[0] != 0)
            return false;
        if (client.placeTable < 0)
            client.placeTable = 0;
        client.inAreas = true;
        SendFrame(client, {kStateCommand, StateBody(3)});
        return true;
    case kStateCommand:
        if (in.size() != 1 || in[0] != 3)
            return false;
        // A hall item: the client state of the areas.
        client.inAreas = true;
        SendFrame(client, {kStateCommand, StateBody(3)});
        return true;
    case kAreaKindCommand:
    {
        // The areas' kind request (one byte) only: the farm's 61 is another request.
        if (m_Tables.empty() || !client.inAreas || in.size() != 1)
            return false;
        // A seated player keeps its table. Without a place map this stays -1: the answer below
        // then uses table 0's kind, and the next area request gets the list of tables instead of a
        // seat.
        client.pendingTable = client.table >= 0 ? client.table : client.placeTable;
        const Table& table = m_Tables[static_cast<size_t>(std::max(0, client.pendingTable))];
        SendFrame(client, {kAreaKindCommand, {static_cast<uint8_t>(table.options.areaKind)}});
        return true;
    }
    case kAreaRequestCommand:
        if (client.table >= 0)
            return false;   // seated: the member list again
        if (client.pendingTable >= 0)
        {
            const int table = client.pendingTable;
            // Cleared before the seat is tried, so that after a full table the next area request
            // brings the list.
            client.pendingTable = -1;
            Sit(client, table);
            return true;
        }
        {
            // The hall's rooms, one entry per table.
            Body body;
            for (const Table& table : m_Tables)
            {
                int taken = 0;
                for (int c : table.seatConnection)
                    taken += c != 0;
                body.Byte(table.options.room).Byte(table.options.table).Byte(table.options.areaKind).Byte(taken);
            }
            SendFrame(client, {kAreaRequestCommand, body});
        }
        return true;
    case kRoomCommand:
    {
        // The mark is set by the leave request below, and it changes the meaning of the next room
        // command from a list of tables to the way out.
        if (client.leaving)
        {
            // The leave's second request: back to the hall.
            client.leaving = false;
            client.inAreas = false;
            SendFrame(client, {kStateCommand, StateBody(9)});
            return true;
        }
        if (in.size() != 1)
            return true;
        const int8_t room = static_cast<int8_t>(in[0]);
        Body body;
        body.Byte(room);
        for (const Table& table : m_Tables)
        {
            if (table.options.room != room)
                continue;
            int taken = 0;
            for (int c : table.seatConnection)
                taken += c != 0;
            // The second byte holds the seats taken in its low four bits and the seat count in the
            // high four: three taken of four give 3 + 4 * 16 = 67. Both numbers are at most 5, so
            // they fit.
            body.Byte(table.options.table).Byte(taken | table.options.seatCount << 4).Byte(table.playing ? 1 : 0).Int(table.options.tableValue);
        }
        SendFrame(client, {kRoomCommand, body});
        return true;
    }
    case kTablePickCommand:
    {
        // A short body and an unknown table both give -1 and are dropped without an answer, like a
        // pick by a player already seated.
        const int table = in.size() >= 2 ? tableAt(static_cast<int8_t>(in[0]), static_cast<int8_t>(in[1])) : -1;
        if (table < 0 || client.table >= 0)
            return true;
        // Replaces whatever the place map suggested; the player's next area request then takes a
        // seat here.
        client.pendingTable = table;
        SendFrame(client, {kAreaKindCommand, {static_cast<uint8_t>(m_Tables[static_cast<size_t>(table)].options.areaKind)}});
        return true;
    }
    case kLeaveCommand:
        if (client.table < 0)
            return true;
        Leave(client);
        client.leaving = true;
        return true;
    default:
        return false;
    }
}

// Looks for a seat in three steps: the table's preferred seat for a person in the hall, the lowest
// free one, and last a seat player's, from the highest seat down and only between games. When all
// fail the client stays unseated and is sent nothing.
void TablePeer::Sit(Client& client, int tableIndex)
{
    Table& table = m_Tables[static_cast<size_t>(tableIndex)];
    // A seat needs a configured player to be used: a table of four seats with two players offers
    // only seats 0 and 1.
    const int seats = std::min(table.options.seatCount, static_cast<int>(table.options.players.size()));
    int seat = -1;
    if (m_Hall && table.options.personSeat < seats && table.seatConnection[table.options.personSeat] == 0)
        seat = table.options.personSeat;
    for (int s = 0; s < seats && seat < 0; ++s)
        if (table.seatConnection[s] == 0)
            seat = s;
    // A seat player gives its seat up to a person between games.
    for (int s = seats - 1; s >= 0 && seat < 0 && !table.playing; --s)
        for (auto& other : m_Clients)
            if (other->seatPlayer && other->table == tableIndex && other->seat == s)
            {
                Note("seat player " + std::to_string(other->number) + " leaves seat " + std::to_string(s) + " to a person");
                table.seatConnection[s] = 0;
                table.ready[s] = false;
                // Ends the seat player but leaves its entry in the list; requests it still has
                // waiting are dropped by RunDue.
                other->seatPlayer.reset();
                other->table = other->seat = -1;
                seat = s;
                // Leaves the inner loop only; the outer one stops because seat is no longer
                // negative.
                break;
            }
    if (seat < 0)
    {
        Note("connection " + std::to_string(client.number) + ": the table is full");
        return;
    }
    client.table = tableIndex;
    client.seat = seat;
    table.seatConnection[seat] = client.number;
    Note("connection " + std::to_string(client.number) + " sits in seat " + std::to_string(seat) + " of table " + std::to_string(tableIndex));
    // In the hall the area request itself led here, so the member list is its answer and goes out
    // now. A single table seats at the login and waits for that request. The seats are filled
    // first, so the list already shows the seat players.
    if (m_Hall)
    {
        client.joined = true;
        FillSeats(tableIndex);
        SendMembers(table);
    }
}

// Puts a new seat player on every free seat that has a configured player, and does nothing during
// a game or without a maker. It adds to m_Clients, which can move the list's storage, so it must
// not be called from a loop over that list.
void TablePeer::FillSeats(int tableIndex)
{
    Table& table = m_Tables[static_cast<size_t>(tableIndex)];
    if (!table.options.seatPlayer || table.playing)
        return;
    const int seats = std::min(table.options.seatCount, static_cast<int>(table.options.players.size()));
    for (int seat = 0; seat < seats; ++seat)
    {
        if (table.seatConnection[seat] != 0)
            continue;
        auto client = std::make_unique<Client>();
        // Numbers go down from -1 and are not used again, so the record keeps successive seat
        // players apart.
        client->number = -(++m_SeatPlayersMade);
        client->seatPlayer = table.options.seatPlayer(table.options.room, table.options.table, PlayerId(table.options, seat),
                                                      SeatPlayerSeed(m_SeatPlayersMade, seat));
        client->table = tableIndex;
        client->seat = seat;
        client->joined = true;
        // No key exchange takes place without a socket, so it counts as done.
        client->keyAnswered = true;
        table.seatConnection[seat] = client->number;
        table.ready[seat] = false;
        Note("seat player " + std::to_string(client->number) + " (" + table.options.seatGame + ") sits in seat " + std::to_string(seat) +
             " of table " + std::to_string(tableIndex));
        m_Clients.push_back(std::move(client));
    }
}

// Everyone who has joined gets the same full list, including the client whose request or arrival
// caused it.
void TablePeer::SendMembers(Table& table)
{
    std::vector<bool> occupied;
    for (int c : table.seatConnection)
        occupied.push_back(c != 0);
    SendToSeats(table, {kMembersCommand, MembersBody(table.options, occupied, table.ready)}, nullptr);
}

// Ends the seat players in place without erasing their entries: due requests may still point at
// them, and a caller further up may be looping over the client list.
void TablePeer::EmptySeatPlayers(Table& table)
{
    for (auto& client : m_Clients)
        if (client->seatPlayer && client->table >= 0 && &m_Tables[static_cast<size_t>(client->table)] == &table)
        {
            table.seatConnection[client->seat] = 0;
            table.ready[client->seat] = false;
            Note("seat player " + std::to_string(client->number) + " leaves seat " + std::to_string(client->seat));
            client->seatPlayer.reset();
            client->table = client->seat = -1;
        }
}

// Frees the seat; for a client that is not seated it does nothing. A running game goes on while
// another person is at the table. Otherwise it is ended and the seat players are dismissed.
void TablePeer::Leave(Client& client)
{
    if (client.table < 0)
        return;
    Table& table = m_Tables[static_cast<size_t>(client.table)];
    Note("connection " + std::to_string(client.number) + " leaves seat " + std::to_string(client.seat));
    table.seatConnection[client.seat] = 0;
    table.ready[client.seat] = false;
    // Cleared before the search below, so the leaver does not count as a person still at the
    // table.
    client.table = client.seat = -1;
    client.joined = false;
    // With no person left the seat players go too and the table waits for the next person.
    const bool person = std::any_of(m_Clients.begin(), m_Clients.end(), [&](const std::unique_ptr<Client>& c) {
        return c->Person() && c->table >= 0 && &m_Tables[static_cast<size_t>(c->table)] == &table;
    });
    if (!person)
    {
        if (table.playing)
            EndGame(table, "the game is over: nobody is left");
        EmptySeatPlayers(table);
    }
    else if (m_Hall)
        SendMembers(table);
}

// Handles a frame from a seated connection or seat player. Requests that do not name the table
// come first, then ready and start, then the parts that know a game's rules, and last the chat,
// relays and scripted replies.
void TablePeer::OnTableFrame(Client& client, const Frame& frame)
{
    const std::vector<uint8_t>& in = frame.body;
    if (!m_Hall && frame.command == kLoginLastCommand)
    {
        // A repeated login keeps the seat it has. The record sent is that of the seat's configured
        // player, whatever name the login gave.
        if (client.seat < 0)
            Sit(client, 0);
        if (client.seat < 0)
            return;
        SendFrame(client, {kPlayerRecordCommand, PlayerRecordBody(m_Tables[0].options.players[client.seat].record)});
        return;
    }
    if (client.seat < 0 || client.table < 0)
        return;
    Table& t = m_Tables[static_cast<size_t>(client.table)];
    const int8_t room = t.options.room, tableByte = t.options.table;
    // Every table command from a seat names this table first.
    const bool ours = in.size() >= 2 && static_cast<int8_t>(in[0]) == room && static_cast<int8_t>(in[1]) == tableByte;
    const int32_t id = PlayerId(t.options, client.seat);

    if (!m_Hall && frame.command == kLoginTakenCommand)
    {
        SendFrame(client, {kStateCommand, {3}});
        SendFrame(client, {kAreaKindCommand, {static_cast<uint8_t>(t.options.areaKind)}});
        return;
    }
    if (frame.command == kAreaRequestCommand)
    {
        // Set before the list is sent, because SendToSeats leaves out clients that have not
        // joined.
        client.joined = true;
        FillSeats(client.table);
        SendMembers(t);
        return;
    }
    if (!ours)
        return;
    if (frame.command == kReadyCommand && in.size() >= 3)
    {
        t.ready[client.seat] = in[2] != 0;
        // Goes to every seat, the sender included, with any non-zero mark sent as 1.
        SendToSeats(t, {kReadyCommand, Body().Int(id).Byte(in[2] != 0 ? 1 : 0)}, nullptr);
        return;
    }
    // Only the owner in seat 0 can start, and the ready marks are not consulted. A start from
    // another seat or during a game is not answered here and goes on to the relays and replies.
    if (frame.command == kStartCommand && client.seat == 0 && !t.playing)
    {
        t.playing = true;
        t.turnSeat = 0;
        // Emptied for each game, so "at 1" in a reply means the first arrival in this game.
        t.arrivals.clear();
        Note("the game starts");
        const int32_t second = PlayerId(t.options, NextSeat(t, 0));
        // Each round is seeded from the table and its game count, so a run can be repeated: with
        // one server part on, the first game has the seed 1 at table 0 and 7728 at table 1.
        if (t.options.sheddingServer)
            t.shedding = std::make_unique<SheddingRound>(static_cast<uint32_t>(client.table * 7727 + ++t.rounds));
        if (t.options.duelServer)
            t.duel = std::make_unique<DuelRound>(static_cast<uint32_t>(client.table * 7727 + ++t.rounds));
        if (t.options.rummyServer)
            t.rummy = std::make_unique<RummyRound>(static_cast<uint32_t>(client.table * 7727 + ++t.rounds));
        Client* firstRummySeat = nullptr;
        // Every seat gets its own start frame, as the contents depend on the receiver. The rounds
        // are tried first, then a configured deal, and a seat with neither gets the start byte and
        // the starter's id.
        for (auto& seated : m_Clients)
        {
            if (!seated->Live() || !seated->joined || seated->seat < 0 || seated->table != client.table)
                continue;
            Body body;
            body.Byte(room).Byte(tableByte);
            const size_t seat = static_cast<size_t>(seated->seat);
            if (t.shedding && seated->seat < SheddingRound::kSeats)
            {
                // The seat's own hand, then the first player (the holder of the lowest card).
                body.Byte(t.options.startByte);
                for (int card : t.shedding->Hand(seated->seat))
                    body.Byte(card);
                body.Int(PlayerId(t.options, t.shedding->Current()));
            }
            else if (t.duel)
            {
                // The board, the first mover (the owner) and both seats' values.
                body.Byte(t.options.startByte).Int(id);
                for (int8_t kind : t.duel->Cells())
                    body.Byte(kind);
                for (int s = 0; s < DuelRound::kSeats; ++s)
                {
                    const DuelRound::Seat& values = t.duel->SeatValues(s);
                    body.Int(PlayerId(t.options, s)).Short(static_cast<int16_t>(values.power)).Short(static_cast<int16_t>(values.hitPoints));
                    body.Short(static_cast<int16_t>(values.mana)).Short(DuelRound::kManaMaximum);
                }
            }
            else if (t.rummy && seated->seat < RummyRound::kSeats)
            {
                // Nine cards; the first seat's tenth comes after the deal as its draw.
                body.Byte(t.options.startByte);
                // A copy, so taking the tenth card out below changes the message and not the
                // round's own hand.
                std::vector<int> hand = t.rummy->Hand(seated->seat);
                if (seated->seat == 0)
                {
                    hand.erase(std::find(hand.begin(), hand.end(), t.rummy->Extra()));
                    firstRummySeat = seated.get();
                }
                for (int card : hand)
                    body.Byte(card);
                body.Int(id).Int(id);
            }
            else if (seat < t.options.deals.size() && !t.options.deals[seat].empty())
                body.Bytes(PieceBytes(t.options.deals[seat], id, second, PlayerId(t.options, seated->seat)));
            else
                body.Byte(t.options.startByte).Int(id);
            SendFrame(*seated, {kStartCommand, body});
        }
        // Sent after the loop, so the draw cannot reach the first seat before its nine cards.
        if (firstRummySeat)
            SendFrame(*firstRummySeat, {63, Body().Byte(room).Byte(tableByte).Byte(t.rummy->Extra())});
        // The server's own part of the start (an opening move, a first turn) follows the deals.
        RunReplies(t, client, frame.command, id, second);
        if (t.options.diceServer)
        {
            // The bets are taken until two seconds after the round's own seconds (the game sends
            // its bets once the seconds have passed).
            t.round = std::make_unique<DiceRound>(t.options.seatCount);
            // If the game ends early, EndGame raises the count and this timer finds a different
            // number, so it cannot close the bets of a later round.
            const int tableIndex = client.table, round = t.rounds;
            // A start byte of 10 gives (10 + 2) * 1000 = 12000 ms, and a negative one counts as 0
            // and gives 2000 ms.
            After((std::max<int>(t.options.startByte, 0) + 2) * 1000, [this, tableIndex, round] {
                if (m_Tables[static_cast<size_t>(tableIndex)].rounds == round)
                    CloseBets(tableIndex);
            });
        }
        return;
    }
    // These parts return true for every command of their game, also for a refused move, so the
    // relays and replies below do not answer it a second time.
    if (t.options.sheddingServer && OnShedding(t, client, frame))
        return;
    if (t.options.duelServer && OnDuel(t, client, frame))
        return;
    if (t.options.rummyServer && OnRummy(t, client, frame))
        return;
    if (t.options.diceServer && frame.command == 21)
    {
        // A seat's bets while the round takes them, to every seat; anything else is dropped.
        const std::vector<uint8_t> counts(in.begin() + 2, in.end());
        // Seat 0 places no bets. An accepted bet comes back to the bettor as well, with the seat
        // number added.
        if (t.round && client.seat != 0 && t.round->Bet(client.seat, counts))
            SendToSeats(t, {21, Body().Byte(room).Byte(tableByte).Byte(client.seat).Bytes(counts)}, nullptr);
        return;
    }
    if (frame.command == kChatCommand)
    {
        Body body;
        body.Byte(room).Byte(tableByte).Int(id).Bytes(std::vector<uint8_t>(in.begin() + 2, in.end()));
        // The sender is left out, unlike with most table messages.
        SendToSeats(t, {kChatCommand, body}, &client);
        return;
    }
    const int next = NextSeat(t, client.seat);
    const int32_t nextId = PlayerId(t.options, next);
    // The first relay for the command is the only one used, so the order of the relay lines
    // matters when two name the same command.
    for (const TableRelay& relay : t.options.relays)
    {
        if (relay.command != frame.command)
            continue;
        Body body;
        body.Byte(room).Byte(tableByte);
        if (relay.withMover)
            body.Int(id);
        const size_t available = in.size() - 2;
        // A negative keep means the whole rest. With the body 2 3 10 11 12 at room 2, table 3,
        // three bytes are available, and keep 2 passes on 10 11; a keep larger than the rest is
        // cut to it.
        const size_t keep = relay.keep < 0 ? available : std::min(available, static_cast<size_t>(relay.keep));
        body.Bytes(std::vector<uint8_t>(in.begin() + 2, in.begin() + 2 + static_cast<std::ptrdiff_t>(keep)));
        if (relay.withNext)
            body.Int(nextId);
        t.turnSeat = next;
        SendToSeats(t, {relay.send, body}, relay.toSender ? nullptr : &client);
        if (relay.endsGame)
            EndGame(t, "the game is over: seat " + std::to_string(client.seat) + " won");
        break;
    }
    // Runs with or without a matching relay, so a script can add its own messages after the
    // relayed one.
    RunReplies(t, client, frame.command, id, nextId);
}

// Passes plays (21) and passes (49) to the round, which judges them, and tells all seats the
// outcome. True means that the command belongs to this game, even when nothing came of it.
bool TablePeer::OnShedding(Table& t, Client& client, const Frame& frame)
{
    const std::vector<uint8_t>& in = frame.body;
    const int8_t room = t.options.room, tableByte = t.options.table;
    if (frame.command == 53)
        return true;   // the client has its cards
    if (frame.command != 21 && frame.command != 49)
        return false;
    if (!t.shedding)
        return true;
    const int32_t id = PlayerId(t.options, client.seat);
    SheddingRound::Turn turn;
    std::vector<int> played;
    if (frame.command == 21)
    {
        const size_t n = in.size() >= 3 ? in[2] : 0;
        for (size_t i = 0; i < n && 3 + i < in.size(); ++i)
            played.push_back(static_cast<int8_t>(in[3 + i]));
        // A body shorter than its count gives fewer cards, and the play is then not tried at all
        // instead of being played in part.
        if (played.size() == n)
            turn = t.shedding->Play(client.seat, played);
    }
    else
        turn = t.shedding->Pass(client.seat);
    if (!turn.taken)
    {
        // Not this seat's turn, or a play the rules refuse: the player is told and may try again.
        SendFrame(client, {54, Body().Byte(room).Byte(tableByte).String(frame.command == 21 ? "That does not beat the table." : "Not your turn.")});
        return true;
    }
    // When the round names no next player, the frame carries -1 in place of an id.
    const int32_t next = turn.next >= 0 ? PlayerId(t.options, turn.next) : -1;
    if (frame.command == 49)
    {
        SendToSeats(t, {49, Body().Byte(room).Byte(tableByte).Int(id).Int(next).Byte(turn.clear ? 1 : 0)}, nullptr);
        return true;
    }
    Body relayed;
    relayed.Byte(room).Byte(tableByte).Int(id).Byte(static_cast<int>(played.size()));
    for (int card : played)
        relayed.Byte(card);
    relayed.Int(next);
    SendToSeats(t, {21, relayed}, nullptr);
    if (!t.shedding->Over())
        return true;
    // The results: settled, then every seat's rank with its balance and experience changes.
    const std::array<int, SheddingRound::kSeats> ranks = t.shedding->Ranks();
    SendToSeats(t, {50, Body().Byte(room).Byte(tableByte)}, nullptr);
    // Indexed by rank, not by seat: rank 0 gains 30 and 20 experience, rank 3 loses 30 and gains
    // none. The balance changes add up to 0.
    static const int32_t balance[SheddingRound::kSeats] = {30, 10, -10, -30}, experience[SheddingRound::kSeats] = {20, 10, 5, 0};
    for (int seat = 0; seat < SheddingRound::kSeats; ++seat)
        SendToSeats(t,
                    {51, Body().Byte(room).Byte(tableByte).Int(PlayerId(t.options, seat)).Byte(ranks[seat]).Int(balance[ranks[seat]]).Int(experience[ranks[seat]])},
                    nullptr);
    t.shedding.reset();
    EndGame(t, "the game is over: seat " + std::to_string(client.seat) + " has no cards left");
    return true;
}

// Lets the round judge swaps (21), passes (49), new boards (24) and matched lines (64), and sends
// accepted ones to every seat. A refused one is only logged, and the sender gets no answer.
bool TablePeer::OnDuel(Table& t, Client& client, const Frame& frame)
{
    const std::vector<uint8_t>& in = frame.body;
    const int8_t room = t.options.room, tableByte = t.options.table;
    if (frame.command != 21 && frame.command != 64 && frame.command != 49 && frame.command != 24)
        return false;
    if (!t.duel || client.seat < 0 || client.seat >= DuelRound::kSeats)
        return true;
    const int32_t id = PlayerId(t.options, client.seat);
    const std::vector<uint8_t> body(in.begin() + 2, in.end());
    if (frame.command == 21)
    {
        if (body.size() != 2 || !t.duel->Swap(client.seat, static_cast<int8_t>(body[0]), static_cast<int8_t>(body[1])))
        {
            Note("seat " + std::to_string(client.seat) + "'s swap refused");
            return true;
        }
        SendToSeats(t, {21, Body().Byte(room).Byte(tableByte).Int(id).Byte(body[0]).Byte(body[1])}, nullptr);
        return true;
    }
    if (frame.command == 49)
    {
        if (!t.duel->Pass(client.seat))
        {
            Note("seat " + std::to_string(client.seat) + "'s pass refused");
            return true;
        }
        // Read after the pass was accepted, so it names the player whose turn it is now.
        SendToSeats(t, {49, Body().Byte(room).Byte(tableByte).Int(PlayerId(t.options, t.duel->Current()))}, nullptr);
        return true;
    }
    if (frame.command == 24)
    {
        if (!t.duel->NewBoard(client.seat))
        {
            Note("seat " + std::to_string(client.seat) + "'s new board refused");
            return true;
        }
        Body board;
        board.Byte(room).Byte(tableByte).Int(id);
        for (int8_t kind : t.duel->Cells())
            board.Byte(kind);
        SendToSeats(t, {24, board}, nullptr);
        return true;
    }
    std::vector<int> cells;
    // The bytes are read as signed, so a value above 127 reaches the round as a negative number.
    for (uint8_t cell : body)
        cells.push_back(static_cast<int8_t>(cell));
    const DuelRound::Result result = t.duel->Match(client.seat, cells);
    if (!result.taken)
    {
        Note("seat " + std::to_string(client.seat) + "'s lines refused");
        return true;
    }
    Body out;
    out.Byte(room).Byte(tableByte).Byte(static_cast<int>(result.matched.size()));
    // The two lists run in parallel, the fresh pair at i belonging to the matched cell at i. Three
    // matched cells therefore take the count 3 and nine bytes.
    for (size_t i = 0; i < result.matched.size(); ++i)
        out.Byte(result.matched[i]).Byte(result.fresh[i].first).Byte(result.fresh[i].second);
    out.Byte(result.combo).Byte(0);
    for (int s = 0; s < DuelRound::kSeats; ++s)
    {
        // Read after the match, so the seats are sent their new totals and not the changes.
        const DuelRound::Seat& values = t.duel->SeatValues(s);
        out.Int(PlayerId(t.options, s)).Byte(result.hit[static_cast<size_t>(s)] ? 1 : 0).Short(static_cast<int16_t>(values.power));
        out.Short(static_cast<int16_t>(values.hitPoints)).Short(static_cast<int16_t>(values.mana)).Byte(0);
    }
    SendToSeats(t, {64, out}, nullptr);
    if (!t.duel->Over())
        return true;
    Body results;
    results.Byte(room).Byte(tableByte);
    for (int s = 0; s < DuelRound::kSeats; ++s)
        results.Int(PlayerId(t.options, s)).Int(s == t.duel->Winner() ? 20 : -20);
    SendToSeats(t, {51, results}, nullptr);
    // The text is built before the call, while the round still exists; EndGame deletes it.
    EndGame(t, "the game is over: seat " + std::to_string(t.duel->Winner()) + " won the duel");
    return true;
}

// Handles draws (63), taking a discard (64), laying down melds (65) and discards (21). The round
// decides whether each is allowed. A refused draw is only logged, while the other refusals are
// answered to the sender alone.
bool TablePeer::OnRummy(Table& t, Client& client, const Frame& frame)
{
    const std::vector<uint8_t>& in = frame.body;
    const int8_t room = t.options.room, tableByte = t.options.table;
    if (frame.command != 21 && frame.command != 63 && frame.command != 64 && frame.command != 65)
        return false;
    if (!t.rummy || client.seat < 0 || client.seat >= RummyRound::kSeats)
        return true;
    RummyRound& round = *t.rummy;
    const int32_t id = PlayerId(t.options, client.seat);
    const std::vector<uint8_t> body(in.begin() + 2, in.end());
    // Read before the round changes, because the answers to a take have to name the player whose
    // discard was asked for. With no discard yet the client's own id stands in.
    const int32_t discarder = round.LastDiscarder() >= 0 ? PlayerId(t.options, round.LastDiscarder()) : id;
    if (frame.command == 63)
    {
        const int card = round.Draw(client.seat);
        if (card < 0)
        {
            Note("seat " + std::to_string(client.seat) + "'s draw refused");
            return true;
        }
        // Only the drawer is sent the card.
        SendFrame(client, {63, Body().Byte(room).Byte(tableByte).Byte(card)});
        return true;
    }
    if (frame.command == 64)
    {
        std::vector<int> with;
        // The first five bytes are cards from the hand, with 255 for an unused place, and the
        // sixth is the card to take: 12 13 255 255 255 14 asks for card 14 with 12 and 13.
        for (size_t i = 0; i < 5 && i < body.size(); ++i)
            if (body[i] != 255)
                with.push_back(static_cast<int8_t>(body[i]));
        // The index of the newest card in the discarder's row, worked out before the take can
        // change the row: four discards give 3. It does not go below 0.
        const int slot = round.LastDiscarder() >= 0 ? std::max(0, round.Discards(round.LastDiscarder()) - 1) : 0;
        if (body.size() != 6 || !round.Take(client.seat, with, body[5]))
        {
            SendFrame(client, {64, Body().Byte(room).Byte(tableByte).Int(discarder).Byte(0).Byte(slot)});
            return true;
        }
        // The turn marker moves to the discarder first, so that the taken card leaves its own row.
        SendToSeats(t, {49, Body().Byte(room).Byte(tableByte).Int(id).Int(discarder)}, nullptr);
        SendToSeats(t, {64, Body().Byte(room).Byte(tableByte).Int(discarder).Byte(1).Byte(static_cast<int>(with.size())).Byte(slot)}, nullptr);
        return true;
    }
    if (frame.command == 65)
    {
        // Starts with one open meld and begins another at each 255: 1 2 3 255 4 5 6 255 gives two
        // melds and an empty third one, which the erase below removes.
        std::vector<std::vector<int>> melds(1);
        for (uint8_t b : body)
            if (b == 255)
                melds.emplace_back();
            else
                melds.back().push_back(static_cast<int8_t>(b));
        melds.erase(std::remove_if(melds.begin(), melds.end(), [](const std::vector<int>& m) { return m.empty(); }), melds.end());
        if (!round.LayDown(client.seat, melds))
        {
            SendFrame(client, {65, Body().Byte(room).Byte(tableByte).Int(id).Byte(0).Byte(0)});
            return true;
        }
        Body out;
        out.Byte(room).Byte(tableByte).Int(id).Byte(1).Byte(0).Int(0).Int(0).Int(0).Int(0);
        // Counts cards and separators together and stops the output at twelve bytes: three melds
        // of three cards with a -1 after each fill it exactly, and anything further is left out.
        int written = 0;
        for (const std::vector<int>& meld : melds)
        {
            for (int card : meld)
                if (written++ < 12)
                    out.Byte(card);
            if (written++ < 12)
                out.Byte(-1);
        }
        SendToSeats(t, {65, out}, nullptr);
        return true;
    }
    // The remaining command, 21, discards exactly one card; any other length is dropped without an
    // answer.
    if (body.size() != 1)
        return true;
    const int card = static_cast<int8_t>(body[0]);
    const RummyRound::Discard discard = round.Play(client.seat, card);
    if (!discard.taken)
    {
        // Refused: the discarder keeps its turn and may choose again.
        SendFrame(client, {21, Body().Byte(room).Byte(tableByte).Int(id).Int(id).Byte(-1)});
        return true;
    }
    const int32_t next = discard.next >= 0 ? PlayerId(t.options, discard.next) : -1;
    SendToSeats(t, {21, Body().Byte(room).Byte(tableByte).Int(next).Int(id).Byte(card).Byte(discard.slot)}, nullptr);
    if (!round.Over())
        return true;
    // The result: balance changes, points, then each seat's cards left (a -1 after each of the
    // first three rows). The fewest points win.
    const std::array<int, RummyRound::kSeats> points = round.Points();
    // min_element returns the first of equal values, so a tie goes to the lower seat: with the
    // points 5, 3 and 3 seat 1 wins.
    const int winner = static_cast<int>(std::min_element(points.begin(), points.end()) - points.begin());
    Body result;
    result.Byte(room).Byte(tableByte);
    for (int s = 0; s < RummyRound::kSeats; ++s)
        result.Int(s == winner ? 30 : -10);
    for (int s = 0; s < RummyRound::kSeats; ++s)
        result.Int(points[static_cast<size_t>(s)]);
    for (int s = 0; s < RummyRound::kSeats; ++s)
    {
        // The rows differ in length, so the -1 after a row is what shows where the next seat's
        // cards begin.
        for (int left : round.Hand(s))
            result.Byte(left);
        if (s < RummyRound::kSeats - 1)
            result.Byte(-1);
    }
    SendToSeats(t, {51, result}, nullptr);
    EndGame(t, "the game is over: seat " + std::to_string(winner) + " has the fewest points");
    return true;
}

void TablePeer::RunReplies(Table& t, Client& client, int8_t command, int32_t id, int32_t nextId)
{
    // The server's own answers: each reply for this arrival of the command, in the file's order,
    // every receiver getting its own id where the body asks for it.
    const int8_t room = t.options.room, tableByte = t.options.table;
    const int next = NextSeat(t, client.seat);
    // Counts every frame that gets here, whether or not a reply matches, so "at 2" means the
    // second arrival of the command and not the second answer to it.
    const int arrival = ++t.arrivals[command];
    const int mover = client.seat;
    bool ended = false;
    for (const TableReply& reply : t.options.replies)
    {
        // The occurrence 0 matches every arrival.
        if (reply.command != command || (reply.occurrence != 0 && reply.occurrence != arrival))
            continue;
        for (auto& seated : m_Clients)
        {
            if (!seated->Live() || !seated->joined || seated->seat < 0 || seated->table != client.table)
                continue;
            const bool sender = seated.get() == &client;
            if ((reply.to == TableReply::To::kSender && !sender) || (reply.to == TableReply::To::kOthers && sender))
                continue;
            Body body;
            if (!reply.bare)
                body.Byte(room).Byte(tableByte);
            body.Bytes(PieceBytes(reply.pieces, id, nextId, PlayerId(t.options, seated->seat)));
            SendFrame(*seated, {reply.send, body});
        }
        t.turnSeat = next;
        ended = ended || reply.endsGame;
    }
    // Ends the game after all replies are out, so a "win" does not cut off later ones, and several
    // of them end it only once.
    if (ended)
        EndGame(t, "the game is over: the result after seat " + std::to_string(mover) + "'s " + std::to_string(command));
}

// The last step comes back to the seat itself. With four seats and only 0 and 3 taken, the one
// after 3 is (3 + 1) % 4 = 0, and from 0 the search passes 1 and 2 and finds 3.
int TablePeer::NextSeat(const Table& table, int seat) const
{
    // The next occupied seat after this one, wrapping; the seat itself when alone.
    for (int step = 1; step <= table.options.seatCount; ++step)
    {
        const int candidate = (seat + step) % table.options.seatCount;
        if (table.seatConnection[candidate] != 0)
            return candidate;
    }
    return seat;
}

// Puts the table back between games: every round is dropped and the ready marks are cleared, while
// the players keep their seats. It sends nothing, so a result has to go out before it is called.
void TablePeer::EndGame(Table& table, const std::string& why)
{
    if (table.round)
        ++table.rounds;   // a round ended early: its timed steps are void
    table.round.reset();
    table.shedding.reset();
    table.duel.reset();
    table.rummy.reset();
    table.playing = false;
    table.turnSeat = -1;
    std::fill(table.ready.begin(), table.ready.end(), false);
    Note(why);
}

// Reaches the joined clients of this table, people and seat players alike. A seat player's
// requests are only queued by SendFrame, so no move is handled in the middle of the loop and every
// seat gets this frame before the answers to it.
void TablePeer::SendToSeats(Table& table, const Frame& frame, const Client* except)
{
    for (auto& client : m_Clients)
        if (client.get() != except && client->Live() && client->joined && client->seat >= 0 && client->table >= 0 &&
            &m_Tables[static_cast<size_t>(client->table)] == &table)
            SendFrame(*client, frame);
}

// Runs a rule's steps in order on a socket connection. The socket is tested before every step, as
// an earlier one may have closed it.
void TablePeer::RunSteps(Client& client, const std::vector<Step>& steps)
{
    for (const Step& step : steps)
    {
        if (client.socket < 0)
            return;
        switch (step.kind)
        {
        case Step::Kind::kFrames:
            for (const Frame& frame : step.frames)
                SendFrame(client, frame);
            break;
        case Step::Kind::kRaw:
            // Raw bytes go out as they are, without framing or scrambling, and are not added to
            // the list of sent frames. A partial send closes the connection.
            if (send(client.socket, step.raw.data(), step.raw.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(step.raw.size()))
                CloseClient(client);
            break;
        case Step::Kind::kKey:
        {
            // The first byte of the step's body is the key's count and the rest are its bytes; an
            // empty body sends nothing.
            const std::vector<uint8_t>& body = step.frames.at(0).body;
            if (body.empty())
                break;
            if (!SendKey(client, static_cast<int8_t>(body[0]), std::vector<uint8_t>(body.begin() + 1, body.end()), false))
                return;
            break;
        }
        default:
            // The table closes a connection at once; the single peer's fault steps stay its own.
            {
                std::lock_guard<std::mutex> hold(m_Lock);
                ++m_Record.closedByPeer;
            }
            Note("connection " + std::to_string(client.number) + " closed by the peer");
            CloseClient(client);
            return;
        }
    }
}

// Delivers a frame either to a seat player, by a direct call, or to a socket. A failed send closes
// the client and the frame is not recorded, so a caller that goes on with the same client has to
// test its socket.
void TablePeer::SendFrame(Client& client, const Frame& frame)
{
    if (client.seatPlayer)
    {
        // One of the peer's own players: it reads the frame at once, and its requests go out
        // after its delay, each no earlier than the one before.
        {
            std::lock_guard<std::mutex> hold(m_Lock);
            m_Sent[client.number].push_back(frame);
        }
        client.seatPlayer->Receive(frame);
        const int delay = client.table >= 0 ? m_Tables[static_cast<size_t>(client.table)].options.seatDelayMilliseconds : 0;
        auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
        for (Frame& request : client.seatPlayer->TakeRequests())
        {
            // Raises the time to that of the client's latest waiting request, so the insertion
            // below puts the new one behind it.
            for (const Due& due : m_Due)
                if (due.client == &client)
                    at = std::max(at, due.at);
            // After every request due no later, so that equal times keep their order.
            auto place = std::find_if(m_Due.begin(), m_Due.end(), [&](const Due& due) { return due.at > at; });
            m_Due.insert(place, Due {&client, std::move(request), at});
        }
        return;
    }
    if (client.socket < 0)
        return;
    // Encoded once, and the loop then sends whatever is left; encoding again after a partial send
    // would run the same frame through the scrambler twice.
    const std::vector<uint8_t> bytes = EncodeFrame(frame, client.send);
    size_t sent = 0;
    while (sent < bytes.size())
    {
        const ssize_t n = send(client.socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            Note("connection " + std::to_string(client.number) + ": " + TableErrorText("send"));
            CloseClient(client);
            return;
        }
        sent += static_cast<size_t>(n);
    }
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // Recorded only after the socket has taken every byte.
        m_Sent[client.number].push_back(frame);
    }
    m_Changed.notify_all();
    Note("connection " + std::to_string(client.number) + " sent " + std::to_string(frame.command) + " (" +
         std::to_string(frame.body.size()) + " bytes)" + (frame.body.empty() ? "" : ": " + Hex(frame.body)));
}

// A second call returns at once, so each connection is counted as ended once. The client's entry
// stays in the list with no socket.
void TablePeer::CloseClient(Client& client)
{
    if (client.socket < 0)
        return;
    close(client.socket);
    // Cleared before Leave, so the messages Leave sends to the table skip this client and it no
    // longer counts as a person.
    client.socket = -1;
    // The seat is free again; the others keep playing (the seat players go when no person is
    // left).
    Leave(client);
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        ++m_Record.connectionsEnded;
    }
    m_Changed.notify_all();
}
}
