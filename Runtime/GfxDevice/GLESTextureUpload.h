#pragma once
// Texture upload helpers both OpenGL ES back ends share: the decoding warning, the one scratch
// buffer of an upload, the preparation of one level in the upload format (software decoding of
// compressed data, blitter conversion of other pixels), the check of an upload's arguments and the
// read-back of framebuffer pixels into an image. Main thread only.
#include "Runtime/GfxDevice/GLESFunctions.h"

#include <cstddef>
#include <cstdint>

class ImageReference;

// Logs the console line of a compressed family the GPU lacks (PVRTC, DXT, ETC, ATC; nothing for
// the others).
void WarnDecompressingTexture(int format);

// One scratch buffer for all levels of an upload (kMemTexture, 32-byte aligned), freed at the end.
class TextureUploadScratch
{
public:
    TextureUploadScratch() = default;
    ~TextureUploadScratch();
    TextureUploadScratch(const TextureUploadScratch&) = delete;
    TextureUploadScratch& operator=(const TextureUploadScratch&) = delete;
    // At least `bytes` bytes (contents not kept when it grows); null when it cannot grow.
    uint8_t* Get(size_t bytes);

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};

// One level of `format` as bytes of `uploadFormat`: the source itself when nothing changes, else
// decoded (decompress: 32-bit RGBA; with swapDxtChannels, as 2D uploads do, DXT3 and DXT5 have
// their bytes reversed and that is logged) or converted into the scratch buffer. Null when the
// level cannot be prepared.
const uint8_t* PrepareTextureLevel(const uint8_t* source, int format, int uploadFormat, bool decompress, int width, int height, TextureUploadScratch& scratch,
                                   bool swapDxtChannels = true);

// Whether the arguments can make a texture: a known format the device can read, data, positive
// sizes, 1 to 32 levels and enough bytes (srcSize < 0: unknown) for `faces` chains. Refusals are
// logged.
bool CheckTextureUploadData(const uint8_t* srcData, int srcSize, int width, int height, int format, int mipCount, int faces);

// Reads the rectangle of the bound framebuffer into the image at (destX, destY): straight into the
// image when GL's implementation read format and type are glFormat / glType (non-zero) and the
// rectangle spans the image's width, else as RGBA bytes blitted into the image's format. False
// when the rectangle does not lie inside the image.
bool ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY, GLenum glFormat, GLenum glType);
