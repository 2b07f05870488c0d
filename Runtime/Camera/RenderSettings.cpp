/*
 * Keeps a level's fog, ambient, skybox, halo and flare values and copies them into global shader
 * and device state. The setters only store; a changed value reaches the shaders or the device when
 * ApplyFog, ApplyAmbient or ApplyHaloTexture next runs. AfterLoad runs the fog and halo steps
 * itself but leaves the ambient colour to its callers. Colours are stored as entered and converted
 * to the active colour space on the way out. The property ids in the unnamed namespace are shared
 * by the load path and the halo path, so each must be looked up before a texture is bound to it.
 */
#include "Runtime/Camera/RenderSettings.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/ProcessHooks.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "External/quelvar/Library/ShaderState.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kFogMetaFlags = 0x800;

// kNoProperty marks an id that has not been looked up yet; LookUpRenderSettingsProperties tests
// for it.
int s_LightTextureB0 = Quelvar::PropertyName::kNoProperty;
int s_HaloFalloff = Quelvar::PropertyName::kNoProperty;

// Can be called any number of times: an id that is already set is left alone. Class
// initialisation, AfterLoad and ApplyHaloTexture all call it, so none depends on another having
// run first.
void LookUpRenderSettingsProperties()
{
    if (s_LightTextureB0 == Quelvar::PropertyName::kNoProperty)
        s_LightTextureB0 = Quelvar::PropertyName::Init("_LightTextureB0");
    if (s_HaloFalloff == Quelvar::PropertyName::kNoProperty)
        s_HaloFalloff = Quelvar::PropertyName::Init("_HaloFalloff");
}

// Returns -1 for a name with no built-in vector; SetAllLanes and the colour step of ApplyFog check
// for that before writing.
int FogVectorIndex(const char* name)
{
    int index = -1;
    Quelvar::PropertyName::Init(name); // builds the built-in tables on first use
    return FindBuiltinVectorParam(name, index) ? index : -1;
}

// Writes one scalar to all four components, so a shader can read it from whichever it likes. A
// negative index writes nothing.
void SetAllLanes(BuiltinShaderParamValues& values, int index, float value)
{
    if (index >= 0)
        values.SetVectorParam(index, value, value, value, value);
}

// Converts red, green and blue only when the active colour space is 1; alpha passes through
// unchanged in either case.
ColorRGBAf InActiveColorSpace(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != 1)
        return color;
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}
} // namespace

// These defaults are repeated in Reset, so a change to one has to be made in both.
RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
    , m_Fog(false)
    , m_FogColor(0.5f, 0.5f, 0.5f, 1.0f)
    , m_FogMode(3)
    , m_FogDensity(0.01f)
    , m_LinearFogStart(0.0f)
    , m_LinearFogEnd(300.0f)
    , m_AmbientLight(0.2f, 0.2f, 0.2f, 1.0f)
    , m_HaloStrength(kDefaultHaloStrength)
    , m_FlareStrength(1.0f)
{
}

void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = 3;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = kDefaultHaloStrength;
    m_FlareStrength = 1.0f;
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    // The setters do not clamp, so a density of 3 set at run time stays 3 until this brings it to
    // 1.
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
}

// One body serves both reading and writing, so the order of the calls is the stored layout; moving
// a line changes the format.
template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", kFogMetaFlags);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kFogMetaFlags);
    transfer.Transfer(m_FogMode, "m_FogMode", kFogMetaFlags);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kFogMetaFlags);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kFogMetaFlags);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kFogMetaFlags);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kFogMetaFlags);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kFogMetaFlags);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}

IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)

void RenderSettings::AfterLoad(AfterLoadMode mode)
{
    LevelGameManager::AfterLoad(mode);
    // Must come before the binding below, which needs the id. Without an attenuation texture the
    // global property keeps its previous value.
    LookUpRenderSettingsProperties();
    if (Texture2D* attenuation = GetAttenuationTexture())
        SetGlobalTextureProperty(attenuation, s_LightTextureB0);
    ApplyFog();
    ApplyHaloTexture();
    if (IsGfxDevicePresent())
        GetGfxDevice().DisableLights(0);
    if ((mode & 1) == 0)
        UpdateAllLightHalosAndFlares();
}

Mirel::Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial.Get();
}

void RenderSettings::SetSkyboxMaterial(Mirel::Material* material)
{
    m_SkyboxMaterial = PPtr<Mirel::Material>(material);
}

Texture2D* RenderSettings::GetHaloTexture() const
{
    return m_HaloTexture.Get();
}

void RenderSettings::SetHaloTexture(Texture2D* texture)
{
    m_HaloTexture = PPtr<Texture2D>(texture);
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return m_SpotCookie.Get();
}

