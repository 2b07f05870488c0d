// The limit velocity module: the magnitude limit with full, partial and no damping (direction
// kept, slow particles kept, a near-zero total speed ending at exactly zero), separate axes with
// the sign kept and in the module's own space, the curve paths of the magnitude limit, and a
// dampen outside 0..1.
#include "Runtime/Graphics/ParticleSystem/Modules/LimitVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

using namespace ParticleModuleTest;

namespace
{
// One row of a limit test. The single limit is written to the magnitude curve and to all three
// axis curves, so separateAxes alone decides which of them matter.
struct LimitCase
{
    const char* name;
    uint8_t separateAxes;
    float limit;
    float dampen;
    Vector3f velocity;
    Vector3f animated;
    Vector3f expected;  // velocity afterwards
};

void RunLimitCases(const LimitCase* cases, size_t count)
{
    for (size_t k = 0; k < count; ++k)
    {
        const LimitCase& test = cases[k];
        SCOPED_TRACE(test.name);
        ParticleSystem system;
        LimitVelocityModule& module = *system.limitVelocity;
        module.separateAxes = test.separateAxes;
        module.magnitude.scale = module.x.scale = module.y.scale = module.z.scale = test.limit;
        module.dampen = test.dampen;
        ParticleBuffer b = MakeParticles(3);
        b.velocity[1] = test.velocity;
        b.animatedVelocity[1] = test.animated;
        // The end index is exclusive, so 1, 2 updates only the middle one of three particles.
        // Starting at 1 shows that the module honours a range that does not begin at 0.
        LimitVelocityModule::Update(module, *system.settings, *system.runtime, b, 1, 2);
        const Vector3f v = b.velocity[1];
        EXPECT_TRUE(Near(v, test.expected)) << v.x << " " << v.y << " " << v.z;
        // The animated velocity counts towards the limited speed but must come out unchanged, so
        // velocity has to carry the whole correction.
        EXPECT_TRUE(Near(b.animatedVelocity[1], test.animated));
    }
}
}

TEST(LimitVelocityModule, MagnitudeDampsOnlyTheExcess)
{
    // Damping removes dampen * (speed - limit) from the total speed: 6 with limit 2 and dampen 0.5
    // loses 2 and ends at 4. With an animated part, the total (3, 4, 0) of speed 5 shrinks to
    // (1.2, 1.6, 0), and taking away the animated (0, 4, 0) leaves a velocity of (1.2, -2.4, 0).
    // In the near-zero row the total speed is about 6.4e-6, so velocity becomes the exact opposite
    // of the animated part.
    const LimitCase cases[] = {
        {"dampen 1: speed 5 to 2, same direction", 0, 2.0f, 1.0f, Vector3f(3, 4, 0), Vector3f::zero, Vector3f(1.2f, 1.6f, 0)},
        {"dampen 1: speed 1 stays", 0, 2.0f, 1.0f, Vector3f(0.6f, 0, 0.8f), Vector3f::zero, Vector3f(0.6f, 0, 0.8f)},
        {"dampen 0.5: half the excess", 0, 2.0f, 0.5f, Vector3f(0, -6, 0), Vector3f::zero, Vector3f(0, -4, 0)},
        {"dampen 0: fast particle unchanged", 0, 0.5f, 0.0f, Vector3f(0, 0, 9), Vector3f::zero, Vector3f(0, 0, 9)},
        {"dampen 0: slow particle unchanged", 0, 0.5f, 0.0f, Vector3f(2e-5f, 0, 0), Vector3f::zero, Vector3f(2e-5f, 0, 0)},
        {"on the total with the animated velocity", 0, 2.0f, 1.0f, Vector3f(3, 0, 0), Vector3f(0, 4, 0), Vector3f(1.2f, -2.4f, 0)},
        {"total speed at most 1e-5 ends at zero", 0, 2.0f, 1.0f, Vector3f(4e-6f, 0, 0), Vector3f(0, 5e-6f, 0), Vector3f(0, -5e-6f, 0)},
        {"dampen above 1 counts as 1", 0, 2.0f, 7.0f, Vector3f(3, 4, 0), Vector3f::zero, Vector3f(1.2f, 1.6f, 0)},
        {"dampen below 0 counts as 0", 0, 2.0f, -3.0f, Vector3f(3, 4, 0), Vector3f::zero, Vector3f(3, 4, 0)},
        {"negative limit counts as 0", 0, -2.0f, 1.0f, Vector3f(3, 4, 0), Vector3f::zero, Vector3f(0, 0, 0)},
    };
    RunLimitCases(cases, std::size(cases));
}

