// The frame's update jobs on the real job scheduler: several systems with birth and death
// children step on the workers; every reader syncs first (the queued-renderer update), and the
// result matches the same frames run without workers.
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Threads/JobScheduler.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleSystemTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ParticleSystemTest;

namespace
{
class ParticleJobsTest : public ParticleSystemFrameTest
{
protected:
    // Eight parents (60 per second, lifetime 0.2 s) each with a birth child and a death child;
    // frames of 0.05 s. The particle counts of every system after each frame, read after the
    // sync the scene renderer runs before its queued renderers.
    std::vector<size_t> RunFrames(int frames)
    {
        std::vector<ParticleSystem*> systems;
        for (int i = 0; i < 8; ++i)
        {
            ParticleSystem& parent = MakeListed("parent" + std::to_string(i));
            ParticleSystem& birth = MakeUnlisted("birth" + std::to_string(i));
            ParticleSystem& death = MakeUnlisted("death" + std::to_string(i));
            parent.Play();
            parent.emission.rate.scale = 60.0f;
            parent.startValues.lifetime.scale = 0.2f;
            parent.subEmitters->enabled = 1;
            parent.subEmitters->birth[0] = &birth;
            parent.subEmitters->death[0] = &death;
            birth.emission.rate.scale = 40.0f;
            birth.startValues.lifetime.scale = 0.1f;
            death.emission.rate.scale = 0.0f;
            death.emission.burstCount = 1;
            death.emission.burstParticleCount[0] = 3;
            death.startValues.lifetime.scale = 0.1f;
            systems.insert(systems.end(), {&parent, &birth, &death});
        }
        std::vector<size_t> counts;
        for (int frame = 0; frame < frames; ++frame)
        {
            ParticleSystem::BeginUpdateAll(0.05f);
            UpdateQueuedRenderersAndParticleJobs();
            EXPECT_FALSE(ParticleSystem::JobsPending());
            for (ParticleSystem* system : systems)
                counts.push_back(system->particles.Count());
            ParticleSystem::EndUpdateAll();
        }
        return counts;
    }
};
}

TEST_F(ParticleJobsTest, SystemsWithChildrenStepOnTheWorkersAsTheyDoWithout)
{
    ASSERT_EQ(GetJobScheduler(), nullptr);
    const std::vector<size_t> inline_ = RunFrames(12);
    TearDown();
    SetUp();
    CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    const std::vector<size_t> onWorkers = RunFrames(12);
    TearDown();
    DestroyJobScheduler();
    SetUp();
    EXPECT_EQ(onWorkers, inline_);
    size_t children = 0;
    for (size_t i = 0; i < inline_.size(); ++i)
        children += i % 3 != 0 ? inline_[i] : 0;
    EXPECT_GT(children, 0u) << "the children received particles";
}
