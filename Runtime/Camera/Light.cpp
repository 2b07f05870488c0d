/*
 * Holds a light's stored settings and turns them into the values rendering uses: vertex light
 * records, shader constants, keywords, and halo and flare entries. Precalc is the centre: it
 * refreshes the cached transform, final colour, spot factors, texture, matrix kind and keyword,
 * and the rendering methods read those caches, not the stored fields alone. A change to a field
 * that feeds them must therefore be followed by Precalc, while a move needs only
 * UpdateTransformCache. Both drop the cached vertex light, which is rebuilt when next used. Halo
 * and flare are refreshed separately, through handles the light keeps.
 */
#include "Runtime/Camera/Light.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/CullingMaskField.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cmath>

namespace
{
// Keyword indexes 0 to 4 of the fixed keyword table.
enum { kKeywordSpot = 0, kKeywordDirectional = 1, kKeywordDirectionalCookie = 2, kKeywordPoint = 3, kKeywordPointCookie = 4, kLightKeywordCount = 5 };

constexpr float kLightDegreesToRadians = 3.14159265358979323846f / 180.0f;

int s_LightTexture0 = Quelvar::PropertyName::kNoProperty;

// The cast relies on this callback being registered under the Light class ID alone.
void OnLightTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Light*>(receiver)->TransformChanged();
}

// Returns -1 for a name that is not a built-in vector, which callers must test before using it as
// an index.
int BuiltinVectorIndex(const char* name)
{
    int index = -1;
    Quelvar::PropertyName::Init(name); // builds the built-in tables on first use
    return FindBuiltinVectorParam(name, index) ? index : -1;
}

uint8_t UnitToByte(float value)
{
    // Clamping first keeps bright values from wrapping in the byte: 1.7 becomes 255, and 0.5 gives
    // 127.5, rounded to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}
} // namespace

Light::Light(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
    // The list node needs its way back to the light before the light can be put in a manager's
    // list.
    m_ListNode.light = this;
    Reset();
}

Light::~Light()
{
    m_ListNode.RemoveFromList();
}

void Light::Reset()
{
    Behaviour::Reset();
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_Shadows = kShadowNone;
    m_ShadowResolution = -1;
    m_ShadowStrength = 1.0f;
    m_ShadowBias = 0.05f;
    m_ShadowSoftness = 4.0f;
    m_ShadowSoftnessFade = 1.0f;
    m_Cookie = PPtr<Texture>();
    m_Flare = PPtr<Object>();
    m_DrawHalo = false;
    m_RenderMode = kLightRenderModeAuto;
    m_CullingMask = 0xFFFFFFFFu;
    m_Lightmapping = kLightmappingAuto;
    m_ActuallyLightmapped = false;
    // Leaves the caches matching the defaults, so a new light has usable derived values before any
    // setter or load.
    Precalc();
}

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // An unknown type falls back to a point light, so the switches on the type meet a known value
    // after this check.
    if (m_Type < kLightSpot || m_Type > kLightArea)
        m_Type = kLightPoint;
    m_Range = std::max(m_Range, 0.0f);
    m_Intensity = std::max(m_Intensity, 0.0f);
    // The upper limit keeps the half angle at 89.5 degrees or less, short of 90, where the tangent
    // has no finite value.
    m_SpotAngle = std::clamp(m_SpotAngle, 0.0f, 179.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_ShadowStrength = std::clamp(m_ShadowStrength, 0.0f, 1.0f);
    m_ShadowResolution = std::clamp(m_ShadowResolution, -1, 3);
    m_ShadowSoftness = std::max(m_ShadowSoftness, 0.0f);
    m_ShadowSoftnessFade = std::max(m_ShadowSoftnessFade, 0.0f);
    // Runs last because the derived values must come from the corrected fields.
    Precalc();
}

void Light::AfterLoad(AfterLoadMode mode)
{
    // The caches are rebuilt from the loaded fields before the base class continues, so anything
    // it sets off sees current values.
    Precalc();
    Behaviour::AfterLoad(mode);
}

