#pragma once
// The state of a xorshift128 random generator: four 32-bit words. A seed s gives x = s and each
// following word is the previous one times 1812433253 plus 1 (modulo 2^32).
#include <cstdint>

struct RandomGeneratorState
{
    uint32_t x, y, z, w;

    static constexpr RandomGeneratorState FromSeed(uint32_t seed)
    {
        const uint32_t y = seed * 1812433253u + 1u;
        const uint32_t z = y * 1812433253u + 1u;
        const uint32_t w = z * 1812433253u + 1u;
        return RandomGeneratorState{ seed, y, z, w };
    }
};
