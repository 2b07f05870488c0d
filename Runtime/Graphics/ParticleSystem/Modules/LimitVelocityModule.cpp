/*
 * Slows particles whose speed exceeds a limit read from curves over their age, either by overall
 * speed or axis by axis. The limit applies to the sum of a particle's own and animated velocity,
 * but only its own is written, so the animated part is added before limiting and subtracted after.
 * Update takes no time step: each call removes the dampen share of the excess once.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/LimitVelocityModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleCurveLocal.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

#include <cmath>

namespace
{
// Written so that NaN fails the first test and becomes 0, which means no damping.
float ClampDampen(float d)
{
    return d > 0.0f ? (d < 1.0f ? d : 1.0f) : 0.0f;
}

// A negative limit is 0; NaN stays NaN, which compares false and so limits nothing.
float NotBelowZero(float v)
{
    return v < 0.0f ? 0.0f : v;
}

// One axis: the excess of |v| over limit damped, the sign kept.
float LimitAxis(float v, float limit, float dampen)
{
    // For v = -10, limit 4 and dampen 0.5 the size becomes 4 * 0.5 + 10 * 0.5 = 7, and the result
    // is -7.
    const float speed = std::fabs(v);
    if (!(limit < speed))
        return v;
    const float limited = limit * dampen + speed * (1.0f - dampen);
    return v < 0.0f ? -limited : limited;
}

// The curve path is a template argument, so the choice is made once per call and the random number
// is worked out only for the paths that use it.
template<ParticleCurvePath Path>
void LimitMagnitude(ParticleCurve& curve, float dampen, ParticleBuffer& particles, size_t first, size_t end)
{
    Vector3f* __restrict velocity = particles.velocity.data();
    const Vector3f* __restrict animated = particles.animatedVelocity.data();
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f total = velocity[i] + animated[i];
        float speed = Magnitude(total);
        const Vector3f direction = speed > 1e-5f ? total / speed : Vector3f::zero;
        const float t = ParticleNormalizedAge(particles, i);
        const float r = (Path == kParticlePathTwoPiece || Path == kParticlePathGeneral) ? ParticleModuleRandom(particles.randomSeed[i], kParticleSaltLimitVelocity) : 0.0f;
        const float limit = NotBelowZero(EvaluateCurveOnPath(curve, Path, t, r));
        if (limit < speed)
            speed = (1.0f - dampen) * speed + dampen * limit;
        // With own velocity 8 and animated 2 on one axis, limit 5 and dampen 0.2, the total of 10
        // drops to 9 and 7 is stored. A total too short to have a direction ends up as exactly
        // zero.
        velocity[i] = direction * speed - animated[i];
    }
}
}

void LimitVelocityModule::Update(LimitVelocityModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                 ParticleBuffer& particles, size_t first, size_t end)
{
    const float dampen = ClampDampen(module.dampen);
    if (!module.separateAxes)
    {
        switch (ChooseCurvePath(module.magnitude))
        {
        case kParticlePathConstant: LimitMagnitude<kParticlePathConstant>(module.magnitude, dampen, particles, first, end); return;
        case kParticlePathTwoPiece: LimitMagnitude<kParticlePathTwoPiece>(module.magnitude, dampen, particles, first, end); return;
        case kParticlePathSinglePiece: LimitMagnitude<kParticlePathSinglePiece>(module.magnitude, dampen, particles, first, end); return;
        default: LimitMagnitude<kParticlePathGeneral>(module.magnitude, dampen, particles, first, end); return;
        }
    }

    Matrix4x4f moduleToSystem, systemToModule;
    // Both directions are needed: the limits hold along the module's axes, so the velocity is
    // rotated into its space, limited there and rotated back before the animated part is
    // subtracted.
    const bool rotate = GetSpaceTransforms(moduleToSystem, systemToModule, !settings.localSpace, module.inWorldSpace != 0, runtime.emitterMatrix);
    Vector3f* __restrict velocity = particles.velocity.data();
    const Vector3f* __restrict animated = particles.animatedVelocity.data();
    for (size_t i = first; i < end; ++i)
    {
        Vector3f v = velocity[i] + animated[i];
        if (rotate)
            v = systemToModule.MultiplyVector3(v);
        const float t = ParticleNormalizedAge(particles, i);
        // Depends only on the particle's seed and the salt, so a particle keeps the same three
        // random numbers from step to step.
        const Vector3f r = ParticleModuleRandom3(particles.randomSeed[i], kParticleSaltLimitVelocity);
        v.x = LimitAxis(v.x, NotBelowZero(module.x.Evaluate(t, r.x)), dampen);
        v.y = LimitAxis(v.y, NotBelowZero(module.y.Evaluate(t, r.y)), dampen);
        v.z = LimitAxis(v.z, NotBelowZero(module.z.Evaluate(t, r.z)), dampen);
        if (rotate)
            v = moduleToSystem.MultiplyVector3(v);
        velocity[i] = v - animated[i];
    }
}
