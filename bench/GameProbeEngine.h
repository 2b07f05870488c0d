#pragma once
// The game's benchmarks that draw: the player's engine on a pbuffer under the game's probes.
#include "bench/GameProbeBench.h"
#include "tests/Runtime/ExportGenerated/PlayerEnginePbuffer.h"

#include <cstdio>

// The game's runtime and the player's engine drawing on a 256 x 256 pbuffer; false, with why
// printed, when either cannot start.
inline bool StartGameProbeEngine()
{
    EnsureGameTestRuntime();
    const ::testing::AssertionResult started = StartPlayerEngineOnPbuffer<256, 256>();
    if (!started)
        std::fprintf(stderr, "%s\n", started.message());
    return static_cast<bool>(started);
}
