/*
 * Draws a laid-out text mesh with the GUI text material, after reporting the draw to the observer.
 * The font supplies the texture, the generator supplies the offset and the mesh, and each material
 * pass renders that mesh once.
 */
#include "Runtime/IMGUI/Style/DrawGUIText.h"

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

void DrawGUIText(const GUIStyle& style, const Rectf& rect, TextMeshGenerator2& generator, const ColorRGBAf& color)
{
    Font* font = style.GetFont();
    {
        // Recorded before the checks below, so an observer sees the text even with no material or
        // graphics device.
        GUIDrawRecord record = {GUIDrawRecord::kText, rect, nullptr, &generator, color, 0, 0, 0, 0, GetGUIClipRect()};
        NotifyGUIDrawObserver(record);
    }
    Mirel::Material* material = GetGUITextMaterial();
    if (material == nullptr || !IsGfxDevicePresent())
        return;
    static const int colorID = Quelvar::PropertyName::Init("_Color");
    static const int mainTexID = Quelvar::PropertyName::Init("_MainTex");
    material->GetProperties();
    material->SetColor(colorID, color);
    Texture* texture = nullptr;
    if (font != nullptr)
    {
        texture = font->m_Texture.Get();
        if (texture == nullptr)
        {
            // A font without a texture of its own falls back to the main texture of its default
            // material.
            if (Mirel::Material* fontMaterial = font->m_DefaultMaterial.Get())
                texture = fontMaterial->GetTexture(mainTexID);
        }
    }
    material->SetTexture(mainTexID, texture);

    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view, world;
    // Both matrices are copied out because the view is replaced below, not multiplied, and later
    // GUI draws need the old ones.
    CopyMatrix4x4Scalar(view.GetPtr(), device.GetViewMatrix());
    CopyMatrix4x4Scalar(world.GetPtr(), device.GetWorldMatrix());
    const Vector2f offset = generator.GetTextOffset(rect);
    Matrix4x4f translation;
    translation.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(translation);
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
    {
        // A pass that yields no channels is skipped; the others still draw.
        if (const Quelvar::ChannelAssigns* channels = material->SetPass(pass))
            generator.RenderMesh(*channels);
    }
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}
