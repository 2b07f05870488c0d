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

extern "C" {
extern void* mono_aot_module_MirelTestScripts_info;
}

void EnsureTestScriptingRuntime()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    RegisterManagedModules();
    MonoRuntimeAdapter::RegisterAotModule(mono_aot_module_MirelTestScripts_info);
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

MonoImage* GetTestScriptsImage()
{
    EnsureTestScriptingRuntime();
    static MonoImage* image = nullptr;
    if (image == nullptr)
    {
        MonoAssemblyName* name = mono_assembly_name_new("MirelTestScripts");
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoAssembly* assembly = mono_assembly_load(name, nullptr, &status);
        mono_assembly_name_free(name);
        image = assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
    }
    return image;
}

MonoClass* GetTestClass(const char* name)
{
    MonoImage* image = GetTestScriptsImage();
    return image != nullptr ? mono_class_from_name(image, "MirelTests", name) : nullptr;
}

MonoMethod* GetTestMethod(const char* className, const char* methodName, int parameterCount)
{
    MonoClass* klass = GetTestClass(className);
    return klass != nullptr ? mono_class_get_method_from_name(klass, methodName, parameterCount) : nullptr;
}

MonoObject* InvokeTestStatic(const char* className, const char* methodName, void** arguments, int parameterCount)
{
    MonoMethod* method = GetTestMethod(className, methodName, parameterCount);
    EXPECT_NE(method, nullptr) << className << "." << methodName;
    if (method == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr) << "managed exception from " << className << "." << methodName;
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
    std::string pattern = (std::filesystem::temp_directory_path() / "mirel-mono-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    m_Path = made != nullptr ? made : "";
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    if (!m_Path.empty())
        std::filesystem::remove_all(m_Path, error);
}

