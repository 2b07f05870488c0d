// Keyframe curves in the real player: a script of the tests' module in the first level
// (MirelTests.CurveEvaluationBehaviour) builds curves with Linear, EaseInOut, assigned and added
// keys, sets each wrap mode and logs what they evaluate to; the log is checked against the
// values the curves must have.
#include "tests/Integration/PlayerDriver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

TEST(PlayerCurveScript, ScriptCurvesEvaluateWithEachWrapMode)
{
    PlayerBundle bundle;
    TempFolder home;
    ASSERT_TRUE(bundle.Make(MIREL_SCRIPTED_PLAYER_PATH,
                            "--script-first-level 'MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' "
                            "MirelTests CurveEvaluationBehaviour"));
    std::ofstream(home / "start.txt") << "0 start-assembly MirelTestScripts.dll\n";
    const DrivenRun run = DrivePlayer(bundle, home, "curves", "", "-frames 5 -fixed-step 0.0166667", "MIREL_TEST_SCRIPT=" + (home / "start.txt"));
    ASSERT_EQ(run.run.exitCode, 0) << run.run.output << run.log;

    // Values times 1000. Keys (0, 0), (1, 1) flat: 0.25 -> 0.15625, 0.75 -> 0.84375. Linear(0, 0,
    // 2, 4) is the straight line; keys 0, 1, 2 added with smooth tangents (values 0, 0, 2) give
    // slopes 0, 1, 2, so 0.5 lies at -0.125.
    const std::vector<std::string> expected = {
        "[curve] linear 1 2000",
        "[curve] linear 3 clamp 4000",
        "[curve] linear -0.5 repeat 3000",
        "[curve] ease 0.25 156",
        "[curve] unit 0.5 500",
        "[curve] unit 1 clamp 1000",
        "[curve] unit 1 repeat 0",
        "[curve] unit 1.25 repeat 156",
        "[curve] unit 1.25 pingpong 844",
        "[curve] unit -0.25 pingpong 156",
        "[curve] wrap codes 4 4",
        "[curve] wrap code 1 reads 8",
        "[curve] add 0 1 1 -1",
        "[curve] added 0.5 -125",
        "[curve] added length 3",
        "[curve] index -1 refused",
        "[curve] done",
    };
    EXPECT_EQ(run.Lines("[curve]"), expected) << run.log;
}
}
