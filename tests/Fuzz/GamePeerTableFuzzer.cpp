// Fuzz target: the game-server peer's table file (mirel-gamepeer -table), one line at a time as
// the program reads it. A refused line says why and leaves the options as they were; an accepted
// one says nothing and keeps the seats within 2 to 5, every player's id other than -1 and every
// scripted body (deals, replies) within a frame; the member list of the table as it stands is
// built from any options.
#include "tests/Fuzz/FuzzSupport.h"

#include "tools/gamepeer/GamePeerTable.h"

#include <sstream>
#include <string>

namespace
{
bool SameDeals(const gamepeer::TableOptions& a, const gamepeer::TableOptions& b)
{
    if (a.deals.size() != b.deals.size())
        return false;
    for (size_t seat = 0; seat < a.deals.size(); ++seat)
        if (gamepeer::PieceBytes(a.deals[seat], 1, 2, 3) != gamepeer::PieceBytes(b.deals[seat], 1, 2, 3))
            return false;
    return true;
}

bool SameTable(const gamepeer::TableOptions& a, const gamepeer::TableOptions& b)
{
    return a.seatCount == b.seatCount && a.room == b.room && a.table == b.table && a.areaKind == b.areaKind && a.tableValue == b.tableValue &&
           a.startByte == b.startByte && a.players.size() == b.players.size() && a.relays.size() == b.relays.size() &&
           a.replies.size() == b.replies.size() && a.seatGame == b.seatGame && static_cast<bool>(a.seatPlayer) == static_cast<bool>(b.seatPlayer) &&
           a.seatDelayMilliseconds == b.seatDelayMilliseconds && a.diceServer == b.diceServer && a.sheddingServer == b.sheddingServer && SameDeals(a, b);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    gamepeer::TableOptions options;
    std::string line;
    while (std::getline(text, line))
    {
        const gamepeer::TableOptions before = options;
        std::string why;
        if (!gamepeer::ParseTableLine(line, options, why))
        {
            MIREL_FUZZ_CHECK(!why.empty(), "a refused line without a reason");
            MIREL_FUZZ_CHECK(SameTable(before, options), "a refused line changed the table");
            continue;
        }
        MIREL_FUZZ_CHECK(why.empty(), "an accepted line with a reason: %s", why.c_str());
        MIREL_FUZZ_CHECK(options.seatCount >= 2 && options.seatCount <= 5, "%d seats", options.seatCount);
        for (const gamepeer::TablePlayer& player : options.players)
            MIREL_FUZZ_CHECK(player.record.id != -1, "a player with the empty seat's id");
        MIREL_FUZZ_CHECK(options.deals.size() == 5, "%zu deals", options.deals.size());
        // Every scripted body fits a frame with its area bytes, whatever ids are filled in.
        for (const gamepeer::TableReply& reply : options.replies)
            MIREL_FUZZ_CHECK(gamepeer::PieceBytes(reply.pieces, -1, -1, -1).size() + 2 <= gamepeer::kMaxBody, "a reply beyond a frame");
        for (const auto& deal : options.deals)
            MIREL_FUZZ_CHECK(gamepeer::PieceBytes(deal, -1, -1, -1).size() + 2 <= gamepeer::kMaxBody, "a deal beyond a frame");
    }
    std::vector<bool> occupied(static_cast<size_t>(options.seatCount), true), ready(static_cast<size_t>(options.seatCount), false);
    const std::vector<uint8_t> members = gamepeer::MembersBody(options, occupied, ready);
    MIREL_FUZZ_CHECK(members.size() >= 10 + 4 * static_cast<size_t>(options.seatCount), "a member list of %zu bytes", members.size());
    return 0;
}
