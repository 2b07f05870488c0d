#pragma once
// The application delegate ("AppController") and the engine start it runs.
#include <string>

// The start sequence for the bundle at bundlePath: data and managed folders, the managed runtime,
// the engine without graphics, the graphics device, the engine with graphics. Returns only on
// success; a failure prints its message and ends the process with status 1. The frame driver
// loads the first level afterwards.
void InitializePlayerApplication(const char* bundlePath);

// A host that carries a further compiled module (a test build of the player) names its assembly
// file here before the application starts: the script manager loads it after the game's scripts,
// so that the first level's scripts can be its classes.
void AddStartupScriptAssembly(const std::string& fileName);

// The player's full shutdown at termination: the loading thread, every engine object and
// service, the managed runtime, the persistent manager.
void PlayerShutdownOnTerminate();

// The player settings' allowed orientations into the screen manager's bits 1, 2, 8, 4 (portrait,
// upside down, landscape right, landscape left) and its default orientation 0..4 into the
// requested orientation 1, 2, 4, 3, 5 (anything else: 0).
void ApplyOrientationSettings();
int RequestedOrientationForSetting(int defaultScreenOrientation);

// Pauses (the player's background state 2) or resumes (0) the player, then synchronises the
// player preferences.
void SetApplicationPaused(bool paused);
