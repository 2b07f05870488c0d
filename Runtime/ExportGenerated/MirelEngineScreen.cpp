// Internal calls of MirelEngine.Screen, over the screen manager. Before the screen manager
// exists (and after it is gone) the screen reads as 0 by 0 in orientation 0 and requests are
// dropped.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/Graphics/ScreenManager.h"

namespace
{
int Screen_Get_Custom_PropWidth()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetWidth() : 0;
}

int Screen_Get_Custom_PropHeight()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetHeight() : 0;
}

int Screen_Get_Custom_PropOrientation()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? screen->GetScreenOrientation() : 0;
}

// Only the request is stored: the platform layer turns the interface at its next orientation
// update, and the getter keeps answering the orientation in effect until then.
void Screen_Set_Custom_PropOrientation(int orientation)
{
    if (ScreenManager* screen = GetScreenManager())
        screen->SetRequestedOrientation(orientation);
}
}

MIREL_INTERNAL_CALL(Screen, get_width, Screen_Get_Custom_PropWidth)
MIREL_INTERNAL_CALL(Screen, get_height, Screen_Get_Custom_PropHeight)
MIREL_INTERNAL_CALL(Screen, get_orientation, Screen_Get_Custom_PropOrientation)
MIREL_INTERNAL_CALL(Screen, set_orientation, Screen_Set_Custom_PropOrientation)
