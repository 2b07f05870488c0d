#pragma once
// Hosting of the managed runtime: start-up with the engine's assembly folders, the runtime's
// security settings, the runtime's own internal-call additions and shutdown. Main thread only.
#include "Runtime/Mono/ScriptingTypes.h"

#include <string>
#include <vector>

// Starts the runtime (root domain "Mirel Root Domain"), makes the calling thread its main thread
// and registers every internal call before any managed code runs. The AOT-only switch and the
// compiled modules must be registered before (RegisterManagedModules). assemblyFolders: where
// the runtime finds the assemblies' metadata (the player passes its "Managed" folder);
// configFolder: the runtime's configuration folder. False when the root domain could not be
// created. Runs once per process: the runtime cannot be started again after shutdown.
bool InitializeScriptingRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder);

// Gives the engine's class registration the classes of this area (text assets, script
// components, scripts) in place of their placeholders. InitializeScriptingRuntime does it; it
// matters only before the engine's classes are registered (the player starts the runtime
// first).
void InstallScriptingClassRegistrations();

// Shuts the runtime down (the quit path). Nothing managed may run afterwards.
void CleanupScriptingRuntime();

bool IsScriptingRuntimeInitialized();

// The build's table of internal calls: registers every native function that managed code
// reaches by name. Defined by the executable (the player's start-up registration; the test
// programs link the same table) and called by InitializeScriptingRuntime.
void RegisterAllInternalCalls();

// Security set-up, run before assemblies are loaded: installs IsPlatformAssembly as the
// runtime's platform-assembly callback and turns the socket-security flag off.
void InstallScriptingSecuritySettings();

// True when the path's folder (backslashes read as slashes) is one of the assembly folders given
// at start-up. Prints whether it is, with the path given.
bool IsPlatformAssembly(const char* path);

// Runtime additions, reached as internal calls of the runtime's own classes.
bool GetSocketSecurityEnabled();
const char* GetEmbeddingHostName();
