/*
 * Encodes an image of the textures area as PNG in memory, then writes the bytes to a file.
 * WriteImageAsPNG checks the pixels and format and owns the row table and output vector; EncodePNG
 * drives libpng, which hands its output to AppendPNGBytes piece by piece. A failed encoding
 * returns before the path is touched.
 */
#include "Runtime/Graphics/StandIn/ImagePNG.h"

#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/File.h"

#include <png.h>

#include <vector>

namespace
{
    void AppendPNGBytes(png_structp png, png_bytep data, png_size_t length)
    {
        std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
        out->insert(out->end(), data, data + length);
    }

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
        // Must be set before the calls below, because with no error handler supplied libpng jumps
        // to this point on failure.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_write_struct(&png, &info);
            return false;
        }
        png_set_write_fn(png, out, &AppendPNGBytes, &FlushNothing);
        // The two-way choice relies on the caller having let through only RGB24 and RGBA32.
        const int colorType = image.GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()), static_cast<png_uint_32>(image.GetHeight()), 8,
                     colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(png, info, rows);
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_destroy_write_struct(&png, &info);
        return true;
    }
}

bool WriteImageAsPNG(const Image& image, const std::string& path)
{
    // Other formats are refused because libpng would read each row as 3 or 4 bytes per pixel.
    if (image.GetImageData() == nullptr || (image.GetFormat() != kTexFormatRGB24 && image.GetFormat() != kTexFormatRGBA32))
        return false;
    // The picture's top row is the image's last.
    std::vector<png_bytep> rows(static_cast<size_t>(image.GetHeight()));
    // For height 2, entry 0 is image row 1 and entry 1 is row 0; no pixels are copied.
    for (int y = 0; y < image.GetHeight(); ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(image.GetRowPtr(image.GetHeight() - 1 - y));
    std::vector<uint8_t> bytes;
    if (!EncodePNG(image, rows.data(), &bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
