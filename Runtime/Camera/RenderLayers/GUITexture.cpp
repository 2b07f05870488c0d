#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Round(clamp(value, 0, 1) * 255), halves away from zero, NaN as 0, without a library call (one
// per channel per element per frame): the product lies in [0, 255], where adding 0.5 in double
// precision is exact and truncation then rounds as lround does.
[[gnu::always_inline]] inline unsigned char ToByte(float value)
{
    const float scaled = std::clamp(value, 0.0f, 1.0f) * 255.0f;
    if (!(scaled >= 0.0f))
        return 0;
    return static_cast<unsigned char>(static_cast<int>(static_cast<double>(scaled) + 0.5));
}

// (Inlined into the batching path, which runs once per element per frame.)
[[gnu::always_inline]] inline ColorRGBA32 VertexColorOf(const ColorRGBAf& color)
{
    return ColorRGBA32(ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
}

// The vertex colour of `color`, kept with the colour it was converted from (its bits): a colour
// that rarely changes is converted once, not once per frame.
[[gnu::always_inline]] inline ColorRGBA32 KeptVertexColor(const ColorRGBAf& color, ColorRGBAf& converted, ColorRGBA32& vertexColor)
{
    if (std::memcmp(&color, &converted, sizeof(ColorRGBAf)) != 0)
    {
        vertexColor = VertexColorOf(color);
        converted = color;
    }
    return vertexColor;
}

// The element's pixel rectangle: the transform's position and scale in the camera rectangle, plus
// the pixel inset.
[[gnu::always_inline]] inline Rectf ScreenRectOf(const Rectf& cameraRect, const Transform* transform, const Rectf& pixelInset)
{
    Vector3f position(0.0f, 0.0f, 0.0f), scale(0.0f, 0.0f, 0.0f);
    if (transform != nullptr)
    {
        position = transform->GetLocalPosition();
        scale = transform->GetLocalScale();
    }
    const float width = scale.x * cameraRect.width, height = scale.y * cameraRect.height;
    const float centreX = cameraRect.x + position.x * cameraRect.width, centreY = cameraRect.y + position.y * cameraRect.height;
    return Rectf(centreX - width * 0.5f + pixelInset.x, centreY - height * 0.5f + pixelInset.y, width + pixelInset.width,
                 height + pixelInset.height);
}

[[gnu::always_inline]] inline Rectf MirroredScreenRectOf(const Rectf& cameraRect, const Transform* transform, const Rectf& pixelInset, float mirror)
{
    const Rectf r = ScreenRectOf(cameraRect, transform, pixelInset);
    return Rectf(r.x, mirror - (r.y + r.height), r.width, r.height);
}
} // namespace

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : GUIElement(label, mode), m_ConvertedColor(m_Color), m_VertexColor(VertexColorOf(m_Color))
{
}

void GUITexture::Reset()
{
    GUIElement::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    DrawnStateChanged();
}

template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    GUIElement::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
    // (Any transfer: a read writes every field, a remap the texture's instance ID.)
    DrawnStateChanged();
}

IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    DrawnStateChanged();
}

void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
    DrawnStateChanged();
}

Rectf GUITexture::ComputeScreenRect(const Rectf& cameraRect, const Transform* transform)
{
    return ScreenRectOf(cameraRect, transform, m_PixelInset);
}

Texture* GUITexture::GetDrawnTexture(const Rectf& cameraRect) const
{
    if (!IsGfxDevicePresent() || !(cameraRect.width > 0.0f && cameraRect.height > 0.0f))
        return nullptr;
    return GetTexture();
}

Rectf GUITexture::GetMirroredScreenRect(const Rectf& cameraRect, const Transform* transform, float mirror)
{
    return MirroredScreenRectOf(cameraRect, transform, m_PixelInset, mirror);
}

ColorRGBA32 GUITexture::ToVertexColor(const ColorRGBAf& color)
{
    return VertexColorOf(color);
}

ColorRGBA32 GUITexture::GetVertexColor() const
{
    return KeptVertexColor(m_Color, m_ConvertedColor, m_VertexColor);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = GetDrawnTexture(cameraRect);
    if (texture == nullptr)
        return;
    const float mirror = LoadGUIElementMatrices(cameraRect);
    DrawGUITexture(GetMirroredScreenRect(cameraRect, GetElementTransform(), mirror), texture, m_LeftBorder, m_RightBorder, m_TopBorder,
                   m_BottomBorder, GetVertexColor(), nullptr);
}

bool GUITexture::AddToGUITextureBatch(const Rectf& cameraRect, const Transform* transform, GUITextureBatch& batch)
{
    // (Plain quads reach the batch through the layer's draw records, GetPlainQuad.) The texture
    // the batch gathers is taken as it is when it is this element's: no lookup by instance ID.
    // Nothing between two adds can destroy it, and the batch forgets it at its flush.
    Texture* gathered = batch.GetTexture();
    const bool sameTexture = gathered != nullptr && gathered->GetInstanceID() == m_Texture.GetInstanceID() && IsGfxDevicePresent() &&
                             cameraRect.width > 0.0f && cameraRect.height > 0.0f;
    const float mirror = 2.0f * cameraRect.y + cameraRect.height;
    Texture* texture = sameTexture ? gathered : GetDrawnTexture(cameraRect);
    if (texture == nullptr)
        return true;
    batch.Add(GetMirroredScreenRect(cameraRect, transform, mirror), texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), m_LeftBorder, m_RightBorder,
              m_TopBorder, m_BottomBorder, GetVertexColor(), nullptr);
    return true;
}

bool GUITexture::GetPlainQuad(const Rectf& cameraRect, const Transform* transform, float mirror, Rectf& outRect, ColorRGBA32& outColor,
                              int32_t& outTextureID)
{
    if (m_LeftBorder != 0 || m_RightBorder != 0 || m_TopBorder != 0 || m_BottomBorder != 0)
        return false;
    outRect = MirroredScreenRectOf(cameraRect, transform, m_PixelInset, mirror);
    outColor = KeptVertexColor(m_Color, m_ConvertedColor, m_VertexColor);
    outTextureID = m_Texture.GetInstanceID();
    return true;
}

// The layer asks for the first 160 bytes of an element ahead of drawing it.
static_assert(sizeof(GUITexture) <= 160, "the GUI layer's prefetch of an element");

void GUITexture::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(GUIElement)) == nullptr)
        GUIElement::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(GUIElement), "GUITexture", sizeof(GUITexture), &ProduceObject<GUITexture>, false);
}
