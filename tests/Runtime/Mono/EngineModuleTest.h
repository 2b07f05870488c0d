#pragma once
// A fixture for tests of the scripting bridge over the engine module: the test runtime started
// and the object layer initialised once per process, then for each test the player's Data folder
// as the working folder and a script manager of the test's own that has loaded its assemblies.
#include "Runtime/Mono/MonoManager.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class EngineModuleTest : public ::testing::Test
{
protected:
    // The script assemblies the manager loads, relative to the Data folder.
    explicit EngineModuleTest(std::vector<std::string> assemblies = {"MirelEngine.dll"}) : m_Assemblies(std::move(assemblies)) {}

    void SetUp() override
    {
        EnsureTestScriptingRuntime();
        InitializeEngineClassesOnce();
        working = std::make_unique<ScopedWorkingFolder>(TestDataFolder());
        manager = std::make_unique<MonoManager>(m_Assemblies);
        ASSERT_EQ(manager->AfterLoad(), kReloadAssemblySuccess);
    }

    void TearDown() override
    {
        manager.reset();
        working.reset();
    }

    std::unique_ptr<ScopedWorkingFolder> working;
    std::unique_ptr<MonoManager> manager;

private:
    std::vector<std::string> m_Assemblies;
};