template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    // The order and names of these calls define the stored layout, so moving, renaming or dropping
    // one changes how existing data is read.
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_SpotAngle, "m_SpotAngle");
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_ShadowResolution, "m_ShadowResolution");
    transfer.Transfer(m_ShadowStrength, "m_ShadowStrength");
    transfer.Transfer(m_ShadowBias, "m_ShadowBias");
    transfer.Transfer(m_ShadowSoftness, "m_ShadowSoftness");
    transfer.Transfer(m_ShadowSoftnessFade, "m_ShadowSoftnessFade");
    transfer.Transfer(m_Cookie, "m_Cookie");
    // The member is a plain Object pointer, so the type name is given explicitly to store it as a
    // Flare reference.
    transfer.TransferWithTypeString(m_Flare, "m_Flare", "PPtr<Flare>");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo");
    // The bool before this takes less than a full aligned unit; without the alignment the
    // following fields would be read from the wrong offset.
    transfer.Align();
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    // The mask passes through a wrapper type and is copied back afterwards, so the same code
    // serves reading and writing.
    CullingMaskField mask { m_CullingMask };
    transfer.Transfer(mask, "m_CullingMask");
    m_CullingMask = mask.m_Bits;
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Light)

void Light::AddToManager()
{
    // Must come first: the halo and flare calls below read the cached position and final colour.
    Precalc();
    if (LightManager* manager = GetLightManager())
        manager->AddLight(*this);
    // Visibility is passed in directly, without asking IsActiveAndEnabled, as the light is being
    // shown at this point.
    RefreshHalo(true);
    RefreshFlare(true);
}

void Light::RemoveFromManager()
{
    m_ListNode.RemoveFromList();
    RefreshHalo(false);
    RefreshFlare(false);
}

void Light::InitializeClass()
{
    RegisterMessageCallback(kClassID, kOnTransformChanged, &OnLightTransformChanged, kIntMessageParameter);
    s_LightTexture0 = Quelvar::PropertyName::Init("_LightTexture0");
}

void Light::RegisterClass()
{
    // The base class has to be known before a class that names it as parent; the test avoids
    // registering it twice.
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "Light", sizeof(Light), &ProduceObject<Light>, false);
}

// ---------------------------------------------------------------------------------------------
// Stored fields and the cached ones

void Light::SetType(int type)
{
    SetAndPrecalc(m_Type, type);
}

void Light::SetColor(const ColorRGBAf& color)
{
    SetAndPrecalc(m_Color, color);
}

void Light::SetIntensity(float intensity)
{
    SetAndPrecalc(m_Intensity, intensity);
}

void Light::SetRange(float range)
{
    SetAndPrecalc(m_Range, range);
}

void Light::SetSpotAngle(float angle)
{
    SetAndPrecalc(m_SpotAngle, angle);
}

void Light::SetCookieSize(float size)
{
    SetAndPrecalc(m_CookieSize, size);
}

Texture* Light::GetCookie() const
{
    return m_Cookie.Get();
}

void Light::SetCookie(Texture* cookie)
{
    m_Cookie = PPtr<Texture>(cookie);
    // The cookie affects the light texture, and for point and directional lights the keyword too,
    // so the caches are rebuilt.
    Precalc();
}

void Light::SetDrawHalo(bool draw)
{
    m_DrawHalo = draw;
    // The flag feeds nothing in Precalc; only the halo entry has to be added or removed.
    UpdateHalo();
}

void Light::SetFlare(Object* flare)
{
    m_Flare = PPtr<Object>(flare);
    UpdateFlare();
}

Transform* Light::GetTransformPtr() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

bool Light::IsActiveAndEnabled() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && GetEnabled();
}

void Light::UpdateTransformCache()
{
    if (Transform* transform = GetTransformPtr())
    {
        m_WorldToLight = transform->GetWorldToLocalMatrixNoScale();
        m_WorldPosition = transform->GetPosition();
    }
    else
    {
        // A light without a game object or transform counts as sitting unrotated at the origin,
        // which lets Precalc run at any time.
        m_WorldToLight = Matrix4x4f::identity;
        m_WorldPosition = Vector3f(0.0f, 0.0f, 0.0f);
    }
    // The vertex light record contains position and direction, so it goes stale with the
    // transform. Precalc relies on this line too for changes of colour, range or angle.
    m_VertexLightValid = false;
}

void Light::TransformChanged()
{
    UpdateTransformCache();
}

