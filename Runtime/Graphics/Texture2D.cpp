/*
 * Keeps the pixels of a 2D texture in one memory block, reads and writes that block as part of the
 * stored object, gives access to single texels, and hands the result to the graphics device. Data
 * enters through InitTexture or Transfer, and UploadTexture sends it on; a texture whose size is
 * not a power of two is first turned into a stretched copy and a corner copy. The loading thread
 * queues textures under a mutex, and the main thread takes that queue and uploads them. A null
 * m_ImageData means that no pixels are held, and the upload flags tell whether the next upload
 * creates or updates a device texture. Edits change memory alone until an upload follows, and for
 * a texture not marked readable that upload also frees the pixels.
 */
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DTestHooks.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/GfxDevice/Images/TextureDecompression.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    // Filled by the loading thread (AfterLoadOnLoadingThread), drained by the main thread.
    Mutex s_UploadQueueMutex;
    std::vector<Texture2D*> s_UploadQueue;

    // Rounds up, so 100 becomes 128 and 128 stays. Zero, one and negative values give 1, so an
    // empty texture still gets a nonzero device size.
    int NextPowerOfTwo(int value) { return value <= 1 ? 1 : static_cast<int>(std::bit_ceil(static_cast<unsigned>(value))); }
    // bit_width counts the bits needed, one more than the exponent: 64 needs 7 bits and gives 6.
    int Log2Floor(int value) { return value <= 1 ? 0 : std::bit_width(static_cast<unsigned>(value)) - 1; }

    bool IsAllZero(const uint8_t* data, size_t bytes)
    {
        // ORs whole chunks of 4096 bytes and tests the result between chunks, so a picture with
        // content near its start ends the scan early while the inner loop stays free of exits.
        // Zero bytes count as all zero.
        uint8_t any = 0;
        for (size_t i = 0; i < bytes && any == 0; i += 4096)
            for (size_t j = i; j < std::min(bytes, i + 4096); ++j)
                any |= data[j];
        return any == 0;
    }

    // Every texel of the bytes has alpha 1: a format without alpha, or one byte of each four-byte
    // texel 255 in every image and level. Other formats are taken as not opaque.
    bool AllTexelsOpaque(const uint8_t* data, size_t bytes, int format)
    {
        if (format == kTexFormatRGB24 || format == kTexFormatRGB565)
            return true;
        // The byte position of alpha within a texel, 3 for RGBA and BGRA and 0 for ARGB; 4 marks a
        // format that is not examined.
        const size_t alphaOffset = format == kTexFormatRGBA32 || format == kTexFormatBGRA32 ? 3 : format == kTexFormatARGB32 ? 0 : 4;
        if (alphaOffset > 3 || data == nullptr)
            return false;
        // The texels ANDed as 32-bit words (little-endian: byte k is bits 8k to 8k + 7).
        uint32_t all = ~0u;
        // An AND keeps a bit only when every texel has it set, so the alpha byte stays 255 only if
        // each alpha is 255. Alphas 255 and 254 leave 254, and the answer is false.
        for (size_t i = 0; i + 4 <= bytes; i += 4)
        {
            uint32_t texel;
            // memcpy reads the word without requiring the data to be aligned or typed as uint32_t.
            std::memcpy(&texel, data + i, sizeof(texel));
            all &= texel;
        }
        return ((all >> (8 * alphaOffset)) & 0xFFu) == 0xFFu;
    }

    // Bytes of one image: its mip chain or its first level; false on overflow or a bad size.
    bool ImageBytes(int width, int height, int format, bool mipMap, int64_t& out)
    {
        out = 0;
        if (width == 0 || height == 0)
            return true; // no pixels, no bytes (whatever a format's minimum block size)
        int w = width, h = height;
        // The size test keeps negative sizes away from the level count.
        const int levels = mipMap && width > 0 && height > 0 ? CalculateMipMapCount(width, height, 1) : 1;
        for (int level = 0; level < levels; ++level)
        {
            // The sum is 64 bits wide and compared after each level, so it is refused before it
            // could wrap. The limit is that of the 32-bit m_CompleteImageSize.
            out += static_cast<int64_t>(CalculateImageSize(w, h, format));
            if (out > std::numeric_limits<int32_t>::max())
                return false;
            // Halving rounds down and stops at 1, so a 5x2 level is followed by 2x1 and then 1x1.
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
        }
        return true;
    }

    // Compressed data of one level as RGBA32 (PVRTC through the decoder, DXT block by block); the
    // area is the level rounded up to whole 4x4 blocks.
    bool DecodeCompressedLevel(int format, int width, int height, int mipLevel, const uint8_t* source, int areaWidth, int areaHeight, uint8_t* area)
    {
        if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
        {
            // A 4x4 block takes 8 bytes in DXT1 and 16 in the other DXT formats, while its decoded
            // form is 64 bytes, four rows of 16.
            const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
            const int blocksX = areaWidth / 4, blocksY = areaHeight / 4;
            uint8_t texels[64];
            for (int by = 0; by < blocksY; ++by)
                for (int bx = 0; bx < blocksX; ++bx)
                {
                    DecompressDXTBlock(format, source + (static_cast<size_t>(by) * blocksX + bx) * blockBytes, texels);
                    // Each decoded row goes to its place in the area. In an area 8 texels wide,
                    // the first row of block (1, 1) starts at texel 4 * 8 + 4 = 36, which is byte
                    // 144.
                    for (int row = 0; row < 4; ++row)
                        std::memcpy(area + ((static_cast<size_t>(by) * 4 + row) * areaWidth + bx * 4) * 4, texels + row * 16, 16);
                }
            return true;
        }
        // This decoder fills rows of exactly width texels, so its output goes to a buffer of its
        // own and is then spread to the wider rows of the area. A failed decode leaves the area
        // untouched.
        std::vector<uint8_t> decoded(static_cast<size_t>(width) * height * 4);
        if (!DecompressNativeTextureFormat(format, width, height, mipLevel, source, areaWidth, areaHeight, decoded.data()))
            return false;
        for (int y = 0; y < height; ++y)
            std::memcpy(area + static_cast<size_t>(y) * areaWidth * 4, decoded.data() + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
        return true;
    }

    // Blocks per row and block rows of a compressed level, and the bytes of one block.
    void BlockLayout(int format, int width, int height, int& outPerRow, int& outRows, int& outBlockBytes)
    {
        // The two 2-bit PVRTC formats have blocks 8 texels wide; the others are laid out as 4
        // wide. Block height is 4 throughout.
        const int blockWidth = (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2) ? 8 : 4;
        outBlockBytes = (format == kTexFormatDXT3 || format == kTexFormatDXT5 || format == kTexFormatATC_RGBA8) ? 16 : 8;
        // A partly covered block still counts as a whole one: 10 texels in blocks of 4 make 3
        // blocks.
        outPerRow = (width + blockWidth - 1) / blockWidth;
        outRows = (height + 3) / 4;
    }

    // The compressed-block copy: each row of source blocks, the rest of each row and every
    // further row zero.
    void CopyCompressedBlocks(int format, const uint8_t* source, int width, int height, uint8_t* destination, int destWidth, int destHeight)
    {
        int perRow, rows, blockBytes, destPerRow, destRows;
        BlockLayout(format, width, height, perRow, rows, blockBytes);
        // The format is the same for both calls, so blockBytes receives the same value again.
        BlockLayout(format, destWidth, destHeight, destPerRow, destRows, blockBytes);
        const size_t destRowBytes = static_cast<size_t>(destPerRow) * blockBytes;
        // The narrower of the two rows limits the copy, so neither side is overrun. DXT1 from
        // 20x20 to 32x32 copies 5 of 8 blocks, 40 bytes of each 64-byte row, for 5 of 8 rows.
        const size_t copied = static_cast<size_t>(std::min(perRow, destPerRow)) * blockBytes;
        // Cleared before the copy, so blocks the source does not reach stay zero. The destination
        // must hold the full size of a destWidth x destHeight level.
        std::memset(destination, 0, static_cast<size_t>(CalculateImageSize(destWidth, destHeight, format)));
        for (int row = 0; row < std::min(rows, destRows); ++row)
            std::memcpy(destination + row * destRowBytes, source + static_cast<size_t>(row) * perRow * blockBytes, copied);
    }

    // A temporary pixel buffer that is freed when its scope ends, so each return in UploadTexture
    // releases it. Copying is deleted because two owners would free the same block twice.
    struct OwnedBlock
    {
        uint8_t* data = nullptr;
        // A request for zero bytes allocates nothing and leaves data null.
        explicit OwnedBlock(size_t bytes) : data(bytes > 0 ? static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemTexture, bytes, 32)) : nullptr) {}
        ~OwnedBlock()
        {
            if (data != nullptr)
                MIREL_FREE(kMemTexture, data);
        }
        OwnedBlock(const OwnedBlock&) = delete;
        OwnedBlock& operator=(const OwnedBlock&) = delete;
    };
}

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode)
{
    // A second ID, used for the unscaled image of a texture that is not a power of two. It is
    // reserved here whether or not such an image is ever uploaded.
    m_UnscaledTexID = IsGfxDevicePresent() ? GetGfxDeviceForTextureIDs().CreateTextureID() : CreateTextureIDWithoutDevice();
}

