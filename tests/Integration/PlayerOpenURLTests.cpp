// Application.OpenURL in the real player: a level's script asks for an https address full of
// shell characters and for a file address; the desktop's opener (a fake one first on the
// player's PATH, which records its arguments) is started once, with the https address as its one
// argument, and the file address gives the log line and opens nothing.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{
using namespace player_process;

TEST(PlayerOpenURL, AnHttpsAddressReachesTheOpenerAsItsOneArgumentAndAFileAddressDoesNot)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--script-first-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' MirelTests UrlOpenerBehaviour"));
    std::ofstream(home / "start.txt") << "0 start-assembly MirelTestScripts.dll\n";
    const std::string opener = home / "xdg-open";
    // It writes its record beside the log and then moves it into place, so the log appears whole.
    std::ofstream(opener) << "#!/bin/sh\n{ printf '%s\\0' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$MIREL_OPENER_LOG.part\"\n"
                             "mv \"$MIREL_OPENER_LOG.part\" \"$MIREL_OPENER_LOG\"\n";
    chmod(opener.c_str(), 0700);
    const std::string argv = home / "argv";
    const DrivenRun run = DrivePlayer(bundle, home, "url", "", "-frames 20 -fixed-step 0.02",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " MIREL_OPENER_LOG='" + argv + "' PATH='" + home.Path() + "':\"$PATH\"");
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    ASSERT_FALSE(run.Lines("[url] asked").empty()) << run.log;

    // The player does not wait for the opener: its record may land after the run ends.
    struct stat status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (stat(argv.c_str(), &status) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    std::ifstream in(argv, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string address = "https://example.invalid/a b?q=\"x\";$(touch /tmp/mirel-url-test)&y='1'";
    EXPECT_EQ(bytes, std::string("1") + '\0' + address + '\0') << run.log;
    EXPECT_NE(run.log.find("Not opening the URL (scheme \"file\")"), std::string::npos) << run.log;
    EXPECT_NE(stat("/tmp/mirel-url-test", &status), 0) << "no shell saw the address";
}
} // namespace
