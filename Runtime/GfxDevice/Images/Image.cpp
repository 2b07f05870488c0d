/*
 * Implements pixel views and the images that own their pixels, leaving conversion and scaling to
 * PixelBlitter. For a blit, each view becomes a Surface whose descriptor is chosen by format, and
 * the blitter's result is reduced to a bool. A null data pointer marks an unusable view: Init sets
 * it, and clipping and blitting test it. Image adds ownership, passing blocks from Allocate to
 * Init and freeing them on Reformat or destruction.
 */
#include "Runtime/GfxDevice/Images/Image.h"

#include "Platform/PixelBlitter/PixelBlitter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <limits>

namespace
{
    // Formats a view can hold pixels of.
    bool IsBlittableImageFormat(int format)
    {
        return (format >= kTexFormatAlpha8 && format <= kTexFormatRGB888) || format == kTexFormatRGBA4444 || format == kTexFormatBGRA32;
    }

    // The blitter's description of each format; empty for formats without one.
    PixelBlitter::PixelDescriptor DescribeImageFormat(int format)
    {
        using namespace PixelBlitter;
        // Each entry gives the bits per pixel, then red, green, blue and alpha, then the layout
        // kind. RGB565, for example, has masks of 5, 6 and 5 bits and no alpha.
        switch (format)
        {
        case kTexFormatAlpha8: return {8, 0, 0, 0, 0xFFu, kDescriptorAlphaOnly};
        case kTexFormatARGB4444: return {16, 0x0F00u, 0x00F0u, 0x000Fu, 0xF000u, kDescriptorInteger};
        case kTexFormatRGB24:
        case kTexFormatRGB888: return {24, 0xFFu, 0xFF00u, 0xFF0000u, 0, kDescriptorInteger};
        case kTexFormatRGBA32: return {32, 0xFFu, 0xFF00u, 0xFF0000u, 0xFF000000u, kDescriptorInteger};
        case kTexFormatARGB32: return {32, 0xFF00u, 0xFF0000u, 0xFF000000u, 0xFFu, kDescriptorInteger};
        case kTexFormatARGBFloat: return {128, 2, 4, 8, 1, kDescriptorFloat};
        case kTexFormatRGB565: return {16, 0xF800u, 0x07E0u, 0x001Fu, 0, kDescriptorInteger};
        case kTexFormatRGBA4444: return {16, 0xF000u, 0x0F00u, 0x00F0u, 0x000Fu, kDescriptorInteger};
        case kTexFormatBGRA32: return {32, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u, kDescriptorInteger};
        default: return {};
        }
    }

    PixelBlitter::Surface ToSurface(const ImageReference& view)
    {
        PixelBlitter::Surface surface;
        surface.width = view.GetWidth();
        surface.height = view.GetHeight();
        surface.rowBytes = view.GetRowBytes();
        surface.descriptor = DescribeImageFormat(view.GetFormat());
        surface.data = view.GetImageData();
        return surface;
    }
}

bool IsConvertibleImageFormat(int format)
{
    return DescribeImageFormat(format).IsConvertible();
}

void ImageReference::Init(int width, int height, int rowBytes, int format, void* data)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    // Size, row bytes and format are kept even for an unusable view, so callers must test the data
    // pointer, not the size.
    const bool usable = data != nullptr && width > 0 && height > 0 && IsBlittableImageFormat(format);
    m_Data = usable ? static_cast<uint8_t*>(data) : nullptr;
}

bool ImageReference::BlitImage(ImageReference& destination, const ImageReference& source, int mode)
{
    return ImageRef::BlitImage(destination, source, mode);
}

void ImageRef::Init(ImageReference& view, int format, int width, int height, int rowBytes, void* data)
{
    view.Init(width, height, rowBytes, format, data);
}

