#pragma once
// ParticleBuffer: the particles of one system as a structure of arrays, one element per live
// particle. Every maintained array has the particle count as its length (the position array's
// length is the count). The axis and rotational-speed arrays are kept only while their flags are
// set, the extra float channels only up to extraCount. A buffer is touched by one thread at a
// time (the system's update job, otherwise the main thread).
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// The axis every new particle gets: mesh particles turn about it.
inline constexpr Vector3f kParticleDefaultAxis(0.0f, 0.0f, 1.0f);

struct ParticleBuffer
{
    enum
    {
        kMaxExtraChannels = 2,
        // Bytes per particle of a block handed to BindExternal: three Vector3f arrays, seven
        // 4-byte arrays, the axis and two extra channels.
        kMaxBytesPerParticle = 84,
    };

    dynamic_array<Vector3f> position{kMemParticles};          // world or system space
    dynamic_array<Vector3f> velocity{kMemParticles};          // own velocity, units per second
    dynamic_array<Vector3f> animatedVelocity{kMemParticles};  // added by modules for one step
    dynamic_array<Vector3f> axisOfRotation{kMemParticles};    // only with hasAxis
    dynamic_array<float> rotation{kMemParticles};             // radians
    dynamic_array<float> rotationalSpeed{kMemParticles};      // radians per second, only with hasRotationalSpeed
    dynamic_array<float> size{kMemParticles};
    dynamic_array<ColorRGBA32> color{kMemParticles};
    dynamic_array<uint32_t> randomSeed{kMemParticles};        // fixed for the particle's life
    dynamic_array<float> lifetime{kMemParticles};             // seconds left; dies below 0
    dynamic_array<float> startLifetime{kMemParticles};        // seconds given at birth
    dynamic_array<float> extra[kMaxExtraChannels] = {dynamic_array<float>(kMemParticles), dynamic_array<float>(kMemParticles)};
    uint8_t hasAxis = 0;
    uint8_t hasRotationalSpeed = 0;
    int32_t extraCount = 0;                                   // 0..2 channels in use

    size_t Count() const { return position.size(); }

    // Every maintained array to length n; new elements are not initialised.
    void Resize(size_t n);
    // Sets the flag and fills the axis array with kParticleDefaultAxis; nothing when already set.
    void EnableAxis();
    // Sets the flag and fills the rotational speeds with 0; nothing when already set.
    void EnableRotationalSpeed();
    // Channels beyond the current extraCount are sized to the count and zero-filled; k is held
    // to 0..2.
    void SetExtraCount(int k);

    // Every maintained element of particle src into slot dst.
    void Copy(size_t dst, size_t src);
    void Swap(size_t i, size_t j);
    // The last particle moves into slot i and the count drops by one (order is not kept); an
    // index past the count changes nothing.
    void Kill(size_t i);
    // All particles of src into this buffer from index at on (this buffer already sized): the
    // rotational speeds when this buffer keeps them (0 where src has none), the axes when
    // withAxis, every extra channel of this buffer when withExtra (0 where src has none).
    void Append(const ParticleBuffer& src, size_t at, bool withAxis, bool withExtra);

    // Points every maintained array at consecutive parts of block, which holds n particles of
    // at most kMaxBytesPerParticle bytes each and stays the caller's: positions, velocities,
    // animated velocities, rotations, rotational speeds (when kept), sizes, colours, seeds,
    // lifetimes, start lifetimes, axes (when kept), extra channels. block is 4-byte aligned.
    // Any later growth copies the particles into storage of the buffer's own.
    void BindExternal(void* block, size_t n);
};
