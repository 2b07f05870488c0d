/*
 * Implements what the texture kinds share: the life of the texture ID, and the path by which a
 * changed setting reaches the device and the bound environments. A setter stores its new value and
 * calls the virtual ApplySettings, which applies the settings to the device when there is one and
 * then passes the mip bias to each environment in texEnvUsers. Code that changes the settings
 * through GetSettings has to call ApplySettings itself.
 */
#include "Runtime/Graphics/Texture.h"

#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <cmath>

Texture::Texture(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
    m_TexID = IsGfxDevicePresent() ? GetGfxDeviceForTextureIDs().CreateTextureID() : CreateTextureIDWithoutDevice();
}

Texture::~Texture()
{
    if (IsGfxDevicePresent())
        GetGfxDeviceForTextureIDs().FreeTextureID(m_TexID);
    // Each environment leaves the list; it keeps its texture ID but no longer points here.
    texEnvUsers.clear();
}

void Texture::Reset()
{
    NamedObject::Reset();
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::CheckConsistency()
{
    NamedObject::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

template<class TransferFunction>
void Texture::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Texture)

void Texture::ApplySettings()
{
    // Only this step needs a device; the environments take the mip bias either way.
    if (IsGfxDevicePresent())
        ApplySettingsToDevice(m_TexID);
    NotifyMipBiasChanged();
}

void Texture::ApplySettingsToDevice(TextureID texture) const
{
    const TextureDimension dimension = static_cast<TextureDimension>(GetDimension());
    if (dimension == kTexDim2D && GetGLWidth() == 1 && GetGLHeight() == 1)
    {
        // Works on a copy, so the stored filter mode stays as it was set and GetFilterMode still
        // reports it.
        GLTextureSettings point = m_TextureSettings;
        point.m_FilterMode = kTexFilterNearest;
        point.Apply(texture, dimension, false, GetActiveTextureColorSpace());
        return;
    }
    m_TextureSettings.Apply(texture, dimension, HasMipMap(), GetActiveTextureColorSpace());
}

void Texture::SetFilterMode(int mode)
{
    if (mode == m_TextureSettings.m_FilterMode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (mode == m_TextureSettings.m_WrapMode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (level == m_TextureSettings.m_Aniso)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (bias == m_TextureSettings.m_MipBias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int colorSpace)
{
    if (colorSpace == m_ColorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

int Texture::GetActiveTextureColorSpace() const
{
    // A stored value of 1 reaches the device as 1 while the active colour space is 1, and as 0
    // otherwise.
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::NotifyMipBiasChanged()
{
    for (Quelvar::TexEnvLink& user : texEnvUsers)
        user.owner->SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture::NotifyUVScaleChanged()
{
    for (Quelvar::TexEnvLink& user : texEnvUsers)
        user.owner->SetUVScale(uvScaleX, uvScaleY);
}

void Texture::SetTexelSizeYFlipped(Texture& texture, bool positive)
{
    if (!IsGfxDevicePresent() || GetGfxDevice().UsesOpenGLTextureCoords())
        return;
    // Taking the absolute value first makes repeated calls agree: 0.25 made negative twice stays
    // -0.25 and does not flip back.
    texture.texelSizeY = positive ? std::fabs(texture.texelSizeY) : -std::fabs(texture.texelSizeY);
}

void Texture::RegisterClass()
{
    // The base class goes first because the registration below names it as the parent; the check
    // keeps it from being registered twice.
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    // A device whose context was lost uploads every texture again through this.
    SetReuploadAllTexturesCallback(&Texture::ReuploadAllTextures);
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "Texture", sizeof(Texture), &ProduceNothing, true);
}

Texture* CastToTexture(Object* object)
{
    // static_cast checks nothing at run time, so the null and class tests must come before it.
    return object != nullptr && object->IsDerivedFrom(ClassID(Texture)) ? static_cast<Texture*>(object) : nullptr;
}
