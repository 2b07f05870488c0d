#pragma once
// The GUI clip stack and the GUI matrix, kept inside the GUI state.
//
// Three spaces: screen space (the event's mouse position as queued, origin top left, y down),
// GUI space (screen space through the inverse GUI matrix) and the local space of the top clip
// (GUI space minus the clip's position and scroll offset), in which scripts draw and receive
// mouse positions. Between BeginOnGUI and EndOnGUI the current event's mouse position and delta
// are in the top clip's local space; on a repaint every change of the top sets the device's
// viewport and projection so that local coordinates land in place, and hands the top's visible
// rect to the GUI texture drawing, whose clip texture masks what lies outside it.
//
// Errors are logged and change nothing. Main thread only.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

#include <vector>

class GUIState;
class InputEvent;

// A GUI rect contains a point when x lies in [x, x + width) and y in [y, y + height).
inline bool GUIRectContains(const Rectf& rect, const Vector2f& p)
{
    return p.x >= rect.x && p.x < rect.x + rect.width && p.y >= rect.y && p.y < rect.y + rect.height;
}

struct GUIClipEntry
{
    Rectf screenRect;            // visible part in GUI space, cut to the parent's
    Rectf physicalRect;          // as pushed, in the parent's local space
    Vector2f scrollOffset;       // as pushed, plus the part that stuck out left / above
    Vector2f globalScrollOffset; // the parent's plus this scroll offset
    Vector2f renderOffset;       // where drawing lands on the render target
};

struct GUIClipState
{
    GUIClipState();

    std::vector<GUIClipEntry> stack;          // bottom: the root entry of the OnGUI call
    Matrix4x4f matrix;                        // GUI.matrix
    Matrix4x4f inverseMatrix;
    Vector2f absoluteMousePosition{0, 0};     // screen space, when the call began
    Vector2f absoluteLastMousePosition{0, 0}; // the same minus the event's delta
    Rectf visibleRect{0, 0, 0, 0};            // the top's visible area in its own local space
    int mouseInside = 0;                      // the mouse lies in the top's screen rect

    // Whether a position lies inside the visible rect (the top's local space).
    bool IsInsideVisibleRect(const Vector2f& position) const
    {
        return GUIRectContains(visibleRect, position);
    }
};

namespace GUIClip
{
    // Bracket of an OnGUI call or window call: identity matrix, the root entry (GUI space,
    // -10000 .. 30000 both ways); the end checks the balance (not for ignored and used events)
    // and gives the event its screen-space mouse position and delta back.
    void BeginOnGUI(GUIState& state);
    void EndOnGUI(GUIState& state);
    // After an OnGUI call that raised: drops the whole stack.
    void Clear(GUIState& state);

    // A clip rect in the top's local space; reset: drawing offset from this clip's own place.
    void Push(GUIState& state, const Rectf& screenRect, const Vector2f& scrollOffset, const Vector2f& renderOffset, bool resetOffset);
    void Pop(GUIState& state);
    // An invertible matrix only (else logged, the old one kept).
    void SetMatrix(GUIState& state, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix(const GUIState& state);

    // Screen space to the top's local space and back ((0, 0) with an empty stack). Unclipping
    // adds the offsets after the matrix, so with a matrix it is not the exact inverse.
    Vector2f ClipPoint(const GUIState& state, const Vector2f& point);
    Vector2f UnclipPoint(const GUIState& state, const Vector2f& point);
    // Moves a local rect into GUI space (no matrix).
    Rectf UnclipRect(const GUIState& state, const Rectf& rect);

    // Makes entry the current clip: the event's mouse position and delta (a scroll wheel keeps
    // its delta), the mouse-inside flag, the visible rect and, on a repaint, the device.
    void Apply(GUIState& state, const GUIClipEntry& entry);

    // The projection a repaint inside entry gives the device under the GUI matrix: the entry's
    // local space onto its pixels of a target of the size given.
    Matrix4x4f CalcProjection(const Matrix4x4f& matrix, const GUIClipEntry& entry, float targetWidth, float targetHeight);
    // The size of what is drawn on: the active render texture, else the screen; 0 x 0 without
    // either.
    void GetTargetSize(float& width, float& height);
    // A x (x, y, 0, 1) divided by w; (0, 0) when |w| <= 1e-7.
    Vector2f ProjectPoint(const Matrix4x4f& matrix, const Vector2f& point);
}
