// Weather bursts (EffectBurst, C#): the particles each kind makes for the view, the parallax of
// the four depths, the ending that empties and unregisters a burst, the blips, the world's start
// of an effect (also through the dispatcher's -63) and the celebration (WeatherProbe).
#include "tests/Game/GameTestModule.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>
#include <mono/metadata/object.h>

#include <string>

namespace
{
MonoClass* WeProbe() { return ProbeClass("WeatherProbe"); }

// Turns a managed string into a std::string; a null reference becomes an empty one.
std::string WeText(MonoObject* value)
{
    if (!value)
        return "";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(value));
    // The copy is made before mono_free, because the UTF-8 buffer belongs to the caller and is
    // gone afterwards.
    std::string text(utf8);
    mono_free(utf8);
    return text;
}

void WeReset(int width, int height, int seed = 7) { CallStatic(WeProbe(), "Reset", {&width, &height, &seed}); }
int WeInt(const char* method) { return CallInt(WeProbe(), method, {}); }
// Returns the number of particles the new burst made.
int WeStart(int kind) { return CallInt(WeProbe(), "Start", {&kind}); }
void WeCamera(float x, float y) { CallStatic(WeProbe(), "SetCamera", {&x, &y}); }
void WeUpdate(int frames) { CallStatic(WeProbe(), "UpdateAll", {&frames}); }
// Needs both a positive registered number and the probe's own flag; the flag is not asked for when
// the number is 0. A boxed bool is read through its unboxed address as a MonoBoolean.
bool WeRegistered() { return UnboxInt(CallStatic(WeProbe(), "Registered", {})) > 0 && *static_cast<MonoBoolean*>(mono_object_unbox(CallStatic(WeProbe(), "IsRegistered", {}))) != 0; }
std::string WeStr(const char* method) { return WeText(CallStatic(WeProbe(), method, {})); }
std::string WeStr(const char* method, int a) { return WeText(CallStatic(WeProbe(), method, {&a})); }

// Gives every test a running runtime and a fresh 480 x 320 view; tests that loop over kinds or
// sizes reset again themselves so that no burst carries over.
class EffectBurstTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGameTestRuntime();
        WeReset(480, 320);
    }
};
}

TEST_F(EffectBurstTest, EachKindMakesItsParticlesForTheView)
{
    // The divisions drop the remainder: 153600 / 2000 is 76.8 and gives 76. On 960 x 640 the area
    // is 614400, so streaks give 614 + 50 = 664 and sprites 307.
    const struct
    {
        const char* name;
        int width, height, kind, particles;
    } cases[] = {
        {"streaks on 480 x 320: 153600 / 1000 + 50", 480, 320, 0, 203},
        {"drifting sprites on 480 x 320: 153600 / 2000", 480, 320, 2, 76},
        {"kind 1 none", 480, 320, 1, 0},
        {"kind 3 none", 480, 320, 3, 0},
        {"an unknown kind none", 480, 320, 9, 0},
        {"streaks on 960 x 640", 960, 640, 0, 664},
        {"drifting sprites on 960 x 640", 960, 640, 2, 307},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WeReset(c.width, c.height);
        EXPECT_EQ(WeStart(c.kind), c.particles);
        EXPECT_EQ(WeInt("Count"), c.particles);
    }
    WeReset(480, 320);
    WeStart(0);
    // A phase-size that ends at -1 means each streak's phase stays below its own size. Streaks use
    // all four depths and have no drift.
    EXPECT_EQ(WeStr("Ranges"), "depth 0..3 size 16..24 sway -1..1 phase-size -24..-1 drift 0..0");
    WeReset(480, 320);
    WeStart(2);
    // Sprites leave out depth 0 and use drift alone; size, sway and phase stay 0.
    EXPECT_EQ(WeStr("Ranges"), "depth 1..3 size 0..0 sway 0..0 phase-size 0..0 drift -1..1");
}

TEST_F(EffectBurstTest, BurstsWithoutParticlesStayRegisteredAndDrawNothing)
{
    for (int kind : {1, 3})
    {
        SCOPED_TRACE(kind);
        WeReset(480, 320);
        WeStart(kind);
        // Having no particles does not finish a burst by itself: after 500 updates it is still
        // registered, as nothing has set it ending.
        WeUpdate(500);
        EXPECT_TRUE(WeRegistered());
        EXPECT_EQ(WeStr("Paint"), "");
    }
}

// Screen x = map x - camera x: a particle at map x 100 (1000 tenths) with the camera at 0 and at
// 120. Depth 2 stays on the map (its map x does not change), depth 0 moves 2/3 of the scroll on
// the screen, depth 1 5/6, depth 3 7/6.
TEST_F(EffectBurstTest, TheDepthsScrollWithTheMapAtTheirParallax)
{
    // The moves are -120 * (4 + depth) / 6, so depth 0 gives -80 and depth 3 gives -140. They are
    // negative because the picture shifts left as the camera goes right.
    const struct
    {
        int depth;
        int screenMove;
    } cases[] = {{2, -120}, {0, -80}, {1, -100}, {3, -140}};
    for (int kind : {0, 2})
        for (const auto& c : cases)
        {
            SCOPED_TRACE("kind " + std::to_string(kind) + " depth " + std::to_string(c.depth));
            WeReset(480, 320);
            WeStart(kind);
            // Kind 2 draws with the particle sheet the shared pictures load; the probe's stands in.
            CallStatic(WeProbe(), "GiveSheet", {});
            int depth = c.depth, x = 1000, y = 500;
            CallStatic(WeProbe(), "OneParticle", {&depth, &x, &y});
            WeCamera(0, 0);
            const int before = CallInt(WeProbe(), "ScreenX", {});
            EXPECT_EQ(before, 100);
            WeCamera(120, 0);
            // No update runs between the two readings, so the difference comes from the camera
            // alone.
            const int after = CallInt(WeProbe(), "ScreenX", {});
            EXPECT_EQ(after - before, c.screenMove);
        }
}

