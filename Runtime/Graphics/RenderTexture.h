#pragma once
// RenderTexture: a texture the graphics device renders into. It owns a colour surface and a
// depth surface on the device, created lazily (first SetActive, GrabPixels or an explicit
// Create) and destroyed by Release; one render texture at a time is active, and the device keeps
// that pointer. Every render texture is in one process-wide list, so that a lost device or a level
// load can release all of them. Main thread only.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"

#include <cstdint>

class RenderTexture : public Texture
{
public:
    static constexpr int kClassID = ClassID(RenderTexture);

    // Depth-buffer kinds ("m_DepthFormat").
    enum { kDepthFormatNone = 0, kDepthFormat16 = 1, kDepthFormat24 = 2 };
    // Flags of SetActive / SetActiveSurfaces.
    enum { kFlagDontSetViewport = 1 << 0 };

    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    // Releases the surfaces, leaves the list and frees the secondary texture ID.
    ~RenderTexture() override;

    int GetClassID() const override { return kClassID; }
    // The texture part and the sampler settings back to their defaults.
    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()
    // Sizes below 1 become 1, a depth format drops mip maps, a cube takes its height from its
    // width; a size that is not a power of two, or a depth format, clamps; joins the list.
    void AfterLoad(AfterLoadMode mode) override;
    size_t GetRuntimeMemorySize() const override;

    int GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    // A depth format (or a depth surface bound for sampling) has no anisotropy; the settings go
    // to the colour texture and, when used, to the secondary one.
    void ApplySettings() override;
    void ReloadToGfxDevice() override {}

    // Whether the device renders into textures at all.
    static bool IsEnabled();

    // Each setter is refused while a surface exists (logged; the value stays).
    void SetWidth(int width);
    void SetHeight(int height);
    // 7 becomes the device's default format; a depth format also turns anisotropy off.
    void SetColorFormat(int format);
    void SetDepthFormat(int depthFormat);
    // 2 plain, 3 volume, 4 cube; the current value is accepted at any time.
    void SetDimension(int dimension);
    // sRGB storage only when asked, the player renders in linear space and the format is not the
    // device's HDR default.
    void SetSRGB(bool srgb);
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
    void SetMipMap(bool mipMap) { m_MipMap = mipMap; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    RenderTextureFormat GetColorFormat() const { return static_cast<RenderTextureFormat>(m_ColorFormat); }
    int GetDepthFormat() const { return m_DepthFormat; }
    bool GetSRGB() const { return m_SRGB; }

    // Surface options: colour flag 16, depth flag 32; discardable surfaces.
    void SetColorSurfaceOption(bool on) { m_ColorSurfaceOption = on; }
    void SetDepthSurfaceOption(bool on) { m_DepthSurfaceOption = on; }
    bool GetDepthSurfaceOption() const { return m_DepthSurfaceOption; }
    void SetDiscardContentsFlag(bool on) { m_DiscardContents = on; }
    bool GetDiscardContentsFlag() const { return m_DiscardContents; }

    // Creates the surfaces (releasing old ones first); false with a logged reason when the
    // device cannot. A size the device refuses is halved (each side at least 4) until it fits.
    bool Create();
    // Destroys the surfaces; the texture can be created again. Releasing the active render
    // texture logs that and makes the screen the target in the device's record.
    void Release();
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    RenderSurfaceHandle GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceHandle GetDepthSurface() const { return m_DepthSurface; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }
    bool UsesSecondaryTextureID() const { return m_UsesSecondaryTexID; }

    // Makes the texture (null: the screen) the render target, creating it first when needed; a
    // texture that cannot be created counts as the screen. False when nothing changed.
    static bool SetActive(RenderTexture* texture, int face = 0, uint32_t flags = 0);
    static bool SetActiveSurfaces(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, RenderTexture* texture,
                                  int width, int height, int face, uint32_t flags);
    static RenderTexture* GetActive();
    // The screen becomes the target, then every render texture releases its surfaces (a lost
    // device, a level load).
    static void ReleaseAll();

    // Copies a rectangle of the current target into the texture, clipped to both.
    void GrabPixels(int x, int y, int width, int height);
    // The device may drop the surfaces' contents.
    void DiscardContents();
    // sRGB writes while the player renders in linear space and the texture (or the screen) is sRGB.
    static void ApplySRGBWrite(RenderTexture* texture);

    static void RegisterClass();
    // The number of render textures in the process-wide list (tests, statistics).
    static int GetLiveCount();

private:
    void ReleaseSurfaces();
    void UpdateTexelSize();
    // Whether the setter may change the texture; logs message when it may not.
    bool CanChange(const char* message) const;

    int m_Width = 256;
    int m_Height = 256;
    int m_VolumeDepth = 1;
    int m_ColorFormat = kRTFormatARGB32;
    int m_DepthFormat = kDepthFormat24;
    int m_Dimension = kTexDim2D;
    bool m_MipMap = false;
    bool m_SRGB = false;
    bool m_ColorSurfaceOption = false;
    bool m_DiscardContents = false;
    bool m_DepthSurfaceOption = false;
    bool m_UsesSecondaryTexID = false;
    bool m_Listed = false;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceHandle m_ColorSurface = nullptr;
    RenderSurfaceHandle m_DepthSurface = nullptr;
    int64_t m_CountedBytes = 0; // what Create added to the device's render-texture bytes
};

// Binds the texture (null: none) to a property of the global property sheet, with that
// property's texture matrix reset (a render texture drawn in one pass and read in the next).
void SetGlobalTextureProperty(Texture* texture, int propertyID);

// Bytes per pixel of a render-texture format's colour surface (0 for the depth formats the
// device keeps natively).
int GetRenderTextureColorBytesPerPixel(int format);
// The device memory estimate of a render texture's surfaces.
int64_t GetRenderTextureMemorySize(int width, int height, int volumeDepth, int format, int depthFormat, int dimension, bool mipMap);
