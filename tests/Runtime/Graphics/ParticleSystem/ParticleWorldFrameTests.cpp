// The external forces and collision modules through the system's frame: the snapshots are made
// in the pre-update and freed when the frame finishes, world collision shares the quality
// budget (quality 0 takes every particle, quality 2 raycasts one frame in five) and puts the
// system in the first job group.
#include "Runtime/Filters/Deformation/RaycastSegments.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Shaders/ExternalForceSource.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleSystemTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace ParticleSystemTest;

namespace
{
// Counts the segments asked for; hits nothing.
class CountingRaycast : public RaycastInterface
{
public:
    int Intersect(const RaycastSegment*, int count, SegmentHit*, uint32_t, bool) override
    {
        segments += count;
        return 0;
    }
    std::atomic<int> segments{0};
};

class ParticleWorldFrameTest : public ParticleSystemFrameTest
{
protected:
    void SetUp() override
    {
        ParticleSystemFrameTest::SetUp();
        m_Saved = GetRaycastInterface();
        SetRaycastInterface(&m_Raycast);
    }
    void TearDown() override
    {
        ParticleSystemFrameTest::TearDown();
        SetRaycastInterface(m_Saved);
        DestroyExternalForceList();
    }
    // A playing system without emission and with n falling particles.
    ParticleSystem& MakeFalling(const char* name, int n)
    {
        ParticleSystem& system = MakeListed(name);
        system.emission.enabled = 0;
        system.runtime->playing = 1;
        for (int i = 0; i < n; ++i)
            AddParticle(system, Vector3f(static_cast<float>(i), 5.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f), 100.0f);
        return system;
    }
    CountingRaycast m_Raycast;
    RaycastInterface* m_Saved = nullptr;
};

TEST_F(ParticleWorldFrameTest, WorldCollisionSharesTheBudgetByQuality)
{
    ParticleSystem& high = MakeFalling("high", 7);
    high.collision->enabled = 1;
    high.collision->type = CollisionModule::kWorld;
    high.collision->quality = CollisionModule::kHigh;
    ParticleSystem& medium = MakeFalling("medium", 10);
    medium.collision->enabled = 1;
    medium.collision->type = CollisionModule::kWorld;
    medium.collision->quality = CollisionModule::kMedium;
    ParticleSystem& planes = MakeFalling("planes", 3);
    planes.collision->enabled = 1;
    ParticleSystem::BeginUpdateAll(0.03f);
    EXPECT_EQ(high.raycastBudget, 7);
    EXPECT_EQ(medium.raycastBudget, 4); // the default quality budget
    EXPECT_EQ(planes.raycastBudget, 0);
    // Group A ran before BeginUpdateAll returned: both world systems cast their rays.
    EXPECT_EQ(m_Raycast.segments.load(), 7 + 4);
    ParticleSystem::EndUpdateAll();
}

TEST_F(ParticleWorldFrameTest, LowQualityRaycastsOneFrameInFive)
{
    ParticleSystem& low = MakeFalling("low", 3);
    low.collision->enabled = 1;
    low.collision->type = CollisionModule::kWorld;
    low.collision->quality = CollisionModule::kLow;
    std::vector<int> budgets;
    for (int frame = 0; frame < 10; ++frame)
    {
        ParticleSystem::BeginUpdateAll(0.03f);
        budgets.push_back(low.raycastBudget);
        ParticleSystem::EndUpdateAll();
    }
    EXPECT_EQ(budgets, (std::vector<int>{0, 0, 0, 0, 3, 0, 0, 0, 0, 3}));
}

TEST_F(ParticleWorldFrameTest, SnapshotsLiveFromThePreUpdateToTheFinish)
{
    ParticleSystem& system = MakeFalling("snapshots", 1);
    GameObject& planeObject = CreateGameObject("floor", "Transform", nullptr);
    m_Objects.push_back(&planeObject);
    system.collision->enabled = 1;
    system.collision->planes[0] = planeObject.QueryComponent<Transform>();
    system.externalForces->enabled = 1;
    GameObject& forceObject = CreateGameObject("force", "Transform", nullptr);
    m_Objects.push_back(&forceObject);
    void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(ExternalForceSource));
    ExternalForceSource* source = new (memory) ExternalForceSource(kMemBaseObject, kCreateObjectDefault);
    Object::AssignNewInstanceID(source);
    forceObject.AddComponentInternal(source);
    source->m_Strength = 10.0f;
    GetExternalForceList().push_back(source->GetListNode());
    system.PreUpdate(0.03f);
    EXPECT_EQ(system.runtime->collisionPlaneCount, 1);
    EXPECT_EQ(system.runtime->externalForceCount, 1);
    system.FinishUpdate();
    EXPECT_EQ(system.runtime->collisionPlanes, nullptr);
    EXPECT_EQ(system.runtime->externalForces, nullptr);
    // Through a whole frame the directional source pushes along +z.
    ParticleSystem::BeginUpdateAll(0.03f);
    ParticleSystem::EndUpdateAll();
    EXPECT_NEAR(system.particles.velocity[0].z, 10.0f * 0.03f, 1e-5f);
    EXPECT_EQ(system.runtime->externalForces, nullptr);
}
} // namespace
