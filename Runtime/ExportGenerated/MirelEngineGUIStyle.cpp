// Internal calls of MirelEngine.GUIStyle and MirelEngine.RectOffset that create and free their
// engine records. The managed objects keep the record in their first field ("m_Ptr").
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/IMGUI/GUIStyle.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
MonoClassField* RecordPointerField(MonoObject* self)
{
    return mono_class_get_field_from_name(mono_object_get_class(self), "m_Ptr");
}

template<class Record>
Record* GetRecord(MonoObject* self)
{
    void* pointer = nullptr;
    if (MonoClassField* field = self != nullptr ? RecordPointerField(self) : nullptr)
        mono_field_get_value(self, field, &pointer);
    return static_cast<Record*>(pointer);
}

template<class Record>
void SetRecord(MonoObject* self, Record* record)
{
    if (MonoClassField* field = self != nullptr ? RecordPointerField(self) : nullptr)
        mono_field_set_value(self, field, &record);
}

void GUIStyle_CUSTOM_Init(MonoObject* self)
{
    SetRecord(self, new GUIStyle());
}

// The pointer stays as it was: the object is going.
void GUIStyle_CUSTOM_Cleanup(MonoObject* self)
{
    delete GetRecord<GUIStyle>(self);
}

void RectOffset_CUSTOM_Init(MonoObject* self)
{
    SetRecord(self, new RectOffset());
}

void RectOffset_CUSTOM_Cleanup(MonoObject* self)
{
    delete GetRecord<RectOffset>(self);
}
}

MIREL_INTERNAL_CALL(GUIStyle, Init, GUIStyle_CUSTOM_Init)
MIREL_INTERNAL_CALL(GUIStyle, Cleanup, GUIStyle_CUSTOM_Cleanup)
MIREL_INTERNAL_CALL(RectOffset, Init, RectOffset_CUSTOM_Init)
MIREL_INTERNAL_CALL(RectOffset, Cleanup, RectOffset_CUSTOM_Cleanup)
