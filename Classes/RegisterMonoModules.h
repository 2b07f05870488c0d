#pragma once
// Start-up registration, run by the process entry before anything of the engine exists.

// When true, engine start creates the motion manager; this build's registration clears it.
extern bool MotionSensorsRequested;

// Hands the command line to the engine's flag parser. Returns 1: this program never refuses a
// command line.
int PlayerParseCommandLine(int argc, char** argv);

// Sets the runtime's AOT-only switch and direct method lookup, registers the compiled managed
// modules (GameScripts, System, MirelEngine, mscorlib, then the bridge's helper module and the
// class libraries System references) with the identities of the files they were compiled from
// (checked by CheckManagedModuleFiles) and publishes the game's plug-in entry points and the
// player's tick count ("_playerTickCount") by name. Must run before the managed runtime starts.
void RegisterManagedModules();
