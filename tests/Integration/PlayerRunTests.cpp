// The player running frame after frame, as a person or a script runs it: the order of one
// frame's steps, the command line's run limits and screenshots, and, through the scripted build
// of the player (a test double for game scripts, see PlayerScriptDouble.cpp), what scripts do to
// the running player: pause, levels by name and index, objects kept across a level change, the
// random generators, quitting, the display link's frame interval.
#include "Classes/FrameDriver.h"
#include "Runtime/Utilities/PlayerRunOptions.h"
#include "tests/Integration/PlayerProcess.h"
#include "tests/Support/PlayerLoopTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace player_process;

const char* const kFrameStart[] = {
    "UpdateCursorInsideWindow", "TimeManager::Update", "UpdateAllWebStreams", "PreloadManager::Update",
    "MirelScene::BeginFrame", "RenderBufferManager::GarbageCollect", "TextMeshGenerator2::GarbageCollect",
    "InputManager::ProcessInput", "DelayedCallManager::Update(StartupFrame)",
};
const char* const kFixedStep[] = {
    "AudioManager::FixedUpdate", "FixedBehaviourManager", "AnimatorManager::FixedUpdateFirstPass", "AnimationManager::Update",
    "PhysicsManager::FixedUpdate", "AnimatorManager::FixedUpdateSecondPass", "DelayedCallManager::Update(FixedFrameRate)",
};
const char* const kFrameRest[] = {
    "PhysicsManager::InterpolateRigidbodies", "GUIEventManager::ProcessQueuedEvents", "SendMouseEvents.DoSendMouseEvents",
    "NavMeshManager::Update", "BehaviourManager", "DelayedCallManager::Update(DynamicFrameRate)", "AnimatorManager::UpdateFirstPass",
    "AnimationManager::Update", "AnimatorManager::UpdateSecondPass", "MasterServerInterface::NetworkUpdate", "ParticleSystem::BeginUpdateAll", "LateBehaviourManager",
    "DelayedCallManager::Update(DynamicFrameRate)", "AudioManager::Update", "UpdateAllParticleEmitters",
    "PhysicsManager::SimulateClothScenes", "ParticleSystem::EndUpdateAll", "UpdateQueuedRenderersAndParticleJobs",
    "SkinnedMeshRenderer::UpdateAllSkinnedMeshes", "ProcessSendMessageQueue", "UpdateManager", "UpdateGfxResourcesPerFrame",
    "PlayerRender", "RenderManager::RenderOffscreenCameras", "RenderManager::RenderCameras", "GUIEventManager::Repaint",
    "CursorManager::DrawSoftwareCursor", "DelayedCallManager::Update(EndOfFrame)", "GfxDevice::EndFrame", "PlayerPresentFrame",
    "MirelScene::EndFrame", "ScreenManager::Update", "InputManager::EndFrame", "MemoryManager::GetTempAllocatedSize",
    "GameCenter::ExecuteQueuedCallback", "GfxDevice::ResetFrameStats",
};

std::map<int, std::vector<std::string>> TracedSteps(const std::string& output)
{
    return TracedPlayerLoopSteps(output);
}

// The lines the scripted player printed for a frame ("[script] <frame> <text>").
std::vector<std::string> ScriptLines(const std::string& output, int frame)
{
    std::vector<std::string> found;
    const std::string prefix = "[script] " + std::to_string(frame) + " ";
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

bool HasScriptLine(const std::string& output, int frame, const std::string& text)
{
    for (const std::string& line : ScriptLines(output, frame))
        if (line == text)
            return true;
    return false;
}

// A bundle of the scripted player over the player's levels without the game, and a script for
// it; run with Run.
struct ScriptedPlayer
{
    PlayerBundle bundle;
    TempFolder home;

    bool Make() { return bundle.Make(MIREL_SCRIPTED_PLAYER_PATH, kWithoutGame); }

    RunResult Run(const std::string& script, const std::string& arguments)
    {
        const std::string path = home / "script.txt";
        std::ofstream(path) << script;
        return RunPlayer(arguments, bundle.Player(), "MIREL_TEST_SCRIPT=" + path + " XDG_DATA_HOME=" + home.Path());
    }
};
}

