// Internal calls of MirelEngine.GUI (the GUI state's colours, flags, depth and tooltips, the
// native label, button and toggle, named controls, the windows, the GUI materials) and of
// MirelEngine.GUISettings. Each reads or changes the global GUI state or forwards to the GUI's
// controls and window list; nothing is kept here.
#include "Runtime/ExportGenerated/GUIBindings.h"
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/IMGUI/GUIClipTexture.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/Style/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"

#include <mono/metadata/object.h>

#include <cstdint>
#include <string>

namespace
{
// ---- Colours, flags and depth ---------------------------------------------------------------

void GUI_CUSTOM_INTERNAL_get_color(ColorRGBAf* value)
{
    *value = GetGUIStateForScripts().color;
}

void GUI_CUSTOM_INTERNAL_set_color(const ColorRGBAf* value)
{
    GetGUIStateForScripts().color = *value;
}

void GUI_CUSTOM_INTERNAL_get_backgroundColor(ColorRGBAf* value)
{
    *value = GetGUIStateForScripts().backgroundColor;
}

void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf* value)
{
    GetGUIStateForScripts().backgroundColor = *value;
}

void GUI_CUSTOM_INTERNAL_get_contentColor(ColorRGBAf* value)
{
    *value = GetGUIStateForScripts().contentColor;
}

void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf* value)
{
    GetGUIStateForScripts().contentColor = *value;
}

MonoBoolean GUI_Get_Custom_PropEnabled()
{
    return GetGUIStateForScripts().enabled != 0;
}

void GUI_Set_Custom_PropEnabled(MonoBoolean enabled)
{
    GetGUIStateForScripts().enabled = enabled != 0;
}

MonoBoolean GUI_Get_Custom_PropChanged()
{
    return GetGUIStateForScripts().changed != 0;
}

void GUI_Set_Custom_PropChanged(MonoBoolean changed)
{
    GetGUIStateForScripts().changed = changed != 0;
}

int32_t GUI_Get_Custom_PropDepth()
{
    return GetGUIStateForScripts().depth;
}

void GUI_Set_Custom_PropDepth(int32_t depth)
{
    GetGUIStateForScripts().depth = depth;
}

// ---- Tooltips -------------------------------------------------------------------------------

// An absent or empty tooltip gives null.
MonoString* TooltipToScript(const UTF16String* tooltip)
{
    return tooltip != nullptr ? tooltip->ToScriptString() : nullptr;
}

MonoString* GUI_CUSTOM_Internal_GetTooltip()
{
    return TooltipToScript(GetGUIStateForScripts().GetTooltip());
}

MonoString* GUI_CUSTOM_Internal_GetMouseTooltip()
{
    return TooltipToScript(GetGUIStateForScripts().GetMouseTooltip());
}

// Both the mouse tooltip and the tooltip become copies of the text (a null string is empty).
void GUI_CUSTOM_Internal_SetTooltip(MonoString* text)
{
    const UTF16String tooltip(ScriptingStringArgToStdString(&text).c_str());
    GUIState& state = GetGUIStateForScripts();
    state.SetMouseTooltip(&tooltip);
    state.SetTooltip(&tooltip);
}

// ---- Controls -------------------------------------------------------------------------------
// The style and the content are checked before the control touches the GUI state.

void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf* position, MonoObject* content, GUIStyle* style)
{
    const GUIStyle& nativeStyle = NativeStyleOrRaise(style);
    const GUIContent& nativeContent = ScriptGUIContentToTemp(content);
    IMGUI::DoLabel(GetGUIStateForScripts(), *position, nativeContent, nativeStyle);
}

MonoBoolean GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf* position, MonoObject* content, GUIStyle* style)
{
    const GUIStyle& nativeStyle = NativeStyleOrRaise(style);
    const GUIContent& nativeContent = ScriptGUIContentToTemp(content);
    return IMGUI::DoButton(GetGUIStateForScripts(), *position, nativeContent, nativeStyle);
}

MonoBoolean GUI_CUSTOM_INTERNAL_CALL_DoToggle(const Rectf* position, int32_t controlID, MonoBoolean value, MonoObject* content, GUIStyle* style)
{
    const GUIStyle& nativeStyle = NativeStyleOrRaise(style);
    const GUIContent& nativeContent = ScriptGUIContentToTemp(content);
    return IMGUI::DoToggle(GetGUIStateForScripts(), *position, value != 0, nativeContent, nativeStyle, controlID);
}

// ---- Named controls -------------------------------------------------------------------------

void GUI_CUSTOM_SetNextControlName(MonoString* name)
{
    GetGUIStateForScripts().SetNextControlName(ScriptingStringArgToStdString(&name));
}

