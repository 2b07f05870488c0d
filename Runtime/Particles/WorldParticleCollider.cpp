/*
 * Bounces an emitter's particles off the physics scene by casting a ray along the path a particle
 * covered in the frame. Update works in world space, converting local particles on the way in and
 * back again after a hit. A bounced particle that runs out of energy or speed is removed, while a
 * survivor widens the shared bounds. Positions must already be advanced by dt, since the ray
 * starts one step behind them.
 */
#include "Runtime/Particles/WorldParticleCollider.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMinParticleTravel = 1e-5f;

bool IsFiniteParticle(const Particle& p)
{
    return std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z) && std::isfinite(p.velocity.x) &&
           std::isfinite(p.velocity.y) && std::isfinite(p.velocity.z) && std::isfinite(p.size);
}

void SendParticleCollision(GameObject& receiver, GameObject& other)
{
    MessageData data;
    data.SetPointer(&other, ClassID(GameObject));
    receiver.SendMessageToComponents(kOnParticleCollision, data);
}
}

WorldParticleCollider::WorldParticleCollider(MemLabelId label, ObjectCreationMode mode) : Component(label, mode)
{
}

void WorldParticleCollider::RegisterClass()
{
    Object::RegisterClassInfo(kClassID, ClassID(Component), "WorldParticleCollider", sizeof(WorldParticleCollider), &ProduceObject<WorldParticleCollider>,
                              false);
}

void WorldParticleCollider::Update(ParticleArray& particles, PrivateParticleInfo& info, float dt)
{
    PhysicsManager* physics = GetPhysicsManagerPtr();
    GameObject* self = GetGameObjectPtr();
    if (physics == nullptr || self == nullptr)
        return;
    const bool local = !info.useWorldSpace;
    Matrix4x4f toWorld = Matrix4x4f::identity, toLocal = Matrix4x4f::identity;
    if (local)
    {
        if (Transform* transform = self->QueryComponent<Transform>())
            toWorld = transform->GetLocalToWorldMatrixNoScale();
        InvertMatrix4x4Affine(toWorld.GetPtr(), toLocal.GetPtr());
    }
    const float minKillSqr = m_MinKillVelocity * m_MinKillVelocity;
    size_t count = particles.size();
    for (size_t i = 0; i < count;)
    {
        Particle& p = particles[i];
        // A particle that is not finite casts no ray and is not bounced.
        if (!IsFiniteParticle(p))
        {
            ++i;
            continue;
        }
        Vector3f position = local ? toWorld.MultiplyPoint3(p.position) : p.position;
        Vector3f velocity = local ? toWorld.MultiplyVector3(p.velocity) : p.velocity;
        const Vector3f D = velocity * dt;
        const float L = Magnitude(D);
        // The negated test also catches a NaN length, and the minimum keeps D / L from dividing by
        // zero.
        if (!(L >= kMinParticleTravel))
        {
            ++i;
            continue;
        }
        const Ray ray{position - D, D / L};
        RaycastHit hit;
        // The extra half size lets the particle's edge hit, not just its centre: travel 0.2 and
        // size 0.1 give a ray of 0.25.
        if (!physics->RaycastClosest(ray, L + p.size * 0.5f, hit, static_cast<uint32_t>(m_CollidesWith)))
        {
            ++i;
            continue;
        }
        // With factor 0.5 and a floor normal of (0, 1, 0), (0, -10, 0) is first scaled to (0, -5,
        // 0), then reflected to (0, 5, 0).
        velocity *= m_BounceFactor;
        velocity -= hit.normal * (2.0f * Dot(velocity, hit.normal));
        // Slightly more than half the size leaves a small gap between the particle's edge and the
        // surface it hit.
        position = hit.point + hit.normal * (p.size * 0.51f);
        p.position = local ? toLocal.MultiplyPoint3(position) : position;
        p.velocity = local ? toLocal.MultiplyVector3(velocity) : velocity;
        if (m_SendCollisionMessage)
        {
            GameObject* other = hit.collider != nullptr ? hit.collider->GetGameObjectPtr() : nullptr;
            if (other != nullptr)
            {
                SendParticleCollision(*self, *other);
                SendParticleCollision(*other, *self);
            }
        }
        p.energy -= m_CollisionEnergyLoss;
        // With a kill velocity of 0 the speed test never passes, as a square is not below zero.
        if (p.energy <= 0.0f || SqrMagnitude(p.velocity) < minKillSqr)
        {
            // The last live particle fills the gap and i stays put so that it is tested next;
            // particle order is not kept.
            particles[i] = particles[count - 1];
            --count;
            continue;
        }
        info.boundsMin = Vector3f(std::min(info.boundsMin.x, p.position.x), std::min(info.boundsMin.y, p.position.y), std::min(info.boundsMin.z, p.position.z));
        info.boundsMax = Vector3f(std::max(info.boundsMax.x, p.position.x), std::max(info.boundsMax.y, p.position.y), std::max(info.boundsMax.z, p.position.z));
        ++i;
    }
    particles.resize(count);
}
