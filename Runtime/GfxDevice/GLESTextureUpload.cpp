/*
 * Turns texture data handed to a device into bytes GL can take, and framebuffer pixels back into
 * an image. PrepareTextureLevel tests neither the sizes nor the source pointer, so
 * CheckTextureUploadData has to come first. Levels are then prepared one at a time in a shared
 * TextureUploadScratch, so a pointer into it holds good only until the next level is prepared or
 * the buffer is destroyed. ReadPixelsIntoImage uses a scratch buffer of its own when the pixels
 * need a conversion.
 */
#include "Runtime/GfxDevice/GLESTextureUpload.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/GfxDevice/Images/TextureDecompression.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// The bytes of a whole chain of mipCount levels from width x height down; false on overflow.
bool ChainSize(int width, int height, int format, int mipCount, size_t& outBytes)
{
    outBytes = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        const size_t size = CalculateImageSize(width, height, format);
        // Compared by subtraction, because outBytes + size could wrap round and pass for a small
        // total.
        if (size > std::numeric_limits<size_t>::max() - outBytes)
            return false;
        outBytes += size;
        // Each side halves, rounding down, but stops at 1: 8x2 with 4 levels adds up 8x2, 4x1, 2x1
        // and 1x1.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return true;
}

void ReversePixelBytes(uint8_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* p = pixels + i * 4;
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}
} // namespace

void WarnDecompressingTexture(int format)
{
    if (format >= 30 && format <= 33)
        LogPrintf("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    else if (format >= 10 && format <= 12)
        LogPrintf("WARNING: DXT texture format is not supported, decompressing texture\n");
    else if (format == 34)
        LogPrintf("WARNING: ETC texture format is not supported, decompressing texture\n");
    else if (format == 35 || format == 36)
        LogPrintf("WARNING: ATC texture format is not supported, decompressing texture\n");
}

TextureUploadScratch::~TextureUploadScratch()
{
    if (m_Data != nullptr)
        MIREL_FREE(kMemTexture, m_Data);
}

// The buffer only grows. A smaller request returns the same memory with the old contents still in
// it, so writing a new level overwrites the one before.
uint8_t* TextureUploadScratch::Get(size_t bytes)
{
    if (bytes > m_Size)
    {
        // The old block goes before the new one is allocated, so the two never exist together; a
        // pointer from an earlier Get is dead from here on.
        if (m_Data != nullptr)
            MIREL_FREE(kMemTexture, m_Data);
        m_Data = static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemTexture, bytes, 32));
        // After a failed allocation the size is 0 again, so the next non-zero request allocates
        // afresh instead of taking the null pointer for a buffer that is large enough.
        m_Size = m_Data != nullptr ? bytes : 0;
    }
    return m_Data;
}

const uint8_t* PrepareTextureLevel(const uint8_t* source, int format, int uploadFormat, bool decompress, int width, int height, TextureUploadScratch& scratch,
                                   bool swapDxtChannels)
{
    if (decompress)
    {
        // The decoder fills at least 4x4 pixels; narrower levels are packed to their own width.
        const int decodedWidth = std::max(width, 4), decodedHeight = std::max(height, 4);
        uint8_t* decoded = scratch.Get(static_cast<size_t>(decodedWidth) * decodedHeight * 4);
        if (decoded == nullptr)
            return nullptr;
        // Clears what an earlier level left behind, so pixels the decoder does not write are zero.
        std::memset(decoded, 0, static_cast<size_t>(decodedWidth) * decodedHeight * 4);
        DecompressTextureLevelForDevice(format, width, height, source, decodedWidth, decodedHeight, decoded, swapDxtChannels);
        if (decodedWidth != width)
        {
            // Row 0 is already in place. In a 2x2 level decoded at 4 pixels a row, row 1 moves
            // from byte 16 to byte 8. Rows go in ascending order so that none is overwritten
            // before it has moved, and memmove is needed because source and target can overlap: at
            // width 3, row 1 moves 12 bytes from 16 to 12.
            for (int y = 1; y < height; ++y)
                std::memmove(decoded + static_cast<size_t>(y) * width * 4, decoded + static_cast<size_t>(y) * decodedWidth * 4, static_cast<size_t>(width) * 4);
        }
        if (swapDxtChannels && (format == 11 || format == 12))
        {
            // Asked to, the decoder gives DXT3 and DXT5 texels with their bytes in reverse order.
            LogPrintf("swapping DXT channels\n");
            // Runs after the packing, when the width * height pixels lie back to back without the
            // decoder's padding.
            ReversePixelBytes(decoded, static_cast<size_t>(width) * height);
        }
        return decoded;
    }
    if (format == uploadFormat)
        return source;
    uint8_t* converted = scratch.Get(CalculateImageSize(width, height, uploadFormat));
    if (converted == nullptr)
        return nullptr;
    ImageReference from(width, height, GetRowBytes(width, format), format, const_cast<uint8_t*>(source));
    ImageReference to(width, height, GetRowBytes(width, uploadFormat), uploadFormat, converted);
    if (!ImageRef::BlitImage(to, from, kImageBlitCopy))
        return nullptr;
    return converted;
}