TEST(LimitVelocityModule, SeparateAxesKeepTheSign)
{
    // Each axis is compared by its absolute value and gets its sign back. For -3 with limit 1 the
    // excess is 2, so dampen 0.25 removes 0.5 and leaves -2.5, while 0.5 lies under the limit and
    // stays. In the last row the total (-3, 2, 0) is limited to (-1, 1, 0), and subtracting the
    // animated (0, 2, 0) gives (-1, -1, 0).
    const LimitCase cases[] = {
        {"limit 1, dampen 1", 1, 1.0f, 1.0f, Vector3f(-3, 0.5f, 2), Vector3f::zero, Vector3f(-1, 0.5f, 1)},
        {"limit 1, dampen 0.25", 1, 1.0f, 0.25f, Vector3f(-3, 0.5f, 2), Vector3f::zero, Vector3f(-2.5f, 0.5f, 1.75f)},
        {"on the total with the animated velocity", 1, 1.0f, 1.0f, Vector3f(-3, 0, 0), Vector3f(0, 2, 0), Vector3f(-1, -1, 0)},
    };
    RunLimitCases(cases, std::size(cases));
}

TEST(LimitVelocityModule, NearZeroTotalEndsAtExactlyZero)
{
    ParticleSystem system;
    ParticleBuffer b = MakeParticles(1);
    b.velocity[0] = Vector3f(3e-6f, -2e-6f, 1e-6f);
    b.animatedVelocity[0] = Vector3f(-1e-6f, 4e-6f, 2e-6f);
    LimitVelocityModule::Update(*system.limitVelocity, *system.settings, *system.runtime, b, 0, 1);
    const Vector3f total = b.velocity[0] + b.animatedVelocity[0];
    // The comparison is exact on purpose. The total starts at (2e-6, 2e-6, 3e-6), a speed of about
    // 4.1e-6, which a tolerance could accept even if the module had left it alone.
    EXPECT_EQ(total.x, 0.0f);
    EXPECT_EQ(total.y, 0.0f);
    EXPECT_EQ(total.z, 0.0f);
}

TEST(LimitVelocityModule, SeparateAxesLimitInTheModulesSpace)
{
    // World-space system, emitter-space limits: emitter x is world -z. Limit 1 on emitter x only.
    ParticleSystem system;
    system.runtime->emitterMatrix = QuarterTurnEmitter();
    LimitVelocityModule& module = *system.limitVelocity;
    module.separateAxes = 1;
    module.x.scale = 1.0f;
    // A limit of 100 is far above any component used here, so only the x limit can change the
    // velocity.
    module.y.scale = module.z.scale = 100.0f;
    ParticleBuffer b = MakeParticles(1);
    b.velocity[0] = Vector3f(5, 0, -4);
    // World z of -4 is 4 along emitter x, which is limited to 1 and turned back to world z of -1.
    // World x of 5 lies on another emitter axis and passes under the limit of 100.
    LimitVelocityModule::Update(module, *system.settings, *system.runtime, b, 0, 1);
    EXPECT_TRUE(Near(b.velocity[0], Vector3f(5, 0, -1), 1e-4f)) << b.velocity[0].x << " " << b.velocity[0].z;
    // Same space: world x is limited.
    module.inWorldSpace = 1;
    // The first update wrote its result into the buffer, so the start velocity has to be restored
    // before the second run.
    b.velocity[0] = Vector3f(5, 0, -4);
    LimitVelocityModule::Update(module, *system.settings, *system.runtime, b, 0, 1);
    EXPECT_TRUE(Near(b.velocity[0], Vector3f(1, 0, -4), 1e-4f));
}

TEST(LimitVelocityModule, MagnitudeLimitFollowsItsCurveOnEveryPath)
{
    struct Case
    {
        const char* name;
        // The lambdas in the table capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*setup)(ParticleCurve& c);
    };
    const Case cases[] = {
        {"single-piece line", [](ParticleCurve& c) { MakeLine(c, 1.0f, 3.0f, true); }},
        {"two-piece random lines", [](ParticleCurve& c) { MakeLine(c, 1.0f, 3.0f, true, kParticleCurveRandomBetweenCurves, 0.5f, 0.5f); }},
        {"keyframe line", [](ParticleCurve& c) { MakeLine(c, 2.0f, 0.0f, false); }},
        {"keyframe between constants", [](ParticleCurve& c) { MakeConstants(c, 0.5f, 2.5f); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ParticleSystem system;
        LimitVelocityModule& module = *system.limitVelocity;
        test.setup(module.magnitude);
        ParticleBuffer b = MakeParticles(6);
        for (size_t i = 0; i < 6; ++i)
        {
            // Dividing by 5 for six particles gives the ages 0, 0.2, 0.4, 0.6, 0.8 and 1, so both
            // ends of each curve are sampled.
            SetAge(b, i, float(i) / 5.0f);
            // A speed of 10 exceeds every limit these curves are set up with, so each particle is
            // limited. As the motion is along y only, the y component afterwards is the limit
            // itself.
            b.velocity[i] = Vector3f(0, 10, 0);
        }
        LimitVelocityModule::Update(module, *system.settings, *system.runtime, b, 0, 6);
        for (size_t i = 0; i < 6; ++i)
        {
            SCOPED_TRACE(i);
            // Random curves must be checked with the number the module drew, which the particle's
            // seed and this module's salt reproduce.
            const float r = Randoms(b.randomSeed[i], kParticleSaltLimitVelocity).x;
            EXPECT_NEAR(b.velocity[i].y, Expected(module.magnitude, float(i) / 5.0f, r), 1e-4f);
        }
    }
}
