#pragma once
// Texture: the abstract base of every texture kind (2D textures, cube maps, volume textures,
// render textures). It owns the texture ID that names the texture on the graphics device from
// construction to destruction, the sampler settings (GLTextureSettings), the uv scale and texel
// size the shader texture environments read, and the list of environments that currently bind
// the texture. The process-wide knobs (anisotropic filtering mode, master texture limit, the
// re-upload of every texture) are static members. Main thread only.
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/TextureSettings.h"

class ImageReference;

class Texture : public NamedObject, public Quelvar::TexEnvTexture
{
public:
    static constexpr int kClassID = ClassID(Texture);

    // Takes a texture ID from the process-wide counter (no device is needed for that).
    Texture(MemLabelId label, ObjectCreationMode mode);
    // Frees the texture ID, then unlinks every environment still bound to the texture.
    ~Texture() override;

    int GetClassID() const override { return kClassID; }
    // Lightmap format and colour space back to 0 (subclasses also reset the sampler settings).
    void Reset() override;
    // Filter mode into 0..2, wrap mode into 0..1.
    void CheckConsistency() override;

    // The NamedObject fields; the texture kinds transfer their sampler settings themselves.
    DECLARE_OBJECT_SERIALIZE()

    // Texture operations, in slot order.
    // 2 for 2D, 3 for volume, 4 for cube (the shader language's dimension codes).
    virtual int GetDimension() const = 0;
    // Copies the pixels of one frame into image; false when there are no readable pixels.
    virtual bool ExtractImage(ImageReference* image, int frame = 0) const = 0;
    // The ID to bind for sampling without the scaled copy of a non-power-of-two texture.
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    // The size of the GPU texture; the data size unless a subclass rounds it.
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    // True when every texel the device samples has alpha 1 (known from the uploaded pixels or
    // the format); draws that blend by source alpha may then skip blending. False when unknown.
    virtual bool IsOpaque() const { return false; }
    // GLTextureSettings::Apply for m_TexID (skipped while no device exists), then the mip bias
    // to every bound environment.
    virtual void ApplySettings();
    // GLTextureSettings::Apply of the settings for a GPU texture of this one (the device must
    // exist), except that a 2D texture of one texel samples with point filtering and no mip
    // levels: every filter gives that texel, and point sampling spares the rasteriser the level
    // and weight arithmetic of each pixel.
    void ApplySettingsToDevice(TextureID texture) const;
    // Re-creates the GPU texture (after a lost device or a new master texture limit).
    virtual void ReloadToGfxDevice() = 0;

    // Setters behind the script properties: an unchanged value does nothing, a new one is
    // stored and applied. Out-of-range values are stored as given (CheckConsistency clamps).
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetAnisoLevel(int level);
    void SetMipMapBias(float bias);
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    // Direct access for code that changes several values and applies once.
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }

    // Stores the authored colour space and re-applies when it changed.
    void SetStoredColorSpace(int colorSpace);
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The colour space the device receives: the stored one while the player renders in linear
    // space, else 0.
    int GetActiveTextureColorSpace() const;
    int GetLightmapFormat() const { return m_LightmapFormat; }
    void SetLightmapFormat(int format) { m_LightmapFormat = format; }

    TextureID GetTextureID() const { return m_TexID; }
    float GetUVScaleX() const { return uvScaleX; }
    float GetUVScaleY() const { return uvScaleY; }
    float GetTexelSizeX() const { return texelSizeX; }
    float GetTexelSizeY() const { return texelSizeY; }

    // The bound environments take the current mip bias / uv scale.
    void NotifyMipBiasChanged();
    void NotifyUVScaleChanged();

    // Makes texelSizeY positive (true) or negative (false), for textures that hold a picture
    // upside down; nothing when the device samples with OpenGL texture coordinates (or there is
    // no device).
    static void SetTexelSizeYFlipped(Texture& texture, bool positive);

    // Process-wide knobs (TextureSettings.cpp).
    enum AnisotropicFiltering { kAnisoDisable = 0, kAnisoPerTexture = 1, kAnisoForceEnable = 2 };
    enum { kForcedMinAniso = 9, kMaxAniso = 16 };
    // Mode 0 limits 1..1, 1 limits 1..16, 2 limits 9..16; a change re-applies every texture's
    // settings. The same mode again does nothing.
    static void SetAnisotropicFiltering(int mode);
    static int GetAnisotropicFiltering();
    // The number of top mip levels uploads skip. A change with reupload set uploads every texture
    // again.
    static void SetMasterTextureLimit(int limit, bool reupload);
    static int GetMasterTextureLimit();
    // Every texture object (by instance ID, loaded when needed) re-creates its GPU texture.
    static void ReuploadAllTextures();

    static void RegisterClass();

    // What the texture environments read.
    TextureID GetShaderTextureID() const override { return m_TexID; }
    int GetShaderDimension() const override { return GetDimension(); }
    float GetShaderMipBias() const override { return m_TextureSettings.m_MipBias; }
    int GetShaderWidth() const override { return GetGLWidth(); }
    int GetShaderHeight() const override { return GetGLHeight(); }

protected:
    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    int m_LightmapFormat = 0;
    int m_ColorSpace = 0;
};

// The object when its class derives from Texture, else null.
Texture* CastToTexture(Object* object);
