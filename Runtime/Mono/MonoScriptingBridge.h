#pragma once
// The object model's view of the scripting runtime (Runtime/BaseClasses/ScriptingBridge.h),
// served by the managed runtime: GC handles and the wrappers' cached native pointer. Installed
// by InitializeScriptingRuntime, removed by CleanupScriptingRuntime.

void InstallMonoScriptingBridge();
void RemoveMonoScriptingBridge();
