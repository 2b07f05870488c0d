// The particle modules' passes for 100,000 particles, each against a plain loop that does the
// same arithmetic on the same arrays (age from the lifetimes, the cubic from local copies of its
// coefficients, the per-particle random sequence where the path needs it), in the same run:
// velocity and force over lifetime (constant and fitted), limit velocity (constant), size over
// lifetime (constant and fitted), rotation over lifetime (fitted), colour over lifetime (baked
// gradient) and the texture sheet (whole sheet, fitted).
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "bench/SideBySideCases.h"

#include <cmath>
#include <vector>

namespace ModuleBench
{
// Times each module pass beside a hand-written loop over one shared set of 100,000 particles, with
// a goal of at most 1.2 times the loop's CPU time. A case takes the fixture from Data(), prepares
// its module or local coefficients, and hands the pass to Run, which does the timing. Both cases
// of a pair write the same array, and constant and fitted cases share one module object, so a
// constant case has to undo the fitted curves before it runs. ReportParticleModulePairs passes the
// pairs on to CompareCases.
constexpr size_t kParticles = 100000;

// One instance serves all the cases, so what a case writes is what the next one starts from. The
// simulation arrays sit in particles; sizes, frames and colors are separate outputs for the
// modules' Apply passes.
struct Fixture
{
    // Lends its modules, settings and runtime only. The passes are given the particles member
    // below, not the system's own buffer.
    ParticleSystem system;
    ParticleBuffer particles;
    std::vector<float> sizes;
    std::vector<float> frames;
    std::vector<ColorRGBA32> colors;

    Fixture() : sizes(kParticles, 1.0f), frames(kParticles, 0.0f), colors(kParticles, ColorRGBA32(255, 255, 255, 255))
    {
        // The fill loop indexes the arrays directly, so they need their full length first.
        particles.Resize(kParticles);
        // The rotation cases add into rotationalSpeed, which has to be switched on before its data
        // pointer is taken.
        particles.EnableRotationalSpeed();
        // A fixed seed gives the same particles in every run of the program.
        uint32_t state = 12345u;
        // The state wraps modulo 2^32. Dropping its low 8 bits leaves 24, which a float holds
        // exactly, so the division by 2^24 gives at most 16777215 / 16777216 and never reaches 1.
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return static_cast<float>(state >> 8) / 16777216.0f;
        };
        for (size_t i = 0; i < kParticles; ++i)
        {
            particles.position[i] = Vector3f::zero;
            particles.velocity[i] = Vector3f(next() * 4.0f - 2.0f, next() * 4.0f, next() * 4.0f - 2.0f);
            particles.animatedVelocity[i] = Vector3f::zero;
            // Start lifetimes lie between 1 and 5, so the division in PlainAge never meets a zero.
            particles.startLifetime[i] = 1.0f + next() * 4.0f;
            // The time left is a random fraction of the start value, which spreads the ages over
            // the whole range: a start of 4 and a draw of 0.25 leave 1, an age of 0.75. Both sides
            // of the curve key at 0.3 are therefore exercised.
            particles.lifetime[i] = particles.startLifetime[i] * next();
            // The generator's state after this particle's five draws becomes its seed, so no two
            // particles share one.
            particles.randomSeed[i] = state;
            particles.size[i] = 1.0f;
            particles.rotation[i] = 0.0f;
            particles.color[i] = ColorRGBA32(255, 255, 255, 255);
        }
    }
};

// Built on the first call. The cases call it before Run, which keeps the fill out of the measured
// time.
Fixture& Data()
{
    static Fixture fixture;
    return fixture;
}

