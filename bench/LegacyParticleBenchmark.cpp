// ParticleAnimator::AnimateParticles over 16,250 particles (the emitter ceiling: colour
// animation, damping, force, random force and rotation axis all on) against a plain loop doing
// the same arithmetic on local copies, in the same run. The particles never die, so every
// iteration animates all of them.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "bench/SideBySideCases.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

namespace
{
// Times one animation step in two ways from identical starting particles and compares them.
// MakeParticles fills a separate array for each case, while both take their settings from the one
// animator that Animator sets up on first use, so a setting changed there reaches both. The plain
// loop reads those settings out before its timed part. main runs the reference table first, then
// the comparison.
constexpr int kParticles = kMaxLegacyParticles;
constexpr float kDt = 0.02f;

ParticleArray MakeParticles()
{
    ParticleArray particles(kMemParticles);
    particles.resize(kParticles);
    for (int i = 0; i < kParticles; ++i)
    {
        Particle& p = particles[i];
        p.position = Vector3f(static_cast<float>(i % 100), 0.0f, static_cast<float>(i / 100));
        p.velocity = Vector3f(1.0f, 2.0f, 0.5f);
        p.size = 1.0f;
        p.angularVelocity = 0.1f;
        // Near 1e9 neighbouring floats are 64 apart, so subtracting kDt rounds back to the same
        // value and the energy stays at startEnergy.
        p.energy = p.startEnergy = 1e9f;
        p.color = ColorRGBA32(0, 0, 0, 0);
    }
    return particles;
}

// The animator is built by placement new in static storage and held by pointer, so no destructor
// runs on it at exit. The initialiser runs once, at the first call.
ParticleAnimator& Animator()
{
    alignas(ParticleAnimator) static unsigned char memory[sizeof(ParticleAnimator)];
    static ParticleAnimator* animator = [] {
        ParticleAnimator* a = new (memory) ParticleAnimator(kMemBaseObject, kCreateObjectDefault);
        a->m_Damping = 0.9f;
        a->m_SizeGrow = 0.1f;
        a->m_Force = Vector3f(0.0f, -9.8f, 0.0f);
        a->m_RndForce = Vector3f(1.0f, 1.0f, 1.0f);
        for (int i = 0; i < ParticleAnimator::kColorSteps; ++i)
            a->m_ColorAnimation[i] = ColorRGBA32(static_cast<unsigned char>(i * 50), 100, 200, 255);
        return a;
    }();
    return *animator;
}

void BM_AnimateParticles(benchmark::State& state)
{
    ParticleArray particles = MakeParticles();
    ParticleAnimator& animator = Animator();
    PrivateParticleInfo info{};
    const Vector3f axis(0.0f, 0.1f, 0.0f);
    for (auto _ : state)
    {
        animator.AnimateParticles(particles, info, axis, kDt);
        // Exposing the data pointer and then clobbering memory makes the compiler treat the
        // particles as read here, so it cannot drop a step's stores.
        benchmark::DoNotOptimize(particles.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_PlainAnimateLoop(benchmark::State& state)
{
    ParticleArray particles = MakeParticles();
    const ParticleAnimator& a = Animator();
    ColorRGBA32 colors[ParticleAnimator::kColorSteps];
    std::copy(a.m_ColorAnimation, a.m_ColorAnimation + ParticleAnimator::kColorSteps, colors);
    const Vector3f force = a.m_Force * kDt, kick = a.m_RndForce * kDt, axis = Vector3f(0.0f, 0.1f, 0.0f) * kDt;
    // Damping and growth are given per second, and the power turns them into factors per step:
    // pow(0.9, 0.02) is about 0.9979, and fifty such steps multiply back to 0.9.
    const float damping = std::pow(a.m_Damping, kDt), grow = std::pow(1.0f + a.m_SizeGrow, kDt);
    uint32_t x = 2, y = x * 1812433253u + 1u, z = y * 1812433253u + 1u, w = z * 1812433253u + 1u;
    // A xorshift generator whose four words carry on from one iteration to the next. The low 23
    // bits are scaled to 0 to 1, so 1 - 2 * next() lies between -1 and 1.
    auto next = [&]() {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return static_cast<float>(w & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
    };
    for (auto _ : state)
    {
        Vector3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        Particle* p = particles.data();
        for (int i = 0; i < kParticles; ++i)
        {
            Particle& q = p[i];
            q.energy -= kDt;
            // The cap just below 4 keeps j at 3 or less, so 3 - j cannot go negative. With energy
            // equal to startEnergy, e is about 3.99999, j is 3 and k is 255, which blends
            // colors[1] and colors[0].
            const float e = std::min(4.0f * q.energy / q.startEnergy, 4.0f - 1e-5f);
            const int j = static_cast<int>(e);
            const int k = static_cast<int>((e - static_cast<float>(j)) * 255.0f + 0.5f);
            q.color = BlendParticleColor(colors[4 - j], colors[3 - j], k);
            Vector3f v = q.velocity * damping + force;
            v.x += (1.0f - 2.0f * next()) * kick.x;
            v.y += (1.0f - 2.0f * next()) * kick.y;
            v.z += (1.0f - 2.0f * next()) * kick.z;
            v += Cross(axis, v);
            q.velocity = v;
            q.position += v * kDt;
            q.size *= grow;
            lo = Vector3f(std::min(lo.x, q.position.x), std::min(lo.y, q.position.y), std::min(lo.z, q.position.z));
            hi = Vector3f(std::max(hi.x, q.position.x), std::max(hi.y, q.position.y), std::max(hi.z, q.position.z));
            q.rotation += q.angularVelocity * kDt;
        }
        // Nothing else reads lo and hi, so without these two calls the compiler could remove the
        // bounds work from the loop.
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        benchmark::DoNotOptimize(particles.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
}

BENCHMARK(BM_AnimateParticles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainAnimateLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reference table, then the pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    std::printf("\nside by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases("legacy particle animation, 16,250 particles", {"ParticleAnimator::AnimateParticles", &BM_AnimateParticles},
                             {"plain loop, same arithmetic", &BM_PlainAnimateLoop}, SideBySide::Goal::kAtMost, 1.2, SideBySide::kCaseCPU, "us CPU", 1e3);
    benchmark::Shutdown();
    return 0;
}
