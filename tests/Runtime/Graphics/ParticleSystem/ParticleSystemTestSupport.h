#pragma once
// Shared by the update, sub-emitter and renderer tests: particles placed by hand, and listed
// systems on game objects of their own (destroyed, and the list emptied, after each test).
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ParticleSystemTest
{
// Appends a particle of size 1, white, with the lifetime (also its start lifetime).
inline size_t AddParticle(ParticleSystem& system, const Vector3f& position, const Vector3f& velocity, float lifetime, float age = 0.0f)
{
    ParticleBuffer& b = system.particles;
    const size_t i = b.Count();
    b.Resize(i + 1);
    b.position[i] = position;
    b.velocity[i] = velocity;
    b.animatedVelocity[i] = Vector3f::zero;
    b.rotation[i] = 0.0f;
    if (b.hasRotationalSpeed)
        b.rotationalSpeed[i] = 0.0f;
    if (b.hasAxis)
        b.axisOfRotation[i] = kParticleDefaultAxis;
    b.size[i] = 1.0f;
    b.color[i] = ColorRGBA32(255, 255, 255, 255);
    b.randomSeed[i] = static_cast<uint32_t>(i) * 2654435761u + 5u;
    b.lifetime[i] = lifetime - age;
    b.startLifetime[i] = lifetime;
    for (int k = 0; k < b.extraCount; ++k)
        b.extra[k][i] = 0.0f;
    return i;
}

class ParticleSystemFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        ASSERT_TRUE(GetParticleSystemUpdateList().empty());
    }
    void TearDown() override
    {
        ParticleSystem::EndUpdateAll();
        for (GameObject* gameObject : m_Objects)
            DestroyGameObjectHierarchy(*gameObject);
        m_Objects.clear();
    }

    // A system on a new active game object, listed.
    ParticleSystem& MakeListed(const std::string& name)
    {
        ParticleSystem& system = MakeUnlisted(name);
        AddToParticleSystemUpdateList(system);
        return system;
    }
    // A system on a new active game object (with a renderer when asked), not listed.
    ParticleSystem& MakeUnlisted(const std::string& name, bool withRenderer = false, GameObject* parent = nullptr)
    {
        GameObject& gameObject = withRenderer ? CreateGameObject(name, "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr)
                                              : CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
        if (parent != nullptr)
            gameObject.QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
        else
            m_Objects.push_back(&gameObject);
        ParticleSystem* system = gameObject.QueryComponent<ParticleSystem>();
        EXPECT_NE(system, nullptr);
        return *system;
    }

    std::vector<GameObject*> m_Objects;
};
}