Texture2D::~Texture2D()
{
    {
        // Never left queued for an upload after it is gone.
        std::lock_guard<Mutex> lock(s_UploadQueueMutex);
        std::erase(s_UploadQueue, this);
    }
    // Must come before the ID is given back, because the device texture is deleted through that
    // ID.
    DestroyTexture();
    if (IsGfxDevicePresent())
        GetGfxDeviceForTextureIDs().FreeTextureID(m_UnscaledTexID);
}

void Texture2D::Reset()
{
    Texture::Reset();
    m_TextureSettings.Reset();
}

void Texture2D::FreeImageData()
{
    // The pointer is cleared after the release, so a second call does nothing and later checks see
    // that no pixels are held. The size fields are left to the caller.
    if (m_ImageData != nullptr)
        MIREL_FREE(kMemTexture, m_ImageData);
    m_ImageData = nullptr;
}

void Texture2D::DestroyTexture()
{
    FreeImageData();
    if (IsGfxDevicePresent())
    {
        // The flags say which of the two textures exist on the device, so nothing is deleted that
        // was never uploaded. Without a device only the memory and the flags are cleared.
        if (m_Uploaded)
            GetGfxDevice().DeleteTexture(m_TexID);
        if (m_UnscaledUploaded)
            GetGfxDevice().DeleteTexture(m_UnscaledTexID);
    }
    m_Uploaded = m_UnscaledUploaded = false;
}

