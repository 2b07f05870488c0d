/*
 * Turns PVRTC levels and DXT blocks into four bytes per texel. A PVRTC pixel depends on the
 * colours of four neighbouring blocks, so a level is first unpacked whole into a PVRTCLevel,
 * colours and weights apart, and then blended pixel by pixel. DXT blocks stand alone and are
 * decoded one at a time, colours first and alpha over them. The device entry point picks one of
 * the two paths, decodes into a temporary buffer and fits the result to the destination size.
 * Working data lives in locals, so calls share nothing.
 */
#include "Runtime/GfxDevice/Images/TextureDecompression.h"

#include "Runtime/GfxDevice/Images/TextureFormat.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace
{
    // Assembled byte by byte, lowest first, so the result depends neither on the host's byte order
    // nor on the alignment of p.
    inline uint32_t ReadBlockWord(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

    // [SECTION] PVRTC
    // One end-point colour: red, green, blue in 5 bits, alpha in 4.
    struct EndPoint
    {
        int c[4];
    };
    struct BlockColors
    {
        EndPoint a, b;
    };

    // Bit 15 chooses between an opaque colour and one with 3 bits of alpha and fewer colour bits.
    // The first end point has one blue bit less than the second, because its lowest bit holds the
    // block's mode. Short channels are widened to 5 bits by repeating their top bits.
    EndPoint UnpackEndPoint(uint32_t c, bool first)
    {
        EndPoint e;
        if (c & 0x8000u)
        {
            e.c[0] = int((c >> 10) & 0x1F);
            e.c[1] = int((c >> 5) & 0x1F);
            e.c[2] = int(c & 0x1F);
            // The lowest bit is missing here and is filled from the top one: 30 becomes 30 | 1 =
            // 31, so full blue stays reachable.
            if (first)
                e.c[2] |= e.c[2] >> 4;
            e.c[3] = 15;
        }
        else
        {
            // Four bits are moved to positions 1 to 4 and the top one is repeated at the bottom,
            // so 15 becomes 30 and then 31.
            e.c[0] = int((c >> 7) & 0x1E);
            e.c[0] |= e.c[0] >> 4;
            e.c[1] = int((c >> 3) & 0x1E);
            e.c[1] |= e.c[1] >> 4;
            e.c[2] = int((c << 1) & 0x1E);
            // The first end point has only three blue bits, so two must be filled in: 7 arrives as
            // 28, and 28 | 3 = 31.
            e.c[2] |= first ? e.c[2] >> 3 : e.c[2] >> 4;
            // Three bits doubled, giving even values from 0 to 14; 15 occurs only in the opaque
            // form.
            e.c[3] = int((c >> 11) & 0xE);
        }
        return e;
    }

    // Byte offset / 8 of block (bx, by): bits of by and bx interleaved (by in the even bits) for
    // as many bits as the shorter side has, the rest of the longer side's coordinate above.
    uint32_t TwiddleBlock(uint32_t bx, uint32_t by, uint32_t blocksX, uint32_t blocksY)
    {
        const uint32_t shorter = std::min(blocksX, blocksY);
        // Equals the base-2 logarithm only for a power of two, which DecompressPVRTC checks before
        // this can run.
        const int interleaved = std::countr_zero(shorter);
        uint32_t t = 0;
        for (int i = 0; i < interleaved; ++i)
        {
            t |= ((by >> i) & 1u) << (2 * i);
            t |= ((bx >> i) & 1u) << (2 * i + 1);
        }
        // In an 8x2 grid one bit of each is interleaved: block (5, 1) gives t = 1 + 2 = 3 and rest
        // = 5 >> 1 = 2, so its index is 3 + (2 << 2) = 11. In a square grid rest is 0.
        const uint32_t rest = blocksX > blocksY ? bx >> interleaved : by >> interleaved;
        return t | (rest << (2 * interleaved));
    }

    // Weights count in eighths, from 0 (all first end point) to 8 (all second).
    const uint8_t kDirectWeights[4] = {0, 3, 5, 8};
    const uint8_t kPunchWeights[4] = {0, 4, 4, 8};
    // Cannot be mistaken for a stored weight: the largest of those is 8, or 0x84 with the flag.
    const uint8_t kInterpolate = 0xFF;  // weight still to be averaged from the neighbours
    const uint8_t kPunchThrough = 0x80; // flag beside the weight: alpha becomes 0

    // The padded sizes are those of the block grid and may exceed the level, because small levels
    // still use a 2x2 grid. They are powers of two, which lets coordinates wrap with a mask.
    struct PVRTCLevel
    {
        bool twoBit;
        int blockWidth;
        uint32_t blocksX, blocksY;
        int paddedWidth, paddedHeight;
        std::vector<BlockColors> colors;  // by by * blocksX + bx
        std::vector<uint8_t> modulation;  // weight 0..8 (| punch-through) per padded pixel
    };

    // Runs twice over the level: the first pass stores every block's end points and weights, the
    // second fills in weights that depend on neighbours. They cannot be merged, since a neighbour
    // may lie in a block not yet read.
    void UnpackModulation(PVRTCLevel& level, const uint8_t* source)
    {
        level.modulation.assign(static_cast<size_t>(level.paddedWidth) * level.paddedHeight, 0);
        level.colors.resize(static_cast<size_t>(level.blocksX) * level.blocksY);
        const int bw = level.blockWidth;
        for (uint32_t by = 0; by < level.blocksY; ++by)
        {
            for (uint32_t bx = 0; bx < level.blocksX; ++bx)
            {
                // A block takes 8 bytes at either rate: 32 pixels of 2 bits or 16 pixels of 4
                // bits.
                const uint8_t* block = source + static_cast<size_t>(TwiddleBlock(bx, by, level.blocksX, level.blocksY)) * 8;
                const uint32_t bits = ReadBlockWord(block), color = ReadBlockWord(block + 4);
                // The low half is the first end point and the high half the second. The mask
                // clears the mode bit, which would otherwise be read as blue.
                level.colors[by * level.blocksX + bx] = {UnpackEndPoint(color & 0xFFFEu, true), UnpackEndPoint(color >> 16, false)};
                const bool mode = (color & 1u) != 0;
                for (int py = 0; py < 4; ++py)
                {
                    uint8_t* row = &level.modulation[(static_cast<size_t>(by) * 4 + py) * level.paddedWidth + bx * bw];
                    for (int px = 0; px < bw; ++px)
                    {
                        // At 4 bits per pixel each pixel has its own 2-bit weight. At 2 bits, a
                        // clear mode stores one bit per pixel (weight 0 or 8), while a set mode
                        // stores 2-bit weights for every other pixel in a checkerboard and marks
                        // the rest for averaging.
                        if (!level.twoBit)
                        {
                            const unsigned v = (bits >> (2 * (py * 4 + px))) & 3u;
                            row[px] = mode ? uint8_t(kPunchWeights[v] | (v == 2 ? kPunchThrough : 0)) : kDirectWeights[v];
                        }
                        else if (!mode)
                            row[px] = ((bits >> (py * 8 + px)) & 1u) ? 8 : 0;
                        else if (((px ^ py) & 1) == 0)
                            row[px] = kDirectWeights[(bits >> (2 * (py * 4 + px / 2))) & 3u];
                        else
                            row[px] = kInterpolate;
                    }
                }
            }
        }
        if (!level.twoBit)
            return;
        // Interpolated pixels: the rounded average of the four stored neighbours (they may lie in
        // adjacent blocks; by parity they are never interpolated themselves).
        const int w = level.paddedWidth, h = level.paddedHeight;
        // Averages can be written in place, because the pixels read have the opposite parity and
        // so already hold final weights.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                uint8_t& m = level.modulation[static_cast<size_t>(y) * w + x];
                if (m != kInterpolate)
                    continue;
                // The masks wrap neighbours round the edges: with w = 16, x = -1 reads column 15.
                const auto at = [&](int px, int py) { return int(level.modulation[static_cast<size_t>(py & (h - 1)) * w + (px & (w - 1))]); };
                // The 2 makes the division round: 8, 8, 0 and 3 sum to 19, and 21 / 4 gives 5.
                m = uint8_t((at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + 2) / 4);
            }
    }

    // The end point of one channel at pixel offset (u, v) between the four blocks' centres.
    inline int Interpolate(int p, int q, int r, int s, int u, int v, int scale)
    {
        // Divisions are put off to keep precision, so the result is scale * 4 times the channel
        // value. With scale 4, u = 2, v = 0, p = 10 and q = 20, t1 is 60 and the result 240, which
        // is 15 * 16.
        const int t1 = p * scale + u * (q - p);
        const int t2 = r * scale + u * (s - r);
        return t1 * 4 + v * (t2 - t1);
    }
}

