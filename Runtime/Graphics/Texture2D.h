#pragma once
// Texture2D: the 2D texture asset. A block of pixels in one TextureFormat (all images, each with
// its mip chain, level 0 first, rows bottom first), kept in memory while the texture is readable,
// and uploaded to the graphics device. A texture that is not a power of two in size goes up twice:
// stretched to the power-of-two size (m_TexID) and at its own size in the corner of that area,
// edge-padded (unscaledTexID). Main thread, except AfterLoadOnLoadingThread (the upload queue).
#include "Runtime/Graphics/Texture.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"

#include <cstddef>
#include <cstdint>

struct ColorRGBAf;

class Texture2D : public Texture
{
public:
    static constexpr int kClassID = ClassID(Texture2D);

    // InitTexture flags.
    enum
    {
        kMipmapMask = 1 << 0,
        kKeepExistingTextures = 1 << 2, // keep the GPU textures and data when re-initialising
        kUploadModeBit = 1 << 3,        // adds 2 to the upload mode handed to the device
    };
    // Queued uploads above this many bytes run with the queue's mutex held.
    static constexpr int kUploadQueueLockedThreshold = 524288;

    Texture2D(MemLabelId label, ObjectCreationMode mode);
    // Frees the data, deletes the uploaded GPU textures and frees the second texture ID.
    ~Texture2D() override;

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    // Nothing for a created texture without data, or when already uploaded and mode bit 1 is
    // set; otherwise UploadTexture(false).
    void AfterLoad(AfterLoadMode mode) override;
    // On the loading thread: queued for UploadQueuedTextures.
    void AfterLoadOnLoadingThread() override;

    // The Texture part, "m_Width" ... "m_ColorSpace", then "image data" (byte count, bytes).
    DECLARE_OBJECT_SERIALIZE()

    // Texture.
    int GetDimension() const override { return m_TextureDimension; }
    // The scaled form (stretched to the image's size).
    bool ExtractImage(ImageReference* image, int frame = 0) const override { return ExtractImage(image, true, frame); }
    TextureID GetUnscaledTextureID() const override { return m_UnscaledUploaded ? m_UnscaledTexID : m_TexID; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    // Found at each upload: a format without alpha, or every alpha byte of the images 255.
    bool IsOpaque() const override { return m_IsOpaque; }
    int CountMipmaps() const override;
    // Both GPU textures when the unscaled one was uploaded.
    void ApplySettings() override;
    // Nothing once unreloadable; with data (or readable) a fresh upload; otherwise a reload from
    // the texture's file with the sampler settings kept.
    void ReloadToGfxDevice() override;

    // Texture2D operations, in slot order.
    // False when there is nothing to upload; the answer is whether the texture stays readable.
    virtual bool UploadTexture(bool dontUseSubImage);
    // Width and height 0..10000, a valid format and a size that fits 32 bits, else false.
    virtual bool InitTexture(int width, int height, int format, int flags = kMipmapMask, int imageCount = 1);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    // A view of one level of one image; false without data or for compressed formats.
    bool GetImageReference(ImageReference* image, int frame = 0, int mipLevel = 0) const;
    // Copies a frame into image (its own size and format): scaled (filtered) or copied and
    // edge-padded; compressed data is decoded first.
    bool ExtractImage(ImageReference* image, bool scale, int frame) const;
    // Copies the compressed blocks of one level of a frame unchanged into a destination of the
    // same format and destWidth x destHeight: each row of blocks, the rest of the row and every
    // further row zero. False (and "Texture data can not be accessed") without data.
    bool ExtractCompressedImage(uint8_t* destination, int destWidth, int destHeight, int mipLevel, int frame) const;

    ColorRGBAf GetPixel(int frame, int x, int y) const;
    void SetPixel(int frame, int x, int y, const ColorRGBAf& color);
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int frame = 0) const;
    bool SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mipLevel = 0, int frame = 0);
    // makeNoLongerReadable drops the pixels after the upload; mip maps are rebuilt on request
    // (uncompressed formats only).
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);

    // Decodes JPEG or PNG bytes into the texture (JPEG: RGB24, PNG: ARGB32; the size is the
    // file's, the mip flag is kept); bytes that are neither give the 8x8 question-mark
    // placeholder. Then, with markNonReadable, the texture becomes unreadable and unreloadable,
    // and it is updated (mip maps rebuilt when it has them, uploaded). True also for the
    // placeholder. `compress` asks for DXT compression, honoured only on devices with DXT
    // support, which neither OpenGL ES device has.
    bool LoadImage(const uint8_t* bytes, size_t size, bool compress, bool markNonReadable);

    int GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsUnreloadable() const { return m_IsUnreloadable; }
    void SetIsUnreloadable(bool unreloadable) { m_IsUnreloadable = unreloadable; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledUploaded; }
    bool IsPowerOfTwo() const { return m_IsPowerOfTwo; }
    TextureID GetUnscaledTextureIDValue() const { return m_UnscaledTexID; }
    // All images; null once dropped.
    uint8_t* GetImageData() { return m_ImageData; }
    const uint8_t* GetImageData() const { return m_ImageData; }

    static void RegisterClass();

protected:
    // The dimension code a stored texture of this class must carry (a cube map's is 4).
    virtual int GetStoredDimension() const { return kTexDim2D; }
    void FreeImageData();
    uint8_t* LevelData(int frame, int mipLevel) const;

    uint8_t* m_ImageData = nullptr; // m_CompleteImageSize * m_ImageCount bytes (+ one pixel of slack)
    int m_Width = 0;
    int m_Height = 0;
    int m_TextureFormat = kTexFormatARGB32;
    int m_CompleteImageSize = 0;
    int m_ImageCount = 0;
    int m_TextureDimension = 0;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    int m_InitFlags = 0;
    bool m_MipMap = false;
    bool m_Uploaded = false;
    bool m_IsReadable = true;
    bool m_IsOpaque = false; // of the pixels last uploaded

private:
    // The readability check of the pixel calls: logs with the name and fails without data.
    bool CheckReadable() const;
    void DestroyTexture();
    // glWidth, glHeight, the texel size and the power-of-two flag from the stored size.
    void UpdateSizes();
    int LevelCount() const;
    void UploadImage(TextureID texture, const uint8_t* data, int size, int width, int height, int format, bool& uploaded);

    TextureID m_UnscaledTexID = 0;
    bool m_IsPowerOfTwo = true;
    bool m_UnscaledUploaded = false;
    bool m_ReadAllowed = true;
    bool m_IsUnreloadable = false;
};

// A new Texture2D made at run time (by platform code): allocated on `label`, given a new instance
// ID, reset and woken with `mode`. Null when it cannot be allocated.
Texture2D* CreateTexture2DFromCode(AfterLoadMode mode, MemLabelId label);

// Main thread: uploads the textures queued by the loading thread since the last call. Above
// kUploadQueueLockedThreshold bytes in total the queue stays locked until all are uploaded.
void UploadQueuedTextures();
