#pragma once
// The server's part of a game table for several game clients at once: each connection that
// logs in takes the next seat (its player record answers the login), is put into the table's
// area (state 3 and the area kind once the login is taken) and, when it asks for the area (6),
// every seated client gets the member list (8). Ready toggles (16) are confirmed to every seat,
// the owner's start (20) starts the game for every seat, chat lines (9) reach the other seats,
// and the game's own commands are relayed as the table's relay rules say: unchanged, or with
// the mover's id before and the next mover's id after (turn order), to the other seats or to
// all; a relay that ends the game (the win) returns the table to the lobby.
//
// Loopback only, one thread of its own; every connection runs the common rules of Options as
// the single-connection peer does (data answers and the like). The record and the log lines
// have the single peer's form ("connection N frame C (n bytes): HEX").
#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/GamePeerLogin.h"
#include "tools/gamepeer/GamePeerMap.h"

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

// The player of one seat: the login's record and what the member list says of it.
struct TablePlayer
{
    PlayerRecord record;   // its id and balance are the seat's
    std::string name;
    int32_t experience = 0;
    int16_t icon = -1;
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
    std::vector<TableRelay> relays;
};

// One line of a table file into the options: "seats N", "area ROOM TABLE", "kind K",
// "value V", "start B", "player ID NAME BALANCE [EXPERIENCE [ICON]]",
// "relay CMD [as CMD] [mover] [keep N] [next] [others] [win]"; false with the reason.
bool ParseTableLine(const std::string& line, TableOptions& options, std::string& why);
// The member list (8) of the table as it stands: room, table, owner id, table value, then each
// seat (id, name, balance, no items, experience, ready, icon; an empty seat is id -1 alone).
// Seat i holds players[i] while occupied[i] is set.
std::vector<uint8_t> MembersBody(const TableOptions& options, const std::vector<bool>& occupied, const std::vector<bool>& ready);

class TablePeer
{
public:
    explicit TablePeer(TableOptions options);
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
    void Serve();
    void Accept();
    void ReadFrom(Client& client);
    void OnFrame(Client& client, const Frame& frame);
    void OnTableFrame(Client& client, const Frame& frame);
    void RunSteps(Client& client, const std::vector<Step>& steps);
    void SendFrame(Client& client, const Frame& frame);
    void SendToSeats(const Frame& frame, const Client* except);
    void CloseClient(Client& client);
    void Wake();
    void Note(const std::string& line);
    Client* SeatClient(int seat);

    TableOptions m_Options;
    uint16_t m_Port = 0;
    int m_Listener = -1;
    int m_Wake = -1;
    std::vector<std::unique_ptr<Client>> m_Clients;
    // The table: which connection sits in each seat (0 for none), ready marks, the game.
    std::vector<int> m_SeatConnection;
    std::vector<bool> m_Ready;
    bool m_Playing = false;
    int m_TurnSeat = -1;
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
