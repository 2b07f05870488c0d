// Internal calls of MirelEngine.GUIStyle: the style's engine record (made, copied, freed), its
// single fields, the pointers to its states and rect offsets that borrowing wrappers keep, the
// fonts, and the measuring and drawing of content. Scripts set font size and alignment through
// these every frame, so each call is one field access behind the record check.
//
// The measuring and drawing calls take the native style pointer; a null one (a style whose
// record is gone) raises before the content is converted or anything is drawn.
#include "Runtime/ExportGenerated/GUIBindings.h"
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include <mono/metadata/object.h>

namespace
{
// The record is allocated here and its pointer stored in the managed object, which owns it from
// then on. Cleanup is the matching release.
void GUIStyle_CUSTOM_Init(MonoObject* self)
{
    SetNativeRecordPointer(self, new GUIStyle());
}

// Unlike Init, the new record starts from another style's values. From then on the two styles have
// separate records, each freed by its own Cleanup.
void GUIStyle_CUSTOM_InitCopy(MonoObject* self, MonoObject* other)
{
    // The source is resolved before anything is allocated, so copying from a style whose record is
    // gone raises with self untouched and no half-made record left over.
    const GUIStyle& source = GetNativeRecordOrRaise<GUIStyle>(other);
    // The font goes across as an instance ID, so both styles name the same font object and no font
    // is duplicated.
    SetNativeRecordPointer(self, new GUIStyle(source));
}

// Runs on the finaliser thread. The pointer is cleared, so that a call on the object after it
// (a resurrected object, a second Cleanup) raises instead of reaching freed memory.
void GUIStyle_CUSTOM_Cleanup(MonoObject* self)
{
    ReleaseNativeRecord<GUIStyle>(self);
}

MonoString* GUIStyle_Get_Custom_PropName(MonoObject* self)
{
    // The name lives in the record as a std::string, so a read has to build a managed string from
    // it. That makes it dearer than the plain number getters below.
    return ScriptingStringNewFromStdString(GetNativeRecordOrRaise<GUIStyle>(self).m_Name);
}

void GUIStyle_Set_Custom_PropName(MonoObject* self, MonoString* value)
{
    // The record is resolved first, so a style without one raises before the managed string is
    // converted.
    GUIStyle& style = GetNativeRecordOrRaise<GUIStyle>(self);
    style.m_Name = ScriptingStringToStdString(value);
}

// Managed code asks only for 0-7 and 0-3; any other index would point past the record, so it is
// refused before anything is handed out.
void* GUIStyle_CUSTOM_GetStyleStatePtr(MonoObject* self, int index)
{
    GUIStyle& style = GetNativeRecordOrRaise<GUIStyle>(self);
    // index is signed, so both ends need a test: -1 and kStateCount both raise, and kStateCount -
    // 1 is the last index let through.
    if (index < 0 || index >= GUIStyle::kStateCount)
        RaiseIndexOutOfRangeExceptionFormat("GUIStyle state index %d is not in 0 to %d", index, GUIStyle::kStateCount - 1);
    // This is an address inside the style's record, not an allocation of its own. It stays good as
    // long as that record lives, and it must not be deleted through the borrowing wrapper.
    return &style.m_States[index];
}

void* GUIStyle_CUSTOM_GetRectOffsetPtr(MonoObject* self, int index)
{
    // Resolving the record comes first, so a style whose record is gone raises for that reason
    // even when the index is bad as well.
    GUIStyle& style = GetNativeRecordOrRaise<GUIStyle>(self);
    // The same two-sided test as for the states, against the count of offsets: kOffsetCount itself
    // is already one too far.
    if (index < 0 || index >= GUIStyle::kOffsetCount)
        RaiseIndexOutOfRangeExceptionFormat("GUIStyle rect offset index %d is not in 0 to %d", index, GUIStyle::kOffsetCount - 1);
    // Borrowed like a state pointer: it points into m_Offsets, so a write through it changes this
    // style at once, and freeing the style leaves it dangling.
    return &style.m_Offsets[index];
}

// Only the instance ID is kept: a font destroyed later reads as no font.
void GUIStyle_Set_Custom_PropFont(MonoObject* self, MonoObject* font)
{
    // Resolved before the font is looked at, so a failed call leaves nothing changed.
    GUIStyle& style = GetNativeRecordOrRaise<GUIStyle>(self);
    const Font* native = ScriptingWrapperTo<Font>(font);
    // 0 is stored for no font. Passing null from a script is therefore the way to clear a font set
    // earlier.
    style.m_Font = native != nullptr ? native->GetInstanceID() : 0;
}

void GUIStyle_Set_Custom_PropFontSize(MonoObject* self, int value)
{
    // The number is stored as it comes, with no clamping in this call.
    GetNativeRecordOrRaise<GUIStyle>(self).m_FontSize = value;
}

void GUIStyle_Set_Custom_PropAlignment(MonoObject* self, int value)
{
    // The alignment arrives as a plain number and is stored without any mapping, so the managed
    // values and those the native side reads have to agree.
    GetNativeRecordOrRaise<GUIStyle>(self).m_Alignment = value;
}

// The vector goes back through a pointer, not as a return value. If the record check raises,
// *value has not been written.
void GUIStyle_CUSTOM_INTERNAL_get_contentOffset(MonoObject* self, Vector2f* value)
{
    *value = GetNativeRecordOrRaise<GUIStyle>(self).m_ContentOffset;
}

void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(MonoObject* self, const Vector2f* value)
{
    // The vector is copied into the record, so the caller's value may go away after the call.
    GetNativeRecordOrRaise<GUIStyle>(self).m_ContentOffset = *value;
}

void GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset(MonoObject* self, const Vector2f* value)
{
    // Kept in a field of its own, apart from m_ContentOffset; setting one offset does not move the
    // other.
    GetNativeRecordOrRaise<GUIStyle>(self).m_ClipOffset = *value;
}

float GUIStyle_Get_Custom_PropFixedWidth(MonoObject* self)
{
    // A number this small is returned directly, so this getter needs no out pointer, unlike the
    // vector one above.
    return GetNativeRecordOrRaise<GUIStyle>(self).m_FixedWidth;
}

float GUIStyle_Get_Custom_PropFixedHeight(MonoObject* self)
{
    return GetNativeRecordOrRaise<GUIStyle>(self).m_FixedHeight;
}

MonoBoolean GUIStyle_Get_Custom_PropStretchWidth(MonoObject* self)
{
    return GetNativeRecordOrRaise<GUIStyle>(self).m_StretchWidth;
}

void GUIStyle_Set_Custom_PropStretchWidth(MonoObject* self, MonoBoolean value)
{
    // MonoBoolean is an integer type, so the comparison turns any non-zero value, 2 as well as 1,
    // into a plain true before it is stored.
    GetNativeRecordOrRaise<GUIStyle>(self).m_StretchWidth = value != 0;
}

MonoBoolean GUIStyle_Get_Custom_PropStretchHeight(MonoObject* self)
{
    return GetNativeRecordOrRaise<GUIStyle>(self).m_StretchHeight;
}

void GUIStyle_Set_Custom_PropStretchHeight(MonoObject* self, MonoBoolean value)
{
    // Normalised in the same way as the width flag; the two flags are independent.
    GetNativeRecordOrRaise<GUIStyle>(self).m_StretchHeight = value != 0;
}

// This call and the measuring and drawing calls below get the native pointer itself, not the
// managed object, so the check is NativeStyleOrRaise and not GetNativeRecordOrRaise.
float GUIStyle_CUSTOM_Internal_GetLineHeight(GUIStyle* style)
{
    return NativeStyleOrRaise(style).GetLineHeight();
}

// Null (or a destroyed font) brings the built-in default font back.
void GUIStyle_CUSTOM_SetDefaultFont(MonoObject* font)
{
    GUIStyle::SetDefaultFont(ScriptingWrapperTo<Font>(font));
}

float GUIStyle_CUSTOM_Internal_CalcHeight(GUIStyle* style, MonoObject* content, float width)
{
    // The check has a statement of its own to fix the order. In one expression, C++ before C++17
    // would let the content be converted before the null style raises.
    const GUIStyle& nativeStyle = NativeStyleOrRaise(style);
    return nativeStyle.CalcHeight(ScriptGUIContentToTemp(content), width);
}

// The size comes back through result, which stays unwritten if the style check raises.
void GUIStyle_CUSTOM_Internal_CalcSize(GUIStyle* style, MonoObject* content, Vector2f* result)
{
    const GUIStyle& nativeStyle = NativeStyleOrRaise(style);
    *result = nativeStyle.CalcSize(ScriptGUIContentToTemp(content));
}

// Maps a pixel position to an index in the content's text. The rectangle and the point come by
// pointer because they are structs passed by reference from managed code.
int GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(GUIStyle* style, const Rectf* position, MonoObject* content,
                                                                 const Vector2f* cursorPixelPosition)
{
    const GUIStyle& nativeStyle = NativeStyleOrRaise(style);
    return nativeStyle.GetCursorStringIndex(*position, ScriptGUIContentToTemp(content), *cursorPixelPosition);
}

// The opposite direction to GetCursorStringIndex: a string index goes in and a pixel position
// comes out through result. Both need the same rectangle and content for their answers to fit
// together.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(GUIStyle* style, const Rectf* position, MonoObject* content, int cursorStringIndex,
                                                                   Vector2f* result)
{
    const GUIStyle& nativeStyle = NativeStyleOrRaise(style);
    *result = nativeStyle.GetCursorPixelPosition(*position, ScriptGUIContentToTemp(content), cursorStringIndex);
}

