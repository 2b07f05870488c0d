#pragma once
// The game's shared pictures that the controller loads at start for the classes that draw them
// (GameController.LoadSharedImages), drawn here from plain shapes and stored as entries of the
// UI pack (kGameUiPack, name + the image suffix) under both asset folder prefixes, the same
// picture at both display scales.
#include <cstdint>
#include <string>
#include <vector>

namespace DataBuilder
{
    // The speech bubble's corner sheets (one per style: four frames of kBubbleCornerSize square,
    // top-left, top-right, bottom-right, bottom-left, a quarter disc of the fill colour with a
    // 1-pixel rim of the border colour, transparent outside) and tails (a downward triangle of
    // the fill colour with border-coloured slopes; its top row is fill, so it opens the frame's
    // bottom line where it hangs).
    inline constexpr int kBubbleCornerSize = 8;
    inline constexpr int kBubbleTailWidth = 12;
    inline constexpr int kBubbleTailHeight = 8;
    inline constexpr const char* kBubbleCornerStem = "BubbleCorners";
    inline constexpr const char* kBubbleTailStem = "BubbleTail";
    // By style: 0 white with a near-black rim, 1 cream with an orange rim.
    inline constexpr uint32_t kBubbleFill[2] = {0xFFFFFF, 0xFFF1CC};
    inline constexpr uint32_t kBubbleBorder[2] = {0x000001, 0xE43A00};

    // The world's shadow under every figure: an opaque ellipse of kShadowColour filling
    // kShadowWidth x kShadowHeight, transparent outside.
    inline constexpr const char* kShadowName = "WorldShadow";
    inline constexpr int kShadowWidth = 24;
    inline constexpr int kShadowHeight = 10;
    inline constexpr uint32_t kShadowColour = 0x303030;

    struct SharedPicture
    {
        std::string name;
        std::string png;
    };

    // Every shared picture with its PNG file; false (logged) when one cannot be encoded.
    bool MakeSharedPictures(std::vector<SharedPicture>& pictures);

    // Pixel (x, y) from the top left of a corner frame or a tail of a style: 0xAARRGGBB.
    uint32_t BubbleCornerPixel(int style, int frame, int x, int y);
    uint32_t BubbleTailPixel(int style, int x, int y);
    uint32_t ShadowPixel(int x, int y);
}