TEST(PlayerRunTest, EveryFrameRunsItsStepsInOrder)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_PLAYER_PATH, kWithoutGame));
    TempFolder home;
    const RunResult run = RunPlayer("-frames 8 -trace-frames", bundle.Player(), "XDG_DATA_HOME=" + home.Path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::map<int, std::vector<std::string>> frames = TracedSteps(run.output);
    ASSERT_EQ(frames.size(), 8u) << run.output;

    // The fixed steps repeat as often as time asks; the physics interpolation reset only
    // precedes the first of them.
    int framesWithSeveralFixedSteps = 0;
    for (const auto& [frame, steps] : frames)
    {
        SCOPED_TRACE("frame " + std::to_string(frame));
        size_t at = 0;
        auto expect = [&](const char* step) {
            ASSERT_LT(at, steps.size());
            EXPECT_EQ(steps[at], step) << "step " << at;
            ++at;
        };
        for (const char* step : kFrameStart)
            expect(step);
        int fixedSteps = 0;
        while (at < steps.size() && (steps[at] == "PhysicsManager::ResetInterpolations" || steps[at] == kFixedStep[0]))
        {
            if (fixedSteps == 0)
                expect("PhysicsManager::ResetInterpolations");
            for (const char* step : kFixedStep)
                expect(step);
            ++fixedSteps;
        }
        framesWithSeveralFixedSteps += fixedSteps > 1 ? 1 : 0;
        for (const char* step : kFrameRest)
            expect(step);
        EXPECT_EQ(at, steps.size());
    }
    EXPECT_GT(framesWithSeveralFixedSteps, 0) << "at 30 frames per second and 50 fixed steps a second, some frames take two";
    // Ended by the limit: the application terminated normally.
    EXPECT_EQ(CountOf(run.output, "-> applicationWillTerminate()"), 1) << run.output;
}

TEST(PlayerRunTest, TheCommandLineAsksForScreenshotsAndSaysWhereTheyAre)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_PLAYER_PATH, kWithoutGame));
    TempFolder home;
    const RunResult run = RunPlayer("-frames 4 -screenshot-frame 2", bundle.Player(), "XDG_DATA_HOME=" + home.Path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string path = home / "mirel/Documents/frame2.png";
    EXPECT_NE(run.output.find("Screenshot of frame 2: " + path + "\n"), std::string::npos) << run.output;

    // An RGB PNG of the drawing surface's size: the default device's screen, 320 x 480 points at
    // scale 2.
    const std::string png = ReadAll(path);
    ASSERT_GE(png.size(), 26u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) | (uint32_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 960u);
    EXPECT_EQ(png[25], 2) << "colour type RGB";
}

TEST(PlayerRunTest, AScreenshotThatCannotBeStoredIsReportedAndTheRunFails)
{
    // The documents folder would lie under a plain file: it can be neither made nor written.
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make(MIREL_PLAYER_PATH, kWithoutGame));
    TempFolder home;
    std::ofstream(home / "mirel") << "not a folder";
    const RunResult run = RunPlayer("-frames 4 -screenshot-frame 2 -trace-frames", bundle.Player(), "XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("Failed to store screen shot"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Screenshot of frame 2 was not stored (" + home.Path() + "/mirel/Documents/frame2.png)"), std::string::npos) << run.output;
    // The player went on to its last frame.
    EXPECT_EQ(TracedSteps(run.output).size(), 4u) << run.output;
}

