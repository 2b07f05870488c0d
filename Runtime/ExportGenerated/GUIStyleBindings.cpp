#include "Runtime/ExportGenerated/GUIStyleBindings.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
// The classes met last on this thread (the main thread's GUI code, or the finaliser thread's
// Cleanup calls) with their "m_Ptr" fields. A reloaded module brings new classes, which miss and
// are looked up again.
struct RecordFieldCache
{
    MonoClass* klass[3] = {};
    MonoClassField* field[3] = {};
    int next = 0;
};
thread_local RecordFieldCache t_RecordFields;

MonoClassField* RecordPointerField(MonoObject* self)
{
    MonoClass* klass = mono_object_get_class(self);
    RecordFieldCache& cache = t_RecordFields;
    for (int i = 0; i < 3; ++i)
        if (cache.klass[i] == klass)
            return cache.field[i];
    MonoClassField* field = mono_class_get_field_from_name(klass, "m_Ptr");
    cache.klass[cache.next] = klass;
    cache.field[cache.next] = field;
    cache.next = (cache.next + 1) % 3;
    return field;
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
    if (MonoClassField* field = self != nullptr ? RecordPointerField(self) : nullptr)
        mono_field_set_value(self, field, &record);
}
