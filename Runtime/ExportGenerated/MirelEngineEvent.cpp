// Internal calls of MirelEngine.Event: the managed event's native record (an InputEvent) and the
// accessors over its fields. The record's address is the object's m_Ptr; m_OwnsRecord says
// whether the object made it (Init, InitCopy) and so frees it, or only wraps one the engine
// keeps (InitPtr).
#include "Runtime/ExportGenerated/GUIBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <string>

namespace
{
enum EventField
{
    kEventRecord,
    kEventOwnsRecord,
};
ManagedFieldTable<2> s_EventFields({"m_Ptr", "m_OwnsRecord"});

InputEvent* EventRecord(MonoObject* self)
{
    InputEvent* record = nullptr;
    if (self != nullptr)
        if (MonoClassField* field = s_EventFields.FieldsOf(self)[kEventRecord])
            mono_field_get_value(self, field, &record);
    return record;
}

// Stores the record and whether the object owns it.
void SetEventRecord(MonoObject* self, InputEvent* record, bool owns)
{
    MonoClassField* const* fields = s_EventFields.FieldsOf(self);
    MonoBoolean ownsValue = owns;
    if (fields[kEventRecord] != nullptr)
        mono_field_set_value(self, fields[kEventRecord], &record);
    if (fields[kEventOwnsRecord] != nullptr)
        mono_field_set_value(self, fields[kEventOwnsRecord], &ownsValue);
}

bool OwnsEventRecord(MonoObject* self)
{
    MonoBoolean owns = 0;
    if (MonoClassField* field = s_EventFields.FieldsOf(self)[kEventOwnsRecord])
        mono_field_get_value(self, field, &owns);
    return owns != 0;
}

// The record of a managed event that must have one: a null object or one without a record
// raises NullReferenceException (empty message) before anything changes.
InputEvent& EventRecordOrRaise(MonoObject* self)
{
    InputEvent* record = EventRecord(self);
    if (record == nullptr)
        RaiseNullReferenceException();
    return *record;
}

// ---- Records --------------------------------------------------------------------------------

void Event_CUSTOM_Init(MonoObject* self)
{
    if (self == nullptr)
        RaiseNullReferenceException();
    SetEventRecord(self, new InputEvent(), true);
}

// A deep copy: the command name is the copy's own.
void Event_CUSTOM_InitCopy(MonoObject* self, MonoObject* other)
{
    const InputEvent& source = EventRecordOrRaise(other);
    if (self == nullptr)
        RaiseNullReferenceException();
    SetEventRecord(self, new InputEvent(source), true);
}

// Wraps a record the engine keeps; the object never frees it.
void Event_CUSTOM_InitPtr(MonoObject* self, InputEvent* record)
{
    if (self == nullptr)
        RaiseNullReferenceException();
    SetEventRecord(self, record, false);
}

// Run by the finalizer. Frees the record the object made (never the GUI state's current event
// then: only the master event, which lives for the whole run, is made current) and forgets the
// ownership, so a second call frees nothing. The pointer stays as it was.
void Event_CUSTOM_Cleanup(MonoObject* self)
{
    if (self == nullptr || !OwnsEventRecord(self))
        return;
    InputEvent* record = EventRecord(self);
    SetEventRecord(self, record, false);
    delete record;
}

void Event_CUSTOM_Internal_SetNativeEvent(InputEvent* record)
{
    GetGUIStateForScripts().SetEvent(record);
}

// ---- Type -----------------------------------------------------------------------------------

int32_t Event_Get_Custom_PropRawType(MonoObject* self)
{
    return EventRecordOrRaise(self).type;
}

// The type as scripts see it under the GUI's enabled flag and the clip's mouse-inside flag.
int32_t Event_Get_Custom_PropType(MonoObject* self)
{
    const InputEvent& record = EventRecordOrRaise(self);
    return GetGUIStateForScripts().GetFilteredEventType(record);
}

void Event_Set_Custom_PropType(MonoObject* self, int32_t type)
{
    EventRecordOrRaise(self).type = type;
}

int32_t Event_CUSTOM_GetTypeForControl(MonoObject* self, int32_t controlID)
{
    const InputEvent& record = EventRecordOrRaise(self);
    return GetGUIStateForScripts().GetEventTypeForControl(record, controlID);
}

void Event_CUSTOM_Use(MonoObject* self)
{
    EventRecordOrRaise(self).type = InputEvent::kUsed;
}

// ---- Pointer --------------------------------------------------------------------------------

void Event_CUSTOM_Internal_GetMousePosition(MonoObject* self, Vector2f* value)
{
    *value = EventRecordOrRaise(self).mousePosition;
}

void Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition(MonoObject* self, const Vector2f* value)
{
    EventRecordOrRaise(self).mousePosition = *value;
}

void Event_CUSTOM_Internal_GetMouseDelta(MonoObject* self, Vector2f* value)
{
    *value = EventRecordOrRaise(self).delta;
}

void Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta(MonoObject* self, const Vector2f* value)
{
    EventRecordOrRaise(self).delta = *value;
}

int32_t Event_Get_Custom_PropButton(MonoObject* self)
{
    return EventRecordOrRaise(self).button;
}

void Event_Set_Custom_PropButton(MonoObject* self, int32_t button)
{
    EventRecordOrRaise(self).button = button;
}

int32_t Event_Get_Custom_PropModifiers(MonoObject* self)
{
    return static_cast<int32_t>(EventRecordOrRaise(self).modifiers);
}

void Event_Set_Custom_PropModifiers(MonoObject* self, int32_t modifiers)
{
    EventRecordOrRaise(self).modifiers = static_cast<uint32_t>(modifiers);
}

float Event_Get_Custom_PropPressure(MonoObject* self)
{
    return EventRecordOrRaise(self).pressure;
}

void Event_Set_Custom_PropPressure(MonoObject* self, float pressure)
{
    EventRecordOrRaise(self).pressure = pressure;
}

int32_t Event_Get_Custom_PropClickCount(MonoObject* self)
{
    return EventRecordOrRaise(self).clickCount;
}

void Event_Set_Custom_PropClickCount(MonoObject* self, int32_t count)
{
    EventRecordOrRaise(self).clickCount = count;
}

// ---- Keys and commands ----------------------------------------------------------------------

uint16_t Event_Get_Custom_PropCharacter(MonoObject* self)
{
    return EventRecordOrRaise(self).character;
}

void Event_Set_Custom_PropCharacter(MonoObject* self, uint16_t character)
{
    EventRecordOrRaise(self).character = character;
}

// The key code is a 16-bit field: the getter zero-extends it, the setter keeps the low 16 bits.
int32_t Event_Get_Custom_PropKeyCode(MonoObject* self)
{
    return EventRecordOrRaise(self).keycode;
}

void Event_Set_Custom_PropKeyCode(MonoObject* self, int32_t keyCode)
{
    EventRecordOrRaise(self).keycode = static_cast<uint16_t>(keyCode & 0xFFFF);
}

MonoString* Event_Get_Custom_PropCommandName(MonoObject* self)
{
    const char* name = EventRecordOrRaise(self).GetCommandName();
    return ScriptingStringNew(name != nullptr ? name : "");
}

// A null string clears the command name.
void Event_Set_Custom_PropCommandName(MonoObject* self, MonoString* name)
{
    InputEvent& record = EventRecordOrRaise(self);
    record.SetCommandName(nullptr);
    if (name != nullptr)
        record.SetCommandName(ScriptingStringToStdString(name).c_str());
}
}

