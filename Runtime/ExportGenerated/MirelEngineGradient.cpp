// Internal calls of MirelEngine.Gradient: releasing the engine gradient the object owns.
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/Math/Gradient/Gradient.h"

namespace
{
// Run by the finaliser. Frees the gradient and clears the pointer, so that a second call (or a
// call after the object was finalised and revived) frees nothing twice.
void Gradient_CUSTOM_Cleanup(MonoObject* self)
{
    ReleaseNativeRecord<Gradient>(self);
}
}

MIREL_INTERNAL_CALL(Gradient, Cleanup, Gradient_CUSTOM_Cleanup)
