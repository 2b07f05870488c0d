// Internal calls of MirelEngine.GUIUtility: control IDs and keyboard focus.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/IMGUI/GUIState.h"

namespace
{
int32_t GUIUtility_CUSTOM_GetControlID(int32_t hint, int32_t focus)
{
    GUIState* state = GetGUIStatePtr();
    return state != nullptr ? state->GetControlID(hint, focus) : GetGUIIDState().nextID++;
}

int32_t GUIUtility_Get_Custom_PropKeyboardControl()
{
    const GUIState* state = GetGUIStatePtr();
    return state != nullptr ? state->keyboardControl : 0;
}

void GUIUtility_Set_Custom_PropKeyboardControl(int32_t control)
{
    if (GUIState* state = GetGUIStatePtr())
        state->keyboardControl = control;
}
}

MIREL_INTERNAL_CALL(GUIUtility, GetControlID, GUIUtility_CUSTOM_GetControlID)
MIREL_INTERNAL_CALL(GUIUtility, get_keyboardControl, GUIUtility_Get_Custom_PropKeyboardControl)
MIREL_INTERNAL_CALL(GUIUtility, set_keyboardControl, GUIUtility_Set_Custom_PropKeyboardControl)
