#include "Runtime/Mono/MonoRuntimeAdapter.h"

#include "Runtime/Threads/Mutex.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/row-indexes.h>
#include <mono/metadata/threads.h>
#include <mono/utils/mono-dl-fallback.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

// Exported by the runtime, missing from its headers.
extern "C" {
void mono_set_defaults(int verbose_level, uint32_t opts);
uint32_t mono_parse_default_optimizations(const char* p);
// Internal to the runtime (reachable because it is linked statically). Policy 0 is the legacy one.
void mono_runtime_unhandled_exception_policy_set(int policy);
}

namespace
{
// Platform-invoke calls to "__Internal" under a registered name are mapped onto this library
// name. No such file exists, so the runtime's load fails and it asks the fallback handler below,
// which answers from the registry.
const char kNativeSymbolLibrary[] = "MirelNativeSymbols";

// Written before the runtime starts and read by the runtime's loader from whichever thread
// resolves a platform-invoke call: guarded by its own lock.
struct NativeSymbolRegistry
{
    Mutex lock;
    std::vector<std::pair<std::string, void*>> entries;
    bool published = false;
    bool fallbackInstalled = false;
};

NativeSymbolRegistry& GetNativeSymbolRegistry()
{
    static NativeSymbolRegistry registry;
    return registry;
}

bool g_AheadOfTimeOnly = false;

bool IsNativeSymbolLibraryName(const char* name)
{
    if (name == nullptr)
        return false;
    const char* base = std::strrchr(name, '/');
    base = base != nullptr ? base + 1 : name;
    // The loader tries the plain name and platform decorations of it.
    const std::string library(kNativeSymbolLibrary);
    const std::string candidates[] = {library, library + ".so", "lib" + library, "lib" + library + ".so"};
    for (const std::string& candidate : candidates)
        if (candidate == base)
            return true;
    return false;
}

void* FallbackLoad(const char* name, int flags, char** errorMessage, void* userData)
{
    // Any non-null value stands for the library; the symbol callback ignores it.
    return IsNativeSymbolLibraryName(name) ? &GetNativeSymbolRegistry() : nullptr;
}

void* FallbackSymbol(void* handle, const char* name, char** errorMessage, void* userData)
{
    return MonoRuntimeAdapter::FindNativeSymbol(name);
}

void* FallbackClose(void* handle, void* userData)
{
    return nullptr;
}

void MapNativeSymbol(const char* name)
{
    mono_dllmap_insert(nullptr, "__Internal", name, kNativeSymbolLibrary, name);
}
}

namespace
{
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Async-signal-safe: a fixed text through write, then the signal's default action.
void EndWithSignal(int signal)
{
    static const char kText[] = "The process crashed in native code: ended with its signal.\n";
    ssize_t written = write(STDERR_FILENO, kText, sizeof(kText) - 1);
    (void)written;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}
}

namespace MonoRuntimeAdapter
{
void EndNativeCrashesWithTheirSignal()
{
    struct sigaction action = {};
    action.sa_handler = &EndWithSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kCrashSignals)
        sigaction(signal, &action, nullptr);
    // The runtime keeps the handlers it finds when it starts and calls them for the faults it
    // does not handle.
    mono_set_signal_chaining(true);
}

void SelectPreemptiveSuspend()
{
    // Set only when it differs: a program that settled its environment before starting threads
    // (the player) changes nothing here while others read it.
    const char* set = std::getenv("MONO_THREADS_SUSPEND");
    if (set == nullptr || std::strcmp(set, "preemptive") != 0)
        setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
}

void SetDefaults(int verbosity)
{
    mono_set_defaults(verbosity, mono_parse_default_optimizations(nullptr));
}

void MapRuntimeNativeLibraries()
{
    static const char* const kRuntimeNativeLibraries[] = {"System.Native", "System.Net.Security.Native"};
    for (const char* library : kRuntimeNativeLibraries)
        mono_dllmap_insert(nullptr, library, nullptr, "libmono-native.so", nullptr);
    // The class library calls the C library as "libc" (the sockets' start-up asks it which
    // system this is); "libc.so" is a linker script on Linux, which the loader cannot open.
    mono_dllmap_insert(nullptr, "libc", nullptr, "libc.so.6", nullptr);
}

void SetAheadOfTimeOnly(bool aotOnly)
{
    g_AheadOfTimeOnly = aotOnly;
    mono_jit_set_aot_mode(aotOnly ? MONO_AOT_MODE_FULL : MONO_AOT_MODE_NONE);
}

