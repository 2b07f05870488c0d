// The legacy emitters and animator: the paused frame, one-shot and rate emission with its carry,
// the particle ceiling, damping and growth independent of the frame rate, the colour animation,
// autodestruct, inactive objects, and the generators' seeds.
#include "tests/Runtime/Particles/LegacyParticleTestSupport.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/GameCode/CallDelayed.h"

#include <cmath>

using namespace LegacyParticleTest;

namespace
{
class LegacyEmitterTest : public LegacyParticleFixture
{
};

// Relies on nothing having drawn from the two shared generators yet: the first state word equals
// the seed only before the state moves on.
TEST_F(LegacyEmitterTest, TheGeneratorsStartFromTheirSeeds)
{
    EXPECT_EQ(GetParticleAnimatorRandom().x, 2u);
    EXPECT_EQ(GetParticleEmissionRandom().x, 5u);
    // A separate state built from the same seed, so the draw below leaves the shared emission
    // generator where it is.
    RandomGeneratorState a = RandomGeneratorState::FromSeed(5);
    const float r = NextParticleRandom(a);
    EXPECT_GE(r, 0.0f);
    EXPECT_LT(r, 1.0f);
    // One draw moves the state words down a place, so the new y is the old z. This pins a single
    // step of the state for each call.
    EXPECT_EQ(a.y, RandomGeneratorState::FromSeed(5).z);
}

// Both 5e-5 and 9e-5 lie below the minimum delta. The last frame checks the two halves apart: an
// unchanged count means no emission, and an unchanged energy means the animator did not run
// either, since it would have taken 9e-5 off.
TEST_F(LegacyEmitterTest, AFrameBelowTheMinimumDeltaUpdatesNothing)
{
    FixedEmitter& emitter = MakeEmitter(true);
    emitter.m_MinEmission = emitter.m_MaxEmission = 1000.0f;
    UpdateAllParticleEmitters(5e-5f);
    EXPECT_TRUE(emitter.GetParticles().empty());
    UpdateAllParticleEmitters(0.1f);
    ASSERT_FALSE(emitter.GetParticles().empty());
    const float energy = emitter.GetParticles()[0].energy;
    const size_t count = emitter.GetParticles().size();
    UpdateAllParticleEmitters(9e-5f);
    EXPECT_EQ(emitter.GetParticles().size(), count);
    EXPECT_EQ(emitter.GetParticles()[0].energy, energy);
}

// Taken as a rate, 10 per second over 0.1 s would give one particle; one-shot gives all 10 in a
// single frame. The three survivors left by resize are enough to hold back the next burst, and no
// animator is present to age them away, so clearing the array is what lets it fire again.
TEST_F(LegacyEmitterTest, OneShotEmitsTheWholeMaximumOnlyWhenNoneIsAlive)
{
    FixedEmitter& emitter = MakeEmitter(false);
    emitter.m_OneShot = 1;
    emitter.m_MinEmission = emitter.m_MaxEmission = 10.0f;
    UpdateAllParticleEmitters(0.1f);
    EXPECT_EQ(emitter.GetParticles().size(), 10u);
    emitter.GetParticles().resize(3);
    UpdateAllParticleEmitters(0.1f);
    EXPECT_EQ(emitter.GetParticles().size(), 3u);
    emitter.GetParticles().clear();
    UpdateAllParticleEmitters(0.1f);
    EXPECT_EQ(emitter.GetParticles().size(), 10u);
}

// Each frame earns 2.5 * 0.1 = 0.25 of a particle, and the fraction has to be carried between
// frames. It reaches 1 on the fourth frame (index 3), then again at indices 7 and 11. Dropping the
// carry would leave the emitter empty for good, and rounding each frame up would emit twelve.
TEST_F(LegacyEmitterTest, ARateOfTwoAndAHalfAtATenthOfASecondEmitsEveryFourthFrame)
{
    FixedEmitter& emitter = MakeEmitter(false);
    emitter.m_MinEmission = emitter.m_MaxEmission = 2.5f;
    emitter.m_MaxEnergy = 100.0f;
    const size_t expected[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3};
    for (size_t frame = 0; frame < std::size(expected); ++frame)
    {
        SCOPED_TRACE(frame);
        UpdateAllParticleEmitters(0.1f);
        EXPECT_EQ(emitter.GetParticles().size(), expected[frame]);
    }
}

// Each frame asks for 1e6 * 0.5 = 500000 particles, so emission has to be cut to the room that is
// left. The direct Emit call afterwards shows that this path respects the same ceiling as the
// per-frame one.
TEST_F(LegacyEmitterTest, EmissionStopsAtTheParticleCeiling)
{
    FixedEmitter& emitter = MakeEmitter(false);
    emitter.m_MinEmission = emitter.m_MaxEmission = 1e6f;
    emitter.m_MaxEnergy = 100.0f;
    for (int frame = 0; frame < 3; ++frame)
        UpdateAllParticleEmitters(0.5f);
    EXPECT_EQ(emitter.GetParticles().size(), static_cast<size_t>(kMaxLegacyParticles));
    emitter.Emit(5000, 10.0f);
    EXPECT_EQ(emitter.GetParticles().size(), static_cast<size_t>(kMaxLegacyParticles));
}

// The first frame emits 100 * 0.1 = 10 particles while the object is active. The count then guards
// against emission and the energy against ageing; the assertion that there are particles also
// makes reading element 0 valid.
TEST_F(LegacyEmitterTest, AnInactiveObjectNeitherEmitsNorAnimates)
{
    FixedEmitter& emitter = MakeEmitter(true);
    emitter.m_MinEmission = emitter.m_MaxEmission = 100.0f;
    UpdateAllParticleEmitters(0.1f);
    const size_t count = emitter.GetParticles().size();
    ASSERT_GT(count, 0u);
    const float energy = emitter.GetParticles()[0].energy;
    emitter.GetGameObjectPtr()->Deactivate();
    ASSERT_FALSE(emitter.GetGameObjectPtr()->IsActive());
    UpdateAllParticleEmitters(0.1f);
    EXPECT_EQ(emitter.GetParticles().size(), count);
    EXPECT_EQ(emitter.GetParticles()[0].energy, energy);
}

class LegacyAnimatorTest : public LegacyParticleFixture
{
protected:
    // n particles moving along x at speed 1 with a long life.
    static ParticleArray Moving(size_t n)
    {
        ParticleArray particles(kMemParticles);
        particles.resize(n);
        for (Particle& p : particles)
        {
            p.velocity = Vector3f(1, 0, 0);
            p.size = 1.0f;
            p.energy = p.startEnergy = 1000.0f;
        }
        return particles;
    }
};

// Damping is the share of the velocity kept per second, so a frame must multiply by 0.5 to the
// power dt. With dt = 0.25 that is about 0.841, and four frames give 0.5. A linear factor of 1 -
// 0.5 * 0.25 = 0.875 would end at about 0.586 and fail.
TEST_F(LegacyAnimatorTest, DampingHalfHalvesTheVelocityPerSecondAtAnyFrameRate)
{
    const float steps[] = {0.01f, 0.02f, 0.1f, 0.25f, 0.5f};
    for (float dt : steps)
    {
        SCOPED_TRACE(dt);
        // No game object holds this animator, so TearDown does not reach it and each round has to
        // delete its own.
        ParticleAnimator& animator = *NewComponentOf<ParticleAnimator>();
        animator.m_Damping = 0.5f;
        animator.m_DoesAnimateColor = 0;
        ParticleArray particles = Moving(2);
        PrivateParticleInfo info{};
        // Rounded rather than truncated: a quotient that falls just under a whole number would
        // otherwise cost one frame.
        const int frames = static_cast<int>(std::lround(1.0f / dt));
        for (int i = 0; i < frames; ++i)
            animator.AnimateParticles(particles, info, Vector3f::zero, dt);
        EXPECT_NEAR(particles[0].velocity.x, 0.5f, 1e-4f);
        DeleteObjectWithLabel(&animator);
    }
}

// Sizes scale by (1 + growth) to the power dt: ten frames of 0.1 s at -0.5 take size 1 to 0.5. The
// maximum stays at m_MaxSize = 2, because with shrinking particles none is larger than at birth.
TEST_F(LegacyAnimatorTest, NegativeGrowthHalvesSizesAndKeepsTheMaximumGrownSize)
{
    FixedEmitter& emitter = MakeEmitter(true);
    ParticleAnimator& animator = *emitter.GetGameObjectPtr()->QueryComponent<ParticleAnimator>();
    animator.m_SizeGrow = -0.5f;
    emitter.m_MaxSize = 2.0f;
    emitter.m_MaxEnergy = 10.0f;
    // Keeps the per-frame emission out, so the one particle from Emit stays the only one and
    // element 0 is known.
    emitter.m_Emit = 0;
    emitter.Emit(1, 10.0f);
    for (int i = 0; i < 10; ++i)
        UpdateAllParticleEmitters(0.1f);
    EXPECT_NEAR(emitter.GetParticles()[0].size, 0.5f, 1e-4f);
    EXPECT_EQ(emitter.GetPrivateInfo().maxGrownSize, 2.0f);
    // Growth above 0 grows the maximum over the maximum energy.
    animator.m_SizeGrow = 1.0f;
    // One frame is enough, because the maximum is worked out from m_MaxSize and m_MaxEnergy and
    // not built up step by step: 2 * (1 + 1)^10 = 2048.
    UpdateAllParticleEmitters(0.1f);
    EXPECT_NEAR(emitter.GetPrivateInfo().maxGrownSize, 2.0f * std::pow(2.0f, 10.0f), 1e-2f);
}

// Red rises by 60 per colour step, so the last step is 240. With 2 of 4 energy left the particle
// is halfway through the steps, at index 2, which gives 120.
TEST_F(LegacyAnimatorTest, ColoursRunFromTheFirstAtBirthToTheLastAtDeath)
{
    ParticleAnimator& animator = *NewComponentOf<ParticleAnimator>();
    for (int i = 0; i < ParticleAnimator::kColorSteps; ++i)
        animator.m_ColorAnimation[i] = ColorRGBA32(static_cast<unsigned char>(i * 60), 0, 0, 255);
    struct Case
    {
        float energyLeft;       // of a start energy of 4 after the step
        unsigned char red;
    } const cases[] = {{4.0f - 1e-6f, 0}, {2.0f, 120}, {1e-4f, 240}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.energyLeft);
        ParticleArray particles = Moving(1);
        particles[0].startEnergy = 4.0f;
        // The step takes 1e-3 off before the colour is chosen, so that much is added first and the
        // colour belongs to exactly energyLeft. Even the smallest case keeps 1e-4 and therefore
        // survives.
        particles[0].energy = c.energyLeft + 1e-3f;
        PrivateParticleInfo info{};
        animator.AnimateParticles(particles, info, Vector3f::zero, 1e-3f);
        ASSERT_EQ(particles.size(), 1u);
        EXPECT_NEAR(particles[0].color.r, c.red, 1);
    }
    DeleteObjectWithLabel(&animator);
}

