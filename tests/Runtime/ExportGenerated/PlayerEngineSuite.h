#pragma once
// The player's engine over a Data folder that the data builder tool writes (its built-in
// resources included) with its first level loaded, and a script manager that has loaded the
// engine module and the tests' script modules (TestModuleAssemblyFiles): started once per process, since the engine's global
// managers cannot be loaded twice, and shared by every suite of the process
// (SharedPlayerEngine).
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Misc/Player/Player.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/File.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <cstdlib>
#include <string>
#include <vector>

// Options of the data builder before the folder (a test program may define them: the game's
// tests add its test packs with "--test-packs"). The first level is the player's without the
// game's behaviour ("--no-game-host"): the tests load levels of their own for it.
#ifndef MIREL_DATABUILDER_OPTIONS
#define MIREL_DATABUILDER_OPTIONS "--no-game-host"
#endif

struct PlayerEngineSuite
{
    // Writes the Data folder, starts the engine and loads the first level, then loads the
    // assemblies (relative to the build's Data folder) into a new script manager. device: the
    // graphics device the engine draws with from the start (kept for the process); none: a null
    // device once the engine runs.
    void Start(GfxDevice* device = nullptr)
    {
        EnsureTestScriptingRuntime();
        application = &NewProcessTempFolder();
        data = *application / "Data";
        CreateDirectoryRecursive(data);
        const std::string command = std::string("'") + MIREL_DATABUILDER_PATH + "' " + MIREL_DATABUILDER_OPTIONS + " '" + data + "' > /dev/null";
        if (std::system(command.c_str()) != 0)
            return;
        if (device != nullptr)
            SetGfxDevice(device);
        ConsoleCapture console;
        started = PlayerInitEngineNoGraphics(data, application->Path()) && PlayerInitEngineGraphics();
        if (started)
            PlayerLoadFirstLevel();
        if (device == nullptr)
            SetGfxDevice(new GfxDeviceNull());
        printed = console.Stop();

        ScopedWorkingFolder working(TestDataFolder());
        std::vector<std::string> assemblies = {"MirelEngine.dll", "MirelEditor.dll"};
        for (const std::string& module : TestModuleAssemblyFiles())
            assemblies.push_back(module);
        manager = new MonoManager(assemblies);
        loaded = manager->AfterLoad() == kReloadAssemblySuccess;
    }

    // Kept for the whole process, like the engine, and removed when it exits.
    TempFolder* application = nullptr;
    std::string data;
    MonoManager* manager = nullptr;
    bool started = false;
    bool loaded = false;
    std::string printed;   // what the start-up printed, for a failure message
};

// Started by the first call, with the device makeDevice answers then (none: the null device).
inline PlayerEngineSuite& SharedPlayerEngine(GfxDevice* (*makeDevice)() = nullptr)
{
    static PlayerEngineSuite* s_Engine = [makeDevice] {
        PlayerEngineSuite* engine = new PlayerEngineSuite();
        engine->Start(makeDevice != nullptr ? makeDevice() : nullptr);
        return engine;
    }();
    return *s_Engine;
}
