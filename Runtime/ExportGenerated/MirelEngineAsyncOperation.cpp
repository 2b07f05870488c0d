// Internal call of MirelEngine.AsyncOperation: the managed wrapper gives its reference to the
// engine's operation back when it is finalised.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/Misc/AsyncOperation.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
// Runs on the runtime's finaliser thread. A wrapper without an operation (made by a script with
// new) has nothing to give back: raising there would end the finaliser thread.
void AsyncOperation_CUSTOM_InternalDestroy(MonoObject* self)
{
    if (self == nullptr)
        return;
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(self), "m_Ptr");
    AsyncOperation* operation = nullptr;
    if (field == nullptr)
        return;
    mono_field_get_value(self, field, &operation);
    if (operation == nullptr)
        return;
    AsyncOperation* none = nullptr;
    mono_field_set_value(self, field, &none);
    operation->Release();
}
}

MIREL_INTERNAL_CALL(AsyncOperation, InternalDestroy, AsyncOperation_CUSTOM_InternalDestroy)
