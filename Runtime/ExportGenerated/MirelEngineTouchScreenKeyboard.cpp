// Internal calls of MirelEngine.TouchScreenKeyboard (KeyboardBindings.h) and its done flag.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/KeyboardBindings.h"

#include "PlatformDependent/iPhonePlayer/Input/TouchScreenKeyboard.h"

namespace
{
// The platform keyboard's flag, shared by every keyboard object; false without a keyboard.
MonoBoolean TouchScreenKeyboard_Get_Custom_PropDone(MonoObject* self)
{
    return ScriptingKeyboard(self) != nullptr && TouchScreenKeyboard::IsDone();
}
}

MIREL_INTERNAL_CALL(TouchScreenKeyboard, TouchScreenKeyboard_InternalConstructorHelper, Keyboard_CUSTOM_InternalConstructorHelper)
MIREL_INTERNAL_CALL(TouchScreenKeyboard, Destroy, Keyboard_CUSTOM_Destroy)
MIREL_INTERNAL_CALL(TouchScreenKeyboard, get_text, Keyboard_Get_Custom_PropText)
MIREL_INTERNAL_CALL(TouchScreenKeyboard, set_text, Keyboard_Set_Custom_PropText)
MIREL_INTERNAL_CALL(TouchScreenKeyboard, set_hideInput, Keyboard_Set_Custom_PropHideInput)
MIREL_INTERNAL_CALL(TouchScreenKeyboard, get_done, TouchScreenKeyboard_Get_Custom_PropDone)
