// Internal calls of MirelEngine.GUILayoutUtility: the rect of a window in the window list, and
// moving it (a moved window keeps the new rect at its next registration).
#include "Runtime/ExportGenerated/GUIBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/IMGUI/GUIWindows.h"

#include <cstdint>

namespace
{
// (0, 0, 0, 0) for a window the list does not know.
Rectf GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int32_t id)
{
    return GUIWindows::GetWindowRect(GetGUIStateForScripts(), id);
}

void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int32_t id, const Rectf* rect)
{
    GUIWindows::MoveWindow(GetGUIStateForScripts(), id, *rect);
}
}

MIREL_INTERNAL_CALL(GUILayoutUtility, Internal_GetWindowRect, GUILayoutUtility_CUSTOM_Internal_GetWindowRect)
MIREL_INTERNAL_CALL(GUILayoutUtility, INTERNAL_CALL_Internal_MoveWindow, GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow)
