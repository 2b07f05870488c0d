// JPEG decoding into textures over libjpeg-turbo, reading from memory.
//
// The library reports errors through the error manager's exit, which here logs the library's
// message and longjmps back to DecodeJPEG; the frames in between hold no object with a
// destructor, and the decompressor (with every buffer of its pools) is destroyed on both paths.
#include "Runtime/Graphics/ImageCodecs.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

#include <jpeglib.h>
#include <jerror.h>

namespace
{
    struct JpegErrorManager
    {
        jpeg_error_mgr library; // first: the library sees only this part
        std::jmp_buf jump;
    };

    // The memory source: the library's source record, then the fake end-of-image marker handed
    // out once the bytes run out.
    struct JpegMemorySource
    {
        jpeg_source_mgr library;
        JOCTET endOfImage[2];
    };

    void OutputJpegMessage(j_common_ptr decompressor)
    {
        char message[JMSG_LENGTH_MAX];
        (*decompressor->err->format_message)(decompressor, message);
        WarningString(message);
    }

    [[noreturn]] void ExitJpegError(j_common_ptr decompressor)
    {
        (*decompressor->err->output_message)(decompressor);
        std::longjmp(reinterpret_cast<JpegErrorManager*>(decompressor->err)->jump, 1);
    }

    void InitSource(j_decompress_ptr) {}
    void TermSource(j_decompress_ptr) {}

    // Past the end of the bytes: a warning, then an end-of-image marker, so that the library
    // finishes the image with what it has.
    boolean FillInputBuffer(j_decompress_ptr decompressor)
    {
        JpegMemorySource& source = *reinterpret_cast<JpegMemorySource*>(decompressor->src);
        WARNMS(decompressor, JWRN_JPEG_EOF);
        source.endOfImage[0] = 0xFF;
        source.endOfImage[1] = JPEG_EOI;
        source.library.next_input_byte = source.endOfImage;
        source.library.bytes_in_buffer = sizeof(source.endOfImage);
        return TRUE;
    }

    void SkipInputData(j_decompress_ptr decompressor, long count)
    {
        if (count <= 0)
            return;
        jpeg_source_mgr& source = *decompressor->src;
        size_t remaining = static_cast<size_t>(count);
        while (remaining > source.bytes_in_buffer)
        {
            remaining -= source.bytes_in_buffer;
            FillInputBuffer(decompressor);
        }
        source.next_input_byte += remaining;
        source.bytes_in_buffer -= remaining;
    }

    // After jpeg_read_header: decodes the image into the texture. Any library error longjmps out.
    bool DecodeWithLibrary(jpeg_decompress_struct& decompressor, Texture2D& texture)
    {
        jpeg_read_header(&decompressor, TRUE);
        // Refused before the library allocates its buffers for the image.
        if (decompressor.image_width == 0 || decompressor.image_height == 0 ||
            decompressor.image_width > static_cast<JDIMENSION>(kMaxDecodedImageSize) ||
            decompressor.image_height > static_cast<JDIMENSION>(kMaxDecodedImageSize))
            return false;
        // Red, green, blue in that order whatever the library's default output order.
        if (decompressor.num_components == 3 && (decompressor.jpeg_color_space == JCS_YCbCr || decompressor.jpeg_color_space == JCS_RGB))
            decompressor.out_color_space = JCS_EXT_RGB;
        jpeg_start_decompress(&decompressor);

        const int components = decompressor.output_components;
        const int width = static_cast<int>(decompressor.output_width), height = static_cast<int>(decompressor.output_height);
        if (static_cast<long long>(components) * width > std::numeric_limits<int>::max())
            return false;
        if (components != 1 && components != 3)
            return false;

        if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || texture.GetTextureFormat() != kTexFormatRGB24 ||
            texture.GetImageData() == nullptr)
        {
            const int flags = texture.HasMipMap() ? Texture2D::kMipmapMask : 0;
            if (!texture.InitTexture(width, height, kTexFormatRGB24, flags, 1) || texture.GetImageData() == nullptr)
                return false;
        }

        // Scanline n is texture row height - 1 - n: the texture is stored bottom row first.
        uint8_t* const pixels = texture.GetImageData();
        const size_t rowBytes = static_cast<size_t>(width) * 3;
        if (components == 3)
        {
            while (decompressor.output_scanline < decompressor.output_height)
            {
                JSAMPROW row = pixels + static_cast<size_t>(height - 1 - static_cast<int>(decompressor.output_scanline)) * rowBytes;
                jpeg_read_scanlines(&decompressor, &row, 1);
            }
        }
        else
        {
            JSAMPARRAY scanline = (*decompressor.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decompressor), JPOOL_IMAGE,
                                                                    static_cast<JDIMENSION>(width), 1);
            while (decompressor.output_scanline < decompressor.output_height)
            {
                uint8_t* row = pixels + static_cast<size_t>(height - 1 - static_cast<int>(decompressor.output_scanline)) * rowBytes;
                if (jpeg_read_scanlines(&decompressor, scanline, 1) != 1)
                    break;
                const JSAMPLE* grey = scanline[0];
                for (int x = 0; x < width; ++x)
                    row[x * 3 + 0] = row[x * 3 + 1] = row[x * 3 + 2] = grey[x];
            }
        }
        jpeg_finish_decompress(&decompressor);
        return true;
    }

    bool RunDecode(jpeg_decompress_struct& decompressor, JpegErrorManager& errors, Texture2D& texture)
    {
        if (setjmp(errors.jump))
            return false;
        return DecodeWithLibrary(decompressor, texture);
    }
}

void InitJpegMemorySource(jpeg_decompress_struct* decompressor, const uint8_t* bytes, size_t size)
{
    if (decompressor->src == nullptr)
        decompressor->src = static_cast<jpeg_source_mgr*>((*decompressor->mem->alloc_small)(reinterpret_cast<j_common_ptr>(decompressor),
                                                                                           JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    jpeg_source_mgr& source = *decompressor->src;
    source.init_source = &InitSource;
    source.fill_input_buffer = &FillInputBuffer;
    source.skip_input_data = &SkipInputData;
    source.resync_to_restart = &jpeg_resync_to_restart;
    source.term_source = &TermSource;
    source.next_input_byte = bytes;
    source.bytes_in_buffer = size;
}

bool DecodeJPEG(Texture2D& texture, const uint8_t* bytes, size_t size)
{
    // Every JPEG file starts with the start-of-image marker; the library would refuse anything
    // else in its first step, with a message that PNG files (tried second) need not print.
    if (bytes == nullptr || size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    jpeg_decompress_struct decompressor;
    std::memset(&decompressor, 0, sizeof(decompressor)); // no pools yet: destroying it is safe
    JpegErrorManager errors;
    decompressor.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = &ExitJpegError;
    errors.library.output_message = &OutputJpegMessage;
    // An error while creating the decompressor lands here; the library destroys only the pools
    // it made.
    if (setjmp(errors.jump))
    {
        jpeg_destroy_decompress(&decompressor);
        return false;
    }
    jpeg_create_decompress(&decompressor);
    InitJpegMemorySource(&decompressor, bytes, size);
    const bool decoded = RunDecode(decompressor, errors, texture);
    jpeg_destroy_decompress(&decompressor);
    return decoded;
}