bool IsAheadOfTimeOnly()
{
    return g_AheadOfTimeOnly;
}

namespace
{
    struct AotModuleList
    {
        Mutex lock;
        std::vector<void*> modules;
    };

    AotModuleList& GetAotModuleList()
    {
        static AotModuleList list;
        return list;
    }
}

void RegisterAotModule(void* moduleInfo)
{
    mono_aot_register_module(static_cast<void**>(moduleInfo));
    AotModuleList& list = GetAotModuleList();
    std::lock_guard<Mutex> lock(list.lock);
    if (std::find(list.modules.begin(), list.modules.end(), moduleInfo) == list.modules.end())
        list.modules.push_back(moduleInfo);
}

std::vector<void*> GetRegisteredAotModules()
{
    AotModuleList& list = GetAotModuleList();
    std::lock_guard<Mutex> lock(list.lock);
    return list.modules;
}

std::vector<std::string> GetNativeSymbolNames()
{
    NativeSymbolRegistry& registry = GetNativeSymbolRegistry();
    std::lock_guard<Mutex> lock(registry.lock);
    std::vector<std::string> names;
    for (const auto& entry : registry.entries)
        names.push_back(entry.first);
    return names;
}

void RegisterNativeSymbol(const char* name, void* function)
{
    NativeSymbolRegistry& registry = GetNativeSymbolRegistry();
    bool publishNow = false;
    {
        std::lock_guard<Mutex> lock(registry.lock);
        bool replaced = false;
        for (auto& entry : registry.entries)
        {
            if (entry.first == name)
            {
                entry.second = function;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            registry.entries.emplace_back(name, function);
        publishNow = registry.published && !replaced;
    }
    if (publishNow)
        MapNativeSymbol(name);
}

void* FindNativeSymbol(const char* name)
{
    if (name == nullptr)
        return nullptr;
    NativeSymbolRegistry& registry = GetNativeSymbolRegistry();
    std::lock_guard<Mutex> lock(registry.lock);
    for (const auto& entry : registry.entries)
        if (entry.first == name)
            return entry.second;
    return nullptr;
}

void PublishNativeSymbols()
{
    NativeSymbolRegistry& registry = GetNativeSymbolRegistry();
    std::lock_guard<Mutex> lock(registry.lock);
    if (!registry.fallbackInstalled)
    {
        mono_dl_fallback_register(FallbackLoad, FallbackSymbol, FallbackClose, nullptr);
        registry.fallbackInstalled = true;
    }
    for (const auto& entry : registry.entries)
        MapNativeSymbol(entry.first.c_str());
    registry.published = true;
}

void SetLegacyUnhandledExceptionPolicy()
{
    const int kLegacyPolicy = 0;
    mono_runtime_unhandled_exception_policy_set(kLegacyPolicy);
}

void InstallSecuritySettings(PlatformAssemblyCallback isPlatformAssembly)
{
    // 6.8 still calls it for each assembly it loads, though it no longer enforces core-CLR security.
    mono_security_set_core_clr_platform_callback(reinterpret_cast<MonoCoreClrPlatformCB>(isPlatformAssembly));
}

void* GetCompiledMethodCode(MonoMethod* method)
{
    if (method == nullptr)
        return nullptr;
    // In full-AOT mode this looks the code up in the registered modules and never compiles.
    return mono_compile_method(method);
}

void ShutdownRuntime()
{
    MonoDomain* root = mono_get_root_domain();
    if (root == nullptr)
        return;
    mono_runtime_set_shutting_down();
    // mono_jit_cleanup runs the thread shutdown (waits for foreground threads), cleans up the
    // thread pool, suspends the remaining managed threads and releases the root domain.
    mono_jit_cleanup(root);
}
}

std::string MonoRuntimeAdapter::FindUnavailableReference(MonoImage* image, const std::vector<std::string>& unavailable)
{
    const MonoTableInfo* references = mono_image_get_table_info(image, MONO_TABLE_ASSEMBLYREF);
    const int count = references != nullptr ? mono_table_info_get_rows(references) : 0;
    for (int row = 0; row < count; ++row)
    {
        uint32_t columns[MONO_ASSEMBLYREF_SIZE];
        mono_metadata_decode_row(references, row, columns, MONO_ASSEMBLYREF_SIZE);
        const char* name = mono_metadata_string_heap(image, columns[MONO_ASSEMBLYREF_NAME]);
        if (name == nullptr)
            continue;
        for (const std::string& missing : unavailable)
            if (strcasecmp(name, missing.c_str()) == 0)
                return name;
    }
    return std::string();
}
