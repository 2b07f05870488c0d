// GfxDeviceGLES20: texture upload and read-back. The engine's texture formats become OpenGL ES 2.0
// uploads: a format the GPU takes goes up unchanged, any other falls back to an uncompressed one
// (compressed data decoded in software first, other pixels converted by the image blitter);
// levels the quality settings or the maximum texture size exclude are skipped.
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Utilities/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
struct TextureFormatGLES2
{
    GLenum internalFormat; // 0: none
    GLenum format;
    GLenum type;
    int fallback;
};

TextureFormatGLES2 GetFormatRow(int format)
{
    switch (format)
    {
    case 1: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 4};
    case 2: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4};
    case 3: return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 4};
    case 4: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case 7: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4};
    case 8: return {0, 0, 0, 3};
    case 9: return {0, 0, 0, 1};
    case 10: return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0, 4};
    case 11: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 4};
    case 12: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 4};
    case 13: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4};
    case 30: return {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 4};
    case 31: return {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 4};
    case 32: return {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 4};
    case 33: return {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 4};
    case 34: return {GL_ETC1_RGB8_OES, 0, 0, 4};
    case 37: return {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 4};
    default: return {0, 0, 0, 4};
    }
}

const GLenum kCubeFaceTargets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                                    GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

void WarnDecompressing(int format)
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

// The bytes of a whole chain of mipCount levels from width x height down; false on overflow.
bool ChainSize(int width, int height, int format, int mipCount, size_t& outBytes)
{
    outBytes = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        const size_t size = CalculateImageSize(width, height, format);
        if (size > std::numeric_limits<size_t>::max() - outBytes)
            return false;
        outBytes += size;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    return true;
}

// One scratch buffer for all levels of an upload, freed at the end.
class UploadScratch
{
public:
    UploadScratch() = default;
    ~UploadScratch()
    {
        if (m_Data != nullptr)
            MIREL_FREE(kMemTexture, m_Data);
    }
    UploadScratch(const UploadScratch&) = delete;
    UploadScratch& operator=(const UploadScratch&) = delete;

    uint8_t* Get(size_t bytes)
    {
        if (bytes > m_Size)
        {
            if (m_Data != nullptr)
                MIREL_FREE(kMemTexture, m_Data);
            m_Data = static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemTexture, bytes, 32));
            m_Size = m_Data != nullptr ? bytes : 0;
        }
        return m_Data;
    }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};

void ReversePixelBytes(uint8_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* p = pixels + i * 4;
        std::swap(p[0], p[3]);
        std::swap(p[1], p[2]);
    }
}

