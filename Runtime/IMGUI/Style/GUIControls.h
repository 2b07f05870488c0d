#pragma once
// The immediate-mode controls that run natively: the toggle, the button and the label. Each
// takes its control ID from the GUI state, reads the event type it sees (the state's filters)
// and draws through its style on a repaint. Mouse positions and rects are in the current clip's
// local space. Main thread only.
#include "Runtime/Math/Rect.h"

class GUIState;
class GUIStyle;
struct GUIContent;

namespace IMGUI
{
    // The button's control-ID hint: the same on every pass, so its ID stays stable.
    inline constexpr int kButtonHint = 2001146706;

    // A press inside makes the control hot; its release flips the value when still inside.
    bool DoToggle(GUIState& state, const Rectf& rect, bool value, const GUIContent& content, const GUIStyle& style, int controlID);
    // True on the release inside of a press that began inside.
    bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
    // Draws on a repaint; its tooltip counts only under the mouse and inside the visible rect.
    void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style);
}
