#pragma once
// What the game-object utility and the unloading of unused assets use of the scripting runtime
// (Runtime/Misc/StandIn/ScriptComponentServices.h), served by the managed runtime. The full
// collection of the managed heap is the runtime's own. Script assets and script components
// come with their own classes (the script-components work); until then the script lookups and
// the script component operations answer as in a process without scripts: no script exists,
// a collected instance has nothing to rebuild and every script component may be unloaded.
// Installed by InitializeScriptingRuntime, removed by CleanupScriptingRuntime. Main thread only.

void InstallMonoScriptComponentServices();
void RemoveMonoScriptComponentServices();
