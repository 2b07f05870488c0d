// The sub-emitters module: birth children after their delay and within their cycle, death
// children at a kill (two records, the rate over 1e-4 s), the pending list's capacity, the
// first emission into a child activating and listing it, and a frame of parents with children.
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace ParticleSystemTest;

namespace
{
// The alias gives the sub-emitter tests a suite name of their own while they use the same fixture
// class. Tests of whole frames or of direct emission use the fixture's own name.
typedef ParticleSystemFrameTest SubEmittersTest;

// A child emitting at the rate (per second) with an optional burst at time 0.
void MakeChild(ParticleSystem& child, float rate, uint16_t burstAtZero, bool looping = true, float duration = 5.0f, float delay = 0.0f)
{
    child.emission.rate.scale = rate;
    // Only the first burst slot is ever used. Without a burst the count is 0, so the slot written
    // below is not in use.
    child.emission.burstCount = burstAtZero > 0 ? 1 : 0;
    child.emission.burstTime[0] = 0.0f;
    child.emission.burstParticleCount[0] = burstAtZero;
    child.settings->looping = looping ? 1 : 0;
    child.settings->duration = duration;
    child.settings->startDelay = delay;
}

// The parent's tables built and a pending list of the capacity, deferring.
void PrepareDeferred(ParticleSystem& parent, uint32_t capacity)
{
    parent.subEmitters->enabled = 1;
    // With deferring on, an emission becomes a record on the parent's pending list instead of
    // particles in the child, which is what lets the tests inspect it.
    parent.runtime->deferSubEmissions = 1;
    // The children must be assigned to the parent before this helper runs, since a parent without
    // any builds no tables. A failed ASSERT returns from this helper only, not from the test that
    // called it.
    ASSERT_GT(parent.BuildSubEmitterTables(), 0);
    // The capacity is stored on its own because reserve may allocate more than asked for, so the
    // vector's own capacity is no exact limit.
    parent.runtime->pendingCapacity = capacity;
    parent.runtime->pendingSubEmissions.reserve(capacity);
}
}

TEST_F(SubEmittersTest, ABirthChildEmitsOnlyForParticlesOlderThanItsDelayAndWithinItsCycle)
{
    struct Case
    {
        const char* name;
        bool looping;
        float duration;
        float delay;
        float age;
        bool emits;
    };
    // A non-looping child ends at delay plus duration: with delay 1 and duration 2, age 3.5 is 2.5
    // into the child's time and past its end. A looping child has no such end, so even age 50
    // emits.
    const Case cases[] = {
        {"younger than the delay", true, 5.0f, 1.0f, 0.5f, false},
        {"older than the delay", true, 5.0f, 1.0f, 1.5f, true},
        {"within a non-looping cycle", false, 2.0f, 0.0f, 1.0f, true},
        {"past a non-looping cycle", false, 2.0f, 0.0f, 2.5f, false},
        {"past the delay plus the cycle", false, 2.0f, 1.0f, 3.5f, false},
        {"looping never ends", true, 2.0f, 0.0f, 50.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem parent;
        ParticleSystem& child = MakeUnlisted("birth child");
        // The burst is 0, so the count in a record can come only from the rate.
        MakeChild(child, 100.0f, 0, c.looping, c.duration, c.delay);
        parent.subEmitters->birth[0] = &child;
        parent.particles.SetExtraCount(1);
        const float dt = 0.1f;
        // Its age at the end of the step is c.age + dt.
        AddParticle(parent, Vector3f::zero, Vector3f(0.0f, 1.0f, 0.0f), 100.0f, c.age + dt);
        PrepareDeferred(parent, 16);
        SubEmittersModule::UpdateBirth(*parent.subEmitters, *parent.settings, *parent.runtime, parent.particles, 0, 1, dt);
        // A child outside its delay or cycle must queue no record at all.
        EXPECT_EQ(parent.runtime->pendingSubEmissions.size(), c.emits ? 1u : 0u);
        if (c.emits)
        {
            const SubEmission& record = parent.runtime->pendingSubEmissions[0];
            EXPECT_EQ(record.kind, SubEmission::kBirth);
            // The tolerance of one leaves room for a fraction being rounded either way.
            EXPECT_NEAR(record.count, 10, 1);   // 100 per second for 0.1 s
            // The child's time counts from the parent particle's age at the start of the step,
            // less the delay: age 1.5 with delay 1 gives 0.5.
            EXPECT_NEAR(record.childTime, c.age - c.delay, 1e-5f);
        }
    }
}

TEST_F(SubEmittersTest, AKillWithTwoDeathChildrenQueuesTwoRecordsAndMovesTheLastParticle)
{
    ParticleSystem parent;
    ParticleSystem& first = MakeUnlisted("first death child");
    ParticleSystem& second = MakeUnlisted("second death child");
    MakeChild(first, 0.0f, 3);
    MakeChild(second, 0.0f, 7);
    parent.subEmitters->death[0] = &first;
    parent.subEmitters->death[1] = &second;
    // The three particles differ only in x, so the checks can tell which one died and which one
    // was moved.
    AddParticle(parent, Vector3f(1.0f, 0.0f, 0.0f), Vector3f::zero, 1.0f);
    AddParticle(parent, Vector3f(2.0f, 0.0f, 0.0f), Vector3f::zero, 1.0f);
    AddParticle(parent, Vector3f(3.0f, 0.0f, 0.0f), Vector3f::zero, 1.0f);
    PrepareDeferred(parent, 16);
    // KillParticle lowers this count through the reference. The caller must go on with the lowered
    // count, as the slots past it no longer hold living particles.
    size_t count = parent.particles.Count();
    KillParticle(*parent.settings, *parent.runtime, parent.particles, 0, count);
    EXPECT_EQ(count, 2u);
    // The last particle fills the freed slot 0. A loop that kills while walking the buffer
    // therefore has to look at the same index again.
    EXPECT_EQ(parent.particles.position[0].x, 3.0f);
    const auto& pending = parent.runtime->pendingSubEmissions;
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].kind, SubEmission::kDeath);
    // Records follow the order of the death slots, and childIndex is the slot number.
    EXPECT_EQ(pending[0].childIndex, 0);
    EXPECT_EQ(pending[0].count, 3);
    EXPECT_EQ(pending[1].childIndex, 1);
    EXPECT_EQ(pending[1].count, 7);
    // The record holds the position of the particle that died, 1, and not the 3 now in its slot,
    // so it must be taken before the last particle is moved in.
    EXPECT_EQ(pending[0].position.x, 1.0f);
    EXPECT_FLOAT_EQ(pending[0].deltaTime, 1e-4f);
}

