// The player loop and the player's state inside one process: the player's engine over the data
// builder's Data folder, a graphics device that draws nothing (it can be told it is lost), and
// the loop's trace to see which steps ran.
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player/Player.h"
#include "tests/Runtime/Misc/LevelTestSupport.h"
#include "tests/Support/PlayerLoopTrace.h"

#include <gtest/gtest.h>


using namespace LevelTests;

namespace
{
    // Draws nothing and can be switched to invalid from outside. The counters run on for the whole
    // process, as the fixture reuses one device and does not reset them.
    class LosableDevice : public GfxDeviceNull
    {
    public:
        bool IsValidState() override { return m_Valid; }
        bool HandleInvalidState() override
        {
            ++handledInvalidStates;
            return true;
        }
        void PresentFrame() override { ++presents; }

        bool m_Valid = true;
        int handledInvalidStates = 0;
        int presents = 0;
    };

    class PlayerLoopTest : public ::testing::Test
    {
    protected:
        // Brings the state that tests share back to a known point: valid device, empty message
        // log, no reaction to script messages and normal time scale.
        void SetUp() override
        {
            ASSERT_TRUE(StartPlayerEngine().started) << StartPlayerEngine().console;
            // The initialiser runs only the first time a test gets here, after the engine has
            // started. Later tests reuse the same device, and none of them deletes it.
            static LosableDevice* device = [] {
                LosableDevice* d = new LosableDevice();
                SetGfxDevice(d);
                return d;
            }();
            m_Device = device;
            m_Device->m_Valid = true;
            ScriptMessages().clear();
            ScriptMessageReaction() = nullptr;
            GetTimeManager().SetTimeScale(1.0f);
        }

        // Runs even when a test left early through an ASSERT, so a reaction, a running trace, a
        // pause or a changed time scale does not leak into the next test.
        void TearDown() override
        {
            ScriptMessageReaction() = nullptr;
            SetPlayerLoopTrace(false);
            SetPlayerPause(kPlayerRunning);
            GetTimeManager().SetTimeScale(1.0f);
        }

        // One pass with the trace on: its steps, and what it logged besides.
        std::vector<std::string> TracedPass(void (*hook)() = nullptr, std::string* console = nullptr)
        {
            // The trace is read from the console text, so the capture opens before the trace is
            // switched on and closes after it is switched off.
            ConsoleCapture capture;
            SetPlayerLoopTrace(true);
            PlayerLoop(true, hook);
            SetPlayerLoopTrace(false);
            const std::string output = capture.Stop();
            if (console != nullptr)
                *console = output;
            // The parser groups the steps by frame. They are joined in order here, so {A, B} and
            // {C} become A, B, C and the frame numbers are dropped.
            std::vector<std::string> steps;
            for (const auto& [frame, frameSteps] : TracedPlayerLoopSteps(output))
                steps.insert(steps.end(), frameSteps.begin(), frameSteps.end());
            return steps;
        }

        // Compares whole names, so "BehaviourManager" is not satisfied by "LateBehaviourManager"
        // or "FixedBehaviourManager".
        static bool Ran(const std::vector<std::string>& steps, const char* step)
        {
            return std::find(steps.begin(), steps.end(), step) != steps.end();
        }

        // Returns copies in the order of arrival, so clearing or extending the log later does not
        // touch the result.
        std::vector<ScriptMessage> MessagesNamed(const char* name)
        {
            std::vector<ScriptMessage> found;
            for (const ScriptMessage& m : ScriptMessages())
                if (m.message == name)
                    found.push_back(m);
            return found;
        }

        // Borrowed from the static in SetUp; the fixture must not delete it.
        LosableDevice* m_Device = nullptr;
    };
}