TEST(PlayerRunTest, BadCommandLineValuesAndAMissingDataFolderAreRefused)
{
    TempFolder home;
    struct Case
    {
        const char* name;
        std::string arguments;
        int exitCode;
        std::string line;
    };
    const Case cases[] = {
        {"frames without a value", "-frames", 255, "-frames needs a value"},
        {"frames not a number", "-frames ten", 255, "-frames needs a whole number of at least 1, not 'ten'"},
        {"frames zero", "-frames 0", 255, "-frames needs a whole number of at least 1, not '0'"},
        {"seconds negative", "-seconds -1", 255, "-seconds needs a number of seconds above 0, not '-1'"},
        {"fixed step zero", "-fixed-step 0", 255, "-fixed-step needs a number of seconds above 0, not '0'"},
        {"fixed step not a number", "-fixed-step fast", 255, "-fixed-step needs a number of seconds above 0, not 'fast'"},
        {"input script missing", "-input-script " + home.Path() + "/none.txt", 255, "cannot read the input script " + home.Path() + "/none.txt"},
        {"log file in a missing folder", "-log-file " + home.Path() + "/no/log.txt", 255, "-log-file cannot write " + home.Path() + "/no/log.txt"},
        {"recording into a missing folder", "-record-input " + home.Path() + "/no/in.txt", 255, "-record-input cannot write " + home.Path() + "/no/in.txt"},
        {"data not a Data folder", "-data " + home.Path(), 255, "-data needs a Data folder (a folder named \"Data\"), not '" + home.Path() + "'"},
        // The managed runtime starts first, from the Data folder's "Managed".
        {"data folder missing", "-frames 2 -data " + home.Path() + "/Data", 1,
         "The scripting runtime cannot start: no assembly folder holds mscorlib.dll"},
        {"data folder missing, its last line", "-frames 2 -data " + home.Path() + "/Data", 1, "   mono intialization failed\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RunResult run = RunPlayer(c.arguments, MIREL_PLAYER_PATH, "XDG_DATA_HOME=" + home.Path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("PlayerLoop"), std::string::npos);
    }
}

TEST(PlayerRunTest, HelpPrintsTheOptionsAndStartsNothing)
{
    TempFolder home;
    for (const char* arguments : {"-help", "--help", "-frames 2 -h"})
    {
        SCOPED_TRACE(arguments);
        const RunResult run = RunPlayer(arguments, MIREL_PLAYER_PATH, "XDG_DATA_HOME=" + home.Path());
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, PlayerRunOptionsHelp());
    }
}

TEST(PlayerRunTest, ADataFolderGivenOnTheCommandLineIsRun)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    // The build's own player, pointed at another bundle's Data folder.
    const RunResult run = RunPlayer("-frames 2 -data " + bundle.Data() + "/", MIREL_PLAYER_PATH, "XDG_DATA_HOME=" + home.Path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Loading " + bundle.Data() + "/Managed/MirelEngine.dll into Mirel Child Domain"), std::string::npos) << run.output;
}

