/*
 * Draws plain-colour pictures as RGBA pixels, encodes them as PNG and returns them as byte
 * strings, either alone or gathered into resource packs. The tile sheet is coloured pixel by
 * pixel, while strips and markers go through one helper that fills a whole picture with a single
 * colour. A failed encoding is logged and passed up as false, and the caller's output string is
 * assigned only after encoding has succeeded.
 */
#include "tools/databuilder/GameMapPictures.h"

#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "tools/databuilder/ResourcePackWriter.h"

#include <vector>

namespace DataBuilder
{
    namespace
    {
        // A plain opaque picture, or false (logged).
        bool PlainPNG(int width, int height, uint32_t rgb, std::string& bytes)
        {
            // Casting the first factor makes the whole product size_t arithmetic instead of int;
            // the 4 is the bytes per pixel.
            std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
            for (size_t i = 0; i < pixels.size(); i += 4)
            {
                // The colour is packed as 0xRRGGBB, and narrowing to a byte drops the higher
                // components: 0xF0E020 gives 240, 224 and 32. Row order does not matter here
                // because all pixels are equal.
                pixels[i] = static_cast<uint8_t>(rgb >> 16);
                pixels[i + 1] = static_cast<uint8_t>(rgb >> 8);
                pixels[i + 2] = static_cast<uint8_t>(rgb);
                pixels[i + 3] = 255;
            }
            dynamic_array<uint8_t> png;
            if (!EncodeImageToPNG(ImageReference(width, height, width * 4, kTexFormatRGBA32, pixels.data()), png))
            {
                ErrorString("A map picture of " + std::to_string(width) + " x " + std::to_string(height) + " could not be encoded");
                return false;
            }
            bytes.assign(reinterpret_cast<const char*>(png.data()), png.size());
            return true;
        }
    }

    bool MakeTileSheetPNG(int scale, int night, std::string& png)
    {
        // At scale 1 the sheet is 768 x 192 pixels, at scale 2 it is 1536 x 384.
        const int frame = 24 * scale, width = frame * kGameTileSheetColumns, height = frame * kGameTileSheetRows;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Graphics are numbered down a column before moving right. At scale 1, pixel x 50,
                // y 30 lies in column 2, row 1, which is graphic 2 * 8 + 1 = 17; the last frame is
                // 255.
                const int graphic = (x / frame) * kGameTileSheetRows + y / frame;
                const uint32_t rgb = GameTileColour(graphic, night);
                // The encoder writes the last row first: row r of the buffer is the picture's row
                // height - 1 - r counted from the top.
                uint8_t* out = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                out[0] = static_cast<uint8_t>(rgb >> 16);
                out[1] = static_cast<uint8_t>(rgb >> 8);
                out[2] = static_cast<uint8_t>(rgb);
                out[3] = 255;
            }
        dynamic_array<uint8_t> encoded;
        // The sheet is stored as two records, the second holding the last kGameTileSheetTailSize
        // bytes, so a PNG must be longer than that for the first record to have content.
        if (!EncodeImageToPNG(ImageReference(width, height, width * 4, kTexFormatRGBA32, pixels.data()), encoded) ||
            encoded.size() <= static_cast<size_t>(kGameTileSheetTailSize))
        {
            ErrorString("The tile sheet of night mode " + std::to_string(night) + " could not be encoded");
            return false;
        }
        png.assign(reinterpret_cast<const char*>(encoded.data()), encoded.size());
        return true;
    }

    bool MakeStripPack(int scale, std::string& pack)
    {
        std::vector<PackEntry> entries;
        // Entries come out as 0, 00, 10, 20, 1, 01, 11, 21, each with the image suffix. One digit
        // names a sky by night mode; two digits name a foreground, set first and night second.
        for (int night = 0; night < 2; ++night)
        {
            std::string sky;
            if (!PlainPNG(96 * scale, 82 * scale, kGameSkyStripColour[night], sky))
                return false;
            entries.push_back({std::to_string(night) + kPackImageSuffix, sky});
            for (int set = 0; set < kGameImageSets; ++set)
            {
                std::string strip;
                if (!PlainPNG(96 * scale, 40 * scale, GameForegroundColour(set, night), strip))
                    return false;
                entries.push_back({std::to_string(set) + std::to_string(night) + kPackImageSuffix, strip});
            }
        }
        return WriteResourcePack(entries, pack);
    }

    bool MakeCommonPack(int scale, std::string& pack)
    {
        std::string marker;
        // The five frames share one colour, so the column can be drawn as one plain picture, 64 x
        // 110 at scale 2.
        if (!PlainPNG(32 * scale, 5 * 11 * scale, kGameTapMarkerColour, marker))
            return false;
        return WriteResourcePack({{std::string(kGameTapMarkerEntry) + kPackImageSuffix, marker}}, pack);
    }
}