void RenderSettings::SetSpotCookie(Texture2D* texture)
{
    m_SpotCookie = PPtr<Texture2D>(texture);
}

void RenderSettings::ApplyFog() const
{
    // Switching fog off overrides the stored mode without losing it. The global mode is set before
    // the device check, so it is kept up to date even with no device.
    const int mode = m_Fog ? m_FogMode : 0;
    Quelvar::SetGlobalFogMode(mode);
    if (!IsGfxDevicePresent())
        return;
    // Looked up once, on the first call that has a device, and kept for the life of the process.
    static const int kFogStart = FogVectorIndex("mirel_FogStart");
    static const int kFogEnd = FogVectorIndex("mirel_FogEnd");
    static const int kFogDensity = FogVectorIndex("mirel_FogDensity");
    static const int kFogColor = FogVectorIndex("mirel_FogColor");
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // The tests use the effective mode, so a stored mode of 0 gives the same values as fog
    // switched off. Those push the range far away and set the density to zero: with the usual
    // linear formula (end - d) / (end - start), a distance of 100 gives 19900 / 10000 = 1.99,
    // above 1 and so unfogged.
    SetAllLanes(values, kFogStart, mode != 0 ? m_LinearFogStart : 10000.0f);
    SetAllLanes(values, kFogEnd, mode != 0 ? m_LinearFogEnd : 20000.0f);
    SetAllLanes(values, kFogDensity, mode != 0 ? m_FogDensity : 0.0f);
    if (kFogColor >= 0)
    {
        // Written with fog off as well. It needs its own call because its four components differ.
        const ColorRGBAf color = InActiveColorSpace(m_FogColor);
        values.SetVectorParam(kFogColor, color.r, color.g, color.b, color.a);
    }
}

ColorRGBAf RenderSettings::GetAmbientInActiveColorSpace() const
{
    return InActiveColorSpace(m_AmbientLight);
}

// Halves alpha along with the colour: without conversion, the default 0.2, 0.2, 0.2, 1 is sent as
// 0.1, 0.1, 0.1, 0.5. Unlike ApplyFog it goes straight to the device, so one has to be present.
void RenderSettings::ApplyAmbient() const
{
    const ColorRGBAf ambient = GetAmbientInActiveColorSpace();
    const float half[4] = { ambient.r * 0.5f, ambient.g * 0.5f, ambient.b * 0.5f, ambient.a * 0.5f };
    GetGfxDevice().SetAmbient(half);
}

void RenderSettings::ApplyHaloTexture() const
{
    LookUpRenderSettingsProperties();
    Texture2D* texture = m_HaloTexture.Get();
    // A reference that yields no texture falls back to the built-in falloff; if that is null too,
    // the global property is left as it was.
    if (texture == nullptr)
        texture = GetHaloFalloffTexture();
    if (texture != nullptr)
        SetGlobalTextureProperty(texture, s_HaloFalloff);
}

// Uses the squared exponential curve whatever m_FogMode says, and ignores the linear range. With
// density 0.01 and distance 100 the exponent is -(10000 × 0.0001) = -1, giving about 0.63;
// distance 0 gives 0.
float RenderSettings::FogDensityAt(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    return 1.0f - std::exp(-(distance * distance) * (m_FogDensity * m_FogDensity));
}

void RenderSettings::InitializeClass()
{
    RegisterFieldRename("RenderSettings", "m_Ambient", "m_AmbientLight");
    LookUpRenderSettingsProperties();
    CreateLightManager();
}

void RenderSettings::PostInitializeClass()
{
    InitializeBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    DestroyLightManager();
}

void RenderSettings::RegisterClass()
{
    // The base class has to be known before a class that names it as its base; the check keeps it
    // from being registered twice.
    if (Object::GetClassInfo(ClassID(LevelGameManager)) == nullptr)
        LevelGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(LevelGameManager), "RenderSettings", sizeof(RenderSettings), &ProduceObject<RenderSettings>, false);
}

RenderSettings* GetRenderSettingsPtr()
{
    Object* manager = FindGameManager(kRenderSettingsSlot);
    return manager != nullptr && manager->IsDerivedFrom(ClassID(RenderSettings)) ? static_cast<RenderSettings*>(manager) : nullptr;
}

void UpdateAllLightHalosAndFlares()
{
    // The lights are collected into a temporary list of plain pointers first, so no light may be
    // destroyed while the loop runs.
    dynamic_array<Object*> lights(kMemDefaultTemp);
    Object::FindAllDerivedObjects(ClassID(Light), &lights, false);
    for (Object* object : lights)
    {
        Light& light = static_cast<Light&>(*object);
        light.UpdateHalo();
        light.UpdateFlare();
    }
}
