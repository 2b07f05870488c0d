#pragma once
// EmissionRateModule: how many particles a step emits, by time (particles per second) or by
// distance travelled (particles per unit), plus up to four bursts in time mode. Embedded in
// every system.
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

// The runtime's emission timing of a step: the fraction of the step between consecutive new
// particles, and the fractional particle carried to the next step (which also offsets the
// step's first new particle).
struct ParticleEmissionTiming
{
    float interval = 1.0f;
    float carry = 0.0f;
};

struct EmissionRateModule : ParticleSystemModule
{
    enum { kMaxBursts = 4 };
    enum : int32_t { kEmissionByTime = 0, kEmissionByDistance = 1 };

    // 0 by time, any other value by distance. The step loop's choice between emitting once per
    // frame by distance and once per step by time uses this same test (ByDistance in
    // ParticleSystemUpdate.cpp), not "type is 1": a value such as 2 must not emit per step with
    // the distance formula.
    int32_t type = kEmissionByTime;
    ParticleCurve rate;                 // per second, or per unit of distance
    float burstTime[kMaxBursts] = {};   // seconds within the cycle
    uint16_t burstParticleCount[kMaxBursts] = {};
    uint8_t burstCount = 0;             // 0..4 in use

    // The step from system time t0 to t1 (dt long, cycle length L): fills timing, returns the
    // total count with bursts and writes the count without them to withoutBursts. A rate that
    // is negative or not a number counts as 0; the count is held below 2^31.
    static uint32_t ComputeEmission(ParticleEmissionTiming& timing, EmissionRateModule& module, const Vector3f& emitterVelocity,
                                    float t0, float t1, float dt, float cycleLength, uint32_t& withoutBursts);
    // Sum of the counts of the bursts with from <= time < to.
    static uint32_t CountBursts(const EmissionRateModule& module, float from, float to);
};
