/*
 * Turns the current clip rect into a built-in shader matrix, and makes on demand the texture and
 * materials that the matrix works with. Setting a rect stores it and, with a device present,
 * rewrites the matrix; later draws pick the clipping up from there. The first material created
 * also triggers the clip texture, which registers itself in the global properties. Everything is
 * kept in file-level pointers that fill on first use, and an optional observer sees draws with the
 * stored rect.
 */
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIClipTextureTestHooks.h"

#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <limits>

namespace
{
Rectf s_ClipRect(0.0f, 0.0f, 1.0f, 1.0f);
Texture2D* s_ClipTexture = nullptr;
Mirel::Material* s_BlendMaterial = nullptr;
Mirel::Material* s_BlitMaterial = nullptr;
Mirel::Material* s_TextMaterial = nullptr;
GUIDrawObserver s_Observer = nullptr;
void* s_ObserverData = nullptr;

const int kClipTextureSize = 16;
const int kEyeLinearTexGen = 3;

// The reference is the caller's cache slot, so one routine serves all three materials. A resource
// that isn't found leaves the slot null, and the next call looks it up again.
Mirel::Material* GetMaterial(Mirel::Material*& material, const char* shaderName)
{
    if (material != nullptr)
        return material;
    Shader* shader = CastToShader(GetBuiltinResourceManager().GetResource(ClassID(Shader), shaderName));
    if (shader == nullptr)
        return nullptr;
    material = Mirel::Material::CreateMaterial(*shader, 13);
    // The shaders declare the clip texture (eye-linear coordinates through the clip-texture
    // matrix); the material's own entry takes the texture.
    if (Texture2D* clipTexture = GetGUIClipTexture())
        material->SetTexture(Quelvar::PropertyName::Init("_GUIClipTexture"), clipTexture);
    return material;
}
} // namespace

Matrix4x4f CalcGUIClipTextureMatrix(const Rectf& rect)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // The 0.875 is 14 of 16 texels, the interior without its frame. For x = 100 and width = 200,
    // sx is 0.004375 and the offset 0.0625 - 0.4375 = -0.375, so 100 maps to 0.0625 and 300 to
    // 0.9375.
    const float sx = rect.width > 0.0f ? 0.875f / rect.width : infinity;
    const float sy = rect.height > 0.0f ? 0.875f / rect.height : infinity;
    Matrix4x4f m;
    for (float& value : m.m_Data)
        value = 0.0f;
    m.Get(0, 0) = sx;
    m.Get(0, 3) = 0.0625f - sx * rect.x;
    m.Get(1, 1) = sy;
    m.Get(1, 3) = 0.0625f - sy * rect.y;
    m.Get(2, 3) = 1.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

void SetGUIClipRect(const Rectf& rect)
{
    // Stored even without a device, so the getter and the draw records still report the rect.
    s_ClipRect = rect;
    if (IsGfxDevicePresent())
        GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(kShaderMatGUIClip) = CalcGUIClipTextureMatrix(rect);
}

const Rectf& GetGUIClipRect()
{
    return s_ClipRect;
}

void FillGUIClipTexturePixel(uint8_t* texel, int x, int y, int width, int height)
{
    *texel = x != 0 && y != 0 && x != width - 1 && y != height - 1 ? 255 : 0;
}

Texture2D* GetGUIClipTexture()
{
    // A failed creation leaves the pointer null, so a later call tries again.
    if (s_ClipTexture != nullptr || !IsGfxDevicePresent())
        return s_ClipTexture;
    s_ClipTexture = CreateProceduralTexture2D(kClipTextureSize, kClipTextureSize, kTexFormatAlpha8, &FillGUIClipTexturePixel, false);
    if (s_ClipTexture == nullptr)
        return nullptr;
    s_ClipTexture->SetFilterMode(0);
    s_ClipTexture->SetWrapMode(1);
    Quelvar::PropertySheet& sheet = Quelvar::GetGlobalProperties();
    const int id = Quelvar::PropertyName::Init("_GUIClipTexture");
    sheet.GetOrCreateTexEnv(id)->InitFromTextureProperty("_GUIClipTextureMatrix", "", Quelvar::kShaderTexDim2D, kEyeLinearTexGen);
    sheet.SetTexture(id, s_ClipTexture);
    return s_ClipTexture;
}

Mirel::Material* GetGUIBlendMaterial()
{
    return GetMaterial(s_BlendMaterial, "Internal-GUITextureClip.shader");
}

Mirel::Material* GetGUIBlitMaterial()
{
    return GetMaterial(s_BlitMaterial, "Internal-GUITextureBlit.shader");
}

Mirel::Material* GetGUITextMaterial()
{
    return GetMaterial(s_TextMaterial, "Internal-GUITextureClipText.shader");
}

ColorRGBA32 GUIColorToBytes(const ColorRGBAf& color)
{
    // Clamping comes first because converting an out-of-range float to a byte is undefined. 0.5
    // gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    const auto byte = [](float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return ColorRGBA32(byte(color.r), byte(color.g), byte(color.b), byte(color.a));
}

void DrawGUITextureWithBorder(const Rectf& rect, Texture* texture, int left, int right, int top, int bottom, const ColorRGBAf& color)
{
    if (s_Observer != nullptr)
    {
        // The record carries the float colour before clamping, and lives only for the duration of
        // the callback.
        const GUIDrawRecord record = {GUIDrawRecord::kTexture, rect, texture, nullptr, color, left, right, top, bottom, s_ClipRect};
        s_Observer(record, s_ObserverData);
    }
    DrawGUITexture(rect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), left, right, top, bottom, GUIColorToBytes(color), GetGUIBlendMaterial());
}

void ResetGUIClipTextureForTests()
{
    // The next getter call builds new objects. The rect is assigned directly, so the device's
    // matrix keeps its last value until SetGUIClipRect runs; the observer stays installed.
    s_ClipTexture = nullptr;
    s_BlendMaterial = s_BlitMaterial = s_TextMaterial = nullptr;
    s_ClipRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
}

void SetGUIDrawObserver(GUIDrawObserver observer, void* userData)
{
    // There is a single slot: a new observer replaces the previous one, and null turns observing
    // off.
    s_Observer = observer;
    s_ObserverData = userData;
}

// Passes the record on as given, so the caller must have filled in the clip rect.
void NotifyGUIDrawObserver(const GUIDrawRecord& record)
{
    if (s_Observer != nullptr)
        s_Observer(record, s_ObserverData);
}
