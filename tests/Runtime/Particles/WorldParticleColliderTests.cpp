// The world particle collider against a physics double whose floor is y = 0: the bounce, the
// resting offset, particles that do not move, the kill velocity, "OnParticleCollision" both ways
// (and none with the flag clear), and particles that are not finite.
#include "tests/Runtime/Particles/LegacyParticleTestSupport.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "tests/Runtime/BaseClasses/GameObjectTestSupport.h"

#include <cmath>
#include <limits>

using namespace LegacyParticleTest;

namespace
{
// Test components of this class record "OnParticleCollision". No other test of this binary
// puts a component of this class anywhere.
constexpr int kParticleMessageListener = ClassID(Animation);

// GoogleTest sets up global environments before the first test, so the callback is registered
// before any fixture reaches InheritMessageHandlersOnce. GoogleTest also owns the object and
// deletes it.
class ParticleMessageEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        RegisterMessageCallback(kParticleMessageListener, kOnParticleCollision, &RecordTestMessage, ClassID(GameObject));
    }
};
::testing::Environment* const g_ParticleMessageEnvironment = ::testing::AddGlobalTestEnvironment(new ParticleMessageEnvironment);

// Adds no behaviour of its own; it gives the floor object a collider whose pointer FloorScene can
// report as the one that was hit.
class FloorCollider : public Collider
{
public:
    using Collider::Collider;
};

// The floor y = 0: a ray from above that reaches it within the distance hits it.
class FloorScene : public PhysicsManager
{
public:
    using PhysicsManager::PhysicsManager;
    // Solves origin.y + t * direction.y = 0 for t, which is a distance only when the direction has
    // unit length. An origin below the floor, or a ray that is level or rising, misses, and that
    // test also keeps the division away from zero. Casts are counted before it, so misses count
    // too.
    bool RaycastClosest(const Ray& ray, float distance, RaycastHit& out, uint32_t layerMask) override
    {
        ++casts;
        lastMask = layerMask;
        if (ray.origin.y < 0.0f || ray.direction.y >= 0.0f)
            return false;
        const float t = ray.origin.y / -ray.direction.y;
        if (t > distance)
            return false;
        out = RaycastHit{};
        out.point = ray.origin + ray.direction * t;
        out.normal = Vector3f(0, 1, 0);
        out.distance = t;
        out.collider = collider;
        return true;
    }
    int casts = 0;
    uint32_t lastMask = 0;
    Collider* collider = nullptr;
};

class WorldColliderTest : public LegacyParticleFixture
{
protected:
    // The base SetUp must run first, because the engine classes have to be initialised before any
    // object is made. The scene is in its slot before the floor and emitter objects are built, and
    // the events are cleared last so that building them leaves no records behind.
    void SetUp() override
    {
        LegacyParticleFixture::SetUp();
        m_Scene = NewComponentOf<FloorScene>();
        m_Previous = FindGameManager(kPhysicsManagerSlot);
        SetGameManager(kPhysicsManagerSlot, m_Scene);
        GameObject& floor = CreateGameObject("floor", "Transform", nullptr);
        m_Objects.push_back(&floor);
        m_Floor = NewComponentOf<FloorCollider>();
        floor.AddComponentInternal(m_Floor);
        m_FloorListener = NewTestComponent(kParticleMessageListener);
        floor.AddComponentInternal(m_FloorListener);
        m_Scene->collider = m_Floor;
        m_Emitter = &MakeEmitter(false, true);
        // Only particles placed by a test should exist, unless that test turns emission on again.
        m_Emitter->m_Emit = 0;
        m_EmitterListener = NewTestComponent(kParticleMessageListener);
        m_Emitter->GetGameObjectPtr()->AddComponentInternal(m_EmitterListener);
        m_Collider = m_Emitter->GetGameObjectPtr()->QueryComponent<WorldParticleCollider>();
        ComponentEvents().clear();
    }
    // The game objects are destroyed while the scene is still the physics manager; then the slot
    // gets its old manager back, and only then is the scene deleted.
    void TearDown() override
    {
        LegacyParticleFixture::TearDown();
        SetGameManager(kPhysicsManagerSlot, m_Previous);
        DeleteObjectWithLabel(m_Scene);
    }
    // One particle at position with velocity, size 1 and a long life.
    Particle& Add(const Vector3f& position, const Vector3f& velocity)
    {
        ParticleArray& particles = m_Emitter->GetParticles();
        particles.push_back(Particle{position, velocity, 1.0f, 0.0f, 0.0f, 100.0f, 100.0f, ColorRGBA32(0, 0, 0, 0)});
        return particles.back();
    }
    // Calls the collider directly, with no emission or animation. A particle's position therefore
    // stands for the end of its move, and the collider works back to the start from velocity and
    // dt. World space is set so that the positions are used as given.
    void Collide(float dt)
    {
        PrivateParticleInfo& info = m_Emitter->GetPrivateInfo();
        info.useWorldSpace = 1;
        m_Collider->Update(m_Emitter->GetParticles(), info, dt);
    }

