// The external forces module: the frame's snapshot of the force list (pulsed strength, freed at
// the end), directional and spherical pushes, the sphere-box skip, and sources that would spread
// NaN.
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Shaders/ExternalForceSource.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class ExternalForcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        DestroyExternalForceList();
        m_Runtime.boundsMin = Vector3f(-10, -10, -10);
        m_Runtime.boundsMax = Vector3f(10, 10, 10);
    }
    void TearDown() override
    {
        ExternalForcesModule::FreeFrame(m_Runtime);
        for (GameObject* object : m_Objects)
            DestroyGameObjectHierarchy(*object);
        DestroyExternalForceList();
    }
    // A listed source on a game object of its own at position.
    ExternalForceSource& AddSource(int mode, float strength, const Vector3f& position, float radius = 0.0f)
    {
        GameObject& object = CreateGameObject("force", "Transform", nullptr);
        m_Objects.push_back(&object);
        void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(ExternalForceSource));
        ExternalForceSource* source = new (memory) ExternalForceSource(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(source);
        object.AddComponentInternal(source);
        object.QueryComponent<Transform>()->SetPosition(position);
        source->m_Mode = mode;
        source->m_Strength = strength;
        source->m_Radius = radius;
        GetExternalForceList().push_back(source->GetListNode());
        return *source;
    }

    ExternalForcesModule m_Module;
    ParticleSystemSettings m_Settings;
    ParticleSystemRuntime m_Runtime;
    std::vector<GameObject*> m_Objects;
};

TEST_F(ExternalForcesTest, NoSourcesSnapshotNothingAndPushNothing)
{
    ExternalForcesModule::PrepareFrame(m_Settings, m_Runtime);
    EXPECT_EQ(m_Runtime.externalForceCount, 0);
    EXPECT_EQ(m_Runtime.externalForces, nullptr);
    ParticleBuffer b = ParticleModuleTest::MakeParticles(3);
    b.velocity[1] = Vector3f(1, 2, 3);
    ExternalForcesModule::Update(m_Module, m_Settings, m_Runtime, b, 0, 3, 0.1f);
    EXPECT_EQ(b.velocity[0], Vector3f::zero);
    EXPECT_EQ(b.velocity[1], Vector3f(1, 2, 3));
}

TEST_F(ExternalForcesTest, PulseMagnitudeZeroKeepsTheMainStrengthAtAllTimes)
{
    const float times[] = {0.0f, 0.37f, 1.0f, 12.5f, 1000.25f};
    for (float t : times)
    {
        SCOPED_TRACE(t);
        EXPECT_EQ(ComputePulsedStrength(3.5f, 0.0f, 2.0f, t), 3.5f);
    }
    // With a pulse at t = 0 every cosine is 1: strength x (magnitude x 0.999 + 1).
    EXPECT_FLOAT_EQ(ComputePulsedStrength(2.0f, 1.0f, 2.0f, 0.0f), 2.0f * 1.999f);
    // At t x frequency = 1 the three cosines are those of pi, 0.05 pi and 0.375 pi.
    const float pi = 3.14159265358979f;
    const float expected = 2.0f * (0.5f * ((std::cos(pi) + std::cos(0.05f * pi) + std::cos(0.375f * pi)) * 0.333f) + 1.0f);
    EXPECT_NEAR(ComputePulsedStrength(2.0f, 0.5f, 0.5f, 2.0f), expected, 1e-5f);
}

TEST_F(ExternalForcesTest, ADirectionalSourceOfStrengthTwoAtMultiplierHalfAddsDtAlongForwardPerStep)
{
    AddSource(ExternalForceSource::kDirectional, 2.0f, Vector3f(100, 0, 0));
    m_Module.multiplier = 0.5f;
    ExternalForcesModule::PrepareFrame(m_Settings, m_Runtime);
    ASSERT_EQ(m_Runtime.externalForceCount, 1);
    EXPECT_EQ(m_Runtime.externalForces[0].position, Vector3f(100, 0, 0));
    ParticleBuffer b = ParticleModuleTest::MakeParticles(2);
    const float dt = 0.02f;
    for (int step = 1; step <= 3; ++step)
    {
        ExternalForcesModule::Update(m_Module, m_Settings, m_Runtime, b, 0, 2, dt);
        for (size_t i = 0; i < 2; ++i)
        {
            EXPECT_FLOAT_EQ(b.velocity[i].z, dt * step);
            EXPECT_EQ(b.velocity[i].x, 0.0f);
            EXPECT_EQ(b.velocity[i].y, 0.0f);
        }
    }
    ExternalForcesModule::FreeFrame(m_Runtime);
    EXPECT_EQ(m_Runtime.externalForces, nullptr);
    EXPECT_EQ(m_Runtime.externalForceCount, 0);
}

TEST_F(ExternalForcesTest, SphericalPushIsFullAtNoDistanceAndNoneAtTheCentreOrFromTheRadiusOut)
{
    struct Case
    {
        Vector3f position;
        Vector3f expected;  // velocity after one step of dt 1, strength 4, radius 2 about the origin
    } const cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 0, 0)},            // centre: no direction
        {Vector3f(2, 0, 0), Vector3f(0, 0, 0)},            // at the radius
        {Vector3f(0, 5, 0), Vector3f(0, 0, 0)},            // beyond
        {Vector3f(1, 0, 0), Vector3f(-3, 0, 0)},           // q 0.5: 4 x 0.75 toward the centre
        {Vector3f(0, 0, -0.2f), Vector3f(0, 0, 4 * 0.99f)},
    };
    ParticleBuffer b = ParticleModuleTest::MakeParticles(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position.x << ", " << c.position.y << ", " << c.position.z);
        b.position[0] = c.position;
        b.velocity[0] = Vector3f::zero;
        ApplySphericalForce(b, 0, 1, Vector3f::zero, 2.0f, 4.0f, 1.0f);
        EXPECT_NEAR(b.velocity[0].x, c.expected.x, 1e-5f);
        EXPECT_NEAR(b.velocity[0].y, c.expected.y, 1e-5f);
        EXPECT_NEAR(b.velocity[0].z, c.expected.z, 1e-5f);
    }
}

