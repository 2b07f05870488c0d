#pragma once
// The GUI's text draw: a layout generator's mesh (submesh 0 only; glyphs moved to other
// material slots by markup are not drawn here) with the style's font texture through the GUI
// text material, placed at rect by the generator's anchor. The device's view and world matrices
// are restored afterwards. Main thread only.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class GUIStyle;
class TextMeshGenerator2;

void DrawGUIText(const GUIStyle& style, const Rectf& rect, TextMeshGenerator2& generator, const ColorRGBAf& color);
