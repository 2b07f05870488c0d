#pragma once
// Cubemap: six square faces stored like a six-image Texture2D (each face with its mip chain,
// in the device's face order, m_CompleteImageSize bytes each), uploaded as one cube texture.
// Cube maps come from asset files and from the engine's default textures. Main thread only.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"

#include <vector>

class Cubemap : public Texture2D
{
public:
    static constexpr int kClassID = ClassID(Cubemap);
    static constexpr int kFaceCount = 6;

    Cubemap(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }

    // The Texture2D form, then "m_SourceTextures" (six references to 2D textures), aligned to 4.
    DECLARE_OBJECT_SERIALIZE()

    int GetDimension() const override { return kTexDimCUBE; }

    // Width and height powers of two and equal (errors otherwise, false); then six images of
    // width x width. The image count argument is ignored.
    bool InitTexture(int width, int height, int format, int flags = kMipmapMask, int imageCount = kFaceCount) override;
    // Nothing without cube-map support on the device. Uploads the six faces, then forces the
    // wrap mode to clamp and applies the sampler settings; an unreadable texture then drops its
    // pixels. A non-square GPU size or an image count other than 6 is logged and uploaded anyway.
    bool UploadTexture(bool dontUseSubImage) override;
    // Each face's mip chain from its first level (uncompressed formats, six faces only).
    void RebuildMipMap() override;

    const std::vector<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

    static void RegisterClass();

protected:
    int GetStoredDimension() const override { return kTexDimCUBE; }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