bool CheckTextureUploadData(const uint8_t* srcData, int srcSize, int width, int height, int format, int mipCount, int faces)
{
    // Compressed data can always be decoded; other pixels must be readable by the blitter.
    if (format < 0 || format >= kTextureFormatCount || (!IsCompressedTextureFormat(format) && !IsConvertibleImageFormat(format)))
    {
        ErrorString(FormatString("Format not supported: %u!", static_cast<unsigned>(format)));
        return false;
    }
    if (srcData == nullptr || width <= 0 || height <= 0 || mipCount <= 0 || mipCount > 32)
    {
        ErrorString(FormatString("Texture upload refused: %dx%d, %d mip levels", width, height, mipCount));
        return false;
    }
    size_t needed = 0;
    // The data is divided among the faces rather than the need multiplied, which could overflow:
    // 600 bytes for 6 faces leave 100 for each chain. A negative srcSize skips this comparison but
    // not the overflow test.
    if (!ChainSize(width, height, format, mipCount, needed) || (srcSize >= 0 && needed > static_cast<size_t>(srcSize) / static_cast<size_t>(faces)))
    {
        ErrorString(FormatString("Texture upload refused: %d bytes of data for a %dx%d mip chain of %d levels", srcSize, width, height, mipCount));
        return false;
    }
    return true;
}

bool ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY, GLenum glFormat, GLenum glType)
{
    const GLESFunctions& gl = gles();
    // By default GL pads each row to a multiple of 4 bytes. With 1, a row of 3 two-byte pixels
    // takes 6 bytes instead of 8. The setting stays in force after the return.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    const int format = image.GetFormat();
    // The rectangle must lie inside the image.
    if (width <= 0 || height <= 0 || destX < 0 || destY < 0 || image.GetImageData() == nullptr || width > image.GetWidth() - destX ||
        height > image.GetHeight() - destY)
        return false;
    GLint readFormat = 0, readType = 0;
    gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    uint8_t* destination = image.GetRowPtr(destY) + static_cast<size_t>(destX) * bytesPerPixel;
    // ReadPixels writes its rows back to back, so a direct read needs a rectangle as wide as the
    // image; the range check above then leaves 0 as the only possible destX.
    if (glFormat != 0 && static_cast<GLenum>(readFormat) == glFormat && static_cast<GLenum>(readType) == glType && image.GetWidth() == width)
    {
        gl.ReadPixels(left, bottom, width, height, glFormat, glType, destination);
        return true;
    }
    TextureUploadScratch scratch;
    uint8_t* rgba = scratch.Get(static_cast<size_t>(width) * height * 4);
    if (rgba == nullptr)
        return false;
    gl.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    ImageReference from(width, height, width * 4, 4, rgba);
    // Takes the image's own row stride with the size of the rectangle, so the blit steps down the
    // image's rows and leaves the pixels beside the rectangle alone.
    ImageReference to(width, height, image.GetRowBytes(), format, destination);
    ImageRef::BlitImage(to, from, kImageBlitCopy);
    return true;
}