void Light::Precalc()
{
    UpdateTransformCache();
    // Alpha is scaled by the intensity as well. Nothing is clamped here, so values above 1 are
    // kept.
    m_FinalColor = ColorRGBAf(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity, m_Color.a * m_Intensity);
    const float halfAngle = m_SpotAngle * 0.5f * kLightDegreesToRadians;
    m_SpotCotangent = 1.0f / std::tan(halfAngle);
    // The pyramid of the spot's corners (half-width range·tan) lies within range·√(1 + 2tan²)
    // of the apex.
    const float tangent = std::tan(halfAngle);
    // For a 90 degree spot the tangent is 1 and the factor is √3, about 1.732; with range 10 the
    // corners lie 17.32 from the apex.
    m_SpotCullFactor = std::sqrt(1.0f + 2.0f * tangent * tangent);

    Texture* cookie = m_Cookie.Get();
    Texture* attenuation = GetAttenuationTexture();
    // The cookie takes the place of the attenuation texture, so a single texture slot serves both
    // cases.
    m_LightTexture = PPtr<Texture>(cookie != nullptr ? cookie : attenuation);
    const bool hasCookie = cookie != nullptr;
    // Matrix kind and keyword are chosen together because the shader variant must match the
    // coordinates the matrix produces. A spot light uses the same pair with or without a cookie;
    // the other two rendered types switch keyword.
    switch (m_Type)
    {
    case kLightSpot:
        m_MatrixKind = kLightMatrixSpot;
        m_Keyword = kKeywordSpot;
        break;
    case kLightDirectional:
        m_MatrixKind = hasCookie ? kLightMatrixDirectionalCookie : kLightMatrixNone;
        m_Keyword = hasCookie ? kKeywordDirectionalCookie : kKeywordDirectional;
        break;
    case kLightPoint:
        m_MatrixKind = kLightMatrixPoint;
        m_Keyword = hasCookie ? kKeywordPointCookie : kKeywordPoint;
        break;
    default:
        m_MatrixKind = kLightMatrixNone;
        // No keyword: SetLightKeyword then leaves all five switched off.
        m_Keyword = -1;
        break;
    }
}

Matrix4x4f Light::GetLightToWorldMatrix() const
{
    // Only the world-to-light matrix is cached, so each call pays for an inversion. The source
    // matrix is scale-free, and so is the result.
    Matrix4x4f result;
    InvertMatrix4x4Affine(m_WorldToLight.GetPtr(), result.GetPtr());
    return result;
}

Vector3f Light::GetWorldAxis(int axis) const
{
    // In a matrix of rotation and translation without scale, the inverse rotation is the
    // transpose, so row i holds the light's own axis i in world space. Axis 2 is the forward
    // direction.
    return Vector3f(m_WorldToLight.Get(axis, 0), m_WorldToLight.Get(axis, 1), m_WorldToLight.Get(axis, 2));
}

// ---------------------------------------------------------------------------------------------
// Rendering values

float QuadraticAttenuation(float range)
{
    // With range 10 the factor is 0.25, and at the full range the product with the squared
    // distance is 25 for every range, which leaves 1/26 of the intensity. The range must not be
    // zero.
    return 25.0f / (range * range);
}

bool Light::IsValidToRender() const
{
    // CheckConsistency allows a range and an angle of 0, yet the attenuation, matrix and cotangent
    // divide by values derived from them. This test tells such lights apart; directional and area
    // lights have no such limit here.
    switch (m_Type)
    {
    case kLightPoint:
        return m_Range >= 1e-8f;
    case kLightSpot:
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    default:
        return true;
    }
}

float Light::AttenuationAtSqrDistance(float sqrDistance) const
{
    // For range 10, a distance of 2 gives 1 / (1 + 4 · 0.25) = 0.5. Taking the squared distance
    // spares the caller a root.
    return 1.0f / (1.0f + sqrDistance * QuadraticAttenuation(m_Range));
}

namespace
{
    void StoreVector4(float out[4], const Vector3f& v, float w)
    {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        out[3] = w;
    }
} // namespace

