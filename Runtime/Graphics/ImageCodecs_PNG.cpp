// PNG decoding into textures and PNG encoding of image views, over libpng.
//
// libpng reports errors by longjmp back to the setjmp of the function that created the codec,
// so the frames between setjmp and the library calls hold no object with a destructor; what
// must be freed on an error is owned by the caller of those frames.
#include "Runtime/Graphics/ImageCodecs.h"

#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Utilities/File.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace
{
    const size_t kPNGSignatureSize = 8;
    const double kScreenGamma = 2.0;

    // Memory read position of the decoder.
    struct PNGMemoryReader
    {
        const uint8_t* bytes;
        size_t size;
        size_t position;
    };

    // A request past the end copies what is left; libpng then finds the data short and reports
    // the error itself.
    void ReadPNGBytes(png_structp png, png_bytep data, png_size_t length)
    {
        PNGMemoryReader& reader = *static_cast<PNGMemoryReader*>(png_get_io_ptr(png));
        const size_t count = std::min(static_cast<size_t>(length), reader.size - reader.position);
        std::memcpy(data, reader.bytes + reader.position, count);
        reader.position += count;
        if (count < length)
            png_error(png, "Read Error");
    }

    void IgnorePNGWarning(png_structp, png_const_charp) {}

    // The header read and checked, the transformations set: true when the image can be decoded
    // into `texture`, after which the texture has the file's size and ARGB32.
    bool PrepareDecode(png_structp png, png_infop info, Texture2D& texture, int& outPasses)
    {
        png_read_info(png, info);
        png_uint_32 width = 0, height = 0;
        int bitDepth = 0, colorType = 0, interlace = 0;
        png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
        // Refused before anything is allocated for the pixels.
        if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kMaxDecodedImageSize) || height > static_cast<png_uint_32>(kMaxDecodedImageSize))
            return false;

        png_set_strip_16(png);
        png_set_packing(png);
        if (colorType == PNG_COLOR_TYPE_PALETTE)
            png_set_expand(png);
        if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
            png_set_expand(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS))
            png_set_expand(png);
        if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb(png);
        png_set_swap_alpha(png);
        png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
        double fileGamma = 0.0;
        if (png_get_gAMA(png, info, &fileGamma))
            png_set_gamma(png, kScreenGamma, fileGamma);
        outPasses = png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
            return false;

        const int w = static_cast<int>(width), h = static_cast<int>(height);
        if (texture.GetDataWidth() != w || texture.GetDataHeight() != h || texture.GetTextureFormat() != kTexFormatARGB32 ||
            texture.GetImageData() == nullptr)
        {
            const int flags = texture.HasMipMap() ? Texture2D::kMipmapMask : 0;
            if (!texture.InitTexture(w, h, kTexFormatARGB32, flags, 1))
                return false;
        }
        return texture.GetImageData() != nullptr;
    }

    void ReadAllRows(png_structp png, png_infop info, int passes, png_bytep* rows, png_uint_32 height)
    {
        for (int pass = 0; pass < passes; ++pass)
            png_read_rows(png, rows, nullptr, height);
        png_read_end(png, info);
    }

    // The row pointers of the decode: owned by DecodePNG's frame, which the longjmp of a library
    // error does not skip.
    struct RowTable
    {
        std::vector<png_bytep> rows;
    };

    bool DecodeWithLibrary(png_structp png, png_infop info, Texture2D& texture, RowTable& table)
    {
        if (setjmp(png_jmpbuf(png)))
            return false;
        int passes = 1;
        if (!PrepareDecode(png, info, texture, passes))
            return false;
        const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
        // PNG row i is texture row height - 1 - i: the texture is stored bottom row first.
        uint8_t* data = texture.GetImageData();
        table.rows.resize(static_cast<size_t>(height));
        for (int i = 0; i < height; ++i)
            table.rows[static_cast<size_t>(i)] = data + static_cast<size_t>(height - 1 - i) * width * 4;
        ReadAllRows(png, info, passes, table.rows.data(), static_cast<png_uint_32>(height));
        return true;
    }

    void AppendPNGBytes(png_structp png, png_bytep data, png_size_t length)
    {
        dynamic_array<uint8_t>& out = *static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
        const size_t at = out.size();
        if (at + length > out.capacity())
            out.reserve(std::max(out.capacity() * 2, at + length));
        out.resize_uninitialized(at + length);
        std::memcpy(out.data() + at, data, length);
    }

    void FlushNothing(png_structp) {}

    bool EncodeWithLibrary(png_structp png, png_infop info, const Image& image, dynamic_array<uint8_t>& out)
    {
        if (setjmp(png_jmpbuf(png)))
            return false;
        out.reserve(out.size() + 4096);
        png_set_write_fn(png, &out, &AppendPNGBytes, &FlushNothing);
        png_set_compression_level(png, 1);
        const int colorType = image.GetFormat() == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()), static_cast<png_uint_32>(image.GetHeight()), 8, colorType,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The file holds the picture top row first, the image's last.
        for (int y = image.GetHeight() - 1; y >= 0; --y)
            png_write_row(png, image.GetRowPtr(y));
        png_write_end(png, info);
        return true;
    }
}

bool DecodePNG(Texture2D& texture, const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size < kPNGSignatureSize || png_sig_cmp(bytes, 0, kPNGSignatureSize) != 0)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &IgnorePNGWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    PNGMemoryReader reader {bytes, size, 0};
    png_set_read_fn(png, &reader, &ReadPNGBytes);
    RowTable table;
    const bool decoded = DecodeWithLibrary(png, info, texture, table);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

bool EncodeImageToPNG(const ImageReference& source, dynamic_array<uint8_t>& out)
{
    if (source.GetImageData() == nullptr || source.GetWidth() <= 0 || source.GetHeight() <= 0)
        return false;
    const int format = source.GetFormat() == kTexFormatRGB24 || source.GetFormat() == kTexFormatRGB565 ? kTexFormatRGB24 : kTexFormatRGBA32;
    Image image(source.GetWidth(), source.GetHeight(), format);
    if (image.GetImageData() == nullptr || !image.BlitImage(source, kImageBlitCopy))
        return false;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const size_t before = out.size();
    const bool encoded = EncodeWithLibrary(png, info, image, out);
    png_destroy_write_struct(&png, &info);
    if (!encoded)
        out.resize_uninitialized(before); // no half-written file left behind
    return out.size() > before;
}

bool EncodeImageToPNGFile(const ImageReference& image, const std::string& path)
{
    dynamic_array<uint8_t> bytes(kMemTexture);
    if (!EncodeImageToPNG(image, bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
