// Internal calls of MirelEngine.Object: identity and naming of engine objects.
#include "Runtime/ExportGenerated/InternalCall.h"
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <mono/metadata/object.h>

#include <string>

namespace
{
MonoBoolean Object_CUSTOM_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjectsInternal(lhs, rhs);
}

// "<name> (<type>)": a script component's type is its script's full class name (empty without a
// script), any other object's "MirelEngine.<class name>". Never raises.
MonoString* Object_CUSTOM_ToString(MonoObject* self)
{
    Object* object = ScriptingWrapperToObject(self);
    if (object == nullptr)
        return ScriptingStringNew("null");
    std::string type;
    if (object->GetClassID() == ClassID(MonoBehaviour))
    {
        MonoScript* script = static_cast<MonoBehaviour*>(object)->GetScript();
        if (script != nullptr)
            type = script->GetScriptFullClassName();
    }
    else
    {
        type = "MirelEngine." + object->GetClassName();
    }
    return ScriptingStringNewFromStdString(std::string(object->GetName()) + " (" + type + ")");
}

MonoString* Object_Get_Custom_PropName(MonoObject* self)
{
    return ScriptingStringNew(ScriptingWrapperToObjectOrRaise(self)->GetName());
}
}

MIREL_INTERNAL_CALL(Object, CompareBaseObjects, Object_CUSTOM_CompareBaseObjects)
MIREL_INTERNAL_CALL(Object, ToString, Object_CUSTOM_ToString)
MIREL_INTERNAL_CALL(Object, get_name, Object_Get_Custom_PropName)
