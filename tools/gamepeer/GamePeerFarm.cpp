/*
 * Plays the server's side of the game's farm: it keeps a small farm world in memory and answers
 * requests from it. Text lines fill a FarmOptions through ParseFarmLine, a FarmServer takes that
 * over as its live state, and FarmRules ties the server to the peer with one rule per command. A
 * received frame then goes through Answer, which takes the lock, lets AnswerLocked decode it,
 * check it, change the state and build the reply, and records a readable line. State and Requests
 * hand out copies, since frames arrive on the peer's thread while a test looks on.
 */
#include "tools/gamepeer/GamePeerFarm.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace gamepeer
{
namespace
{
// Reads a request body as the game wrote it; a body that ends early makes `ok` false and every
// later read 0.
class FarmRequestReader
{
public:
    // Only a reference is kept, so the body must outlive the reader.
    explicit FarmRequestReader(const std::vector<uint8_t>& body) : m_Body(body) {}
    // The cast brings back the sign: the byte FF reads as -1, the value that stands for no seed in
    // a plant request.
    int8_t Byte() { return static_cast<int8_t>(Take(1)); }
    int16_t Short() { return static_cast<int16_t>(Take(2)); }
    int32_t Int() { return static_cast<int32_t>(Take(4)); }
    bool ok = true;

private:
    // Joins count bytes, the highest first: 01 2C gives 1 * 256 + 44 = 300.
    uint32_t Take(size_t count)
    {
        if (m_At + count > m_Body.size())
        {
            ok = false;
            // Moving to the end makes every later read fail as well, even a shorter one that the
            // leftover bytes could have filled.
            m_At = m_Body.size();
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = (value << 8) | m_Body[m_At++];
        return value;
    }
    const std::vector<uint8_t>& m_Body;
    size_t m_At = 0;
};

// Accepts a text only when all of it is a decimal number within the range: strtol stops at the
// first character it cannot use, so "12x" leaves end on the x and fails. value is written even
// when the result is false.
bool FarmInt(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 && value >= low && value <= high;
}

// Writes the 7 bytes that follow a cell's seed. The seed is left to the caller, because an empty
// cell is sent as its seed alone.
void FarmCellFields(Body& body, const FarmCellState& cell)
{
    body.Short(cell.minutes).Byte(cell.vigour).Byte(cell.taken).Byte(cell.dry).Byte(cell.careA).Byte(cell.careB);
}

// Writes the 10 bytes that follow an animal's kind, which the caller writes first for the same
// reason as a cell's seed.
void FarmAnimalFields(Body& body, const FarmAnimalState& animal)
{
    body.Int(animal.age).Byte(animal.mood).Byte(animal.extra).Byte(animal.produce).Byte(animal.sick).Byte(animal.needA).Byte(animal.needB);
}

// Writes a count byte, then id and count for each entry: 3 bytes an entry with narrow ids, 4 with
// wide ones. The reader cannot tell the two forms apart from the bytes, so wideIds must suit the
// list's place in the body.
void FarmEntries(Body& body, const std::vector<FarmStock>& list, bool wideIds)
{
    body.Byte(static_cast<int8_t>(list.size()));
    for (const FarmStock& entry : list)
    {
        if (wideIds)
            body.Short(entry.id);
        else
            body.Byte(entry.id);
        body.Short(entry.count);
    }
}

// Gives the first entry with the id, whatever its count. The pointer goes into the vector, so it
// is good only until the list next grows or loses an entry.
FarmStock* FindStock(std::vector<FarmStock>& list, int id)
{
    for (FarmStock& entry : list)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Adds count of id to the list (appended when it holds none).
void AddStock(std::vector<FarmStock>& list, int16_t id, int count)
{
    if (FarmStock* entry = FindStock(list, id))
        entry->count = static_cast<int16_t>(entry->count + count);
    else
        list.push_back({id, static_cast<int16_t>(count)});
}

// Takes one of id from the list; false when none is there.
bool TakeOne(std::vector<FarmStock>& list, int id)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id && list[i].count > 0)
        {
            // An entry that reaches 0 is removed, so a count of 2 becomes 1 and stays, and a count
            // of 1 takes the entry with it.
            if (--list[i].count == 0)
                list.erase(list.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

Frame FarmFrame(int8_t command, const Body& body)
{
    return {command, body.Take()};
}

// The parts of a line after its key, each a number within the range.
bool FarmNumbers(const std::vector<std::string>& words, size_t least, size_t most, std::vector<long>& values, std::string& why)
{
    // words[0] is the key, so "plot 10 20" has three words and two values. The list must not be
    // empty, or the unsigned subtraction would wrap round.
    if (words.size() - 1 < least || words.size() - 1 > most)
    {
        why = "'" + words[0] + "' takes " + std::to_string(least) + (least == most ? "" : " to " + std::to_string(most)) + " value(s)";
        return false;
    }
    for (size_t i = 1; i < words.size(); ++i)
    {
        long value;
        // The limits are those of a 32-bit number, which lets callers cast any value to int32_t
        // without a check of their own. The lowest is written as a subtraction because 2147483648
        // does not fit a 32-bit long.
        if (!FarmInt(words[i], -2147483647L - 1, 2147483647L, value))
        {
            why = "'" + words[i] + "' is not a number";
            return false;
        }
        values.push_back(value);
    }
    return true;
}

bool InRange(long value, long low, long high, const char* what, std::string& why)
{
    if (value >= low && value <= high)
        return true;
    why = std::string(what) + " must be " + std::to_string(low) + " to " + std::to_string(high);
    return false;
}
}

// Reads one line of the farm's description, a key and its numbers, into options. Each branch
// checks all its values before it stores anything, so a refused line leaves options as they were
// and puts the reason in why.
bool ParseFarmLine(const std::string& line, FarmOptions& options, std::string& why)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    // The comma operator sets why and returns false in one statement; the same form is used
    // further down.
    if (words.empty())
        return why = "an empty line", false;
    const std::string& key = words[0];
    std::vector<long> v;
    if (key == "player")
    {
        if (!FarmNumbers(words, 1, 1, v, why))
            return false;
        options.playerId = static_cast<int32_t>(v[0]);
        return true;
    }
    if (key == "balance")
    {
        // The order of the conditions matters: v[0] exists only once FarmNumbers has succeeded.
        // The index is the one that a purchase's currency byte selects, 1 or 2.
        if (!FarmNumbers(words, 2, 2, v, why) || !InRange(v[0], 0, 2, "the balance index", why))
            return false;
        options.balances[v[0]] = static_cast<int32_t>(v[1]);
        return true;
    }
    if (key == "levels")
    {
        if (!FarmNumbers(words, 2, 2, v, why) || !InRange(v[0], -128, 127, "a level", why) || !InRange(v[1], -128, 127, "a level", why))
            return false;
        options.levelA = static_cast<int8_t>(v[0]);
        options.levelB = static_cast<int8_t>(v[1]);
        return true;
    }
    if (key == "grow")
    {
        if (!FarmNumbers(words, 1, 1, v, why) || !InRange(v[0], 0, 32767, "the growth", why))
            return false;
        options.growPerAnswer = static_cast<int16_t>(v[0]);
        return true;
    }
    if (key == "plot")
    {
        if (!FarmNumbers(words, 2, 2, v, why))
            return false;
        options.plotPriceA = static_cast<int32_t>(v[0]);
        options.plotPriceB = static_cast<int32_t>(v[1]);
        return true;
    }
    if (key == "seed" || key == "dropped" || key == "produce" || key == "item" || key == "goods")
    {
        if (!FarmNumbers(words, 2, 2, v, why))
            return false;
        // Seeds, dropped entries and produce travel with an 8-bit id; the first list's ids up to
        // 100 are seeds, those above it the dropped entries.
        const bool narrow = key == "seed" || key == "dropped" || key == "produce";
        // The limits come out as -128 to 100 for a seed, 101 to 127 for a dropped entry, -128 to
        // 127 for produce, and the full 16 bits for items and goods.
        const long low = key == "dropped" ? 101 : narrow ? -128 : -32768;
        const long high = key == "seed" ? 100 : narrow ? 127 : 32767;
        if (!InRange(v[0], low, high, "the id", why) || !InRange(v[1], -32768, 32767, "the count", why))
            return false;
        std::vector<FarmStock>& list = key == "seed" ? options.seeds : key == "dropped" ? options.dropped : key == "produce" ? options.produce
                                     : key == "item" ? options.items : options.goods;
        // Entries are appended without merging, so a repeated id makes a second entry, and
        // FindStock then sees only the first.
        list.push_back({static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1])});
        return true;
    }
    if (key == "farm")
    {
        // One value or three are taken, never two: a single extra column count is refused. The
        // message here replaces the one FarmNumbers wrote.
        if (!FarmNumbers(words, 1, 3, v, why) || v.size() == 2)
            return why = "'farm' takes an owner and, optionally, both extra column counts", false;
        FarmLand land;
        land.owner = static_cast<int32_t>(v[0]);
        if (v.size() == 3)
        {
            if (!InRange(v[1], -128, 127, "extra columns", why) || !InRange(v[2], -128, 127, "extra columns", why))
                return false;
            land.extraA = static_cast<int8_t>(v[1]);
            land.extraB = static_cast<int8_t>(v[2]);
        }
        options.farms.push_back(land);
        return true;
    }
    if (key == "cell" || key == "animal")
    {
        // Cells and animals belong to the farm line last read, so the order of the lines decides
        // which farm they join.
        if (options.farms.empty())
            return why = "'" + key + "' comes after a 'farm' line", false;
        FarmLand& land = options.farms.back();
        // "cell 5" is enough and leaves the other fields at their defaults; otherwise all 7 values
        // of a cell, or all 8 of an animal, must be there.
        if (!FarmNumbers(words, 1, key == "cell" ? 7 : 8, v, why) || (v.size() != 1 && v.size() != (key == "cell" ? 7u : 8u)))
            return why = "'" + key + "' takes its first value alone or with all of its fields", false;
        // -1 is allowed and means an empty place, which still takes up an index.
        if (!InRange(v[0], -1, 127, key == "cell" ? "the seed" : "the kind", why))
            return false;
        if (key == "cell")
        {
            if (land.cells.size() >= static_cast<size_t>(kFarmMaxCells))
                return why = "a farm holds at most 48 cells", false;
            FarmCellState cell;
            cell.seed = static_cast<int8_t>(v[0]);
            if (v.size() == 7)
            {
                if (!InRange(v[1], -32768, 32767, "the minutes", why) || !InRange(v[2], -128, 127, "the vigour", why) ||
                    !InRange(v[3], -128, 127, "the taken mark", why))
                    return false;
                cell.minutes = static_cast<int16_t>(v[1]);
                cell.vigour = static_cast<int8_t>(v[2]);
                cell.taken = static_cast<int8_t>(v[3]);
                cell.dry = v[4] != 0;
                cell.careA = v[5] != 0;
                cell.careB = v[6] != 0;
            }
            land.cells.push_back(cell);
            return true;
        }
        // An animal's place and the number of animals both travel as a signed byte, and 127 is the
        // most that one holds.
        if (land.animals.size() >= 127)
            return why = "a farm holds at most 127 animals", false;
        FarmAnimalState animal;
        animal.kind = static_cast<int8_t>(v[0]);
        if (v.size() == 8)
        {
            // The age, v[1], needs no check here: FarmNumbers has already held it to 32 bits, the
            // width it is stored and sent in.
            if (!InRange(v[2], -128, 127, "the mood", why) || !InRange(v[3], -128, 127, "the extra byte", why) ||
                !InRange(v[4], -128, 127, "the produce", why))
                return false;
            animal.age = static_cast<int32_t>(v[1]);
            animal.mood = static_cast<int8_t>(v[2]);
            animal.extra = static_cast<int8_t>(v[3]);
            animal.produce = static_cast<int8_t>(v[4]);
            animal.sick = v[5] != 0;
            animal.needA = v[6] != 0;
            animal.needB = v[7] != 0;
        }
        land.animals.push_back(animal);
        return true;
    }
    if (key == "crop")
    {
        // The last three values may be any 32-bit number. A price of 0 or less has a use: the buy
        // request refuses that currency for the crop.
        if (!FarmNumbers(words, 6, 6, v, why) || !InRange(v[0], 0, 127, "the seed", why) || !InRange(v[1], 1, 32767, "the grow time", why) ||
            !InRange(v[2], 0, 32767, "the amount", why))
            return false;
        options.crops.push_back({static_cast<int8_t>(v[0]), static_cast<int16_t>(v[1]), static_cast<int16_t>(v[2]), static_cast<int32_t>(v[3]),
                                 static_cast<int32_t>(v[4]), static_cast<int32_t>(v[5])});
        return true;
    }
    // Both keys fill a FarmPrice, but into separate tables. A kind's id must fit the one byte that
    // animals are sent with, and only a kind sets value, which is what selling the animal or its
    // produce pays.
    if (key == "kind" || key == "price")
    {
        const size_t count = key == "kind" ? 4 : 3;
        if (!FarmNumbers(words, count, count, v, why) || !InRange(v[0], key == "kind" ? -128 : -32768, key == "kind" ? 127 : 32767, "the id", why))
            return false;
        FarmPrice price;
        price.id = static_cast<int16_t>(v[0]);
        if (key == "kind")
        {
            price.value = static_cast<int32_t>(v[1]);
            price.priceA = static_cast<int32_t>(v[2]);
            price.priceB = static_cast<int32_t>(v[3]);
            options.kinds.push_back(price);
        }
        else
        {
            price.priceA = static_cast<int32_t>(v[1]);
            price.priceB = static_cast<int32_t>(v[2]);
            options.prices.push_back(price);
        }
        return true;
    }
    why = "unknown farm line '" + key + "'";
    return false;
}

std::vector<uint8_t> FarmStockBody(const FarmOptions& options)
{
    Body body;
    // Seeds and dropped entries share one list on the wire, seeds first; the ranges that
    // ParseFarmLine enforces for their ids keep them apart.
    std::vector<FarmStock> first = options.seeds;
    first.insert(first.end(), options.dropped.begin(), options.dropped.end());
    FarmEntries(body, first, false);
    FarmEntries(body, options.produce, false);
    // Only balance 1 is part of this reply; a balance in the other currency reaches the game
    // through the answers to purchases.
    body.Int(options.balances[1]).Byte(options.levelA).Byte(options.levelB);
    FarmEntries(body, options.items, true);
    FarmEntries(body, options.goods, true);
    return body;
}

std::vector<uint8_t> FarmBody(const FarmLand& land)
{
    Body body;
    body.Int(land.owner).Byte(static_cast<int8_t>(land.cells.size()));
    for (const FarmCellState& cell : land.cells)
    {
        body.Byte(cell.seed);
        // An empty cell is 1 byte and a planted one 8. A farm with one of each and no animals
        // therefore takes 4 + 1 + 1 + 8 + 1 + 2 = 17 bytes.
        if (cell.seed != -1)
            FarmCellFields(body, cell);
    }
    body.Byte(static_cast<int8_t>(land.animals.size()));
    for (const FarmAnimalState& animal : land.animals)
    {
        body.Byte(animal.kind);
        if (animal.kind != -1)
            FarmAnimalFields(body, animal);
    }
    body.Byte(land.extraA).Byte(land.extraB);
    return body;
}

std::vector<uint8_t> UnknownFarmBody()
{
    // Owner -1 with no cells and no animals. The body stops there, without the two extra column
    // bytes that end FarmBody.
    return Body().Int(-1).Byte(0).Byte(0);
}

FarmServer::FarmServer(FarmOptions options) : m_State(std::move(options)) {}

// Brings the growing cells of a farm to full growth at once and returns one cell frame for each
// cell changed. The state changes here, but nothing is sent: the caller has to pass the frames to
// the peer, or the game will not learn of it. An unknown owner gives no frames.
std::vector<Frame> FarmServer::Ripen(int32_t owner)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    std::vector<Frame> out;
    FarmLand* land = FindFarm(owner);
    if (land == nullptr)
        return out;
    for (size_t i = 0; i < land->cells.size(); ++i)
    {
        FarmCellState& cell = land->cells[i];
        const FarmCrop* crop = cell.seed == -1 ? nullptr : FindCrop(cell.seed);
        // Growth is counted in minutes and the crop's time in hours, so a crop of 4 hours is ripe
        // at 240. Empty cells, seeds without a crop record, cells marked 100 as harvested and
        // cells already ripe are passed over.
        if (crop == nullptr || cell.taken == 100 || cell.minutes >= crop->growHours * 60)
            continue;
        cell.minutes = static_cast<int16_t>(crop->growHours * 60);
        Body body;
        // The cell's index comes first, since this frame carries a single cell and not the farm
        // around it.
        body.Byte(static_cast<int8_t>(i)).Byte(cell.seed);
        FarmCellFields(body, cell);
        out.push_back(FarmFrame(kFarmCellCommand, body));
    }
    return out;
}

