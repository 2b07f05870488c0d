// The texture sheet module: the whole sheet with a constant and with cycles over a line, a
// fixed row and random rows, other animation types leaving the values, and sheets of zero or
// negative tile counts, which count as one tile instead of dividing by zero.
#include "Runtime/Graphics/ParticleSystem/Modules/TextureSheetModule.h"
#include "tests/Runtime/Graphics/ParticleSystem/ParticleModuleTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ParticleModuleTest;

namespace
{
// The count is odd, so with one, two or minus one cycles no age except 0 gives a whole number,
// where rounding could turn a result of 0 into one just below 1.
constexpr size_t kSheetParticles = 11;

ParticleBuffer Aged()
{
    ParticleBuffer b = MakeParticles(kSheetParticles);
    for (size_t i = 0; i < kSheetParticles; ++i)
        SetAge(b, i, float(i) / float(kSheetParticles));     // 0 .. 10/11, never 1
    return b;
}
}

TEST(TextureSheetModule, WholeSheetPlaysTheFramePositionTimesTheCycles)
{
    struct Case
    {
        const char* name;
        float cycles;
        bool constant;      // constant 0.5, otherwise the default line 0 -> 1
    };
    const Case cases[] = {
        {"constant 0.5, one cycle", 1.0f, true},
        {"constant 0.5, three cycles", 3.0f, true},
        {"line, one cycle", 1.0f, false},
        {"line, two cycles", 2.0f, false},
        {"line, minus one cycle", -1.0f, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TextureSheetModule module;
        module.cycles = test.cycles;
        if (test.constant)
        {
            // The curve is replaced before the scale is set. Setting the scale alone would only
            // stretch the module's default line instead of making a constant.
            module.frameOverTime = ParticleCurve();
            module.frameOverTime.scale = 0.5f;
        }
        ParticleBuffer b = Aged();
        // Frame values lie in [0, 1), so an entry the module failed to write still shows as -1.
        std::vector<float> frames(kSheetParticles, -1.0f);
        TextureSheetModule::Apply(module, b, frames.data(), 0, kSheetParticles);
        for (size_t i = 0; i < kSheetParticles; ++i)
        {
            SCOPED_TRACE(i);
            // Taking away the floor keeps the result positive for negative cycles: minus one cycle
            // at age 1/11 gives -0.091, which becomes 0.909. A plain remainder would stay
            // negative.
            const float f = test.cycles * (test.constant ? 0.5f : float(i) / float(kSheetParticles));
            EXPECT_NEAR(frames[i], f - std::floor(f), 1e-5f);
            EXPECT_GE(frames[i], 0.0f);
            EXPECT_LT(frames[i], 1.0f);
        }
    }
}

TEST(TextureSheetModule, TwoCyclesOfALineAtAgeThreeQuartersIsHalf)
{
    // The default line makes the frame position equal to the age, so 0.75 * 2 = 1.5 and only the
    // fraction is kept.
    TextureSheetModule module;
    module.cycles = 2.0f;
    ParticleBuffer b = MakeParticles(1);
    SetAge(b, 0, 0.75f);
    float frame = -1.0f;
    TextureSheetModule::Apply(module, b, &frame, 0, 1);
    EXPECT_NEAR(frame, 0.5f, 1e-5f);
}

TEST(TextureSheetModule, SingleRowPlaysAcrossItsRow)
{
    struct Case
    {
        const char* name;
        int32_t across, down, row;
        float low, high;    // every frame value in [low, high)
    };
    // A row covers 1 / down of the value range: row 2 of 4 is 0.5 to 0.75. A row outside the sheet
    // is held to the nearest one, so 9 becomes 3 and -3 becomes 0. With 0 tiles down there is one
    // row, which covers the whole range.
    const Case cases[] = {
        {"row 2 of 4 x 4", 4, 4, 2, 0.5f, 0.75f},
        {"row 0 of 3 x 2", 3, 2, 0, 0.0f, 0.5f},
        {"row past the sheet: the last", 4, 4, 9, 0.75f, 1.0f},
        {"negative row: the first", 4, 4, -3, 0.0f, 0.25f},
        {"0 tiles down counts as one row", 4, 0, 0, 0.0f, 1.0f},
        {"0 x 0 tiles", 0, 0, 1, 0.0f, 1.0f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        TextureSheetModule module;
        module.animationType = TextureSheetModule::kSingleRow;
        module.tilesX = test.across;
        module.tilesY = test.down;
        module.rowIndex = test.row;
        ParticleBuffer b = Aged();
        std::vector<float> frames(kSheetParticles, -1.0f);
        TextureSheetModule::Apply(module, b, frames.data(), 0, kSheetParticles);
        for (size_t i = 0; i < kSheetParticles; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_GE(frames[i], test.low);
            // The upper bound is strict because that value is already the first tile of the next
            // row.
            EXPECT_LT(frames[i], test.high);
        }
        // The phase runs across the row: the age sets the position within it.
        EXPECT_NEAR(frames[5] - frames[0], (test.high - test.low) * 5.0f / float(kSheetParticles), 1e-5f);
        // The outputs start at -1, a tile count that can never be right, so a value GetTiles does
        // not write is noticed.
        int32_t x = -1, y = -1;
        TextureSheetModule::GetTiles(module, x, y);
        EXPECT_EQ(x, std::max(1, test.across));
        EXPECT_EQ(y, std::max(1, test.down));
    }
}

TEST(TextureSheetModule, RandomRowGivesEachParticleItsOwnRow)
{
    TextureSheetModule module;
    module.animationType = TextureSheetModule::kSingleRow;
    module.tilesX = 2;
    module.tilesY = 8;
    module.randomRow = 1;
    // The ages are left as made, at 0, so the position along the row is 0 and the frame value
    // shows the row alone.
    ParticleBuffer b = MakeParticles(64);
    std::vector<float> frames(64, -1.0f);
    TextureSheetModule::Apply(module, b, frames.data(), 0, 64);
    bool rows[8] = {};
    for (size_t i = 0; i < 64; ++i)
    {
        SCOPED_TRACE(i);
        // The row is the random number times the tiles down, rounded down: 0.3 * 8 = 2.4 gives row
        // 2. The number has to stay below 1, or the row would be 8 and the array of flags would be
        // overrun.
        const float row = std::floor(8.0f * Randoms(b.randomSeed[i], kParticleSaltTextureSheetRow).x);
        EXPECT_NEAR(frames[i], row / 8.0f, 1e-5f);     // age 0: the row's first tile
        rows[int(row)] = true;
    }
    // Checks the spread: more than half of the eight rows must be used. One random number shared
    // by all the particles would fill a single row.
    EXPECT_GT(std::count(rows, rows + 8, true), 4);
}

TEST(TextureSheetModule, OtherAnimationTypesLeaveTheValues)
{
    TextureSheetModule module;
    // Type 2 is one the module does not act on, so Apply must return without writing.
    module.animationType = 2;
    ParticleBuffer b = Aged();
    std::vector<float> frames(kSheetParticles, 0.0f);
    // One value differs from 0, so leaving the array alone can be told from clearing it.
    frames[3] = 0.25f;
    TextureSheetModule::Apply(module, b, frames.data(), 0, kSheetParticles);
    for (size_t i = 0; i < kSheetParticles; ++i)
        EXPECT_EQ(frames[i], i == 3 ? 0.25f : 0.0f) << i;
}