TEST_F(EffectBurstTest, StreaksAreOnePixelWideLightGreyFillsAsHighAsTheirDepth)
{
    WeStart(0);
    // Positions are in tenths and the fraction is dropped: 2005 paints at 200 and 1239 at 123.
    // Depth 3 paints 4 pixels high.
    int depth = 3, x = 2005, y = 1239;
    CallStatic(WeProbe(), "OneParticle", {&depth, &x, &y});
    EXPECT_EQ(WeStr("Paint"), "color DDDDDD; rect 200 123 1 4");
}

TEST_F(EffectBurstTest, ParticlesStayInTheViewWhileTheCameraScrolls)
{
    for (int kind : {0, 2})
    {
        SCOPED_TRACE(kind);
        WeReset(480, 320);
        WeStart(kind);
        for (int step = 0; step < 60; step++)
        {
            // The camera moves before the update because the wrap happens in the update; measured
            // the other way round, particles would lag a step behind the view.
            WeCamera(static_cast<float>(step * 7), static_cast<float>(step * 3));
            WeUpdate(1);
            // A particle past the band moves by the band's width on its update (one wrap).
            ASSERT_LE(CallInt(WeProbe(), "WorstOutside", {}), 20) << "step " << step;
        }
        // Leaving the view while scrolling must wrap particles, not use them up and end the burst.
        EXPECT_TRUE(WeRegistered());
    }
}

TEST_F(EffectBurstTest, AnEndingBurstLosesItsParticlesAsTheyLeaveTheViewAndThenUnregisters)
{
    for (int kind : {0, 2})
    {
        SCOPED_TRACE(kind);
        WeReset(480, 320);
        const int initial = WeStart(kind);
        // Lets the burst run for a while first, so that the ending starts from particles spread by
        // normal movement.
        WeUpdate(300);
        // Kind 0 respawns for ever; kind 2 loses a sprite only after its sixth fall.
        if (kind == 0)
        {
            EXPECT_EQ(WeInt("Particles"), initial);
        }
        CallStatic(WeProbe(), "SetEnding", {});
        // Capturing begins only after the ending is set, so the count below covers just the
        // finish.
        LogCapture log;
        int last = WeInt("Particles"), frames = 0;
        bool fell = false;
        // The limit of 2000 frames turns a burst that never finishes into a failed check instead
        // of an endless loop.
        while (WeRegistered() && frames < 2000)
        {
            WeUpdate(1);
            ++frames;
            // Once the burst is unregistered its particles count as 0, which also makes the last
            // step down visible to fell.
            const int now = WeRegistered() ? WeInt("Particles") : 0;
            // The number may stay level but not rise: an ending burst must not respawn particles,
            // not even kind 0.
            ASSERT_LE(now, last);
            fell = fell || now < last;
            if (WeRegistered())
            {
                EXPECT_EQ(WeInt("Count"), now);
            }
            last = now;
        }
        EXPECT_TRUE(fell);
        EXPECT_FALSE(WeRegistered()) << "after " << frames << " frames";
        EXPECT_EQ(log.CountContaining("Weather burst of kind " + std::to_string(kind) + " finished"), 1u);
    }
}

TEST_F(EffectBurstTest, ABlipLeavesTheWorldAfterExactly200Updates)
{
    WeStart(0);
    const std::string life = WeStr("BlipLife");
    // The twelve characters include the space after 200, so a longer number such as 2000 does not
    // match.
    EXPECT_EQ(life.substr(0, 12), "updates 200 ") << life;
    EXPECT_NE(life.find(" at 30,40"), std::string::npos) << life;
}

TEST_F(EffectBurstTest, TheWorldEndsTheRunningEffectsAndStartsTheNewKind)
{
    // The three calls build on each other without a reset. Older bursts are marked as ending but
    // stay listed with their full counts, and -1 ends what runs without starting anything.
    EXPECT_EQ(WeStr("WorldStart", 0), "kind 0 particles 203");
    EXPECT_EQ(WeStr("WorldStart", 2), "kind 0 ending particles 203, kind 2 particles 76");
    EXPECT_EQ(WeStr("WorldStart", -1), "kind 0 ending particles 203, kind 2 ending particles 76");
}

TEST_F(EffectBurstTest, TheDispatchersM63ReachesTheWorld)
{
    MonoClass* dispatch = ProbeClass("DispatchProbe");
    CallStatic(dispatch, "Reset", {});
    WeReset(480, 320);
    int command = -63;
    LogCapture log;
    // The message carries the kind as a single signed byte: 0 starts streaks, and the -1 sent
    // below only ends them.
    CallStatic(dispatch, "Dispatch", {&command, NewSByteArray({0})});
    EXPECT_EQ(WeStr("Effects"), "kind 0 particles 203");
    EXPECT_TRUE(log.Contains("Weather burst of kind 0 started with 203 particles"));
    CallStatic(dispatch, "Dispatch", {&command, NewSByteArray({-1})});
    EXPECT_EQ(WeStr("Effects"), "kind 0 ending particles 203");
}

TEST_F(EffectBurstTest, TheCelebrationStartsDriftingSpritesOnlyWhileTheEffectSlotIsFree)
{
    // The argument is the state of the effect slot: 4 counts as taken and starts nothing, while -1
    // means free and starts kind 2 with its usual 76 sprites.
    EXPECT_EQ(WeStr("Celebrate", 4), "none ");
    EXPECT_EQ(WeStr("Celebrate", -1), "started kind 2 particles 76");
}
