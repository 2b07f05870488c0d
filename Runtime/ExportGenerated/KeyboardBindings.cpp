#include "Runtime/ExportGenerated/KeyboardBindings.h"

#include "PlatformDependent/iPhonePlayer/Input/TouchScreenKeyboard.h"
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include <string>

TouchScreenKeyboard* ScriptingKeyboard(MonoObject* self)
{
    return GetNativeRecord<TouchScreenKeyboard>(self);
}

// Opens the keyboard; a second call on one object first frees the keyboard it had.
void Keyboard_CUSTOM_InternalConstructorHelper(MonoObject* self, ScriptingKeyboardArguments arguments)
{
    if (self == nullptr)
        RaiseNullReferenceException();
    const std::string text = ScriptingStringToStdString(arguments.text);
    const std::string placeholder = ScriptingStringToStdString(arguments.textPlaceholder);
    ReleaseNativeRecord<TouchScreenKeyboard>(self);
    TouchScreenKeyboard* keyboard = new TouchScreenKeyboard(text.c_str(), arguments.keyboardType, arguments.autocorrection != 0,
                                                            arguments.multiline != 0, arguments.secure != 0, arguments.alert != 0,
                                                            placeholder.c_str());
    SetNativeRecordPointer(self, keyboard);
}

// From the finaliser or a script: frees the keyboard and clears the pointer, so a second call does
// nothing. A keyboard on screen stays shown.
void Keyboard_CUSTOM_Destroy(MonoObject* self)
{
    ReleaseNativeRecord<TouchScreenKeyboard>(self);
}

MonoString* Keyboard_Get_Custom_PropText(MonoObject* self)
{
    const TouchScreenKeyboard* keyboard = ScriptingKeyboard(self);
    return ScriptingStringNewFromStdString(keyboard != nullptr ? keyboard->GetText() : std::string());
}

void Keyboard_Set_Custom_PropText(MonoObject* self, MonoString* text)
{
    if (TouchScreenKeyboard* keyboard = ScriptingKeyboard(self))
        keyboard->SetText(ScriptingStringToStdString(text).c_str());
}

void Keyboard_Set_Custom_PropHideInput(MonoBoolean hide)
{
    TouchScreenKeyboard::SetHideInput(hide != 0);
}
