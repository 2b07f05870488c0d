// Shader keywords: the fixed indexes, new names, the 64-name limit and the current set's bits.
#include "Runtime/Shaders/Keywords/ShaderKeywords.h"

#include <gtest/gtest.h>

namespace
{
    // Checks how keyword names map to indexes and how an index maps to a bit of a 64-bit set. The
    // name tests share one process-wide table, so their fixture clears it before and after each
    // test. The set tests work on a local value or on the global current set, and the latter has
    // to be left clear. The order of this array matters: a name's position is the index expected
    // for it.
    const char* const kFixedKeywords[] = {
        "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_OFF", "SHADOWS_DEPTH",
        "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE", "LIGHTMAP_OFF",
        "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_ON", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "HDR_LIGHT_PREPASS_ON",
    };

    struct FreshKeywordTable : ::testing::Test
    {
        void SetUp() override { CleanupShaderKeywords(); }
        void TearDown() override { CleanupShaderKeywords(); }
    };
}

TEST_F(FreshKeywordTable, FirstNewNameComesAfterTheFixedKeywords)
{
    // Asked for before any fixed name, yet it gets 19, because the fixed names hold 0 to 18 from
    // the start.
    EXPECT_EQ(GetShaderKeywordIndex("MY_KEYWORD"), 19);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(GetShaderKeywordIndex(kFixedKeywords[i]), i) << kFixedKeywords[i];
    // A repeated lookup adds nothing, so the next new name gets 20.
    EXPECT_EQ(GetShaderKeywordIndex("MY_KEYWORD"), 19);
    // Names are case-sensitive.
    EXPECT_EQ(GetShaderKeywordIndex("lightmap_on"), 20);
}

TEST_F(FreshKeywordTable, FixedIndexesHoldWhateverIsLookedUpFirst)
{
    EXPECT_EQ(GetShaderKeywordIndex("LIGHTMAP_ON"), 13);
    CleanupShaderKeywords();
    EXPECT_EQ(GetShaderKeywordIndex("OTHER"), 19);
    EXPECT_EQ(GetShaderKeywordIndex("LIGHTMAP_ON"), 13);
}

TEST_F(FreshKeywordTable, NamesPastSixtyFourHaveNoBit)
{
    // These 45 names take 19 to 63, the last indexes that have a bit.
    for (int i = 19; i < 64; ++i)
        EXPECT_EQ(GetShaderKeywordIndex("EXTRA_" + std::to_string(i)), i);
    EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), 64);
    EXPECT_EQ(GetShaderKeywordIndex("ONE_TOO_MANY"), 64);
    EXPECT_EQ(GetShaderKeywordIndex("EXTRA_63"), 63);

    const ShaderKeywordSet before = GetCurrentShaderKeywords();
    // An index outside 0 to 63, such as the 64 returned above, must leave the set unchanged.
    EnableShaderKeyword(64);
    EnableShaderKeyword(-1);
    EXPECT_EQ(GetCurrentShaderKeywords(), before);
}

TEST(ShaderKeywordSet, BitsLandInTheirWord)
{
    struct Case { int index; uint32_t low, high; };
    // Index 32 is bit 0 of the high word and 63 is its bit 31.
    const Case cases[] = {{0, 1u, 0}, {13, 1u << 13, 0}, {31, 1u << 31, 0}, {32, 0, 1u}, {63, 0, 1u << 31}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        ShaderKeywordSet set;
        set.Enable(c.index);
        EXPECT_EQ(set.low, c.low);
        EXPECT_EQ(set.high, c.high);
        EXPECT_TRUE(set.IsEnabled(c.index));
        EXPECT_EQ(set.Mask(), uint64_t(1) << c.index);
        set.Disable(c.index);
        EXPECT_EQ(set, ShaderKeywordSet());
    }
}

TEST(ShaderKeywordSet, CurrentSetStartsClearAndSwitchesByIndex)
{
    // Holds only while no earlier test leaves a keyword on, so this one ends by switching off both
    // of its own.
    EXPECT_EQ(GetCurrentShaderKeywords(), ShaderKeywordSet());
    EnableShaderKeyword(13);
    EnableShaderKeyword(40);
    EXPECT_EQ(GetCurrentShaderKeywords().Mask(), (uint64_t(1) << 13) | (uint64_t(1) << 40));
    DisableShaderKeyword(13);
    EXPECT_EQ(GetCurrentShaderKeywords().Mask(), uint64_t(1) << 40);
    DisableShaderKeyword(40);
    EXPECT_EQ(GetCurrentShaderKeywords(), ShaderKeywordSet());
}