void Texture2D::UpdateSizes()
{
    // Must run after each change of m_Width or m_Height. A 100x64 texture gets a device size of
    // 128x64, texel sizes of 1/128 and 1/64, and is not a power of two. A stored size of 0 gives
    // 1, which keeps the divisions below valid.
    m_GLWidth = NextPowerOfTwo(m_Width);
    m_GLHeight = NextPowerOfTwo(m_Height);
    m_IsPowerOfTwo = m_GLWidth == m_Width && m_GLHeight == m_Height;
    texelSizeX = 1.0f / static_cast<float>(m_GLWidth);
    texelSizeY = 1.0f / static_cast<float>(m_GLHeight);
}

int Texture2D::CountMipmaps() const
{
    // Counted from the device size, since that is the chain the device receives; LevelCount gives
    // the levels that the pixel block holds.
    return m_MipMap ? CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) : 1;
}

int Texture2D::LevelCount() const
{
    // Counted from the stored size, so it bounds the levels LevelData can address. An empty
    // texture reports 1.
    return m_MipMap && m_Width > 0 && m_Height > 0 ? CalculateMipMapCount(m_Width, m_Height, 1) : 1;
}

uint8_t* Texture2D::LevelData(int frame, int mipLevel) const
{
    // Images lie one after another, m_CompleteImageSize bytes apart, each with its own mip chain.
    // Nothing is checked here: callers must have data and a valid frame and level.
    return m_ImageData + static_cast<size_t>(frame) * m_CompleteImageSize + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount)
{
    // The cast turns a negative size into a very large one, so a single comparison refuses both
    // ends of the range.
    if (static_cast<unsigned>(width) > 10000u || static_cast<unsigned>(height) > 10000u)
    {
        ErrorString("Texture has out of range widht / height");
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorString("TextureFormat is invalid!");
        return false;
    }
    int64_t imageSize = 0;
    if (imageCount < 0 || !ImageBytes(width, height, format, (flags & kMipmapMask) != 0, imageSize))
        return false;
    // One extra pixel is allocated behind uncompressed data. It belongs to no image and is not
    // counted in m_CompleteImageSize.
    const int64_t slack = IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
    // Both factors fit 32 bits, so the 64-bit product cannot overflow before it is compared.
    const int64_t total = imageSize * imageCount + slack;
    if (total > std::numeric_limits<int32_t>::max())
        return false;
    // Reached only after every check has passed, so a refused call leaves the old pixels and
    // device textures as they were. With kKeepExistingTextures the upload flags survive too, and
    // the next upload updates the existing textures.
    if ((flags & kKeepExistingTextures) == 0)
        DestroyTexture();
    else
        FreeImageData();
    // The block is not cleared here, so its pixels have to be written before they mean anything.
    m_ImageData = total > 0 ? static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemTexture, static_cast<size_t>(total), 32)) : nullptr;
    m_TextureDimension = GetStoredDimension();
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = static_cast<int>(imageSize);
    m_MipMap = (flags & kMipmapMask) != 0;
    // Kept because UploadImage reads kUploadModeBit from it at each upload.
    m_InitFlags = flags;
    m_ImageCount = imageCount;
    UpdateSizes();
    return true;
}

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Texture::Transfer(transfer);
    // The order of these calls is the stored layout, for reading and writing alike; moving one
    // changes the format of the data.
    transfer.Transfer(m_Width, "m_Width", 16);
    transfer.Transfer(m_Height, "m_Height", 16);
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize", 16);
    transfer.Transfer(m_TextureFormat, "m_TextureFormat", 1);
    transfer.Transfer(m_MipMap, "m_MipMap", 16);
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 16);
    // Brings the position back to an aligned one after the bool fields.
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount", 16);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 1);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    int32_t size = 0;
    // Without pixels the byte count is 0. The slack pixel is not stored.
    if constexpr (TransferFunction::kIsWriting)
        size = m_ImageData != nullptr ? m_CompleteImageSize * m_ImageCount : 0;
    transfer.TransferTypelessData("image data", size, 1);
    if constexpr (TransferFunction::kIsReading)
    {
        // The old pixels and device textures go before the new data is taken in. This also clears
        // the upload flags, so the next upload creates the textures anew.
        DestroyTexture();
        // Replaced before the checks below, which would otherwise refuse the old value.
        if (m_TextureDimension == kTexDimAny) // 1 in old data
            m_TextureDimension = GetStoredDimension();
        // The stored sizes must describe the bytes that follow; anything else is refused whole.
        int64_t imageSize = 0;
        // A 2D texture, or one never initialised (dimension 0, nothing stored).
        const bool dimensionValid = m_TextureDimension == GetStoredDimension() || (m_TextureDimension == kTexDimNone && size == 0);
        // The order matters: ImageBytes runs only once size, format and image count have passed,
        // and it fills imageSize for the comparison below.
        const bool sizesValid = dimensionValid && static_cast<unsigned>(m_Width) <= 10000u && static_cast<unsigned>(m_Height) <= 10000u &&
                                IsValidTextureFormat(m_TextureFormat) && m_ImageCount >= 0 && ImageBytes(m_Width, m_Height, m_TextureFormat, m_MipMap, imageSize);
        // The product is taken in 64 bits, so a large image count cannot wrap round to a value
        // that happens to equal the stored byte count.
        const bool consistent = sizesValid && imageSize == m_CompleteImageSize && int64_t(m_CompleteImageSize) * m_ImageCount == size;
        if (!consistent)
        {
            ErrorString(FormatString("Texture2D '%s': the image data does not match its size and format (%d bytes for %dx%d, format %d, %d images, dimension %d)",
                                     GetName(), size, m_Width, m_Height, m_TextureFormat, m_ImageCount, m_TextureDimension));
            transfer.TransferTypelessDataBody(size, nullptr);
            // Leaves an empty texture with no pixels, which the upload and the pixel calls then
            // refuse. The message above comes first because it prints the rejected values.
            m_Width = m_Height = m_CompleteImageSize = m_ImageCount = 0;
            m_TextureDimension = GetStoredDimension();
            UpdateSizes();
            return;
        }
        UpdateSizes();
        // Memory gets the same extra pixel as in InitTexture, but only size bytes are read into
        // it. With a size of 0 nothing is allocated and m_ImageData stays null.
        const int64_t slack = IsCompressedTextureFormat(m_TextureFormat) ? 0 : GetBytesFromTextureFormat(m_TextureFormat);
        if (size > 0)
            m_ImageData = static_cast<uint8_t*>(MIREL_MALLOC_ALIGNED(kMemTexture, static_cast<size_t>(size + slack), 32));
        transfer.TransferTypelessDataBody(size, m_ImageData);
    }
    else
        transfer.TransferTypelessDataBody(size, m_ImageData);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

