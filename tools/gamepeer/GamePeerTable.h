#pragma once
// The server's part of a game table for several game clients at once: each connection that
// logs in takes the next seat (its player record answers the login), is put into the table's
// area (state 3 and the area kind once the login is taken) and, when it asks for the area (6),
// every seated client gets the member list (8). Ready toggles (16) are confirmed to every seat,
// the owner's start (20) starts the game for every seat, chat lines (9) reach the other seats,
// and the game's own commands are relayed as the table's relay rules say: unchanged, or with
// the mover's id before and the next mover's id after (turn order), to the other seats or to
// all; a relay that ends the game (the win) returns the table to the lobby. For games whose
// server has a part of its own, each seat can get a start of its own (its dealt hand, its board)
// and a command can be answered with scripted replies (to the sender, all or the others, on
// every arrival or only on the Nth; the owner's start too, after the deals), one of which can be
// the result that ends the game.
//
// Seats no person holds can be filled with the peer's own seat players (GamePeerSeat.h), which
// get ready, start when they own the table and make their moves after a delay, as a person at a
// game client would. In hall mode the table peer serves several tables (one per game) behind the
// game hall: the login and the maps are the common rules' (the peer's own scenario), and a person
// reaches a table from the hall (see TablePeer's hall constructor).
//
// Loopback only, one thread of its own; every connection runs the common rules of Options as
// the single-connection peer does (data answers and the like). The record and the log lines
// have the single peer's form ("connection N frame C (n bytes): HEX").
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"
#include "tools/gamepeer/GamePeerSeat.h"

#include <map>
#include <memory>