// Decodes or converts one level of `format` into the upload format; answers the bytes to upload
// (source itself when nothing changes), or null when the level cannot be prepared.
const uint8_t* PrepareLevel(const uint8_t* source, int format, int uploadFormat, bool decompress, int width, int height, UploadScratch& scratch)
{
    if (decompress)
    {
        // The decoder fills at least 4x4 pixels; narrower levels are packed to their own width.
        const int decodedWidth = std::max(width, 4), decodedHeight = std::max(height, 4);
        uint8_t* decoded = scratch.Get(static_cast<size_t>(decodedWidth) * decodedHeight * 4);
        if (decoded == nullptr)
            return nullptr;
        std::memset(decoded, 0, static_cast<size_t>(decodedWidth) * decodedHeight * 4);
        DecompressTextureLevelForDevice(format, width, height, source, decodedWidth, decodedHeight, decoded);
        if (decodedWidth != width)
        {
            for (int y = 1; y < height; ++y)
                std::memmove(decoded + static_cast<size_t>(y) * width * 4, decoded + static_cast<size_t>(y) * decodedWidth * 4, static_cast<size_t>(width) * 4);
        }
        if (format == 11 || format == 12)
        {
            // The decoder gives DXT3 and DXT5 texels with their bytes in reverse order.
            LogPrintf("swapping DXT channels\n");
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

void UploadLevel(GLenum target, int glLevel, int uploadFormat, bool compressed, int width, int height, const uint8_t* data)
{
    const GLESFunctions& gl = gles();
    const TextureFormatGLES2 row = GetFormatRow(uploadFormat);
    if (compressed)
    {
        GLenum internalFormat = 0;
        const size_t size = GfxDeviceGLES20::GetCompressedImageSize(uploadFormat, width, height, internalFormat);
        gl.CompressedTexImage2D(target, glLevel, internalFormat, width, height, 0, static_cast<GLsizei>(size), data);
    }
    else
        gl.TexImage2D(target, glLevel, static_cast<GLint>(row.internalFormat), width, height, 0, row.format, row.type, data);
}

bool IsKnownFormat(int format)
{
    return format >= 0 && format < kTextureFormatCount;
}
} // namespace

int GfxDeviceGLES20::ChooseUploadFormat(int format, bool& outCompressed, bool& outDecompress)
{
    outCompressed = outDecompress = false;
    if (!IsKnownFormat(format))
        return format;
    const TextureFormatGLES2 row = GetFormatRow(format);
    if (row.internalFormat != 0 && gGraphicsCaps.supportsTextureFormat[format])
    {
        outCompressed = IsCompressedTextureFormat(format);
        return format;
    }
    if (IsCompressedTextureFormat(format))
    {
        outDecompress = true;
        WarnDecompressing(format);
    }
    return row.fallback;
}

size_t GfxDeviceGLES20::GetCompressedImageSize(int format, int width, int height, GLenum& outInternalFormat)
{
    outInternalFormat = IsKnownFormat(format) ? GetFormatRow(format).internalFormat : 0;
    return CalculateImageSize(width, height, format);
}

bool GfxDeviceGLES20::CheckTextureUpload(const uint8_t* srcData, int srcSize, int width, int height, int format, int mipCount, int faces)
{
    // Compressed data can always be decoded; other pixels must be readable by the blitter.
    if (!IsKnownFormat(format) || (!IsCompressedTextureFormat(format) && !IsConvertibleImageFormat(format)))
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
    if (!ChainSize(width, height, format, mipCount, needed) || (srcSize >= 0 && needed > static_cast<size_t>(srcSize) / static_cast<size_t>(faces)))
    {
        ErrorString(FormatString("Texture upload refused: %d bytes of data for a %dx%d mip chain of %d levels", srcSize, width, height, mipCount));
        return false;
    }
    return true;
}

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                                      int format, int mipCount, uint32_t, int skipMipLevels, int, int)
{
    if (dimension != kTexDim2D)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", static_cast<int>(dimension)));
        return;
    }
    if (!CheckTextureUpload(srcData, srcSize, width, height, format, mipCount, 1))
        return;
    const GLESFunctions& gl = gles();
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, std::numeric_limits<float>::infinity());
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gGraphicsCaps.hasMipMaxLevel)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, mipCount - 1);

    bool compressed = false, decompress = false;
    const int uploadFormat = ChooseUploadFormat(format, compressed, decompress);
    if (GetFormatRow(uploadFormat).internalFormat == 0)
    {
        ErrorString(FormatString("Format not supported: %u!", static_cast<unsigned>(uploadFormat)));
        return;
    }
    const int skipped = std::clamp(skipMipLevels, 0, mipCount - 1);
    int oversized = 0;
    UploadScratch scratch;
    const uint8_t* source = srcData;
    for (int level = 0; level < mipCount; ++level)
    {
        const bool tooLarge = width > gGraphicsCaps.maxTextureSize || height > gGraphicsCaps.maxTextureSize;
        if (level >= skipped && tooLarge)
            ++oversized;
        if (level >= skipped && !tooLarge)
        {
            const uint8_t* data = PrepareLevel(source, format, uploadFormat, decompress, width, height, scratch);
            if (data == nullptr)
                return;
            UploadLevel(GL_TEXTURE_2D, level - skipped - oversized, uploadFormat, compressed, width, height, data);
        }
        source += CalculateImageSize(width, height, format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, const uint8_t* srcData, int faceDataSize, int size, int format, int mipCount, uint32_t, int)
{
    if (faceDataSize < 0 || !CheckTextureUpload(srcData, faceDataSize, size, size, format, mipCount, 1))
        return;
    const GLESFunctions& gl = gles();
    SetTexture(kShaderFragment, 0, 0, texture, kTexDimCUBE, std::numeric_limits<float>::infinity());
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool compressed = false, decompress = false;
    const int uploadFormat = ChooseUploadFormat(format, compressed, decompress);
    if (GetFormatRow(uploadFormat).internalFormat == 0)
    {
        ErrorString(FormatString("Format not supported: %u!", static_cast<unsigned>(uploadFormat)));
        return;
    }
    UploadScratch scratch;
    for (int face = 0; face < 6; ++face)
    {
        const uint8_t* source = srcData + static_cast<size_t>(face) * faceDataSize;
        int levelSize = size;
        for (int level = 0; level < mipCount; ++level)
        {
            const uint8_t* data = PrepareLevel(source, format, uploadFormat, decompress, levelSize, levelSize, scratch);
            if (data == nullptr)
                return;
            UploadLevel(kCubeFaceTargets[face], level, uploadFormat, compressed, levelSize, levelSize, data);
            source += CalculateImageSize(levelSize, levelSize, format);
            levelSize = std::max(levelSize / 2, 1);
        }
    }
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height, int format)
{
    if (mipLevel < 0 || x < 0 || y < 0 || !CheckTextureUpload(srcData, srcSize, width, height, format, 1, 1))
        return;
    const GLESFunctions& gl = gles();
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, std::numeric_limits<float>::infinity());
    ActivateTextureUnit(0);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    bool compressed = false, decompress = false;
    const int uploadFormat = ChooseUploadFormat(format, compressed, decompress);
    const TextureFormatGLES2 row = GetFormatRow(uploadFormat);
    if (row.internalFormat == 0)
    {
        ErrorString(FormatString("Format not supported: %u!", static_cast<unsigned>(uploadFormat)));
        return;
    }
    UploadScratch scratch;
    const uint8_t* data = PrepareLevel(srcData, format, uploadFormat, decompress, width, height, scratch);
    if (data == nullptr)
        return;
    if (compressed)
        gl.CompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.internalFormat,
                                   static_cast<GLsizei>(CalculateImageSize(width, height, uploadFormat)), data);
    else
        gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.format, row.type, data);
}