void Texture2D::AfterLoad(AfterLoadMode mode)
{
    Texture::AfterLoad(mode);
    // A texture made by code has no pixels yet. Returning here avoids the error that UploadTexture
    // logs when there is no data.
    if ((mode == kAfterLoadFromCode || mode == kAfterLoadCopySerializedData) && m_ImageData == nullptr)
        return;
    if ((mode & 2) != 0 && m_Uploaded)
        return;
    UploadTexture(false);
}

void Texture2D::AfterLoadOnLoadingThread()
{
    {
        // The inner scope releases the mutex before the sleep, so the main thread can take the
        // queue meanwhile.
        std::lock_guard<Mutex> lock(s_UploadQueueMutex);
        s_UploadQueue.push_back(this);
    }
    Thread::Sleep(0.001);
}

Texture2D* CreateTexture2DFromCode(AfterLoadMode mode, MemLabelId label)
{
    Object* object = CreateObjectOfClass(ClassID(Texture2D), 0, label, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    // Reset comes first so that AfterLoad finds the defaults in place. The new texture has no
    // pixels; InitTexture gives it a size and a block.
    object->Reset();
    object->AfterLoad(mode);
    return static_cast<Texture2D*>(object);
}

void UploadQueuedTextures()
{
    // Locked by hand rather than by a guard, because the moment of release depends on the amount
    // of data found.
    s_UploadQueueMutex.Lock();
    std::vector<Texture2D*> textures;
    // The swap empties the shared queue in one step. Textures pushed after the mutex is released
    // wait for the next call.
    textures.swap(s_UploadQueue);
    int64_t total = 0;
    for (Texture2D* texture : textures)
        total += texture->GetCompleteImageSize();
    // The limit itself still counts as small: one 512x256 RGBA32 image without mip maps is exactly
    // 524288 bytes and is uploaded with the mutex free. Above it, the loading thread waits in
    // AfterLoadOnLoadingThread until the uploads are done.
    const bool holdLock = !textures.empty() && total > Texture2D::kUploadQueueLockedThreshold;
    if (!holdLock)
        s_UploadQueueMutex.Unlock();
    // An entry without pixels is passed over quietly, where UploadTexture would log an error.
    for (Texture2D* texture : textures)
        if (texture->GetImageData() != nullptr)
            texture->UploadTexture(false);
    if (holdLock)
        s_UploadQueueMutex.Unlock();
}

int GetQueuedTextureCountForTests()
{
    std::lock_guard<Mutex> lock(s_UploadQueueMutex);
    return static_cast<int>(s_UploadQueue.size());
}

void Texture2D::ApplySettings()
{
    Texture::ApplySettings();
    // The second texture needs the same sampler settings, since GetUnscaledTextureID may hand it
    // out in place of the first.
    if (m_UnscaledUploaded && IsGfxDevicePresent())
        ApplySettingsToDevice(m_UnscaledTexID);
}

bool Texture2D::GetImageReference(ImageReference* image, int frame, int mipLevel) const
{
    // Compressed data has no rows of single texels, so no view of it can be given.
    if (m_ImageData == nullptr || IsCompressedTextureFormat(m_TextureFormat) || frame < 0 || frame >= m_ImageCount || mipLevel < 0 ||
        mipLevel >= LevelCount())
        return false;
    // Each level halves the size, rounding down and never below 1: level 3 of a 100x4 texture is
    // 12x1.
    const int width = std::max(1, m_Width >> mipLevel), height = std::max(1, m_Height >> mipLevel);
    // The view points into the pixel block and owns nothing. It becomes invalid when the block is
    // freed, which an upload of a non-readable texture also does.
    image->Init(width, height, ::GetRowBytes(width, m_TextureFormat), m_TextureFormat, LevelData(frame, mipLevel));
    return true;
}

bool Texture2D::ExtractImage(ImageReference* image, bool scale, int frame) const
{
    if (m_ImageData == nullptr || frame < 0 || frame >= m_ImageCount)
    {
        ErrorString("Texture is not accessible.");
        return false;
    }
    const int dw = std::max(image->GetWidth(), 1), dh = std::max(image->GetHeight(), 1);
    // Compares both sizes as powers of two to find how many halvings lie between them. A 256x256
    // texture drawn into 60x60, rounded to 64, gives 8 - 6 = 2, so the 64x64 level is the source.
    const int byWidth = Log2Floor(NextPowerOfTwo(m_Width)) - Log2Floor(NextPowerOfTwo(dw));
    // The larger difference of the two axes wins below, and the 0 in that list keeps level 0 when
    // the target is bigger than the texture.
    const int byHeight = Log2Floor(NextPowerOfTwo(m_Height)) - Log2Floor(NextPowerOfTwo(dh));
    // Never beyond the levels the data holds (a non-power-of-two chain is shorter than
    // CountMipmaps, which counts the power-of-two chain).
    const int level = std::min({CountMipmaps() - 1, LevelCount() - 1, std::max({byWidth, byHeight, 0})});
    const int width = std::max(1, m_Width >> level), height = std::max(1, m_Height >> level);
    const uint8_t* levelData = LevelData(frame, level);

    // Declared outside the branch because source may point into it and is used until the end of
    // the method.
    std::vector<uint8_t> decoded;
    ImageReference source;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        // Rounded up to whole blocks, as the decoder writes complete 4x4 blocks: a width of 50
        // needs an area of 52.
        const int areaWidth = (width + 3) / 4 * 4, areaHeight = (height + 3) / 4 * 4;
        decoded.assign(static_cast<size_t>(areaWidth) * areaHeight * 4, 0);
        if (!DecodeCompressedLevel(m_TextureFormat, width, height, level, levelData, areaWidth, areaHeight, decoded.data()))
            return false;
        // The view has the true width but the row length of the area, so the extra texels of the
        // last blocks are skipped.
        source = ImageReference(width, height, areaWidth * 4, kTexFormatRGBA32, decoded.data());
    }
    else
        source = ImageReference(width, height, ::GetRowBytes(width, m_TextureFormat), m_TextureFormat, const_cast<uint8_t*>(levelData));
    // Stretching covers the whole target, so this path needs no padding.
    if (scale)
        return ImageRef::BlitImage(*image, source, kImageBlitBilinear);
    const bool copied = ImageRef::BlitImage(*image, source, kImageBlitCopy);
    // Starts from the part actually covered by the copy, which is the smaller of source and target
    // on each axis.
    PadImage(*image, std::min(width, image->GetWidth()), std::min(height, image->GetHeight()));
    return copied;
}