    // The fixture deletes the scene itself. The other pointers belong to game objects listed in
    // m_Objects and are invalid once the base TearDown has run.
    FloorScene* m_Scene = nullptr;
    GameManager* m_Previous = nullptr;
    FloorCollider* m_Floor = nullptr;
    TestComponent* m_FloorListener = nullptr;
    TestComponent* m_EmitterListener = nullptr;
    FixedEmitter* m_Emitter = nullptr;
    WorldParticleCollider* m_Collider = nullptr;
};

// The move starts at -0.1 + 3 * 0.1 = 0.2 and crosses the floor. Only the part of the velocity
// along the normal turns round, so x and z keep their values. The new height of 0.51 fits half the
// size of 1 plus a gap of 0.01, measured from the hit point.
TEST_F(WorldColliderTest, BounceOneOnTheFloorInvertsOnlyTheVerticalVelocityAndRestsJustAbove)
{
    m_Collider->m_BounceFactor = 1.0f;
    m_Collider->m_CollidesWith = 0x5;
    Add(Vector3f(1, -0.1f, 2), Vector3f(2, -3, 1));
    Collide(0.1f);
    ASSERT_EQ(m_Emitter->GetParticles().size(), 1u);
    const Particle& p = m_Emitter->GetParticles()[0];
    EXPECT_NEAR(p.velocity.x, 2.0f, 1e-5f);
    EXPECT_NEAR(p.velocity.y, 3.0f, 1e-5f);
    EXPECT_NEAR(p.velocity.z, 1.0f, 1e-5f);
    EXPECT_NEAR(p.position.y, 0.51f, 1e-5f);
    EXPECT_EQ(m_Scene->lastMask, 0x5u);
}

// The first particle moves 1e-5 * 0.1 = 1e-6 in the step, too little to be worth a ray. It is
// still in the array during the second call and has to be skipped again for the count to be 1.
TEST_F(WorldColliderTest, AParticleThatHardlyMovesIsNotTested)
{
    Add(Vector3f(0, 0.1f, 0), Vector3f(0, -1e-5f, 0));
    Collide(0.1f);
    EXPECT_EQ(m_Scene->casts, 0);
    Add(Vector3f(0, 0.1f, 0), Vector3f(0, -1e-3f, 0));
    Collide(0.1f);
    EXPECT_EQ(m_Scene->casts, 1); // only the second, which moves 1e-4
}

// Removing the first particle puts the last one into its slot, and that one must still be tested
// there: it bounces from -20 to 2. This is why the result has the third particle at index 0 and
// the untouched second one at index 1.
TEST_F(WorldColliderTest, OneSlowerThanTheKillVelocityAfterTheBounceGoes)
{
    m_Collider->m_BounceFactor = 0.1f;
    m_Collider->m_MinKillVelocity = 1.0f;
    Add(Vector3f(0, -0.1f, 0), Vector3f(0, -5, 0));    // 0.5 after the bounce: removed
    Add(Vector3f(3, 5, 0), Vector3f(1, 0, 0));         // no hit: stays
    Add(Vector3f(0, -0.5f, 0), Vector3f(0, -20, 0));   // 2 after the bounce: stays
    Collide(0.1f);
    ASSERT_EQ(m_Emitter->GetParticles().size(), 2u);
    EXPECT_EQ(m_Emitter->GetParticles()[0].velocity.y, 2.0f);
    EXPECT_EQ(m_Emitter->GetParticles()[1].position, Vector3f(3, 5, 0));
}

