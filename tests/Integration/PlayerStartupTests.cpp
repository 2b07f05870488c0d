// Runs the player executable as a person would (`make play`) and checks its start-up: the managed
// modules registered, the runtime started AOT-only, the engine started over the data folder the
// build wrote, the graphics device created, both modules loaded and their compiled code
// run through a registered internal call, the first level loaded, and a clean shutdown.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace
{
struct RunResult
{
    std::string output;
    int exitCode = -1;
};

RunResult RunPlayer(const std::string& arguments)
{
    RunResult result;
    const std::string command = std::string("'") + MIREL_PLAYER_PATH + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    std::array<char, 4096> buffer;
    size_t read = 0;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.output.append(buffer.data(), read);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

size_t Find(const std::string& output, const std::string& text, size_t from = 0)
{
    return output.find(text, from);
}
}

TEST(PlayerStartupTest, StartsTheModulesAheadOfTimeOnlyAndShutsDown)
{
    const RunResult run = RunPlayer("");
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
        "GameScripts loaded",
        "-> applicationWillTerminate()",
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

    // After the modules, the first level loads and at exit the engine is torn down: neither logs
    // anything (the one source line that follows is the module's own log line).
    const size_t loaded = Find(run.output, "GameScripts loaded");
    ASSERT_NE(loaded, std::string::npos);
    const std::string rest = run.output.substr(loaded);
    EXPECT_EQ(Find(rest, "(Filename:", Find(rest, "(Filename:") + 1), std::string::npos) << rest;
    EXPECT_EQ(Find(rest, "unused Assets"), std::string::npos) << rest;
}