TEST_F(SubEmittersTest, ADeathChildWithoutABurstAtZeroEmitsOnlyAboveTenThousandPerSecond)
{
    struct Case
    {
        float rate;
        uint16_t burst;
        int32_t count;
    };
    // A death emits over 1e-4 s: 9999 per second gives 0.9999, which is cut to 0, while 20000
    // gives 2. A burst at time 0 counts in full even when the rate is 0.
    const Case cases[] = {{9999.0f, 0, 0}, {5000.0f, 0, 0}, {20000.0f, 0, 2}, {0.0f, 4, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " burst " << c.burst);
        ParticleSystem parent;
        ParticleSystem& child = MakeUnlisted("death child");
        MakeChild(child, c.rate, c.burst);
        parent.subEmitters->death[0] = &child;
        AddParticle(parent, Vector3f::zero, Vector3f::zero, 1.0f);
        PrepareDeferred(parent, 16);
        size_t count = 1;
        KillParticle(*parent.settings, *parent.runtime, parent.particles, 0, count);
        const auto& pending = parent.runtime->pendingSubEmissions;
        // A count of 0 queues no record, so such deaths take no room on the pending list.
        ASSERT_EQ(pending.size(), c.count > 0 ? 1u : 0u);
        if (c.count > 0)
        {
            EXPECT_EQ(pending[0].count, c.count);
        }
    }
}

TEST_F(SubEmittersTest, ThePendingListDropsRecordsBeyondItsCapacity)
{
    ParticleSystem parent;
    ParticleSystem& child = MakeUnlisted("death child");
    MakeChild(child, 0.0f, 2);
    parent.subEmitters->death[0] = &child;
    for (int i = 0; i < 6; ++i)
        AddParticle(parent, Vector3f(static_cast<float>(i), 0.0f, 0.0f), Vector3f::zero, 1.0f);
    // Six deaths with one child each meet room for four records, so two must be dropped.
    PrepareDeferred(parent, 4);
    size_t count = parent.particles.Count();
    // Index 0 stays valid until the count is 0, because each kill moves the last particle into it.
    // A full list must not stop the kill itself, or this loop would never end.
    while (count > 0)
        KillParticle(*parent.settings, *parent.runtime, parent.particles, 0, count);
    EXPECT_EQ(parent.runtime->pendingSubEmissions.size(), 4u);

    // The frame's capacity is held to 1024 however many particles may die.
    ParticleSystem big;
    ParticleSystem& deathChild = MakeUnlisted("big's death child");
    MakeChild(deathChild, 0.0f, 1);
    // PrepareDeferred is not used here, because PreUpdate has to build the tables and choose the
    // capacity itself.
    big.subEmitters->enabled = 1;
    big.subEmitters->death[0] = &deathChild;
    for (int i = 0; i < 3000; ++i)
        AddParticle(big, Vector3f::zero, Vector3f::zero, 1.0f);
    big.runtime->deferSubEmissions = 1;
    big.PreUpdate(0.03f);
    EXPECT_EQ(big.runtime->pendingCapacity, 1024u);
    // Freeing must also reset the capacity and the table pointer, so that nothing left from this
    // frame can be used in a later one.
    SubEmittersModule::FreeTables(*big.runtime);
    EXPECT_EQ(big.runtime->pendingCapacity, 0u);
    EXPECT_EQ(big.runtime->deathSubEmitters.children, nullptr);
}

