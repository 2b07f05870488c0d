// GfxDeviceGLES20: texture upload and read-back. The engine's texture formats become OpenGL ES 2.0
// uploads: a format the GPU takes goes up unchanged, any other falls back to an uncompressed one
// (compressed data decoded in software first, other pixels converted by the image blitter);
// levels the quality settings or the maximum texture size exclude are skipped.
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GLESTextureUpload.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/GfxDevice/Images/TextureDecompression.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
// One row of the format table: what the GL upload calls need for an engine format, and the engine
// format to use when the GPU can't take it. Compressed rows leave format and type at 0 because the
// compressed upload calls take only the internal format.
struct TextureFormatGLES2
{
    GLenum internalFormat; // 0: none
    GLenum format;
    GLenum type;
    int fallback;
};

// Formats without a row get internal format 0 and fallback 4, so callers test internalFormat to
// learn whether GL can take a format at all.
TextureFormatGLES2 GetFormatRow(int format)
{
    switch (format)
    {
    case 1: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 4};
    case 2: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4};
    case 3: return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 4};
    case 4: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case 7: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4};
    // Formats 8 and 9 have no GL counterpart here, so their pixels are converted each time: 8 to
    // format 3, 9 to format 1.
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
    // The one uncompressed row whose two GL formats differ: the source bytes are read in BGRA
    // order, the texture is stored as RGBA.
    case 37: return {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 4};
    default: return {0, 0, 0, 4};
    }
}

// Indexed by face number, so the order must match the order of the faces in the source data of
// UploadTextureCube.
const GLenum kCubeFaceTargets[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
                                    GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};

// Defines one mip level of the bound texture. The data must already be in uploadFormat, as
// PrepareTextureLevel leaves it.
void UploadLevel(GLenum target, int glLevel, int uploadFormat, bool compressed, int width, int height, const uint8_t* data)
{
    const GLESFunctions& gl = gles();
    const TextureFormatGLES2 row = GetFormatRow(uploadFormat);
    if (compressed)
    {
        GLenum internalFormat = 0;
        // GL rejects a compressed upload whose byte count does not fit the dimensions, so the size
        // is computed for this very level; the same call fills in the internal format.
        const size_t size = GfxDeviceGLES20::GetCompressedImageSize(uploadFormat, width, height, internalFormat);
        gl.CompressedTexImage2D(target, glLevel, internalFormat, width, height, 0, static_cast<GLsizei>(size), data);
    }
    else
        gl.TexImage2D(target, glLevel, static_cast<GLint>(row.internalFormat), width, height, 0, row.format, row.type, data);
}

// Must hold before a format indexes gGraphicsCaps.supportsTextureFormat.
bool IsKnownFormat(int format)
{
    return format >= 0 && format < kTextureFormatCount;
}
} // namespace

