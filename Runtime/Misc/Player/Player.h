#pragma once
// The player: its engine start-up in two stages, without graphics (classes, the persistent
// manager, the settings managers) and, once the graphics device exists, with graphics (the
// engine's graphics state and every global manager); the first level and the main-thread part of
// every later level load; the player's state (pause, target frame rate, run in background); the
// player loop, one frame of the engine; and the orderly shutdown. Each start-up stage prints its
// failure and returns false; the application shell then ends the process. Main thread only.
#include <cstdint>
#include <string>

class AfterLoadQueue;
class Object;

// ---- Start-up (Player.cpp) ---------------------------------------------------------------------

// dataFolder: the bundle's "Data" folder (it must hold "mainData"); applicationPath: the bundle
// contents, under which the built-in resources file lies in "Data/mirel default resources".
// False, with the file and the cause logged, when mainData's settings managers or the built-in
// resources file cannot be read. On success the audio manager mainData stores is loaded as well
// (PreloadAudioManager): its sound output needs no graphics device.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationPath);
bool PlayerInitEngineGraphics();

// ---- Levels (Player_Levels.cpp) ---------------------------------------------------------------

// The first level: fills the manager table (creating the level managers that are missing), loads
// "mainData" as the first level through the preload manager and waits until it is integrated.
// The loaded level index becomes 0.
void PlayerLoadFirstLevel();
// The files of a level given by name (index -1) or by build index: a streamed level loaded from
// memory ("BuildPlayer-<name>") or the build settings' level whose file exists. False (logged,
// nothing changed) for any other level; a listed level whose file is missing is logged with the
// file's path.
bool ResolveLevelFiles(const std::string& name, int index, std::string& levelPath, std::string& sharedAssetsPath, int& resolvedIndex);
// Whether the persistent manager holds the memory-opened file "BuildPlayer-<name>".
bool IsStreamedLevelLoaded(const std::string& name);
// The main-thread part of a single (replacing) level load: the objects given to
// DontDestroyOnLoad and everything they reference survive, the rest of the scene is destroyed,
// the load is completed, every active game object gets "OnLevelWasLoaded" with the index, and
// the random generators start again from their seeds.
void IntegrateLevelLoad(int levelIndex, const std::string& levelPath, AfterLoadQueue& queue);
// The object survives the following single level loads. A kept object that no longer exists is
// forgotten at the next load.
void DontDestroyOnLoad(Object* object);
// The build index of the level integrated last; -1 before the first level.
int GetLoadedLevelIndex();
// The build settings' name of the loaded level ("" without one).
std::string GetLoadedLevelName();
// The number of levels in the build settings (0 without build settings).
int GetLevelCount();
// Whether a level load or another background operation is queued or running.
bool IsLoadingLevel();
// Seeds the physics generator with 1 and the four particle generators with 2 to 5.
void ReseedRandomGenerators();

// ---- State (Player.cpp) -----------------------------------------------------------------------

enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPaused = 1,
    kPlayerPausedInBackground = 2,   // also while shutting down
};

// 2 wins over 1; a change pauses or resumes audio and the time manager's next step and, except
// for 1, tells every game object ("OnApplicationPause" with whether the state is 2). Nothing
// happens before the build settings are loaded.
void SetPlayerPause(int state);
int GetPlayerPause();
bool GetRunInBackground();
// Stores it in the player settings; turning it on resumes a paused player.
void SetRunInBackground(bool runInBackground);
// Frames per second scripts ask for; -1 (the default) is the platform's choice.
int GetTargetFrameRate();
// Stores the rate and hands it to the frame driver's listener.
void SetTargetFrameRate(int frameRate);
// The frame driver follows the target frame rate through this (null: nobody listens).
void SetTargetFrameRateListener(void (*listener)(int frameRate));
// Sleeps 0.02 s (the preload manager while it waits for operations).
void PlayerWaitSleep();

// ---- Shutdown (Player.cpp) --------------------------------------------------------------------

// Asks every game object to quit ("OnApplicationQuit") and shuts the graphics resources, the
// network and the loading thread down. False, with nothing shut down, when a script cancelled
// the quit and the quit is not forced.
bool PlayerCleanup(bool forceQuit);
// The player's end: PlayerCleanup, then (when cleaning up everything) the engine and the managed
// runtime, the touch input and the persistent manager. False when a script cancelled the quit;
// the player then runs on.
bool PlayerShutdown(bool cleanupEverything, bool forceQuit);
// The managed runtime's shutdown, installed by the shell that started it (called by
// PlayerShutdown after the engine's).
void SetScriptingRuntimeShutdown(void (*shutdown)());

// ---- Player loop (PlayerLoop.cpp) -------------------------------------------------------------

// One frame: time, input, fixed steps, scripts, animation, audio, particles, network, rendering
// and presentation, in a fixed order. A call from inside a frame logs an error and returns at
// once. enableRendering false skips rendering and presentation; perFrameHook, when given, runs
// after the Update pass (hosts that drive the player from code). Always returns true.
bool PlayerLoop(bool enableRendering = true, void (*perFrameHook)() = nullptr);
// Renders the frame: the cameras, the GUI and the cursor; presents it too when presentNow.
void PlayerRender(bool presentNow);
// Presents the frame and clears the frame timing statistics.
void PlayerPresentFrame();
// The screen manager's cursor-inside-window flag from the input manager's mouse position.
void UpdateCursorInsideWindow();

// Time of the frame's steps in Mach absolute-time units, cleared after every present.
struct FrameTimingStats
{
    uint64_t fixedBehaviourManager;
    uint64_t physics;
    uint64_t behaviourManagers;    // the Update and LateUpdate passes together
    uint64_t delayedCalls;
    uint64_t skinning;
    uint64_t animation;
    uint64_t render;
    int32_t fixedStepCount;
};
FrameTimingStats* GetFrameTimingStats();
// Player loop passes so far.
int GetPlayerFrameCount();

// When on, every step of the player loop is logged as it runs: "PlayerLoop <frame> <step>".
void SetPlayerLoopTrace(bool enabled);
