// Downloads and the on-screen keyboard in the running player, with scripts of the tests' module
// as the first level: one downloads a streamed container from a loopback server with WWW and
// logs its progress and its end; the other opens the keyboard, the run's input script types the
// text and presses return, and the script logs the text and that the entry is done.
#include "tests/Integration/PlayerDriver.h"
#include "tests/Support/RecordingHttpServer.h"
#include "tools/containerwriter/ContainerWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

class PlayerWebKeyboardTest : public ::testing::Test
{
protected:
    void Start(const char* behaviour)
    {
        ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                                std::string("--script-first-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' MirelTests ") + behaviour));
        std::ofstream(home / "start.txt") << "0 start-assembly MirelTestScripts.dll\n";
    }
    PlayerBundle bundle;
    TempFolder home;
};

TEST_F(PlayerWebKeyboardTest, AScriptDownloadsAStreamedContainerAndLogsItsProgress)
{
    ContainerWriter::Options options;
    options.compressed = true;
    const ContainerWriter::Bytes container = ContainerWriter::WriteContainer({{"level0", ContainerWriter::Bytes(40000, 3)}}, options);
    RecordingHttpServer server([&](const RecordedHttpRequest&) {
        return RecordingHttpServer::Response(200, "OK", std::string(container.begin(), container.end()));
    });
    Start("WWWDownloadBehaviour");
    const DrivenRun run = DrivePlayer(bundle, home, "www", "", "-frames 200 -fixed-step 0.0166667",
                                      "MIREL_TEST_SCRIPT=" + (home / "start.txt") + " MIREL_TEST_WWW_URL=" + server.Url("/bundle"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    const std::vector<std::string> lines = run.Lines("[www]");
    ASSERT_GE(lines.size(), 2u) << run.log;
    EXPECT_EQ(lines[lines.size() - 2], "[www] progress 1000");
    EXPECT_EQ(lines.back(), "[www] done " + std::to_string(container.size()) + " bytes, error none");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/bundle");
}

TEST_F(PlayerWebKeyboardTest, TheInputScriptTypesIntoTheKeyboardAndReturnEndsTheEntry)
{
    Start("KeyboardEntryBehaviour");
    const char* const script =
        "4 text \"Mira 7\"\n"
        "6 key return down\n"
        "7 key return up\n"
        "20 quit\n";
    const DrivenRun run = DrivePlayer(bundle, home, "kb", script, "-frames 100 -fixed-step 0.0166667", "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;
    EXPECT_EQ(run.Lines("[kb]"), (std::vector<std::string>{"[kb] open", "[kb] text 'Mira 7'", "[kb] done"})) << run.log;
}
}
