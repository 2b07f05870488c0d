#pragma once
// Starts the managed runtime once per test process, the way the player does (AOT-only, the
// player's modules registered, preemptive suspension), plus the tests' own module
// "MirelTestScripts" and any further test module a test program adds (AddTestModule). The
// runtime is never shut down: it cannot be started twice in a process.
#include "Runtime/Mono/ScriptingTypes.h"

#include <string>
#include <vector>

void EnsureTestScriptingRuntime();

// Registers one more compiled test module (its AOT info symbol) with the runtime when it starts;
// must be called before the runtime starts (a static initialiser of the test program does).
void AddTestModule(const char* assemblyName, void* aotModuleInfo);

// The file names of the tests' modules ("MirelTestScripts.dll", then the added ones), for a
// script manager whose levels run their classes.
std::vector<std::string> TestModuleAssemblyFiles();

// A test module by assembly name, loaded on first use (null when it cannot be loaded).
MonoImage* GetTestModuleImage(const char* assemblyName);
MonoClass* GetTestModuleClass(const char* assemblyName, const char* nameSpace, const char* name);

// Calls a static method of the class; fails the test on a managed exception or a missing method.
MonoObject* InvokeStaticOf(MonoClass* klass, const char* methodName, void** arguments, int parameterCount);

// The player's "Data" and "Managed" folders of this build.
std::string TestDataFolder();
std::string TestManagedFolder();

// The tests' module, loaded on first use (null when it cannot be loaded).
MonoImage* GetTestScriptsImage();
MonoClass* GetTestClass(const char* name);   // in namespace MirelTests
MonoMethod* GetTestMethod(const char* className, const char* methodName, int parameterCount);

// Calls a static method of MirelTests.<className>; fails the test on a managed exception.
MonoObject* InvokeTestStatic(const char* className, const char* methodName, void** arguments, int parameterCount);

// Makes `folder` the working folder for the lifetime of the object.
class ScopedWorkingFolder
{
public:
    explicit ScopedWorkingFolder(const std::string& folder);
    ~ScopedWorkingFolder();

private:
    std::string m_Previous;
};

// A fresh empty folder under the system's temporary folder, removed with the object.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};