// A fitted three-key curve (two pieces); with low, mode 2 between it and a line.
void FitCurve(ParticleCurve& c, bool random)
{
    Keyframe keys[3] = {Keyframe(0.0f, 0.0f), Keyframe(0.3f, 2.0f), Keyframe(1.0f, 0.5f)};
    keys[0].outSlope = 4.0f;
    keys[2].inSlope = -1.0f;
    c.maxCurve.Assign(keys, keys + 3);
    Keyframe low[2] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, -1.0f)};
    // Without random the low curve gets the same keys as the high one, so both fits below have
    // valid input even though the plain loops then read fittedMax alone.
    c.minCurve.Assign(random ? low : keys, random ? low + 2 : keys + 3);
    c.scale = 1.5f;
    c.mode = random ? kParticleCurveRandomBetweenCurves : kParticleCurveCurve;
    // Fit takes the keys and the scale as they are now, so both must be set before it. The scale
    // goes into the fit, and the plain loops do not multiply by it again.
    TwoPieceCubic::Fit(c.fittedMax, c.maxCurve, c.scale);
    TwoPieceCubic::Fit(c.fittedMin, c.minCurve, c.scale);
    // Fit is handed only the cubic, not the curve that owns this flag, so the flag is set by hand
    // once both cubics are ready. Changing keys or scale later would need a new fit.
    c.fitted = 1;
}

// Local copy of a fitted piece pair for the plain loops.
struct PlainCubic
{
    // Coefficients run from the cubic term down to the constant. c0 is in powers of x, c1 in
    // powers of x - split.
    float c0[4], c1[4], split;
    explicit PlainCubic(const TwoPieceCubic& t)
    {
        for (int k = 0; k < 4; ++k)
        {
            c0[k] = t.coeff[0][k];
            c1[k] = t.coeff[1][k];
        }
        split = t.split;
    }
    // Computes both pieces and then selects one, which leaves no branch around the arithmetic and
    // suits vectorising. At x equal to split the first piece is used. The second is the same
    // Horner scheme written inside out: coefficients 1, 2, 3, 4 at u = 2 give 4 + 2 * (3 + 2 * (2
    // + 2 * 1)) = 26.
    float operator()(float x) const
    {
        const float u = x - split;
        const float p0 = ((c0[0] * x + c0[1]) * x + c0[2]) * x + c0[3];
        const float p1 = c1[3] + u * (c1[2] + u * (c1[1] + u * c1[0]));
        return x <= split ? p0 : p1;
    }
};

