#pragma once
// The application delegate ("AppController") and the engine start it runs.
#include <string>

// The start sequence for the bundle at bundlePath: data and managed folders, the managed runtime,
// the engine without graphics, the graphics device, the engine with graphics. Returns only on
// success; a failure prints its message and ends the process with status 1. The frame driver
// loads the first level afterwards.
void InitializePlayerApplication(const char* bundlePath);

// The player's full shutdown at termination: the loading thread, every engine object and
// service, the managed runtime, the persistent manager.
void PlayerShutdownOnTerminate();

// True between the application's resign-active and its become-active; the frame driver does
// nothing meanwhile.
extern bool ApplicationPaused;