namespace gamepeer
{
// The table's commands on the wire (after the command, the area bytes room and table come first
// in every one of them but 8's own order, 16 and the login's).
constexpr int8_t kLoginTakenCommand = -70;
constexpr int8_t kAreaKindCommand = 61;
constexpr int8_t kAreaRequestCommand = 6;
constexpr int8_t kMembersCommand = 8;
constexpr int8_t kChatCommand = 9;
constexpr int8_t kReadyCommand = 16;
constexpr int8_t kStartCommand = 20;
// The hall's: a table picked from a room's list (room, table, text), leaving a table (15, then
// 7 with the room), a room picked from the hall's list (7 with the room).
constexpr int8_t kTablePickCommand = 8;
constexpr int8_t kLeaveCommand = 15;
constexpr int8_t kRoomCommand = 7;
// What the game asks for as it enters map 21 (the games room).
constexpr int8_t kHouseInfoCommand = -67;
// The client's description of itself at the login (its screen, the display scale - 1 last).
constexpr int8_t kClientInfoCommand = -17;

// The player of one seat: the login's record and what the member list says of it.
struct TablePlayer
{
    PlayerRecord record;   // its id and balance are the seat's
    std::string name;
    int32_t experience = 0;
    int16_t icon = -1;
    // The look the member list gives the seat's figure: the item (look template) ids it wears.
    std::vector<int16_t> look;
};

// How the table answers one game command from a seat: [room, table, bytes...] comes in, and
// `send` goes out with [room, table, (mover id), bytes (the first `keep`, -1 all), (next mover
// id)] to every seat (or only to the others).
struct TableRelay
{
    int8_t command = 0;
    int8_t send = 0;
    bool withMover = false;
    int keep = -1;
    bool withNext = false;
    bool toSender = true;
    bool endsGame = false;
};

// A piece of a scripted body: bytes as written, or a player id (4 bytes) filled in as it is
// sent: the mover's, the next occupied seat's after the mover's, or the receiving seat's own.
struct TablePiece
{
    enum class Kind
    {
        kBytes,
        kMover,
        kNext,
        kSelf
    };
    Kind kind = Kind::kBytes;
    std::vector<uint8_t> bytes;
};

// The server's own answer to a game command from a seat: `send` with [room, table (unless
// bare), pieces...] to the sender, every seat or the others; on every arrival of the command or
// only on its Nth in the game (counted from the start); one that ends the game (the result)
// returns the table to the lobby. Several replies to one arrival go out in the file's order.
struct TableReply
{
    enum class To
    {
        kSender,
        kAll,
        kOthers
    };
    int8_t command = 0;
    int8_t send = 0;
    int occurrence = 0;   // 0: every arrival
    To to = To::kSender;
    bool bare = false;
    bool endsGame = false;
    std::vector<TablePiece> pieces;
};

struct TableOptions
{
    // The key and the rules every connection runs (data answers, weather, ...).
    Options connection;
    int8_t room = 4;
    int8_t table = -9;
    int8_t areaKind = 1;       // 61's kind
    int32_t tableValue = 0;
    int seatCount = 2;         // 2 to 5
    // The players in the order their clients log in; seat 0 is the owner.
    std::vector<TablePlayer> players;
    // 20's body after the area bytes: this byte, then the first mover's id (the owner).
    int8_t startByte = 30;
    // A seat's own 20 body after the area bytes (its hand, its board values), in place of the
    // byte and the owner; the mover is the owner, the next the seat after it. Empty: the default.
    std::vector<std::vector<TablePiece>> deals = std::vector<std::vector<TablePiece>>(5);
    std::vector<TableRelay> relays;
    std::vector<TableReply> replies;
    // The peer's own players for the seats no person holds (none when empty), the name of their
    // game ("five", "xiangqi"), and how long each of their requests waits (a human pace).
    SeatPlayerMaker seatPlayer;
    std::string seatGame;
    int seatDelayMilliseconds = 1500;
    // The server's own part of the dice table: the round's bets (21), betting closed (62) two
    // seconds after the start's seconds, the throw (37) and the payouts (51) at the seat
    // players' pace; the owner is the house.
    bool diceServer = false;
    // The server's own part of the shedding game (GamePeerSeatCards.h): the deal to each seat,
    // the plays and passes checked and relayed, the results; four seats.
    bool sheddingServer = false;
    // The server's own part of the gem duel (GamePeerSeatDuel.h): the board at the start, the
    // swaps and reported lines checked, the match results and the result; two seats.
    bool duelServer = false;
    // The server's own part of the rummy table (GamePeerSeatRummy.h): the deal, the draws,
    // takes, lay-downs and discards checked and told, the result; four seats, all taken.
    bool rummyServer = false;
    // Hall mode: the seat a person takes first (the others are the seat players').
    int personSeat = 0;
    // Hall mode: the world map's place map (its number) whose way leads to this table's room; -1
    // for none.
    int placeMap = -1;
};

// One line of a table file into the options: "seats N", "area ROOM TABLE", "kind K",
// "value V", "start B", "player ID NAME BALANCE [EXPERIENCE [ICON]]",
// "relay CMD [as CMD] [mover] [keep N] [next] [others] [win]",
// "deal SEAT PIECE...", "reply CMD [at N] [as CMD] [sender|all|others] [bare] [win] : PIECE...",
// "seat-players GAME" (five, xiangqi, dice, shedding, duel, rummy), "seat-delay MS",
// "server dice|shedding|duel|rummy",
// where a piece is hex bytes or mover, next or self (a player id); false with the reason.
bool ParseTableLine(const std::string& line, TableOptions& options, std::string& why);
// The member list (8) of the table as it stands: room, table, owner id, table value, then each
// seat (id, name, balance, its look (item ids), experience, ready, icon; an empty seat is id -1
// alone).
// Seat i holds players[i] while occupied[i] is set.
std::vector<uint8_t> MembersBody(const TableOptions& options, const std::vector<bool>& occupied, const std::vector<bool>& ready);
// The bytes of scripted pieces with the ids filled in.
std::vector<uint8_t> PieceBytes(const std::vector<TablePiece>& pieces, int32_t mover, int32_t next, int32_t self);
// The seed of the made-th seat player the peer makes (counted from 1 over the peer's run), for
// its seat: a test that models the peer's players replays them with it.
constexpr uint32_t SeatPlayerSeed(int made, int seat) { return static_cast<uint32_t>(made * 7919 + seat); }

class TablePeer
{
public:
    // One table: each login takes the next seat.
    explicit TablePeer(TableOptions options);
    // Hall mode: the tables of the hall, one per game (each with its room and table bytes); the
    // connection's rules (the peer's own scenario) serve the login and the maps. The hall's item
    // (-1 with 3) gets the client state 3; the area kind request 61 gets the kind of the table of
    // the place map the player came from (the first table's without one); the area request 6
    // seats the player in seat 0 of that table (the seat players fill the others) and sends the
    // member list, or without a table the room list (6: room, table count, kind, 0 per table); a
    // room's request 7 gets its tables (7: the room, then per table its table byte, seats taken
    // and seats (low and high four bits), playing (bit 0) and its value), a table's pick 8 its
    // kind (61) and then its seat; leaving (15, then 7) frees the seat and returns the player to
    // the hall (the client state 9). Entering map 21 (its request -67) leads the same way to the
    // table: the client state 3 at once.
    TablePeer(Options connection, std::vector<TableOptions> hall);
    ~TablePeer();   // Stop()
    TablePeer(const TablePeer&) = delete;
    TablePeer& operator=(const TablePeer&) = delete;

