#pragma once
// The engine side of MirelEngine.Application that other bindings use.
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Utilities/Logging/Logging.h"

// The log callback installed while a script registered one: hands (message, stack trace, type)
// to MirelEngine.Application.CallLogCallback, attaching a thread other than the main one.
void ForwardLogToScripts(const char* message, const char* stackTrace, LogType type);