TEST_F(PlayerLoopTest, ALostDeviceSkipsRenderingAndTheRestOfThePassRuns)
{
    m_Device->m_Valid = false;
    // Earlier passes have already moved both counts on, so the test compares with the values from
    // before its own pass.
    const int presents = m_Device->presents;
    const int frame = GetPlayerFrameCount();
    std::string console;
    const std::vector<std::string> steps = TracedPass(nullptr, &console);

    EXPECT_NE(console.find("Skipped rendering frame because GfxDevice is in invalid state (device lost)"), std::string::npos) << console;
    EXPECT_EQ(m_Device->handledInvalidStates, 1);
    // The steps that need a valid device, and the rendering itself, did not run.
    for (const char* skipped : {"PhysicsManager::SimulateClothScenes", "SkinnedMeshRenderer::UpdateAllSkinnedMeshes",
                                "UpdateGfxResourcesPerFrame", "RenderManager::RenderCameras", "GUIEventManager::Repaint"})
        EXPECT_FALSE(Ran(steps, skipped)) << skipped;
    // Everything else did, the end of the frame and the present included.
    for (const char* ran : {"PlayerRender", "DelayedCallManager::Update(EndOfFrame)", "GfxDevice::EndFrame", "PlayerPresentFrame",
                            "MirelScene::EndFrame", "InputManager::EndFrame", "GfxDevice::ResetFrameStats"})
        EXPECT_TRUE(Ran(steps, ran)) << ran;
    // The present is still called once although nothing was rendered, and the pass counts as a
    // frame of its own.
    EXPECT_EQ(m_Device->presents, presents + 1);
    EXPECT_EQ(GetPlayerFrameCount(), frame + 1);

    // The same steps come back as soon as the device is valid, which shows that its state alone
    // kept them out.
    m_Device->m_Valid = true;
    const std::vector<std::string> valid = TracedPass();
    EXPECT_TRUE(Ran(valid, "RenderManager::RenderCameras"));
    EXPECT_TRUE(Ran(valid, "UpdateGfxResourcesPerFrame"));
}

TEST_F(PlayerLoopTest, AtTimeScaleZeroPhysicsTakesAZeroStepAndNoFixedStepRuns)
{
    TracedPass();   // time moves on before the scale changes
    GetTimeManager().SetTimeScale(0.0f);
    const std::vector<std::string> steps = TracedPass();
    // With time standing still, physics gets one zero step where fixed steps would otherwise run,
    // while the steps that belong to every frame go on below.
    EXPECT_TRUE(Ran(steps, "PhysicsManager::SimulateZeroStep"));
    EXPECT_FALSE(Ran(steps, "FixedBehaviourManager"));
    EXPECT_FALSE(Ran(steps, "PhysicsManager::ResetInterpolations"));
    for (const char* ran : {"BehaviourManager", "LateBehaviourManager", "UpdateManager", "PlayerPresentFrame"})
        EXPECT_TRUE(Ran(steps, ran)) << ran;

    // The new scale works from the next pass on: the zero step belongs to scale 0 only.
    GetTimeManager().SetTimeScale(1.0f);
    EXPECT_FALSE(Ran(TracedPass(), "PhysicsManager::SimulateZeroStep"));
}

