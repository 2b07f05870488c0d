/*
 * Prepares the managed runtime before it starts: it selects ahead-of-time operation, hands over
 * the compiled modules and their file identities, and then publishes native functions under the
 * names managed code looks up. All of it goes through MonoRuntimeAdapter and one identity table,
 * in a single pass of RegisterManagedModules. The two entry points defined here give scripts the
 * tick count and the server option; the other published functions come from the included plug-in,
 * secure store and drawing headers.
 */
#include "Classes/RegisterMonoModules.h"

#include "Classes/GuiBatchDraw.h"
#include "Platform/Security/SecureStore.h"
#include "PlatformDependent/iPhonePlayer/GamePlugins.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/ManagedModuleIdentity.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"
#include "Runtime/Mono/ScriptingDirectInvoke.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/PlayerRunOptions.h"

// Module records of the AOT-compiled assemblies linked into this executable, one per assembly.
extern "C" {
// Each symbol is a pointer variable whose value leads to the module's record, so registration
// passes the value and not the variable's address. The names follow the assembly names with dots
// turned into underscores, so renaming an assembly means changing its declaration and its
// registration together.
extern void* mono_aot_module_GameScripts_info;
extern void* mono_aot_module_System_info;
extern void* mono_aot_module_MirelEngine_info;
extern void* mono_aot_module_mscorlib_info;
extern void* mono_aot_module_MirelInvoke_info;
extern void* mono_aot_module_System_Configuration_info;
extern void* mono_aot_module_System_Xml_info;
extern void* mono_aot_module_Mono_Security_info;
extern void* mono_aot_module_System_Numerics_info;
extern void* mono_aot_module_System_Core_info;
extern void* mono_aot_module_System_Security_info;
}

// The game's tick count, milliseconds (Runtime/Input/TimeManager.h).
extern "C" int _playerTickCount()
{
    return GetTimeManagerTickCount();
}

// The player's -server option, "HOST:PORT", or "" for none; the game reads it once at start.
extern "C" const char* _playerServer()
{
    // The pointer is borrowed from the option string: the caller must not free it, and it holds
    // only while that string is alive and unchanged.
    return GetPlayerRunOptions().server.c_str();
}

// The files those modules were compiled from (written by the build, ManagedModuleIdentities.cpp).
extern const ManagedModuleIdentity kManagedModuleIdentities[];
// The table is declared without a size, so its length has to come from this separate count.
extern const unsigned kManagedModuleIdentityCount;

bool MotionSensorsRequested = false;

int PlayerParseCommandLine(int argc, char** argv)
{
    ParseCommandLine(argc, argv);
    return 1;
}

void RegisterManagedModules()
{
    // Assigned here as well as at its definition, so a value set before registration does not
    // survive it; code that wants motion sensors must set the flag afterwards.
    MotionSensorsRequested = false;

    // The mode is chosen before the first module is handed over, and no compiler is available at
    // run time to stand in for a module left out below.
    MonoRuntimeAdapter::SetAheadOfTimeOnly(true);
    AotDirectMethodLookup = 1;

    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_GameScripts_info);
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_System_info);
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_MirelEngine_info);
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_mscorlib_info);
    // The bridge's direct-call helper, and the libraries System's compiled code references: an
    // AOT-only runtime refuses to load System without them.
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_MirelInvoke_info);
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_System_Configuration_info);
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_System_Xml_info);
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_Mono_Security_info);
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_System_Numerics_info);
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_System_Core_info);
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_System_Security_info);
    // The span only views the build's table and copies nothing.
    RegisterManagedModuleIdentities(std::span<const ManagedModuleIdentity>(kManagedModuleIdentities, kManagedModuleIdentityCount));

    // Each string must match the entry point name in the managed declaration exactly. The cast to
    // void* drops the signature, so the compiler cannot notice when a native function's parameters
    // and its managed declaration drift apart; change both together.
    MonoRuntimeAdapter::RegisterNativeSymbol("_SMSsend", reinterpret_cast<void*>(&_SMSsend));
    MonoRuntimeAdapter::RegisterNativeSymbol("_unpause", reinterpret_cast<void*>(&_unpause));
    MonoRuntimeAdapter::RegisterNativeSymbol("_checkRotation", reinterpret_cast<void*>(&_checkRotation));
    MonoRuntimeAdapter::RegisterNativeSymbol("_back", reinterpret_cast<void*>(&_back));
    MonoRuntimeAdapter::RegisterNativeSymbol("_Send", reinterpret_cast<void*>(&_Send));
    MonoRuntimeAdapter::RegisterNativeSymbol("_purchaseItem", reinterpret_cast<void*>(&_purchaseItem));
    MonoRuntimeAdapter::RegisterNativeSymbol("_getProvider", reinterpret_cast<void*>(&_getProvider));
    MonoRuntimeAdapter::RegisterNativeSymbol("_getAgent", reinterpret_cast<void*>(&_getAgent));
    MonoRuntimeAdapter::RegisterNativeSymbol("_playerTickCount", reinterpret_cast<void*>(&_playerTickCount));
    MonoRuntimeAdapter::RegisterNativeSymbol("_playerServer", reinterpret_cast<void*>(&_playerServer));
    MonoRuntimeAdapter::RegisterNativeSymbol("_secureStoreSave", reinterpret_cast<void*>(&_secureStoreSave));
    MonoRuntimeAdapter::RegisterNativeSymbol("_secureStoreLoad", reinterpret_cast<void*>(&_secureStoreLoad));
    MonoRuntimeAdapter::RegisterNativeSymbol("_secureStoreRemove", reinterpret_cast<void*>(&_secureStoreRemove));
    MonoRuntimeAdapter::RegisterNativeSymbol("_guiDrawTexturesRotated", reinterpret_cast<void*>(&_guiDrawTexturesRotated));
    MonoRuntimeAdapter::RegisterNativeSymbol("_guiDrawTextures", reinterpret_cast<void*>(&_guiDrawTextures));
}
