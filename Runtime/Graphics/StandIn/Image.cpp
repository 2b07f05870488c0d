/*
 * Owns one block of tightly packed 8-bit pixels and turns it into a PNG file. Create and Reformat
 * keep the block, size and format in step, since row addresses are computed from them.
 * WriteImageAsPNG builds a table of row pointers, EncodePNG runs libpng over it into a byte
 * vector, and the file is written only after encoding has succeeded.
 */
#include "Runtime/Graphics/StandIn/Image.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/File.h"

#include <png.h>

#include <cstring>
#include <limits>
#include <vector>

Image::~Image()
{
    Free();
}

void Image::Free()
{
    if (m_Data != nullptr)
        MIREL_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_Width = 0;
    m_Height = 0;
}

bool Image::Create(int width, int height, ImageFormat format)
{
    // The old pixels go first, so every failure below leaves an empty image, even if it held a
    // picture before.
    Free();
    if (width <= 0 || height <= 0)
        return false;
    const size_t bytesPerPixel = format == kTexFormatRGBA32 ? 4 : 3;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Dividing the limit avoids the overflow that multiplying first could cause.
    if (pixels > std::numeric_limits<size_t>::max() / bytesPerPixel)
        return false;
    const size_t size = pixels * bytesPerPixel;
    void* data = GetMemoryManager().Allocate(size, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (data == nullptr)
        return false;
    std::memset(data, 0, size);
    m_Data = static_cast<uint8_t*>(data);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    return true;
}

bool Image::Reformat(int width, int height, ImageFormat format, int flags)
{
    (void)flags;
    // Checked before anything is touched; an empty image fails even when asked for its own size of
    // 0 x 0.
    if (m_Data == nullptr || width != m_Width || height != m_Height)
        return false;
    if (format == m_Format)
        return true;
    const size_t pixels = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height);
    if (format == kTexFormatRGB24)
    {
        // Shrinks front to back: each write lands at or before the pixel being read.
        for (size_t i = 0; i < pixels; ++i)
        {
            // Pixel 0 is copied onto itself and pixel 1 moves from bytes 4-6 to 3-5. Running back
            // to front would overwrite pixels not yet read. The block keeps its RGBA32 allocation
            // size.
            m_Data[i * 3 + 0] = m_Data[i * 4 + 0];
            m_Data[i * 3 + 1] = m_Data[i * 4 + 1];
            m_Data[i * 3 + 2] = m_Data[i * 4 + 2];
        }
        m_Format = kTexFormatRGB24;
        return true;
    }
    // Grows into a new block.
    void* grown = GetMemoryManager().Allocate(pixels * 4, 16, kMemTexture, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    // The old block is still in place here, so a failed allocation changes nothing.
    if (grown == nullptr)
        return false;
    uint8_t* out = static_cast<uint8_t*>(grown);
    for (size_t i = 0; i < pixels; ++i)
    {
        out[i * 4 + 0] = m_Data[i * 3 + 0];
        out[i * 4 + 1] = m_Data[i * 3 + 1];
        out[i * 4 + 2] = m_Data[i * 3 + 2];
        out[i * 4 + 3] = 255;
    }
    // Freed only after the copy, which reads from it.
    MIREL_FREE(kMemTexture, m_Data);
    m_Data = out;
    m_Format = kTexFormatRGBA32;
    return true;
}

namespace
{
    void AppendPNGBytes(png_structp png, png_bytep data, png_size_t length)
    {
        // The pointer is the vector that EncodePNG registered with png_set_write_fn.
        std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
        out->insert(out->end(), data, data + length);
    }

    // The output is in memory, so there is nothing to flush; given a null callback, libpng may
    // fall back to its own flush, which expects a FILE.
    void FlushNothing(png_structp) {}

    // libpng reports errors by longjmp back here, so this frame holds no object with a
    // destructor; the caller owns the row table and the output.
    bool EncodePNG(const Image& image, png_bytep* rows, std::vector<uint8_t>* out)
    {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png == nullptr)
            return false;
        png_infop info = png_create_info_struct(png);
        if (info == nullptr)
        {
            png_destroy_write_struct(&png, nullptr);
            return false;
        }
        // An error in any libpng call below returns here a second time with a nonzero value, so
        // both structs are freed in this one place.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_set_write_fn(png, out, &AppendPNGBytes, &FlushNothing);
        const int colorType = image.GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()), static_cast<png_uint_32>(image.GetHeight()), 8,
                     colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // Only the row pointers are handed over; table and pixels must stay valid until
        // png_write_png returns.
        png_set_rows(png, info, rows);
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_destroy_write_struct(&png, &info);
        return true;
    }
}

bool WriteImageAsPNG(const Image& image, const std::string& path)
{
    if (image.GetImageData() == nullptr)
        return false;
    // The picture's top row is the image's last.
    std::vector<png_bytep> rows(static_cast<size_t>(image.GetHeight()));
    // For height 3 the table points at image rows 2, 1, 0. The cast is needed because libpng's row
    // type is not const.
    for (int y = 0; y < image.GetHeight(); ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.GetRowPtr(image.GetHeight() - 1 - y));
    std::vector<uint8_t> bytes;
    if (!EncodePNG(image, rows.data(), &bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
