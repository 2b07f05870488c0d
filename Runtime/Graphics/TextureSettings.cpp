/*
 * Passes each texture's filter, wrap and anisotropy to the graphics device and holds the
 * process-wide values that influence them. Changing the anisotropic mode sets the two limits and
 * then applies the settings of the existing textures again, since GetEffectiveAniso reads the
 * limits only at that moment. SetAnisoLimits alone therefore changes nothing on the device until
 * the next Apply. The master texture limit is merely stored here, and a change can start a reload
 * of the textures.
 */
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TextureSettingsTestHooks.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>

namespace
{
    const char kTextureSettingsSource[] = "Runtime/Graphics/TextureSettings";

    int g_AnisoMode = Texture::kAnisoPerTexture;
    int gUserMinAniso = 1;
    int gUserMaxAniso = 16;
    int g_MasterTextureLimit = 0;

    void ApplyAllTextureSettings()
    {
        dynamic_array<Object*> textures(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(Texture), &textures, false);
        for (Object* texture : textures)
            static_cast<Texture*>(texture)->ApplySettings();
    }
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int GLTextureSettings::GetEffectiveAniso() const
{
    // This comes before the limits, so a forced minimum does not reach point-filtered textures or
    // those with m_Aniso 0.
    if (m_FilterMode == kTexFilterNearest || m_Aniso == 0)
        return 1;
    // std::clamp needs its lower bound not above the upper one, and SetAnisoLimits accepts such a
    // pair. With limits 4 and 2 the upper bound becomes 4 and the result is 4; with 1 and 16, an
    // m_Aniso of 20 gives 16.
    return std::clamp(m_Aniso, gUserMinAniso, std::max(gUserMinAniso, gUserMaxAniso));
}

void GLTextureSettings::Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, int) const
{
    // The setters store what they are given; the device only ever sees modes it knows.
    const int filter = std::clamp(m_FilterMode, 0, 2), wrap = std::clamp(m_WrapMode, 0, 1);
    GetGfxDevice().SetTextureParams(texture, dimension, static_cast<TextureFilterMode>(filter), static_cast<TextureWrapMode>(wrap),
                                    GetEffectiveAniso(), hasMipMap);
}

void TextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (minimum < 1)
        LogMessage("gUserMinAniso < 1", 0, kTextureSettingsSource, 0, kLogModeError, 0, 0);
    if (maximum > 16)
        LogMessage("gUserMaxAniso > 16", 0, kTextureSettingsSource, 0, kLogModeError, 0, 0);
}

void TextureSettings::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}

void Texture::SetAnisotropicFiltering(int mode)
{
    // Setting the current mode again does not restore its limits if SetAnisoLimits has changed
    // them since.
    if (mode == g_AnisoMode)
        return;
    g_AnisoMode = mode;
    switch (mode)
    {
    case kAnisoDisable: TextureSettings::SetAnisoLimits(1, 1); break;
    case kAnisoForceEnable: TextureSettings::SetAnisoLimits(kForcedMinAniso, kMaxAniso); break;
    // An unknown mode is stored as given but gets the per-texture limits.
    default: TextureSettings::SetAnisoLimits(1, kMaxAniso); break;
    }
    ApplyAllTextureSettings();
}

int Texture::GetAnisotropicFiltering()
{
    return g_AnisoMode;
}

void Texture::SetMasterTextureLimit(int limit, bool reupload)
{
    if (limit == g_MasterTextureLimit)
        return;
    // Stored before the reload, so that code run by it already reads the new limit.
    g_MasterTextureLimit = limit;
    if (reupload)
        ReuploadAllTextures();
}

int Texture::GetMasterTextureLimit()
{
    return g_MasterTextureLimit;
}

void Texture::ReuploadAllTextures()
{
    // Collects IDs instead of pointers: each texture is looked up again just before its reload, so
    // one that went away in the meantime is not reached through a stale pointer. Sorting makes the
    // order depend on the IDs alone.
    dynamic_array<int32_t> ids(kMemDynamicArray);
    {
        dynamic_array<Object*> textures(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(Texture), &textures, false);
        for (Object* texture : textures)
            ids.push_back(texture->GetInstanceID());
    }
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids)
    {
        if (Texture* texture = CastToTexture(InstanceIDToObject(id))) // loaded when not in memory
            texture->ReloadToGfxDevice();
    }
}

// Resets the variables only; settings already sent to the device stay until they are applied
// again.
void ResetTextureSettingsForTests()
{
    g_AnisoMode = Texture::kAnisoPerTexture;
    gUserMinAniso = 1;
    gUserMaxAniso = 16;
    g_MasterTextureLimit = 0;
}
