/*
 * Decodes PVRTC and DXT block data into 8-bit, four-channel pixels on the CPU. DecompressPVRTC
 * picks the decoder by format, lets it fill a temporary image made of whole blocks, then copies
 * from that into the caller's buffer, cropping or repeating the edge. DXT blocks decode
 * independently, while a PVRTC pixel blends colours from four neighbouring blocks, so that decoder
 * looks blocks up by coordinate and wraps at the borders. No source length is passed in, so the
 * caller must supply the full data for the given size and format.
 */
#include "Runtime/Graphics/StandIn/TextureDecompression.h"

#include "Runtime/Graphics/StandIn/ImageReference.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
uint32_t ReadLE32(const uint8_t* p)
{
    // Assembled byte by byte, so neither the alignment of p nor the machine's byte order matters.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// [PVRTC] One block: 32 bits of modulation, then 32 bits of colour (colour B in the top half,
// colour A in the bottom half, bit 0 the modulation mode).
struct PvrtcColor
{
    int r, g, b, a; // 5-bit colour, 4-bit alpha
};

// Bit 15 selects the opaque layout. Narrow fields are widened to 5 bits by repeating their top
// bits at the bottom: in the translucent layout the 3-bit blue 100 becomes 10010, or 18. Blue has
// one bit less than in colour B because bit 0 holds the modulation mode. Translucent alpha has 3
// bits shifted up by one, so it reaches 14 at most, not 15.
PvrtcColor PvrtcColorA(uint32_t colour)
{
    if (colour & 0x8000)
        return {static_cast<int>((colour >> 10) & 31), static_cast<int>((colour >> 5) & 31), static_cast<int>(((colour & 0x1E) | ((colour & 0x1E) >> 4))), 15};
    return {static_cast<int>(((colour >> 7) & 0x1E) | ((colour >> 11) & 1)), static_cast<int>(((colour >> 3) & 0x1E) | ((colour >> 7) & 1)),
            static_cast<int>(((colour << 1) & 0x1C) | ((colour >> 2) & 3)), static_cast<int>((colour >> 11) & 0xE)};
}

// Takes the whole 32-bit word, unlike PvrtcColorA, and reads its top half; bit 31 selects the
// opaque layout.
PvrtcColor PvrtcColorB(uint32_t colour)
{
    if (colour & 0x80000000u)
        return {static_cast<int>((colour >> 26) & 31), static_cast<int>((colour >> 21) & 31), static_cast<int>((colour >> 16) & 31), 15};
    return {static_cast<int>(((colour >> 23) & 0x1E) | ((colour >> 27) & 1)), static_cast<int>(((colour >> 19) & 0x1E) | ((colour >> 23) & 1)),
            static_cast<int>(((colour >> 15) & 0x1E) | ((colour >> 19) & 1)), static_cast<int>((colour >> 27) & 0xE)};
}

// Blocks are stored in Morton order over the smaller dimension, the rest of the larger
// coordinate above those bits.
uint32_t TwiddleBlock(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y)
{
    // Bits of y go to the even positions and bits of x to the odd ones, for as many bits as the
    // smaller side has. On 8x4 blocks, x = 5 and y = 1 interleave to 3, the remaining x bit adds 1
    // << 4, and the index is 19. Both sides must be powers of two.
    const uint32_t minimum = std::min(blocksX, blocksY);
    uint32_t twiddled = 0, bit = 1, shift = 0;
    for (uint32_t source = 1; source < minimum; source <<= 1)
    {
        if (y & source)
            twiddled |= bit;
        if (x & source)
            twiddled |= bit << 1;
        bit <<= 2;
        ++shift;
    }
    const uint32_t rest = (blocksX > blocksY ? x : y) >> shift;
    return twiddled | (rest << (2 * shift));
}

bool IsPowerOfTwo(uint32_t v)
{
    // Clearing the lowest set bit leaves zero only for a single-bit value; zero itself is excluded
    // separately.
    return v != 0 && (v & (v - 1)) == 0;
}

void DecodePvrtc(bool twoBit, int width, int height, const uint8_t* source, std::vector<uint8_t>& out, int& outWidth, int& outHeight)
{
    const int blockWidth = twoBit ? 8 : 4, blockHeight = 4;
    // The data covers at least 2x2 blocks, in powers of two.
    uint32_t blocksX = std::max<uint32_t>(2, (std::max(width, 1) + blockWidth - 1) / blockWidth);
    uint32_t blocksY = std::max<uint32_t>(2, (std::max(height, 1) + blockHeight - 1) / blockHeight);
    // Adding the lowest set bit carries upwards until one bit is left, which rounds up to the next
    // power of two: 5 becomes 6, then 8.
    while (!IsPowerOfTwo(blocksX))
        blocksX += blocksX & (~blocksX + 1);
    while (!IsPowerOfTwo(blocksY))
        blocksY += blocksY & (~blocksY + 1);
    // Only the blocks the level's size holds are read (CalculateImageSize bytes).
    const size_t available = CalculateImageSize(width, height, twoBit ? kTexFormatPVRTC_RGB2 : kTexFormatPVRTC_RGB4) / 8;
    // The output covers whole blocks and can be larger than the level; a 4x4 level at 4 bits per
    // pixel decodes to 8x8.
    outWidth = static_cast<int>(blocksX) * blockWidth;
    outHeight = static_cast<int>(blocksY) * blockHeight;
    out.assign(static_cast<size_t>(outWidth) * outHeight * 4, 0);

    auto word = [&](int bx, int by, uint32_t& modulation, uint32_t& colour) {
        // Wraps block coordinates so the image repeats: with 4 blocks across, -1 becomes 3 and 4
        // becomes 0. The added count is needed because % keeps the sign of a negative operand.
        bx = (bx % static_cast<int>(blocksX) + static_cast<int>(blocksX)) % static_cast<int>(blocksX);
        by = (by % static_cast<int>(blocksY) + static_cast<int>(blocksY)) % static_cast<int>(blocksY);
        const uint32_t index = TwiddleBlock(blocksX, blocksY, static_cast<uint32_t>(bx), static_cast<uint32_t>(by));
        if (index >= available)
        {
            // A zero word decodes to transparent black for both colours, and it still takes part
            // in the blending of neighbouring pixels.
            modulation = colour = 0;
            return;
        }
        modulation = ReadLE32(source + index * 8);
        colour = ReadLE32(source + index * 8 + 4);
    };

    // The 2-bit modulation value of pixel (px, py) in its block; -1 for a pixel whose value the
    // interpolating 2 bpp mode leaves out.
    auto modulationOf = [&](int px, int py, bool& punchThrough) -> int {
        uint32_t modulation, colour;
        word(px / blockWidth, py / blockHeight, modulation, colour);
        const int x = px % blockWidth, y = py % blockHeight;
        const bool modeFlag = (colour & 1) != 0;
        punchThrough = false;
        if (!twoBit)
        {
            // Results are the share of colour B in eighths. Without the mode flag the four values
            // give 0, 3, 5 and 8; with it they give 0, 4, 4 and 8, and value 2 also marks the
            // pixel as fully transparent.
            const int value = static_cast<int>((modulation >> (2 * (y * 4 + x))) & 3);
            if (!modeFlag)
                return value == 0 ? 0 : value == 1 ? 3 : value == 2 ? 5 : 8;
            punchThrough = value == 2;
            return value == 0 ? 0 : value == 3 ? 8 : 4;
        }
        // Without the flag there is one bit per pixel, choosing colour A or colour B outright.
        if (!modeFlag)
            return ((modulation >> (y * 8 + x)) & 1) ? 8 : 0;
        // Interpolated mode: 2-bit values on the pixels where x + y is even, in their order.
        if (((x + y) & 1) != 0)
            return -1;
        // Halving the pixel number packs the stored pixels tightly: x = 3, y = 1 is pixel 11, so
        // index 5, held in bits 10 and 11.
        const int index = (y * 8 + x) / 2;
        const int value = static_cast<int>((modulation >> (2 * index)) & 3);
        return value == 0 ? 0 : value == 1 ? 3 : value == 2 ? 5 : 8;
    };

    for (int py = 0; py < outHeight; ++py)
    {
        for (int px = 0; px < outWidth; ++px)
        {
            // Colours A and B: bilinear between the four blocks whose centres surround the pixel.
            const int fx = px - blockWidth / 2, fy = py - blockHeight / 2;
            // Division rounded down, which plain integer division does not give for negative
            // values. At px = 0 with 4-pixel blocks, fx is -2, bx is -1 and ux is 2, so the pixel
            // lies halfway between the wrapped block and block 0.
            const int bx = fx >= 0 ? fx / blockWidth : -1 - (-fx - 1) / blockWidth;
            const int by = fy >= 0 ? fy / blockHeight : -1 - (-fy - 1) / blockHeight;
            const int ux = fx - bx * blockWidth, uy = fy - by * blockHeight;
            // The weights sum to blockWidth * blockHeight, and that factor stays in the sums until
            // the final division.
            const int weights[4] = {(blockWidth - ux) * (blockHeight - uy), ux * (blockHeight - uy), (blockWidth - ux) * uy, ux * uy};
            int a[4] = {}, b[4] = {};
            for (int i = 0; i < 4; ++i)
            {
                uint32_t modulation, colour;
                // Bit 0 of i steps to the right block and bit 1 to the lower one, matching the
                // order of the weights.
                word(bx + (i & 1), by + (i >> 1), modulation, colour);
                const PvrtcColor ca = PvrtcColorA(colour & 0xFFFF), cb = PvrtcColorB(colour);
                a[0] += ca.r * weights[i]; a[1] += ca.g * weights[i]; a[2] += ca.b * weights[i]; a[3] += ca.a * weights[i];
                b[0] += cb.r * weights[i]; b[1] += cb.g * weights[i]; b[2] += cb.b * weights[i]; b[3] += cb.a * weights[i];
            }
            bool punchThrough = false;
            int m = modulationOf(px, py, punchThrough);
            if (m < 0)
            {
                // Average of the horizontal and vertical neighbours (which all carry values).
                int sum = 0, count = 0;
                const int neighbours[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
                for (const auto& n : neighbours)
                {
                    bool unused;
                    // Neighbours wrap around the image like the blocks do, so border pixels also
                    // average four values.
                    const int nx = (n[0] + outWidth) % outWidth, ny = (n[1] + outHeight) % outHeight;
                    const int value = modulationOf(nx, ny, unused);
                    if (value >= 0)
                    {
                        sum += value;
                        ++count;
                    }
                }
                // Rounded to nearest: 3, 5, 8 and 8 sum to 24, and (24 + 2) / 4 gives 6.
                m = count ? (sum + count / 2) / count : 0;
            }
            const int total = blockWidth * blockHeight;
            uint8_t* pixel = &out[(static_cast<size_t>(py) * outWidth + px) * 4];
            for (int c = 0; c < 4; ++c)
            {
                // 5-bit colour or 4-bit alpha, blended by m / 8, then widened to 8 bits.
                const int maximum = c == 3 ? 15 : 31;
                const int blended = (a[c] * (8 - m) + b[c] * m); // scaled by total * 8
                // One division removes the weight and modulation scales and widens to 8 bits, so
                // rounding happens once. With 4x4 blocks, A at 0, B at 31 and m = 4, blended is
                // 1984 and the result is 128.
                pixel[c] = static_cast<uint8_t>((blended * 255 + (maximum * total * 8) / 2) / (maximum * total * 8));
            }
            // Done after the blend, so the colour channels keep their blended values and just
            // alpha is cleared.
            if (punchThrough)
                pixel[3] = 0;
        }
    }
}

// [DXT] 4x4 blocks: an optional alpha block (DXT3 explicit, DXT5 interpolated), then the colour
// block (two 5:6:5 end points and 2-bit indices).
void DecodeColorBlock(const uint8_t* block, bool allowTransparent, uint8_t out[16][4])
{
    const uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8), c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
    int palette[4][4];
    auto expand = [](uint16_t c, int* p) {
        // These divisions truncate, so a 5-bit 16 becomes 131.
        p[0] = ((c >> 11) & 31) * 255 / 31;
        p[1] = ((c >> 5) & 63) * 255 / 63;
        p[2] = (c & 31) * 255 / 31;
        p[3] = 255;
    };
    expand(c0, palette[0]);
    expand(c1, palette[1]);
    for (int i = 0; i < 4; ++i)
    {
        // The order of the two raw end points selects the palette. If c0 is larger, entries 2 and
        // 3 lie at one and two thirds: ends of 255 and 0 give 170 and 85. Otherwise, where
        // transparency is allowed, entry 2 is the midpoint and entry 3 is transparent black.
        if (c0 > c1 || !allowTransparent)
        {
            palette[2][i] = (2 * palette[0][i] + palette[1][i]) / 3;
            palette[3][i] = (palette[0][i] + 2 * palette[1][i]) / 3;
        }
        else
        {
            palette[2][i] = (palette[0][i] + palette[1][i]) / 2;
            palette[3][i] = 0;
        }
    }
    const uint32_t indices = ReadLE32(block + 4);
    for (int p = 0; p < 16; ++p)
    {
        const int* colour = palette[(indices >> (2 * p)) & 3];
        for (int c = 0; c < 4; ++c)
            out[p][c] = static_cast<uint8_t>(colour[c]);
    }
}

void DecodeDxt(int format, int width, int height, const uint8_t* source, std::vector<uint8_t>& out, int& outWidth, int& outHeight)
{
    // Partial blocks count as whole ones: a width of 5 needs 2 blocks and decodes to 8 pixels.
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    outWidth = blocksX * 4;
    outHeight = blocksY * 4;
    out.assign(static_cast<size_t>(outWidth) * outHeight * 4, 0);
    const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx)
        {
            const uint8_t* block = source + (static_cast<size_t>(by) * blocksX + bx) * blockBytes;
            uint8_t texels[16][4];
            // In 16-byte blocks the alpha data comes first, so the colour block starts 8 bytes in.
            DecodeColorBlock(format == kTexFormatDXT1 ? block : block + 8, format == kTexFormatDXT1, texels);
            if (format == kTexFormatDXT3)
            {
                // Two texels share a byte, low half first; multiplying by 17 maps 0-15 exactly
                // onto 0-255.
                for (int p = 0; p < 16; ++p)
                    texels[p][3] = static_cast<uint8_t>(((block[p / 2] >> (4 * (p & 1))) & 15) * 17);
            }
            else if (format == kTexFormatDXT5)
            {
                int alpha[8] = {block[0], block[1]};
                // With the first end point larger, six values are interpolated in sevenths: 200
                // and 60 give alpha[2] = (1200 + 60) / 7 = 180. Otherwise four are interpolated in
                // fifths, and the last two entries are fixed at 0 and 255.
                for (int i = 2; i < 8; ++i)
                    alpha[i] = alpha[0] > alpha[1] ? ((8 - i) * alpha[0] + (i - 1) * alpha[1]) / 7
                                                   : (i < 6 ? ((6 - i) * alpha[0] + (i - 1) * alpha[1]) / 5 : (i == 6 ? 0 : 255));
                // The sixteen 3-bit indices are gathered into one integer because some cross byte
                // borders; texel 2 uses bits 6 to 8.
                uint64_t bits = 0;
                for (int i = 0; i < 6; ++i)
                    bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
                for (int p = 0; p < 16; ++p)
                    texels[p][3] = static_cast<uint8_t>(alpha[(bits >> (3 * p)) & 7]);
            }
            // Must follow the alpha steps above, which write alpha at index 3; the swap then moves
            // it to index 0.
            if (format != kTexFormatDXT1)
            {
                // DXT3 and DXT5 texels come out with their bytes reversed (A, B, G, R).
                for (auto& texel : texels)
                {
                    std::swap(texel[0], texel[3]);
                    std::swap(texel[1], texel[2]);
                }
            }
            // Places the 4x4 block in the full image: texel 6 of block (1, 0) lands at column 6,
            // row 1.
            for (int p = 0; p < 16; ++p)
                std::memcpy(&out[((static_cast<size_t>(by) * 4 + p / 4) * outWidth + bx * 4 + p % 4) * 4], texels[p], 4);
        }
    }
}
} // namespace

