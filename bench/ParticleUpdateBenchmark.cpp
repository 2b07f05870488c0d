// The particle system's step and its billboard writer against plain loops, in the same run:
// ParticleSystem::Update for 100,000 particles (one 0.02 s step: the start values' pass, one
// constant velocity-over-lifetime module, integration and ageing, the bounds) against a plain
// structure-of-arrays loop doing the same arithmetic; WriteBillboardQuads for 100,000 particles
// against a plain quad loop writing the same 52-byte vertices. (No physics manager runs here,
// so the start values' gravity is zero and skipped, as it is in the plain loop.)
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemVertices.h"
#include "bench/SideBySideCases.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Measures a whole simulation step and the billboard vertex writer, each beside a plain loop, with
// goals of at most 1.3 and 1.2 times the loop's CPU time. FillParticles gives both update cases
// the same starting particles, but each keeps its own set and carries it from one iteration to the
// next. The quad cases share one QuadInputs and overwrite the same vertices. These inputs are
// function-local statics, built before timing by the first case that asks and reused by later
// calls.
constexpr int kParticles = 100000;
constexpr float kStep = 0.02f;
const Vector3f kConstantVelocity(0.5f, 1.0f, -0.25f);

// Restarts its generator from the same seed on each call, so separate buffers filled here hold
// identical particles. That is what makes the two sides of the update pair comparable.
void FillParticles(ParticleBuffer& b)
{
    b.Resize(kParticles);
    uint32_t state = 777u;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (int i = 0; i < kParticles; ++i)
    {
        // z runs from -11 to -1. It has to be negative for the quads, whose size cap is a negative
        // slope times z.
        b.position[i] = Vector3f(next() * 10.0f - 5.0f, next() * 10.0f, next() * -10.0f - 1.0f);
        b.velocity[i] = Vector3f(next() - 0.5f, next() * 2.0f, next() - 0.5f);
        b.animatedVelocity[i] = Vector3f::zero;
        b.rotation[i] = next() * 6.28f;
        b.size[i] = 0.1f + next();
        b.color[i] = ColorRGBA32(255, 200, 100, 255);
        b.randomSeed[i] = state;
        // Floats near 1e9 are 64 apart, so taking off 0.02 rounds back to the same value and the
        // lifetimes do not shrink at all.
        b.lifetime[i] = b.startLifetime[i] = 1e9f;   // none dies in the benchmark's steps
    }
}

ParticleSystem& System()
{
    static std::unique_ptr<ParticleSystem> system = [] {
        auto s = std::make_unique<ParticleSystem>(3);
        // With no emission and no deaths the count stays at 100,000, so each step does the same
        // amount of work.
        s->emission.enabled = 0;
        s->runtime->playing = 1;
        s->maxParticles = kParticles;
        s->velocityOverLifetime->enabled = 1;
        s->velocityOverLifetime->x.scale = kConstantVelocity.x;
        s->velocityOverLifetime->y.scale = kConstantVelocity.y;
        s->velocityOverLifetime->z.scale = kConstantVelocity.z;
        FillParticles(s->particles);
        return s;
    }();
    return *system;
}

