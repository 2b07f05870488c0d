#pragma once
// The application delegate ("AppController") and the engine start it runs.
#include <string>

// The start sequence for the bundle at bundlePath: data and managed folders, the managed runtime,
// the engine, the first level. Returns only on success; a failure prints its message and ends
// the process with status 1.
void InitializePlayerApplication(const char* bundlePath);

// Clean shutdown of everything InitializePlayerApplication started: the loading thread, every
// engine object and service, the managed runtime, the persistent manager.
void PlayerShutdownOnTerminate();
