#pragma once
// The pixel blitter: copies a source surface into a destination surface, converting between pixel
// layouts and scaling (nearest or bilinear) on the way. A surface is described by its size, row
// bytes, pixel descriptor (bits per pixel, one bit mask per channel in the little-endian pixel
// word, a kind) and data pointer. Conversions run row by row through a table of converters chosen
// once per blit (a direct converter for the common pairs, else unpack to 8-bit RGBA and pack), so
// no per-pixel decision is made. Any thread; no state between calls.
#include <cstdint>

namespace PixelBlitter
{
    enum DescriptorKind
    {
        kDescriptorEmpty = 0,  // no layout: only copies of the same descriptor work
        kDescriptorInteger,    // channels as bit masks
        kDescriptorAlphaOnly,  // one alpha mask, no colour
        kDescriptorFloat,      // 32-bit float channels; the masks are channel-position flags
    };

    struct PixelDescriptor
    {
        int bitsPerPixel = 0;
        uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
        int kind = kDescriptorEmpty;

        bool operator==(const PixelDescriptor& other) const = default;
        // Integer and alpha-only layouts can be converted and scaled.
        bool IsConvertible() const { return kind == kDescriptorInteger || kind == kDescriptorAlphaOnly; }
    };

    struct Surface
    {
        int width = 0;
        int height = 0;
        int rowBytes = 0;
        PixelDescriptor descriptor;
        uint8_t* data = nullptr;
    };

    enum BlitMode
    {
        kBlitCopy = 0,     // convert without scaling: the overlapping area of the two sizes
        kBlitNearest = 1,  // nearest-neighbour scaling when the sizes differ
        kBlitBilinear = 2, // filtered scaling when the sizes differ
    };

    enum BlitResult
    {
        kBlitDone = 0,
        kBlitNothing,  // a zero size or a missing pointer on either side: nothing written
        kBlitRefused,  // conversion or scaling between layouts that are not both convertible
    };

    // Scaling walks the source in 16.16 fixed point. Nearest: step source/destination, from half
    // a step. Bilinear, shrinking: the same step from half a step minus half a source pixel;
    // enlarging: step (source - 1)/(destination - 1) from 0, so the corner pixels map onto each
    // other. Beyond the last row or column the last one is used. Missing channels read as 255.
    BlitResult Blit(const Surface& destination, const Surface& source, int mode);
}
