#pragma once
// Managed objects, classes, GC handles and arrays as engine code sees them. Native code never
// keeps a MonoObject* past the call that received it: it keeps a GC handle.
#include "Runtime/BaseClasses/ScriptingBridge.h"
#include "Runtime/Mono/ScriptingTypes.h"

// New object of the class in the current domain; no constructor runs.
MonoObject* ScriptingObjectNew(MonoClass* klass);
// Runs the parameterless ".ctor" declared by the object's own class; *exception receives what it
// raised (null when it raised nothing or there is no such constructor).
void RunDefaultConstructor(MonoObject* object, MonoObject** exception);
// The same, logging a raised exception as a script exception.
void RunDefaultConstructorLogged(MonoObject* object);

// GC handles: ScriptingGCHandleNewPinned, ScriptingGCHandleNewWeak (tracks resurrection),
// ScriptingGCHandleGetTarget, ScriptingGCHandleFree of Runtime/BaseClasses/ScriptingBridge.h,
// served by the runtime once it has started.

MonoClass* ScriptingClassOfObject(MonoObject* object);
// Derivation test that also accepts implemented interfaces.
bool ScriptingClassIsSubclassOf(MonoClass* klass, MonoClass* base);
// True when the class belongs to the engine module and does not derive from MonoBehaviour.
bool ScriptingClassIsEngineType(MonoClass* klass);

// A new one-dimensional array of count elements of the class in the current domain (elements
// zero-filled); null for a null class or a negative count.
MonoArray* ScriptingArrayNew(MonoClass* elementClass, int count);
// Element count; 0 for null.
int ScriptingArrayLength(MonoArray* array);
// For a field type that is an instance of the core library's generic List`1 (type code
// MONO_TYPE_GENERICINST), the list's second declared field, its item array; null for every other
// type.
MonoClassField* ScriptingListElementField(int typeCode, MonoType* type);

// Address of element 0 (elements of size elementSize follow each other).
void* ScriptingArrayElements(MonoArray* array, int elementSize);