bool Texture2D::ExtractCompressedImage(uint8_t* destination, int destWidth, int destHeight, int mipLevel, int frame) const
{
    if (m_ImageData == nullptr || frame < 0 || frame >= m_ImageCount || mipLevel < 0 || mipLevel >= LevelCount() ||
        !IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Texture data can not be accessed");
        return false;
    }
    const int width = std::max(1, m_Width >> mipLevel), height = std::max(1, m_Height >> mipLevel);
    // The destination size is independent of the level's own, so blocks beyond it are cut off and
    // missing ones become zero.
    CopyCompressedBlocks(m_TextureFormat, LevelData(frame, mipLevel), width, height, destination, destWidth, destHeight);
    return true;
}

void Texture2D::UploadImage(TextureID texture, const uint8_t* data, int size, int width, int height, int format, bool& uploaded)
{
    // Bit 0 is set for a texture the device does not have yet and clear for an update. A first
    // upload with kUploadModeBit gives 3, a repeated one without it 0.
    const uint32_t mode = ((uploaded ? 0u : 1u)) + ((m_InitFlags & kUploadModeBit) != 0 ? 2u : 0u);
    GetGfxDevice().UploadTexture2D(texture, static_cast<TextureDimension>(GetDimension()), data, size, width, height, format, CountMipmaps(), mode,
                                   Texture::GetMasterTextureLimit(), m_LightmapFormat, GetActiveTextureColorSpace());
    ApplySettingsToDevice(texture);
    // This is a reference to m_Uploaded or m_UnscaledUploaded, so the next upload of the same
    // texture becomes an update.
    uploaded = true;
}

