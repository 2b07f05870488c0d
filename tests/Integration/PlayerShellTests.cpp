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
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kWithoutGame));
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
    ASSERT_TRUE(bundle.Make(MIREL_PLAYER_PATH, kWithoutGame));
    TempFolder home;
    // Mesa finds no renderer: no EGL display, no context, no device.
    const RunResult run = RunPlayer("-frames 2", bundle.Player(),
                                    "MESA_LOADER_DRIVER_OVERRIDE=nonexistent LIBGL_DRIVERS_PATH=/nonexistent XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(FirstMissingInOrder(run.output, {"-> applicationDidFinishLaunching()\n", "   gfx device intialization failed\n"}), "") << run.output;
    EXPECT_EQ(run.output.find("   gfx intialization failed"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("-> applicationDidBecomeActive()"), std::string::npos) << run.output;
}

TEST(PlayerShellTest, AccelerometerReadingsReachTheInputLayerAndQuietTheWatchdog)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kWithoutGame));
    TempFolder home;
    const std::string script = home / "script.txt";
    const std::string environment = "MIREL_TEST_SCRIPT=" + script + " XDG_DATA_HOME=" + home.Path();

    // No reading ever arrives: the accelerometer is registered again every 90 repaints.
    std::ofstream(script) << "1 target-frame-rate 60\n";
    const RunResult silent = RunPlayer("-frames 185", bundle.Player(), environment);
    ASSERT_EQ(silent.exitCode, 0) << silent.output;
    EXPECT_EQ(CountOf(silent.output, "-> force accelerometer registration\n"), 3) << silent.output;

    // A reading reaches the delegate: portrait keeps the device's axes; later registrations stop.
    std::ofstream(script) << "1 target-frame-rate 60\n2 accelerate 0.1 0.2 0.3\n3 heading 10\n4 print-sensors\n";
    const RunResult reading = RunPlayer("-frames 185", bundle.Player(), environment);
    ASSERT_EQ(reading.exitCode, 0) << reading.output;
    EXPECT_NE(reading.output.find("[script] 4 acceleration 0.10 0.20 0.30 heading 10.00"), std::string::npos) << reading.output;
    EXPECT_EQ(CountOf(reading.output, "-> force accelerometer registration\n"), 1) << reading.output;
}
