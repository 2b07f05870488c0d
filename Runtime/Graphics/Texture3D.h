#pragma once
// Texture3D: a volume texture (width x height x depth pixels per level; level 0 slice 0 row 0
// first, each further level halving all three sizes, minimum 1). It is not a loadable class:
// only engine code creates volumes (the default textures), through CreateTexture3DFromCode.
// Main thread only.
#include "Runtime/Graphics/Texture.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"

#include <cstdint>

class Texture3D : public Texture
{
public:
    static constexpr int kClassID = 117;
    static constexpr int kMaxSize = 1024;

    Texture3D(MemLabelId label, ObjectCreationMode mode);
    // Frees the pixels and deletes the GPU texture when it was uploaded.
    ~Texture3D() override;

    int GetClassID() const override { return kClassID; }
    void Reset() override;
    // Uploads (without mip rebuild) unless created from code or copied without pixels.
    void AfterLoad(AfterLoadMode mode) override;

    // "m_Width", "m_Height", "m_Depth", "m_Format", "m_MipMap", aligned to 4, "m_DataSize",
    // "m_TextureSettings", "image data" (byte count, bytes).
    DECLARE_OBJECT_SERIALIZE()

    int GetDimension() const override { return kTexDim3D; }
    // Slice 0 of level 0, scaled with filtering into the image; false without pixels.
    bool ExtractImage(ImageReference* image, int frame = 0) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    // Volumes are made by code and uploaded by it again: nothing.
    void ReloadToGfxDevice() override {}

    // All three sizes powers of two within 1..1024, an uncompressed format (0..9): else an error
    // and false. Allocates the whole mip chain (contents undefined), dropping the old pixels and
    // GPU texture.
    bool InitTexture(int width, int height, int depth, int format, bool mipMap);
    // Optionally rebuilds the mip chain, then uploads (nothing without volume-texture support).
    void UploadTexture(bool rebuildMipMaps);
    // The mip chain from level 0 (uncompressed formats).
    void RebuildMipMap();

    int GetDepth() const { return m_Depth; }
    int GetTextureFormat() const { return static_cast<int>(m_Format); }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }
    // The whole chain; null without pixels.
    uint8_t* GetImageData() { return m_Data; }
    const uint8_t* GetImageData() const { return m_Data; }

private:
    void DestroyTexture();
    // Bytes of the chain for the stored sizes, format and mip flag; false when it does not fit
    // 32 bits.
    bool ComputeDataSize(uint32_t& out) const;

    int m_Width = 0;
    int m_Height = 0;
    int m_Depth = 0;
    uint32_t m_Format = kTexFormatRGBA32;
    uint8_t* m_Data = nullptr;   // m_DataSize bytes plus one pixel of slack, 32-byte aligned
    uint32_t m_DataSize = 0;
    bool m_MipMap = false;
    bool m_Uploaded = false;
};

// A new volume texture made by engine code: allocated on `label`, given a new instance ID and
// reset. Null when it cannot be allocated.
Texture3D* CreateTexture3DFromCode(MemLabelId label);