MonoString* GUI_CUSTOM_GetNameOfFocusedControl()
{
    return ScriptingStringNewFromStdString(GetGUIStateForScripts().GetNameOfFocusedControl());
}

void GUI_CUSTOM_FocusControl(MonoString* name)
{
    GetGUIStateForScripts().FocusControl(ScriptingStringArgToStdString(&name));
}

// ---- Windows --------------------------------------------------------------------------------

// What the window list calls back for the windows scripts register: the managed
// GUI.CallWindowDelegate runs a window's function with its layout (an exception it raises is
// logged and ends that window's call), and the managed style's record draws the background.
void CallScriptWindowDelegate(ScriptingObjectPtr function, int windowID, ScriptingObjectPtr skin, bool forceRect, float width, float height,
                              ScriptingObjectPtr style)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* method = manager != nullptr ? manager->GetCommonClasses().guiCallWindowDelegate : nullptr;
    if (method == nullptr)
        return;
    int32_t id = windowID;
    int32_t force = forceRect ? 1 : 0;
    void* arguments[] = {function, &id, skin, &force, &width, &height, style};
    MonoException* exception = nullptr;
    InvokeStaticMethodLogged(method, arguments, &exception);
}

void DrawScriptWindowStyle(GUIState& state, ScriptingObjectPtr style, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive,
                           bool on, bool hasKeyboardFocus)
{
    if (const GUIStyle* record = GetNativeRecord<GUIStyle>(style))
        record->Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
}

const GUIWindowCallbacks kScriptWindowCallbacks = {&CallScriptWindowDelegate, &DrawScriptWindowStyle};

// The window keeps weak handles of the function, the style object and the skin object, and
// copies of the title. Answers the window's rect: the one passed in, or the stored one when the
// window was moved since its last registration.
Rectf GUI_CUSTOM_INTERNAL_CALL_DoWindow(int32_t id, const Rectf* clientRect, MonoObject* function, MonoObject* title, MonoObject* style,
                                        MonoObject* skin, MonoBoolean forceRectOnLayout)
{
    const GUIContent& nativeTitle = ScriptGUIContentToTemp(title);
    // The window's function and style are script objects: the script side calls and draws them.
    SetGUIWindowCallbacks(&kScriptWindowCallbacks);
    return GUIWindows::DoWindow(GetGUIStateForScripts(), id, *clientRect, function, nativeTitle, style, skin, forceRectOnLayout != 0);
}

void GUI_CUSTOM_INTERNAL_CALL_DragWindow(const Rectf* position)
{
    GUIWindows::DragWindow(GetGUIStateForScripts(), *position);
}

void GUI_CUSTOM_BringWindowToFront(int32_t id)
{
    GUIWindows::BringWindowToFront(GetGUIStateForScripts(), id);
}

void GUI_CUSTOM_BringWindowToBack(int32_t id)
{
    GUIWindows::BringWindowToBack(GetGUIStateForScripts(), id);
}

void GUI_CUSTOM_FocusWindow(int32_t id)
{
    GUIWindows::FocusWindow(GetGUIStateForScripts(), id);
}

void GUI_CUSTOM_UnfocusWindow()
{
    GUIWindows::FocusWindow(GetGUIStateForScripts(), -1);
}

void GUI_CUSTOM_Internal_BeginWindows()
{
    GUIWindows::BeginWindows(GetGUIStateForScripts(), false);
}

void GUI_CUSTOM_Internal_EndWindows()
{
    GUIWindows::EndWindows(GetGUIStateForScripts());
}

// ---- Materials, clip texture, fixed answers -------------------------------------------------

MonoObject* GUI_Get_Custom_PropBlendMaterial()
{
    return GetScriptingWrapper(GetGUIBlendMaterial());
}

MonoObject* GUI_Get_Custom_PropBlitMaterial()
{
    return GetScriptingWrapper(GetGUIBlitMaterial());
}

void GUI_CUSTOM_InitializeGUIClipTexture()
{
    GetGUIClipTexture();
}

// Long lists always scroll a page at a time on this player.
MonoBoolean GUI_Get_Custom_PropUsePageScrollbars()
{
    return true;
}

// There are no editor windows in the player.
void GUI_CUSTOM_InternalRepaintEditorWindow()
{
}

// Text-field cursors flash twice a second, whatever the skin's settings say.
float GUISettings_CUSTOM_Internal_GetCursorFlashSpeed()
{
    return 2.0f;
}
}

