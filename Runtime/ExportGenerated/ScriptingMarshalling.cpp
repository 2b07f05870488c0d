/*
 * Turns script wrappers into native objects for the templates in the header: the cached pointer
 * comes first, then a lookup followed by a class check, and the raising variants turn a null
 * result into an exception.
 */
#include "Runtime/ExportGenerated/ScriptingMarshalling.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingWrapper.h"

Object* CastToClassID(Object* object, int classID)
{
    if (object == nullptr)
        return nullptr;
    return object->IsDerivedFrom(classID) ? object : nullptr;
}

Object* ScriptingWrapperToClassID(MonoObject* wrapper, int classID)
{
    if (wrapper == nullptr)
        return nullptr;
    // The class ID is not consulted on this path, so the wrapper must already be of the wanted
    // class.
    if (Object* cached = GetCachedPtrFromScriptingWrapper(wrapper))
        return cached;
    return CastToClassID(ScriptingWrapperToObject(wrapper), classID);
}

Object* ScriptingWrapperToClassIDOrRaise(MonoObject* wrapper, int classID)
{
    Object* object = ScriptingWrapperToClassID(wrapper, classID);
    if (object == nullptr)
        RaiseNullReferenceException();
    return object;
}

Object* ScriptingWrapperToObjectOrRaise(MonoObject* wrapper)
{
    Object* object = ScriptingWrapperToObject(wrapper);
    if (object == nullptr)
        RaiseNullReferenceException();
    return object;
}
