#pragma once
// Per-particle random numbers: pure functions of a particle's stored seed, so no random state is
// carried between steps or shared between threads. Each module adds its own salt to the seed so
// that modules draw independent values for the same particle.
#include <bit>
#include <cstdint>

// Salts added to a particle's seed (modulo 2^32), one per module.
enum ParticleRandomSalt : uint32_t
{
    kParticleSaltVelocityOverLifetime = 0xE0FBD834u,
    kParticleSaltForceOverLifetime = 0x12460F3Bu,
    kParticleSaltLimitVelocity = 0x13371337u,
    kParticleSaltSizeOverLifetime = 0x8D2C8431u,
    kParticleSaltSizeBySpeed = 0xF3857F6Fu,
    kParticleSaltRotationOverLifetime = 0x6AED452Eu,
    kParticleSaltRotationBySpeed = 0xDEC4AEA1u,
    kParticleSaltColorOverLifetime = 0x591BC05Cu,
    kParticleSaltColorBySpeed = 0x40EB95E4u,
    kParticleSaltTextureSheetFrame = 0x13740583u,
    kParticleSaltTextureSheetRow = 0xAF502044u,
    kParticleSaltStartValues = 0x96AA4DE3u,
};

// A number in [0, 1) from a seed and a salt, without state.
inline float ParticleRandom(uint32_t seed, uint32_t salt = kParticleSaltStartValues)
{
    const uint32_t x = seed + salt;
    const uint32_t w = x * 0x6AB51B9Du + 0x714ACB3Fu;
    const uint32_t t = x ^ (x << 11);
    const uint32_t r = ((t ^ w ^ (t >> 8)) & 0x7FFFFFu) ^ (w >> 19);
    return static_cast<float>(r) * 1.1920929e-7f;
}

// The xorshift128 sequence: a module that needs several numbers for one particle seeds it with
// seed + salt; the start values and emitter shape modules keep one per system as their generator.
struct ParticleRandomSequence
{
    uint32_t x, y, z, w;

    static ParticleRandomSequence FromSeed(uint32_t seed)
    {
        ParticleRandomSequence s;
        s.x = seed;
        s.y = s.x * 1812433253u + 1u;
        s.z = s.y * 1812433253u + 1u;
        s.w = s.z * 1812433253u + 1u;
        return s;
    }

    // One step; the new w.
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    // The next number in [0, 1).
    float NextFloat() { return ToFloat(Next()); }

    // The low 23 bits times one unit in the last place above 2^-23.
    static float ToFloat(uint32_t w) { return static_cast<float>(w & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u); }
    // The random byte the colour modules take from an output.
    static uint8_t ToByte(uint32_t w) { return static_cast<uint8_t>((w >> 15) & 0xFFu); }
};