bool DecompressPVRTC(int format, int width, int height, const uint8_t* source, uint8_t* destination)
{
    if (format < kTexFormatPVRTC_RGB2 || format > kTexFormatPVRTC_RGBA4 || source == nullptr || destination == nullptr || width <= 0 ||
        height <= 0)
        return false;
    PVRTCLevel level;
    level.twoBit = format <= kTexFormatPVRTC_RGBA2;
    level.blockWidth = level.twoBit ? 8 : 4;
    // Levels smaller than two blocks a side still use two, so the wrapped neighbour below stays a
    // valid index.
    level.blocksX = static_cast<uint32_t>(std::max(2, width / level.blockWidth));
    level.blocksY = static_cast<uint32_t>(std::max(2, height / 4));
    // TwiddleBlock and the wrapping masks work only for powers of two.
    if (!std::has_single_bit(level.blocksX) || !std::has_single_bit(level.blocksY))
        return false;
    level.paddedWidth = static_cast<int>(level.blocksX) * level.blockWidth;
    level.paddedHeight = static_cast<int>(level.blocksY) * 4;
    // The grid must cover the level (a side such as 10 leaves rows no block holds).
    if (level.paddedWidth < width || level.paddedHeight < height)
        return false;
    UnpackModulation(level, source);

    const int bw = level.blockWidth, scale = level.twoBit ? 8 : 4;
    const int colorShift = level.twoBit ? 2 : 1, alphaShift = level.twoBit ? 1 : 0;
    const int wMask = level.paddedWidth - 1, hMask = level.paddedHeight - 1;
    for (int y = 0; y < height; ++y)
    {
        // Colours are centred two rows into a block, so a pixel above the centre blends with the
        // block row before its own. Row 0 wraps: with 8 padded rows, (0 - 2) & 7 = 6 selects block
        // row 1, and by1 wraps to 0.
        const uint32_t by0 = static_cast<uint32_t>(((y - 2) & hMask) / 4), by1 = (by0 + 1) & (level.blocksY - 1);
        // Distance in rows below the centre of by0: y & 3 of 0, 1, 2, 3 gives 2, 3, 0, 1. The
        // horizontal offset u is formed the same way.
        const int v = ((y & 3) | ((~y & 2) << 1)) - 2;
        for (int x = 0; x < width; ++x)
        {
            const uint32_t bx0 = static_cast<uint32_t>(((x - bw / 2) & wMask) / bw), bx1 = (bx0 + 1) & (level.blocksX - 1);
            const int u = level.twoBit ? ((x & 7) | ((~x & 4) << 1)) - 4 : ((x & 3) | ((~x & 2) << 1)) - 2;
            const BlockColors& P = level.colors[by0 * level.blocksX + bx0];
            const BlockColors& Q = level.colors[by0 * level.blocksX + bx1];
            const BlockColors& R = level.colors[by1 * level.blocksX + bx0];
            const BlockColors& S = level.colors[by1 * level.blocksX + bx1];
            // Weights belong to the pixel itself, so unlike the colours they are fetched without
            // the half-block shift.
            const uint8_t m = level.modulation[static_cast<size_t>(y) * level.paddedWidth + x];
            const int weight = m & 0x0F;
            uint8_t* out = destination + (static_cast<size_t>(y) * width + x) * 4;
            for (int k = 0; k < 4; ++k)
            {
                int a = Interpolate(P.a.c[k], Q.a.c[k], R.a.c[k], S.a.c[k], u, v, scale);
                int b = Interpolate(P.b.c[k], Q.b.c[k], R.b.c[k], S.b.c[k], u, v, scale);
                if (k < 3)
                {
                    // Removes the interpolation scale and widens 5 bits to 8: at 4 bits per pixel,
                    // 31 becomes 496, then 248, and adding 248 >> 5 = 7 gives 255.
                    a >>= colorShift;
                    b >>= colorShift;
                    a += a >> 5;
                    b += b >> 5;
                }
                else
                {
                    // The same for 4-bit alpha: 15 arrives as 240 at 4 bits per pixel, and adding
                    // 240 >> 4 = 15 gives 255.
                    a >>= alphaShift;
                    b >>= alphaShift;
                    a += a >> 4;
                    b += b >> 4;
                }
                out[k] = static_cast<uint8_t>((a * 8 + weight * (b - a)) >> 3);
            }
            // Only alpha is cleared; the colour keeps its half-way blend.
            if (m & kPunchThrough)
                out[3] = 0;
        }
    }
    return true;
}