// Returns the engine format to upload in. outCompressed describes the data that goes to GL,
// outDecompress the work needed first. Format 10 on a GPU without it gives 4 with outCompressed
// false and outDecompress true. An out-of-range format comes back unchanged; its row has no GL
// format, so the callers report it.
int GfxDeviceGLES20::ChooseUploadFormat(int format, bool& outCompressed, bool& outDecompress)
{
    outCompressed = outDecompress = false;
    if (!IsKnownFormat(format))
        return format;
    const TextureFormatGLES2 row = GetFormatRow(format);
    // Both are needed: a row that names a GL format and a GPU that reports support for it.
    if (row.internalFormat != 0 && gGraphicsCaps.supportsTextureFormat[format])
    {
        outCompressed = IsCompressedTextureFormat(format);
        return format;
    }
    if (IsCompressedTextureFormat(format))
    {
        outDecompress = true;
        WarnDecompressingTexture(format);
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
    return CheckTextureUploadData(srcData, srcSize, width, height, format, mipCount, faces);
}

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                                      int format, int mipCount, uint32_t, int skipMipLevels, int, int)
{
    if (dimension != kTexDim2D)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", static_cast<int>(dimension)));
        return;
    }
    // Checked before any GL state is touched, so rejected data leaves the bindings and the old
    // contents alone.
    if (!CheckTextureUpload(srcData, srcSize, width, height, format, mipCount, 1))
        return;
    const GLESFunctions& gl = gles();
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, std::numeric_limits<float>::infinity());
    // Rows are tightly packed. With GL's default alignment of 4, a 3-pixel RGB row of 9 bytes
    // would be read as 12 and the image would shear.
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
    // The clamp keeps at least the last level: 5 levels with 9 to skip gives 4.
    const int skipped = std::clamp(skipMipLevels, 0, mipCount - 1);
    int oversized = 0;
    TextureUploadScratch scratch;
    const uint8_t* source = srcData;
    // Uploaded levels are renumbered from GL level 0. With a limit of 2048, one level to skip and
    // an 8192 texture, level 0 is skipped, level 1 (4096) is oversized, and level 2 goes up as 2 -
    // 1 - 1 = 0.
    for (int level = 0; level < mipCount; ++level)
    {
        const bool tooLarge = width > gGraphicsCaps.maxTextureSize || height > gGraphicsCaps.maxTextureSize;
        // Counts only levels that were not skipped anyway; counting a level twice would make the
        // GL level number negative.
        if (level >= skipped && tooLarge)
            ++oversized;
        if (level >= skipped && !tooLarge)
        {
            const uint8_t* data = PrepareTextureLevel(source, format, uploadFormat, decompress, width, height, scratch);
            if (data == nullptr)
                return;
            UploadLevel(GL_TEXTURE_2D, level - skipped - oversized, uploadFormat, compressed, width, height, data);
        }
        // Advances by the size in the source format, not the upload format, and also for levels
        // that are not uploaded. It must come before the halving, since it needs this level's
        // dimensions.
        source += CalculateImageSize(width, height, format);
        // A side stops at 1 while the other goes on shrinking: 8x2, 4x1, 2x1, 1x1.
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}

// The source holds six faces of faceDataSize bytes, each with its full mip chain. The check covers
// one face, and each level keeps its own number, with none skipped.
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
    TextureUploadScratch scratch;
    for (int face = 0; face < 6; ++face)
    {
        // The cast makes the product unsigned and wide enough: face 5 of 500,000,000 bytes starts
        // at 2,500,000,000, beyond the range of int.
        const uint8_t* source = srcData + static_cast<size_t>(face) * faceDataSize;
        int levelSize = size;
        for (int level = 0; level < mipCount; ++level)
        {
            // Cube faces keep the decoder's byte order: no DXT channel swap (and no line about one).
            const uint8_t* data = PrepareTextureLevel(source, format, uploadFormat, decompress, levelSize, levelSize, scratch, false);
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
    // The data is checked as a one-level image of the rectangle's size, not of the whole texture.
    if (mipLevel < 0 || x < 0 || y < 0 || !CheckTextureUpload(srcData, srcSize, width, height, format, 1, 1))
        return;
    const GLESFunctions& gl = gles();
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, std::numeric_limits<float>::infinity());
    // SetTexture returns early, without selecting the unit, when unit 0 already holds the texture,
    // and the sub-image calls act on the active unit.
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
    TextureUploadScratch scratch;
    const uint8_t* data = PrepareTextureLevel(srcData, format, uploadFormat, decompress, width, height, scratch);
    if (data == nullptr)
        return;
    // compressed is set only when the format goes up unchanged, so the size computed from
    // uploadFormat is also that of the source data.
    if (compressed)
        gl.CompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.internalFormat,
                                   static_cast<GLsizei>(CalculateImageSize(width, height, uploadFormat)), data);
    else
        gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.format, row.type, data);
}

// Any format other than 1, 3, 4, 5 and 7 returns false before a pixel is read, leaving the image
// as it was.
bool GfxDeviceGLES20::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    const int format = image.GetFormat();
    if (format != 1 && format != 3 && format != 4 && format != 5 && format != 7)
        return false;
    // ARGB32 (5) has no GL format of its own: always converted.
    const TextureFormatGLES2 row = format == 5 ? TextureFormatGLES2{0, 0, 0, 0} : GetFormatRow(format);
    return ReadPixelsIntoImage(image, left, bottom, width, height, destX, destY, row.format, row.type);
}
