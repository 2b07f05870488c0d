#include "Runtime/Graphics/ParticleSystem/Modules/EmissionRateModule.h"

#include <algorithm>
#include <cmath>

namespace
{
// The rate at normalized time s with the random factor 1; negative or not a number gives 0.
float RateAt(EmissionRateModule& module, float time, float cycleLength)
{
    const float s = cycleLength > 0.0f ? time / cycleLength : 0.0f;
    const float rate = module.rate.Evaluate(s, 1.0f);
    return rate > 0.0f ? rate : 0.0f;
}

// Counts at or above this per step are dropped with their carry: the live particles are held to
// the maximum particles anyway, and the count stays an Int32.
constexpr float kMaxEmissionPerStep = 1073741824.0f;    // 2^30
}

uint32_t EmissionRateModule::CountBursts(const EmissionRateModule& module, float from, float to)
{
    uint32_t total = 0;
    const int bursts = std::min<int>(module.burstCount, kMaxBursts);
    for (int i = 0; i < bursts; ++i)
        if (from <= module.burstTime[i] && module.burstTime[i] < to)
            total += module.burstParticleCount[i];
    return total;
}

uint32_t EmissionRateModule::ComputeEmission(ParticleEmissionTiming& timing, EmissionRateModule& module, const Vector3f& emitterVelocity,
                                             float t0, float t1, float dt, float cycleLength, uint32_t& withoutBursts)
{
    float amount;
    const bool byTime = module.type == kEmissionByTime;
    const float a = std::max(t0, 0.0f), b = std::max(t1, 0.0f);
    if (!byTime)
        amount = RateAt(module, t1, cycleLength) * dt * Magnitude(emitterVelocity);
    else
    {
        float first = 0.0f, end = b;
        if (b < a)
        {
            first = b * RateAt(module, b, cycleLength);
            end = cycleLength;
        }
        amount = first + RateAt(module, end, cycleLength) * (end - a);
    }
    // A bad step, velocity or cycle length emits nothing instead of leaving a carry that is not
    // a number for every later step.
    if (!(amount >= 0.0f) || !std::isfinite(amount))
        amount = 0.0f;
    timing.interval = amount >= 1e-4f ? 1.0f / amount : 1.0f;
    float carry = timing.carry + amount;
    if (!(carry < kMaxEmissionPerStep))
        carry = 0.0f;
    const uint32_t n = static_cast<uint32_t>(carry);
    timing.carry = carry - static_cast<float>(n);
    withoutBursts = n;

    uint32_t bursts = 0;
    if (byTime)
    {
        if (b < a)
            bursts = CountBursts(module, 0.0f, b) + CountBursts(module, a, cycleLength + 1e-4f);
        else
            bursts = CountBursts(module, a, b);
    }
    return n + bursts;
}
