/*
 * Reads and writes the native pointer that a managed object keeps in its m_Ptr field; a null
 * object or a class without that field reads as null and ignores writes.
 */
#include "Runtime/ExportGenerated/GUIStyleBindings.h"

#include "Runtime/ExportGenerated/ManagedFieldTable.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
// The three classes (GUIStyle, GUIStyleState, RectOffset) keep their record in "m_Ptr".
const ManagedFieldTable<1> s_RecordField({"m_Ptr"});

MonoClassField* RecordPointerField(MonoObject* self)
{
    return s_RecordField.FieldsOf(self)[0];
}
}

void* GetNativeRecordPointer(MonoObject* self)
{
    void* pointer = nullptr;
    if (MonoClassField* field = self != nullptr ? RecordPointerField(self) : nullptr)
        mono_field_get_value(self, field, &pointer);
    return pointer;
}

void SetNativeRecordPointer(MonoObject* self, void* record)
{
    // Mono takes the address of a non-reference value, hence &record rather than record.
    if (MonoClassField* field = self != nullptr ? RecordPointerField(self) : nullptr)
        mono_field_set_value(self, field, &record);
}
