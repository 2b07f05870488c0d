// Internal calls of MirelEngine.ScriptableObject: a scriptable object made with `new` gets its
// engine object.
#include "Runtime/ExportGenerated/InternalCall.h"

#include "Runtime/Mono/ScriptingUtility.h"

namespace
{
// Warns that CreateInstance is the way to make one, then binds a new engine script object of
// the class's script (when there is a script) to the managed object. An object that already has
// an engine counterpart is left alone.
void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(MonoObject* self)
{
    CheckScriptableObjectCreation(self);
}
}

MIREL_INTERNAL_CALL(ScriptableObject, Internal_CreateScriptableObject, ScriptableObject_CUSTOM_Internal_CreateScriptableObject)