void BM_ParticleSystemUpdate(benchmark::State& state)
{
    ParticleSystem& system = System();
    for (auto _ : state)
    {
        system.Update(kStep, 0);
        benchmark::DoNotOptimize(system.particles.position.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// The same passes written out: animated velocity reset, the constant velocity, ageing with the
// kill test, integration, and the bounds of the positions.
struct PlainParticles
{
    // Holds just the arrays the plain step touches, copied from a temporary buffer that is then
    // discarded.
    std::vector<Vector3f> position, velocity, animated;
    std::vector<float> lifetime;
    Vector3f boundsMin, boundsMax;
    PlainParticles()
    {
        ParticleBuffer b;
        FillParticles(b);
        position.assign(b.position.begin(), b.position.end());
        velocity.assign(b.velocity.begin(), b.velocity.end());
        animated.assign(b.animatedVelocity.begin(), b.animatedVelocity.end());
        lifetime.assign(b.lifetime.begin(), b.lifetime.end());
    }
};

void BM_PlainUpdateLoop(benchmark::State& state)
{
    // Static, so repeated calls go on from the last positions, as the particle system's own do.
    static PlainParticles p;
    const int n = kParticles;
    for (auto _ : state)
    {
        Vector3f* __restrict av = p.animated.data();
        for (int i = 0; i < n; ++i)
            av[i] = Vector3f::zero;
        for (int i = 0; i < n; ++i)
            av[i] += kConstantVelocity;
        float* __restrict life = p.lifetime.data();
        int count = n;
        // i moves on only past a survivor. After a kill the last lifetime drops into slot i and
        // has not been aged yet, so the same index is visited again: with three particles and slot
        // 1 expiring, slot 2's value moves to 1 and is aged there.
        for (int i = 0; i < count;)
        {
            life[i] -= kStep;
            if (life[i] < 0.0f)
            {
                --count;
                life[i] = life[count];
                continue;
            }
            ++i;
        }
        Vector3f* __restrict pos = p.position.data();
        const Vector3f* __restrict vel = p.velocity.data();
        for (int i = 0; i < count; ++i)
            pos[i] += (vel[i] + av[i]) * kStep;
        // Seeding the bounds from the first particle needs at least one alive, which the long
        // lifetimes ensure.
        Vector3f lo = pos[0], hi = pos[0];
        for (int i = 0; i < count; ++i)
        {
            lo = Min(lo, pos[i]);
            hi = Max(hi, pos[i]);
        }
        p.boundsMin = lo;
        p.boundsMax = hi;
        benchmark::DoNotOptimize(p.position.data());
        // The bounds are not read anywhere else here, so without this the compiler could drop the
        // bounds loop.
        benchmark::DoNotOptimize(p.boundsMin);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// data points into the colors and sizes vectors of this same object. They must not be resized
// afterwards, and a copy of the struct would still point at the original's arrays.
struct QuadInputs
{
    ParticleBuffer particles;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    std::vector<ParticleQuadVertex> out;
    ParticleRenderData data;
    ParticleFrameParams params;
    ParticleRendererSettings settings;
    Matrix4x4f M = Matrix4x4f::identity;
    // Four vertices per particle, with the product taken in size_t.
    QuadInputs() : out(static_cast<size_t>(kParticles) * 4)
    {
        FillParticles(particles);
        colors.assign(particles.color.begin(), particles.color.end());
        sizes.assign(particles.size.begin(), particles.size.end());
        data.color = colors.data();
        data.size = sizes.data();
        params.sizeSlope = -0.5f;
        params.sizeConstant = 0.0f;
        // Equals 1 / sqrt(2). Corner offsets such as (s - o, s + o) have length sqrt(2) at any
        // angle, so scaling them by this gives unit normals.
        params.normalA = 0.70710677f;
        M[12] = 0.25f;
        M[14] = -2.0f;
    }
};

QuadInputs& Quads()
{
    static QuadInputs inputs;
    return inputs;
}

void BM_WriteBillboardQuads(benchmark::State& state)
{
    QuadInputs& in = Quads();
    for (auto _ : state)
    {
        WriteBillboardQuads(in.out.data(), in.params, in.settings, in.particles, in.data, 0, kParticles, in.M, Matrix3x3f::identity);
        benchmark::DoNotOptimize(in.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

void BM_PlainQuadLoop(benchmark::State& state)
{
    QuadInputs& in = Quads();
    const Vector3f* position = in.particles.position.data();
    const float* rotation = in.particles.rotation.data();
    const float* sizes = in.sizes.data();
    const ColorRGBA32* colors = in.colors.data();
    // Local copies, so the compiler need not reload them after each vertex store.
    const float a = in.params.normalA, slope = in.params.sizeSlope, constant = in.params.sizeConstant;
    const Matrix4x4f M = in.M;
    for (auto _ : state)
    {
        ParticleQuadVertex* __restrict q = in.out.data();
        for (int i = 0; i < kParticles; ++i, q += 4)
        {
            const Vector3f c = M.MultiplyPoint3(position[i]);
            // Half the size, capped by depth: at c.z = -3 the cap is -0.5 * -3 + 0 = 1.5, so a
            // size of 1 passes and h is 0.5.
            const float h = 0.5f * std::min(sizes[i], slope * c.z + constant);
            const float s = std::sin(rotation[i]), o = std::cos(rotation[i]);
            // The corners of a square rotated by the angle, the last two being the first two
            // negated. At angle 0 they are (-1, 1), (1, 1), (1, -1), (-1, -1), in the same order
            // as the texture coordinates below; a positive angle turns them clockwise with y up.
            const float d[4][2] = {{s - o, s + o}, {s + o, o - s}, {o - s, -(s + o)}, {-(s + o), s - o}};
            const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            for (int k = 0; k < 4; ++k)
            {
                q[k].position = Vector3f(c.x + d[k][0] * h, c.y + d[k][1] * h, c.z);
                q[k].normal = Vector3f(a * d[k][0], a * d[k][1], 0.0f);
                q[k].color = colors[i];
                // There is no frame blending here, so the next frame's coordinates repeat the
                // current ones and blend is 0. Both are still written, to store whole vertices.
                q[k].u = q[k].nextU = uv[k][0];
                q[k].v = q[k].nextV = uv[k][1];
                q[k].blend = q[k].zero = 0.0f;
            }
        }
        benchmark::DoNotOptimize(in.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
}

BENCHMARK(BM_ParticleSystemUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUpdateLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteBillboardQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainQuadLoop)->Unit(benchmark::kMicrosecond);

// Kept out of the unnamed namespace, because main in another source file calls it and needs
// external linkage.
void ReportParticleUpdatePairs()
{
    SideBySide::CompareCases("ParticleSystem::Update, 100,000 particles, one step", {"ParticleSystem::Update", &BM_ParticleSystemUpdate},
                             {"plain structure-of-arrays loop", &BM_PlainUpdateLoop}, SideBySide::Goal::kAtMost, 1.3, SideBySide::kCaseCPU, "us CPU", 1e3);
    SideBySide::CompareCases("WriteBillboardQuads, 100,000 particles", {"WriteBillboardQuads", &BM_WriteBillboardQuads},
                             {"plain quad loop", &BM_PlainQuadLoop}, SideBySide::Goal::kAtMost, 1.2, SideBySide::kCaseCPU, "us CPU", 1e3);
}
