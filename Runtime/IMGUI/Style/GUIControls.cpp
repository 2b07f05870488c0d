/*
 * Turns mouse events into clicks for the toggle and the button, and draws all three controls on a
 * repaint. The control that took the press stays in hotControl until the release, which links the
 * separate events of one click. An event a control handles becomes kUsed.
 */
#include "Runtime/IMGUI/Style/GUIControls.h"

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
// The press, release and drag handling the toggle and the button share; true on a click.
bool HandleMouse(GUIState& state, const Rectf& rect, int controlID, int type)
{
    InputEvent& event = state.GetEvent();
    GUIIDState& ids = state.GetIDState();
    switch (type)
    {
    case InputEvent::kMouseDown:
        if (GUIRectContains(rect, event.mousePosition))
        {
            // Becoming hot here is what lets this control, and no other, answer the later drag and
            // release.
            ids.hotControl = controlID;
            event.type = InputEvent::kUsed;
        }
        return false;
    case InputEvent::kMouseUp:
        if (ids.hotControl != controlID)
            return false;
        // Cleared before the position test, so a release outside ends the press without a click
        // and leaves no control hot.
        ids.hotControl = 0;
        event.type = InputEvent::kUsed;
        if (!GUIRectContains(rect, event.mousePosition))
            return false;
        state.changed = 1;
        return true;
    case InputEvent::kMouseDrag:
        // The hot control takes the drag even when the mouse has left its rect.
        if (ids.hotControl == controlID)
            event.type = InputEvent::kUsed;
        return false;
    default:
        return false;
    }
}
} // namespace

bool IMGUI::DoToggle(GUIState& state, const Rectf& rect, bool value, const GUIContent& content, const GUIStyle& style, int controlID)
{
    const int type = state.GetEventTypeForControl(state.GetEvent(), controlID);
    if (type == InputEvent::kRepaint)
    {
        style.DrawForControl(state, rect, content, controlID, value);
        return value;
    }
    return HandleMouse(state, rect, controlID, type) ? !value : value;
}

bool IMGUI::DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // Requested for every event type, before any branch, so the layout, mouse and repaint passes
    // ask for IDs in the same order.
    const int id = state.GetControlIDForRect(kButtonHint, 0, rect);
    const int type = state.GetEventTypeForControl(state.GetEvent(), id);
    if (type == InputEvent::kRepaint)
    {
        style.DrawForControl(state, rect, content, id, false);
        return false;
    }
    return HandleMouse(state, rect, id, type);
}

void IMGUI::DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
{
    // A label takes no control ID and reads the unfiltered event type.
    if (state.GetEvent().type != InputEvent::kRepaint)
        return;
    style.Draw(state, rect, content, false, false, false, false);
    const Vector2f mouse = state.GetEvent().mousePosition;
    if (!content.tooltip.IsEmpty() && GUIRectContains(rect, mouse) && state.clip.IsInsideVisibleRect(mouse))
        GUIStyle::SetMouseTooltip(state, content.tooltip, rect);
}
