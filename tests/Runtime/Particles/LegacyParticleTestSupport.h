#pragma once
// Shared by the legacy particle tests: an emitter with a fixed setup (particles at the emitter
// position with the base velocity, size 1, energy = the maximum energy, colour black) on a game
// object of its own.
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace LegacyParticleTest
{
class FixedEmitter : public ParticleEmitter
{
public:
    using ParticleEmitter::ParticleEmitter;

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f&, int first) override
    {
        for (size_t i = static_cast<size_t>(first); i < particles.size(); ++i)
        {
            Particle& p = particles[i];
            p.position = m_CurrentPosition;
            p.velocity = baseVelocity;
            p.size = 1.0f;
            p.rotation = 0.0f;
            p.angularVelocity = 0.0f;
            p.energy = p.startEnergy = m_MaxEnergy;
            p.color = ColorRGBA32(0, 0, 0, 0);
        }
    }
};

template<class T>
T* NewComponentOf()
{
    T* object = new (MIREL_MALLOC(kMemBaseObject, sizeof(T))) T(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(object);
    return object;
}

class LegacyParticleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
        m_Objects.clear();
    }
    // A listed emitter on a new active game object (with an animator and a collider when asked).
    FixedEmitter& MakeEmitter(bool withAnimator, bool withCollider = false)
    {
        GameObject& object = CreateGameObject("emitter", "Transform", nullptr);
        m_Objects.push_back(&object);
        FixedEmitter* emitter = NewComponentOf<FixedEmitter>();
        object.AddComponentInternal(emitter);
        if (withAnimator)
            object.AddComponentInternal(NewComponentOf<ParticleAnimator>());
        if (withCollider)
            object.AddComponentInternal(NewComponentOf<WorldParticleCollider>());
        emitter->AddToUpdateList();
        return *emitter;
    }
    std::vector<GameObject*> m_Objects;
};
} // namespace LegacyParticleTest
