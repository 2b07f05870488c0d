// Internal calls of MirelEngine.GUIUtility: control IDs, the hot and keyboard controls, the
// mouse-used flag, the OnGUI depth, the windows' eaten-event flag, text-field input and the copy
// buffer. The skin loading call lives with the skins.
#include "Runtime/ExportGenerated/GUIBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "PlatformDependent/iPhonePlayer/SystemServices.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include <cstdint>

namespace
{
int32_t GUIUtility_CUSTOM_GetControlID(int32_t hint, int32_t focus)
{
    return GetGUIStateForScripts().GetControlID(hint, focus);
}

int32_t GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int32_t focus, const Rectf* rect)
{
    return GetGUIStateForScripts().GetControlIDForRect(hint, focus, *rect);
}

// The counter's value, then the counter moves on: IDs no control list keeps.
int32_t GUIUtility_CUSTOM_GetPermanentControlID()
{
    return GetGUIStateForScripts().GetPermanentControlID();
}

int32_t GUIUtility_CUSTOM_Internal_GetHotControl()
{
    return GetGUIStateForScripts().GetIDState().hotControl;
}

void GUIUtility_CUSTOM_Internal_SetHotControl(int32_t control)
{
    GetGUIStateForScripts().GetIDState().hotControl = control;
}

int32_t GUIUtility_Get_Custom_PropKeyboardControl()
{
    return GetGUIStateForScripts().keyboardControl;
}

void GUIUtility_Set_Custom_PropKeyboardControl(int32_t control)
{
    GetGUIStateForScripts().keyboardControl = control;
}

MonoBoolean GUIUtility_Get_Custom_PropMouseUsed()
{
    return GetGUIStateForScripts().mouseUsed != 0;
}

void GUIUtility_Set_Custom_PropMouseUsed(MonoBoolean used)
{
    GetGUIStateForScripts().mouseUsed = used != 0;
}

int32_t GUIUtility_CUSTOM_Internal_GetGUIDepth()
{
    return GetGUIStateForScripts().onGUIDepth;
}

// Without an event manager (no GUI pass has run or will) there is no event to have eaten.
void GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent(MonoBoolean eaten)
{
    if (GUIEventManager* manager = GetGUIEventManagerPtr())
        manager->SetDidGUIWindowsEatLastEvent(eaten != 0);
}

MonoBoolean GUIUtility_Get_Custom_PropTextFieldInput()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput();
}

void GUIUtility_Set_Custom_PropTextFieldInput(MonoBoolean input)
{
    if (InputManager* manager = GetInputManagerPtr())
        manager->SetTextFieldInput(input != 0);
}

MonoString* GUIUtility_Get_Custom_PropSystemCopyBuffer()
{
    return ScriptingStringNewFromStdString(GetSystemCopyBuffer());
}

void GUIUtility_Set_Custom_PropSystemCopyBuffer(MonoString* text)
{
    SetSystemCopyBuffer(ScriptingStringArgToStdString(&text));
}

// Main thread only, like the GUI.
int g_GUIPassExitCount = 0;

// Leaving a GUI pass is the managed side's work; it is only counted here.
void GUIUtility_CUSTOM_Internal_ExitGUI()
{
    ++g_GUIPassExitCount;
}

// The player keeps no undo history.
void GUIUtility_CUSTOM_UpdateUndoName()
{
}
}

int GetGUIPassExitCount()
{
    return g_GUIPassExitCount;
}

MIREL_INTERNAL_CALL(GUIUtility, GetControlID, GUIUtility_CUSTOM_GetControlID)
MIREL_INTERNAL_CALL(GUIUtility, INTERNAL_CALL_Internal_GetNextControlID2, GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2)
MIREL_INTERNAL_CALL(GUIUtility, GetPermanentControlID, GUIUtility_CUSTOM_GetPermanentControlID)
MIREL_INTERNAL_CALL(GUIUtility, Internal_GetHotControl, GUIUtility_CUSTOM_Internal_GetHotControl)
MIREL_INTERNAL_CALL(GUIUtility, Internal_SetHotControl, GUIUtility_CUSTOM_Internal_SetHotControl)
MIREL_INTERNAL_CALL(GUIUtility, get_keyboardControl, GUIUtility_Get_Custom_PropKeyboardControl)
MIREL_INTERNAL_CALL(GUIUtility, set_keyboardControl, GUIUtility_Set_Custom_PropKeyboardControl)
MIREL_INTERNAL_CALL(GUIUtility, get_mouseUsed, GUIUtility_Get_Custom_PropMouseUsed)
MIREL_INTERNAL_CALL(GUIUtility, set_mouseUsed, GUIUtility_Set_Custom_PropMouseUsed)
MIREL_INTERNAL_CALL(GUIUtility, Internal_GetGUIDepth, GUIUtility_CUSTOM_Internal_GetGUIDepth)
MIREL_INTERNAL_CALL(GUIUtility, SetDidGUIWindowsEatLastEvent, GUIUtility_CUSTOM_SetDidGUIWindowsEatLastEvent)
MIREL_INTERNAL_CALL(GUIUtility, get_textFieldInput, GUIUtility_Get_Custom_PropTextFieldInput)
MIREL_INTERNAL_CALL(GUIUtility, set_textFieldInput, GUIUtility_Set_Custom_PropTextFieldInput)
MIREL_INTERNAL_CALL(GUIUtility, get_systemCopyBuffer, GUIUtility_Get_Custom_PropSystemCopyBuffer)
MIREL_INTERNAL_CALL(GUIUtility, set_systemCopyBuffer, GUIUtility_Set_Custom_PropSystemCopyBuffer)
MIREL_INTERNAL_CALL(GUIUtility, Internal_ExitGUI, GUIUtility_CUSTOM_Internal_ExitGUI)
MIREL_INTERNAL_CALL(GUIUtility, UpdateUndoName, GUIUtility_CUSTOM_UpdateUndoName)