// Particle 0 has 0.05 energy against a step of 0.1 and dies, so the last one, at x = 7, takes its
// slot. The loop has to visit that slot again: moving on would leave the particle at 7 with its
// full energy instead of 7.1 and 999.9.
TEST_F(LegacyAnimatorTest, AParticleOutOfEnergyIsReplacedByTheLastAndThatOneIsAnimated)
{
    ParticleAnimator& animator = *NewComponentOf<ParticleAnimator>();
    ParticleArray particles = Moving(3);
    particles[0].energy = 0.05f;
    particles[2].position = Vector3f(7, 0, 0);
    PrivateParticleInfo info{};
    animator.AnimateParticles(particles, info, Vector3f::zero, 0.1f);
    ASSERT_EQ(particles.size(), 2u);
    EXPECT_NEAR(particles[0].position.x, 7.1f, 1e-5f);
    EXPECT_NEAR(particles[0].energy, 1000.0f - 0.1f, 1e-3f);
    DeleteObjectWithLabel(&animator);
}

// Traces one burst with energy 0.25 in steps of 0.1. New particles already age in the frame they
// are born, so they hold 0.15, then 0.05, and die in the frame after that. The one further frame
// would start a new burst if the emitter were still allowed to fire.
TEST_F(LegacyAnimatorTest, AutodestructWaitsUntilParticlesLivedAndAllDied)
{
    // A manager of the test's own makes its call count show just the destruction requests made
    // here; the previous one is kept so that it can be put back.
    GameManager* previous = FindGameManager(kDelayedCallManagerSlot);
    DelayedCallManager* calls =
        static_cast<DelayedCallManager*>(CreateObjectOfClass(ClassID(DelayedCallManager), 0, kMemBaseObject, kCreateObjectDefault));
    SetGameManager(kDelayedCallManagerSlot, calls);
    FixedEmitter& emitter = MakeEmitter(true);
    ParticleAnimator& animator = *emitter.GetGameObjectPtr()->QueryComponent<ParticleAnimator>();
    animator.m_Autodestruct = ParticleAnimator::kAutodestructArmed;
    emitter.m_OneShot = 1;
    emitter.m_Emit = 0;
    emitter.m_MinEmission = emitter.m_MaxEmission = 3.0f;
    emitter.m_MaxEnergy = 0.25f;
    PrivateParticleInfo& info = emitter.GetPrivateInfo();
    UpdateAllParticleEmitters(0.1f); // never emitted: nothing to destroy
    EXPECT_FALSE(animator.ShouldAutodestruct(info));
    EXPECT_EQ(calls->GetCallCount(), 0u);
    emitter.m_Emit = 1;
    UpdateAllParticleEmitters(0.1f);
    EXPECT_EQ(emitter.GetParticles().size(), 3u);
    EXPECT_EQ(animator.m_Autodestruct, ParticleAnimator::kAutodestructSeen);
    EXPECT_EQ(calls->GetCallCount(), 0u);
    UpdateAllParticleEmitters(0.1f);
    EXPECT_EQ(calls->GetCallCount(), 0u); // still alive
    for (int i = 0; i < 2; ++i)
        UpdateAllParticleEmitters(0.1f);
    // All died: the one-shot emitter does not fire again and the object is due for destruction.
    EXPECT_TRUE(emitter.GetParticles().empty());
    EXPECT_GE(calls->GetCallCount(), 1u);
    // Pending calls go first, as the fixture destroys the emitter object later. The slot is
    // restored before the delete so that it never points at a dead manager.
    calls->ClearAll();
    SetGameManager(kDelayedCallManagerSlot, previous);
    DeleteObjectWithLabel(calls);
}

// With energy 0.15 the burst holds 0.05 after its birth frame and dies in the second. That frame
// ends empty because emission comes before animation: the emitter still saw live particles when it
// was asked, and only the third frame finds none and fires.
TEST_F(LegacyAnimatorTest, WithoutAutodestructAFinishedOneShotFiresAgain)
{
    FixedEmitter& emitter = MakeEmitter(true);
    emitter.m_OneShot = 1;
    emitter.m_MinEmission = emitter.m_MaxEmission = 3.0f;
    emitter.m_MaxEnergy = 0.15f;
    UpdateAllParticleEmitters(0.1f);
    EXPECT_EQ(emitter.GetParticles().size(), 3u);
    UpdateAllParticleEmitters(0.1f);
    EXPECT_TRUE(emitter.GetParticles().empty());
    UpdateAllParticleEmitters(0.1f);
    EXPECT_EQ(emitter.GetParticles().size(), 3u);
}
} // namespace
