// Internal calls of MirelEngine.AnimationEvent: the engine event an event made by a script owns
// in its "m_Ptr", freed by the finaliser. Events passed by a firing animation (m_Source 1) lend
// the clip's event and are never freed here.
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/ExportGenerated/GUIStyleBindings.h"
#include "Runtime/ExportGenerated/InternalCall.h"

#include <mono/metadata/object.h>

namespace
{
// Run by the finaliser of script-made events only; frees the event once and clears the pointer.
void AnimationEvent_CUSTOM_Destroy(MonoObject* self)
{
    ReleaseNativeRecord<AnimationEvent>(self);
}
}

MIREL_INTERNAL_CALL(AnimationEvent, Destroy, AnimationEvent_CUSTOM_Destroy)
