#pragma once
// Light (class 108): a light source of the scene, a behaviour on a game object. It holds what the
// rendering code reads (type, colour and intensity, range, spot angle, cookie, shadow settings,
// culling mask, importance and lightmapping hints) and caches what is derived from it: the
// world-to-light matrix and world position (from the transform), the colour times intensity, the
// spot cotangent and cull factor, the texture bound as "_LightTexture0", the kind of
// "_LightMatrix0", the light keyword and the fixed-function record handed to the device. Every
// setter of a field they depend on recomputes them; so does a transform change
// ("OnTransformChanged"). An enabled light on an active game object is in the light manager's
// list; it keeps its halo and flare entries while it draws them. Main thread only (the light
// manager's culling job only reads).
//
// Stored after the behaviour part: "m_Type", "m_Color", "m_Intensity", "m_Range", "m_SpotAngle",
// "m_CookieSize", "m_Shadows", "m_ShadowResolution", "m_ShadowStrength", "m_ShadowBias",
// "m_ShadowSoftness", "m_ShadowSoftnessFade", "m_Cookie", "m_Flare", "m_DrawHalo" (aligned
// after), "m_RenderMode", "m_CullingMask" (a "BitField"), "m_Lightmapping",
// "m_ActuallyLightmapped" (aligned after).
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class GfxDevice;
class Light;
class Texture;
class Transform;
struct RectInt;

enum LightRenderMode { kLightRenderModeAuto = 0, kLightRenderModeImportant = 1, kLightRenderModeNotImportant = 2 };
enum LightmappingMode { kLightmappingRealtimeOnly = 0, kLightmappingAuto = 1, kLightmappingBakedOnly = 2 };
enum LightShadows { kShadowNone = 0, kShadowHard = 1, kShadowSoft = 2 };
// Light types beyond those the device knows (GfxDeviceTypes.h: spot 0, directional 1, point 2).
enum { kLightArea = 3 };

// The fixed-function record GfxDevice::SetLight takes.
typedef GfxVertexLight VertexLightData;

// Kinds of "_LightMatrix0" a light sets (other values leave the matrix as it was).
enum LightMatrixKind { kLightMatrixSpot = 0, kLightMatrixPoint = 1, kLightMatrixDirectionalCookie = 2, kLightMatrixNone = 3 };

// A light's link in the light manager's list.
struct LightListNode : ListElement
{
    Light* light = nullptr;
};

