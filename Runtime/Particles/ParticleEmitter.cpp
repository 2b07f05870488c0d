#include "Runtime/Particles/ParticleEmitter.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/WorldParticleCollider.h"

#include <algorithm>
#include <bit>

RandomGeneratorState ParticleRandomStates[4] = {RandomGeneratorState::FromSeed(2), RandomGeneratorState::FromSeed(3),
                                                RandomGeneratorState::FromSeed(4), RandomGeneratorState::FromSeed(5)};

RandomGeneratorState& GetParticleAnimatorRandom()
{
    return ParticleRandomStates[0];
}

RandomGeneratorState& GetParticleEmissionRandom()
{
    return ParticleRandomStates[3];
}

float NextParticleRandom(RandomGeneratorState& s)
{
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return static_cast<float>(s.w & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
}

namespace
{
constexpr float kMinEmitterDelta = 1e-4f;
constexpr float kMaxParticleEnergy = 1e20f;

}

ParticleEmitterList& GetParticleEmitterList()
{
    static ParticleEmitterList list;
    return list;
}

ParticleEmitter::ParticleEmitter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode), m_Particles(kMemParticles)
{
    m_Node.owner = this;
}

ParticleEmitter::~ParticleEmitter()
{
    m_Node.RemoveFromList();
}

void ParticleEmitter::AddToUpdateList()
{
    if (!m_Node.IsInList())
        GetParticleEmitterList().push_back(m_Node);
}

void ParticleEmitter::RemoveFromUpdateList()
{
    m_Node.RemoveFromList();
}

void ParticleEmitter::ResetPositions()
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    m_CurrentPosition = m_UseWorldSpace && transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    m_PreviousPosition = m_CurrentPosition;
}

void ParticleEmitter::TimedEmit(float dt)
{
    const float ceiling = static_cast<float>(kMaxLegacyParticles);
    const float capacityF = m_OneShot ? std::min(ceiling, m_MaxEmission) + 0.5f : std::min(ceiling, m_MaxEmission * m_MaxEnergy) + 0.99999994f;
    const int capacity = capacityF > 0.0f ? static_cast<int>(std::min(capacityF, ceiling)) : 0;
    if (static_cast<size_t>(capacity) > m_Particles.capacity())
        m_Particles.reserve(static_cast<size_t>(capacity));

    const float r = NextParticleRandom(GetParticleEmissionRandom());
    const float rate = std::min(r * m_MinEmission + (1.0f - r) * m_MaxEmission, static_cast<float>(capacity));
    int n = 0;
    if (!m_OneShot)
    {
        const float x = rate * dt + m_EmissionCarry;
        n = x > 0.0f ? static_cast<int>(std::min(x, ceiling)) : 0;
        m_EmissionCarry = x - static_cast<float>(n);
        if (!std::isfinite(m_EmissionCarry))
            m_EmissionCarry = 0.0f;
    }
    else if (m_Particles.empty())
        n = rate + 0.5f > 0.0f ? static_cast<int>(std::min(rate + 0.5f, ceiling)) : 0;
    const int room = std::max(0, capacity - static_cast<int>(m_Particles.size()));
    n = std::min(n, room);

    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    if (m_UseWorldSpace)
    {
        m_PreviousPosition = m_CurrentPosition;
        m_CurrentPosition = transform != nullptr ? transform->GetPosition() : Vector3f::zero;
    }
    else
        m_PreviousPosition = m_CurrentPosition = Vector3f::zero;
    if (n >= 1)
        Emit(n, dt > 0.0f ? 1.0f / dt : 0.0f);
}

void ParticleEmitter::Emit(int count, float invDeltaTime)
{
    if (count <= 0)
        return;
    if (m_ResetPositions)
    {
        ResetPositions();
        m_ResetPositions = 0;
    }
    const int old = static_cast<int>(m_Particles.size());
    const int grown = std::min(old + count, kMaxLegacyParticles);
    if (grown <= old)
        return;
    m_Particles.resize(static_cast<size_t>(grown)); // new records zero-filled
    Vector3f baseVelocity;
    Matrix3x3f rotation;
    ComputeBaseVelocity(baseVelocity, rotation, invDeltaTime);
    SetupParticles(m_Particles, baseVelocity, rotation, old);
}

void ParticleEmitter::ComputeBaseVelocity(Vector3f& baseVelocity, Matrix3x3f& rotation, float invDeltaTime)
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    rotation = Matrix3x3f::identity;
    if (m_UseWorldSpace)
    {
        if (transform != nullptr)
        {
            m_CurrentPosition = transform->GetPosition();
            QuaternionToMatrix3x3(transform->GetRotation(), rotation);
        }
        baseVelocity = rotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity +
                       (m_CurrentPosition - m_PreviousPosition) * (invDeltaTime * m_EmitterVelocityScale);
    }
    else
        baseVelocity = m_LocalVelocity + (transform != nullptr ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity);
}

void QueueLegacyParticleRenderer(GameObject& gameObject)
{
    // No legacy particle renderer class is built in this player; a component of that class ID
    // is a renderer.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.GetClassID() == ClassID(LegacyParticleRenderer))
            static_cast<Renderer&>(component).SetQueuedForUpdate(true);
    }
}

void UpdateParticleEmitter(ParticleEmitter& emitter, float dt)
{
    GameObject* gameObject = emitter.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive() || !emitter.m_Enabled)
        return;
    PrivateParticleInfo& info = emitter.GetPrivateInfo();
    info.maxSize = info.maxGrownSize = emitter.m_MaxSize;
    info.maxEnergy = std::clamp(emitter.m_MaxEnergy, 0.0f, kMaxParticleEnergy);
    if (!(info.maxEnergy >= 0.0f))
        info.maxEnergy = 0.0f;
    info.useWorldSpace = emitter.m_UseWorldSpace;
    if (emitter.m_Emit)
        info.hasEmitted = 1;
    info.emitting = emitter.m_Emit;

    ParticleAnimator* animator = gameObject->QueryComponent<ParticleAnimator>();
    if (emitter.m_Emit)
    {
        if (animator == nullptr || !emitter.m_OneShot || !(emitter.GetParticles().empty() && animator->ShouldAutodestruct(info)))
            emitter.TimedEmit(dt);
    }
    if (animator != nullptr)
        animator->Update(emitter.GetParticles(), info, dt);
    if (WorldParticleCollider* collider = gameObject->QueryComponent<WorldParticleCollider>())
        collider->Update(emitter.GetParticles(), info, dt);
    QueueLegacyParticleRenderer(*gameObject);
}

void UpdateAllParticleEmitters(float dt)
{
    if (!(dt >= kMinEmitterDelta))
        return;
    ParticleEmitterList& list = GetParticleEmitterList();
    for (ParticleEmitterList::iterator it = list.begin(); it != list.end();)
    {
        ParticleEmitter& emitter = *it->owner;
        ++it; // the emitter may leave the list while it is updated
        UpdateParticleEmitter(emitter, dt);
    }
}

void UpdateAllParticleEmitters()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr)
        UpdateAllParticleEmitters(time->GetDeltaTime());
}
