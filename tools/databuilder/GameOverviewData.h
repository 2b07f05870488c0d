#pragma once
// The world map's data, drawn here from plain colours:
// - the overview pack kGameOverviewPack under both asset folder prefixes at the display scale of
//   each (1 for "Low/", 2 for "High/"): the tile sheet kGameOverviewTilesEntry (frames of 16 x
//   scale square, one column, frame f one plain colour GameOverviewTileColour(f)), the place
//   marker kGameWorldPlaceEntry and the selected place's marker kGameWorldPlaceSelectedEntry
//   (kGameWorldPlaceWidth x kGameWorldPlaceHeight times the scale, plain colours), the place
//   icons kGameWorldPlaceIconsEntry (one frame of 40 x 40 times the scale per place, frame k
//   GameWorldPlaceIconColour(k)) and the title banner kGameWorldBannerEntry (85 x 35 times the
//   scale, kGameWorldBannerColour);
// - the grid record of each resource set (kGameOverviewGridRecords, unprefixed): 34 x 26 cell
//   bytes row by row, tile frames kGameOverviewWater around kGameOverviewLand, with the places of
//   kGameOverviewPlaces as cells "1" (byte 49, also a tile frame).
#include <cstdint>
#include <string>

namespace DataBuilder
{
    inline constexpr const char* kGameOverviewPack = "Packs/Overview";
    inline constexpr const char* kGameOverviewTilesEntry = "OverviewTiles";
    inline constexpr const char* kGameWorldPlaceEntry = "WorldPlace";
    inline constexpr const char* kGameWorldPlaceSelectedEntry = "WorldPlaceSelected";
    inline constexpr const char* kGameWorldPlaceIconsEntry = "WorldPlaceIcons";
    inline constexpr const char* kGameWorldBannerEntry = "WorldBanner";
    inline constexpr const char* kGameOverviewGridRecords[2] = {"Data/OverviewGrid", "Data/Overview2xGrid"};

    inline constexpr int kGameOverviewColumns = 34, kGameOverviewRows = 26;
    inline constexpr int kGameOverviewTileSize = 16;
    inline constexpr int kGameOverviewPlaceCell = 49;
    inline constexpr int kGameOverviewWater = 0, kGameOverviewLand = 1;
    // One frame past the place cell's, so that every cell byte of the grid has its frame.
    inline constexpr int kGameOverviewTileFrames = kGameOverviewPlaceCell + 1;
    inline constexpr int kGameWorldPlaceWidth = 12, kGameWorldPlaceHeight = 16;
    inline constexpr int kGameWorldPlaceIconSize = 40;
    inline constexpr int kGameWorldBannerWidth = 85, kGameWorldBannerHeight = 35;
    inline constexpr uint32_t kGameWorldPlaceColour = 0xE02020, kGameWorldPlaceSelectedColour = 0x20E020;
    inline constexpr uint32_t kGameWorldBannerColour = 0xC08040;

    struct OverviewPlaceCell
    {
        int column;
        int row;
    };
    // The places in reading order (row by row), so that the k-th "1" cell is place k.
    inline constexpr OverviewPlaceCell kGameOverviewPlaces[] = {
        {6, 4}, {20, 7}, {12, 8}, {26, 10}, {8, 13}, {17, 14}, {29, 17}, {11, 19}, {22, 21},
    };
    inline constexpr int kGameOverviewPlaceCount = sizeof(kGameOverviewPlaces) / sizeof(kGameOverviewPlaces[0]);

    constexpr uint32_t GameOverviewTileColour(int frame)
    {
        return frame == kGameOverviewWater  ? 0x3060C0
               : frame == kGameOverviewLand ? 0x50A040
                                            : (40 + static_cast<uint32_t>(frame * 71) % 180) << 16 | (40 + static_cast<uint32_t>(frame * 43) % 180) << 8 |
                                                  (40 + static_cast<uint32_t>(frame * 29) % 180);
    }

    constexpr uint32_t GameWorldPlaceIconColour(int place)
    {
        return (60 + static_cast<uint32_t>(place * 67) % 190) << 16 | (200 - static_cast<uint32_t>(place * 23) % 150) << 8 |
               (90 + static_cast<uint32_t>(place * 101) % 160);
    }

    // The grid's 884 cell bytes.
    std::string MakeGameOverviewGrid();
    // The overview pack at a display scale (1 or 2), or false (logged).
    bool MakeGameOverviewPack(int scale, std::string& pack);
}
