// Internal calls of MirelEngine.GUIStyleState. A state made by Init is owned by its managed
// object; one of a style's states is borrowed (GUIStyle.GetStyleStatePtr) and never freed here.
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"

namespace
{
// No background, text colour (0, 0, 0, 1).
void GUIStyleState_CUSTOM_Init(MonoObject* self)
{
    SetNativeRecordPointer(self, new GUIStyleState());
}

// Runs on the finaliser thread; a null pointer is ignored.
void GUIStyleState_CUSTOM_Cleanup(MonoObject* self)
{
    ReleaseNativeRecord<GUIStyleState>(self);
}

void GUIStyleState_CUSTOM_INTERNAL_set_textColor(MonoObject* self, const ColorRGBAf* value)
{
    GetNativeRecordOrRaise<GUIStyleState>(self).textColor = *value;
}
}

MIREL_INTERNAL_CALL(GUIStyleState, Init, GUIStyleState_CUSTOM_Init)
MIREL_INTERNAL_CALL(GUIStyleState, Cleanup, GUIStyleState_CUSTOM_Cleanup)
MIREL_INTERNAL_CALL(GUIStyleState, INTERNAL_set_textColor, GUIStyleState_CUSTOM_INTERNAL_set_textColor)
