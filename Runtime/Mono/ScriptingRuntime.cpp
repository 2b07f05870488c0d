/*
 * Starts the embedded Mono runtime, gives it the engine's native functions and shuts it down
 * again. Start-up runs in a fixed order: folders and process-wide settings first, then the root
 * domain, then the bridges and internal calls that need a running runtime. The folder list stored
 * on the way is what IsPlatformAssembly compares against, so before start-up no path counts as a
 * platform assembly. Shutdown removes the bridges before the runtime they serve.
 */
#include "Runtime/Mono/ScriptingRuntime.h"

#include "Runtime/BaseClasses/InstalledClassRegistration.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Shaders/TextAssets/TextAsset.h"
#include "Runtime/Mono/MonoScriptComponentServices.h"
#include "Runtime/Mono/MonoScriptingBridge.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <cstdio>

namespace
{
// The assembly folders given at start-up: they decide which assemblies are platform assemblies.
std::vector<std::string> g_AssemblyFolders;
// Set only once the root domain exists, so after a failed start CleanupScriptingRuntime has
// nothing to do.
bool g_RuntimeInitialized = false;
// Managed code reads this through an internal call; it stays true until
// InstallScriptingSecuritySettings clears it.
bool g_SocketSecurityEnabled = true;

MonoBoolean Environment_get_SocketSecurityEnabled()
{
    return GetSocketSecurityEnabled() ? 1 : 0;
}

MonoString* Environment_get_EmbeddingHostName()
{
    return mono_string_new_wrapper(GetEmbeddingHostName());
}

void MirelLogWriter_WriteStringToMirelLog(MonoString* text)
{
    if (text == nullptr)
        return;
    // The runtime allocates this buffer, so it goes back through mono_free. Text that cannot be
    // converted gives null and is dropped.
    char* utf8 = mono_string_to_utf8(text);
    if (utf8 == nullptr)
        return;
    // Literal text: never passed as a format.
    std::fputs(utf8, stdout);
    // Flushed at once, so the text does not stay in the stdio buffer if the process ends abruptly.
    std::fflush(stdout);
    mono_free(utf8);
}

int PlatformAssemblyCallback(const char* path)
{
    return IsPlatformAssembly(path) ? 1 : 0;
}

void RegisterRuntimeAdditions()
{
    // The runtime finds these functions by the "Namespace.Class::Method" string, which must match
    // the managed declaration exactly, as must the native parameters and return type.
    mono_add_internal_call("System.Environment::get_SocketSecurityEnabled", reinterpret_cast<const void*>(&Environment_get_SocketSecurityEnabled));
    mono_add_internal_call("System.Environment::get_EmbeddingHostName", reinterpret_cast<const void*>(&Environment_get_EmbeddingHostName));
    mono_add_internal_call("System.IO.MirelLogWriter::WriteStringToMirelLog", reinterpret_cast<const void*>(&MirelLogWriter_WriteStringToMirelLog));
}
}

// Whether the runtime makes a managed string of the text (it refuses invalid UTF-8).
static bool ManagedRuntimeAcceptsText(const std::string& text)
{
    // Without a domain no managed string can be made to try the text, so it is accepted untested.
    if (mono_domain_get() == nullptr)
        return true;
    // The length is passed explicitly, so a zero byte inside the text does not end the test early.
    // The string made here is left to the garbage collector.
    return mono_string_new_len(mono_domain_get(), text.data(), static_cast<unsigned int>(text.size())) != nullptr;
}

void InstallScriptingClassRegistrations()
{
    TextAsset::SetTextCheck(&ManagedRuntimeAcceptsText);
    InstallClassRegistration(ClassID(MonoBehaviour), &MonoBehaviour::RegisterClass, &MonoBehaviour::InitializeClass, nullptr, &MonoBehaviour::CleanupClass);
    InstallClassRegistration(ClassID(MonoScript), &MonoScript::RegisterClass, nullptr, nullptr, nullptr);
}

