#pragma once
// The peer's own players at a table: a seat player sits in a seat no person holds and speaks to
// the table as a game client does. It reads what the table sends its seat (the member list 8,
// ready confirmations 16, the start 20 and the game's own commands, each with the area bytes
// first) and makes the requests a client makes (ready 16, the owner's start 20, its moves), which
// the table takes as if they came from that seat's connection. The table sends them after its
// seat players' delay, so that the other players see them at a human pace.
//
// Not thread-safe: the table's thread drives it.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace gamepeer
{
class SeatPlayer
{
public:
    SeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed);
    virtual ~SeatPlayer() = default;
    SeatPlayer(const SeatPlayer&) = delete;
    SeatPlayer& operator=(const SeatPlayer&) = delete;

    // A frame the table sent to this seat.
    void Receive(const Frame& frame);
    // The requests made since the last call, in order (bodies with the area bytes first).
    std::vector<Frame> TakeRequests();

    int32_t Self() const { return m_Self; }
    bool Playing() const { return m_Playing; }
    // Games this player has seen end since it sat down.
    int GamesEnded() const { return m_GamesEnded; }

protected:
    // The start (20) with the body after the area bytes.
    virtual void Begin(const std::vector<uint8_t>& start) = 0;
    // A game command (not 8, 9, 16 or 20) with the body after the area bytes.
    virtual void Take(int8_t command, const std::vector<uint8_t>& body) = 0;
    // The player owns the table (as the last member list said).
    bool Owner() const { return m_Owner == m_Self; }
    // A request of the game: [room, table, body...].
    void Request(int8_t command, const std::vector<uint8_t>& body);
    // The game is over (a result came, or the player's own final move went out): the player is
    // ready again for the next one.
    void GameOver();

    std::mt19937 m_Random;

private:
    void ReadMembers(const std::vector<uint8_t>& body);
    void AfterLobbyChange();

    int8_t m_Room, m_Table;
    int32_t m_Self;
    int32_t m_Owner = -1;
    bool m_Playing = false;
    bool m_ReadySent = false;
    bool m_StartSent = false;
    int m_GamesEnded = 0;
    // The other occupied seats' ids with their ready marks.
    std::vector<std::pair<int32_t, bool>> m_Others;
    std::vector<Frame> m_Requests;
};

// Makes the seat player of a game for a seat: the table's area bytes, the seat's player id and a
// seed of its own.
using SeatPlayerMaker = std::function<std::unique_ptr<SeatPlayer>(int8_t room, int8_t table, int32_t self, uint32_t seed)>;

// The seat player of a game by its name ("five", "xiangqi", "dice", "shedding", "duel",
// "rummy"); an empty maker
// for another name.
SeatPlayerMaker SeatPlayerFor(const std::string& game);
}