// Age as a fraction of the lifetime, clamped to 0..1: start 4 with 1 left gives 0.75. The
// comparisons are ordered so that a NaN, as from 0 / 0, fails the first one and yields 0.
inline float PlainAge(float start, float life)
{
    const float t = (start - life) / start;
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

// One test covers three components, because a NaN or infinity in any of them makes the sum
// non-finite, and opposite infinities add up to NaN. Finite components so large that their sum
// overflows are zeroed too.
inline Vector3f PlainFinite(const Vector3f& v)
{
    return std::isfinite(v.x + v.y + v.z) ? v : Vector3f::zero;
}

// The salt shifts the seed, with unsigned wrap, so that modules can draw different sequences for
// one particle. x and y are drawn in their own statements because the order in which constructor
// arguments are evaluated is unspecified; only the third draw may stay in the argument list.
inline Vector3f PlainRandom3(uint32_t seed, uint32_t salt)
{
    ParticleRandomSequence s = ParticleRandomSequence::FromSeed(seed + salt);
    const float x = s.NextFloat();
    const float y = s.NextFloat();
    return Vector3f(x, y, s.NextFloat());
}

// The particle count as the plain loops see it: a runtime value, as the modules get it, so
// that neither side is compiled for a known trip count.
size_t Count(const Fixture& f)
{
    size_t n = f.particles.Count();
    benchmark::DoNotOptimize(n);
    return n;
}

// Everything a case does before calling this is untimed. The library may call a case several times
// with different iteration counts, so that setup has to be repeatable. ClobberMemory makes the
// compiler treat the arrays as read after each pass, so the stores cannot be dropped or merged
// across iterations.
template<class Body>
void Run(benchmark::State& state, Body body)
{
    for (auto _ : state)
    {
        body();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}

// ---- velocity over lifetime ----
void BM_VelocityConstant(benchmark::State& state)
{
    Fixture& f = Data();
    VelocityOverLifetimeModule& m = *f.system.velocityOverLifetime;
    // BM_VelocityFitted leaves fitted random curves in this same object and may have run before,
    // so the defaults are restored before the constants go in.
    m = VelocityOverLifetimeModule();
    m.x.scale = 0.1f, m.y.scale = 0.2f, m.z.scale = -0.1f;
    Run(state, [&] { VelocityOverLifetimeModule::Update(m, *f.system.settings, *f.system.runtime, f.particles, 0, kParticles); });
}

void BM_PlainVelocityConstant(benchmark::State& state)
{
    Fixture& f = Data();
    // The finite test runs once here, outside the loop, since the vector is the same for every
    // particle.
    const Vector3f v = PlainFinite(Vector3f(0.1f, 0.2f, -0.1f));
    Vector3f* __restrict a = f.particles.animatedVelocity.data();
    const size_t n = Count(f);
    Run(state, [&] {
        for (size_t i = 0; i < n; ++i)
            a[i] += v;
    });
}

void BM_VelocityFitted(benchmark::State& state)
{
    Fixture& f = Data();
    VelocityOverLifetimeModule& m = *f.system.velocityOverLifetime;
    // Random mode on all three axes makes the pass draw three numbers per particle, which
    // PlainRandom3 matches.
    FitCurve(m.x, true), FitCurve(m.y, true), FitCurve(m.z, true);
    Run(state, [&] { VelocityOverLifetimeModule::Update(m, *f.system.settings, *f.system.runtime, f.particles, 0, kParticles); });
}

void BM_PlainVelocityFitted(benchmark::State& state)
{
    Fixture& f = Data();
    VelocityOverLifetimeModule& m = *f.system.velocityOverLifetime;
    // Fitted again here so that this case does not depend on the module case having run first; the
    // copies below must come after it.
    FitCurve(m.x, true), FitCurve(m.y, true), FitCurve(m.z, true);
    const PlainCubic hx(m.x.fittedMax), lx(m.x.fittedMin), hy(m.y.fittedMax), ly(m.y.fittedMin), hz(m.z.fittedMax), lz(m.z.fittedMin);
    const float* start = f.particles.startLifetime.data();
    const float* life = f.particles.lifetime.data();
    const uint32_t* seed = f.particles.randomSeed.data();
    Vector3f* __restrict a = f.particles.animatedVelocity.data();
    const size_t n = Count(f);
    Run(state, [&] {
        for (size_t i = 0; i < n; ++i)
        {
            const float t = PlainAge(start[i], life[i]);
            const Vector3f r = PlainRandom3(seed[i], kParticleSaltVelocityOverLifetime);
            // Each axis blends with its own draw: with r = 0.25, a high value of 2 and a low value
            // of 1 give 2 * 0.25 + 1 * 0.75 = 1.25.
            const Vector3f v(hx(t) * r.x + lx(t) * (1.0f - r.x), hy(t) * r.y + ly(t) * (1.0f - r.y), hz(t) * r.z + lz(t) * (1.0f - r.z));
            a[i] += PlainFinite(v);
        }
    });
}

// ---- force over lifetime ----
void BM_ForceConstant(benchmark::State& state)
{
    Fixture& f = Data();
    ForceOverLifetimeModule& m = *f.system.forceOverLifetime;
    // Constant curves again: the fitted case leaves the module's curves fitted.
    m = ForceOverLifetimeModule();
    m.x.scale = 0.1f, m.y.scale = -9.8f, m.z.scale = 0.0f;
    // A time step of zero leaves the velocities as they are however many iterations run, while the
    // pass still goes over every particle.
    Run(state, [&] { ForceOverLifetimeModule::Update(m, *f.system.settings, *f.system.runtime, f.particles, 0, kParticles, 0.0f); });
}

void BM_PlainForceConstant(benchmark::State& state)
{
    Fixture& f = Data();
    const Vector3f force = PlainFinite(Vector3f(0.1f, -9.8f, 0.0f));
    float dt = 0.0f;
    // Hides the zero from the compiler, which could otherwise simplify the product in the loop.
    benchmark::DoNotOptimize(dt);
    Vector3f* __restrict v = f.particles.velocity.data();
    const size_t n = Count(f);
    Run(state, [&] {
        for (size_t i = 0; i < n; ++i)
            v[i] += force * dt;
    });
}

void BM_ForceFitted(benchmark::State& state)
{
    Fixture& f = Data();
    ForceOverLifetimeModule& m = *f.system.forceOverLifetime;
    // Single-curve mode, so neither side of this pair needs a random number.
    FitCurve(m.x, false), FitCurve(m.y, false), FitCurve(m.z, false);
    Run(state, [&] { ForceOverLifetimeModule::Update(m, *f.system.settings, *f.system.runtime, f.particles, 0, kParticles, 0.0f); });
}

void BM_PlainForceFitted(benchmark::State& state)
{
    Fixture& f = Data();
    ForceOverLifetimeModule& m = *f.system.forceOverLifetime;
    FitCurve(m.x, false), FitCurve(m.y, false), FitCurve(m.z, false);
    const PlainCubic hx(m.x.fittedMax), hy(m.y.fittedMax), hz(m.z.fittedMax);
    const float* start = f.particles.startLifetime.data();
    const float* life = f.particles.lifetime.data();
    float dt = 0.0f;
    benchmark::DoNotOptimize(dt);
    Vector3f* __restrict v = f.particles.velocity.data();
    const size_t n = Count(f);
    Run(state, [&] {
        for (size_t i = 0; i < n; ++i)
        {
            const float t = PlainAge(start[i], life[i]);
            v[i] += PlainFinite(Vector3f(hx(t), hy(t), hz(t))) * dt;
        }
    });
}

// ---- limit velocity (magnitude, constant limit, dampen 0 so the arrays stay the same) ----
void BM_LimitConstant(benchmark::State& state)
{
    Fixture& f = Data();
    LimitVelocityModule& m = *f.system.limitVelocity;
    m.magnitude.scale = 2.0f;
    // With dampen 0 a speed of 3 over the limit of 2 becomes 1 * 3 + 0 * 2 = 3, so the limiting
    // branch is taken without changing the speed.
    m.dampen = 0.0f;
    Run(state, [&] { LimitVelocityModule::Update(m, *f.system.settings, *f.system.runtime, f.particles, 0, kParticles); });
}

void BM_PlainLimitConstant(benchmark::State& state)
{
    Fixture& f = Data();
    const float limit = 2.0f, dampen = 0.0f;
    Vector3f* __restrict v = f.particles.velocity.data();
    const Vector3f* __restrict a = f.particles.animatedVelocity.data();
    const float* start = f.particles.startLifetime.data();
    const float* life = f.particles.lifetime.data();
    const size_t n = Count(f);
    Run(state, [&] {
        for (size_t i = 0; i < n; ++i)
        {
            const Vector3f total = v[i] + a[i];
            float speed = Magnitude(total);
            // The threshold avoids dividing by a speed of zero or nearly zero; such particles get
            // no direction.
            const Vector3f direction = speed > 1e-5f ? total / speed : Vector3f::zero;
            // A constant limit does not use the age. Passing it to DoNotOptimize keeps its cost in
            // the loop.
            benchmark::DoNotOptimize(PlainAge(start[i], life[i]));
            if (limit < speed)
                speed = (1.0f - dampen) * speed + dampen * limit;
            // The limit applies to the total velocity, so the animated part is taken off again
            // before storing.
            v[i] = direction * speed - a[i];
        }
    });
}

// ---- size over lifetime (render sizes) ----
void BM_SizeConstant(benchmark::State& state)
{
    Fixture& f = Data();
    SizeOverLifetimeModule& m = *f.system.sizeOverLifetime;
    // Replaces the fitted curve that either fitted size case leaves behind with a default one.
    m.curve = ParticleCurve();
    Run(state, [&] { SizeOverLifetimeModule::Apply(m, f.particles, f.sizes.data(), 0, kParticles); });
}

void BM_PlainSizeConstant(benchmark::State& state)
{
    Fixture& f = Data();
    float v = 1.0f;
    // If the compiler could see that v is 1, it could remove both the test and the multiplication.
    benchmark::DoNotOptimize(v);
    float* __restrict s = f.sizes.data();
    const size_t n = Count(f);
    Run(state, [&] {
        for (size_t i = 0; i < n; ++i)
            s[i] *= v > 0.0f && v < __builtin_huge_valf() ? v : 0.0f;
    });
}

void BM_SizeFitted(benchmark::State& state)
{
    Fixture& f = Data();
    SizeOverLifetimeModule& m = *f.system.sizeOverLifetime;
    FitCurve(m.curve, false);
    Run(state, [&] { SizeOverLifetimeModule::Apply(m, f.particles, f.sizes.data(), 0, kParticles); });
}

void BM_PlainSizeFitted(benchmark::State& state)
{
    Fixture& f = Data();
    SizeOverLifetimeModule& m = *f.system.sizeOverLifetime;
    FitCurve(m.curve, false);
    const PlainCubic h(m.curve.fittedMax);
    const float* start = f.particles.startLifetime.data();
    const float* life = f.particles.lifetime.data();
    float* __restrict s = f.sizes.data();
    const size_t n = Count(f);
    Run(state, [&] {
        for (size_t i = 0; i < n; ++i)
        {
            const float v = h(PlainAge(start[i], life[i]));
            // Only positive finite factors pass; zero, negative, infinite and NaN values all
            // become 0.
            s[i] *= v > 0.0f && v < __builtin_huge_valf() ? v : 0.0f;
        }
    });
}

// ---- rotation over lifetime ----
void BM_RotationFitted(benchmark::State& state)
{
    Fixture& f = Data();
    RotationOverLifetimeModule& m = *f.system.rotationOverLifetime;
    FitCurve(m.curve, false);
    Run(state, [&] { RotationOverLifetimeModule::Update(m, *f.system.settings, *f.system.runtime, f.particles, 0, kParticles); });
}

void BM_PlainRotationFitted(benchmark::State& state)
{
    Fixture& f = Data();
    RotationOverLifetimeModule& m = *f.system.rotationOverLifetime;
    FitCurve(m.curve, false);
    const PlainCubic h(m.curve.fittedMax);
    const float* start = f.particles.startLifetime.data();
    const float* life = f.particles.lifetime.data();
    float* __restrict w = f.particles.rotationalSpeed.data();
    const size_t n = Count(f);
    Run(state, [&] {
        for (size_t i = 0; i < n; ++i)
        {
            const float v = h(PlainAge(start[i], life[i]));
            // Unlike a size, a rotational speed may be negative, so only non-finite values are
            // replaced by 0.
            w[i] += std::isfinite(v) ? v : 0.0f;
        }
    });
}

// ---- colour over lifetime (one baked gradient) ----
Gradient TwoKeyGradient()
{
    // Red to blue, opaque at both ends. Colour and alpha share the key entries but have their own
    // time arrays and counts, so both sets are filled in.
    Gradient g{};
    g.key[0].r = 255, g.key[0].g = 0, g.key[0].b = 0, g.key[0].a = 255;
    g.key[1].r = 0, g.key[1].g = 0, g.key[1].b = 255, g.key[1].a = 255;
    g.ctime[0] = g.atime[0] = 0;
    g.ctime[1] = g.atime[1] = 65535;
    g.m_NumColorKeys = g.m_NumAlphaKeys = 2;
    return g;
}

void BM_ColorGradient(benchmark::State& state)
{
    Fixture& f = Data();
    ColorOverLifetimeModule& m = *f.system.colorOverLifetime;
    m.gradient.maxGradient = TwoKeyGradient();
    m.gradient.mode = kParticleGradientGradient;
    Run(state, [&] { ColorOverLifetimeModule::Apply(m, f.particles, f.colors.data(), 0, kParticles); });
}

void BM_PlainColorGradient(benchmark::State& state)
{
    Fixture& f = Data();
    ParticleGradient g;
    g.maxGradient = TwoKeyGradient();
    g.mode = kParticleGradientGradient;
    const float* start = f.particles.startLifetime.data();
    const float* life = f.particles.lifetime.data();
    ColorRGBA32* __restrict c = f.colors.data();
    const size_t n = Count(f);
    Run(state, [&] {
        // Baking is inside the timed body, so each pass pays for its tables once, spread over all
        // the particles.
        ParticleGradientTables tables;
        ParticleGradient::Bake(g, tables);
        for (size_t i = 0; i < n; ++i)
            c[i] = ModulateParticleColor(c[i], EvaluateBakedGradient(tables.max, PlainAge(start[i], life[i])));
    });
}

// ---- texture sheet (whole sheet, default fitted line) ----
void BM_TextureSheet(benchmark::State& state)
{
    Fixture& f = Data();
    TextureSheetModule& m = *f.system.textureSheet;
    m.cycles = 2.0f;
    Run(state, [&] { TextureSheetModule::Apply(m, f.particles, f.frames.data(), 0, kParticles); });
}

void BM_PlainTextureSheet(benchmark::State& state)
{
    Fixture& f = Data();
    // A fresh module supplies the default curve with its fitted cubics; the module case leaves its
    // own frameOverTime at the default as well.
    TextureSheetModule m;
    const PlainCubic h(m.frameOverTime.fittedMax), l(m.frameOverTime.fittedMin);
    const float cycles = 2.0f;
    const float* start = f.particles.startLifetime.data();
    const float* life = f.particles.lifetime.data();
    const uint32_t* seed = f.particles.randomSeed.data();
    float* __restrict out = f.frames.data();
    const size_t n = Count(f);
    Run(state, [&] {
        for (size_t i = 0; i < n; ++i)
        {
            const float t = PlainAge(start[i], life[i]);
            ParticleRandomSequence s = ParticleRandomSequence::FromSeed(seed[i] + kParticleSaltTextureSheetFrame);
            const float r = s.NextFloat();
            const float v = cycles * (r * h(t) + (1.0f - r) * l(t));
            // Keeps the position within the current cycle: v = 1.75 gives 0.75, and v = -0.25
            // gives 0.75 as well.
            const float phase = v - std::floor(v);
            // The negated test sends NaN to 0. A tiny negative v can round to a phase of exactly
            // 1, so that case becomes the largest float below 1 and the result stays under 1.
            out[i] = !(phase >= 0.0f) ? 0.0f : (phase < 1.0f ? phase : 0.99999994f);
        }
    });
}

// Registers the two cases of a pair next to each other and in the same unit.
#define PAIR(a, b)                                        \
    BENCHMARK(a)->Unit(benchmark::kMicrosecond);          \
    BENCHMARK(b)->Unit(benchmark::kMicrosecond);
#define ROUND()                                           \
    PAIR(BM_VelocityConstant, BM_PlainVelocityConstant)   \
    PAIR(BM_VelocityFitted, BM_PlainVelocityFitted)       \
    PAIR(BM_ForceConstant, BM_PlainForceConstant)         \
    PAIR(BM_ForceFitted, BM_PlainForceFitted)             \
    PAIR(BM_LimitConstant, BM_PlainLimitConstant)         \
    PAIR(BM_SizeConstant, BM_PlainSizeConstant)           \
    PAIR(BM_SizeFitted, BM_PlainSizeFitted)               \
    PAIR(BM_RotationFitted, BM_PlainRotationFitted)       \
    PAIR(BM_ColorGradient, BM_PlainColorGradient)         \
    PAIR(BM_TextureSheet, BM_PlainTextureSheet)
ROUND()
}

// Defined outside the namespace because main's file declares it at global scope.
void ReportParticleModulePairs()
{
    using namespace ModuleBench;
    const struct
    {
        const char* what;
        void (*module)(benchmark::State&);
        void (*plain)(benchmark::State&);
    } pairs[] = {
        {"velocity over lifetime, constant", &BM_VelocityConstant, &BM_PlainVelocityConstant},
        {"velocity over lifetime, fitted two-piece", &BM_VelocityFitted, &BM_PlainVelocityFitted},
        {"force over lifetime, constant", &BM_ForceConstant, &BM_PlainForceConstant},
        {"force over lifetime, fitted single-piece", &BM_ForceFitted, &BM_PlainForceFitted},
        {"limit velocity, constant magnitude", &BM_LimitConstant, &BM_PlainLimitConstant},
        {"size over lifetime, constant", &BM_SizeConstant, &BM_PlainSizeConstant},
        {"size over lifetime, fitted", &BM_SizeFitted, &BM_PlainSizeFitted},
        {"rotation over lifetime, fitted", &BM_RotationFitted, &BM_PlainRotationFitted},
        {"colour over lifetime, baked gradient", &BM_ColorGradient, &BM_PlainColorGradient},
        {"texture sheet, whole sheet, fitted line", &BM_TextureSheet, &BM_PlainTextureSheet},
    };
    // The joined title is a temporary that lives until the CompareCases call ends, so its pointer
    // is good only during the call.
    for (const auto& pair : pairs)
        SideBySide::CompareCases((std::string(pair.what) + ", 100,000 particles").c_str(), {"module", pair.module},
                                 {"plain loop, same arithmetic", pair.plain}, SideBySide::Goal::kAtMost, 1.2, SideBySide::kCaseCPU, "us CPU", 1e3);
}
