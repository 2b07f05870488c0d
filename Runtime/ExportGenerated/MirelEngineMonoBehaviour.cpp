// Internal calls of MirelEngine.MonoBehaviour.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/Mono/MonoBehaviour.h"

#include <mono/metadata/object.h>

namespace
{
// The script instance is made by the engine's component; its constructor has nothing to do.
void MonoBehaviour_CUSTOM_INTERNAL_CALL_MonoBehaviour(MonoObject* self)
{
}

void MonoBehaviour_Set_Custom_PropUseGUILayout(MonoObject* self, MonoBoolean value)
{
    ScriptingWrapperToOrRaise<MonoBehaviour>(self)->SetUseGUILayout(value != 0);
}
}

MIREL_INTERNAL_CALL_NAMED(MonoBehaviour__ctor, "MirelEngine.MonoBehaviour::.ctor", MonoBehaviour_CUSTOM_INTERNAL_CALL_MonoBehaviour)
MIREL_INTERNAL_CALL(MonoBehaviour, set_useGUILayout, MonoBehaviour_Set_Custom_PropUseGUILayout)
