#pragma once
// The texture the blit of a reduced-resolution frame reads: it owns no pixels; the blit lends it
// the render target's GPU texture and size before each use, so that the engine's copy material
// can draw the target over the screen. Made once, on the first blit, and kept for the life of the
// process (hidden, never saved). Main thread only.
#include "Runtime/Graphics/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
    // A run-time object (new instance ID, reset and woken as created from code, hide flags 13)
    // on the label.
    static LowerResBlitTexture* Create(MemLabelId label);

    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode);
    // Gives back the texture ID the object took, not the lent one.
    ~LowerResBlitTexture() override;

    // The GPU texture and its size in pixels; the texel size follows.
    void Lend(TextureID texture, int width, int height);

    int GetDimension() const override { return 2; }
    // Nothing to extract: the image is left as it is.
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    // The lent texture's settings and contents are its owner's: nothing changes on the GPU.
    void ApplySettings() override {}
    void ReloadToGfxDevice() override {}

private:
    TextureID m_OwnTextureID;
    int m_Width = 0;
    int m_Height = 0;
};
