// Runs the player executable as a person would (`make play`) and checks its start-up: the managed
// modules registered, the runtime started AOT-only, the engine started over the data folder the
// build wrote, the graphics device created, both modules loaded and their compiled code run
// through a registered internal call (the game's by its behaviour's start in the first level),
// the first level loaded, and a clean shutdown. Then the same over Data folders damaged by hand: each failure prints its lines and ends with its status,
// never a crash.
#include "tests/Integration/PlayerProcess.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

size_t Find(const std::string& output, const std::string& text, size_t from = 0)
{
    return output.find(text, from);
}
}

TEST(PlayerStartupTest, StartsTheModulesAheadOfTimeOnlyAndShutsDown)
{
    const RunResult run = RunPlayer("-frames 2", MIREL_PLAYER_PATH);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // In this order.
    const char* const steps[] = {
        "Memory overview",
        "-> registered mono modules 0x",
        "-> applicationDidFinishLaunching()",
        "Mono path[0] = '",
        "Renderer: ",
        "Initialize engine version: 4.0.0r7\n",
        "Begin MonoManager ReloadAssembly",
        "/Data/Managed/MirelEngine.dll into Mirel Child Domain",
        "/Data/Managed/GameScripts.dll into Mirel Child Domain",
        "- Completed reload, in ",
        "MirelEngine loaded",
        // The game's behaviour in the first level starts: the game's compiled code runs.
        "Main thread GameMain",
        "Painter UiPainter2x, display scale 2",
        "-> applicationWillTerminate()",
        "The game is quitting",
    };
    size_t position = 0;
    for (const char* step : steps)
    {
        SCOPED_TRACE(step);
        const size_t found = Find(run.output, step, position);
        ASSERT_NE(found, std::string::npos) << run.output;
        position = found;
    }
    // The editor entry of the assembly list is never loaded, and nothing was compiled at run time.
    EXPECT_EQ(Find(run.output, "MirelEditor.dll"), std::string::npos);
    EXPECT_EQ(Find(run.output, "JIT compile"), std::string::npos);
    EXPECT_EQ(Find(run.output, "Failed loading assembly"), std::string::npos);
    EXPECT_EQ(Find(run.output, "Unhandled"), std::string::npos) << run.output;
    // Every well-known class and method the script manager looks up is found, except the
    // animation system's types, whose bindings come with that system.
    const std::set<std::string> stillToCome = {
        "Unable to find type MirelEngine.AnimatorStateInfo",
        "Unable to find type MirelEngine.AnimatorTransitionInfo", "Unable to find type MirelEngine.AnimationInfo",
    };
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
    {
        const bool missing = line.find("Unable to find type ") != std::string::npos || line.find("Unable to find method ") != std::string::npos;
        if (missing)
        {
            EXPECT_EQ(stillToCome.count(line), 1u) << line;
        }
    }

    // After the modules, the first level loads and at exit the engine is torn down: neither logs
    // anything. Every entry from the engine module's line on is the game's own (its scripts'
    // log calls, and the plug-in bridge's warning of an entry point not there yet).
    const size_t loaded = Find(run.output, "MirelEngine loaded");
    ASSERT_NE(loaded, std::string::npos);
    const std::string rest = run.output.substr(loaded);
    std::istringstream restLines(rest);
    for (std::string line; std::getline(restLines, line);)
    {
        if (line.find("(Filename: ") == std::string::npos)
            continue;
        const bool game = line.find("(Filename: Runtime/ExportGenerated/MirelEngineDebug.cpp ") != std::string::npos ||
                          line.find("(Filename: PlatformDependent/iPhonePlayer/GamePlugins.cpp ") != std::string::npos;
        EXPECT_TRUE(game) << line;
    }
    // The level's load unloads nothing; the game asks for an unload itself when the login form's
    // map 26 is prerendered, after the game's first line.
    const size_t gameStart = Find(rest, "Screen 960 x 640");
    ASSERT_NE(gameStart, std::string::npos) << rest;
    EXPECT_EQ(Find(rest.substr(0, gameStart), "unused Assets"), std::string::npos) << rest;
}

