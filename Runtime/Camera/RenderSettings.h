#pragma once
// RenderSettings (class 104): the per-level manager of manager-table slot 19 with the level's
// fog, ambient light, skybox material and the halo and flare settings. After it loads it pushes
// the fog values, the attenuation texture and the halo falloff into the global shader state,
// switches the device's fixed-function lights off and has every light refresh its halo and
// flare; the render loops take its ambient colour. Its class initialisation enters the old field
// name "m_Ambient" and creates the light manager, its post-initialisation builds the built-in
// textures, its cleanup destroys the light manager. Main thread only.
//
// Stored after the manager part: "m_Fog" (aligned after), "m_FogColor", "m_FogMode",
// "m_FogDensity", "m_LinearFogStart", "m_LinearFogEnd", "m_AmbientLight", "m_SkyboxMaterial"
// (meta flag 0x800 on these eight), "m_HaloStrength", "m_FlareStrength", "m_HaloTexture",
// "m_SpotCookie".
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Texture2D;
namespace Mirel
{
class Material;
}

class RenderSettings : public LevelGameManager
{
public:
    static constexpr int kClassID = ClassID(RenderSettings);
    static constexpr float kDefaultHaloStrength = 0.5f;

    // Fog off, mode 3, linear fog 0 to 300, density 0.01, null references; the rest from Reset.
    RenderSettings(MemLabelId label, ObjectCreationMode mode);

    int GetClassID() const override { return kClassID; }
    // The defaults of every stored field but the three references, which stay.
    void Reset() override;
    // Fog density and halo strength into 0..1.
    void CheckConsistency() override;
    // "_LightTextureB0", the fog, the halo texture, the device's lights off; then, unless the
    // mode has bit 1 set, every light's halo and flare.
    void AfterLoad(AfterLoadMode mode) override;

    DECLARE_OBJECT_SERIALIZE()

    bool GetUseFog() const { return m_Fog; }
    void SetUseFog(bool fog) { m_Fog = fog; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color) { m_FogColor = color; }
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode) { m_FogMode = mode; }
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density) { m_FogDensity = density; }
    float GetLinearFogStart() const { return m_LinearFogStart; }
    void SetLinearFogStart(float start) { m_LinearFogStart = start; }
    float GetLinearFogEnd() const { return m_LinearFogEnd; }
    void SetLinearFogEnd(float end) { m_LinearFogEnd = end; }
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
    Mirel::Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Mirel::Material* material);
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float strength) { m_FlareStrength = strength; }
    Texture2D* GetHaloTexture() const;
    void SetHaloTexture(Texture2D* texture);
    Texture2D* GetSpotCookie() const;
    void SetSpotCookie(Texture2D* texture);

    // The effective fog mode (0 with fog off) as the passes' global fog mode, and the fog vectors.
    void ApplyFog() const;
    // The ambient light with its colour in the active colour space.
    ColorRGBAf GetAmbientInActiveColorSpace() const;
    // GfxDevice::SetAmbient with half the ambient in the active colour space.
    void ApplyAmbient() const;
    // "_HaloFalloff": the halo texture, or the built-in falloff.
    void ApplyHaloTexture() const;
    // 0 with fog off, else 1 - e^(-distance² × density²).
    float FogDensityAt(float distance) const;

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    static void RegisterClass();

private:
    bool m_Fog;
    ColorRGBAf m_FogColor;
    int m_FogMode;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientLight;
    PPtr<Mirel::Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
};

// The settings of manager-table slot 19 (null: the slot is empty or holds another class).
RenderSettings* GetRenderSettingsPtr();
// Every loaded light refreshes its halo, then its flare.
void UpdateAllLightHalosAndFlares();
