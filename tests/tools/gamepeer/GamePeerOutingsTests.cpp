// What the scenario adds for fishing and the farm: the fishing messages answered in their order
// (the bites delayed after the cast until the answers or the line's end, the catch panel only
// for a hooked fish), and the farm mode, switched on by the first farm request and ended by the
// world map's place command, outside which the farm's and the item tables' numbers stay the
// map's own (55 is the map chat).
#include "tools/gamepeer/GamePeerFarm.h"
#include "tools/gamepeer/GamePeerFarmPlay.h"
#include "tools/gamepeer/GamePeerFishing.h"
#include "tools/gamepeer/GamePeerItems.h"
#include "tools/gamepeer/GamePeerMap.h"
#include "tools/gamepeer/GamePeerPlay.h"

#include <gtest/gtest.h>

using namespace gamepeer;

namespace
{
// The frames the rules send for a received one: at once, or (delayed: true) only the delayed
// rules' frames.
std::vector<Frame> OutingAnswers(const std::vector<Rule>& rules, const Frame& received, bool delayed = false)
{
    std::vector<Frame> sent;
    for (const Rule& rule : rules)
        if (rule.trigger == Rule::Trigger::kOnCommand && rule.command == received.command && (!rule.matchBody || rule.body == received.body) &&
            (rule.delayMilliseconds > 0) == delayed)
        {
            for (const Step& step : rule.steps)
                sent.insert(sent.end(), step.frames.begin(), step.frames.end());
            if (rule.answer)
            {
                const std::vector<Frame> answers = rule.answer(received);
                sent.insert(sent.end(), answers.begin(), answers.end());
            }
        }
    return sent;
}

std::vector<int> OutingCommands(const std::vector<Frame>& frames)
{
    std::vector<int> commands;
    for (const Frame& frame : frames)
        commands.push_back(frame.command);
    return commands;
}

const std::vector<uint8_t> kOutingOwner = Body().Int(kPlayPlayerId);
}

TEST(GamePeerOutings, FishingIsAllowedCastBittenLaterAndLandedWithTheCatchPanelOnlyWhenHooked)
{
    const std::vector<Rule> rules = PlayRules();
    EXPECT_EQ(OutingCommands(OutingAnswers(rules, {kFishingAskCommand, {}})), (std::vector<int>{kFishingAskCommand, kFishingPoseCommand}));
    EXPECT_EQ(OutingCommands(OutingAnswers(rules, {kFishingCastCommand, {}})), std::vector<int>{kFishingCastCommand});
    // The delayed bites, each of them sent while the line waits for one (the game takes the
    // first that finds its line settled, however many frames that took).
    const std::vector<Frame> bites = OutingAnswers(rules, {kFishingCastCommand, {}}, true);
    ASSERT_EQ(bites.size(), static_cast<size_t>(kFishingBites));
    EXPECT_EQ(bites[0].body, FishingBiteBody(kPlayPlayerId));
    EXPECT_EQ(bites.back().body, FishingBiteBody(kPlayPlayerId));
    // Reeled in before a bite: the line only, and the bites due then are not sent.
    EXPECT_EQ(OutingCommands(OutingAnswers(rules, {kFishingLineCommand, {}})), std::vector<int>{kFishingLineCommand});
    EXPECT_EQ(OutingAnswers(rules, {kFishingCastCommand, {}}, true), std::vector<Frame>{}) << "no bites after the line's end";
    // Cast again: bites again until the answers, then none.
    EXPECT_EQ(OutingCommands(OutingAnswers(rules, {kFishingCastCommand, {}})), std::vector<int>{kFishingCastCommand});
    EXPECT_EQ(OutingAnswers(rules, {kFishingCastCommand, {}}, true).size(), static_cast<size_t>(kFishingBites));
    EXPECT_EQ(OutingAnswers(rules, {kFishingAnswerCommand, {1, 2, 1, 1}})[0].body, Body().Int(kPlayPlayerId).Short(kPlayFishTemplate).Take());
    EXPECT_EQ(OutingAnswers(rules, {kFishingCastCommand, {}}, true), std::vector<Frame>{}) << "no bites after the answers";
    const std::vector<Frame> landed = OutingAnswers(rules, {kFishingLineCommand, {}});
    ASSERT_EQ(OutingCommands(landed), (std::vector<int>{kFishingLineCommand, kFishingCatchCommand}));
    EXPECT_EQ(landed[1].body, Body().Int(kPlayPlayerId).Byte(kFishingCatchLength).Byte(kFishingCatchTenths).Int(kFishingCatchValue).Short(kPlayFishTemplate).Take());
    EXPECT_EQ(OutingCommands(OutingAnswers(rules, {kFishingLineCommand, {}})), std::vector<int>{kFishingLineCommand}) << "the fish was landed once";
}

