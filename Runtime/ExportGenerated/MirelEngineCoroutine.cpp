// Internal calls of MirelEngine.Coroutine: the release of the coroutine record a managed
// coroutine refers to, when the managed object is finalised.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/Mono/Coroutine.h"

namespace
{
// The record stays while the coroutine runs; it goes when it ends. An object without a record
// does nothing.
void Coroutine_CUSTOM_ReleaseCoroutine(MonoObject* self)
{
    Coroutine* coroutine = Coroutine::FromManaged(self);
    if (coroutine == nullptr)
        return;
    Coroutine::BindManaged(self, nullptr);
    Coroutine::CleanupCoroutine(coroutine);
}
}

MIREL_INTERNAL_CALL(Coroutine, ReleaseCoroutine, Coroutine_CUSTOM_ReleaseCoroutine)
