#pragma once
// The engine side of MirelEngine.Application that other bindings use.
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Utilities/Logging.h"

class AsyncOperation;

// A new managed MirelEngine.AsyncOperation holding the operation; takes over the caller's
// reference (which the wrapper's finaliser gives back). Null for a null operation, and when no
// wrapper can be made (the reference is released then).
MonoObject* NewScriptingAsyncOperation(AsyncOperation* operation);

// The log callback installed while a script registered one: hands (message, stack trace, type)
// to MirelEngine.Application.CallLogCallback, attaching a thread other than the main one.
void ForwardLogToScripts(const char* message, const char* stackTrace, LogType type);