void Light::ComputeVertexLightData(VertexLightData& out) const
{
    out.type = m_Type;
    const Vector3f forward = GetWorldAxis(2);
    switch (m_Type)
    {
    case kLightSpot:
        // The fourth component separates the cases: 1 for a position, 0 for a direction.
        StoreVector4(out.position, m_WorldPosition, 1.0f);
        StoreVector4(out.spotDirection, forward, 0.0f);
        out.spotAngle = m_SpotAngle;
        out.quadAtten = QuadraticAttenuation(m_Range);
        break;
    case kLightDirectional:
        StoreVector4(out.position, forward, 0.0f);
        StoreVector4(out.spotDirection, Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
        out.quadAtten = 0.0f;
        // -1 marks a light that is not a spot; the spot direction beside it is just a filler
        // value.
        out.spotAngle = -1.0f;
        break;
    case kLightPoint:
        StoreVector4(out.position, m_WorldPosition, 1.0f);
        StoreVector4(out.spotDirection, Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
        out.spotAngle = -1.0f;
        out.quadAtten = QuadraticAttenuation(m_Range);
        break;
    case kLightArea:
        // An area light writes no position, direction, angle or attenuation; these fields of the
        // record keep what they held.
        break;
    default:
        ErrorStringObject("Unsupported light type", GetInstanceID());
        break;
    }
    out.color[0] = m_FinalColor.r;
    out.color[1] = m_FinalColor.g;
    out.color[2] = m_FinalColor.b;
    out.color[3] = m_FinalColor.a;
    out.range = m_Range;
}

void Light::SetupVertexLight(int index)
{
    // The record is built on first use after a change, so several moves between two draws cost one
    // computation.
    if (!m_VertexLightValid)
    {
        ComputeVertexLightData(m_VertexLight);
        m_VertexLightValid = true;
    }
    GetGfxDevice().SetLight(index, m_VertexLight);
}

void SetupVertexLights(int count, Light* const* lights)
{
    // The device limit caps the count, so lights late in the array are dropped first and callers
    // should put the important ones in front.
    const int n = std::min(count, gGraphicsCaps.maxLights);
    for (int i = 0; i < n; ++i)
        lights[i]->SetupVertexLight(i);
    // Passes the first unused slot, so lights left from an earlier, longer list do not stay on. A
    // negative count is treated as 0.
    GetGfxDevice().DisableLights(std::max(n, 0));
}

void Light::SetLightKeyword() const
{
    // The five keywords exclude one another. Clearing all of them first prevents the previous
    // light's variant from staying enabled beside the new one.
    for (int keyword = 0; keyword < kLightKeywordCount; ++keyword)
        DisableShaderKeyword(keyword);
    if (m_Keyword >= 0 && m_Keyword < kLightKeywordCount)
        EnableShaderKeyword(m_Keyword);
}

void Light::SetLightMatrix(const Matrix4x4f& worldToLight, Matrix4x4f& out) const
{
    switch (m_MatrixKind)
    {
    case kLightMatrixSpot:
    {
        Matrix4x4f projection = Matrix4x4f::identity;
        // Makes w depend on light-space z, so dividing by w narrows the cone to a fixed width. For
        // a 90 degree spot the cotangent is 1 and the entry 2; at the cone's edge x equals z, and
        // x / w is 0.5.
        projection.Get(3, 2) = 2.0f / m_SpotCotangent;
        // Removes the identity's constant 1 from w, leaving it proportional to depth alone.
        projection.Get(3, 3) = 0.0f;
        out = projection;
        out.Scale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range)).MultiplyInPlace(worldToLight);
        break;
    }
    case kLightMatrixPoint:
        // Dividing by the range makes the distance 1 at the light's reach, whatever the range is.
        out.SetScale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range)).MultiplyInPlace(worldToLight);
        break;
    case kLightMatrixDirectionalCookie:
        out.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
        // One cookie width becomes one texture unit, so size 10 scales by 0.1. The zero factor
        // drops the depth, since a directional cookie does not change along the light.
        out.Scale(Vector3f(1.0f / m_CookieSize, 1.0f / m_CookieSize, 0.0f)).MultiplyInPlace(worldToLight);
        break;
    default:
        // For the kind without a matrix the output is left untouched, so it still holds the value
        // from an earlier light.
        break;
    }
}

void Light::SetLightColorAndTexture(float fade) const
{
    // Looked up once, on the first call, and kept for the rest of the run.
    static const int kLightColor0 = BuiltinVectorIndex("_LightColor0");
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // The fade multiplies a copy on its way to the shader; the cached final colour stays as it is
    // for the next caller.
    if (kLightColor0 >= 0)
        values.SetVectorParam(kLightColor0, m_FinalColor.r * fade, m_FinalColor.g * fade, m_FinalColor.b * fade, m_FinalColor.a * fade);
    if (Texture* texture = m_LightTexture.Get())
    {
        // Covers a call made before InitializeClass has filled in the property.
        if (s_LightTexture0 == Quelvar::PropertyName::kNoProperty)
            s_LightTexture0 = Quelvar::PropertyName::Init("_LightTexture0");
        SetGlobalTextureProperty(texture, s_LightTexture0);
    }
}

void Light::SetLightShaderProperties(float fade)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    if (m_Type == kLightDirectional)
    {
        const Vector3f back = GetWorldAxis(2);
        // The local holds the forward axis; negated, it points from the scene towards the light.
        // The 0 in w marks a direction, where the other types store a position with 1.
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, -back.x, -back.y, -back.z, 0.0f);
    }
    else
        values.SetVectorParam(kShaderVecWorldSpaceLightPos0, m_WorldPosition.x, m_WorldPosition.y, m_WorldPosition.z, 1.0f);
    // The matrix is written straight into the device's parameter storage, without a temporary
    // copy.
    SetLightMatrix(m_WorldToLight, values.GetMatrixParam(kShaderMatLightMatrix));
    SetLightKeyword();
    SetLightColorAndTexture(fade);
}