TEST_F(PlayerLoopTest, ATextFieldTakingInputDuringAFrameResetsTheInputAtItsEnd)
{
    // Starts from a cleared flag, because the reset answers the change from no field to a field
    // with input. A pass in which no field takes input resets nothing.
    GetInputManager().SetTextFieldInput(false);
    EXPECT_FALSE(Ran(TracedPass(), "InputManager::ResetInputState"));

    // The frame's GUI repaint clears the flag before the GUI runs: a field that took the input
    // earlier in the frame and is not drawn again has let it go.
    GetInputManager().SetKeyState(StringToKey("a"), true);
    // The hook sets the flag inside the pass. The key that is still held two lines below is the
    // second proof that no reset ran.
    EXPECT_FALSE(Ran(TracedPass([] { GetInputManager().SetTextFieldInput(true); }), "InputManager::ResetInputState"));
    EXPECT_FALSE(GetInputManager().GetTextFieldInput());
    EXPECT_TRUE(GetInputManager().GetKey(StringToKey("a")));

    // A field that takes the input during the repaint (standing in: the script side of the
    // repaint's delivery): a key held then is released by the reset.
    static const GUIScriptCallbacks kFieldTakesInput = {[] { GetInputManager().SetTextFieldInput(true); }, nullptr, nullptr, nullptr};
    // Kept so that it can be put back at the end; the fixture restores nothing of the GUI
    // callbacks.
    const GUIScriptCallbacks* installed = GetGUIScriptCallbacks();
    // The table is handed over by address, which is why it is static and not a local of the test.
    SetGUIScriptCallbacks(&kFieldTakesInput);
    const std::vector<std::string> steps = TracedPass();
    EXPECT_TRUE(Ran(steps, "InputManager::ResetInputState"));
    // The key was pressed before the earlier pass and survived it, so only this pass can have
    // released it.
    EXPECT_FALSE(GetInputManager().GetKey(StringToKey("a")));

    // Still focused: no further reset.
    EXPECT_FALSE(Ran(TracedPass(), "InputManager::ResetInputState"));
    SetGUIScriptCallbacks(installed);
    GetInputManager().SetTextFieldInput(false);
}

