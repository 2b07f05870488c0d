/*
 * Plays the lobby part of a seat for the game-specific players and picks which of them to build.
 * Receive takes each frame from the table, keeps the member and ready state from it, and hands a
 * start to Begin and later game frames to Take, both supplied by the derived class. Answers are
 * not sent from here: Request queues them with the area bytes in front, and the caller collects
 * them with TakeRequests. A game runs from a start frame until the derived class calls GameOver,
 * which returns the seat to the lobby and may queue the next ready request at once.
 */
#include "tools/gamepeer/GamePeerSeat.h"

#include "tools/gamepeer/GamePeerSeatCards.h"
#include "tools/gamepeer/GamePeerSeatDice.h"
#include "tools/gamepeer/GamePeerSeatDuel.h"
#include "tools/gamepeer/GamePeerSeatFive.h"
#include "tools/gamepeer/GamePeerSeatRummy.h"
#include "tools/gamepeer/GamePeerSeatXiangqi.h"
#include "tools/gamepeer/GamePeerTable.h"

#include <algorithm>

namespace gamepeer
{
namespace
{
// A reader over a body that stops at its end: every read past it gives 0 and marks it short.
struct SeatReader
{
    // Held by reference, so the body has to outlive the reader.
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
    bool ok = true;

    bool More() const { return at < bytes.size(); }
    // Reads big-endian: the bytes 0x01 0x02 give 0x0102, or 258. A value cut off by the end gives
    // 0 rather than its first bytes, so callers test ok before they use what they read.
    uint32_t Take(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
        {
            if (at >= bytes.size())
            {
                ok = false;
                return 0;
            }
            value = value << 8 | bytes[at++];
        }
        return value;
    }
    int8_t Byte() { return static_cast<int8_t>(Take(1)); }
    int16_t Short() { return static_cast<int16_t>(Take(2)); }
    int32_t Int() { return static_cast<int32_t>(Take(4)); }
    void Skip(size_t count)
    {
        // The subtraction cannot wrap, because Take and Skip both keep at within the size of the
        // body.
        if (bytes.size() - at < count)
            ok = false;
        at = std::min(bytes.size(), at + count);
    }
};
}

SeatPlayer::SeatPlayer(int8_t room, int8_t table, int32_t self, uint32_t seed)
    : m_Random(seed), m_Room(room), m_Table(table), m_Self(self)
{
}

void SeatPlayer::Receive(const Frame& frame)
{
    const std::vector<uint8_t>& in = frame.body;
    if (frame.command == kReadyCommand)
    {
        // [id, ready]: no area bytes.
        SeatReader r {in};
        // With no area bytes to compare, the id alone decides whom the mark belongs to; an id that
        // is neither this seat nor a listed one changes nothing.
        const int32_t id = r.Int();
        const bool ready = r.Byte() != 0;
        if (!r.ok)
            return;
        // A confirmation of "not ready" also clears the mark, and AfterLobbyChange then asks again
        // if the seat is not the owner's.
        if (id == m_Self)
            m_ReadySent = ready;
        for (auto& other : m_Others)
            if (other.first == id)
                other.second = ready;
        AfterLobbyChange();
        return;
    }
    // Everything else names the table first.
    if (in.size() < 2 || static_cast<int8_t>(in[0]) != m_Room || static_cast<int8_t>(in[1]) != m_Table)
        return;
    const std::vector<uint8_t> body(in.begin() + 2, in.end());
    if (frame.command == kMembersCommand)
    {
        ReadMembers(body);
        AfterLobbyChange();
        return;
    }
    if (frame.command == kChatCommand)
        return;
    if (frame.command == kStartCommand)
    {
        // Set before Begin, because GameOver does nothing while no game is running.
        m_Playing = true;
        m_StartSent = false;
        Begin(body);
        return;
    }
    // Outside a game these frames are dropped, so the derived class sees a game command only
    // between its start and its end.
    if (m_Playing)
        Take(frame.command, body);
}

void SeatPlayer::ReadMembers(const std::vector<uint8_t>& body)
{
    SeatReader r {body};
    m_Owner = r.Int();
    r.Int();   // the table value
    std::vector<std::pair<int32_t, bool>> others;
    while (r.ok && r.More())
    {
        const int32_t id = r.Int();
        // An empty seat is just the id -1 with no fields after it, so the next entry follows
        // directly.
        if (id == -1)
            continue;
        // The length goes through uint16_t so that one above 32767 does not turn negative and then
        // into a huge skip.
        r.Skip(static_cast<uint16_t>(r.Short()));   // name
        r.Int();                                     // balance
        const int items = r.Byte();
        // Two bytes an item; a negative count is taken as none.
        r.Skip(static_cast<size_t>(std::max(0, items)) * 2);
        r.Int();   // experience
        const bool ready = r.Byte() != 0;
        r.Short();   // icon
        // An entry cut short is dropped, while the complete ones before it are kept.
        if (!r.ok)
            break;
        if (id == m_Self)
            m_ReadySent = m_ReadySent || ready;   // a list older than its request does not undo it
        else
            others.push_back({id, ready});
    }
    // Replaced as a whole, so a player who has left no longer holds up the owner's start.
    m_Others = others;
}

void SeatPlayer::AfterLobbyChange()
{
    if (m_Playing)
        return;
    if (m_Owner != m_Self)
    {
        // A seat player is ready as soon as it sits and again after every game.
        if (!m_ReadySent)
        {
            m_ReadySent = true;
            Request(kReadyCommand, {1});
        }
        return;
    }
    // The owner starts once every other occupied seat is ready.
    const bool allReady = !m_Others.empty() && std::all_of(m_Others.begin(), m_Others.end(), [](const auto& o) { return o.second; });
    // The list must not be empty, since all_of is true for an empty one and an owner alone would
    // ask to start. m_StartSent keeps later lobby frames from repeating the request until a start
    // arrives or a game ends.
    if (allReady && !m_StartSent)
    {
        m_StartSent = true;
        Request(kStartCommand, {});
    }
}

void SeatPlayer::Request(int8_t command, const std::vector<uint8_t>& body)
{
    Frame frame {command, {static_cast<uint8_t>(m_Room), static_cast<uint8_t>(m_Table)}};
    frame.body.insert(frame.body.end(), body.begin(), body.end());
    m_Requests.push_back(std::move(frame));
}

void SeatPlayer::GameOver()
{
    // Makes a repeated call harmless: where a result comes once per seat, the first one ends the
    // game and m_GamesEnded rises by one, not four.
    if (!m_Playing)
        return;
    m_Playing = false;
    ++m_GamesEnded;
    // The table clears every ready mark at the end of a game.
    m_ReadySent = false;
    m_StartSent = false;
    for (auto& other : m_Others)
        other.second = false;
    // Has to come after m_Playing and the marks are reset. A seat that is not the owner's queues
    // its ready request here, while an owner waits for new ready marks from the others.
    AfterLobbyChange();
}

std::vector<Frame> SeatPlayer::TakeRequests()
{
    std::vector<Frame> out;
    // The swap leaves the queue empty, so each request is handed out once.
    out.swap(m_Requests);
    return out;
}

// The result is a factory, not a player, so one lookup can serve several seats. For an unknown
// name the function is empty; test it before calling, since calling an empty std::function throws.
SeatPlayerMaker SeatPlayerFor(const std::string& game)
{
    if (game == "five")
        return [](int8_t room, int8_t table, int32_t self, uint32_t seed) -> std::unique_ptr<SeatPlayer> {
            return std::make_unique<FiveSeatPlayer>(room, table, self, seed);
        };
    if (game == "xiangqi")
        return [](int8_t room, int8_t table, int32_t self, uint32_t seed) -> std::unique_ptr<SeatPlayer> {
            return std::make_unique<XiangqiSeatPlayer>(room, table, self, seed);
        };
    if (game == "dice")
        return [](int8_t room, int8_t table, int32_t self, uint32_t seed) -> std::unique_ptr<SeatPlayer> {
            return std::make_unique<DiceSeatPlayer>(room, table, self, seed);
        };
    if (game == "shedding")
        return [](int8_t room, int8_t table, int32_t self, uint32_t seed) -> std::unique_ptr<SeatPlayer> {
            return std::make_unique<SheddingSeatPlayer>(room, table, self, seed);
        };
    if (game == "duel")
        return [](int8_t room, int8_t table, int32_t self, uint32_t seed) -> std::unique_ptr<SeatPlayer> {
            return std::make_unique<DuelSeatPlayer>(room, table, self, seed);
        };
    if (game == "rummy")
        return [](int8_t room, int8_t table, int32_t self, uint32_t seed) -> std::unique_ptr<SeatPlayer> {
            return std::make_unique<RummySeatPlayer>(room, table, self, seed);
        };
    return {};
}
}