TEST(GamePeerOutings, TheFarmModeLastsFromTheFirstFarmRequestToThePlaceCommand)
{
    const std::vector<Rule> rules = PlayRules();
    // Before the switch the map's own requests with the farm's numbers get nothing of the farm.
    for (int8_t command : {kItemFrameTableCommand, kFarmStockCommand, kItemCatalogueCommand, kItemTableCommand, kFarmPlantCommand})
        EXPECT_EQ(OutingAnswers(rules, {command, {}}), std::vector<Frame>{}) << int(command);
    EXPECT_EQ(OutingAnswers(rules, {kItemImageCommand, {0, 0}}), std::vector<Frame>{});
    // The areas' kind request (one byte) is no farm request.
    EXPECT_EQ(OutingAnswers(rules, {kFarmCommand, {5}}), std::vector<Frame>{});
    const std::vector<Frame> switched = OutingAnswers(rules, {kFarmCommand, kOutingOwner});
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_EQ(switched[0].command, kStateCommand);
    EXPECT_EQ(switched[0].body, StateBody(kFarmModeState));
    // In the farm mode: the item tables, the stock with the seeds, the farm of 12 empty cells.
    // The catalogue announces one item image; its request (two bytes) gets the crop's picture,
    // the map's walk (also 54, five bytes) nothing; the frame table holds the picture's frames.
    const std::vector<Frame> catalogue = OutingAnswers(rules, {kItemCatalogueCommand, {}});
    ASSERT_EQ(OutingCommands(catalogue), std::vector<int>{kItemCatalogueCommand});
    EXPECT_EQ(catalogue[0].body, Body().Byte(1).Short(0).Short(1).Int(1).Int(1).Take());
    const std::vector<uint8_t> picture = PlayCropPicture();
    ASSERT_FALSE(picture.empty());
    const std::vector<Frame> image = OutingAnswers(rules, {kItemImageCommand, {0, 0}});
    ASSERT_EQ(OutingCommands(image), std::vector<int>{kItemImageCommand});
    EXPECT_EQ(image[0].body, Body().Short(0).Short(1).Short(static_cast<int>(picture.size())).Bytes(picture).Take());
    EXPECT_EQ(OutingAnswers(rules, {kItemImageCommand, {1, 2, 0, 3, 0}}), std::vector<Frame>{}) << "a walk";
    const std::vector<Frame> frames = OutingAnswers(rules, {kItemFrameTableCommand, {}});
    ASSERT_EQ(OutingCommands(frames), std::vector<int>{kItemFrameTableCommand});
    ASSERT_EQ(frames[0].body.size(), 2u + 8u * kPlayCropFrames);
    EXPECT_EQ(std::vector<uint8_t>(frames[0].body.end() - 8, frames[0].body.end()),
              Body().Short(kPlayCropFrames - 1).Short(0).Byte(0).Byte((kPlayCropFrames - 1) * kPlayCropFrameHeight).Byte(kPlayCropFrameWidth).Byte(kPlayCropFrameHeight).Take());
    ItemType turnip;
    turnip.id = kPlayCropSeed;
    turnip.name = "Turnip";
    turnip.prices[0] = 5;
    turnip.growHours = kPlayCropHours;
    // Its frame k is the crop picture's frame k.
    for (int k = 0; k < kPlayCropFrames; ++k)
        turnip.frames[k] = static_cast<int16_t>(k);
    EXPECT_EQ(OutingAnswers(rules, {kItemTableCommand, {}})[0].body, ItemTableBody({turnip}, {}));
    const std::vector<Frame> stock = OutingAnswers(rules, {kFarmStockCommand, {}});
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(stock[0].body.begin(), stock[0].body.begin() + 4), (std::vector<uint8_t>{1, kPlayCropSeed, 0, kPlayCropSeeds}));
    const std::vector<Frame> farm = OutingAnswers(rules, {kFarmCommand, kOutingOwner});
    ASSERT_EQ(farm.size(), 1u);
    EXPECT_EQ(farm[0].command, kFarmCommand);
    // Planted cell 3 ripens later (78 with the crop's minutes), and is harvested for its amount.
    const Frame plant{kFarmPlantCommand, Body().Int(kPlayPlayerId).Byte(3).Byte(kPlayCropSeed)};
    EXPECT_EQ(OutingCommands(OutingAnswers(rules, plant)), std::vector<int>{kFarmPlantCommand});
    const std::vector<Frame> grown = OutingAnswers(rules, plant, true);
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0].command, kFarmCellCommand);
    EXPECT_EQ(std::vector<uint8_t>(grown[0].body.begin(), grown[0].body.begin() + 4), (std::vector<uint8_t>{3, kPlayCropSeed, 0, kPlayCropHours * 60}));
    EXPECT_EQ(OutingAnswers(rules, plant, true), std::vector<Frame>{}) << "a ripe cell grows no more";
    const std::vector<Frame> harvest = OutingAnswers(rules, {kFarmHarvestCommand, Body().Int(kPlayPlayerId).Byte(3)});
    ASSERT_EQ(harvest.size(), 1u);
    EXPECT_EQ(harvest[0].body, Body().Byte(3).Short(kPlayCropAmount).Take());
    // The place command ends the farm mode: the map chat's 55 is the map's again, and the next farm
    // request switches again.
    OutingAnswers(rules, {kStateCommand, {9}});
    EXPECT_EQ(OutingAnswers(rules, {kItemFrameTableCommand, {}}), std::vector<Frame>{});
    EXPECT_EQ(OutingCommands(OutingAnswers(rules, {kFarmCommand, kOutingOwner})), std::vector<int>{kStateCommand});
}
