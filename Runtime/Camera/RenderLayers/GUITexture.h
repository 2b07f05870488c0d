#pragma once
// GUITexture: a GUI element that draws one texture flat on the screen. Its rectangle in the
// camera's pixel viewport r: centre at (r.x + p.x * r.width, r.y + p.y * r.height) and size
// (s.x * r.width, s.y * r.height) from its transform's local position p and local scale s, then
// moved and grown by the pixel inset (x, y, width, height). Drawn with the nine-slice borders
// and the colour (0.5 grey draws the texture as it is) through the built-in GUI texture
// material. Serialized after the behaviour part: "m_Texture", "m_Color", "m_PixelInset",
// "m_LeftBorder", "m_RightBorder", "m_TopBorder", "m_BottomBorder". Main thread only.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Texture;

class GUITexture final : public GUIElement
{
public:
    static constexpr int kClassID = ClassID(GUITexture);

    GUITexture(MemLabelId label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
    void Reset() override;

    // Sets a pixel matrix over the camera rectangle and draws the texture (nothing without one).
    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf ComputeScreenRect(const Rectf& cameraRect, const Transform* transform) override;
    // The same quad into the layer's batch.
    bool AddToGUITextureBatch(const Rectf& cameraRect, const Transform* transform, GUITextureBatch& batch) override;
    // A plain quad when all four borders are 0.
    bool GetPlainQuad(const Rectf& cameraRect, const Transform* transform, float mirror, Rectf& outRect, ColorRGBA32& outColor,
                      int32_t& outTextureID) override;

    DECLARE_OBJECT_SERIALIZE()

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color)
    {
        m_Color = color;
        DrawnStateChanged();
    }
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset)
    {
        m_PixelInset = inset;
        DrawnStateChanged();
    }
    void SetBorders(int left, int right, int top, int bottom);
    // The vertex colour an element's colour draws with: each channel clamped to 0..1, times 255,
    // rounded to the nearest byte (halves up); NaN gives 0.
    static ColorRGBA32 ToVertexColor(const ColorRGBAf& color);

    static void RegisterClass();

private:
    // The texture to draw, or null when there is nothing to draw (no texture, device or area).
    Texture* GetDrawnTexture(const Rectf& cameraRect) const;
    Rectf GetMirroredScreenRect(const Rectf& cameraRect, const Transform* transform, float mirror);
    ColorRGBA32 GetVertexColor() const;

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    // The vertex colour of m_ConvertedColor: converted again when m_Color's bits differ from
    // those (however m_Color was written), else taken as it is.
    mutable ColorRGBAf m_ConvertedColor;
    mutable ColorRGBA32 m_VertexColor;
    Rectf m_PixelInset = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    int m_LeftBorder = 0, m_RightBorder = 0, m_TopBorder = 0, m_BottomBorder = 0;
};
