// Fuzz target: the software texture decoder the graphics device runs for compressed formats the
// GPU lacks (texture levels come from asset files). Input: format byte, width and height (one
// byte each, 1..256), destination width and height bytes (1..64), then the level's data.
//
// Whatever the bytes, a level is decoded only from data of its full size, the decoder answers
// true exactly for the formats it knows, and it writes only inside the destination it was given
// (the sanitizer checks the bounds; the bytes around the destination must stay untouched).
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/Graphics/StandIn/ImageReference.h"
#include "Runtime/Graphics/StandIn/TextureDecompression.h"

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
    const bool decoded = DecompressPVRTC(format, width, height, level.empty() ? nullptr : level.data(), destWidth, destHeight, destination.data() + 16);
    MIREL_FUZZ_CHECK(decoded == (known && !level.empty()), "format %d decoded: %d", format, decoded);
    for (size_t i = 0; i < 16; ++i)
    {
        MIREL_FUZZ_CHECK(destination[i] == 0xA5 && destination[16 + destBytes + i] == 0xA5, "a byte outside the destination was written");
    }
    return 0;
}