TEST_F(ExternalForcesTest, ASphericalSourceOutsideTheBoundsIsSkippedAndOneInsideIsApplied)
{
    AddSource(ExternalForceSource::kSpherical, 1.0f, Vector3f(0, 50, 0), 5.0f); // cannot reach the box
    ExternalForcesModule::PrepareFrame(m_Settings, m_Runtime);
    ASSERT_EQ(m_Runtime.externalForceCount, 1);
    ParticleBuffer b = ParticleModuleTest::MakeParticles(1);
    b.position[0] = Vector3f(0, 10, 0);
    ExternalForcesModule::Update(m_Module, m_Settings, m_Runtime, b, 0, 1, 1.0f);
    EXPECT_EQ(b.velocity[0], Vector3f::zero);
    // Growing the bounds so the sphere touches them lets the same source pull.
    m_Runtime.boundsMax = Vector3f(10, 46, 10);
    ExternalForcesModule::Update(m_Module, m_Settings, m_Runtime, b, 0, 1, 1.0f);
    EXPECT_EQ(b.velocity[0], Vector3f::zero); // the particle itself is 40 away, beyond the radius
    b.position[0] = Vector3f(0, 46, 0);
    ExternalForcesModule::Update(m_Module, m_Settings, m_Runtime, b, 0, 1, 1.0f);
    EXPECT_GT(b.velocity[0].y, 0.0f);
}

TEST_F(ExternalForcesTest, ASphericalSourceOfNoRadiusPushesNothingEvenAtItsCentre)
{
    const float radii[] = {0.0f, -1.0f, std::nanf("")};
    for (float radius : radii)
    {
        SCOPED_TRACE(radius);
        ExternalForcesModule::FreeFrame(m_Runtime);
        DestroyExternalForceList();
        AddSource(ExternalForceSource::kSpherical, 3.0f, Vector3f(1, 1, 1), radius);
        ExternalForcesModule::PrepareFrame(m_Settings, m_Runtime);
        ParticleBuffer b = ParticleModuleTest::MakeParticles(2);
        b.position[0] = Vector3f(1, 1, 1);
        b.position[1] = Vector3f(1.5f, 1, 1);
        ExternalForcesModule::Update(m_Module, m_Settings, m_Runtime, b, 0, 2, 0.5f);
        EXPECT_EQ(b.velocity[0], Vector3f::zero);
        EXPECT_EQ(b.velocity[1], Vector3f::zero);
    }
}

TEST_F(ExternalForcesTest, ALocalSpaceSystemTakesTheSourcesIntoItsOwnSpace)
{
    // The emitter stands at (10, 0, 0), turned a quarter about y: its local +x is the world's -z.
    const float half = 0.70710678f;
    const Quaternionf turn(0.0f, half, 0.0f, half);
    m_Runtime.emitterMatrix.SetTR(Vector3f(10, 0, 0), turn);
    m_Settings.localSpace = 1;
    ASSERT_NEAR(m_Runtime.emitterMatrix.MultiplyPoint3(Vector3f(1, 0, 0)).z, -1.0f, 1e-5f);

    // A directional source along the world's +z pushes along the system's -x; the emitter's
    // position does not move a direction.
    AddSource(ExternalForceSource::kDirectional, 1.0f, Vector3f(0, 0, 0));
    ExternalForcesModule::PrepareFrame(m_Settings, m_Runtime);
    ParticleBuffer b = ParticleModuleTest::MakeParticles(1);
    ExternalForcesModule::Update(m_Module, m_Settings, m_Runtime, b, 0, 1, 1.0f);
    EXPECT_NEAR(b.velocity[0].x, -1.0f, 1e-5f);
    EXPECT_NEAR(b.velocity[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(b.velocity[0].z, 0.0f, 1e-5f);

    // A spherical source at world (10, 0, -1) sits at the system's local (1, 0, 0): a particle at
    // local (1.5, 0, 0) is halfway out of radius 1 and is pulled along -x by 4 x 0.75.
    ExternalForcesModule::FreeFrame(m_Runtime);
    DestroyExternalForceList();
    AddSource(ExternalForceSource::kSpherical, 4.0f, Vector3f(10, 0, -1), 1.0f);
    ExternalForcesModule::PrepareFrame(m_Settings, m_Runtime);
    b.position[0] = Vector3f(1.5f, 0, 0);
    b.velocity[0] = Vector3f::zero;
    ExternalForcesModule::Update(m_Module, m_Settings, m_Runtime, b, 0, 1, 1.0f);
    EXPECT_NEAR(b.velocity[0].x, -3.0f, 1e-4f);
    EXPECT_NEAR(b.velocity[0].y, 0.0f, 1e-5f);
    EXPECT_NEAR(b.velocity[0].z, 0.0f, 1e-4f);
}
} // namespace