ImageReference ImageRef::ClipSubImage(const ImageReference& source, int x, int y, int width, int height)
{
    x = std::clamp(x, 0, std::max(source.GetWidth(), 0));
    y = std::clamp(y, 0, std::max(source.GetHeight(), 0));
    // The sum is taken in 64 bits so a huge width cannot overflow. With a source 64 wide, x = 60
    // and width = 10 give right = 64 and 4 columns. A negative x moves to 0 without shortening the
    // width.
    const int64_t right = std::min<int64_t>(int64_t(x) + width, source.GetWidth());
    const int64_t top = std::min<int64_t>(int64_t(y) + height, source.GetHeight());
    const int clippedWidth = static_cast<int>(std::max<int64_t>(right - x, 0));
    const int clippedHeight = static_cast<int>(std::max<int64_t>(top - y, 0));
    uint8_t* data = nullptr;
    if (source.GetImageData() != nullptr && clippedWidth > 0 && clippedHeight > 0)
        data = source.GetImageData() + static_cast<ptrdiff_t>(x) * GetBytesFromTextureFormat(source.GetFormat()) +
               static_cast<ptrdiff_t>(y) * source.GetRowBytes();
    // The result shares the source's memory and keeps its row stride, so it is valid only while
    // the source's block lives.
    return ImageReference(clippedWidth, clippedHeight, source.GetRowBytes(), source.GetFormat(), data);
}

bool ImageRef::BlitImage(ImageReference& destination, const ImageReference& source, int mode)
{
    if (destination.GetImageData() == nullptr || source.GetImageData() == nullptr)
        return false;
    const PixelBlitter::BlitResult result = PixelBlitter::Blit(ToSurface(destination), ToSurface(source), mode);
    if (result == PixelBlitter::kBlitRefused)
        ErrorString("Float blitting is not supported in the standalone player");
    return result == PixelBlitter::kBlitDone;
}

Image::Image(int width, int height, int format)
{
    int rowBytes = 0;
    uint8_t* data = Allocate(width, height, format, rowBytes);
    Init(width, height, rowBytes, format, data);
}

Image::~Image()
{
    if (m_Data != nullptr)
        MIREL_FREE(kMemTexture, m_Data);
}

uint8_t* Image::Allocate(int width, int height, int format, int& outRowBytes)
{
    // The :: selects the free function, which the member GetRowBytes() would otherwise hide.
    outRowBytes = width > 0 ? ::GetRowBytes(width, format) : 0;
    // These are the same conditions Init tests, so Init keeps every block returned from here; if
    // the two differed, Init could drop the pointer and leak the block.
    if (width <= 0 || height <= 0 || !IsBlittableImageFormat(format))
        return nullptr;
    const int64_t rowBytes = int64_t(width) * GetBytesFromTextureFormat(format);
    // The total including the 16 spare bytes must fit an int. A 32768 x 32768 RGBA32 image needs
    // 4294967296 bytes and gets no block.
    if (rowBytes > std::numeric_limits<int>::max() || rowBytes * height > std::numeric_limits<int>::max() - 16)
        return nullptr;
    const size_t bytes = static_cast<size_t>(rowBytes * height) + 16;
    return static_cast<uint8_t*>(GetMemoryManager().Allocate(bytes, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
}

void Image::Reformat(int width, int height, int format, int mode)
{
    // An image of the same size and format but without data goes on, so an earlier failed
    // allocation is tried again. Non-blittable formats can never get a block and return at once.
    if (width == m_Width && height == m_Height && format == m_Format && (m_Data != nullptr || !IsBlittableImageFormat(format)))
        return;
    int rowBytes = 0;
    uint8_t* data = Allocate(width, height, format, rowBytes);
    ImageReference fresh(width, height, rowBytes, format, data);
    // Must run before the old block is freed, since it reads from it. If Allocate returned null,
    // nothing is copied, the old pixels are still released and the image ends up without data.
    ImageRef::BlitImage(fresh, *this, mode);
    if (m_Data != nullptr)
        MIREL_FREE(kMemTexture, m_Data);
    Init(width, height, rowBytes, format, data);
}
