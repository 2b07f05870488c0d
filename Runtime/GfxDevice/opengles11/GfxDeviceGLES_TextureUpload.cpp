// GfxDeviceGLES: texture upload and read-back. The engine's texture formats become OpenGL ES 1.1
// uploads: a format the GPU takes goes up unchanged, any other is replaced by its substitute
// (compressed data decoded in software first, other pixels converted by the image blitter);
// levels the quality settings or the maximum texture size exclude are skipped.
#include "Runtime/GfxDevice/opengles11/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GLESTextureUpload.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <limits>

namespace
{
// GL internal format, format and type of a texture format, and the format it is replaced by
// when the GPU cannot take it (-1: none). -1 marks a value GL cannot take; 0 none.
struct TextureFormatGLES1
{
    int internalFormat;
    int format;
    int type;
    int substitute;
};

// Compressed rows carry -1 as format and type because the compressed upload call takes neither. An
// unknown format yields a row of zeros, which the upload methods refuse by testing internalFormat
// below 1.
TextureFormatGLES1 GetFormatRowGLES1(int format)
{
    switch (format)
    {
    case 1: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, -1};
    case 2: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, -1};
    case 3: return {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, -1};
    case 4: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, -1};
    case 5: return {-1, -1, -1, 4};
    case 6: return {0, 0, 0, 4};
    case 7: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, -1};
    case 8: return {-1, -1, -1, 3};
    case 9: return {-1, -1, -1, 1};
    case 10: return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, -1, -1, -1};
    case 11: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, -1, -1, -1};
    case 12: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, -1, -1, -1};
    case 13: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, -1};
    case 30: return {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, -1, -1, -1};
    case 31: return {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, -1, -1, -1};
    case 32: return {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, -1, -1, -1};
    case 33: return {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, -1, -1, -1};
    case 34: return {GL_ETC1_RGB8_OES, -1, -1, -1};
    case 35:
    case 36: return {-1, -1, -1, -1};
    // The BGRA extension takes BGRA as both the internal format and the format.
    case 37: return {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, -1};
    default: return {0, 0, 0, 0};
    }
}

// Rows with -1 or 0 as substitute fall back to 4, so format 34 gives 4 while format 8 gives 3. The
// possible results 1, 3 and 4 all have rows that GL takes.
int SubstituteOf(int format)
{
    const int substitute = GetFormatRowGLES1(format).substitute;
    return substitute > 0 ? substitute : 4;
}

// Rounds down: 1024 gives 10, 1000 gives 9, and values of 1 or less give 0.
int Log2(int value)
{
    int log = 0;
    while (value > 1)
    {
        value >>= 1;
        ++log;
    }
    return log;
}
} // namespace

// Both flags describe the way to GL, not the source: outCompressed is cleared when compressed data
// is to be decoded. DXT1, format 10, on a GPU without it returns 4 with outCompressed false and
// outDecompress true.
int GfxDeviceGLES::ChooseUploadFormat(int format, bool& outCompressed, bool& outDecompress)
{
    outCompressed = IsCompressedTextureFormat(format);
    outDecompress = false;
    // Returned unchanged before it can index the support table; the caller then finds a zero row
    // and reports the format.
    if (format < 0 || format >= kTextureFormatCount)
        return format;
    // Both tests are needed. Format 35 can be marked as supported but has no GL format in the
    // table, while format 10 has one but depends on the GPU.
    if (GetFormatRowGLES1(format).internalFormat > 0 && gGraphicsCaps.supportsTextureFormat[format])
        return format;
    if (!outCompressed)
        return SubstituteOf(format);
    outCompressed = false;
    outDecompress = true;
    WarnDecompressingTexture(format);
    return SubstituteOf(format);
}