namespace
{
// Replaces the file with its first `size` bytes (a fresh file: the bundle's files may be links).
void KeepFirstBytes(const std::string& path, size_t size)
{
    const std::string bytes = ReadAll(path);
    fs::remove(path);
    std::ofstream(path, std::ios::binary) << bytes.substr(0, size);
}

// "{Data}" stands for the bundle's Data folder, "{mainDataSize}" for the intact mainData's size.
std::string Expand(std::string text, const std::string& data, size_t mainDataSize)
{
    const std::pair<std::string, std::string> placeholders[] = {{"{Data}", data}, {"{mainDataSize}", std::to_string(mainDataSize)}};
    for (const auto& placeholder : placeholders)
        for (size_t at = text.find(placeholder.first); at != std::string::npos; at = text.find(placeholder.first))
            text.replace(at, placeholder.first.size(), placeholder.second);
    return text;
}

struct DamagedDataCase
{
    const char* name;
    std::function<void(const std::string& data)> damage;
    int exitCode;
    std::vector<std::string> lines;    // in this order
    std::vector<std::string> absent;
};

// A module the player's compiled code was not made from is refused before the runtime starts
// (in AOT-only mode the runtime would end the process on it).
std::vector<std::string> ModuleRefusedLines(const std::string& module, const std::string& cause)
{
    return {"The managed module '{Data}/Managed/" + module + "' is refused: " + cause, "   mono intialization failed\n"};
}
const std::vector<std::string> kNothingManagedRuns = {"Begin MonoManager ReloadAssembly", "Renderer: ", "MirelEngine loaded", "Main thread GameMain"};

const DamagedDataCase kDamagedDataCases[] = {
    {"EmptyMainData", [](const std::string& data) { KeepFirstBytes(data + "/mainData", 0); }, 1,
     {"PlayerInitEngineNoGraphics settings: Could not preload global game manager #0: the file '{Data}/mainData' could not be read: it is empty\n",
      "   engine intialization failed\n"},
     {"Renderer: ", "Begin MonoManager ReloadAssembly"}},
    {"TruncatedMainData", [](const std::string& data) { KeepFirstBytes(data + "/mainData", 100); }, 1,
     {"PlayerInitEngineNoGraphics settings: Could not preload global game manager #0: the file '{Data}/mainData' could not be read: "
      "it is truncated: its header gives {mainDataSize} bytes, the file has 100\n",
      "   engine intialization failed\n"},
     {"Renderer: ", "Begin MonoManager ReloadAssembly"}},
    {"MissingEngineModule", [](const std::string& data) { fs::remove(data + "/Managed/MirelEngine.dll"); }, 1,
     ModuleRefusedLines("MirelEngine.dll", "it does not exist."), kNothingManagedRuns},
    {"TruncatedEngineModule", [](const std::string& data) { KeepFirstBytes(data + "/Managed/MirelEngine.dll", 1000); }, 1,
     ModuleRefusedLines("MirelEngine.dll", "it has 1000 bytes where the module this player was built with has "), kNothingManagedRuns},
    {"UnreadableEngineModule", [](const std::string& data) {
         fs::remove(data + "/Managed/MirelEngine.dll");
         fs::create_directory(data + "/Managed/MirelEngine.dll");
     }, 1, ModuleRefusedLines("MirelEngine.dll", "it is a folder, not a file."), kNothingManagedRuns},
    {"EmptyGameScriptsModule", [](const std::string& data) { KeepFirstBytes(data + "/Managed/GameScripts.dll", 0); }, 1,
     ModuleRefusedLines("GameScripts.dll", "it is empty."), kNothingManagedRuns},
};

class PlayerDamagedDataTest : public ::testing::TestWithParam<DamagedDataCase>
{
};
}

TEST_P(PlayerDamagedDataTest, PrintsItsLinesAndEndsWithItsStatus)
{
    const DamagedDataCase& c = GetParam();
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    const size_t mainDataSize = fs::file_size(bundle.Data() + "/mainData");
    c.damage(bundle.Data());

    const RunResult run = RunPlayer("-frames 2", bundle.Player());
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    size_t position = 0;
    for (const std::string& line : c.lines)
    {
        const std::string expected = Expand(line, bundle.Data(), mainDataSize);
        SCOPED_TRACE(expected);
        const size_t found = Find(run.output, expected, position);
        ASSERT_NE(found, std::string::npos) << run.output;
        position = found;
    }
    for (const std::string& text : c.absent)
        EXPECT_EQ(Find(run.output, text), std::string::npos) << text << "\n" << run.output;
    // Never a crash: no runtime crash report, no uncaught exception, no abort.
    for (const char* crash : {"Native Crash Reporting", "Got a SIGABRT", "terminate called", "Unhandled"})
        EXPECT_EQ(Find(run.output, crash), std::string::npos) << crash << "\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(DamagedDataFolders, PlayerDamagedDataTest, ::testing::ValuesIn(kDamagedDataCases),
                         [](const ::testing::TestParamInfo<DamagedDataCase>& info) { return std::string(info.param.name); });
