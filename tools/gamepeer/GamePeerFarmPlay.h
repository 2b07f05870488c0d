#pragma once
// The peer's farm in its own scenario (GamePeerPlay.h; `AddFarmPlayRules`, added by
// `PlayRules`). The garden's map has a farm entrance (tools/databuilder/GamePlaceMaps.h); the
// game asks for the farm there (61, the owner), and the server answers by switching the game into
// the farm mode (the client state 10). The game then syncs the item tables: the catalogue (51: one
// item image, frame and catalogue table version 1), the item image (54: the crop's picture,
// PlayCropPicture), the frame table (55: the picture's kPlayCropFrames frames) and the catalogue
// table (56: the crop kPlayCropSeed, "Turnip", of kPlayCropHours hours, whose frame k is the
// picture's frame k: the cell shows frame k at growth stage k, its panel frame 7), asks for the
// stock (60), moves itself to the farm side (map 25, the data's map 26) and asks for the farm
// (61), which is answered; the farm side's own entrance then opens it. The farm mode lasts until
// the world map's place command (-1 with 9); only then are the farm's requests (60 to 74) and the
// item tables' answered, since the map's own requests reuse some of their numbers (55 is the map
// chat's). The farm (GamePeerFarm.h's FarmServer) is the player's: one plot of 12 empty cells,
// kPlayCropSeeds seeds of the crop, balance 500. The server grows what is planted:
// kPlayCropRipenAfter ms after a planting (64) every planted cell is ripe, told with a cell update
// (78); a harvest (66) then yields kPlayCropAmount.
#include "tools/gamepeer/GamePeer.h"

#include <cstdint>
#include <vector>

namespace gamepeer
{
constexpr int8_t kFarmModeState = 10;
constexpr int8_t kItemCatalogueCommand = 51;
constexpr int8_t kItemImageCommand = 54;
constexpr int8_t kItemFrameTableCommand = 55;
constexpr int8_t kPlayCropSeed = 3;
constexpr int16_t kPlayCropHours = 1, kPlayCropAmount = 4, kPlayCropSeeds = 5;
constexpr int kPlayCropRipenAfter = 500;
// The crop's picture (item image 0), drawn for display scale 2: a vertical strip of
// kPlayCropFrames frames of kPlayCropFrameWidth x kPlayCropFrameHeight units, frame k all in
// PlayCropFrameColour(k).
constexpr int kPlayCropFrames = 8, kPlayCropFrameWidth = 13, kPlayCropFrameHeight = 9, kPlayCropPictureScale = 2;
uint32_t PlayCropFrameColour(int frame);
std::vector<uint8_t> PlayCropPicture();

void AddFarmPlayRules(std::vector<Rule>& rules, int32_t farmer);
}
