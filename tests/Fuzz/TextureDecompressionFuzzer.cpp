// Fuzz target: the software texture decoder the graphics device runs for compressed formats the
// GPU lacks (texture levels come from asset files). Input: format byte, width and height (one
// byte each, 1..256), destination width and height bytes (1..64), then the level's data.
//
// Whatever the bytes, a level is decoded only from data of its full size, the decoder answers
// true exactly for the formats it knows, and it writes only inside the destination it was given
// (the sanitizer checks the bounds; the bytes around the destination must stay untouched).
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/GfxDevice/Images/TextureDecompression.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"

#include <bit>

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const int format = data[0];
    const int width = data[1] + 1, height = data[2] + 1;
    const int destWidth = (data[3] & 63) + 1, destHeight = (data[4] & 63) + 1;
    const size_t levelSize = CalculateImageSize(width, height, format);
    if (size - 5 < levelSize)
        return 0;
    // The level alone, so that a read past it is caught.
    std::vector<uint8_t> level(data + 5, data + 5 + levelSize);
    const size_t destBytes = static_cast<size_t>(destWidth) * destHeight * 4;
    std::vector<uint8_t> destination(destBytes + 32, 0xA5);
    const bool known = (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4);
    const bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    const uint8_t* source = level.empty() ? nullptr : level.data();
    // A PVRTC level decodes when its block grid is a power of two a side.
    const int blockWidth = format <= kTexFormatPVRTC_RGBA2 ? 8 : 4;
    const int blocksX = std::max(2, width / blockWidth), blocksY = std::max(2, height / 4);
    const bool grid = std::has_single_bit(static_cast<unsigned>(blocksX)) && std::has_single_bit(static_cast<unsigned>(blocksY)) &&
                      blocksX * blockWidth >= width && blocksY * 4 >= height;
    const bool decodable = !level.empty() && (pvrtc ? grid : known);
    const bool decoded = DecompressTextureLevelForDevice(format, width, height, source, destWidth, destHeight, destination.data() + 16);
    MIREL_FUZZ_CHECK(decoded == decodable, "format %d decoded: %d", format, decoded);
    for (size_t i = 0; i < 16; ++i)
    {
        MIREL_FUZZ_CHECK(destination[i] == 0xA5 && destination[16 + destBytes + i] == 0xA5, "a byte outside the destination was written");
    }

    // The texture code's form writes exactly width x height texels, and nothing for other formats.
    const size_t levelBytes = static_cast<size_t>(width) * height * 4;
    std::vector<uint8_t> whole(levelBytes + 32, 0x5A);
    const bool wholeDecoded = DecompressPVRTC(format, width, height, source, whole.data() + 16);
    MIREL_FUZZ_CHECK(wholeDecoded == (pvrtc && grid && source != nullptr), "format %d decoded whole: %d", format, wholeDecoded);
    for (size_t i = 0; i < 16; ++i)
        MIREL_FUZZ_CHECK(whole[i] == 0x5A && whole[16 + levelBytes + i] == 0x5A, "a byte outside the level was written");
    if (!wholeDecoded)
        for (size_t i = 16; i < 16 + levelBytes; ++i)
            MIREL_FUZZ_CHECK(whole[i] == 0x5A, "a refused level wrote pixels");
    return 0;
}
