#pragma once
// Shared by the module tests: a buffer of particles at chosen ages and curves of each kind.
#include "Runtime/Graphics/ParticleSystem/ParticleBuffer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleRandom.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>
#include <cstddef>

namespace ParticleModuleTest
{
// n particles at rest with lifetime 1 (age 0), size 1, colour (200, 100, 50, 255) and distinct
// seeds.
inline ParticleBuffer MakeParticles(size_t n)
{
    ParticleBuffer b;
    b.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        b.position[i] = b.velocity[i] = b.animatedVelocity[i] = Vector3f::zero;
        b.rotation[i] = 0.0f;
        b.size[i] = 1.0f;
        b.color[i] = ColorRGBA32(200, 100, 50, 255);
        b.randomSeed[i] = static_cast<uint32_t>(i) * 2654435761u + 17u;
        b.lifetime[i] = b.startLifetime[i] = 1.0f;
    }
    return b;
}

// Normalized age t with a start lifetime of 2 seconds.
inline void SetAge(ParticleBuffer& b, size_t i, float t)
{
    b.startLifetime[i] = 2.0f;
    b.lifetime[i] = 2.0f * (1.0f - t);
}

// Mode 3 between lo and hi, not fitted (keyframe path).
inline void MakeConstants(ParticleCurve& c, float lo, float hi)
{
    ParticleCurve::SetConstantCurve(c.maxCurve, c.fittedMax, hi);
    ParticleCurve::SetConstantCurve(c.minCurve, c.fittedMin, lo);
    c.scale = 1.0f;
    c.mode = kParticleCurveRandomBetweenConstants;
    c.fitted = 0;
}

// A straight line from a at age 0 to b at age 1 in mode 1 (mode 2 with low from la to lb),
// fitted when fitted is set.
inline void MakeLine(ParticleCurve& c, float a, float b, bool fitted, int mode = kParticleCurveCurve, float la = 0.0f, float lb = 0.0f)
{
    Keyframe keys[2] = {Keyframe(0.0f, a), Keyframe(1.0f, b)};
    keys[0].outSlope = keys[0].inSlope = keys[1].inSlope = keys[1].outSlope = b - a;
    c.maxCurve.Assign(keys, keys + 2);
    Keyframe low[2] = {Keyframe(0.0f, la), Keyframe(1.0f, lb)};
    low[0].outSlope = low[0].inSlope = low[1].inSlope = low[1].outSlope = lb - la;
    c.minCurve.Assign(low, low + 2);
    c.scale = 1.0f;
    c.mode = static_cast<int16_t>(mode);
    TwoPieceCubic::Fit(c.fittedMax, c.maxCurve, 1.0f);
    TwoPieceCubic::Fit(c.fittedMin, c.minCurve, 1.0f);
    c.fitted = fitted ? 1 : 0;
}

// The particle's first, second and third numbers for a module's salt.
inline Vector3f Randoms(uint32_t seed, uint32_t salt)
{
    ParticleRandomSequence s = ParticleRandomSequence::FromSeed(seed + salt);
    const float x = s.NextFloat();
    const float y = s.NextFloat();
    return Vector3f(x, y, s.NextFloat());
}

// What a module's curve gives at age t for random number r: ParticleCurve::Evaluate, except
// that a fitted single curve (mode 1) is its fitted maximum alone.
inline float Expected(ParticleCurve& c, float t, float r)
{
    return c.mode == kParticleCurveCurve ? c.Evaluate(t, 1.0f) : c.Evaluate(t, r);
}

// One row of a table of curves.
struct CurveCase
{
    const char* name;
    void (*setup)(ParticleCurve& c);
};

// A quarter turn about y (x goes to -z) at (3, 4, 5).
inline Matrix4x4f QuarterTurnEmitter()
{
    Matrix4x4f m;
    m.SetTR(Vector3f(3, 4, 5), Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    return m;
}

inline bool Near(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}
}
