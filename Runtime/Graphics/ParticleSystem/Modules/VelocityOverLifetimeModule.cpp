/*
 * Adds a curve-driven velocity to each particle's animated velocity and bounds the travel it can
 * cause. Update works in the simulation space, while GetBounds uses the curves' integrals.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityOverLifetimeModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ModuleCurveLocal.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"

VelocityOverLifetimeModule::VelocityOverLifetimeModule()
{
    // A default curve is a constant with scale 1, which would push particles along each axis.
    x.scale = y.scale = z.scale = 0.0f;
}

void VelocityOverLifetimeModule::Update(VelocityOverLifetimeModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                        ParticleBuffer& particles, size_t first, size_t end)
{
    Matrix4x4f moduleToSystem;
    const bool rotate = GetSpaceTransform(moduleToSystem, !settings.localSpace, module.inWorldSpace != 0, runtime.emitterMatrix);
    Vector3f* __restrict animated = particles.animatedVelocity.data();
    ForEachAxisValue(module.x, module.y, module.z, kParticleSaltVelocityOverLifetime, particles, first, end, rotate, moduleToSystem,
                     [animated](size_t i, const Vector3f& v) { animated[i] += v; });
}

void VelocityOverLifetimeModule::GetBounds(const VelocityOverLifetimeModule& module, MinMaxAABB& box, const Matrix4x4f& emitterMatrix, float largestLifetime)
{
    // Travel is lifetime times the integral over normalized age: a constant 2 over 3 seconds gives
    // a range of 0 to 6.
    float mn[3], mx[3];
    module.x.GetIntegralRange(mn[0], mx[0]);
    module.y.GetIntegralRange(mn[1], mx[1]);
    module.z.GetIntegralRange(mn[2], mx[2]);
    AxisRangesToBox(box, mn, mx, largestLifetime, module.inWorldSpace != 0, emitterMatrix);
}
