#pragma once
// How the immediate-mode GUI clips: every GUI texture, text and highlight is drawn with a shader
// that also samples a 16 x 16 clip texture (opaque inside a one-texel transparent frame) through
// texture coordinates that the clip-texture matrix derives from the current GUI clip rect: a
// point inside the rect lands in the opaque interior, every point outside in the frame, which
// clamped addressing extends without end. Changing the clip rect rewrites one built-in matrix
// ("_GUIClipTextureMatrix"); nothing else of the pipeline changes.
//
// Here too: the GUI's three built-in materials (made on first use, hide flags 13, never saved)
// and the bordered texture draw of the styles. Main thread only.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>

class Texture;
class Texture2D;
namespace Mirel
{
class Material;
}

// The current clip rect (GUI local pixels); (0, 0, 1, 1) before the first SetGUIClipRect.
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();
// The clip-texture matrix of a rect: x and y scaled by 0.875 / size (+infinity for a size of 0
// or less) and moved so that the rect's corners map to 1/16 and 15/16.
Matrix4x4f CalcGUIClipTextureMatrix(const Rectf& rect);

// The clip texture: made and bound as the global "_GUIClipTexture" (matrix from
// "_GUIClipTextureMatrix", eye-linear coordinates) on the first call. Null without a device.
Texture2D* GetGUIClipTexture();
// Texel of the clip texture: 255 inside, 0 on the outermost row or column.
void FillGUIClipTexturePixel(uint8_t* texel, int x, int y, int width, int height);

// "Internal-GUITextureClip.shader", "Internal-GUITextureBlit.shader" and
// "Internal-GUITextureClipText.shader" of the built-in resources, each made on first use.
// A missing shader gives a material without a shader (null while there is no such resource).
Mirel::Material* GetGUIBlendMaterial();
Mirel::Material* GetGUIBlitMaterial();
Mirel::Material* GetGUITextMaterial();

// The whole texture into rect with nine-slice borders, in the colour (clamped, to bytes), with
// the blend material.
void DrawGUITextureWithBorder(const Rectf& rect, Texture* texture, int left, int right, int top, int bottom, const ColorRGBAf& color);
// A float colour as bytes: each channel clamped to 0..1, times 255, plus 0.5, truncated.
ColorRGBA32 GUIColorToBytes(const ColorRGBAf& color);

// What a test sees of the GUI's drawing: every bordered texture draw and every text draw, with
// the clip rect in force at that moment, before it reaches the device.
class TextMeshGenerator2;
struct GUIDrawRecord
{
    enum Kind { kTexture = 0, kText = 1 };
    int kind;
    Rectf rect;
    const Texture* texture;                 // kTexture
    const TextMeshGenerator2* generator;    // kText
    ColorRGBAf color;
    int left, right, top, bottom;           // kTexture borders
    Rectf clipRect;
};
typedef void (*GUIDrawObserver)(const GUIDrawRecord& record, void* userData);
void SetGUIDrawObserver(GUIDrawObserver observer, void* userData);
void NotifyGUIDrawObserver(const GUIDrawRecord& record);
