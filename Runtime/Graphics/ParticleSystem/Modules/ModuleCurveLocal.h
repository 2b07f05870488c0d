#pragma once
// Internal to the modules: how a module evaluates its ParticleCurves over many particles. The
// path is chosen once per call (never per particle), so constants and fitted cubics run without
// keyframe evaluation; and the per-particle parameters every module shares (normalized age,
// per-module random numbers).
#include "Runtime/Graphics/ParticleSystem/ParticleBuffer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleGradient.h"
#include "Runtime/Graphics/ParticleSystem/ParticleRandom.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

enum ParticleCurvePath : int
{
    kParticlePathConstant = 0,      // the scale
    kParticlePathTwoPiece = 1,      // fitted max * r + fitted min * (1 - r)
    kParticlePathSinglePiece = 2,   // fitted max
    kParticlePathGeneral = 3,       // keyframe curves times the scale
};

inline bool IsRandomCurveMode(int mode)
{
    return mode == kParticleCurveRandomBetweenCurves || mode == kParticleCurveRandomBetweenConstants;
}

// The path of one curve.
inline ParticleCurvePath ChooseCurvePath(const ParticleCurve& c)
{
    if (c.mode == kParticleCurveConstant)
        return kParticlePathConstant;
    if (!c.fitted)
        return kParticlePathGeneral;
    return IsRandomCurveMode(c.mode) ? kParticlePathTwoPiece : kParticlePathSinglePiece;
}

// One path for three axis curves: constant only when all three are constant, fitted only when
// all three are fitted (two-piece when all three are random modes).
inline ParticleCurvePath ChooseCurvePath3(const ParticleCurve& x, const ParticleCurve& y, const ParticleCurve& z)
{
    if (x.mode == kParticleCurveConstant && y.mode == kParticleCurveConstant && z.mode == kParticleCurveConstant)
        return kParticlePathConstant;
    if (!(x.fitted && y.fitted && z.fitted))
        return kParticlePathGeneral;
    if (IsRandomCurveMode(x.mode) && IsRandomCurveMode(y.mode) && IsRandomCurveMode(z.mode))
        return kParticlePathTwoPiece;
    return kParticlePathSinglePiece;
}

// The keyframe rule: max curve * scale, blended with min curve * scale by r in the random modes.
inline float EvaluateCurveGeneral(ParticleCurve& c, float t, float r)
{
    const float high = c.maxCurve.Evaluate(t) * c.scale;
    if (!IsRandomCurveMode(c.mode))
        return high;
    return high * r + c.minCurve.Evaluate(t) * c.scale * (1.0f - r);
}

// The curve's value on a path chosen by ChooseCurvePath / ChooseCurvePath3.
inline float EvaluateCurveOnPath(ParticleCurve& c, ParticleCurvePath path, float t, float r)
{
    switch (path)
    {
    case kParticlePathConstant: return c.scale;
    case kParticlePathTwoPiece: return c.fittedMax.Evaluate(t) * r + c.fittedMin.Evaluate(t) * (1.0f - r);
    case kParticlePathSinglePiece: return c.fittedMax.Evaluate(t);
    default: return EvaluateCurveGeneral(c, t, r);
    }
}

// A curve's fitted pieces copied out of it for a loop.
struct FittedPair
{
    TwoPieceCubic max, min;

    explicit FittedPair(const ParticleCurve& c) : max(c.fittedMax), min(c.fittedMin) {}
    float Blend(float t, float r) const { return max.Evaluate(t) * r + min.Evaluate(t) * (1.0f - r); }
};