bool Texture2D::UploadTexture(bool dontUseSubImage)
{
    if (m_ImageData == nullptr)
    {
        ErrorString("No Texture memory available to upload");
        return false;
    }
    if (m_Width == 0 || m_Height == 0)
        return false;
    if (!IsGfxDevicePresent())
        return m_IsReadable; // nothing to upload to yet; the data stays for a later upload
    // With the flags cleared, UploadImage asks for new textures instead of updates.
    // ReloadToGfxDevice relies on this after deleting the old ones.
    if (dontUseSubImage)
        m_Uploaded = m_UnscaledUploaded = false;
    UpdateSizes();
    // Scanned on the stored pixels, before any scaling and before they may be freed below. The
    // slack pixel lies outside the range and has no influence.
    m_IsOpaque = AllTexelsOpaque(m_ImageData, static_cast<size_t>(m_CompleteImageSize) * static_cast<size_t>(std::max(1, m_ImageCount)),
                                 m_TextureFormat);
    // The stored block already has the device's size and chain, so it is passed on without a copy.
    if (m_IsPowerOfTwo)
        UploadImage(m_TexID, m_ImageData, m_CompleteImageSize, m_Width, m_Height, m_TextureFormat, m_Uploaded);
    else
    {
        // The scaled image (RGBA32 for compressed data) and the unscaled one (own format), both
        // glWidth x glHeight with the same mip flag; frame 0 is what the device takes.
        const bool compressed = IsCompressedTextureFormat(m_TextureFormat);
        // Stretching needs single texels, so compressed data is decoded to RGBA32 for the scaled
        // image, while the unscaled one keeps its blocks.
        const int scaledFormat = compressed ? kTexFormatRGBA32 : m_TextureFormat;
        int64_t scaledSize = 0, unscaledSize = 0;
        ImageBytes(m_GLWidth, m_GLHeight, scaledFormat, m_MipMap, scaledSize);
        ImageBytes(m_GLWidth, m_GLHeight, m_TextureFormat, m_MipMap, unscaledSize);
        const int levels = CountMipmaps();
        // The 16 extra bytes mean that neither request is empty, so a null pointer can only mean a
        // failed allocation.
        OwnedBlock scaled(static_cast<size_t>(scaledSize) + 16), unscaled(static_cast<size_t>(unscaledSize) + 16);
        if (scaled.data == nullptr || unscaled.data == nullptr)
            return false;
        // A blank picture (a script's new texture before its pixels are written: every byte 0)
        // stretches and pads to blank copies; only the resampling is spared.
        const bool blank = !compressed && IsAllZero(m_ImageData, static_cast<size_t>(m_CompleteImageSize));
        if (blank)
        {
            std::memset(scaled.data, 0, static_cast<size_t>(scaledSize) + 16);
            std::memset(unscaled.data, 0, static_cast<size_t>(unscaledSize) + 16);
        }
        for (int level = 0; level < levels && !blank; ++level)
        {
            const int w = std::max(1, m_GLWidth >> level), h = std::max(1, m_GLHeight >> level);
            ImageReference scaledLevel(w, h, ::GetRowBytes(w, scaledFormat), scaledFormat,
                                       scaled.data + CalculateMipMapOffset(m_GLWidth, m_GLHeight, scaledFormat, level));
            // ExtractImage chooses the source level itself from the target size. For a 100x60
            // texture with mip maps, the 64x32 target at level 1 is filled from the stored 50x30
            // level.
            ExtractImage(&scaledLevel, true, 0);
            // The picture's own level at its real size in the corner.
            const int sourceLevel = std::min(level, LevelCount() - 1);
            const int sw = std::max(1, m_Width >> sourceLevel), sh = std::max(1, m_Height >> sourceLevel);
            uint8_t* target = unscaled.data + CalculateMipMapOffset(m_GLWidth, m_GLHeight, m_TextureFormat, level);
            if (compressed)
                ExtractCompressedImage(target, w, h, sourceLevel, 0);
            else
            {
                ImageReference to(w, h, ::GetRowBytes(w, m_TextureFormat), m_TextureFormat, target);
                ImageReference from(sw, sh, ::GetRowBytes(sw, m_TextureFormat), m_TextureFormat, LevelData(0, sourceLevel));
                ImageRef::BlitImage(to, from, kImageBlitCopy);
                // Extends the border of the picture into the rest of the area, so filtering at its
                // edge does not pick up unrelated texels.
                PadImage(to, std::min(sw, w), std::min(sh, h));
            }
        }
        UploadImage(m_TexID, scaled.data, static_cast<int>(scaledSize), m_GLWidth, m_GLHeight, scaledFormat, m_Uploaded);
        UploadImage(m_UnscaledTexID, unscaled.data, static_cast<int>(unscaledSize), m_GLWidth, m_GLHeight, m_TextureFormat, m_UnscaledUploaded);
    }
    // Done after the uploads, which still read the block. Width, height and format stay valid, but
    // from here on the pixel calls fail in CheckReadable.
    if (!m_IsReadable)
    {
        FreeImageData();
        m_CompleteImageSize = 0;
    }
    return m_IsReadable;
}

