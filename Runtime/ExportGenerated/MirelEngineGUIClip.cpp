// Internal calls of MirelEngine.GUIClip: the clip stack and the GUI matrix of the GUI state.
// Unbalanced pops and non-invertible matrices are refused (and logged) by the clip stack itself.
#include "Runtime/ExportGenerated/GUIBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"

#include <mono/metadata/object.h>

namespace
{
void GUIClip_CUSTOM_INTERNAL_CALL_Push(const Rectf* screenRect, const Vector2f* scrollOffset, const Vector2f* renderOffset, MonoBoolean resetOffset)
{
    GUIClip::Push(GetGUIStateForScripts(), *screenRect, *scrollOffset, *renderOffset, resetOffset != 0);
}

void GUIClip_CUSTOM_Pop()
{
    GUIClip::Pop(GetGUIStateForScripts());
}

// Screen space to the top clip's space, in place.
void GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2(Vector2f* point)
{
    *point = GUIClip::ClipPoint(GetGUIStateForScripts(), *point);
}

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2(Vector2f* point)
{
    *point = GUIClip::UnclipPoint(GetGUIStateForScripts(), *point);
}

void GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect(Rectf* rect)
{
    *rect = GUIClip::UnclipRect(GetGUIStateForScripts(), *rect);
}

// 64 bytes: written through the result pointer the runtime passes first.
void GUIClip_CUSTOM_GetMatrix(Matrix4x4f* result)
{
    *result = GUIClip::GetMatrix(GetGUIStateForScripts());
}

void GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix(const Matrix4x4f* matrix)
{
    GUIClip::SetMatrix(GetGUIStateForScripts(), *matrix);
}
}

MIREL_INTERNAL_CALL(GUIClip, INTERNAL_CALL_Push, GUIClip_CUSTOM_INTERNAL_CALL_Push)
MIREL_INTERNAL_CALL(GUIClip, Pop, GUIClip_CUSTOM_Pop)
MIREL_INTERNAL_CALL(GUIClip, INTERNAL_CALL_Clip_Vector2, GUIClip_CUSTOM_INTERNAL_CALL_Clip_Vector2)
MIREL_INTERNAL_CALL(GUIClip, INTERNAL_CALL_Unclip_Vector2, GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Vector2)
MIREL_INTERNAL_CALL(GUIClip, INTERNAL_CALL_Unclip_Rect, GUIClip_CUSTOM_INTERNAL_CALL_Unclip_Rect)
MIREL_INTERNAL_CALL(GUIClip, GetMatrix, GUIClip_CUSTOM_GetMatrix)
MIREL_INTERNAL_CALL(GUIClip, INTERNAL_CALL_SetMatrix, GUIClip_CUSTOM_INTERNAL_CALL_SetMatrix)
