#pragma once
// Stand-in for the GUI clip stack, as far as the GUI state and its dispatch use it: the bracket
// around every OnGUI call and the window pass, the reset after an OnGUI call that raised, and
// the visible rect that the event filters test the mouse against. Here there is no stack: the
// visible rect is the whole screen (unbounded before the screen manager knows a size), the
// mouse position is not converted into clip space and nothing is drawn. The clip area replaces
// this file. Main thread only.
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class GUIState;

struct GUIClipState
{
    // The current clip in GUI pixels (origin top left).
    Rectf visibleRect{-1e30f, -1e30f, 2e30f, 2e30f};

    // Whether a mouse position lies inside the current clip.
    bool IsInsideVisibleRect(const Vector2f& position) const
    {
        return position.x >= visibleRect.x && position.x < visibleRect.GetXMax() && position.y >= visibleRect.y && position.y < visibleRect.GetYMax();
    }
};

namespace GUIClip
{
    // Before an OnGUI call or a window pass: the clip is the screen again.
    void BeginOnGUI(GUIState& state);
    void EndOnGUI(GUIState& state);
    // After an OnGUI call that raised: drops what the call pushed.
    void Clear(GUIState& state);
}
