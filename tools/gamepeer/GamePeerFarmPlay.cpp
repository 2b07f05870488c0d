#include "tools/gamepeer/GamePeerFarmPlay.h"

#include "tools/gamepeer/GamePeerFarm.h"
#include "tools/gamepeer/GamePeerItems.h"
#include "tools/gamepeer/GamePeerMap.h"
#include "tools/gamepeer/GamePeerPlay.h"

#include <memory>

namespace gamepeer
{
uint32_t PlayCropFrameColour(int frame)
{
    return 0xC8u << 16 | static_cast<uint32_t>(40 + 25 * frame) << 8 | static_cast<uint32_t>(90 + 10 * frame);
}

std::vector<uint8_t> PlayCropPicture()
{
    constexpr int kHeight = kPlayCropFrameHeight * kPlayCropPictureScale;
    return PicturePNG(kPlayCropFrameWidth * kPlayCropPictureScale, kHeight * kPlayCropFrames,
                      [](int, int y) { return 0xFF000000u | PlayCropFrameColour(y / kHeight); });
}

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
    Body frameTable;
    frameTable.Short(kPlayCropFrames);
    for (int k = 0; k < kPlayCropFrames; ++k)
    {
        // Frame id k: image 0, (0, k x height), width x height units.
        frameTable.Short(k).Short(0).Byte(0).Byte(k * kPlayCropFrameHeight).Byte(kPlayCropFrameWidth).Byte(kPlayCropFrameHeight);
        turnip.frames[k] = static_cast<int16_t>(k);
    }
    const std::vector<uint8_t> picture = PlayCropPicture();
    const std::pair<int8_t, std::vector<uint8_t>> tables[] = {
        // One image (an ignored value, version 1), frame and catalogue table versions 1.
        {kItemCatalogueCommand, Body().Byte(1).Short(0).Short(1).Int(1).Int(1)},
        // Image 0, version 1, its length and bytes.
        {kItemImageCommand, Body().Short(0).Short(1).Short(static_cast<int>(picture.size())).Bytes(picture)},
        {kItemFrameTableCommand, frameTable},
        {kItemTableCommand, ItemTableBody({turnip}, {})},
    };
    for (const auto& [command, body] : tables)
    {
        Rule rule;
        rule.command = command;
        // The image request is two bytes (the image number); the map's walk, also 54, is five.
        rule.answer = [farmMode, command = command, body = body](const Frame& request)
        {
            if (command == kItemImageCommand && request.body.size() != 2)
                return std::vector<Frame>{};
            return *farmMode ? std::vector<Frame>{{command, body}} : std::vector<Frame>{};
        };
        rules.push_back(rule);
    }

    Rule ripen;
    ripen.command = kFarmPlantCommand;
    ripen.delayMilliseconds = kPlayCropRipenAfter;
    ripen.answer = [server, farmer, farmMode](const Frame&) { return *farmMode ? server->Ripen(farmer) : std::vector<Frame>{}; };
    rules.push_back(ripen);
}
}
