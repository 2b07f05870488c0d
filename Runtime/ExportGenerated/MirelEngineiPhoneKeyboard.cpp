// Internal calls of MirelEngine.iPhoneKeyboard: the calls it shares with TouchScreenKeyboard
// (KeyboardBindings.h), showing and hiding it again, its area and visibility.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/KeyboardBindings.h"

#include "PlatformDependent/iPhonePlayer/Input/TouchScreenKeyboard.h"

namespace
{
// True shows the keyboard again as this object opened it; nothing without a keyboard.
void iPhoneKeyboard_Set_Custom_PropActive(MonoObject* self, MonoBoolean active)
{
    if (TouchScreenKeyboard* keyboard = ScriptingKeyboard(self))
        keyboard->SetActive(active != 0);
}

// Returned by value (16 bytes).
Rectf iPhoneKeyboard_Get_Custom_PropArea()
{
    return TouchScreenKeyboard::GetArea();
}

MonoBoolean iPhoneKeyboard_Get_Custom_PropVisible()
{
    return TouchScreenKeyboard::IsVisible();
}
}

MIREL_INTERNAL_CALL(iPhoneKeyboard, iPhoneKeyboard_InternalConstructorHelper, Keyboard_CUSTOM_InternalConstructorHelper)
MIREL_INTERNAL_CALL(iPhoneKeyboard, Destroy, Keyboard_CUSTOM_Destroy)
MIREL_INTERNAL_CALL(iPhoneKeyboard, get_text, Keyboard_Get_Custom_PropText)
MIREL_INTERNAL_CALL(iPhoneKeyboard, set_text, Keyboard_Set_Custom_PropText)
MIREL_INTERNAL_CALL(iPhoneKeyboard, set_hideInput, Keyboard_Set_Custom_PropHideInput)
MIREL_INTERNAL_CALL(iPhoneKeyboard, set_active, iPhoneKeyboard_Set_Custom_PropActive)
MIREL_INTERNAL_CALL(iPhoneKeyboard, get_area, iPhoneKeyboard_Get_Custom_PropArea)
MIREL_INTERNAL_CALL(iPhoneKeyboard, get_visible, iPhoneKeyboard_Get_Custom_PropVisible)
