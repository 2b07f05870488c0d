/*
 * Produces the world map's cell grid and the pack of pictures that goes with it. The pictures are
 * all drawn by one helper as a column of equal frames, with a colour function choosing the colour
 * by frame number; single pictures are columns of one frame. The grid's bytes serve as frame
 * numbers of the tile sheet, so the cell constants and the frame count have to change together.
 */
#include "tools/databuilder/GameOverviewData.h"

#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "tools/databuilder/ResourcePackWriter.h"

#include <vector>

namespace DataBuilder
{
    namespace
    {
        // A column of frames of width x frameHeight, frame f opaque in colourOf(f), or false
        // (logged).
        template <typename Colour>
        bool OverviewStripPNG(int width, int frameHeight, int frames, Colour colourOf, std::string& bytes)
        {
            const int height = frameHeight * frames;
            std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
            for (int y = 0; y < height; ++y)
            {
                // The colour depends only on the frame, so it is looked up once per row. With
                // frames 16 high, row 33 belongs to frame 2.
                const uint32_t rgb = colourOf(y / frameHeight);
                // The encoder writes the last row first: row r of the buffer is the picture's
                // row height - 1 - r counted from the top.
                uint8_t* row = &pixels[static_cast<size_t>(height - 1 - y) * width * 4];
                for (int x = 0; x < width; ++x)
                {
                    row[x * 4] = static_cast<uint8_t>(rgb >> 16);
                    row[x * 4 + 1] = static_cast<uint8_t>(rgb >> 8);
                    row[x * 4 + 2] = static_cast<uint8_t>(rgb);
                    row[x * 4 + 3] = 255;
                }
            }
            dynamic_array<uint8_t> png;
            if (!EncodeImageToPNG(ImageReference(width, height, width * 4, kTexFormatRGBA32, pixels.data()), png))
            {
                ErrorString("An overview picture of " + std::to_string(width) + " x " + std::to_string(height) + " could not be encoded");
                return false;
            }
            bytes.assign(reinterpret_cast<const char*>(png.data()), png.size());
            return true;
        }
    }

    std::string MakeGameOverviewGrid()
    {
        // The whole grid starts as water, 34 * 26 = 884 bytes, so the land loop need not touch the
        // border.
        std::string cells(static_cast<size_t>(kGameOverviewColumns) * kGameOverviewRows, static_cast<char>(kGameOverviewWater));
        // Starting at 1 and stopping one short leaves a ring of water one cell wide: land fills
        // rows 1 to 24 and columns 1 to 32.
        for (int row = 1; row < kGameOverviewRows - 1; ++row)
            for (int column = 1; column < kGameOverviewColumns - 1; ++column)
                cells[static_cast<size_t>(row) * kGameOverviewColumns + column] = static_cast<char>(kGameOverviewLand);
        // Places are written after the land, which would otherwise overwrite them. The first,
        // column 6 and row 4, lands at index 4 * 34 + 6 = 142.
        for (const OverviewPlaceCell& place : kGameOverviewPlaces)
            cells[static_cast<size_t>(place.row) * kGameOverviewColumns + place.column] = static_cast<char>(kGameOverviewPlaceCell);
        return cells;
    }

    bool MakeGameOverviewPack(int scale, std::string& pack)
    {
        std::string tiles, place, selected, icons, banner;
        // At scale 2 a tile is 32 pixels, making the 50-frame sheet 32 x 1600, and an icon is 80
        // pixels, making the column of nine 80 x 720.
        const int tile = kGameOverviewTileSize * scale, icon = kGameWorldPlaceIconSize * scale;
        // The helper takes its colour source as a template parameter, so named functions and
        // lambdas both fit; the lambdas ignore the frame number because their pictures have one
        // frame. The first failure stops the chain, leaving pack unchanged.
        if (!OverviewStripPNG(tile, tile, kGameOverviewTileFrames, GameOverviewTileColour, tiles) ||
            !OverviewStripPNG(kGameWorldPlaceWidth * scale, kGameWorldPlaceHeight * scale, 1, [](int) { return kGameWorldPlaceColour; }, place) ||
            !OverviewStripPNG(kGameWorldPlaceWidth * scale, kGameWorldPlaceHeight * scale, 1, [](int) { return kGameWorldPlaceSelectedColour; },
                              selected) ||
            !OverviewStripPNG(icon, icon, kGameOverviewPlaceCount, GameWorldPlaceIconColour, icons) ||
            !OverviewStripPNG(kGameWorldBannerWidth * scale, kGameWorldBannerHeight * scale, 1, [](int) { return kGameWorldBannerColour; }, banner))
            return false;
        // Each picture must stay paired with its own entry name, since all five are plain strings
        // and a swap would still compile.
        return WriteResourcePack({{std::string(kGameOverviewTilesEntry) + kPackImageSuffix, tiles},
                                  {std::string(kGameWorldPlaceEntry) + kPackImageSuffix, place},
                                  {std::string(kGameWorldPlaceSelectedEntry) + kPackImageSuffix, selected},
                                  {std::string(kGameWorldPlaceIconsEntry) + kPackImageSuffix, icons},
                                  {std::string(kGameWorldBannerEntry) + kPackImageSuffix, banner}},
                                 pack);
    }
}