void Texture2D::UpdateImageData()
{
    // The levels must be rebuilt first, because the upload sends them and may free the pixels.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    // Sends the smaller levels as they are, which keeps levels written one by one through
    // SetPixels.
    UploadTexture(false);
}

void Texture2D::RebuildMipMap()
{
    if (m_ImageData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorString("Rebuilding mipmaps of compressed textures is not supported");
        return;
    }
    // Each image is handled on its own, starting from its level 0. Whatever was written to the
    // smaller levels before is replaced.
    for (int frame = 0; frame < m_ImageCount; ++frame)
        CreateMipMap(LevelData(frame, 0), m_Width, m_Height, 1, m_TextureFormat);
}

void Texture2D::ReloadToGfxDevice()
{
    // Set by Apply when it drops the pixels: the content made at run time could not be recovered
    // from the file.
    if (m_IsUnreloadable)
        return;
    if (m_ImageData != nullptr || m_IsReadable)
    {
        if (IsGfxDevicePresent())
        {
            // Deleted while the flags still tell which textures exist; the flags are cleared
            // straight afterwards.
            if (m_Uploaded)
                GetGfxDevice().DeleteTexture(m_TexID);
            if (m_UnscaledUploaded)
                GetGfxDevice().DeleteTexture(m_UnscaledTexID);
        }
        m_Uploaded = m_UnscaledUploaded = false;
        if (m_ImageData != nullptr)
            UploadTexture(true);
        return;
    }
    // Reading the object again through Transfer overwrites m_TextureSettings, so a copy is put
    // back afterwards and sent to the device.
    const GLTextureSettings settings = m_TextureSettings;
    if (PersistentManager* manager = GetPersistentManager())
        manager->ReloadFromDisk(this);
    m_TextureSettings = settings;
    ApplySettings();
}