// The style travels inside the argument struct as target, so the struct's layout must match its
// managed counterpart field for field.
void GUIStyle_CUSTOM_Internal_Draw(MonoObject* content, const GUIStyleDrawArguments* arguments)
{
    const GUIStyle& nativeStyle = NativeStyleOrRaise(arguments->target);
    // The converted content is used at once by the draw that follows and is not kept.
    const GUIContent& nativeContent = ScriptGUIContentToTemp(content);
    nativeStyle.Draw(GetGUIStateForScripts(), arguments->position, nativeContent, arguments->isHover != 0, arguments->isActive != 0,
                     arguments->on != 0, arguments->hasKeyboardFocus != 0);
}

// In place of the hover, active and focus flags, the caller gives a control ID. DrawForControl
// receives that ID together with the GUI state; on is the one flag still passed.
void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(GUIStyle* style, const Rectf* position, MonoObject* content, int controlID, MonoBoolean on)
{
    const GUIStyle& nativeStyle = NativeStyleOrRaise(style);
    const GUIContent& nativeContent = ScriptGUIContentToTemp(content);
    nativeStyle.DrawForControl(GetGUIStateForScripts(), *position, nativeContent, controlID, on != 0);
}

void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(MonoObject* content, const GUIStyleDrawWithTextSelectionArguments* arguments)
{
    const GUIStyle& nativeStyle = NativeStyleOrRaise(arguments->target);
    const GUIContent& nativeContent = ScriptGUIContentToTemp(content);
    // The first and last selected characters are passed on in the order given, with no sorting or
    // clamping at this point.
    nativeStyle.DrawWithTextSelection(GetGUIStateForScripts(), arguments->position, nativeContent, arguments->isHover != 0,
                                      arguments->isActive != 0, arguments->on != 0, arguments->hasKeyboardFocus != 0,
                                      arguments->drawSelectionAsComposition != 0, arguments->firstSelectedCharacter,
                                      arguments->lastSelectedCharacter, arguments->cursorColor, arguments->selectionColor);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(GUIStyle* style, const Rectf* position, MonoObject* content, int cursorStringIndex,
                                                       const ColorRGBAf* cursorColor)
{
    const GUIStyle& nativeStyle = NativeStyleOrRaise(style);
    const GUIContent& nativeContent = ScriptGUIContentToTemp(content);
    // The cursor is placed by string index, not by pixel, and its colour comes from the caller and
    // not from the style.
    nativeStyle.DrawCursor(GetGUIStateForScripts(), *position, nativeContent, cursorStringIndex, *cursorColor);
}

// The real time of the last mouse-down, mouse-up or key-down event; managed code phases the
// cursor blink from it.
float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset()
{
    // The event manager may not exist. The offset is then 0, so a caller needs no special case.
    const GUIEventManager* manager = GetGUIEventManagerPtr();
    return manager != nullptr ? manager->GetLastInputEventTime() : 0.0f;
}
}