std::vector<std::string> FarmServer::Requests() const
{
    // The copy is made while the lock is held, so a caller can look through it while the peer's
    // thread adds more lines.
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Requests;
}

FarmOptions FarmServer::State() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_State;
}

// Takes no lock itself: callers already hold m_Lock, and a std::mutex locked twice by one thread
// would hang. The pointer leads into m_State and must not be used after the lock is released. The
// same goes for the three lookups below.
FarmLand* FarmServer::FindFarm(int32_t owner)
{
    for (FarmLand& land : m_State.farms)
        if (land.owner == owner)
            return &land;
    return nullptr;
}

const FarmCrop* FarmServer::FindCrop(int seed) const
{
    for (const FarmCrop& crop : m_State.crops)
        if (crop.seed == seed)
            return &crop;
    return nullptr;
}

// Kinds and prices are searched apart because their ids may coincide: kind 60 and price 60 are
// different records.
const FarmPrice* FarmServer::FindKind(int kind) const
{
    for (const FarmPrice& price : m_State.kinds)
        if (price.id == kind)
            return &price;
    return nullptr;
}

const FarmPrice* FarmServer::FindPrice(int id) const
{
    for (const FarmPrice& price : m_State.prices)
        if (price.id == id)
            return &price;
    return nullptr;
}