bool Texture2D::CheckReadable() const
{
    // The presence of pixels decides, not the flag: after SetIsReadable(false) the calls keep
    // working until an upload frees the block.
    if (m_ImageData != nullptr)
        return true;
    if (m_IsReadable)
        ErrorString(FormatString("Texture '%s' has no data", GetName()));
    else
        ErrorString(FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. Mark the texture readable when the data is built.",
                                 GetName()));
    return false;
}

ColorRGBAf Texture2D::GetPixel(int frame, int x, int y) const
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    // Every failure gives white, so a caller cannot tell it from a white texel by the result.
    if (!CheckReadable())
        return white;
    if (frame < 0 || frame >= m_ImageCount)
    {
        ErrorString(FormatString("GetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return white;
    }
    uint8_t rgba[4];
    // Reads level 0. Coordinates outside the image are passed on together with the wrap mode.
    GetImagePixel(LevelData(frame, 0), m_Width, m_Height, m_TextureFormat, m_TextureSettings.m_WrapMode, x, y, rgba);
    // Bytes 0 to 255 become 0 to 1, so 51 gives 0.2.
    return ColorRGBAf(rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, rgba[3] / 255.0f);
}

void Texture2D::SetPixel(int frame, int x, int y, const ColorRGBAf& color)
{
    if (!CheckReadable())
        return;
    if (frame < 0 || frame >= m_ImageCount)
    {
        ErrorString(FormatString("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return;
    }
    ImageReference image;
    // Pixels and frame have been checked above, so a compressed format is the expected reason for
    // a failure here.
    if (!GetImageReference(&image, frame, 0))
    {
        if (IsCompressedTextureFormat(m_TextureFormat))
            ErrorString("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8");
        else
            ErrorString("Unable to retrieve image reference");
        return;
    }
    // Changes level 0 in memory. The device and the smaller levels follow when Apply is called
    // with updateMipmaps.
    SetImagePixel(image, x, y, m_TextureSettings.m_WrapMode, color);
}

bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int frame) const
{
    // An empty block succeeds before any other check, even when the texture has no pixels.
    if (width == 0 || height == 0)
        return true;
    if (!CheckReadable())
        return false;
    // Held to the shorter of the device's chain and the stored one, so LevelData stays inside the
    // block.
    if (mipLevel < 0 || mipLevel >= std::min(CountMipmaps(), LevelCount()))
    {
        ErrorString("Invalid mip level");
        return false;
    }
    // Not among the pixel calls' own checks, kept as GetPixel's: another frame would be read
    // from outside the image block.
    if (frame < 0 || frame >= m_ImageCount)
    {
        ErrorString(FormatString("GetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return false;
    }
    // The position and block size count in texels of the chosen level: level 2 of a 256x128
    // texture is 64x32.
    const int w = std::max(1, m_Width >> mipLevel), h = std::max(1, m_Height >> mipLevel);
    return GetImagePixelBlock(LevelData(frame, mipLevel), w, h, m_TextureFormat, x, y, width, height, colors);
}

bool Texture2D::SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mipLevel, int frame)
{
    if (width == 0 || height == 0)
        return true;
    if (!CheckReadable())
        return false;
    if (mipLevel < 0 || mipLevel >= std::min(CountMipmaps(), LevelCount()))
    {
        ErrorString("Invalid mip level");
        return false;
    }
    // As in GetPixels: another frame would be written outside the image block.
    if (frame < 0 || frame >= m_ImageCount)
    {
        ErrorString(FormatString("SetPixels called on an undefined image (valid values are 0 - %d", m_ImageCount - 1));
        return false;
    }
    const int w = std::max(1, m_Width >> mipLevel), h = std::max(1, m_Height >> mipLevel);
    // Writes to the given level alone. Rebuilding the mip maps later overwrites any level above 0.
    return SetImagePixelBlock(LevelData(frame, mipLevel), w, h, m_TextureFormat, x, y, width, height, colorCount, colors);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // The flags must be set before the update, because UploadTexture looks at m_IsReadable to
    // decide whether to free the pixels.
    if (makeNoLongerReadable)
    {
        m_IsReadable = false;
        m_IsUnreloadable = true;
    }
    // Compressed textures take the other path even when a rebuild is requested, as RebuildMipMap
    // would log an error for them.
    if (updateMipmaps && !IsCompressedTextureFormat(m_TextureFormat))
        UpdateImageData();
    else
        UpdateImageDataDontTouchMipmap();
}

void Texture2D::RegisterClass()
{
    // The base class is registered first because the entry below names it as parent; the check
    // avoids registering it twice.
    if (Object::GetClassInfo(ClassID(Texture)) == nullptr)
        Texture::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Texture), "Texture2D", sizeof(Texture2D), &ProduceObject<Texture2D>, false);
}