MIREL_INTERNAL_CALL(Event, Init, Event_CUSTOM_Init)
MIREL_INTERNAL_CALL(Event, InitCopy, Event_CUSTOM_InitCopy)
MIREL_INTERNAL_CALL(Event, InitPtr, Event_CUSTOM_InitPtr)
MIREL_INTERNAL_CALL(Event, Cleanup, Event_CUSTOM_Cleanup)
MIREL_INTERNAL_CALL(Event, Internal_SetNativeEvent, Event_CUSTOM_Internal_SetNativeEvent)
MIREL_INTERNAL_CALL(Event, get_rawType, Event_Get_Custom_PropRawType)
MIREL_INTERNAL_CALL(Event, get_type, Event_Get_Custom_PropType)
MIREL_INTERNAL_CALL(Event, set_type, Event_Set_Custom_PropType)
MIREL_INTERNAL_CALL(Event, GetTypeForControl, Event_CUSTOM_GetTypeForControl)
MIREL_INTERNAL_CALL(Event, Use, Event_CUSTOM_Use)
MIREL_INTERNAL_CALL(Event, Internal_GetMousePosition, Event_CUSTOM_Internal_GetMousePosition)
MIREL_INTERNAL_CALL(Event, INTERNAL_CALL_Internal_SetMousePosition, Event_CUSTOM_INTERNAL_CALL_Internal_SetMousePosition)
MIREL_INTERNAL_CALL(Event, Internal_GetMouseDelta, Event_CUSTOM_Internal_GetMouseDelta)
MIREL_INTERNAL_CALL(Event, INTERNAL_CALL_Internal_SetMouseDelta, Event_CUSTOM_INTERNAL_CALL_Internal_SetMouseDelta)
MIREL_INTERNAL_CALL(Event, get_button, Event_Get_Custom_PropButton)
MIREL_INTERNAL_CALL(Event, set_button, Event_Set_Custom_PropButton)
MIREL_INTERNAL_CALL(Event, get_modifiers, Event_Get_Custom_PropModifiers)
MIREL_INTERNAL_CALL(Event, set_modifiers, Event_Set_Custom_PropModifiers)
MIREL_INTERNAL_CALL(Event, get_pressure, Event_Get_Custom_PropPressure)
MIREL_INTERNAL_CALL(Event, set_pressure, Event_Set_Custom_PropPressure)
MIREL_INTERNAL_CALL(Event, get_clickCount, Event_Get_Custom_PropClickCount)
MIREL_INTERNAL_CALL(Event, set_clickCount, Event_Set_Custom_PropClickCount)
MIREL_INTERNAL_CALL(Event, get_character, Event_Get_Custom_PropCharacter)
MIREL_INTERNAL_CALL(Event, set_character, Event_Set_Custom_PropCharacter)
MIREL_INTERNAL_CALL(Event, get_keyCode, Event_Get_Custom_PropKeyCode)
MIREL_INTERNAL_CALL(Event, set_keyCode, Event_Set_Custom_PropKeyCode)
MIREL_INTERNAL_CALL(Event, get_commandName, Event_Get_Custom_PropCommandName)
MIREL_INTERNAL_CALL(Event, set_commandName, Event_Set_Custom_PropCommandName)
