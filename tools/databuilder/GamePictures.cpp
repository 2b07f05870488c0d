#include "tools/databuilder/GamePictures.h"

#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/ImageCodecs.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <vector>

namespace DataBuilder
{
    // Pictures per bank of the colour rule (red 8 to 254 in steps of 2).
    constexpr int kPicturesPerBank = 124;

    namespace
    {
        constexpr int kMaxFrames = 14;
        constexpr bool FramesFit()
        {
            for (const NamedGamePicture& picture : kNamedGamePictures)
                if (picture.frames < 1 || picture.frames > kMaxFrames)
                    return false;
            return true;
        }
        // The colour rule below stays distinct (and below white) within these bounds.
        constexpr int kNamedCount = static_cast<int>(sizeof(kNamedGamePictures) / sizeof(kNamedGamePictures[0]));
        static_assert(kNamedCount + kGameSpriteFrameCount <= 2 * kPicturesPerBank, "the pictures' colour rule covers 248 pictures");
        static_assert(FramesFit(), "the pictures' colour rule covers 1 to 14 frames");
    }

    const std::vector<GamePicture>& GamePictures()
    {
        static const std::vector<GamePicture> pictures = [] {
            std::vector<GamePicture> all;
            for (const NamedGamePicture& named : kNamedGamePictures)
                all.push_back({named.name, {named.frameWidth[0], named.frameWidth[1]}, {named.frameHeight[0], named.frameHeight[1]},
                               named.frames, named.packed});
            for (int i = 0; i < kGameSpriteFrameCount; ++i)
                all.push_back({kGameSpriteFrameStem + std::to_string(i), {kGameSpriteFrameWidth[0], kGameSpriteFrameWidth[1]},
                               {kGameSpriteFrameHeight[0], kGameSpriteFrameHeight[1]}, 1, false});
            return all;
        }();
        return pictures;
    }

    uint32_t GamePictureColour(int picture, int frame, int scale)
    {
        // Red steps by 2 per picture; past the first bank of pictures blue is 30 higher.
        const uint32_t bank = static_cast<uint32_t>(picture) / kPicturesPerBank;
        const uint32_t red = 8 + 2 * (static_cast<uint32_t>(picture) % kPicturesPerBank);
        const uint32_t green = 20 + 18 * static_cast<uint32_t>(frame);
        const uint32_t blue = 60 + 120 * static_cast<uint32_t>(scale) + 30 * bank;
        return red << 16 | green << 8 | blue;
    }

    bool MakeGamePicturePNG(int picture, int scale, std::string& bytes)
    {
        const std::vector<GamePicture>& pictures = GamePictures();
        if (picture < 0 || picture >= static_cast<int>(pictures.size()) || scale < 0 || scale > 1)
        {
            ErrorString("No game picture " + std::to_string(picture) + " at scale index " + std::to_string(scale));
            return false;
        }
        const GamePicture& description = pictures[static_cast<size_t>(picture)];
        const int width = description.frameWidth[scale], frameHeight = description.frameHeight[scale];
        const int height = frameHeight * description.frames;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        // The encoder writes the last row first: row r of the buffer is the picture's row
        // height - 1 - r counted from the top.
        for (int y = 0; y < height; ++y)
        {
            const int frame = y / frameHeight;
            for (int x = 0; x < width; ++x)
            {
                const uint32_t rgb = (x == 0 && y == frame * frameHeight) ? kGamePictureMarker : GamePictureColour(picture, frame, scale);
                uint8_t* pixel = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                pixel[0] = static_cast<uint8_t>(rgb >> 16);
                pixel[1] = static_cast<uint8_t>(rgb >> 8);
                pixel[2] = static_cast<uint8_t>(rgb);
                pixel[3] = 255;
            }
        }
        dynamic_array<uint8_t> png;
        if (!EncodeImageToPNG(ImageReference(width, height, width * 4, kTexFormatRGBA32, pixels.data()), png))
        {
            ErrorString("The game picture " + description.name + " could not be encoded");
            return false;
        }
        bytes.assign(reinterpret_cast<const char*>(png.data()), png.size());
        return true;
    }
}
