#pragma once
// Stand-in for the older component-based particles: their per-frame update and the four random
// states of their emitters and animators. No legacy emitter exists yet; the legacy particles
// replace this file.
#include "Runtime/Utilities/RandomGeneratorState.h"

// The legacy emitters' per-frame update.
inline void UpdateAllParticleEmitters() {}

// The four generators of the legacy particles, seeded with 2 to 5 at every level change (zero
// until the first).
inline RandomGeneratorState ParticleRandomStates[4] = {};
