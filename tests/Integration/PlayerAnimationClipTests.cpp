// The player over the data builder's levels, whose first level holds animation clips (plain and
// compressed rotations, position, scale and float curves, events, bounds, clip constants): the
// level loads them without an error line.
#include "tests/Integration/PlayerProcess.h"
#include "tests/Support/TempFolder.h"
#include "tools/databuilder/AnimationClipBuilder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using namespace player_process;

namespace
{
    // The log's entries: the message line before each "(Filename: ...)" line.
    std::vector<std::string> LogEntries(const std::string& log)
    {
        std::vector<std::string> entries;
        std::istringstream lines(log);
        std::string line, message;
        while (std::getline(lines, line))
        {
            if (line.compare(0, 11, "(Filename: ") == 0)
            {
                entries.push_back(message);
                message.clear();
            }
            else if (line.find(" (Filename: ") != std::string::npos)
                entries.push_back(line.substr(0, line.find(" (Filename: ")));
            else if (!line.empty() && line != " ")
                message = line;
        }
        return entries;
    }
}

TEST(PlayerAnimationClipTest, TheFirstLevelsClipsLoadWithoutAnErrorLine)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_PLAYER_PATH, kWithoutGame));
    // The first level's file holds the clips, names and all.
    const std::string level = ReadAll(bundle.Data() + "/mainData");
    for (const DataBuilder::AnimationClipDescription& clip : DataBuilder::kLevelAnimationClips)
        EXPECT_NE(level.find(clip.name), std::string::npos) << clip.name;

    TempFolder home;
    const RunResult run = RunPlayer("-fixed-step 0.0166667 -frames 10 -log-file '" + (home / "clips.log") + "'", bundle.Player(),
                                    "XDG_DATA_HOME=" + home.Path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string log = ReadAll(home / "clips.log");
    for (const std::string& entry : LogEntries(log))
    {
        // What the engine module's start is known to log (the animation API's managed classes
        // still to come, and its load).
        if (entry.compare(0, 32, "Unable to find type MirelEngine.") == 0 || entry == "MirelEngine loaded")
            continue;
        ADD_FAILURE() << "unexpected log entry: " << entry;
    }
}
