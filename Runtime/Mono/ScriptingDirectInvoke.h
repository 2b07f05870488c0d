#pragma once
// The fast way native code calls a parameterless managed instance method: the method's compiled
// code, entered through a small managed helper (MirelInternal.DirectInvoke in MirelInvoke.dll)
// that catches whatever the method raises. No runtime invoke machinery runs per call.
//
// This stands in for an unmanaged thunk of the method: the runtime's own thunks need wrappers
// that an AOT-only runtime cannot make at run time.
#include "Runtime/Mono/ScriptingTypes.h"

// Set by the start-up registration: while nonzero (and the runtime is AOT-only) the bridge asks
// for direct entries of methods.
extern int AotDirectMethodLookup;

// Compiled code of a parameterless instance method returning void, to be called through
// InvokeScriptingDirectEntry; null when the method does not qualify (static, parameters, a
// return value, generic), when direct lookup is off or when it has no compiled code.
void* GetScriptingDirectEntry(MonoMethod* method);

namespace ScriptingDirectInvokeInternal
{
// static Exception InvokeInstance(object target, IntPtr code) of the helper, compiled; set once
// the first direct entry is handed out.
typedef MonoException* (*Helper)(MonoObject* target, void* code);
extern Helper g_Helper;
}

// Calls entry on target (a live instance of the method's class). Returns the exception the
// method raised, or null. The exception pointer is valid only during the calling native call.
inline MonoException* InvokeScriptingDirectEntry(void* entry, MonoObject* target)
{
    return ScriptingDirectInvokeInternal::g_Helper(target, entry);
}

// As GetScriptingDirectEntry, without the AotDirectMethodLookup and AOT-only conditions (for
// developer runs under the JIT and for measurements).
void* GetScriptingDirectEntryAnyMode(MonoMethod* method);