bool GfxDeviceGLES20::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    const GLESFunctions& gl = gles();
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    const int format = image.GetFormat();
    if (format != 1 && format != 3 && format != 4 && format != 5 && format != 7)
        return false;
    // The rectangle must lie inside the image.
    if (width <= 0 || height <= 0 || destX < 0 || destY < 0 || image.GetImageData() == nullptr || width > image.GetWidth() - destX ||
        height > image.GetHeight() - destY)
        return false;
    GLint readFormat = 0, readType = 0;
    gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    gl.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &readType);
    const TextureFormatGLES2 row = GetFormatRow(format);
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    uint8_t* destination = image.GetRowPtr(destY) + static_cast<size_t>(destX) * bytesPerPixel;
    if (format != 5 && static_cast<GLenum>(readFormat) == row.format && static_cast<GLenum>(readType) == row.type && image.GetWidth() == width)
    {
        gl.ReadPixels(left, bottom, width, height, row.format, row.type, destination);
        return true;
    }
    UploadScratch scratch;
    uint8_t* rgba = scratch.Get(static_cast<size_t>(width) * height * 4);
    if (rgba == nullptr)
        return false;
    gl.ReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    ImageReference from(width, height, width * 4, 4, rgba);
    ImageReference to(width, height, image.GetRowBytes(), format, destination);
    ImageRef::BlitImage(to, from, kImageBlitCopy);
    return true;
}
