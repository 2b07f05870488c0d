#pragma once
// Conversions of internal-call arguments: engine-object wrappers to native objects of a class.
//
//   CastTo<T>(object)                    the object when its class is T's or derives from it
//   ScriptingWrapperTo<T>(wrapper)       the native object behind a wrapper, or null
//   ScriptingWrapperToOrRaise<T>(wrapper) the same, raising NullReferenceException (empty
//                                        message) instead of giving null
//
// A wrapper's cached pointer is used unchanged (it always names the object it was bound to, of
// the wrapper's class). Without one the object is found by its instance ID (live, else loaded from
// its file) and must be of the class; an instance ID of 0 gives null. T is any engine class with
// a kClassID.
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Mono/ScriptingWrapper.h"

class Object;

Object* CastToClassID(Object* object, int classID);
Object* ScriptingWrapperToClassID(MonoObject* wrapper, int classID);
Object* ScriptingWrapperToClassIDOrRaise(MonoObject* wrapper, int classID);
// Any engine object (no class check), raising for none.
Object* ScriptingWrapperToObjectOrRaise(MonoObject* wrapper);

template<class T>
T* CastTo(Object* object)
{
    return static_cast<T*>(CastToClassID(object, T::kClassID));
}

// Both take the cached pointer inline when there is one (most calls), else the full path.
template<class T>
T* ScriptingWrapperTo(MonoObject* wrapper)
{
    if (wrapper != nullptr)
        if (Object* cached = GetCachedPtrFromScriptingWrapperFast(wrapper))
            return static_cast<T*>(cached);
    return static_cast<T*>(ScriptingWrapperToClassID(wrapper, T::kClassID));
}

template<class T>
T* ScriptingWrapperToOrRaise(MonoObject* wrapper)
{
    if (wrapper != nullptr)
        if (Object* cached = GetCachedPtrFromScriptingWrapperFast(wrapper))
            return static_cast<T*>(cached);
    return static_cast<T*>(ScriptingWrapperToClassIDOrRaise(wrapper, T::kClassID));
}
