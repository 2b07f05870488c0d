#pragma once
// The pictures the live map draws, drawn here from plain colours and stored under both asset
// folder prefixes (kGameAssetPrefixes) at the display scale of each (1 for "Low/", 2 for
// "High/"):
// - the tile sheet of each variant (night mode 0 by day, 1 at night) as two records that the
//   game joins (World.LoadTileSheet): kGameTileSheetRecord + the night digit holds the PNG
//   without its last kGameTileSheetTailSize bytes, kGameTileSheetTailRecord those bytes (the
//   closing chunk every PNG ends with, the same for both variants). Frames are 24 x scale
//   square, kGameTileSheetRows down each column, kGameTileSheetColumns columns: graphic g lies in
//   column g / rows and row g % rows, one plain colour GameTileColour(g, night).
// - the strip pack kGameStripPack: the sky strip of each night mode (entry "0" or "1" + the image
//   suffix), 96 x 82 times the scale of kGameSkyStripColour, and the foreground strip of each
//   image set and night mode (entry "<set><night>"), 96 x 40 times the scale of
//   GameForegroundColour(set, night).
#include <cstdint>
#include <string>

namespace DataBuilder
{
    inline constexpr const char* kGameTileSheetRecord = "TileSheet";
    inline constexpr const char* kGameTileSheetTailRecord = "TileSheetTail";
    inline constexpr int kGameTileSheetTailSize = 12;
    inline constexpr int kGameTileSheetRows = 8;
    inline constexpr int kGameTileSheetColumns = 32;
    inline constexpr const char* kGameStripPack = "Packs/MapStrips";
    // The common pack (World.CommonPackName) with the tap marker (entry "TapMarker" + the image
    // suffix): five frames of 32 x 11 times the scale, top to bottom (a sprite sheet's frames run
    // down), all kGameTapMarkerColour.
    inline constexpr const char* kGameCommonPack = "Packs/Common";
    inline constexpr const char* kGameTapMarkerEntry = "TapMarker";
    inline constexpr uint32_t kGameTapMarkerColour = 0xF0E020;
    inline constexpr int kGameImageSets = 3;
    inline constexpr uint32_t kGameSkyStripColour[2] = {0x9AD4FA, 0x202050};

    // Each graphic its own colour; at night every component halved.
    constexpr uint32_t GameTileColour(int graphic, int night)
    {
        const uint32_t r = 40 + static_cast<uint32_t>(graphic * 53) % 180, g = 40 + static_cast<uint32_t>(graphic * 97) % 180,
                       b = 40 + static_cast<uint32_t>(graphic * 31) % 180;
        const int shift = night != 0 ? 1 : 0;
        return (r >> shift) << 16 | (g >> shift) << 8 | (b >> shift);
    }

    constexpr uint32_t GameForegroundColour(int set, int night)
    {
        const uint32_t day[kGameImageSets] = {0x4A8A3A, 0x8A7A3A, 0x3A6A8A};
        return night != 0 ? (day[set] >> 1) & 0x7F7F7F : day[set];
    }

    // The tile sheet of a variant at a display scale (1 or 2) as a PNG, or false (logged).
    bool MakeTileSheetPNG(int scale, int night, std::string& png);
    // The strip pack at a display scale, or false (logged).
    bool MakeStripPack(int scale, std::string& pack);
    // The common pack at a display scale, or false (logged).
    bool MakeCommonPack(int scale, std::string& pack);
}