bool InitializeScriptingRuntime(const std::vector<std::string>& assemblyFolders, const std::string& configFolder)
{
    if (g_RuntimeInitialized)
    {
        ErrorString("The scripting runtime is already initialized");
        return false;
    }
    for (size_t i = 0; i < assemblyFolders.size(); ++i)
        LogPrintf("Mono path[%d] = '%s'\n", static_cast<int>(i), assemblyFolders[i].c_str());

    // Without the core library the runtime would end the process while starting: refuse first.
    bool coreLibraryFound = false;
    // The || stops asking the disk once one folder has the file. An empty folder list leaves the
    // flag false and is refused as well.
    for (const std::string& folder : assemblyFolders)
        coreLibraryFound = coreLibraryFound || FileExists(JoinPath(folder, "mscorlib.dll"));
    if (!coreLibraryFound)
    {
        ErrorString("The scripting runtime cannot start: no assembly folder holds mscorlib.dll");
        return false;
    }

    const char* firstFolder = assemblyFolders.empty() ? "" : assemblyFolders[0].c_str();
    // This call takes a single assembly folder, so it gets the first; the full list follows
    // through mono_set_assemblies_path.
    mono_set_dirs(firstFolder, configFolder.c_str());

    std::string searchPath;
    for (size_t i = 0; i < assemblyFolders.size(); ++i)
    {
        // The separator goes between entries only: "/a" and "/b" become "/a:/b".
        if (i != 0)
            searchPath += ':';
        searchPath += assemblyFolders[i];
    }
    mono_set_assemblies_path(searchPath.c_str());
    g_AssemblyFolders = assemblyFolders;

    MonoRuntimeAdapter::SetDefaults(0);
    MonoRuntimeAdapter::MapRuntimeNativeLibraries();

    MonoRuntimeAdapter::SelectPreemptiveSuspend();
    MonoRuntimeAdapter::EndNativeCrashesWithTheirSignal();
    // The second argument names the runtime version to load. This call also attaches the calling
    // thread, which mono_thread_current needs below.
    MonoDomain* domain = mono_jit_init_version("Mirel Root Domain", "v2.0.50727");
    if (domain == nullptr)
        return false;
    g_RuntimeInitialized = true;

    mono_thread_set_main(mono_thread_current());
    MonoRuntimeAdapter::SetLegacyUnhandledExceptionPolicy();
    MonoRuntimeAdapter::PublishNativeSymbols();

    // Everything from here to the return must be in place before managed code runs, since an
    // internal call is resolved by name when managed code first needs it.
    InstallScriptingClassRegistrations();
    InstallMonoScriptingBridge();
    InstallMonoScriptComponentServices();
    RegisterRuntimeAdditions();
    RegisterAllInternalCalls();
    return true;
}

void CleanupScriptingRuntime()
{
    if (!g_RuntimeInitialized)
        return;
    // Taken down in the reverse of the start-up order, with the log callback first, so that engine
    // code no longer reaches into the runtime while it shuts down.
    SetLogPreprocessCallback(nullptr);
    RemoveMonoScriptComponentServices();
    RemoveMonoScriptingBridge();
    MonoRuntimeAdapter::ShutdownRuntime();
    g_RuntimeInitialized = false;
}

bool IsScriptingRuntimeInitialized()
{
    return g_RuntimeInitialized;
}

void InstallScriptingSecuritySettings()
{
    MonoRuntimeAdapter::InstallSecuritySettings(&PlatformAssemblyCallback);
    g_SocketSecurityEnabled = false;
}

bool IsPlatformAssembly(const char* path)
{
    // A null path is treated as empty, and a path without a slash has an empty folder.
    std::string folder = path != nullptr ? path : "";
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    const size_t slash = folder.rfind('/');
    // "C:\Game\Managed\A.dll" has become "C:/Game/Managed/A.dll" by now and is cut to
    // "C:/Game/Managed". The comparison below is exact: a subfolder does not match, and the
    // start-up folders are not normalised, so they need forward slashes and no trailing one.
    folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);

    bool platform = false;
    for (const std::string& assemblyFolder : g_AssemblyFolders)
    {
        if (assemblyFolder == folder)
        {
            platform = true;
            break;
        }
    }
    if (platform)
        LogPrintf("Platform assembly: %s (this message is harmless)\n", path != nullptr ? path : "");
    else
        LogPrintf("Non platform assembly: %s (this message is harmless)\n", path != nullptr ? path : "");
    return platform;
}

bool GetSocketSecurityEnabled()
{
    return g_SocketSecurityEnabled;
}

const char* GetEmbeddingHostName()
{
    // A string literal: callers must not free or change it.
    return "mono";
}

#if defined(__SANITIZE_ADDRESS__)
// Leak checking: the runtime keeps part of its own allocations (metadata, domains, thread records)
// until the process ends, even after shutdown, and is not shut down at all in test programs.
// It is linked statically: its allocations are recognised by its function names (the fast
// unwinder often stops at the first of its frames; strings it formats show up as vasprintf's).
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker looks this function up by its C name. Each line is a pattern matched
    // anywhere in a frame's name, and one matching frame in the allocation's stack suppresses the
    // report.
    return "leak:monoeg_\nleak:mono_\nleak:sgen_\nleak:__vasprintf_internal\n";
}
#endif
