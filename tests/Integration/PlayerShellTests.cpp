// The application delegate's life cycle as the platform drives it (launch, become active, resign,
// background, foreground, terminate) and a start-up whose graphics device cannot be created.
#include "tests/Integration/PlayerProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace player_process;

// Each line after the one before; the text of the first line missing.
std::string FirstMissingInOrder(const std::string& output, const std::vector<std::string>& lines)
{
    size_t position = 0;
    for (const std::string& line : lines)
    {
        const size_t found = output.find(line, position);
        if (found == std::string::npos)
            return line;
        position = found + line.size();
    }
    return std::string();
}
}

TEST(PlayerShellTest, TheDelegateHearsTheLifeCycleInOrderAndPausesWhileInactive)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH));
    TempFolder home;
    const std::string script = home / "script.txt";
    // The user leaves at frame 3 and comes back after 0.3 s; frame 4 runs only after that.
    std::ofstream(script) << "2 print\n3 background-for 0.3\n4 print\n";
    const RunResult run = RunPlayer("-frames 6", bundle.Player(), "MIREL_TEST_SCRIPT=" + script + " XDG_DATA_HOME=" + home.Path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> order = {
        "-> applicationDidFinishLaunching()\n",
        "-> applicationDidBecomeActive()\n",
        "[script] 2 level=0",
        "-> applicationWillResignActive()\n",
        "-> applicationDidEnterBackground()\n",
        "-> applicationWillEnterForeground()\n",
        "-> applicationDidBecomeActive()\n",
        "[script] 4 level=0 name=",
        "-> applicationWillTerminate()\n",
    };
    EXPECT_EQ(FirstMissingInOrder(run.output, order), "") << run.output;
    // Running again after the return: the player is not left paused.
    EXPECT_NE(run.output.find("[script] 4 level=0 name=Start count=3 pause=0"), std::string::npos) << run.output;
}

TEST(PlayerShellTest, AGraphicsDeviceThatCannotBeCreatedEndsStartUpWithStatus1)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    // Mesa finds no renderer: no EGL display, no context, no device.
    const RunResult run = RunPlayer("-frames 2", bundle.Player(),
                                    "MESA_LOADER_DRIVER_OVERRIDE=nonexistent LIBGL_DRIVERS_PATH=/nonexistent XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(FirstMissingInOrder(run.output, {"-> applicationDidFinishLaunching()\n", "   gfx device intialization failed\n"}), "") << run.output;
    EXPECT_EQ(run.output.find("   gfx intialization failed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("-> applicationDidBecomeActive()"), std::string::npos) << run.output;
}