class Light : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(Light);

    Light(MemLabelId label, ObjectCreationMode mode);
    ~Light() override;

    int GetClassID() const override { return kClassID; }
    // The stored fields' defaults; the cached fields recomputed.
    void Reset() override;
    // Range, intensity and the shadow values not below 0, shadow strength at most 1, spot angle
    // within 0..179, shadow resolution within -1..3, type within 0..3 (else point).
    void CheckConsistency() override;
    // The behaviour step and the cached fields.
    void AfterLoad(AfterLoadMode mode) override;
    // Joins the light manager's list (with fresh cached fields) and refreshes its halo and flare;
    // leaving drops the halo and flare entries.
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()

    // ---- Stored fields ------------------------------------------------------------------------
    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    // Full cone angle, degrees.
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    Texture* GetCookie() const;
    void SetCookie(Texture* cookie);
    int GetShadows() const { return m_Shadows; }
    void SetShadows(int shadows) { m_Shadows = shadows; }
    int GetShadowResolutionSetting() const { return m_ShadowResolution; }
    void SetShadowResolutionSetting(int resolution) { m_ShadowResolution = resolution; }
    float GetShadowStrength() const { return m_ShadowStrength; }
    void SetShadowStrength(float strength) { m_ShadowStrength = strength; }
    float GetShadowBias() const { return m_ShadowBias; }
    void SetShadowBias(float bias) { m_ShadowBias = bias; }
    float GetShadowSoftness() const { return m_ShadowSoftness; }
    void SetShadowSoftness(float softness) { m_ShadowSoftness = softness; }
    float GetShadowSoftnessFade() const { return m_ShadowSoftnessFade; }
    void SetShadowSoftnessFade(float fade) { m_ShadowSoftnessFade = fade; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode) { m_Lightmapping = mode; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped; }
    void SetActuallyLightmapped(bool lightmapped) { m_ActuallyLightmapped = lightmapped; }
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool draw);
    // The lens flare asset's instance ID (0: none).
    int32_t GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
    void SetFlare(Object* flare);

    // ---- Cached fields -------------------------------------------------------------------------
    const Matrix4x4f& GetWorldToLightMatrix() const { return m_WorldToLight; }
    // The inverse of the world-to-light matrix (rigid: the transform without scale).
    Matrix4x4f GetLightToWorldMatrix() const;
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    // The light's world axes, taken from the world-to-light matrix.
    Vector3f GetWorldAxis(int axis) const;
    const ColorRGBAf& GetFinalColor() const { return m_FinalColor; }
    float GetSpotCotangent() const { return m_SpotCotangent; }
    float GetSpotCullFactor() const { return m_SpotCullFactor; }
    int GetMatrixKind() const { return m_MatrixKind; }
    int GetKeyword() const { return m_Keyword; }
    int32_t GetLightTextureInstanceID() const { return m_LightTexture.GetInstanceID(); }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    bool IsVertexLightValid() const { return m_VertexLightValid; }
    // Viewport-relative (0..1) rectangle of the light's screen area, written by the culling.
    const Rectf& GetScreenRect() const { return m_ScreenRect; }
    void SetScreenRect(const Rectf& rect) { m_ScreenRect = rect; }
    LightListNode& GetListNode() { return m_ListNode; }

    // Recomputes the cached fields from the stored ones and the transform; the vertex record
    // becomes stale.
    void Precalc();
    // The "OnTransformChanged" handler: matrix and position again.
    void TransformChanged();

    // ---- Rendering -----------------------------------------------------------------------------
    // Point lights: range at least 1e-8; spot lights: range and angle at least 0.001; others always.
    bool IsValidToRender() const;
    // 1 / (1 + sqrDistance * 25 / range²).
    float AttenuationAtSqrDistance(float sqrDistance) const;
    void ComputeVertexLightData(VertexLightData& out) const;
    // The cached record (computed when stale), handed to the device as light index.
    void SetupVertexLight(int index);
    // "_WorldSpaceLightPos0", "_LightMatrix0", the keyword, colour and texture of one forward pass.
    void SetLightShaderProperties(float fade);
    // The light's keyword bit among the five light keywords.
    void SetLightKeyword() const;
    // "_LightMatrix0" for the kind of the light.
    void SetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const;
    // "_LightColor0" = final colour × fade; "_LightTexture0" = the light texture when it resolves.
    void SetLightColorAndTexture(float fade) const;
    // The light's setting, or the current quality level's for -1.
    int GetShadowResolution() const;
    void UpdateHalo();
    void UpdateFlare();

    // Class callbacks: the transform-changed handler and the "_LightTexture0" ID.
    static void InitializeClass();
    static void CleanupClass() {}
    static void RegisterClass();

private:
    template<class T>
    void SetAndPrecalc(T& field, const T& value)
    {
        field = value;
        Precalc();
    }
    Transform* GetTransformPtr() const;
    bool IsActiveAndEnabled() const;
    void UpdateTransformCache();
    void RefreshHalo(bool shown);
    void RefreshFlare(bool shown);

    // Stored.
    int m_Type;
    ColorRGBAf m_Color;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    int m_Shadows;
    int m_ShadowResolution;
    float m_ShadowStrength;
    float m_ShadowBias;
    float m_ShadowSoftness;
    float m_ShadowSoftnessFade;
    PPtr<Texture> m_Cookie;
    PPtr<Object> m_Flare;
    bool m_DrawHalo;
    int m_RenderMode;
    uint32_t m_CullingMask;
    int m_Lightmapping;
    bool m_ActuallyLightmapped;

    // Cached.
    LightListNode m_ListNode;
    Matrix4x4f m_WorldToLight = Matrix4x4f::identity;
    Vector3f m_WorldPosition = Vector3f(0.0f, 0.0f, 0.0f);
    ColorRGBAf m_FinalColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float m_SpotCotangent = 1.0f;
    float m_SpotCullFactor = 1.0f;
    PPtr<Texture> m_LightTexture;
    int m_MatrixKind = kLightMatrixPoint;
    int m_Keyword = 3;
    int m_HaloHandle = 0;
    int m_FlareHandle = -1;
    VertexLightData m_VertexLight = {};
    bool m_VertexLightValid = false;
    Rectf m_ScreenRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
};

// ---- Operations on groups of lights -------------------------------------------------------------
// 25 / range².
float QuadraticAttenuation(float range);
// The first min(count, the device's maximum fixed-function lights) lights go to device indices
// 0..n-1; the device's lights from n on are switched off.
void SetupVertexLights(int count, Light* const* lights);
// Scissor on the device: the rectangle when enabled, off otherwise.
void SetScissor(bool enable, const RectInt& rect, GfxDevice& device);
// The viewport-relative rectangle scaled into the viewport (pixels), rounded, flipped for the
// device and set as its scissor rectangle.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, GfxDevice& device);
