#pragma once
// The internal calls that MirelEngine.TouchScreenKeyboard and MirelEngine.iPhoneKeyboard share:
// both faces keep their native keyboard (the platform services' TouchScreenKeyboard) in their
// first field "m_Ptr", made by the constructor helper and freed by Destroy. Calls on an object
// whose keyboard is gone answer "" or false and change nothing, raising nothing.
#include <mono/metadata/object.h>

#include <cstdint>

class TouchScreenKeyboard;

// The opening arguments, passed by value: the managed TouchScreenKeyboard_ and
// iPhoneKeyboard_InternalConstructorHelperArguments (28 bytes with 4-byte references; here
// the references are full pointers). Flag words: non-zero is true.
struct ScriptingKeyboardArguments
{
    MonoString* text;
    MonoString* textPlaceholder;
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};

// The keyboard of a managed keyboard object; null for a null object or one without a keyboard.
TouchScreenKeyboard* ScriptingKeyboard(MonoObject* self);

void Keyboard_CUSTOM_InternalConstructorHelper(MonoObject* self, ScriptingKeyboardArguments arguments);
void Keyboard_CUSTOM_Destroy(MonoObject* self);
MonoString* Keyboard_Get_Custom_PropText(MonoObject* self);
void Keyboard_Set_Custom_PropText(MonoObject* self, MonoString* text);
void Keyboard_Set_Custom_PropHideInput(MonoBoolean hide);