// Each side receives the other's game object, and the emitter's side is told first.
TEST_F(WorldColliderTest, CollisionMessagesGoBothWaysOnlyWithTheFlag)
{
    Add(Vector3f(0, -0.1f, 0), Vector3f(0, -2, 0));
    Collide(0.1f);
    EXPECT_TRUE(EventIDs("Message").empty());

    m_Collider->m_SendCollisionMessage = 1;
    std::vector<std::pair<int32_t, Object*> > received;
    auto record = [&received](TestComponent& receiver, int, MessageData& data) {
        received.push_back({receiver.GetInstanceID(), data.GetPointer<Object>()});
    };
    m_FloorListener->onMessage = record;
    m_EmitterListener->onMessage = record;
    // The first Collide bounced the particle and lifted it above the floor, so it is put back to
    // its start state to hit again.
    m_Emitter->GetParticles()[0] = Particle{Vector3f(0, -0.1f, 0), Vector3f(0, -2, 0), 1.0f, 0, 0, 100.0f, 100.0f, ColorRGBA32(0, 0, 0, 0)};
    Collide(0.1f);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].first, m_EmitterListener->GetInstanceID());
    EXPECT_EQ(received[0].second, m_Floor->GetGameObjectPtr());
    EXPECT_EQ(received[1].first, m_FloorListener->GetInstanceID());
    EXPECT_EQ(received[1].second, m_Emitter->GetGameObjectPtr());
}

// Covers a NaN position, an infinite velocity and an infinite position. Ordered comparisons with
// NaN are false, so a check that only skips short moves would let such a particle through to the
// ray.
TEST_F(WorldColliderTest, ParticlesThatAreNotFiniteCostNoRayAndAreNotBounced)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    Add(Vector3f(nan, -0.1f, 0), Vector3f(0, -2, 0));
    Add(Vector3f(0, -0.1f, 0), Vector3f(0, -inf, 0));
    Add(Vector3f(0, inf, 0), Vector3f(0, -2, 0));
    Collide(0.1f);
    EXPECT_EQ(m_Scene->casts, 0);
    EXPECT_EQ(m_Emitter->GetParticles()[1].velocity.y, -inf);
}

// A rate of 10 over 0.1 s gives one particle. From 1.5 the move covers only 1 while the floor is
// 1.5 away, so the hit needs a ray that runs on by half the particle's size. The vertical speed
// then goes from -10 to 5, as the bounce factor is left at its default of one half.
TEST_F(WorldColliderTest, TheEmitterChainRunsTheColliderAfterEmission)
{
    m_Emitter->m_Emit = 1;
    m_Emitter->m_MinEmission = m_Emitter->m_MaxEmission = 10.0f;
    m_Emitter->m_MaxEnergy = 5.0f;
    m_Emitter->m_WorldVelocity = Vector3f(0, -10, 0);
    m_Emitter->GetGameObjectPtr()->QueryComponent<Transform>()->SetPosition(Vector3f(0, 0.5f, 0));
    // No animator moves the particle: born at 0.5 with -10 along y, the collider's ray from
    // where it would have been a frame ago (1.5) reaches the floor in the same frame.
    UpdateAllParticleEmitters(0.1f);
    ASSERT_EQ(m_Emitter->GetParticles().size(), 1u);
    EXPECT_NEAR(m_Emitter->GetParticles()[0].velocity.y, 5.0f, 1e-5f);
    EXPECT_NEAR(m_Emitter->GetParticles()[0].position.y, 0.51f, 1e-5f);
    EXPECT_EQ(m_Scene->casts, 1);
}
} // namespace