// Handles DXT as well as PVRTC. False leaves the destination untouched; on success it is written
// as tightly packed rows, so it must hold destWidth * destHeight * 4 bytes.
bool DecompressPVRTC(int format, int width, int height, const uint8_t* source, int destWidth, int destHeight, uint8_t* destination)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || destWidth <= 0 || destHeight <= 0)
        return false;
    std::vector<uint8_t> decoded;
    int decodedWidth = 0, decodedHeight = 0;
    // These range tests depend on the numeric order of the format constants, with the 2-bit PVRTC
    // formats before the 4-bit ones.
    if (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4)
        DecodePvrtc(format <= kTexFormatPVRTC_RGBA2, width, height, source, decoded, decodedWidth, decodedHeight);
    else if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        DecodeDxt(format, width, height, source, decoded, decodedWidth, decodedHeight);
    else
        return false;
    for (int y = 0; y < destHeight; ++y)
    {
        // Sizes are matched without scaling: a smaller destination gets the top-left part, and a
        // larger one repeats the last decoded row and column. From 8 decoded columns, destination
        // columns 8 and 9 both copy column 7.
        const int sy = std::min(y, decodedHeight - 1);
        for (int x = 0; x < destWidth; ++x)
        {
            const int sx = std::min(x, decodedWidth - 1);
            std::memcpy(destination + (static_cast<size_t>(y) * destWidth + x) * 4, &decoded[(static_cast<size_t>(sy) * decodedWidth + sx) * 4], 4);
        }
    }
    return true;
}
