#pragma once
// What the benchmarks of managed code share: starting the scripting runtime with the engine
// module and the test scripts (AOT-only, as the player runs), the engine and the script manager,
// and finding the test scripts' classes.
#include "Classes/RegisterMonoModules.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "bench/RatioReporter.h"
#include "bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <mono/metadata/assembly.h>
#include <mono/metadata/object.h>
#include <mono/metadata/class.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
extern void* mono_aot_module_MirelTestScripts_info;
}

// The runtime with the player's modules and the test scripts' module; false when it does not
// start.
inline bool StartBenchmarkRuntime()
{
    RegisterManagedModules();
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_MirelTestScripts_info);
    return InitializeScriptingRuntime({MIREL_BENCH_MANAGED_DIR}, MIREL_BENCH_MANAGED_DIR);
}

// The engine and a script manager over the engine module, on a started runtime; null when the
// module does not load.
inline std::unique_ptr<MonoManager> StartBenchmarkEngine()
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    std::filesystem::current_path(std::filesystem::path(MIREL_BENCH_MANAGED_DIR).parent_path());
    std::unique_ptr<MonoManager> manager(new MonoManager(std::vector<std::string>{"MirelEngine.dll"}));
    if (manager->AfterLoad() != kReloadAssemblySuccess)
        return nullptr;
    return manager;
}

// A class of the test scripts (namespace MirelTests); null when missing.
inline MonoClass* FindTestScriptClass(const char* name)
{
    MonoAssemblyName* assemblyName = mono_assembly_name_new("MirelTestScripts");
    MonoImageOpenStatus status = MONO_IMAGE_OK;
    MonoAssembly* assembly = mono_assembly_load(assemblyName, nullptr, &status);
    mono_assembly_name_free(assemblyName);
    return assembly != nullptr ? mono_class_from_name(mono_assembly_get_image(assembly), "MirelTests", name) : nullptr;
}

// Starts what `start` starts, then runs the registered benchmarks into `reporter`; false (the
// reason printed) when start-up fails.
inline bool StartAndRunBenchmarks(int argc, char** argv, bool (*start)(), benchmark::BenchmarkReporter& reporter)
{
    if (!start())
    {
        std::fprintf(stderr, "the runtime, the engine module or the test scripts did not start\n");
        return false;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
}

// One side of a side-by-side round over a managed loop: invokes calls of method (each making
// accessesPerInvoke accesses) and returns the wall time per access in nanoseconds, -1 when the
// managed code raised.
inline double TimeManagedLoop(MonoMethod* method, void** arguments, int invokes, int accessesPerInvoke)
{
    const double start = SideBySide::WallNanoseconds();
    for (int i = 0; i < invokes; ++i)
    {
        MonoObject* exception = nullptr;
        mono_runtime_invoke(method, nullptr, arguments, &exception);
        if (exception != nullptr)
            return -1.0;
    }
    return (SideBySide::WallNanoseconds() - start) / (static_cast<double>(invokes) * accessesPerInvoke);
}
