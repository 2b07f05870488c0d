/*
 * Adds acceleration from three curves to particle velocities, and estimates how far that can move
 * a particle. Update has two routes: the shared axis helper, with random numbers tied to the
 * particles, or a loop that draws fresh ones from the module's generator and so changes the
 * module's state.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ForceOverLifetimeModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleCurveLocal.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

ForceOverLifetimeModule::ForceOverLifetimeModule()
{
    x.scale = y.scale = z.scale = 0.0f;
}

void ForceOverLifetimeModule::Update(ForceOverLifetimeModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                     ParticleBuffer& particles, size_t first, size_t end, float dt)
{
    Matrix4x4f moduleToSystem;
    const bool rotate = GetSpaceTransform(moduleToSystem, !settings.localSpace, module.inWorldSpace != 0, runtime.emitterMatrix);
    Vector3f* __restrict velocity = particles.velocity.data();
    if (!module.randomize)
    {
        ForEachAxisValue(module.x, module.y, module.z, kParticleSaltForceOverLifetime, particles, first, end, rotate, moduleToSystem,
                         [velocity, dt](size_t i, const Vector3f& f) { velocity[i] += f * dt; });
        return;
    }
    ParticleRandomSequence& random = module.random;
    for (size_t i = first; i < end; ++i)
    {
        const float t = ParticleNormalizedAge(particles, i);
        // Drawn in separate statements because the order in which constructor arguments are
        // evaluated is not fixed; this way x, y and z get the same draws with each compiler.
        const float rx = random.NextFloat();
        const float ry = random.NextFloat();
        const float rz = random.NextFloat();
        Vector3f f(module.x.Evaluate(t, rx), module.y.Evaluate(t, ry), module.z.Evaluate(t, rz));
        if (rotate)
            f = moduleToSystem.MultiplyVector3(f);
        // Velocity accumulates over steps, so one infinite or NaN force would stay in it for good;
        // such values are turned to zero first.
        velocity[i] += FiniteOrZero(f) * dt;
    }
}

void ForceOverLifetimeModule::GetBounds(const ForceOverLifetimeModule& module, MinMaxAABB& box, const Matrix4x4f& emitterMatrix, float largestLifetime)
{
    float mn[3], mx[3];
    module.x.GetDoubleIntegralRange(mn[0], mx[0]);
    module.y.GetDoubleIntegralRange(mn[1], mx[1]);
    module.z.GetDoubleIntegralRange(mn[2], mx[2]);
    // The curves run over normalized age, so integrating twice brings in the lifetime squared: a
    // constant force of 2 has a double integral of 1, and a lifetime of 3 gives 1 * 9 = 9 units.
    AxisRangesToBox(box, mn, mx, largestLifetime * largestLifetime, module.inWorldSpace != 0, emitterMatrix);
}
