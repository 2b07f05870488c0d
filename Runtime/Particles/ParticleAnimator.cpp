#include "Runtime/Particles/ParticleAnimator.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The destruction is due at once, before any other delayed call of the frame.
constexpr float kAutodestructDelay = -100.0f;
}

ColorRGBA32 BlendParticleColor(const ColorRGBA32& a, const ColorRGBA32& b, int w)
{
    auto channel = [w](unsigned char x, unsigned char y) { return static_cast<unsigned char>(x + (((y - x) * w) >> 8)); };
    return ColorRGBA32(channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), channel(a.a, b.a));
}

ParticleAnimator::ParticleAnimator(MemLabelId label, ObjectCreationMode mode) : Component(label, mode)
{
    for (ColorRGBA32& c : m_ColorAnimation)
        c = ColorRGBA32(255, 255, 255, 255);
}

void ParticleAnimator::RegisterClass()
{
    Object::RegisterClassInfo(kClassID, ClassID(Component), "ParticleAnimator", sizeof(ParticleAnimator), &ProduceObject<ParticleAnimator>, false);
}

bool ParticleAnimator::ShouldAutodestruct(const PrivateParticleInfo& info) const
{
    return m_Autodestruct != kAutodestructOff && IsWorldRunning() &&
           (m_Autodestruct == kAutodestructSeen || (info.hasEmitted && !info.emitting));
}

void ParticleAnimator::Update(ParticleArray& particles, PrivateParticleInfo& info, float dt)
{
    if (particles.empty())
    {
        m_EmptyTime = 0.0f;
        GameObject* gameObject = GetGameObjectPtr();
        if (gameObject != nullptr && ShouldAutodestruct(info) && GetDelayedCallManagerPtr() != nullptr)
            DestroyObjectDelayed(gameObject, kAutodestructDelay);
        return;
    }
    if (m_Autodestruct == kAutodestructArmed)
        m_Autodestruct = kAutodestructSeen;
    if (m_StopSimulation)
        return;
    const float inf = std::numeric_limits<float>::infinity();
    info.boundsMin = Vector3f(inf, inf, inf);
    info.boundsMax = Vector3f(-inf, -inf, -inf);
    Vector3f axis = m_WorldRotationAxis;
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    if (transform != nullptr)
        axis = info.useWorldSpace ? m_WorldRotationAxis + transform->TransformDirection(m_LocalRotationAxis)
                                  : m_LocalRotationAxis + transform->InverseTransformDirection(m_WorldRotationAxis);
    AnimateParticles(particles, info, axis, dt);
    info.maxGrownSize = m_SizeGrow < 0.0f ? info.maxSize : info.maxSize * std::pow(1.0f + m_SizeGrow, info.maxEnergy);
}

void ParticleAnimator::AnimateParticles(ParticleArray& particles, PrivateParticleInfo& info, const Vector3f& rotationAxis, float dt)
{
    const Vector3f force = m_Force * dt;
    const Vector3f axis = rotationAxis * dt;
    const float damping = std::pow(m_Damping, dt);
    const float grow = std::pow(1.0f + m_SizeGrow, dt);
    const Vector3f kick = m_RndForce * dt;
    const bool animateColor = m_DoesAnimateColor != 0;
    RandomGeneratorState& random = GetParticleAnimatorRandom();
    Vector3f boundsMin = info.boundsMin, boundsMax = info.boundsMax;
    size_t count = particles.size();
    Particle* p = particles.data();
    for (size_t i = 0; i < count;)
    {
        Particle& particle = p[i];
        particle.energy -= dt;
        if (particle.energy <= 0.0f)
        {
            p[i] = p[count - 1];
            --count;
            continue;
        }
        if (animateColor)
        {
            const float e = std::min(4.0f * particle.energy / particle.startEnergy, 4.0f - 1e-5f);
            const int j = e > 0.0f ? static_cast<int>(e) : 0;
            const int w = static_cast<int>((e - static_cast<float>(j)) * 255.0f + 0.5f);
            particle.color = BlendParticleColor(m_ColorAnimation[4 - j], m_ColorAnimation[3 - j], w);
        }
        Vector3f v = particle.velocity * damping + force;
        v.x += (1.0f - 2.0f * NextParticleRandom(random)) * kick.x;
        v.y += (1.0f - 2.0f * NextParticleRandom(random)) * kick.y;
        v.z += (1.0f - 2.0f * NextParticleRandom(random)) * kick.z;
        v += Cross(axis, v);
        particle.velocity = v;
        particle.position += v * dt;
        particle.size *= grow;
        boundsMin = Vector3f(std::min(boundsMin.x, particle.position.x), std::min(boundsMin.y, particle.position.y), std::min(boundsMin.z, particle.position.z));
        boundsMax = Vector3f(std::max(boundsMax.x, particle.position.x), std::max(boundsMax.y, particle.position.y), std::max(boundsMax.z, particle.position.z));
        particle.rotation += particle.angularVelocity * dt;
        ++i;
    }
    particles.resize(count);
    info.boundsMin = boundsMin;
    info.boundsMax = boundsMax;
}
