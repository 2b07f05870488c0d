// Internal calls of MirelEngine.GUI: the GUI state's script properties.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/IMGUI/GUIState.h"

namespace
{
int32_t GUI_Get_Custom_PropDepth()
{
    const GUIState* state = GetGUIStatePtr();
    return state != nullptr ? state->depth : 0;
}

void GUI_Set_Custom_PropDepth(int32_t depth)
{
    if (GUIState* state = GetGUIStatePtr())
        state->depth = depth;
}
}

MIREL_INTERNAL_CALL(GUI, get_depth, GUI_Get_Custom_PropDepth)
MIREL_INTERNAL_CALL(GUI, set_depth, GUI_Set_Custom_PropDepth)
