#pragma once
// Stand-in for the per-frame steps of the particle systems and their random states. No particle
// system exists yet. The particle area replaces this file.
#include "Runtime/Utilities/RandomGeneratorState.h"

class ParticleSystem
{
public:
    static void BeginUpdateAll() {}
    static void EndUpdateAll() {}
};

// The legacy emitters' per-frame update.
inline void UpdateAllParticleEmitters() {}

// The four generators of the particle modules, seeded with 2 to 5 at every level change (zero
// until the first).
inline RandomGeneratorState ParticleRandomStates[4] = {};
