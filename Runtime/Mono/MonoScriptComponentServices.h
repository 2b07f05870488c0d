#pragma once
// What the game-object utility and the unloading of unused assets use of the scripting runtime
// (Runtime/Misc/GameObjectUtility/ScriptComponentServices.h), served by the script manager, the script
// assets (MonoScript), the script components (MonoBehaviour) and the managed runtime's own
// collection. Installed by InitializeScriptingRuntime, removed by CleanupScriptingRuntime. Main
// thread only.

void InstallMonoScriptComponentServices();
void RemoveMonoScriptComponentServices();
