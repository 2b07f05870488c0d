#pragma once
// Starts the managed runtime once per test process, the way the player does (AOT-only, the
// player's modules registered, preemptive suspension), plus the tests' own module
// "MirelTestScripts". The runtime is never shut down: it cannot be started twice in a process.
#include "Runtime/Mono/ScriptingTypes.h"

#include <string>

void EnsureTestScriptingRuntime();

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
