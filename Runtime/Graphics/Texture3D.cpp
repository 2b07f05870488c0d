/*
 * Keeps a volume texture's whole mip chain in one CPU block and hands it to the graphics device.
 * The sizes, format and mip flag fix the byte count through ComputeDataSize, on which both
 * InitTexture and a reading Transfer rely before they allocate. Code that builds a volume calls
 * InitTexture, writes the pixels and then calls UploadTexture; a loaded one is uploaded by
 * AfterLoad. m_Uploaded records that the device holds a texture, which decides both the upload
 * flag and whether DestroyTexture has something to delete there.
 */
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace
{
    // The sign test must come first: cast to unsigned, the smallest int has a single bit set and
    // would pass as a power of two.
    bool IsPowerOfTwoSize(int size) { return size > 0 && std::has_single_bit(static_cast<unsigned>(size)); }
}

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode)
{
}

Texture3D::~Texture3D()
{
    DestroyTexture();
}

void Texture3D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

// Drops the pixels and the GPU texture but leaves the sizes, format and m_DataSize alone, because
// Transfer calls it after reading new values into them. Clearing both markers makes a second call
// harmless and makes the next UploadTexture count as a first one.
void Texture3D::DestroyTexture()
{
    if (m_Data != nullptr)
        MIREL_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    if (m_Uploaded && IsGfxDevicePresent())
        GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
}

int Texture3D::CountMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount(m_Width, m_Height, m_Depth) : 1;
}

bool Texture3D::ComputeDataSize(uint32_t& out) const
{
    // Sums the levels in 64 bits so that the product cannot wrap before the check. A 4x4x4 volume
    // at 4 bytes a pixel with three levels takes 256 + 32 + 4 = 292 bytes.
    const int64_t bytesPerPixel = GetBytesFromTextureFormat(static_cast<int>(m_Format));
    int64_t total = 0;
    int w = m_Width, h = m_Height, d = m_Depth;
    for (int level = 0, levels = CountMipmaps(); level < levels; ++level)
    {
        total += bytesPerPixel * w * h * d;
        // The limit is the signed maximum because the size is later passed on as an int, to the
        // stream and to the device. 1024x1024x1024 at 2 bytes is 2^31, one too many. On false, out
        // is not written.
        if (total > std::numeric_limits<int32_t>::max())
            return false;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        d = std::max(d / 2, 1);
    }
    out = static_cast<uint32_t>(total);
    return true;
}

