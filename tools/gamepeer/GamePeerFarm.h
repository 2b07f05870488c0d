#pragma once
// The server's side of the farm for the peer: it holds the player's stock, balances and farms
// (the own farm and the farms of others the player may visit) and answers the game's farm
// requests 60 to 74 with the replies the game reads, in its reading order (big-endian):
//
//   60 stock: i8 n, n x (i8 id, i16 count) (seeds, then the first list's ids above 100); i8 m,
//      m x (i8 id, i16 count) (produce); i32 balance 1; i8 level A, i8 level B; i8 k,
//      k x (i16 id, i16 count) (items); i8 j, j x (i16 id, i16 count) (goods)
//   61 farm: i32 owner (-1: unknown, then only the two column bytes); i8 cells, each i8 seed and
//      unless -1: i16 minutes, i8 vigour, i8 taken mark, bool dry, bool care A, bool care B;
//      i8 animals, each i8 kind and unless -1: i32 age, i8 mood, i8 extra, i8 produce, bool sick,
//      bool need A, bool need B; i8 extra columns A, i8 extra columns B
//   62 i16 id, i8 count, i32 balance, i8 balance index      71 i8 kind, i32 balance, i8 index
//   63 i32 earned, i32 balance, i16 id                       64 i32 owner, i8 cell, i8 seed
//   65 i8 target, i16 item                                   66 i8 cell, i16 amount
//   69 text                                                  70 i32 owner, i32 balance, i8 index, text
//   72 i8 code, text                                         73 i32 owner, i8 animal, i32 balance
//   74 i8 animal, i16 amount
//
// Requests as the game writes them: 60 empty; 61, 69 i32 owner; 62 i16 id, i8 amount, i8
// currency; 63 i16 id; 64 i32 owner, i8 cell, i8 seed (-1 clears); 65 i32 owner, i8 target, i16
// item (100 waters the cell); 66, 72, 73, 74 i32 owner, i8 cell / animal / code; 70 i32 owner,
// i8 currency; 71 i8 kind, i8 currency.
//
// The server's rules, kept simple: a purchase costs its unit price times the amount in the
// chosen currency and is refused beyond the balance; a sale earns the entry's count times its
// unit value (a crop's value, an animal kind's, an item's first price); a cell is ripe from its
// crop's grow hours on, harvested by the owner (taken mark 100, the crop's amount) or taken by a
// visitor once (taken mark 20, a quarter of it, at least 1); a plot adds 12 empty cells; a sold
// animal leaves its place empty so that the later ids stay.
//
// Every request is written to the farm's log as one decoded line ("64 owner 7 cell 0 seed 3"),
// and the peer's own log shows each answer frame. A request the farm cannot serve (a cell,
// animal, owner or stock entry that is not there, too little money) changes nothing and is
// answered as the part of it that holds: nothing, or the refusal the game can show.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gamepeer
{
constexpr int8_t kFarmStockCommand = 60;
constexpr int8_t kFarmCommand = 61;
constexpr int8_t kFarmBuyCommand = 62;
constexpr int8_t kFarmSellCommand = 63;
constexpr int8_t kFarmPlantCommand = 64;
constexpr int8_t kFarmUseCommand = 65;
constexpr int8_t kFarmHarvestCommand = 66;
constexpr int8_t kFarmAlertCommand = 67;
constexpr int8_t kFarmPlotCommand = 69;
constexpr int8_t kFarmPlotChoiceCommand = 70;
constexpr int8_t kFarmAnimalBuyCommand = 71;
constexpr int8_t kFarmAnimalSellCommand = 72;
constexpr int8_t kFarmConfirmCommand = 73;
constexpr int8_t kFarmCollectCommand = 74;
constexpr int8_t kFarmCellCommand = 78;
constexpr int8_t kFarmAnimalCommand = 79;
// The item id of watering in request 65.
constexpr int16_t kFarmWaterItem = 100;
// A plot holds this many cells; a farm holds at most four plots.
constexpr int kFarmCellsPerPlot = 12;
constexpr int kFarmMaxCells = 48;

struct FarmCellState
{
    int8_t seed = -1;
    int16_t minutes = 0;
    int8_t vigour = 100;
    int8_t taken = 0;   // 20 after a visitor took from it, 100 after the owner harvested it
    bool dry = false;
    bool careA = false;
    bool careB = false;
};

struct FarmAnimalState
{
    int8_t kind = -1;   // -1: the place of a sold animal (ids are places in the list)
    int32_t age = 0;
    int8_t mood = 100;
    int8_t extra = 0;
    int8_t produce = 0;
    bool sick = false;
    bool needA = false;
    bool needB = false;
};

struct FarmStock
{
    int16_t id = 0;
    int16_t count = 0;
};

struct FarmLand
{
    int32_t owner = 0;
    std::vector<FarmCellState> cells;
    std::vector<FarmAnimalState> animals;
    int8_t extraA = 0;
    int8_t extraB = 0;
};

// A crop: its grow time in hours (ripe from growHours x 60 minutes on), what a harvest yields
// and one unit sells for, and its prices in the two currencies.
struct FarmCrop
{
    int8_t seed = 0;
    int16_t growHours = 1;
    int16_t amount = 1;
    int32_t value = 0;
    int32_t priceA = 0;
    int32_t priceB = 0;
};

// An id with a sale value and two prices: an animal kind (bought with 71, its produce sold with
// 63) or an item (bought with 62).
struct FarmPrice
{
    int16_t id = 0;
    int32_t value = 0;
    int32_t priceA = 0;
    int32_t priceB = 0;
};

struct FarmOptions
{
    int32_t playerId = 1;
    // Balances by index (the game's balance index: 1 and 2 are the two currencies).
    int32_t balances[3] = {0, 0, 0};
    int8_t levelA = 0;
    int8_t levelB = 0;
    std::vector<FarmStock> seeds, dropped, produce, items, goods;
    // farms[i].owner == playerId is the own farm; a farm of another owner can be visited.
    std::vector<FarmLand> farms;
    std::vector<FarmCrop> crops;
    std::vector<FarmPrice> kinds;
    std::vector<FarmPrice> prices;
    int32_t plotPriceA = 0;
    int32_t plotPriceB = 0;
    // Minutes every planted cell of a farm grows each time that farm is sent (61).
    int16_t growPerAnswer = 0;
};

// One farm line into the options; false with the reason on a malformed one. The lines:
//   player ID | balance INDEX VALUE | levels A B | grow MINUTES | plot PRICEA PRICEB
//   seed|dropped|produce|item|goods ID COUNT
//   farm OWNER [EXTRA_A EXTRA_B]            (the farm the next cell and animal lines fill)
//   cell SEED [MINUTES VIGOUR TAKEN DRY CAREA CAREB]
//   animal KIND [AGE MOOD EXTRA PRODUCE SICK NEEDA NEEDB]
//   crop SEED GROWHOURS AMOUNT VALUE PRICEA PRICEB | kind KIND VALUE PRICEA PRICEB
//   price ID PRICEA PRICEB
bool ParseFarmLine(const std::string& line, FarmOptions& options, std::string& why);

std::vector<uint8_t> FarmStockBody(const FarmOptions& options);
std::vector<uint8_t> FarmBody(const FarmLand& land);
// Reply 61 for an owner the server does not know.
std::vector<uint8_t> UnknownFarmBody();

// The farm's state and its answers; the peer's thread calls Answer, tests may read the log and
// the state from any thread.
class FarmServer
{
public:
    explicit FarmServer(FarmOptions options);

    // The replies to one request (none for a command that is not the farm's).
    std::vector<Frame> Answer(const Frame& request);
    // The server's own growth: every planted, unripe cell of the owner's farm becomes ripe (its
    // crop's grow hours reached), each told to the game as a cell update (78: cell, seed, the
    // fields as in 61); none for an unknown owner.
    std::vector<Frame> Ripen(int32_t owner);
    // One decoded line per request, in order.
    std::vector<std::string> Requests() const;
    FarmOptions State() const;
    // Also hands each request's line to the log (on the peer's thread).
    void SetLog(std::function<void(const std::string&)> log);

private:
    FarmLand* FindFarm(int32_t owner);
    FarmLand* OwnFarm() { return FindFarm(m_State.playerId); }
    const FarmCrop* FindCrop(int seed) const;
    const FarmPrice* FindKind(int kind) const;
    const FarmPrice* FindPrice(int id) const;
    std::vector<Frame> AnswerLocked(const Frame& request, std::string& line);

    mutable std::mutex m_Lock;
    FarmOptions m_State;
    std::vector<std::string> m_Requests;
    std::function<void(const std::string&)> m_Log;
};

// The on-command rules of the farm's requests, each answered by the server.
std::vector<Rule> FarmRules(std::shared_ptr<FarmServer> server);
}
