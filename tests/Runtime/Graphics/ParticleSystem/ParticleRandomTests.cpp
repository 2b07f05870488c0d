// Per-particle random numbers against values worked out by hand from the steps (seed plus the
// start values' salt, the multiply-add, the shifts), the salt's effect and the xorshift
// sequence's seeding and steps.
#include "Runtime/Graphics/ParticleSystem/ParticleRandom.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

TEST(ParticleRandom, MatchesTheHandComputedTable)
{
    struct Case
    {
        uint32_t seed;
        uint32_t bits;  // the 23-bit value before scaling
    };
    const Case cases[] = {
        {0x00000000u, 0x730B6Eu},
        {0x00000001u, 0x263D9Eu},
        {0x12345678u, 0x23BBD9u},
        {0xFFFFFFFFu, 0x3CF231u},
        {0x69551C1Du, 0x370236u},  // seed + salt wraps to 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seed);
        const float expected = static_cast<float>(c.bits) / 8388608.0f;
        EXPECT_EQ(ParticleRandom(c.seed), expected);
        EXPECT_EQ(ParticleRandom(c.seed), ParticleRandom(c.seed));
    }
}

TEST(ParticleRandom, IsBelowOneAndTheSaltChangesTheValue)
{
    int differing = 0;
    for (uint32_t seed = 0; seed < 100000; seed += 7)
    {
        const float r = ParticleRandom(seed * 2654435761u);
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        differing += ParticleRandom(seed, kParticleSaltColorOverLifetime) != ParticleRandom(seed);
    }
    EXPECT_GT(differing, 14000);
    // The salt is simply added to the seed.
    EXPECT_EQ(ParticleRandom(5, kParticleSaltSizeOverLifetime), ParticleRandom(5 + kParticleSaltSizeOverLifetime - kParticleSaltStartValues));
}

TEST(ParticleRandomSequence, SeedsAndStepsAsXorshift128)
{
    ParticleRandomSequence s = ParticleRandomSequence::FromSeed(5);
    EXPECT_EQ(s.x, 5u);
    EXPECT_EQ(s.y, 5u * 1812433253u + 1u);
    EXPECT_EQ(s.z, s.y * 1812433253u + 1u);
    EXPECT_EQ(s.w, s.z * 1812433253u + 1u);
    const ParticleRandomSequence before = s;
    const uint32_t t = before.x ^ (before.x << 11);
    const uint32_t w = s.Next();
    EXPECT_EQ(w, before.w ^ (before.w >> 19) ^ t ^ (t >> 8));
    EXPECT_EQ(s.x, before.y);
    EXPECT_EQ(s.z, before.w);
    EXPECT_EQ(ParticleRandomSequence::ToByte(0x00FF8000u), 0xFFu);
    EXPECT_EQ(ParticleRandomSequence::ToFloat(0x7FFFFFu), 8388607.0f * std::bit_cast<float>(0x34000001u));
    // The factor is one unit in the last place above 2^-23, so the top 23-bit value rounds to 1.
    EXPECT_EQ(ParticleRandomSequence::ToFloat(0xFFFFFFFFu), 1.0f);
    EXPECT_LT(ParticleRandomSequence::ToFloat(0x7FFFFEu), 1.0f);
}