void FarmServer::SetLog(std::function<void(const std::string&)> log)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Log = std::move(log);
}

// Serves one request and returns the frames to send, none when it is refused. A refused farm
// request still leaves its line in the record, so a test can see that it came; a command the
// switch does not know leaves no line.
std::vector<Frame> FarmServer::Answer(const Frame& request)
{
    std::string line;
    std::vector<Frame> answers;
    std::function<void(const std::string&)> log;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        answers = AnswerLocked(request, line);
        if (!line.empty())
            m_Requests.push_back(line);
        // The callback is copied under the lock and called after it is released, so it may itself
        // call State or Requests without hanging, and SetLog may replace it meanwhile.
        log = m_Log;
    }
    if (log && !line.empty())
        log("farm request " + line);
    return answers;
}

// Expects m_Lock to be held. Each case that has a body reads its fields, writes the line from
// them, and only then checks r.ok and the values, so that a refused request is still described and
// a short one changes nothing. Leaving the switch with out empty means no reply.
std::vector<Frame> FarmServer::AnswerLocked(const Frame& request, std::string& line)
{
    FarmRequestReader r(request.body);
    const std::string code = std::to_string(request.command);
    std::vector<Frame> out;
    int32_t* balances = m_State.balances;
    switch (request.command)
    {
    case kFarmStockCommand:
        line = code;
        out.push_back({kFarmStockCommand, FarmStockBody(m_State)});
        break;
    case kFarmCommand:
    {
        const int32_t owner = r.Int();
        line = code + " owner " + std::to_string(owner);
        if (!r.ok)
            break;
        FarmLand* land = FindFarm(owner);
        if (land == nullptr)
        {
            out.push_back({kFarmCommand, UnknownFarmBody()});
            break;
        }
        // Time passes by requests, not by a clock: each answer for a farm first ages its planted
        // cells, so with a growth of 60 a cell at 100 minutes is sent as 160. The sum is an int
        // and is held at 32767 to fit the 16-bit field.
        for (FarmCellState& cell : land->cells)
            if (cell.seed != -1)
                cell.minutes = static_cast<int16_t>(std::min(32767, cell.minutes + m_State.growPerAnswer));
        out.push_back({kFarmCommand, FarmBody(*land)});
        break;
    }
    case kFarmBuyCommand:
    {
        const int16_t id = r.Short();
        const int8_t amount = r.Byte();
        const int8_t currency = r.Byte();
        line = code + " id " + std::to_string(id) + " amount " + std::to_string(amount) + " currency " + std::to_string(currency);
        if (!r.ok || amount <= 0 || (currency != 1 && currency != 2))
            break;
        // An id below 50 is tried as a crop first; one without a crop record, and any id from 50
        // up, is looked up in the price list. At most one of the two pointers is set.
        const FarmCrop* crop = id < 50 ? FindCrop(id) : nullptr;
        const FarmPrice* price = crop == nullptr ? FindPrice(id) : nullptr;
        if (crop == nullptr && price == nullptr)
            break;
        // The arithmetic is 64-bit because a 32-bit price times an amount of up to 127 can pass 32
        // bits.
        const int64_t unit = currency == 1 ? (crop ? crop->priceA : price->priceA) : (crop ? crop->priceB : price->priceB);
        const int64_t cost = unit * amount;
        // A unit price of 0 or less means not for sale in this currency. At 30 each with a balance
        // of 100, an amount of 4 costs 120 and is refused, while 3 cost 90 and leave 10.
        if (unit <= 0 || cost > balances[currency])
            break;
        balances[currency] -= static_cast<int32_t>(cost);
        AddStock(id < 50 ? m_State.seeds : m_State.items, id, amount);
        out.push_back(FarmFrame(kFarmBuyCommand, Body().Short(id).Byte(amount).Int(balances[currency]).Byte(currency)));
        break;
    }
    case kFarmSellCommand:
    {
        const int16_t id = r.Short();
        line = code + " id " + std::to_string(id);
        if (!r.ok)
            break;
        // Produce is searched before goods, so an id held in both is sold from the produce first.
        // The request has no amount: the whole entry goes at once.
        std::vector<FarmStock>* list = FindStock(m_State.produce, id) ? &m_State.produce : FindStock(m_State.goods, id) ? &m_State.goods : nullptr;
        if (list == nullptr)
            break;
        FarmStock* entry = FindStock(*list, id);
        int64_t unit = 0;
        // Produce below 50 came from a crop and pays the crop's value; from 50 up it pays the
        // animal kind's value. Goods pay their first price. Without a record the unit stays 0, and
        // the entry is still sold, for nothing.
        if (list == &m_State.produce && id < 50)
        {
            if (const FarmCrop* crop = FindCrop(id))
                unit = crop->value;
        }
        else if (list == &m_State.produce)
        {
            if (const FarmPrice* kind = FindKind(id))
                unit = kind->value;
        }
        else if (const FarmPrice* price = FindPrice(id))
            unit = price->priceA;
        // This must come before the erase, which ends the life of what entry points to. Twelve
        // pieces at 5 earn 60.
        const int32_t earned = static_cast<int32_t>(unit * entry->count);
        list->erase(list->begin() + (entry - list->data()));
        balances[1] += earned;
        out.push_back(FarmFrame(kFarmSellCommand, Body().Int(earned).Int(balances[1]).Short(id)));
        break;
    }
    case kFarmPlantCommand:
    {
        const int32_t owner = r.Int();
        const int8_t cell = r.Byte();
        const int8_t seed = r.Byte();
        line = code + " owner " + std::to_string(owner) + " cell " + std::to_string(cell) + " seed " + std::to_string(seed);
        FarmLand* land = r.ok ? FindFarm(owner) : nullptr;
        if (land == nullptr || owner != m_State.playerId || cell < 0 || static_cast<size_t>(cell) >= land->cells.size())
            break;
        FarmCellState& target = land->cells[static_cast<size_t>(cell)];
        // Seed -1 clears the cell. It is carried out without a reply and gives no seed back.
        if (seed == -1)
        {
            target = FarmCellState();
            break;
        }
        // The cell is tested first, so a request for an occupied cell does not use up a seed.
        if (target.seed != -1 || !TakeOne(m_State.seeds, seed))
            break;
        // Starting from a fresh state drops the minutes and marks that the previous crop left
        // behind.
        target = FarmCellState();
        target.seed = seed;
        out.push_back(FarmFrame(kFarmPlantCommand, Body().Int(owner).Byte(cell).Byte(seed)));
        break;
    }
    case kFarmUseCommand:
    {
        const int32_t owner = r.Int();
        const int8_t target = r.Byte();
        const int16_t item = r.Short();
        line = code + " owner " + std::to_string(owner) + " target " + std::to_string(target) + " item " + std::to_string(item);
        FarmLand* land = r.ok ? FindFarm(owner) : nullptr;
        if (land == nullptr)
            break;
        // Watering costs no stock and works on any known farm, not just the player's own.
        if (item == kFarmWaterItem)
        {
            if (target < 0 || static_cast<size_t>(target) >= land->cells.size())
                break;
            land->cells[static_cast<size_t>(target)].dry = false;
            out.push_back(FarmFrame(kFarmUseCommand, Body().Byte(target).Short(item)));
            break;
        }
        // Any other item loses one piece from the stock and is echoed with its target; the farm
        // itself is not changed here.
        if (!TakeOne(m_State.items, item))
            break;
        out.push_back(FarmFrame(kFarmUseCommand, Body().Byte(target).Short(item)));
        break;
    }
    case kFarmHarvestCommand:
    {
        const int32_t owner = r.Int();
        const int8_t cell = r.Byte();
        line = code + " owner " + std::to_string(owner) + " cell " + std::to_string(cell);
        FarmLand* land = r.ok ? FindFarm(owner) : nullptr;
        if (land == nullptr || cell < 0 || static_cast<size_t>(cell) >= land->cells.size())
            break;
        FarmCellState& target = land->cells[static_cast<size_t>(cell)];
        const FarmCrop* crop = target.seed == -1 ? nullptr : FindCrop(target.seed);
        const bool own = owner == m_State.playerId;
        // The owner may harvest until the mark is 100, a visitor only while it is below 20. A
        // visitor's harvest sets it to 20, so a second visit gets nothing but the owner can still
        // take the full amount.
        const bool ripe = crop != nullptr && target.minutes >= crop->growHours * 60 && target.taken != 100 && (own || target.taken < 20);
        int16_t amount = ripe ? crop->amount : 0;
        if (ripe && !own)
            amount = static_cast<int16_t>(std::max(1, amount / 4));
        if (ripe)
        {
            target.taken = own ? 100 : 20;
            // The produce goes to the player's own stock whichever farm it came from, under the
            // seed's id.
            AddStock(m_State.produce, target.seed, amount);
        }
        // An unripe or already harvested cell is answered too, with an amount of 0 and no change.
        out.push_back(FarmFrame(kFarmHarvestCommand, Body().Byte(cell).Short(amount)));
        break;
    }
    case kFarmPlotCommand:
    {
        const int32_t owner = r.Int();
        line = code + " owner " + std::to_string(owner);
        if (!r.ok)
            break;
        // Only quotes the two prices; nothing is bought until the choice arrives as a command of
        // its own.
        out.push_back(FarmFrame(kFarmPlotCommand, Body().String("A new plot costs " + std::to_string(m_State.plotPriceA) + " or " +
                                                                  std::to_string(m_State.plotPriceB) + ".")));
        break;
    }
    case kFarmPlotChoiceCommand:
    {
        const int32_t owner = r.Int();
        const int8_t currency = r.Byte();
        line = code + " owner " + std::to_string(owner) + " currency " + std::to_string(currency);
        FarmLand* land = r.ok && owner == m_State.playerId ? FindFarm(owner) : nullptr;
        if (land == nullptr || (currency != 1 && currency != 2))
            break;
        const int32_t price = currency == 1 ? m_State.plotPriceA : m_State.plotPriceB;
        // A plot must fit as a whole below the cell limit. A refusal at this point is answered,
        // unlike the ones above, with the balance unchanged and a text.
        if (land->cells.size() + kFarmCellsPerPlot > static_cast<size_t>(kFarmMaxCells) || price > balances[currency])
        {
            out.push_back(FarmFrame(kFarmPlotChoiceCommand, Body().Int(owner).Int(balances[currency]).Byte(currency).String("No plot was bought.")));
            break;
        }
        balances[currency] -= price;
        // Cells are added at the end, so the existing ones keep their indexes.
        land->cells.resize(land->cells.size() + kFarmCellsPerPlot);
        out.push_back(FarmFrame(kFarmPlotChoiceCommand, Body().Int(owner).Int(balances[currency]).Byte(currency).String("The plot is yours.")));
        break;
    }
    case kFarmAnimalBuyCommand:
    {
        const int8_t kind = r.Byte();
        const int8_t currency = r.Byte();
        line = code + " kind " + std::to_string(kind) + " currency " + std::to_string(currency);
        FarmLand* land = r.ok ? OwnFarm() : nullptr;
        const FarmPrice* record = FindKind(kind);
        if (land == nullptr || record == nullptr || (currency != 1 && currency != 2) || land->animals.size() >= 127)
            break;
        const int32_t price = currency == 1 ? record->priceA : record->priceB;
        if (price <= 0 || price > balances[currency])
            break;
        balances[currency] -= price;
        FarmAnimalState animal;
        animal.kind = kind;
        // The new animal goes last, so its place is the old number of animals; emptied places are
        // not filled again.
        land->animals.push_back(animal);
        out.push_back(FarmFrame(kFarmAnimalBuyCommand, Body().Byte(kind).Int(balances[currency]).Byte(currency)));
        break;
    }
    case kFarmAnimalSellCommand:
    {
        const int32_t owner = r.Int();
        const int8_t animal = r.Byte();
        line = code + " owner " + std::to_string(owner) + " animal " + std::to_string(animal);
        FarmLand* land = r.ok && owner == m_State.playerId ? FindFarm(owner) : nullptr;
        if (land == nullptr || animal < 0 || static_cast<size_t>(animal) >= land->animals.size() || land->animals[static_cast<size_t>(animal)].kind == -1)
            break;
        // The confirmation's code is the animal's place; 73 answers it.
        out.push_back(FarmFrame(kFarmAnimalSellCommand, Body().Byte(animal).String("Sell this animal?")));
        break;
    }
    case kFarmConfirmCommand:
    {
        const int32_t owner = r.Int();
        const int8_t animal = r.Byte();
        line = code + " owner " + std::to_string(owner) + " code " + std::to_string(animal);
        FarmLand* land = r.ok && owner == m_State.playerId ? FindFarm(owner) : nullptr;
        // The checks are repeated because nothing is remembered from the sell request: a
        // confirmation is judged on its own, and the place may have been emptied since.
        if (land == nullptr || animal < 0 || static_cast<size_t>(animal) >= land->animals.size())
            break;
        FarmAnimalState& sold = land->animals[static_cast<size_t>(animal)];
        if (sold.kind == -1)
            break;
        // The sale pays into balance 1. A kind without a record is sold for nothing.
        if (const FarmPrice* record = FindKind(sold.kind))
            balances[1] += record->value;
        // The place stays, empty, so that the later animals keep their ids.
        sold = FarmAnimalState();
        out.push_back(FarmFrame(kFarmConfirmCommand, Body().Int(owner).Byte(animal).Int(balances[1])));
        break;
    }
    case kFarmCollectCommand:
    {
        const int32_t owner = r.Int();
        const int8_t animal = r.Byte();
        line = code + " owner " + std::to_string(owner) + " animal " + std::to_string(animal);
        FarmLand* land = r.ok ? FindFarm(owner) : nullptr;
        if (land == nullptr || animal < 0 || static_cast<size_t>(animal) >= land->animals.size())
            break;
        FarmAnimalState& source = land->animals[static_cast<size_t>(animal)];
        if (source.kind == -1)
            break;
        // Everything waiting is taken at once, so collecting again straight away is answered with
        // 0. The owner need not be the player, and the produce is stored under the animal's kind.
        const int16_t amount = source.produce;
        source.produce = 0;
        if (amount > 0)
            AddStock(m_State.produce, source.kind, amount);
        out.push_back(FarmFrame(kFarmCollectCommand, Body().Byte(animal).Short(amount)));
        break;
    }
    default:
        break;
    }
    // Fields that could not be read show as 0 in the line, so this note tells a cut body from one
    // that really held zeros.
    if (!r.ok)
        line += " (the body ends early; not served)";
    return out;
}

// Every rule holds a share of the server, which therefore lives as long as the rules do. A command
// left out of this list never reaches AnswerLocked by way of them, so a new case there needs an
// entry here.
std::vector<Rule> FarmRules(std::shared_ptr<FarmServer> server)
{
    std::vector<Rule> rules;
    for (int8_t command : {kFarmStockCommand, kFarmCommand, kFarmBuyCommand, kFarmSellCommand, kFarmPlantCommand, kFarmUseCommand,
                           kFarmHarvestCommand, kFarmPlotCommand, kFarmPlotChoiceCommand, kFarmAnimalBuyCommand, kFarmAnimalSellCommand,
                           kFarmConfirmCommand, kFarmCollectCommand})
    {
        Rule rule;
        rule.trigger = Rule::Trigger::kOnCommand;
        rule.command = command;
        // The reply is worked out anew for each frame, where a rule with fixed steps would repeat
        // itself; that is how earlier requests come to affect later answers.
        rule.answer = [server](const Frame& frame) { return server->Answer(frame); };
        rules.push_back(rule);
    }
    return rules;
}
}
