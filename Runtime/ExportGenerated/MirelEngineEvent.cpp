// Internal calls of MirelEngine.Event: the script event's own native record (InputEvent) and the
// accessors over it.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
// The field that holds the record's address; looked up once (the class never changes).
MonoClassField* EventRecordField(MonoObject* self)
{
    static MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(self), "m_Ptr");
    return field;
}

InputEvent* EventRecord(MonoObject* self)
{
    InputEvent* record = nullptr;
    if (MonoClassField* field = EventRecordField(self))
        mono_field_get_value(self, field, &record);
    return record;
}

void Event_CUSTOM_Init(MonoObject* self)
{
    InputEvent* record = new InputEvent();
    if (MonoClassField* field = EventRecordField(self))
        mono_field_set_value(self, field, &record);
    else
        delete record;
}

// Run by the finalizer: the record is not the GUI state's current event then (only the master
// event, which lives for the whole run, is made current).
void Event_CUSTOM_Cleanup(MonoObject* self)
{
    InputEvent* record = EventRecord(self);
    InputEvent* none = nullptr;
    if (MonoClassField* field = EventRecordField(self))
        mono_field_set_value(self, field, &none);
    delete record;
}

void Event_CUSTOM_Internal_SetNativeEvent(void* ptr)
{
    if (GUIState* state = GetGUIStatePtr())
        state->SetEvent(static_cast<InputEvent*>(ptr));
}

int32_t Event_Get_Custom_PropType(MonoObject* self)
{
    const InputEvent* record = EventRecord(self);
    if (record == nullptr)
        return InputEvent::kIgnore;
    const GUIState* state = GetGUIStatePtr();
    return state != nullptr ? state->GetFilteredEventType(*record) : record->type;
}

int32_t Event_Get_Custom_PropRawType(MonoObject* self)
{
    const InputEvent* record = EventRecord(self);
    return record != nullptr ? record->type : InputEvent::kIgnore;
}

void Event_CUSTOM_Use(MonoObject* self)
{
    if (InputEvent* record = EventRecord(self))
        record->type = InputEvent::kUsed;
}
}

MIREL_INTERNAL_CALL(Event, Init, Event_CUSTOM_Init)
MIREL_INTERNAL_CALL(Event, Cleanup, Event_CUSTOM_Cleanup)
MIREL_INTERNAL_CALL(Event, Internal_SetNativeEvent, Event_CUSTOM_Internal_SetNativeEvent)
MIREL_INTERNAL_CALL(Event, get_type, Event_Get_Custom_PropType)
MIREL_INTERNAL_CALL(Event, get_rawType, Event_Get_Custom_PropRawType)
MIREL_INTERNAL_CALL(Event, Use, Event_CUSTOM_Use)
