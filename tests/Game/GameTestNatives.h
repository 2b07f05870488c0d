#pragma once
// Native entries of the game's probe module (GameTestScripts), for what its behaviours and probes
// ask of the engine that scripts have no call for. Called through platform invoke against
// "__Internal":
//   int _testAudioSourceOneShots(int instanceID)   the one-shot plays the audio source with that
//                                                  instance ID records as sounding (-1 for none)
// Registers them by name; must run before the managed runtime starts.
void RegisterGameTestNatives();