int Light::GetShadowResolution() const
{
    // -1 means the light follows the current quality level. Without quality settings the result is
    // 0.
    if (m_ShadowResolution != -1)
        return m_ShadowResolution;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

// ---------------------------------------------------------------------------------------------
// Halo and flare

void Light::UpdateHalo()
{
    // Recomputes visibility itself, so it can be called after a change of the flag whether the
    // light is active or not.
    RefreshHalo(IsActiveAndEnabled());
}

void Light::UpdateFlare()
{
    RefreshFlare(IsActiveAndEnabled());
}

void Light::RefreshHalo(bool shown)
{
    HaloManager* halos = GetHaloManager();
    if (halos == nullptr)
        return;
    if (m_DrawHalo && shown)
    {
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float h = settings != nullptr ? settings->GetHaloStrength() : RenderSettings::kDefaultHaloStrength;
        if (m_HaloHandle == 0)
        {
            m_HaloHandle = halos->AddHalo();
            // Handle 0 means no halo. When none could be added the method leaves with 0 still
            // stored, so the next refresh tries again.
            if (m_HaloHandle == 0)
                return;
        }
        // Alpha enters the scale and then its own channel again. With colour (1, 0.5, 0, 0.5),
        // intensity 1 and strength 0.5 the scale is 0.25 and the bytes are 64, 32, 0 and 32.
        const float scale = m_Intensity * h * m_Color.a;
        const ColorRGBA32 color(UnitToByte(m_Color.r * scale), UnitToByte(m_Color.g * scale), UnitToByte(m_Color.b * scale), UnitToByte(m_Color.a * scale));
        const GameObject* gameObject = GetGameObjectPtr();
        // The strength also sets the size: 0.5 with range 10 gives 5. Without a game object the
        // halo goes to layer mask 1.
        halos->UpdateHalo(m_HaloHandle, m_WorldPosition, color, h * m_Range, gameObject != nullptr ? gameObject->GetLayerMask() : 1u);
    }
    else if (m_HaloHandle != 0)
    {
        halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::RefreshFlare(bool shown)
{
    Object* flare = m_Flare.Get();
    // The pointer is typed as Object, so another kind of object may be assigned. It counts as no
    // flare, and an entry shown earlier is removed below.
    if (flare != nullptr && !flare->IsDerivedFrom(ClassID(Flare)))
        flare = nullptr;
    FlareManager& flares = GetFlareManager();
    if (flare != nullptr && shown)
    {
        // Here -1 means no entry, unlike the halo, where it is 0. An existing entry is reused and
        // just updated.
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float brightness = settings != nullptr ? settings->GetFlareStrength() : 1.0f;
        const bool directional = m_Type == kLightDirectional;
        // For a directional light this argument carries a direction, not a place; the flag passed
        // along tells the manager which one it is.
        const Vector3f position = directional ? GetWorldAxis(2) : m_WorldPosition;
        const GameObject* gameObject = GetGameObjectPtr();
        flares.UpdateFlare(m_FlareHandle, flare->GetInstanceID(), position, directional, brightness, m_FinalColor,
                           gameObject != nullptr ? gameObject->GetLayerMask() : 1u, 6u);
    }
    else if (m_FlareHandle != -1)
    {
        flares.DeleteFlare(m_FlareHandle);
        // Clearing the handle stops a second refresh from deleting the same entry again.
        m_FlareHandle = -1;
    }
}

// ---------------------------------------------------------------------------------------------
// Scissor

void SetScissor(bool enable, const RectInt& rect, GfxDevice& device)
{
    if (enable)
        device.SetScissorRect(rect.x, rect.y, rect.width, rect.height);
    else
        device.DisableScissor();
}

void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, GfxDevice& device)
{
    // The light rectangle is given in fractions of the viewport. In a viewport of 800 by 600 at
    // (100, 0), the rectangle (0.25, 0.5, 0.5, 0.25) becomes (300, 300, 400, 150).
    const Rectf pixels(lightRect.x * viewport.width + viewport.x, lightRect.y * viewport.height + viewport.y, lightRect.width * viewport.width,
                       lightRect.height * viewport.height);
    RectInt rect = RectfToRectInt(pixels);
    // Adjusts the rectangle in place for the device, so it has to come after the conversion to
    // pixels and before the device call.
    FlipScreenRect(device, rect);
    device.SetScissorRect(rect.x, rect.y, rect.width, rect.height);
}
