/*
 * Makes PNG and JPEG files in memory from synthetic pictures. A formula gives each pattern sample
 * from its position and channel, so the value expected after decoding can be computed again
 * instead of stored. The PNG side checks the size of the sample buffer, then lets libpng append
 * its output to a byte vector; the JPEG side builds its own pattern rows and copies the finished
 * file out of a buffer that libjpeg allocates. When a library refuses the input, the result is an
 * empty vector, and AllFixtures passes its descriptions through both writers without checking for
 * that.
 */
#include "tests/Support/EncodedImages.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace EncodedImages
{
    namespace
    {
        // Triangle wave with a period of 512: it climbs from 0 to 255, then falls back to 0. For t
        // = 300 the result is 511 - 300 = 211. Both 255 and 256 give 255, and 511 and 512 give 0,
        // so neighbouring inputs never differ by more than 1 and the pattern has no hard edges.
        uint8_t Triangle(int t)
        {
            const int v = t & 511;
            return static_cast<uint8_t>(v < 256 ? v : 511 - v);
        }

        // The io pointer is the Bytes object that Write passed to png_set_write_fn, so it has to
        // outlive the png struct's last write.
        void AppendBytes(png_structp png, png_bytep data, png_size_t length)
        {
            Bytes& out = *static_cast<Bytes*>(png_get_io_ptr(png));
            out.insert(out.end(), data, data + length);
        }

        // The vector holds each byte at once, so there is nothing to flush. A null flush callback
        // would not do instead: libpng would then use its default one, which takes the io pointer
        // for a FILE*.
        void NoFlush(png_structp) {}

        // Rounds up to whole bytes, because a PNG row starts on a byte boundary. 13 RGB pixels of
        // 8 bits take 312 bits, 39 bytes; 6 palette pixels of 4 bits take 24 bits, 3 bytes. Grey
        // and palette rows both count one channel.
        size_t RowBytes(const PNGDescription& d)
        {
            const int channels = d.colorType == 2 ? 3 : d.colorType == 4 ? 2 : d.colorType == 6 ? 4 : 1;
            return (static_cast<size_t>(d.width) * channels * d.bitDepth + 7) / 8;
        }

        bool Write(png_structp png, png_infop info, const PNGDescription& d, Bytes& out)
        {
            if (setjmp(png_jmpbuf(png)))
                return false;
            png_set_write_fn(png, &out, &AppendBytes, &NoFlush);
            png_set_IHDR(png, info, static_cast<png_uint_32>(d.width), static_cast<png_uint_32>(d.height), d.bitDepth, d.colorType,
                         d.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            std::vector<png_color> palette;
            // An incomplete triple at the end is dropped: 12 bytes make 4 entries, and so do 13.
            for (size_t i = 0; i + 2 < d.palette.size(); i += 3)
                palette.push_back(png_color {d.palette[i], d.palette[i + 1], d.palette[i + 2]});
            if (!palette.empty())
                png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
            std::vector<png_byte> alphas;
            png_color_16 value = {};
            if (d.hasTransparent)
            {
                // For a palette image tRNS is a list of alphas by entry index. It may be shorter
                // than the palette; the entries after it are opaque.
                if (d.colorType == 3)
                {
                    for (uint16_t a : d.transparent)
                        alphas.push_back(static_cast<png_byte>(a));
                    png_set_tRNS(png, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
                }
                else
                {
                    // libpng reads gray or the three colour fields depending on the colour type,
                    // so filling both is harmless. A list with fewer than three values leaves red,
                    // green and blue at 0.
                    value.gray = d.transparent.empty() ? 0 : d.transparent[0];
                    if (d.transparent.size() >= 3)
                    {
                        value.red = d.transparent[0];
                        value.green = d.transparent[1];
                        value.blue = d.transparent[2];
                    }
                    png_set_tRNS(png, info, nullptr, 0, &value);
                }
            }
            if (d.gamma != 0.0)
                png_set_gAMA(png, info, d.gamma);
            // Writes out the header chunks, so the palette, transparency and gamma have to be set
            // before this call.
            png_write_info(png, info);
            const size_t rowBytes = RowBytes(d);
            std::vector<png_bytep> rows(static_cast<size_t>(d.height));
            for (int y = 0; y < d.height; ++y)
                rows[static_cast<size_t>(y)] = const_cast<png_bytep>(d.rows.data() + static_cast<size_t>(y) * rowBytes);
            // libpng runs the Adam7 passes itself here, so interlaced pictures use the same
            // full-size rows as plain ones.
            png_write_image(png, rows.data());
            png_write_end(png, info);
            return true;
        }

        struct JPEGErrors
        {
            // Must stay the first member: JPEGFail casts the pointer to this field back to the
            // whole struct.
            jpeg_error_mgr library;
            std::jmp_buf jump;
        };

        // libjpeg requires that error_exit does not return, and its default ends the process.
        // Jumping back into WriteJPEG keeps the test running.
        [[noreturn]] void JPEGFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JPEGErrors*>(info->err)->jump, 1); }
    }

    // Channel 0 changes only with x and channel 1 only with y, while the others mix both, so
    // swapped channels or a flipped picture give different values. Pixel (2, 1) has 10, 45, 166
    // and 209 in channels 0 to 3.
    uint8_t Pattern8(int x, int y, int channel)
    {
        switch (channel)
        {
        case 0: return Triangle(x * 5);
        case 1: return Triangle(y * 5 + 40);
        case 2: return Triangle((x + y) * 2 + 160);
        default: return Triangle(x * 3 + y * 3 + 200);
        }
    }

    // Channels are interleaved and rows have no padding: in a 13 pixel wide RGB image, pixel (2,
    // 1) starts at (13 + 2) * 3 = 45.
    Bytes PatternRows8(int width, int height, int channels)
    {
        Bytes rows(static_cast<size_t>(width) * height * channels);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c)
                    rows[(static_cast<size_t>(y) * width + x) * channels + c] = Pattern8(x, y, c);
        return rows;
    }

    Bytes WritePNG(const PNGDescription& description)
    {
        // Write takes row pointers straight into this buffer, so a short one is refused before
        // libpng could read past its end. A 13 x 7 RGB picture needs 39 * 7 = 273 bytes; extra
        // bytes are ignored.
        if (description.rows.size() < RowBytes(description) * static_cast<size_t>(description.height))
            return {};
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        Bytes out;
        // Bytes appended before the failure would look like a truncated file, so they are thrown
        // away.
        if (!Write(png, info, description, out))
            out.clear();
        png_destroy_write_struct(&png, &info);
        return out;
    }

    Bytes WriteJPEG(int width, int height, JPEGColor color, bool progressive)
    {
        const int channels = color == JPEGColor::kRGB ? 3 : color == JPEGColor::kGrey ? 1 : 4;
        const Bytes pixels = PatternRows8(width, height, channels);
        jpeg_compress_struct info;
        std::memset(&info, 0, sizeof(info));
        JPEGErrors errors;
        // The error manager has to be in place before jpeg_create_compress, which can already
        // report errors through it.
        info.err = jpeg_std_error(&errors.library);
        errors.library.error_exit = &JPEGFail;
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        Bytes out;
        if (setjmp(errors.jump))
        {
            jpeg_destroy_compress(&info);
            std::free(buffer);
            return {};
        }
        jpeg_create_compress(&info);
        // Starting from a null buffer makes libjpeg allocate the memory and enlarge it as needed;
        // freeing it is left to this function.
        jpeg_mem_dest(&info, &buffer, &size);
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = channels;
        info.in_color_space = color == JPEGColor::kRGB ? JCS_RGB : color == JPEGColor::kGrey ? JCS_GRAYSCALE : JCS_CMYK;
        // The defaults depend on in_color_space, which must therefore be set first. Quality and
        // progression come afterwards, because this call would reset them.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 90, TRUE);
        if (progressive)
            jpeg_simple_progression(&info);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height)
        {
            // next_scanline moves on as libjpeg accepts rows, so it serves both as the loop
            // counter and as the index of the source row.
            JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(info.next_scanline) * width * channels);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        // The final address and size are known only after jpeg_finish_compress, since the buffer
        // may have moved while growing.
        out.assign(buffer, buffer + size);
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return out;
    }

    std::vector<NamedFile> AllFixtures()
    {
        std::vector<NamedFile> files;
        auto png = [&](const char* name, PNGDescription d) { files.push_back({name, WritePNG(d)}); };
        PNGDescription rgb;
        rgb.width = 13;
        rgb.height = 7;
        rgb.rows = PatternRows8(13, 7, 3);
        png("rgb.png", rgb);
        // A copy with the same samples, so it should decode to the same pixels as rgb.png.
        PNGDescription interlaced = rgb;
        interlaced.interlaced = true;
        png("interlaced.png", interlaced);
        PNGDescription gamma = rgb;
        gamma.gamma = 1.0;
        png("gamma.png", gamma);
        PNGDescription rgba;
        rgba.width = 9;
        rgba.height = 5;
        rgba.colorType = 6;
        rgba.rows = PatternRows8(9, 5, 4);
        png("rgba.png", rgba);
        PNGDescription palette;
        palette.width = 6;
        palette.height = 3;
        palette.colorType = 3;
        palette.bitDepth = 4;
        palette.palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
        palette.hasTransparent = true;
        // Two alphas for four entries: entry 0 is opaque, entry 1 is half transparent, and entries
        // 2 and 3 are opaque by default.
        palette.transparent = {255, 128};
        // Each row is 3 bytes for 6 four-bit indices. An index has to stay below 4, the number of
        // palette entries.
        palette.rows = {0x01, 0x23, 0x01, 0x32, 0x10, 0x00, 0x33, 0x33, 0x11};
        png("palette.png", palette);
        PNGDescription grey16;
        grey16.width = 4;
        grey16.height = 2;
        grey16.colorType = 0;
        grey16.bitDepth = 16;
        grey16.hasTransparent = true;
        // Compared with whole 16-bit samples, which the rows store as the byte pair 0x40, 0x00.
        grey16.transparent = {0x4000};
        grey16.rows = {0x40, 0x00, 0x80, 0x00, 0xFF, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x10, 0x00, 0xC0, 0x00};
        png("grey16_trns.png", grey16);
        files.push_back({"rgb.jpg", WriteJPEG(16, 16, JPEGColor::kRGB)});
        files.push_back({"grey.jpg", WriteJPEG(16, 8, JPEGColor::kGrey)});
        files.push_back({"progressive.jpg", WriteJPEG(24, 16, JPEGColor::kRGB, true)});
        files.push_back({"cmyk.jpg", WriteJPEG(8, 8, JPEGColor::kCMYK)});
        return files;
    }
}
