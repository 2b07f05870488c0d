#pragma once
// The native records behind the managed GUIStyle, GUIStyleState and RectOffset objects. Each
// managed object keeps its record in its first field, "m_Ptr": a style owns its record; a state
// or rect offset either owns one made by its own Init or borrows a pointer into a style's record.
//
// Internal calls on the managed object raise NullReferenceException (empty message) for a null
// object or a null record and change nothing; calls that take the native style pointer itself
// raise it for a null pointer (a style whose record is gone, freed by Cleanup or never made)
// rather than touching freed memory.
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdint>

// The argument records of the style's draw calls, managed value types read in place (the
// pointer is the full native width).
struct GUIStyleDrawArguments
{
    GUIStyle* target;
    Rectf position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};

struct GUIStyleDrawWithTextSelectionArguments
{
    GUIStyle* target;
    Rectf position;
    int32_t firstSelectedCharacter;
    int32_t lastSelectedCharacter;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    // With keyboard focus: the range is drawn as a composition, then the selection collapses to
    // the last index.
    int32_t drawSelectionAsComposition;
};

inline GUIStyle& NativeStyleOrRaise(GUIStyle* style)
{
    if (style == nullptr)
        RaiseNullReferenceException();
    return *style;
}

// The record pointer in "m_Ptr" of a managed object of one of the three classes; null for a null
// object. Safe on the finaliser thread.
void* GetNativeRecordPointer(MonoObject* self);
void SetNativeRecordPointer(MonoObject* self, void* record);

template<class Record>
Record* GetNativeRecord(MonoObject* self)
{
    return static_cast<Record*>(GetNativeRecordPointer(self));
}

// Frees the record an object owns and clears its pointer; nothing for an object without one.
template<class Record>
void ReleaseNativeRecord(MonoObject* self)
{
    if (Record* record = GetNativeRecord<Record>(self))
    {
        SetNativeRecordPointer(self, nullptr);
        delete record;
    }
}

// The record of a managed object that must have one: raises NullReferenceException (empty
// message) for a null object or a null record.
template<class Record>
Record& GetNativeRecordOrRaise(MonoObject* self)
{
    Record* record = GetNativeRecord<Record>(self);
    if (record == nullptr)
        RaiseNullReferenceException();
    return *record;
}
