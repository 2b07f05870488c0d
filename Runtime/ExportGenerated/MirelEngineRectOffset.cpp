// Internal calls of MirelEngine.RectOffset. An offset made by Init is owned by its managed
// object; one of a style's offsets is borrowed (GUIStyle.GetRectOffsetPtr) and never freed here.
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"

namespace
{
// All zero.
void RectOffset_CUSTOM_Init(MonoObject* self)
{
    SetNativeRecordPointer(self, new RectOffset());
}

// Runs on the finaliser thread; a null pointer is ignored.
void RectOffset_CUSTOM_Cleanup(MonoObject* self)
{
    ReleaseNativeRecord<RectOffset>(self);
}

int RectOffset_Get_Custom_PropLeft(MonoObject* self) { return GetNativeRecordOrRaise<RectOffset>(self).left; }
int RectOffset_Get_Custom_PropRight(MonoObject* self) { return GetNativeRecordOrRaise<RectOffset>(self).right; }
int RectOffset_Get_Custom_PropTop(MonoObject* self) { return GetNativeRecordOrRaise<RectOffset>(self).top; }
int RectOffset_Get_Custom_PropBottom(MonoObject* self) { return GetNativeRecordOrRaise<RectOffset>(self).bottom; }
void RectOffset_Set_Custom_PropLeft(MonoObject* self, int value) { GetNativeRecordOrRaise<RectOffset>(self).left = value; }
void RectOffset_Set_Custom_PropRight(MonoObject* self, int value) { GetNativeRecordOrRaise<RectOffset>(self).right = value; }
void RectOffset_Set_Custom_PropTop(MonoObject* self, int value) { GetNativeRecordOrRaise<RectOffset>(self).top = value; }
void RectOffset_Set_Custom_PropBottom(MonoObject* self, int value) { GetNativeRecordOrRaise<RectOffset>(self).bottom = value; }

int RectOffset_Get_Custom_PropHorizontal(MonoObject* self)
{
    const RectOffset& offset = GetNativeRecordOrRaise<RectOffset>(self);
    return offset.left + offset.right;
}

int RectOffset_Get_Custom_PropVertical(MonoObject* self)
{
    const RectOffset& offset = GetNativeRecordOrRaise<RectOffset>(self);
    return offset.top + offset.bottom;
}

// The rect grown (direction 1) or shrunk (-1) by the offsets, in the order x, y, then width and
// height with the first side before the second. The int offsets become floats first; the rect
// passed in is not changed.
Rectf MoveRectSides(const RectOffset& offset, const Rectf& rect, float direction)
{
    const float left = direction * static_cast<float>(offset.left), right = direction * static_cast<float>(offset.right);
    const float top = direction * static_cast<float>(offset.top), bottom = direction * static_cast<float>(offset.bottom);
    return Rectf(rect.x - left, rect.y - top, rect.width + left + right, rect.height + top + bottom);
}

Rectf RectOffset_CUSTOM_INTERNAL_CALL_Add(MonoObject* self, const Rectf* rect)
{
    return MoveRectSides(GetNativeRecordOrRaise<RectOffset>(self), *rect, 1.0f);
}

Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(MonoObject* self, const Rectf* rect)
{
    return MoveRectSides(GetNativeRecordOrRaise<RectOffset>(self), *rect, -1.0f);
}
}

MIREL_INTERNAL_CALL(RectOffset, Init, RectOffset_CUSTOM_Init)
MIREL_INTERNAL_CALL(RectOffset, Cleanup, RectOffset_CUSTOM_Cleanup)
MIREL_INTERNAL_CALL(RectOffset, get_left, RectOffset_Get_Custom_PropLeft)
MIREL_INTERNAL_CALL(RectOffset, set_left, RectOffset_Set_Custom_PropLeft)
MIREL_INTERNAL_CALL(RectOffset, get_right, RectOffset_Get_Custom_PropRight)
MIREL_INTERNAL_CALL(RectOffset, set_right, RectOffset_Set_Custom_PropRight)
MIREL_INTERNAL_CALL(RectOffset, get_top, RectOffset_Get_Custom_PropTop)
MIREL_INTERNAL_CALL(RectOffset, set_top, RectOffset_Set_Custom_PropTop)
MIREL_INTERNAL_CALL(RectOffset, get_bottom, RectOffset_Get_Custom_PropBottom)
MIREL_INTERNAL_CALL(RectOffset, set_bottom, RectOffset_Set_Custom_PropBottom)
MIREL_INTERNAL_CALL(RectOffset, get_horizontal, RectOffset_Get_Custom_PropHorizontal)
MIREL_INTERNAL_CALL(RectOffset, get_vertical, RectOffset_Get_Custom_PropVertical)
MIREL_INTERNAL_CALL(RectOffset, INTERNAL_CALL_Add, RectOffset_CUSTOM_INTERNAL_CALL_Add)
MIREL_INTERNAL_CALL(RectOffset, INTERNAL_CALL_Remove, RectOffset_CUSTOM_INTERNAL_CALL_Remove)
