#pragma once
// The older component-based particles' record and the state an emitter shares with its animator
// and world collider.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct Particle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float rotation;         // radians
    float angularVelocity;  // radians per second
    float energy;           // seconds left
    float startEnergy;
    ColorRGBA32 color;
};

typedef dynamic_array<Particle> ParticleArray;

// At most this many particles per emitter.
constexpr int kMaxLegacyParticles = 16250;

struct PrivateParticleInfo
{
    Vector3f boundsMin;
    Vector3f boundsMax;
    float maxSize;
    float maxGrownSize;     // the maximum size after the animator's growth over the maximum energy
    float maxEnergy;        // within [0, 1e20]
    uint8_t useWorldSpace;
    uint8_t hasEmitted;     // set once the emitter emitted; never cleared here
    uint8_t emitting;       // the emit byte of this frame
};
