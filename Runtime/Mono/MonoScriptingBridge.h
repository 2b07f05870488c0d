#pragma once
// The object model's view of the scripting runtime (Runtime/BaseClasses/ScriptingBridge.h),
// served by the managed runtime: GC handles and the wrappers' cached native pointer; with it the
// fonts' texture-rebuilt hook, which calls the font wrapper's script callback. Installed by
// InitializeScriptingRuntime, removed by CleanupScriptingRuntime.

void InstallMonoScriptingBridge();
void RemoveMonoScriptingBridge();

// What the GUI event manager calls of script components (Runtime/IMGUI/GUIEventManager.h): their
// OnGUI, their layout flag and control-ID list, and the script API's master event. Installed and
// removed with the bridge; defined with the OnGUI pass (MonoBehaviour_Invoke.cpp).
void InstallMonoGUIScriptCallbacks();