TEST(PlayerRunTest, WithoutADisplayLinkAThreadDrivesTheFrames)
{
    // Systems before 3.1 have no display link.
    ScriptedPlayer player;
    ASSERT_TRUE(player.Make());
    const std::string path = player.home / "script.txt";
    std::ofstream(path) << "2 print\n";
    const RunResult run = RunPlayer("-frames 5 -trace-frames", player.bundle.Player(),
                                    "MIREL_SYSTEM_VERSION=3.0 MIREL_TEST_SCRIPT=" + path + " XDG_DATA_HOME=" + player.home.Path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(TracedSteps(run.output).size(), 5u) << run.output;
    EXPECT_TRUE(HasScriptLine(run.output, 2, "level=0 name=Start count=3 pause=0 interval=0")) << run.output;
    EXPECT_EQ(CountOf(run.output, "-> applicationWillTerminate()"), 1) << run.output;
}

TEST(PlayerRunTest, ScriptsQuitAndTakeAQuitBack)
{
    ScriptedPlayer player;
    ASSERT_TRUE(player.Make());

    // A quit ends the process right after the frame that asked for it, with status 0 and
    // without the termination callback.
    RunResult run = player.Run("3 quit\n4 print\n", "-frames 10 -trace-frames");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(TracedSteps(run.output).size(), 3u) << run.output;
    EXPECT_TRUE(ScriptLines(run.output, 4).empty()) << run.output;
    EXPECT_EQ(run.output.find("-> applicationWillTerminate()"), std::string::npos) << run.output;

    // Taken back within the frame, the player runs on.
    run = player.Run("3 quit\n3 cancel-quit\n5 print\n", "-frames 6 -trace-frames");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(TracedSteps(run.output).size(), 6u) << run.output;
    EXPECT_EQ(ScriptLines(run.output, 5).size(), 1u) << run.output;
}

TEST(PlayerRunTest, APassStartedInsideAPassIsRefusedAndTheOuterPassGoesOn)
{
    ScriptedPlayer player;
    ASSERT_TRUE(player.Make());
    const RunResult run = player.Run("2 reenter\n", "-frames 3 -trace-frames");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t refused = run.output.find("PlayerLoop called recursively!");
    ASSERT_NE(refused, std::string::npos) << run.output;
    EXPECT_EQ(CountOf(run.output, "PlayerLoop called recursively!"), 1);
    // The refusal came from the second pass's hook; that pass then ran to its end.
    EXPECT_LT(run.output.find("PlayerLoop 1 PerFrameHook"), refused);
    EXPECT_GT(run.output.find("PlayerLoop 1 GfxDevice::ResetFrameStats"), refused);
    EXPECT_EQ(TracedSteps(run.output).size(), 3u);
}

TEST(PlayerRunTest, PauseFollowsItsRules)
{
    ScriptedPlayer player;
    ASSERT_TRUE(player.Make());
    // Background pause (2) is not lowered to 1; turning run-in-background on resumes at once.
    // The paused frames do not run: frame 3 comes after the resume.
    const RunResult run = player.Run(
        "2 run-in-background 0\n2 pause 2\n2 pause 1\n2 print\n2 run-in-background 1\n2 print\n"
        "3 pause 1\n3 print\n",
        "-seconds 1.5");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> second = ScriptLines(run.output, 2);
    ASSERT_EQ(second.size(), 2u) << run.output;
    EXPECT_NE(second[0].find("pause=2"), std::string::npos) << second[0];
    EXPECT_NE(second[1].find("pause=0"), std::string::npos) << second[1];
    const std::vector<std::string> third = ScriptLines(run.output, 3);
    ASSERT_EQ(third.size(), 1u) << run.output;
    EXPECT_NE(third[0].find("pause=1"), std::string::npos);
    // Paused by a script: no frame ran after it, and the time limit still ended the run.
    EXPECT_TRUE(ScriptLines(run.output, 4).empty()) << run.output;
    EXPECT_EQ(CountOf(run.output, "-> applicationWillTerminate()"), 1) << run.output;
}

TEST(PlayerRunTest, LevelsLoadByNameAndIndexAndKeptObjectsSurvive)
{
    ScriptedPlayer player;
    ASSERT_TRUE(player.Make());
    const std::string script =
        "1 print\n1 print-random\n"
        "2 keep Player of Start\n2 load-level Town\n"
        "15 print\n15 print-random\n"
        "15 find Player of Start\n15 find Body of Start\n15 find Ground of Start\n15 find Rock of Start\n15 find Player of Town\n"
        "16 load-level #2\n"
        "30 print\n30 find Player of Start\n30 find Player of Town\n"
        "31 load-level Nowhere\n31 load-level #7\n32 print\n";
    const RunResult run = player.Run(script, "-frames 33");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    EXPECT_TRUE(HasScriptLine(run.output, 1, "level=0 name=Start count=3 pause=0 interval=2")) << run.output;
    EXPECT_TRUE(HasScriptLine(run.output, 15, "level=1 name=Town count=3 pause=0 interval=2")) << run.output;
    EXPECT_TRUE(HasScriptLine(run.output, 30, "level=2 name=Harbour count=3 pause=0 interval=2")) << run.output;
    EXPECT_TRUE(HasScriptLine(run.output, 32, "level=2 name=Harbour count=3 pause=0 interval=2")) << run.output;

    // The kept game object and its child survive; the rest of the old level is gone.
    for (const char* line : {"found Player of Start", "found Body of Start", "missing Ground of Start", "missing Rock of Start", "found Player of Town"})
        EXPECT_TRUE(HasScriptLine(run.output, 15, line)) << line << "\n" << run.output;
    EXPECT_TRUE(HasScriptLine(run.output, 30, "found Player of Start")) << run.output;
    EXPECT_TRUE(HasScriptLine(run.output, 30, "missing Player of Town")) << run.output;

    // Levels neither streamed nor in the build are refused with the build settings' advice.
    EXPECT_NE(run.output.find("Level 'Nowhere' (-1) couldn't be loaded because it has not been added to the build settings.\n"
                              "Add the level to the build settings' list of levels."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Level '' (7) couldn't be loaded"), std::string::npos) << run.output;

    // Generator k (physics 1, then the four particle generators 2 to 5) starts from seed k: x = k
    // and each next word is the previous times 1812433253 plus 1. All five are seeded at start
    // (the legacy particles seed theirs at start-up) and again at every level change.
    auto seeded = [](uint32_t k) {
        const uint32_t y = k * 1812433253u + 1u, z = y * 1812433253u + 1u, w = z * 1812433253u + 1u;
        return std::to_string(k) + "," + std::to_string(y) + "," + std::to_string(z) + "," + std::to_string(w);
    };
    EXPECT_TRUE(HasScriptLine(run.output, 1, "random " + seeded(1) + " " + seeded(2) + " " + seeded(3) + " " + seeded(4) + " " + seeded(5))) << run.output;
    EXPECT_TRUE(HasScriptLine(run.output, 15, "random " + seeded(1) + " " + seeded(2) + " " + seeded(3) + " " + seeded(4) + " " + seeded(5))) << run.output;
}

TEST(PlayerRunTest, TheDisplayLinkFollowsTheTargetFrameRate)
{
    ScriptedPlayer player;
    ASSERT_TRUE(player.Make());
    struct Case
    {
        const char* name;
        std::string startRate;   // "" for the default (-1)
        int startInterval;
    };
    const Case cases[] = { {"default", "", 2}, {"45", "45", 1}, {"120", "120", 1} };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string script = (c.startRate.empty() ? std::string() : "0 target-frame-rate " + c.startRate + "\n")
            + "1 print\n2 target-frame-rate 20\n2 print\n3 target-frame-rate -1\n3 print\n";
        const RunResult run = player.Run(script, "-frames 4");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::vector<std::string> lines[] = { ScriptLines(run.output, 1), ScriptLines(run.output, 2), ScriptLines(run.output, 3) };
        ASSERT_EQ(lines[0].size(), 1u) << run.output;
        EXPECT_NE(lines[0][0].find("interval=" + std::to_string(c.startInterval)), std::string::npos) << lines[0][0];
        // Changed by a script: 60 / 20 = 3; rates below 1 count as 60.
        ASSERT_EQ(lines[1].size(), 1u);
        EXPECT_NE(lines[1][0].find("interval=3"), std::string::npos) << lines[1][0];
        ASSERT_EQ(lines[2].size(), 1u);
        EXPECT_NE(lines[2][0].find("interval=1"), std::string::npos) << lines[2][0];
    }
}

TEST(FrameDriverTimingTest, FrameIntervalsAndTheFallbackSleepFollowTheRate)
{
    struct Interval
    {
        int rate;
        int atStartup;
        int afterAChange;
    };
    const Interval intervals[] = {
        {-1, 2, 1}, {0, 2, 1}, {1, 60, 60}, {20, 3, 3}, {30, 2, 2}, {31, 1, 1}, {45, 1, 1}, {60, 1, 1}, {120, 1, 1},
    };
    for (const Interval& i : intervals)
    {
        SCOPED_TRACE(i.rate);
        EXPECT_EQ(StartupFrameIntervalForRate(i.rate), i.atStartup);
        EXPECT_EQ(DisplayLinkFrameIntervalForRate(i.rate), i.afterAChange);
    }
    EXPECT_EQ(ClampTargetFrameRate(-1), 30);
    EXPECT_EQ(ClampTargetFrameRate(200), 60);

    struct Sleep
    {
        const char* name;
        int rate;
        double elapsed;
        double sleep;
    };
    const Sleep sleeps[] = {
        {"the rest of the frame", 50, 0.005, 0.015},
        {"on time", 50, 0.020, 0.0},
        {"overran by half a millisecond: at once", 50, 0.0205, 0.0},
        {"overran by more: one millisecond", 50, 0.0215, 0.001},
        {"overran by a lot: one millisecond", 30, 0.5, 0.001},
    };
    for (const Sleep& s : sleeps)
    {
        SCOPED_TRACE(s.name);
        EXPECT_NEAR(FallbackThreadSleepSeconds(s.rate, s.elapsed), s.sleep, 1e-9);
    }
}

// A clean start of the player's own Data folder: every entry of its log (the message lines before
// each "(Filename: ...)" line) is one the start is known to write. The built-in font's glyph
// texture has pixels to upload ("No Texture memory available to upload" is not among them). The
// six "Unable to find type" errors name managed classes of the animation API, which the engine
// module does not have yet; they go when it comes. The first level runs the game: its start's
// lines (the screen as measured before the turn to landscape takes effect, the main thread's
// name, the plug-in's provider and agent, the layout unit, the painter), the warning of the
// plug-in entry point not there yet, and the quit hook's warning. No line is a stand-in's
// ("[stand-in] ..."); any other line, an error above all, is a fault.
TEST(PlayerRunTest, ACleanStartOfThePlayersOwnDataLogsOnlyTheKnownEntries)
{
    PlayerBundle bundle;
    ASSERT_TRUE(bundle.Make());
    TempFolder home;
    const RunResult run = RunPlayer("-fixed-step 0.0166667 -frames 60 -log-file '" + (home / "clean.log") + "'", bundle.Player(),
                                    "XDG_DATA_HOME=" + home.Path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string log = ReadAll(home / "clean.log");
    std::vector<std::string> entries;
    size_t standInEntries = 0;
    auto add = [&](const std::string& entry) {
        if (entry.compare(0, 11, "[stand-in] ") == 0)
            ++standInEntries;
        else
            entries.push_back(entry);
    };
    std::istringstream lines(log);
    std::string line, message;
    while (std::getline(lines, line))
    {
        if (line.compare(0, 11, "(Filename: ") == 0)
        {
            add(message);
            message.clear();
        }
        else if (line.find(" (Filename: ") != std::string::npos)
            add(line.substr(0, line.find(" (Filename: ")));
        else if (!line.empty() && line != " ")
            message = line;
    }
    const std::vector<std::string> expected = {
        "MirelEngine loaded",
        // The game's start, then its quit.
        "Screen 960 x 640", "Main thread GameMain", "Provider 0, agent 0",
        "UI unit 2", "Painter UiPainter2x, display scale 2", "0 | Login settings not stored", "Start-up: variant 0 was chosen before",
        // The login form: laid out when made, when shown, and above the on-screen keyboard that
        // opens on its name field (its top kept on the screen, the name field below the offline line).
        "Login form at 225 162 510 310", "Login form at 225 162 510 310", "Login form over map 26",
        "On-screen keyboard opened for the field ", "Login form at 225 7 510 310 above the keyboard", "The game is quitting",
    };
    EXPECT_EQ(standInEntries, 0u) << "the game has no stand-in left";
    std::vector<std::string> sortedEntries = entries, sortedExpected = expected;
    std::sort(sortedEntries.begin(), sortedEntries.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedEntries, sortedExpected) << log;
    EXPECT_EQ(log.find("No Texture memory available to upload"), std::string::npos);
}
