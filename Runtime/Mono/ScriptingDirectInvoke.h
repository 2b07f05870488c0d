#pragma once
// The fast way native code calls a parameterless managed instance method: the method's compiled
// code, entered through a small managed helper (MirelInternal.DirectInvoke in MirelInvoke.dll)
// that catches whatever the method raises. No runtime invoke machinery runs per call.
//
// This stands in for an unmanaged thunk of the method: the runtime's own thunks need wrappers
// that an AOT-only runtime cannot make at run time.
#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdint>

// Set by the start-up registration: while nonzero (and the runtime is AOT-only) the bridge asks
// for direct entries of methods.
extern int AotDirectMethodLookup;

// Compiled code of a parameterless instance method returning void, to be called through
// InvokeScriptingDirectEntry; null when the method does not qualify (static, parameters, a
// return value, generic), when direct lookup is off or when it has no compiled code.
void* GetScriptingDirectEntry(MonoMethod* method);

// What a direct entry's method returns; each kind is entered through its own helper.
enum ScriptingDirectEntryKind
{
    kDirectEntryNone = 0,
    kDirectEntryVoid,
    kDirectEntryBool,
    kDirectEntryObject,   // a reference (class, interface, string, array)
};

// Compiled code of a parameterless instance method returning void, bool or a reference, and
// which of them; null (kind none) when the method does not qualify or direct lookup is off.
void* GetScriptingDirectEntryOfAnyReturn(MonoMethod* method, ScriptingDirectEntryKind* kind);

namespace ScriptingDirectInvokeInternal
{
// The helper's compiled methods; set once the first direct entry is handed out.
// static Exception InvokeInstance(object target, IntPtr code)
typedef MonoException* (*Helper)(MonoObject* target, void* code);
// static Exception InvokeInstanceBool(object target, IntPtr code, IntPtr result)
typedef MonoException* (*BoolHelper)(MonoObject* target, void* code, uint8_t* result);
// static object InvokeInstanceObject(object target, IntPtr code, IntPtr raised)
typedef MonoObject* (*ObjectHelper)(MonoObject* target, void* code, uint8_t* raised);
extern Helper g_Helper;
extern BoolHelper g_BoolHelper;
extern ObjectHelper g_ObjectHelper;
}

// Calls entry on target (a live instance of the method's class). Returns the exception the
// method raised, or null. The exception pointer is valid only during the calling native call.
inline MonoException* InvokeScriptingDirectEntry(void* entry, MonoObject* target)
{
    return ScriptingDirectInvokeInternal::g_Helper(target, entry);
}

// Entries of methods returning bool: *result receives the answer (false on an exception).
inline MonoException* InvokeScriptingDirectEntryBool(void* entry, MonoObject* target, bool* result)
{
    uint8_t answer = 0;
    MonoException* exception = ScriptingDirectInvokeInternal::g_BoolHelper(target, entry, &answer);
    *result = exception == nullptr && answer != 0;
    return exception;
}

// Entries of methods returning a reference: the result, or null with *exception set.
inline MonoObject* InvokeScriptingDirectEntryObject(void* entry, MonoObject* target, MonoException** exception)
{
    uint8_t raised = 0;
    MonoObject* result = ScriptingDirectInvokeInternal::g_ObjectHelper(target, entry, &raised);
    *exception = raised != 0 ? reinterpret_cast<MonoException*>(result) : nullptr;
    return raised != 0 ? nullptr : result;
}

// As GetScriptingDirectEntry, without the AotDirectMethodLookup and AOT-only conditions (for
// developer runs under the JIT and for measurements).
void* GetScriptingDirectEntryAnyMode(MonoMethod* method);