MIREL_INTERNAL_CALL(GUI, INTERNAL_get_color, GUI_CUSTOM_INTERNAL_get_color)
MIREL_INTERNAL_CALL(GUI, INTERNAL_set_color, GUI_CUSTOM_INTERNAL_set_color)
MIREL_INTERNAL_CALL(GUI, INTERNAL_get_backgroundColor, GUI_CUSTOM_INTERNAL_get_backgroundColor)
MIREL_INTERNAL_CALL(GUI, INTERNAL_set_backgroundColor, GUI_CUSTOM_INTERNAL_set_backgroundColor)
MIREL_INTERNAL_CALL(GUI, INTERNAL_get_contentColor, GUI_CUSTOM_INTERNAL_get_contentColor)
MIREL_INTERNAL_CALL(GUI, INTERNAL_set_contentColor, GUI_CUSTOM_INTERNAL_set_contentColor)
MIREL_INTERNAL_CALL(GUI, get_enabled, GUI_Get_Custom_PropEnabled)
MIREL_INTERNAL_CALL(GUI, set_enabled, GUI_Set_Custom_PropEnabled)
MIREL_INTERNAL_CALL(GUI, get_changed, GUI_Get_Custom_PropChanged)
MIREL_INTERNAL_CALL(GUI, set_changed, GUI_Set_Custom_PropChanged)
MIREL_INTERNAL_CALL(GUI, get_depth, GUI_Get_Custom_PropDepth)
MIREL_INTERNAL_CALL(GUI, set_depth, GUI_Set_Custom_PropDepth)
MIREL_INTERNAL_CALL(GUI, Internal_GetTooltip, GUI_CUSTOM_Internal_GetTooltip)
MIREL_INTERNAL_CALL(GUI, Internal_SetTooltip, GUI_CUSTOM_Internal_SetTooltip)
MIREL_INTERNAL_CALL(GUI, Internal_GetMouseTooltip, GUI_CUSTOM_Internal_GetMouseTooltip)
MIREL_INTERNAL_CALL(GUI, INTERNAL_CALL_DoLabel, GUI_CUSTOM_INTERNAL_CALL_DoLabel)
MIREL_INTERNAL_CALL(GUI, INTERNAL_CALL_DoButton, GUI_CUSTOM_INTERNAL_CALL_DoButton)
MIREL_INTERNAL_CALL(GUI, INTERNAL_CALL_DoToggle, GUI_CUSTOM_INTERNAL_CALL_DoToggle)
MIREL_INTERNAL_CALL(GUI, SetNextControlName, GUI_CUSTOM_SetNextControlName)
MIREL_INTERNAL_CALL(GUI, GetNameOfFocusedControl, GUI_CUSTOM_GetNameOfFocusedControl)
MIREL_INTERNAL_CALL(GUI, FocusControl, GUI_CUSTOM_FocusControl)
MIREL_INTERNAL_CALL(GUI, INTERNAL_CALL_DoWindow, GUI_CUSTOM_INTERNAL_CALL_DoWindow)
MIREL_INTERNAL_CALL(GUI, INTERNAL_CALL_DragWindow, GUI_CUSTOM_INTERNAL_CALL_DragWindow)
MIREL_INTERNAL_CALL(GUI, BringWindowToFront, GUI_CUSTOM_BringWindowToFront)
MIREL_INTERNAL_CALL(GUI, BringWindowToBack, GUI_CUSTOM_BringWindowToBack)
MIREL_INTERNAL_CALL(GUI, FocusWindow, GUI_CUSTOM_FocusWindow)
MIREL_INTERNAL_CALL(GUI, UnfocusWindow, GUI_CUSTOM_UnfocusWindow)
MIREL_INTERNAL_CALL(GUI, Internal_BeginWindows, GUI_CUSTOM_Internal_BeginWindows)
MIREL_INTERNAL_CALL(GUI, Internal_EndWindows, GUI_CUSTOM_Internal_EndWindows)
MIREL_INTERNAL_CALL(GUI, get_blendMaterial, GUI_Get_Custom_PropBlendMaterial)
MIREL_INTERNAL_CALL(GUI, get_blitMaterial, GUI_Get_Custom_PropBlitMaterial)
MIREL_INTERNAL_CALL(GUI, InitializeGUIClipTexture, GUI_CUSTOM_InitializeGUIClipTexture)
MIREL_INTERNAL_CALL(GUI, get_usePageScrollbars, GUI_Get_Custom_PropUsePageScrollbars)
MIREL_INTERNAL_CALL(GUI, InternalRepaintEditorWindow, GUI_CUSTOM_InternalRepaintEditorWindow)
MIREL_INTERNAL_CALL(GUISettings, Internal_GetCursorFlashSpeed, GUISettings_CUSTOM_Internal_GetCursorFlashSpeed)