    bool Start(std::string* error = nullptr);
    uint16_t Port() const { return m_Port; }
    void Stop();

    // Sends a frame to one connection (1 for the first accepted), once its key is out.
    void Send(int connection, int8_t command, std::vector<uint8_t> body = {});

    Record Snapshot() const;
    bool WaitFor(const std::function<bool(const Record&)>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // The frames the peer sent to a connection, in order (unscrambled).
    std::vector<Frame> SentTo(int connection) const;

    void SetLog(std::function<void(const std::string&)> log) { m_Log = std::move(log); }

private:
    struct Client;
    struct Table;
    struct Due;
    struct Timer;
    void Serve();
    void Accept();
    void ReadFrom(Client& client);
    void OnFrame(Client& client, const Frame& frame);
    bool OnHallFrame(Client& client, const Frame& frame);
    void OnTableFrame(Client& client, const Frame& frame);
    void RunReplies(Table& table, Client& client, int8_t command, int32_t id, int32_t nextId);
    void RunSteps(Client& client, const std::vector<Step>& steps);
    // Writes a key frame to the client (plain for its first, else under its send key) and
    // installs the key it holds as the single peer does; false when the write failed.
    bool SendKey(Client& client, int8_t count, const std::vector<uint8_t>& keyBytes, bool first);
    void SendFrame(Client& client, const Frame& frame);
    void SendToSeats(Table& table, const Frame& frame, const Client* except);
    void SendMembers(Table& table);
    void CloseClient(Client& client);
    void Wake();
    void Note(const std::string& line);
    int NextSeat(const Table& table, int seat) const;
    void EndGame(Table& table, const std::string& why);
    void Sit(Client& client, int tableIndex);
    void Leave(Client& client);
    void FillSeats(int tableIndex);
    void EmptySeatPlayers(Table& table);
    void RunDue();
    int DueTimeout() const;
    void After(int milliseconds, std::function<void()> run);
    void CloseBets(int tableIndex);
    bool OnShedding(Table& table, Client& client, const Frame& frame);
    bool OnDuel(Table& table, Client& client, const Frame& frame);
    bool OnRummy(Table& table, Client& client, const Frame& frame);

    Options m_Connection;
    bool m_Hall = false;
    uint16_t m_Port = 0;
    int m_Listener = -1;
    int m_Wake = -1;
    std::vector<std::unique_ptr<Client>> m_Clients;
    std::vector<Table> m_Tables;
    // Seat players' requests waiting for their time, in the order they are due.
    std::vector<Due> m_Due;
    // The tables' own timed steps (the dice round's), in the order they are due.
    std::vector<Timer> m_Timers;
    int m_SeatPlayersMade = 0;
    std::function<void(const std::string&)> m_Log;

    mutable std::mutex m_Lock;   // guards m_Record, m_Sent, m_Posted, m_Stop
    mutable std::condition_variable m_Changed;
    Record m_Record;
    std::map<int, std::vector<Frame>> m_Sent;
    std::vector<std::pair<int, Frame>> m_Posted;
    bool m_Stop = false;
    std::thread m_Thread;
};
}