// Each entry ties a managed method name to its function. The runtime passes arguments straight
// through, so parameters must match the managed declaration in order and type, with the object
// first for instance methods and by-reference structs as pointers.
MIREL_INTERNAL_CALL(GUIStyle, Init, GUIStyle_CUSTOM_Init)
MIREL_INTERNAL_CALL(GUIStyle, InitCopy, GUIStyle_CUSTOM_InitCopy)
MIREL_INTERNAL_CALL(GUIStyle, Cleanup, GUIStyle_CUSTOM_Cleanup)
MIREL_INTERNAL_CALL(GUIStyle, get_name, GUIStyle_Get_Custom_PropName)
MIREL_INTERNAL_CALL(GUIStyle, set_name, GUIStyle_Set_Custom_PropName)
MIREL_INTERNAL_CALL(GUIStyle, GetStyleStatePtr, GUIStyle_CUSTOM_GetStyleStatePtr)
MIREL_INTERNAL_CALL(GUIStyle, GetRectOffsetPtr, GUIStyle_CUSTOM_GetRectOffsetPtr)
MIREL_INTERNAL_CALL(GUIStyle, set_font, GUIStyle_Set_Custom_PropFont)
MIREL_INTERNAL_CALL(GUIStyle, set_fontSize, GUIStyle_Set_Custom_PropFontSize)
MIREL_INTERNAL_CALL(GUIStyle, set_alignment, GUIStyle_Set_Custom_PropAlignment)
MIREL_INTERNAL_CALL(GUIStyle, INTERNAL_get_contentOffset, GUIStyle_CUSTOM_INTERNAL_get_contentOffset)
MIREL_INTERNAL_CALL(GUIStyle, INTERNAL_set_contentOffset, GUIStyle_CUSTOM_INTERNAL_set_contentOffset)
MIREL_INTERNAL_CALL(GUIStyle, INTERNAL_set_Internal_clipOffset, GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset)
MIREL_INTERNAL_CALL(GUIStyle, get_fixedWidth, GUIStyle_Get_Custom_PropFixedWidth)
MIREL_INTERNAL_CALL(GUIStyle, get_fixedHeight, GUIStyle_Get_Custom_PropFixedHeight)
MIREL_INTERNAL_CALL(GUIStyle, get_stretchWidth, GUIStyle_Get_Custom_PropStretchWidth)
MIREL_INTERNAL_CALL(GUIStyle, set_stretchWidth, GUIStyle_Set_Custom_PropStretchWidth)
MIREL_INTERNAL_CALL(GUIStyle, get_stretchHeight, GUIStyle_Get_Custom_PropStretchHeight)
MIREL_INTERNAL_CALL(GUIStyle, set_stretchHeight, GUIStyle_Set_Custom_PropStretchHeight)
MIREL_INTERNAL_CALL(GUIStyle, Internal_GetLineHeight, GUIStyle_CUSTOM_Internal_GetLineHeight)
MIREL_INTERNAL_CALL(GUIStyle, Internal_GetCursorFlashOffset, GUIStyle_CUSTOM_Internal_GetCursorFlashOffset)
MIREL_INTERNAL_CALL(GUIStyle, SetDefaultFont, GUIStyle_CUSTOM_SetDefaultFont)
MIREL_INTERNAL_CALL(GUIStyle, Internal_CalcHeight, GUIStyle_CUSTOM_Internal_CalcHeight)
MIREL_INTERNAL_CALL(GUIStyle, Internal_CalcSize, GUIStyle_CUSTOM_Internal_CalcSize)
MIREL_INTERNAL_CALL(GUIStyle, INTERNAL_CALL_Internal_GetCursorStringIndex, GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex)
MIREL_INTERNAL_CALL(GUIStyle, INTERNAL_CALL_Internal_GetCursorPixelPosition, GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition)
MIREL_INTERNAL_CALL(GUIStyle, Internal_Draw, GUIStyle_CUSTOM_Internal_Draw)
MIREL_INTERNAL_CALL(GUIStyle, INTERNAL_CALL_Internal_Draw2, GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2)
MIREL_INTERNAL_CALL(GUIStyle, Internal_DrawWithTextSelection, GUIStyle_CUSTOM_Internal_DrawWithTextSelection)
MIREL_INTERNAL_CALL(GUIStyle, INTERNAL_CALL_Internal_DrawCursor, GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor)