bool DecompressNativeTextureFormat(int format, int width, int height, int, const uint8_t* source, int, int, uint8_t* destination)
{
    return DecompressPVRTC(format, width, height, source, destination);
}

namespace
{
    // [SECTION] DXT: an optional alpha block (DXT3 explicit, DXT5 interpolated), then the colour
    // block (two 5:6:5 end points and 2-bit indices).
    void DecodeDXTColors(const uint8_t* block, bool allowTransparent, uint8_t out[64])
    {
        const unsigned c0 = block[0] | block[1] << 8, c1 = block[2] | block[3] << 8;
        int palette[4][4];
        // 5 and 6 bits widen to 8 by bit replication (the top bits repeated below), which is
        // the nearest 8-bit value: multiplying and dividing by 31 or 63 would truncate, up to one
        // step darker.
        const auto expand = [](unsigned c, int* p) {
            const int r = int((c >> 11) & 31), g = int((c >> 5) & 63), b = int(c & 31);
            p[0] = r << 3 | r >> 2;
            p[1] = g << 2 | g >> 4;
            p[2] = b << 3 | b >> 2;
            p[3] = 255;
        };
        expand(c0, palette[0]);
        expand(c1, palette[1]);
        for (int i = 0; i < 4; ++i)
        {
            // The order of the end points selects the palette. With c0 above c1, or in DXT3 and
            // DXT5, two colours are mixed in thirds; otherwise there is one midpoint, and index 3
            // is transparent black.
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
        const uint32_t indices = ReadBlockWord(block + 4);
        for (int p = 0; p < 16; ++p)
            for (int c = 0; c < 4; ++c)
                out[p * 4 + c] = static_cast<uint8_t>(palette[(indices >> (2 * p)) & 3][c]);
    }
}

bool DecompressDXTBlock(int format, const uint8_t* block, uint8_t outRGBA[64])
{
    if (format != kTexFormatDXT1 && format != kTexFormatDXT3 && format != kTexFormatDXT5)
        return false;
    // Must run before the alpha steps below, because it writes all four channels. In DXT3 and DXT5
    // the colour block follows 8 bytes of alpha.
    DecodeDXTColors(format == kTexFormatDXT1 ? block : block + 8, format == kTexFormatDXT1, outRGBA);
    if (format == kTexFormatDXT3)
    {
        // One nibble per texel, low nibble first; multiplying by 17 spreads 0..15 over 0..255, so
        // 8 becomes 136.
        for (int p = 0; p < 16; ++p)
            outRGBA[p * 4 + 3] = static_cast<uint8_t>(((block[p / 2] >> (4 * (p & 1))) & 15) * 17);
    }
    else if (format == kTexFormatDXT5)
    {
        // With the first value larger, six steps lie between the two: 200 and 60 give (6 * 200 +
        // 60) / 7 = 180 at index 2. Otherwise there are four steps, and indices 6 and 7 are 0 and
        // 255.
        int alpha[8] = {block[0], block[1]};
        for (int i = 2; i < 8; ++i)
            alpha[i] = alpha[0] > alpha[1] ? ((8 - i) * alpha[0] + (i - 1) * alpha[1]) / 7
                                           : (i < 6 ? ((6 - i) * alpha[0] + (i - 1) * alpha[1]) / 5 : (i == 6 ? 0 : 255));
        // The 3-bit indices cross byte borders (texel 5 uses bits 15 to 17), so all 48 bits are
        // gathered first.
        uint64_t bits = 0;
        for (int i = 0; i < 6; ++i)
            bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
        for (int p = 0; p < 16; ++p)
            outRGBA[p * 4 + 3] = static_cast<uint8_t>(alpha[(bits >> (3 * p)) & 7]);
    }
    return true;
}

bool DecompressTextureLevelForDevice(int format, int width, int height, const uint8_t* source, int destWidth, int destHeight, uint8_t* destination,
                                     bool reversedDxtOrder)
{
    if (source == nullptr || destination == nullptr || width <= 0 || height <= 0 || destWidth <= 0 || destHeight <= 0)
        return false;
    const bool pvrtc = format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
    const bool dxt = format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
    if (!pvrtc && !dxt)
        return false;
    // Decoded at the level's own size (DXT: whole blocks), then placed with repeated edges.
    int decodedWidth = width, decodedHeight = height;
    // Decoding goes here first, so a failed PVRTC decode leaves destination untouched.
    std::vector<uint8_t> decoded;
    if (pvrtc)
    {
        decoded.resize(static_cast<size_t>(width) * height * 4);
        if (!DecompressPVRTC(format, width, height, source, decoded.data()))
            return false;
    }
    else
    {
        const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4, blockBytes = format == kTexFormatDXT1 ? 8 : 16;
        // Whole blocks are kept: a DXT level 6 wide decodes to 8 columns, so destination columns 6
        // and 7 come from the block itself and repetition starts at column 8.
        decodedWidth = blocksX * 4;
        decodedHeight = blocksY * 4;
        decoded.resize(static_cast<size_t>(decodedWidth) * decodedHeight * 4);
        uint8_t texels[64];
        for (int by = 0; by < blocksY; ++by)
            for (int bx = 0; bx < blocksX; ++bx)
            {
                DecompressDXTBlock(format, source + (static_cast<size_t>(by) * blocksX + bx) * blockBytes, texels);
                for (int row = 0; row < 4; ++row)
                    std::memcpy(&decoded[((static_cast<size_t>(by) * 4 + row) * decodedWidth + bx * 4) * 4], texels + row * 16, 16);
            }
        if (format != kTexFormatDXT1 && reversedDxtOrder)
            for (size_t i = 0; i < decoded.size(); i += 4)
            {
                std::swap(decoded[i], decoded[i + 3]);
                std::swap(decoded[i + 1], decoded[i + 2]);
            }
    }
    for (int y = 0; y < destHeight; ++y)
    {
        // Rows past the decoded image reuse its last one, as columns do below. A destination
        // smaller than the level gets only its first rows and columns, without scaling.
        const int sy = std::min(y, decodedHeight - 1);
        for (int x = 0; x < destWidth; ++x)
        {
            const int sx = std::min(x, decodedWidth - 1);
            std::memcpy(destination + (static_cast<size_t>(y) * destWidth + x) * 4, &decoded[(static_cast<size_t>(sy) * decodedWidth + sx) * 4], 4);
        }
    }
    return true;
}