TEST_F(ParticleSystemFrameTest, TheFirstEmissionActivatesAndListsTheChild)
{
    ParticleSystem& child = MakeUnlisted("child");
    // The child has no rate and no burst, so its particles can come only from the record.
    MakeChild(child, 0.0f, 0);
    child.startValues.lifetime.scale = 10.0f;
    // The braces zero the fields that are not set below.
    SubEmission record{};
    record.interval = 1.0f;
    record.position = Vector3f(4.0f, 5.0f, 6.0f);
    record.velocity = Vector3f(0.0f, 0.0f, 2.0f);
    record.count = 3;
    record.deltaTime = 1e-4f;
    ParticleSystem::EmitSubEmission(child, record, false);
    EXPECT_EQ(child.particles.Count(), 3u);
    EXPECT_EQ(child.runtime->playing, 1);
    // Both flags are set together: the child counts as playing, while its own emission is marked
    // as stopped.
    EXPECT_EQ(child.runtime->emissionStopped, 1);
    // The index is negative while a system is not listed, so this must hold before the next line
    // uses it to read the list.
    ASSERT_GE(child.updateListIndex, 0);
    EXPECT_EQ(GetParticleSystemUpdateList()[child.updateListIndex], &child);
    // A second emission keeps its place.
    const int32_t index = child.updateListIndex;
    ParticleSystem::EmitSubEmission(child, record, false);
    EXPECT_EQ(child.particles.Count(), 6u);
    EXPECT_EQ(child.updateListIndex, index);
    // A record of no particles changes nothing.
    record.count = 0;
    ParticleSystem::EmitSubEmission(child, record, false);
    EXPECT_EQ(child.particles.Count(), 6u);
}

TEST_F(SubEmittersTest, AChildThatIsGoneIsSkipped)
{
    ParticleSystem parent;
    ParticleSystem& child = MakeUnlisted("short-lived child");
    MakeChild(child, 0.0f, 4);
    // The same child sits in both slots, so it counts twice while it lives, and destroying one
    // object must empty both.
    parent.subEmitters->death[0] = &child;
    parent.subEmitters->death[1] = &child;
    ParticleSystem* found[2];
    EXPECT_EQ(SubEmittersModule::GetDeathChildren(*parent.subEmitters, found), 2);
    DestroyGameObjectHierarchy(child.GetGameObject());
    // Takes the entry off the fixture's list so that it does not keep an object already destroyed.
    // This relies on the child being the last object made.
    m_Objects.pop_back();
    EXPECT_EQ(SubEmittersModule::GetDeathChildren(*parent.subEmitters, found), 0);
    parent.subEmitters->enabled = 1;
    // PrepareDeferred cannot be used here, since it demands at least one child and both are gone.
    EXPECT_EQ(parent.BuildSubEmitterTables(), 0);
    AddParticle(parent, Vector3f::zero, Vector3f::zero, 1.0f);
    size_t count = 1;
    // The particle must still die when there are no tables to read children from.
    KillParticle(*parent.settings, *parent.runtime, parent.particles, 0, count);
    EXPECT_EQ(count, 0u);
}

TEST_F(ParticleSystemFrameTest, AFrameEmitsTheQueuedDeathsIntoTheChildAtTheFinish)
{
    // Only the parent is listed and steps in this frame. The child joins the update list through
    // the emission it receives.
    ParticleSystem& parent = MakeListed("parent");
    ParticleSystem& child = MakeUnlisted("child");
    MakeChild(child, 0.0f, 5);
    child.startValues.lifetime.scale = 10.0f;
    parent.runtime->playing = 1;
    // With its own emission off, the parent can gain no new particles, so its count must fall to
    // 0.
    parent.emission.enabled = 0;
    parent.subEmitters->enabled = 1;
    parent.subEmitters->death[0] = &child;
    // The lifetime of 0.01 is shorter than the step of 0.03, so both particles die in this frame:
    // two deaths with a burst of 5 make the 10 particles expected in the child.
    AddParticle(parent, Vector3f(1.0f, 1.0f, 1.0f), Vector3f::zero, 0.01f);
    AddParticle(parent, Vector3f(2.0f, 2.0f, 2.0f), Vector3f::zero, 0.01f);
    ParticleSystem::BeginUpdateAll(0.03f);
    // The child is read only after this call, which has to finish the jobs and empty the parent's
    // pending list into the child.
    ParticleSystem::SyncJobs();
    EXPECT_EQ(parent.particles.Count(), 0u);
    EXPECT_EQ(child.particles.Count(), 10u);
    EXPECT_GE(child.updateListIndex, 0);
    EXPECT_EQ(child.runtime->isSubEmitter, 1);
    EXPECT_EQ(parent.runtime->pendingSubEmissions.size(), 0u);
    ParticleSystem::EndUpdateAll();
    // The child steps with the next frame; its particles live on.
    ParticleSystem::BeginUpdateAll(0.03f);
    ParticleSystem::EndUpdateAll();
    // The child is now listed and has a burst at time 0 of its own, so staying at 10 also shows
    // that it does not emit by itself.
    EXPECT_EQ(child.particles.Count(), 10u);
}
