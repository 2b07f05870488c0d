#include "Runtime/Graphics/ParticleSystem/Modules/StartValuesModule.h"

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/ParticleSystem/ParticleBuffer.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

#include <bit>
#include <cmath>

namespace
{
// Negative and NaN give 0.
float AtLeastZero(float v)
{
    return v > 0.0f ? v : 0.0f;
}
}

void StartValuesModule::InitParticles(StartValuesModule& module, ParticleRandomSequence& random, const ParticleSystemSettings& settings,
                                      ParticleBuffer& particles, const Matrix4x4f& emitterMatrix, size_t first, float systemTime)
{
    const float nt = settings.duration > 0.0f ? systemTime / settings.duration : 0.0f;
    const Vector3f position(emitterMatrix[12], emitterMatrix[13], emitterMatrix[14]);
    const Vector3f forward(emitterMatrix[8], emitterMatrix[9], emitterMatrix[10]);
    const size_t count = particles.Count();
    for (size_t i = first; i < count; ++i)
    {
        const uint32_t w = random.Next();
        const float r = ParticleRandomSequence::ToFloat(w);
        particles.color[i] = ParticleGradient::Evaluate(module.color, nt, ParticleRandomSequence::ToByte(w));
        const float life = AtLeastZero(module.lifetime.Evaluate(nt, r));
        particles.size[i] = AtLeastZero(module.size.Evaluate(nt, r));
        particles.rotation[i] = module.rotation.Evaluate(nt, r);
        particles.lifetime[i] = life;
        particles.startLifetime[i] = life;
        particles.position[i] = position;
        particles.velocity[i] = forward;
        particles.animatedVelocity[i] = Vector3f::zero;
        if (particles.hasRotationalSpeed)
            particles.rotationalSpeed[i] = 0.0f;
        particles.randomSeed[i] = random.Next();
        if (particles.hasAxis)
            particles.axisOfRotation[i] = kParticleDefaultAxis;
        for (int k = 0; k < particles.extraCount; ++k)
            particles.extra[k][i] = 0.0f;
    }
}

Vector3f StartValuesModule::GetGravity(const StartValuesModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime)
{
    const PhysicsManager* physics = GetPhysicsManagerPtr();
    if (physics == nullptr)
        return Vector3f::zero;
    Vector3f g = physics->GetGravity() * module.gravityModifier;
    if (settings.localSpace)
    {
        Matrix3x3f inverse(runtime.emitterMatrix);
        inverse.Invert();
        g = inverse.MultiplyVector3(g);
    }
    return g;
}

void StartValuesModule::Update(const StartValuesModule& module, const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                               ParticleBuffer& particles, size_t first, size_t end, float dt)
{
    const Vector3f d = GetGravity(module, settings, runtime) * dt;
    // Below (1e-4)^2 per step the velocities are left as they are; so is a step that is not a
    // number, which would otherwise spread to every particle.
    if (SqrMagnitude(d) >= std::bit_cast<float>(0x322BCC76u))
        for (size_t i = first; i < end; ++i)
            particles.velocity[i] += d;
    for (size_t i = first; i < end; ++i)
        particles.animatedVelocity[i] = Vector3f::zero;
    if (particles.hasRotationalSpeed)
        for (size_t i = first; i < end; ++i)
            particles.rotationalSpeed[i] = 0.0f;
}

// The system time's advance within a step: the step loop calls it before the birth values of
// the step's new particles are read at the new time.
void ParticleSystem::AdvanceTime(ParticleSystemRuntime& runtime, const ParticleSystemSettings& settings, float dt)
{
    // A bad delta would make the system time (and every curve read at it) not a number for good.
    if (!(dt >= 0.0f) || !std::isfinite(dt))
        dt = 0.0f;
    runtime.systemTime += dt;
    for (SubEmission& pending : runtime.pendingSubEmissions)
        pending.forwardTime += dt;
    if (settings.looping)
    {
        if (settings.duration < runtime.systemTime)
        {
            runtime.systemTime -= settings.duration;
            ++runtime.loopCount;
        }
    }
    else if (settings.duration < runtime.systemTime)
        runtime.systemTime = settings.duration;
}