TEST_F(PlayerLoopTest, PauseStatesChangeByTheirRules)
{
    AudioManager* audio = GetAudioManagerPtr();
    ASSERT_NE(audio, nullptr);
    ScreenManager* screen = GetScreenManager();
    ASSERT_NE(screen, nullptr);

    // The states are given as numbers: 0 is running, 1 is paused and 2 is paused in the
    // background. The value -1 for messages means silence, since 0 is itself a message value that
    // says the pause is over.
    struct Case
    {
        const char* name;
        int from;
        int to;
        int result;
        int messages;        // "OnApplicationPause" per script component; -1: none sent
        bool audioPaused;
    };
    // Scripts are told on entering the background (1) and on returning to running (0). A plain
    // pause stops the audio without a word, and asking for 1 while in state 2 changes nothing.
    // Each row starts in the state where the row before it ended.
    const Case cases[] = {
        {"running to paused: no message", 0, 1, 1, -1, true},
        {"paused to running: told", 1, 0, 0, 0, false},
        {"running to background: told true", 0, 2, 2, 1, true},
        {"background is not lowered to paused", 2, 1, 2, -1, true},
        {"background to running: told false", 2, 0, 0, 0, false},
        {"unchanged: nothing", 0, 0, 0, -1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetPlayerPause(c.from);
        // The background state cannot be lowered to paused, so a row placed in the wrong order
        // would not reach its starting state. It stops here instead of testing a different change.
        ASSERT_EQ(GetPlayerPause(), c.from);
        screen->SetIsFocused(true);
        // Done after the starting state is set, because getting there may send messages and take
        // the focus away.
        ScriptMessages().clear();

        SetPlayerPause(c.to);
        EXPECT_EQ(GetPlayerPause(), c.result);
        EXPECT_EQ(audio->IsPaused(), c.audioPaused);
        const std::vector<ScriptMessage> told = MessagesNamed("OnApplicationPause");
        // Silence and a message with value 0 are different results, so the count is checked before
        // any value.
        if (c.messages < 0)
        {
            EXPECT_TRUE(told.empty());
        }
        else
        {
            ASSERT_FALSE(told.empty()) << "every script component of the scene hears it";
            for (const ScriptMessage& m : told)
                EXPECT_EQ(m.value, c.messages);
        }
        if (c.to == kPlayerPausedInBackground)
        {
            EXPECT_FALSE(screen->GetIsFocused());
        }
    }
    SetPlayerPause(kPlayerRunning);
}

TEST_F(PlayerLoopTest, RunningInBackgroundResumesAPausedPlayer)
{
    // Switched off first, so that switching it on below is a real change; only the change from off
    // to on lifts a pause.
    SetRunInBackground(false);
    SetPlayerPause(kPlayerPaused);
    SetRunInBackground(true);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);

    // Already on: no change, the pause stays.
    SetPlayerPause(kPlayerPaused);
    SetRunInBackground(true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    SetPlayerPause(kPlayerRunning);
}

TEST_F(PlayerLoopTest, AQuitAScriptTakesBackLeavesThePlayerRunning)
{
    // The reaction sees each script message and answers only the quit message, so the cancel
    // happens while the shutdown is still asking the scripts.
    ScriptMessageReaction() = [](const ScriptMessage& m) {
        if (m.message == "OnApplicationQuit")
            GetInputManager().CancelQuitApplication();
    };
    // False reports that the shutdown did not go through. Both the pause state and the quit
    // request must then look as if nobody had asked.
    EXPECT_FALSE(PlayerShutdown(true, false));
    EXPECT_FALSE(MessagesNamed("OnApplicationQuit").empty());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_FALSE(GetInputManager().ShouldQuit());
    // The engine is still there and runs frames.
    EXPECT_TRUE(Ran(TracedPass(), "PlayerPresentFrame"));
}

TEST_F(PlayerLoopTest, LevelsResolveByNameAndIndex)
{
    struct Case
    {
        const char* name;
        std::string level;
        int index;
        bool resolved;
        std::string path;
        std::string shared;
        int resolvedIndex;
    };
    // Index 0 is mainData and index n is level(n-1), while the shared file carries n itself: index
    // 2 gives level1 and sharedassets2.assets. An index of -1 asks by name. There are three
    // levels, so 3 is the first index past the end.
    const Case cases[] = {
        {"by name", "Town", -1, true, "level0", "sharedassets1.assets", 1},
        {"by name, any letter case", "HARBOUR", -1, true, "level1", "sharedassets2.assets", 2},
        {"the first level by name", "Start", -1, true, "mainData", "sharedassets0.assets", 0},
        {"by index", "", 2, true, "level1", "sharedassets2.assets", 2},
        {"an unknown name", "Nowhere", -1, false, "", "", -1},
        {"an index past the levels", "", 3, false, "", "", -1},
        {"a negative index", "", -5, false, "", "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Marked values show that a failed lookup also writes its outputs: the paths must come
        // back empty and the index as -1, not as they were passed in.
        std::string path = "stale", shared = "stale";
        int resolved = 99;
        LogCapture log;
        EXPECT_EQ(ResolveLevelFiles(c.level, c.index, path, shared, resolved), c.resolved);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(shared, c.shared);
        EXPECT_EQ(resolved, c.resolvedIndex);
        if (!c.resolved)
        {
            const int shownIndex = c.index == -1 ? -1 : c.index;
            // A failure logs exactly one message, which repeats the request as it was made, such
            // as 'Nowhere' (-1) or '' (3).
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0].message, "Level '" + c.level + "' (" + std::to_string(shownIndex) + ") couldn't be loaded because it has not been added to the build settings.\nAdd the level to the build settings' list of levels.");
        }
    }

    // A level whose file is missing from the Data folder is not loadable either.
    const std::string moved = JoinPath(StartPlayerEngine().data, "level1.moved");
    // Renames the file in the Data folder that the other tests use too, so the rename back below
    // has to be reached.
    ASSERT_EQ(std::rename(JoinPath(StartPlayerEngine().data, "level1").c_str(), moved.c_str()), 0);
    std::string path, shared;
    int resolved = 0;
    {
        LogCapture log;
        // An EXPECT on purpose: an ASSERT would leave the test here with the file still under its
        // moved name.
        EXPECT_FALSE(ResolveLevelFiles("Harbour", -1, path, shared, resolved));
    }
    // Later tests load levels from the same folder, so a failure to put the file back is fatal for
    // this test.
    ASSERT_EQ(std::rename(moved.c_str(), JoinPath(StartPlayerEngine().data, "level1").c_str()), 0);
}
