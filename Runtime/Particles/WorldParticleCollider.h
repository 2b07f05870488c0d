#pragma once
// WorldParticleCollider (class 76): one ray per particle and frame against the physics scene;
// hit particles bounce, lose energy, may die, and both game objects can hear
// "OnParticleCollision".
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/Particles/ParticleStruct.h"

class WorldParticleCollider : public Component
{
public:
    static constexpr int kClassID = ClassID(WorldParticleCollider);

    WorldParticleCollider(MemLabelId label, ObjectCreationMode mode);
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();

    void Update(ParticleArray& particles, PrivateParticleInfo& info, float dt);

    float m_MinKillVelocity = 0.0f;     // compared squared
    float m_BounceFactor = 0.5f;        // multiplies the velocity before the reflection
    float m_CollisionEnergyLoss = 0.0f; // seconds of energy per collision
    int32_t m_CollidesWith = -1;        // layer mask
    uint8_t m_SendCollisionMessage = 0;
};
