#pragma once
// The one place where the engine meets the runtime version it is built against (Mono 6.8).
//
// The scripting bridge was designed around an older embedding interface. Where an entry point
// it relies on no longer exists, the function here does the equivalent with what 6.8 offers;
// everything else of the bridge calls the runtime directly. Each function says what it stands
// for.
#include "Runtime/Mono/ScriptingTypes.h"

#include <string>
#include <vector>

namespace MonoRuntimeAdapter
{
// Preemptive thread suspension (the only kind the older runtime had): no safepoint transition on
// each crossing between native and managed code. Sets MONO_THREADS_SUSPEND for this process;
// must run before the runtime starts. The player chooses it itself, not the user.
void SelectPreemptiveSuspend();

// A crash in native code ends the process with its signal, as it would without the runtime.
// 6.8's own handler, on a thread the runtime does not know (the GL driver's, a mixer's), writes
// its crash report and then lets the process end with status 0: a crash that reads as success.
// This installs handlers of our own for the crash signals and has the runtime pass them the
// faults it does not take itself (those outside managed code); ours say so on standard error,
// restore the default action and raise the signal again. Faults in managed code (a null
// reference) stay the runtime's exceptions. Must run before the runtime starts.
void EndNativeCrashesWithTheirSignal();

// The runtime's AOT-only switch: with it set, nothing is compiled at run time and every managed
// method must come from a registered module. Must be set before the runtime starts.
void SetAheadOfTimeOnly(bool aotOnly);
bool IsAheadOfTimeOnly();

// mono_set_defaults with the verbosity and the default optimisations. Both entry points are still
// exported by 6.8 but no longer declared in its public headers.
void SetDefaults(int verbosity);

// The class libraries of 6.8 reach parts of the runtime through platform-invoke calls into its
// native library ("System.Native": number formatting, files, the clock). A standalone runtime
// maps them in its configuration file, which an embedded player does not read; this maps them
// to the installed library. Must be called before the runtime starts.
void MapRuntimeNativeLibraries();

// Registers one statically linked AOT module (the module record the AOT compiler emits as
// mono_aot_module_<assembly>_info). A module registered twice replaces the earlier entry.
void RegisterAotModule(void* moduleInfo);
// The module records registered so far, in the order of their first registration.
std::vector<void*> GetRegisteredAotModules();

// The runtime's registry of named native symbols, which 6.8 no longer has: platform-invoke
// calls declared against "__Internal" under one of these names reach `function`. A name
// registered twice replaces the earlier entry. May be called before the runtime starts; the
// names are handed to the runtime when it starts (PublishNativeSymbols).
void RegisterNativeSymbol(const char* name, void* function);
void* FindNativeSymbol(const char* name);
void PublishNativeSymbols();
// The registered names, in the order of their first registration.
std::vector<std::string> GetNativeSymbolNames();

// The legacy unhandled-exception policy: an exception left unhandled on a secondary managed
// thread ends only that thread, not the process. 6.8 keeps the switch but no longer exports it
// from its shared library; the player links the runtime statically and sets it directly.
void SetLegacyUnhandledExceptionPolicy();

// Security set-up: installs the platform-assembly callback. The security manager mode and the
// verifier mode are gone in 6.8, which always runs as "none" and "off".
typedef int (*PlatformAssemblyCallback)(const char* path);
void InstallSecuritySettings(PlatformAssemblyCallback isPlatformAssembly);

// Direct method lookup: the method's compiled code. In AOT-only mode the code comes from the
// registered modules and nothing is compiled; null when the method has no compiled code.
void* GetCompiledMethodCode(MonoMethod* method);

// Loading an assembly whose compiled module needs an assembly that is not there: the older
// runtime loaded it and failed only where the missing assembly was used; in AOT-only mode 6.8
// ends the process while it loads the compiled module. Answers the name of the first assembly
// that image references and that is among `unavailable` (assembly names, compared ignoring
// letter case), or an empty string; the caller then leaves image unloaded.
std::string FindUnavailableReference(MonoImage* image, const std::vector<std::string>& unavailable);

// Shutdown: marks the runtime as shutting down, waits for and stops its threads and thread
// pool, and cleans up the root domain. The runtime cannot be started again in this process.
void ShutdownRuntime();
}
