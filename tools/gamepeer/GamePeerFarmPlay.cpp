#include "tools/gamepeer/GamePeerFarmPlay.h"

#include "tools/gamepeer/GamePeerFarm.h"
#include "tools/gamepeer/GamePeerItems.h"
#include "tools/gamepeer/GamePeerMap.h"

#include <memory>

namespace gamepeer
{
void AddFarmPlayRules(std::vector<Rule>& rules, int32_t farmer)
{
    FarmOptions options;
    options.playerId = farmer;
    options.balances[1] = 500;
    options.seeds.push_back({kPlayCropSeed, kPlayCropSeeds});
    FarmCrop crop;
    crop.seed = kPlayCropSeed;
    crop.growHours = kPlayCropHours;
    crop.amount = kPlayCropAmount;
    crop.value = 10;
    crop.priceA = 5;
    options.crops.push_back(crop);
    FarmLand land;
    land.owner = farmer;
    land.cells.resize(kFarmCellsPerPlot);
    options.farms.push_back(land);
    auto server = std::make_shared<FarmServer>(options);

    // The farm mode lasts from the switch to the next client state 9 (the world map's place
    // command): only then are the farm's and the item tables' requests answered, since the map's
    // own requests reuse some of their numbers (55 is the map chat's). The farm request is four
    // bytes (the owner); the areas' kind request, also 61, is one.
    auto farmMode = std::make_shared<bool>(false);
    for (Rule& rule : FarmRules(server))
    {
        if (rule.command == kFarmCommand)
            rule.answer = [server, farmMode](const Frame& request)
            {
                if (request.body.size() != 4)
                    return std::vector<Frame>{};
                if (*farmMode)
                    return server->Answer(request);
                *farmMode = true;
                return std::vector<Frame>{{kStateCommand, StateBody(kFarmModeState)}};
            };
        else
            rule.answer = [server, farmMode](const Frame& request) { return *farmMode ? server->Answer(request) : std::vector<Frame>{}; };
        rules.push_back(std::move(rule));
    }
    Rule back;
    back.command = kStateCommand;
    back.matchBody = true;
    back.body = {9};
    back.answer = [farmMode](const Frame&)
    {
        *farmMode = false;
        return std::vector<Frame>{};
    };
    rules.push_back(back);

    ItemType turnip;
    turnip.id = kPlayCropSeed;
    turnip.name = "Turnip";
    turnip.prices[0] = 5;
    turnip.growHours = kPlayCropHours;
    const std::pair<int8_t, std::vector<uint8_t>> tables[] = {
        {kItemCatalogueCommand, Body().Byte(0).Int(1).Int(1)},
        {kItemFrameTableCommand, Body().Short(0)},
        {kItemTableCommand, ItemTableBody({turnip}, {})},
    };
    for (const auto& [command, body] : tables)
    {
        Rule rule;
        rule.command = command;
        rule.answer = [farmMode, command = command, body = body](const Frame&)
        { return *farmMode ? std::vector<Frame>{{command, body}} : std::vector<Frame>{}; };
        rules.push_back(rule);
    }

    Rule ripen;
    ripen.command = kFarmPlantCommand;
    ripen.delayMilliseconds = kPlayCropRipenAfter;
    ripen.answer = [server, farmer, farmMode](const Frame&) { return *farmMode ? server->Ripen(farmer) : std::vector<Frame>{}; };
    rules.push_back(ripen);
}
}