// (start lifetime - lifetime) / start lifetime, held to [0, 1]; a zero or non-finite start
// lifetime (0 / 0) gives 0, so one bad particle cannot feed NaN into a curve.
inline float ParticleNormalizedAge(float start, float lifetime)
{
    const float t = (start - lifetime) / start;
    return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

inline float ParticleNormalizedAge(const ParticleBuffer& particles, size_t i)
{
    return ParticleNormalizedAge(particles.startLifetime[i], particles.lifetime[i]);
}

inline constexpr float kInfinity = __builtin_huge_valf();

// v when finite, otherwise 0: a curve holding NaN or infinity adds nothing.
inline float FiniteOrZero(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}

inline Vector3f FiniteOrZero(const Vector3f& v)
{
    return std::isfinite(v.x + v.y + v.z) ? v : Vector3f::zero;
}

// The first output of the particle's sequence for a module's salt.
inline float ParticleModuleRandom(uint32_t seed, uint32_t salt)
{
    ParticleRandomSequence s = ParticleRandomSequence::FromSeed(seed + salt);
    return ParticleRandomSequence::ToFloat(s.Next());
}

// The first, second and third outputs for x, y and z.
inline Vector3f ParticleModuleRandom3(uint32_t seed, uint32_t salt)
{
    ParticleRandomSequence s = ParticleRandomSequence::FromSeed(seed + salt);
    const float x = ParticleRandomSequence::ToFloat(s.Next());
    const float y = ParticleRandomSequence::ToFloat(s.Next());
    const float z = ParticleRandomSequence::ToFloat(s.Next());
    return Vector3f(x, y, z);
}

// The random byte of the first output (colour modules).
inline uint8_t ParticleModuleRandomByte(uint32_t seed, uint32_t salt)
{
    ParticleRandomSequence s = ParticleRandomSequence::FromSeed(seed + salt);
    return ParticleRandomSequence::ToByte(s.Next());
}

// The three axis curves of a velocity-type module for particles first..end-1, each value (in
// the module's space, rotated by the 3x3 part of moduleToSystem when rotate) handed to
// apply(i, v). Non-finite values arrive as zero.
template<ParticleCurvePath Path, bool Rotate, class Apply>
void ForEachAxisValueOnPath(ParticleCurve& cx, ParticleCurve& cy, ParticleCurve& cz, uint32_t salt, const ParticleBuffer& particles, size_t first,
                            size_t end, const Matrix4x4f& moduleToSystem, Apply& apply)
{
    // Local copies of the fitted pieces and the matrix: the writes through apply cannot alias
    // them, so they stay in registers across the loop.
    const FittedPair px(cx), py(cy), pz(cz);
    const Matrix4x4f m = moduleToSystem;
    const float* __restrict start = particles.startLifetime.data();
    const float* __restrict lifetime = particles.lifetime.data();
    for (size_t i = first; i < end; ++i)
    {
        const float t = ParticleNormalizedAge(start[i], lifetime[i]);
        Vector3f v;
        if (Path == kParticlePathGeneral)
        {
            const Vector3f r = ParticleModuleRandom3(particles.randomSeed[i], salt);
            v = Vector3f(EvaluateCurveGeneral(cx, t, r.x), EvaluateCurveGeneral(cy, t, r.y), EvaluateCurveGeneral(cz, t, r.z));
        }
        else if (Path == kParticlePathTwoPiece)
        {
            const Vector3f r = ParticleModuleRandom3(particles.randomSeed[i], salt);
            v = Vector3f(px.Blend(t, r.x), py.Blend(t, r.y), pz.Blend(t, r.z));
        }
        else
            v = Vector3f(px.max.Evaluate(t), py.max.Evaluate(t), pz.max.Evaluate(t));
        if (Rotate)
            v = m.MultiplyVector3(v);
        apply(i, FiniteOrZero(v));
    }
}

template<class Apply>
void ForEachAxisValue(ParticleCurve& cx, ParticleCurve& cy, ParticleCurve& cz, uint32_t salt, const ParticleBuffer& particles, size_t first, size_t end,
                      bool rotate, const Matrix4x4f& moduleToSystem, Apply apply)
{
    switch (ChooseCurvePath3(cx, cy, cz))
    {
    case kParticlePathConstant:
    {
        Vector3f v(cx.scale, cy.scale, cz.scale);
        if (rotate)
            v = moduleToSystem.MultiplyVector3(v);
        v = FiniteOrZero(v);
        for (size_t i = first; i < end; ++i)
            apply(i, v);
        return;
    }
    case kParticlePathTwoPiece:
        if (rotate)
            ForEachAxisValueOnPath<kParticlePathTwoPiece, true>(cx, cy, cz, salt, particles, first, end, moduleToSystem, apply);
        else
            ForEachAxisValueOnPath<kParticlePathTwoPiece, false>(cx, cy, cz, salt, particles, first, end, moduleToSystem, apply);
        return;
    case kParticlePathSinglePiece:
        if (rotate)
            ForEachAxisValueOnPath<kParticlePathSinglePiece, true>(cx, cy, cz, salt, particles, first, end, moduleToSystem, apply);
        else
            ForEachAxisValueOnPath<kParticlePathSinglePiece, false>(cx, cy, cz, salt, particles, first, end, moduleToSystem, apply);
        return;
    default:
        ForEachAxisValueOnPath<kParticlePathGeneral, true>(cx, cy, cz, salt, particles, first, end, rotate ? moduleToSystem : Matrix4x4f::identity, apply);
        return;
    }
}

// The box from per-axis ranges times factor (L for a velocity, L * L for a force); a module in
// world space carries it through the inverse emitter matrix without its translation. A
// negative or non-finite factor counts as 0.
inline void AxisRangesToBox(MinMaxAABB& box, const float mn[3], const float mx[3], float factor, bool inWorldSpace, const Matrix4x4f& emitterMatrix)
{
    const float f = std::isfinite(factor) && factor > 0.0f ? factor : 0.0f;
    box = MinMaxAABB(Vector3f(mn[0] * f, mn[1] * f, mn[2] * f), Vector3f(mx[0] * f, mx[1] * f, mx[2] * f));
    if (!inWorldSpace)
        return;
    Matrix4x4f inverse;
    InvertMatrix4x4Affine(emitterMatrix.GetPtr(), inverse.GetPtr());
    inverse[12] = inverse[13] = inverse[14] = 0.0f;
    AABB carried;
    TransformAABB(AABB(box), inverse, carried);
    box = MinMaxAABB(carried);
}

// clamp(|velocity + animated velocity| * scale + offset, 0, 1); NaN gives 0.
inline float ParticleSpeedParameter(const ParticleBuffer& particles, size_t i, float scale, float offset)
{
    const float s = Magnitude(particles.velocity[i] + particles.animatedVelocity[i]) * scale + offset;
    return s > 0.0f ? (s < 1.0f ? s : 1.0f) : 0.0f;
}

// One curve over particles first..end-1 at parameter(i) (age or speed), each value handed to
// apply(i, v); the random number r is the first output of the particle's sequence for salt.
template<ParticleCurvePath Path, class Parameter, class Apply>
void ForEachCurveValueOnPath(ParticleCurve& c, uint32_t salt, const ParticleBuffer& particles, size_t first, size_t end, Parameter& parameter, Apply& apply)
{
    const FittedPair pieces(c);
    for (size_t i = first; i < end; ++i)
    {
        const float p = parameter(i);
        if (Path == kParticlePathGeneral)
            apply(i, EvaluateCurveGeneral(c, p, ParticleModuleRandom(particles.randomSeed[i], salt)));
        else if (Path == kParticlePathTwoPiece)
            apply(i, pieces.Blend(p, ParticleModuleRandom(particles.randomSeed[i], salt)));
        else
            apply(i, pieces.max.Evaluate(p));
    }
}

template<class Parameter, class Apply>
void ForEachCurveValue(ParticleCurve& c, uint32_t salt, const ParticleBuffer& particles, size_t first, size_t end, Parameter parameter, Apply apply)
{
    switch (ChooseCurvePath(c))
    {
    case kParticlePathConstant:
    {
        // A local: the output array could alias the curve's scale, which would be reloaded.
        const float v = c.scale;
        for (size_t i = first; i < end; ++i)
            apply(i, v);
        return;
    }
    case kParticlePathTwoPiece: ForEachCurveValueOnPath<kParticlePathTwoPiece>(c, salt, particles, first, end, parameter, apply); return;
    case kParticlePathSinglePiece: ForEachCurveValueOnPath<kParticlePathSinglePiece>(c, salt, particles, first, end, parameter, apply); return;
    default: ForEachCurveValueOnPath<kParticlePathGeneral>(c, salt, particles, first, end, parameter, apply); return;
    }
}

// colors[i] modulated by the gradient at parameter(i) for first..end-1. Gradients are baked once
// per call; the random byte (modes 2 and 3) is the first output's for salt.
template<class Parameter>
void ModulateByGradient(const ParticleGradient& gradient, uint32_t salt, const ParticleBuffer& particles, ColorRGBA32* colors, size_t first, size_t end,
                        Parameter parameter)
{
    ColorRGBA32* __restrict out = colors;
    if (gradient.mode == kParticleGradientGradient || gradient.mode == kParticleGradientRandomBetweenGradients)
    {
        ParticleGradientTables tables;
        ParticleGradient::Bake(gradient, tables);
        if (gradient.mode == kParticleGradientGradient)
        {
            for (size_t i = first; i < end; ++i)
                out[i] = ModulateParticleColor(out[i], EvaluateBakedGradient(tables.max, parameter(i)));
            return;
        }
        for (size_t i = first; i < end; ++i)
        {
            const uint8_t r = ParticleModuleRandomByte(particles.randomSeed[i], salt);
            out[i] = ModulateParticleColor(out[i], EvaluateBakedGradientPair(tables, parameter(i), r));
        }
        return;
    }
    if (gradient.mode == kParticleGradientColor)
    {
        const ColorRGBA32 m = gradient.maxColor;
        for (size_t i = first; i < end; ++i)
            out[i] = ModulateParticleColor(out[i], m);
        return;
    }
    for (size_t i = first; i < end; ++i)
    {
        const uint8_t r = ParticleModuleRandomByte(particles.randomSeed[i], salt);
        out[i] = ModulateParticleColor(out[i], ParticleGradient::Evaluate(gradient, parameter(i), r));
    }
}