bool Texture3D::InitTexture(int width, int height, int depth, int format, bool mipMap)
{
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height) || !IsPowerOfTwoSize(depth))
    {
        ErrorString("Texture3D has non-power of two size");
        return false;
    }
    if (format > kTexFormatAlpha16 || !IsValidTextureFormat(format))
    {
        ErrorString("Invalid texture foramt for Texture3D");
        return false;
    }
    if (width > kMaxSize || height > kMaxSize || depth > kMaxSize)
    {
        ErrorString("Texture3D has out of range widht / height / depth");
        return false;
    }
    // ComputeDataSize reads the members, so the new values have to be stored before the size is
    // known; the old ones are kept for the way back.
    const int oldWidth = m_Width, oldHeight = m_Height, oldDepth = m_Depth;
    const uint32_t oldFormat = m_Format;
    const bool oldMipMap = m_MipMap;
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = static_cast<uint32_t>(format);
    m_MipMap = mipMap;
    uint32_t size = 0;
    uint8_t* data = nullptr;
    if (ComputeDataSize(size))
        data = static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemTexture, size + static_cast<size_t>(GetBytesFromTextureFormat(format)), 32));
    if (data == nullptr)
    {
        // Nothing changes when the block cannot be had.
        m_Width = oldWidth;
        m_Height = oldHeight;
        m_Depth = oldDepth;
        m_Format = oldFormat;
        m_MipMap = oldMipMap;
        return false;
    }
    // The old block goes only once the new one exists, so a failed call leaves the texture usable.
    // For a moment both blocks are in memory.
    DestroyTexture();
    m_Data = data;
    m_DataSize = size;
    texelSizeX = 1.0f / static_cast<float>(width);
    texelSizeY = 1.0f / static_cast<float>(height);
    return true;
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_Depth, "m_Depth", 16);
    transfer.Transfer(m_Format, "m_Format", 16);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize", 16);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");

    // A texture without pixels writes a byte count of 0, whatever m_DataSize says.
    int32_t size = 0;
    if constexpr (TransferFunction::kIsWriting)
        size = m_Data != nullptr ? static_cast<int32_t>(m_DataSize) : 0;
    transfer.TransferTypelessData("image data", size, 1);
    if constexpr (TransferFunction::kIsReading)
    {
        DestroyTexture();
        // The stored sizes must describe the bytes that follow; anything else is refused whole.
        uint32_t expected = 0;
        // The order matters: ComputeDataSize runs last, on sizes and a format already found to be
        // in range. m_Format is unsigned, so a negative stored value fails the upper bound.
        const bool sizesValid = IsPowerOfTwoSize(m_Width) && IsPowerOfTwoSize(m_Height) && IsPowerOfTwoSize(m_Depth) && m_Width <= kMaxSize &&
                                m_Height <= kMaxSize && m_Depth <= kMaxSize && m_Format <= kTexFormatAlpha16 &&
                                IsValidTextureFormat(static_cast<int>(m_Format)) && ComputeDataSize(expected);
        // Three numbers must agree: the size computed from the fields, the stored m_DataSize and
        // the byte count of the block. A negative count turns into a huge unsigned value and
        // cannot match.
        if (!sizesValid || expected != m_DataSize || static_cast<uint32_t>(size) != m_DataSize)
        {
            ErrorString(FormatString("Texture3D '%s': the image data does not match its size and format (%d bytes for %dx%dx%d, format %u)", GetName(),
                                     size, m_Width, m_Height, m_Depth, m_Format));
            transfer.TransferTypelessDataBody(size, nullptr);
            // With the sizes at 0 and m_Data already null, a refused texture reports no pixels and
            // UploadTexture turns back on it.
            m_Width = m_Height = m_Depth = 0;
            m_DataSize = 0;
            return;
        }
        m_Data = static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemTexture, m_DataSize + static_cast<size_t>(GetBytesFromTextureFormat(static_cast<int>(m_Format))), 32));
        // The texel sizes are not among the fields transferred above, so they are derived again
        // here as in InitTexture.
        texelSizeX = 1.0f / static_cast<float>(m_Width);
        texelSizeY = 1.0f / static_cast<float>(m_Height);
        transfer.TransferTypelessDataBody(size, m_Data);
    }
    else
        transfer.TransferTypelessDataBody(size, m_Data);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

void Texture3D::AfterLoad(AfterLoadMode mode)
{
    Texture::AfterLoad(mode);
    if ((mode == kAfterLoadFromCode || mode == kAfterLoadCopySerializedData) && m_Data == nullptr)
        return;
    // No rebuild is needed: the stored block already holds every level.
    UploadTexture(false);
}

void Texture3D::UploadTexture(bool rebuildMipMaps)
{
    // The rebuild comes before the device checks, so the CPU chain is brought up to date even
    // where nothing can be uploaded.
    if (rebuildMipMaps)
        RebuildMipMap();
    if (m_Data == nullptr || !IsGfxDevicePresent() || !gGraphicsCaps.has3DTextures)
        return;
    // The last argument is 1 for the first upload since the pixels were allocated and 0 when the
    // device already holds this texture.
    GetGfxDevice().UploadTexture3D(m_TexID, m_Data, static_cast<int>(m_DataSize), m_Width, m_Height, m_Depth, static_cast<int>(m_Format), CountMipmaps(),
                                   m_Uploaded ? 0u : 1u);
    ApplySettings();
    m_Uploaded = true;
}

void Texture3D::RebuildMipMap()
{
    if (!m_MipMap || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(static_cast<int>(m_Format)))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    CreateMipMap(m_Data, m_Width, m_Height, m_Depth, static_cast<int>(m_Format));
}

bool Texture3D::ExtractImage(ImageReference* image, int) const
{
    if (m_Data == nullptr)
        return false;
    // The block starts with slice 0 of level 0, so a two-dimensional view on m_Data covers just
    // that slice without a copy. The frame argument is ignored.
    const int format = static_cast<int>(m_Format);
    ImageReference slice(m_Width, m_Height, GetRowBytes(m_Width, format), format, m_Data);
    return ImageRef::BlitImage(*image, slice, kImageBlitBilinear);
}

// The result has no pixels and no GPU texture yet; InitTexture and UploadTexture are left to the
// caller.
Texture3D* CreateTexture3DFromCode(MemLabelId label)
{
    Texture3D* texture = static_cast<Texture3D*>(ProduceObject<Texture3D>(label, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    Object::AssignNewInstanceID(texture);
    texture->Reset();
    return texture;
}
