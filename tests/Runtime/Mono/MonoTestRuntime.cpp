/*
 * Brings up one managed runtime for the test process and gives tests short ways to reach images,
 * classes, methods and static calls in it. Lookups by name all end in GetTestModuleImage, which
 * starts the runtime on demand, so a test can begin with a lookup. Modules added through
 * AddTestModule must be in the list before that first lookup, because the start reads the list
 * once. Two scope objects at the end restore the working folder and delete a temporary one.
 */
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include "Classes/RegisterMonoModules.h"
#include "Runtime/Mono/MonoRuntimeAdapter.h"
#include "Runtime/Mono/ScriptingRuntime.h"

#include <gtest/gtest.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <utility>

extern "C" {
extern void* mono_aot_module_MirelTestScripts_info;
}

namespace
{
// Set before the start is attempted, so it records the attempt and not its success: after a failed
// start, later calls return at once and do not register the modules a second time.
bool s_RuntimeStarted = false;

// The test modules added by the program, in the order they were added.
std::vector<std::pair<std::string, void*>>& AddedTestModules()
{
    // Built on first use, because AddTestModule may run from a static initialiser in another
    // source file, before a plain global here would have been constructed.
    static std::vector<std::pair<std::string, void*>> modules;
    return modules;
}
}

void AddTestModule(const char* assemblyName, void* aotModuleInfo)
{
    // A module added late would be listed by TestModuleAssemblyFiles but not registered with the
    // runtime.
    EXPECT_FALSE(s_RuntimeStarted) << assemblyName << " added after the runtime started";
    AddedTestModules().emplace_back(assemblyName, aotModuleInfo);
}

std::vector<std::string> TestModuleAssemblyFiles()
{
    std::vector<std::string> files = {"MirelTestScripts.dll"};
    for (const auto& module : AddedTestModules())
        files.push_back(module.first + ".dll");
    return files;
}

void EnsureTestScriptingRuntime()
{
    if (s_RuntimeStarted)
        return;
    s_RuntimeStarted = true;
    // Registration of compiled modules comes before initialisation: Mono has to know the AOT
    // modules before it starts.
    RegisterManagedModules();
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_MirelTestScripts_info);
    for (const auto& module : AddedTestModules())
        MonoRuntimeAdapter::RegisterAotModule(module.second);
    // A fatal assertion leaves only this function, so the caller carries on after a failed start.
    ASSERT_TRUE(InitializeScriptingRuntime({TestManagedFolder()}, TestManagedFolder()));
}

std::string TestDataFolder()
{
    return MIREL_TEST_DATA_DIR;
}

std::string TestManagedFolder()
{
    return MIREL_TEST_DATA_DIR "/Managed";
}

MonoImage* GetTestModuleImage(const char* assemblyName)
{
    EnsureTestScriptingRuntime();
    static std::map<std::string, MonoImage*> images;
    // A reference to the map's slot, so the assignment below fills the cache. A failed load leaves
    // null there, and the next call tries again.
    MonoImage*& image = images[assemblyName];
    if (image == nullptr)
    {
        MonoAssemblyName* name = mono_assembly_name_new(assemblyName);
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoAssembly* assembly = mono_assembly_load(name, nullptr, &status);
        mono_assembly_name_free(name);
        image = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
    }
    return image;
}

MonoClass* GetTestModuleClass(const char* assemblyName, const char* nameSpace, const char* name)
{
    MonoImage* image = GetTestModuleImage(assemblyName);
    return image != nullptr ? mono_class_from_name(image, nameSpace, name) : nullptr;
}

MonoImage* GetTestScriptsImage()
{
    return GetTestModuleImage("MirelTestScripts");
}

MonoClass* GetTestClass(const char* name)
{
    return GetTestModuleClass("MirelTestScripts", "MirelTests", name);
}

MonoMethod* GetTestMethod(const char* className, const char* methodName, int parameterCount)
{
    MonoClass* klass = GetTestClass(className);
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, parameterCount) : nullptr;
}

MonoObject* InvokeTestStatic(const char* className, const char* methodName, void** arguments, int parameterCount)
{
    MonoClass* klass = GetTestClass(className);
    EXPECT_NE(klass, nullptr) << className;
    return klass != nullptr ? InvokeStaticOf(klass, methodName, arguments, parameterCount) : nullptr;
}

MonoObject* InvokeStaticOf(MonoClass* klass, const char* methodName, void** arguments, int parameterCount)
{
    MonoMethod* method = mono_class_get_method_from_name(klass, methodName, parameterCount);
    // EXPECT with an explicit return, since googletest's ASSERT macros cannot be used in a
    // function that returns a value.
    EXPECT_NE(method, nullptr) << mono_class_get_name(klass) << "." << methodName;
    if (method == nullptr)
        return nullptr;
    // With somewhere to store it, Mono hands a managed exception back here instead of treating it
    // as unhandled.
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr) << "managed exception from " << mono_class_get_name(klass) << "." << methodName;
    return result;
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& folder)
    : m_Previous(std::filesystem::current_path().string())
{
    std::filesystem::current_path(folder);
}

ScopedWorkingFolder::~ScopedWorkingFolder()
{
    std::filesystem::current_path(m_Previous);
}

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp needs the six trailing X characters and overwrites them in place, so the pattern is
    // a writable string. The pointer it returns points into that string and is copied to m_Path
    // before the string goes away.
    std::string pattern = (std::filesystem::temp_directory_path() / "mirel-mono-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    m_Path = made != nullptr ? made : "";
}

TemporaryFolder::~TemporaryFolder()
{
    // The error_code overload reports a failed removal here instead of throwing from the
    // destructor. An empty path means the folder was not made, so there is nothing to remove.
    std::error_code error;
    if (!m_Path.empty())
        std::filesystem::remove_all(m_Path, error);
}

