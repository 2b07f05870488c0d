/*
 * Keeps a cube map as six square images in the storage of its 2D base class and sends them to the
 * device as one cube texture. InitTexture sizes that storage, RebuildMipMap derives the smaller
 * levels of each face from its first, and UploadTexture hands over the whole block. Rebuild before
 * uploading: the upload frees the pixels of an unreadable texture, and a rebuild without pixels
 * does nothing.
 */
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <bit>

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode)
    : Texture2D(label, mode)
    , m_SourceTextures(kFaceCount)
{
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Texture2D::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

bool Cubemap::InitTexture(int width, int height, int format, int flags, int)
{
    // The sign test must come first: cast to unsigned, the lowest int has a single bit set and
    // would pass as a power of two. 64 passes, 96 (64 + 32) does not.
    if (width <= 0 || height <= 0 || !std::has_single_bit(static_cast<unsigned>(width)) || !std::has_single_bit(static_cast<unsigned>(height)))
    {
        ErrorString("Texture has non-power of two size");
        return false;
    }
    if (width != height)
    {
        ErrorString("Cubemap faces must be square");
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kFaceCount);
}

bool Cubemap::UploadTexture(bool dontUseSubImage)
{
    // Leaving here keeps the pixels even when the texture is unreadable.
    if (m_ImageData == nullptr || !IsGfxDevicePresent() || !gGraphicsCaps.hasCubeTextures)
        return m_IsReadable;
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != kFaceCount)
        ErrorString("GetGLWidth() != GetGLHeight() || m_ImageCount != 6");
    // The first upload uses mode 1 whatever the caller passes; later ones use 0 unless
    // dontUseSubImage is set.
    const uint32_t mode = dontUseSubImage || !m_Uploaded ? 1u : 0u;
    GetGfxDevice().UploadTextureCube(m_TexID, m_ImageData, m_CompleteImageSize, GetGLWidth(), m_TextureFormat, CountMipmaps(), mode,
                                     GetActiveTextureColorSpace());
    // Cube faces never wrap, whatever the file said.
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    ApplySettings();
    m_Uploaded = true;
    if (!m_IsReadable)
    {
        FreeImageData();
        m_CompleteImageSize = 0;
    }
    return m_IsReadable;
}

void Cubemap::RebuildMipMap()
{
    if (m_ImageData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    if (m_ImageCount != kFaceCount)
    {
        ErrorString("Cubemap must have 6 faces");
        return;
    }
    // Faces are separate images, so each needs its own call.
    for (int face = 0; face < kFaceCount; ++face)
        CreateMipMap(LevelData(face, 0), m_Width, m_Width, 1, m_TextureFormat);
}

void Cubemap::RegisterClass()
{
    // The base class is registered first because the registration below names it as parent.
    if (Object::GetClassInfo(ClassID(Texture2D)) == nullptr)
        Texture2D::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Texture2D), "Cubemap", sizeof(Cubemap), &ProduceObject<Cubemap>, false);
}