void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* srcData, int srcSize, int width, int height,
                                    int format, int mipCount, uint32_t, int skipMipLevels, int, int)
{
    if (dimension != kTexDim2D)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", static_cast<int>(dimension)));
        return;
    }
    if (!CheckTextureUploadData(srcData, srcSize, width, height, format, mipCount, 1))
        return;
    bool compressed = false, decompress = false;
    const int uploadFormat = ChooseUploadFormat(format, compressed, decompress);
    const GLESFunctions& gl = gles();
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, std::numeric_limits<float>::infinity());
    // Rows are tightly packed. At GL's default alignment of 4, an RGB row 5 pixels wide, 15 bytes
    // long, would be read as 16 and each following row would shift.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const TextureFormatGLES1 row = GetFormatRowGLES1(uploadFormat);
    // At least the last level is kept: with 5 levels a skip of 9 becomes 4. This needs a mipCount
    // of 1 or more, since std::clamp is undefined when its upper bound is below the lower.
    const int skipped = std::clamp(skipMipLevels, 0, mipCount - 1);
    const int maxGLLevel = Log2(gGraphicsCaps.maxTextureSize);
    TextureUploadScratch scratch;
    const uint8_t* source = srcData;
    int dropped = 0;
    int uploaded = 0;
    // Dropped levels are walked too, because source has to move past their bytes. With a maximum
    // size of 1024, a 4096x4096 texture drops levels 0 and 1, and level 2 goes up as GL level 0.
    for (int level = 0; level < mipCount; ++level)
    {
        const int glLevel = level - dropped;
        // The level test bounds the length of the chain: a maximum size of 1024 allows GL levels 0
        // to 10, and anything after that is dropped.
        const bool fits = width <= gGraphicsCaps.maxTextureSize && height <= gGraphicsCaps.maxTextureSize && glLevel <= maxGLLevel;
        if (level < skipped || !fits)
            ++dropped;
        else
        {
            // The upload format is the same for each level, so this fires at the first level due
            // to go up, before anything was uploaded.
            if (row.internalFormat < 1)
            {
                ErrorString(FormatString("Format not supported: %d!", uploadFormat));
                break;
            }
            const uint8_t* pixels = PrepareTextureLevel(source, format, uploadFormat, decompress, width, height, scratch);
            // Levels already uploaded stay, and the maximum level set after the loop closes the
            // chain at the last of them.
            if (pixels == nullptr)
                break;
            if (compressed)
                gl.CompressedTexImage2D(GL_TEXTURE_2D, glLevel, static_cast<GLenum>(row.internalFormat), width, height, 0,
                                        CalculateImageSize(width, height, uploadFormat), pixels);
            else
                gl.TexImage2D(GL_TEXTURE_2D, glLevel, row.internalFormat, width, height, 0, static_cast<GLenum>(row.format), static_cast<GLenum>(row.type), pixels);
            ++uploaded;
        }
        // The step uses the source format, not the upload format, and must come before the halving
        // because it measures the level just passed. Sizes stop at 1: 8x2 goes to 4x1, 2x1 and
        // 1x1.
        source += CalculateImageSize(width, height, format);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    // The chain ends at the last level that went up: a maximum beyond it would leave the texture
    // incomplete for mip-mapped sampling.
    if (gGraphicsCaps.hasMipMaxLevel && uploaded > 0)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, uploaded - 1);
}

// The level goes to GL as given, so it counts from the first level that was uploaded, not from the
// first in the source data.
void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height, int format)
{
    if (mipLevel < 0 || x < 0 || y < 0 || !CheckTextureUploadData(srcData, srcSize, width, height, format, 1, 1))
        return;
    bool compressed = false, decompress = false;
    // The same choice as in UploadTexture2D, so a patch in the texture's source format arrives in
    // the format its storage was given.
    const int uploadFormat = ChooseUploadFormat(format, compressed, decompress);
    const TextureFormatGLES1 row = GetFormatRowGLES1(uploadFormat);
    if (row.internalFormat < 1)
    {
        ErrorString(FormatString("Format not supported: %d!", uploadFormat));
        return;
    }
    const GLESFunctions& gl = gles();
    SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, std::numeric_limits<float>::infinity());
    // The sub-image calls write to the texture of the active unit, so unit 0, where the texture
    // was just set, has to be the active one.
    ActivateTextureUnit(0);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    TextureUploadScratch scratch;
    const uint8_t* pixels = PrepareTextureLevel(srcData, format, uploadFormat, decompress, width, height, scratch);
    if (pixels == nullptr)
        return;
    if (compressed)
        gl.CompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, static_cast<GLenum>(row.internalFormat),
                                   CalculateImageSize(width, height, uploadFormat), pixels);
    else
        gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, static_cast<GLenum>(row.format), static_cast<GLenum>(row.type), pixels);
}

// Formats other than these five return false before the image is touched.
bool GfxDeviceGLES::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    const int format = image.GetFormat();
    if (format != 1 && format != 3 && format != 4 && format != 5 && format != 7)
        return false;
    const TextureFormatGLES1 row = GetFormatRowGLES1(format);
    // Format 5 has -1 in its row and is passed on as 0 and 0, meaning no direct GL equivalent;
    // format 3 passes GL_RGB and GL_UNSIGNED_BYTE.
    return ReadPixelsIntoImage(image, left, bottom, width, height, destX, destY, row.format > 0 ? static_cast<GLenum>(row.format) : 0,
                               row.type > 0 ? static_cast<GLenum>(row.type) : 0);
}
