/*
 * Keeps the parallel particle arrays in step while particles are added, moved, removed or placed
 * in a caller's memory block. The two flags and extraCount decide which optional arrays take part,
 * and the methods that resize, copy, swap or bind consult them. An array added to the struct
 * therefore has to be handled in each of those methods, or its elements would drift away from
 * their particles. Set the flags and the channel count before binding a block, since they
 * determine its layout.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleBuffer.h"

#include <algorithm>
#include <utility>

void ParticleBuffer::Resize(size_t n)
{
    position.resize_uninitialized(n);
    velocity.resize_uninitialized(n);
    animatedVelocity.resize_uninitialized(n);
    if (hasAxis)
        axisOfRotation.resize_uninitialized(n);
    rotation.resize_uninitialized(n);
    if (hasRotationalSpeed)
        rotationalSpeed.resize_uninitialized(n);
    size.resize_uninitialized(n);
    color.resize_uninitialized(n);
    randomSeed.resize_uninitialized(n);
    lifetime.resize_uninitialized(n);
    startLifetime.resize_uninitialized(n);
    // Channels at or beyond extraCount keep their old length; SetExtraCount sizes them when they
    // come into use.
    for (int i = 0; i < extraCount; ++i)
        extra[i].resize_uninitialized(n);
}

void ParticleBuffer::EnableAxis()
{
    if (hasAxis)
        return;
    hasAxis = 1;
    // The length comes from the position array, so enabling the axis midway covers the particles
    // already alive. The fill also overwrites values left in old storage.
    axisOfRotation.resize_uninitialized(Count());
    std::fill(axisOfRotation.begin(), axisOfRotation.end(), kParticleDefaultAxis);
}

void ParticleBuffer::EnableRotationalSpeed()
{
    if (hasRotationalSpeed)
        return;
    hasRotationalSpeed = 1;
    rotationalSpeed.resize_uninitialized(Count());
    std::fill(rotationalSpeed.begin(), rotationalSpeed.end(), 0.0f);
}

void ParticleBuffer::SetExtraCount(int k)
{
    k = std::clamp(k, 0, static_cast<int>(kMaxExtraChannels));
    // Channels already in use keep their values. Going from 2 to 1 and back to 2 clears channel 1
    // again, because the loop starts at the reduced count.
    for (int i = extraCount; i < k; ++i)
    {
        extra[i].resize_uninitialized(Count());
        std::fill(extra[i].begin(), extra[i].end(), 0.0f);
    }
    extraCount = k;
}

// Leaves src and the count as they are, so KillParticle can use it while tracking a count of its
// own.
void ParticleBuffer::Copy(size_t dst, size_t src)
{
    position[dst] = position[src];
    velocity[dst] = velocity[src];
    animatedVelocity[dst] = animatedVelocity[src];
    if (hasAxis)
        axisOfRotation[dst] = axisOfRotation[src];
    rotation[dst] = rotation[src];
    if (hasRotationalSpeed)
        rotationalSpeed[dst] = rotationalSpeed[src];
    size[dst] = size[src];
    color[dst] = color[src];
    randomSeed[dst] = randomSeed[src];
    lifetime[dst] = lifetime[src];
    startLifetime[dst] = startLifetime[src];
    for (int i = 0; i < extraCount; ++i)
        extra[i][dst] = extra[i][src];
}

void ParticleBuffer::Swap(size_t a, size_t b)
{
    using std::swap;
    swap(position[a], position[b]);
    swap(velocity[a], velocity[b]);
    swap(animatedVelocity[a], animatedVelocity[b]);
    if (hasAxis)
        swap(axisOfRotation[a], axisOfRotation[b]);
    swap(rotation[a], rotation[b]);
    if (hasRotationalSpeed)
        swap(rotationalSpeed[a], rotationalSpeed[b]);
    swap(size[a], size[b]);
    swap(color[a], color[b]);
    swap(randomSeed[a], randomSeed[b]);
    swap(lifetime[a], lifetime[b]);
    swap(startLifetime[a], startLifetime[b]);
    for (int i = 0; i < extraCount; ++i)
        swap(extra[i][a], extra[i][b]);
}

// Example: killing slot 1 of 4 moves particle 3 into slot 1 and leaves 3 particles.
void ParticleBuffer::Kill(size_t i)
{
    // No particle there (also on an empty buffer): nothing to kill.
    if (i >= Count())
        return;
    const size_t last = Count() - 1;
    if (i != last)
        Copy(i, last);
    Resize(last);
}

namespace
{
// Does not grow dst, which must already hold at least at + n elements.
template<class T>
void CopyInto(dynamic_array<T>& dst, const dynamic_array<T>& src, size_t at, size_t n)
{
    std::copy(src.begin(), src.begin() + n, dst.begin() + at);
}
}

// Resize to at least at + src.Count() first: adding 3 particles behind 5 means Resize(8), then at
// = 5. src must be a different buffer or a range that does not overlap the target.
void ParticleBuffer::Append(const ParticleBuffer& src, size_t at, bool withAxis, bool withExtra)
{
    const size_t n = src.Count();
    CopyInto(position, src.position, at, n);
    CopyInto(velocity, src.velocity, at, n);
    CopyInto(animatedVelocity, src.animatedVelocity, at, n);
    CopyInto(rotation, src.rotation, at, n);
    if (hasRotationalSpeed)
    {
        if (src.hasRotationalSpeed)
            CopyInto(rotationalSpeed, src.rotationalSpeed, at, n);
        else
            std::fill(rotationalSpeed.begin() + at, rotationalSpeed.begin() + at + n, 0.0f);
    }
    CopyInto(size, src.size, at, n);
    CopyInto(color, src.color, at, n);
    CopyInto(randomSeed, src.randomSeed, at, n);
    CopyInto(lifetime, src.lifetime, at, n);
    CopyInto(startLifetime, src.startLifetime, at, n);
    // Without withAxis, the axes of the new range are not written here. After a Resize they are
    // uninitialised, so the caller has to set them; the same goes for the extra channels without
    // withExtra.
    if (withAxis && hasAxis)
    {
        if (src.hasAxis)
            CopyInto(axisOfRotation, src.axisOfRotation, at, n);
        else
            std::fill(axisOfRotation.begin() + at, axisOfRotation.begin() + at + n, kParticleDefaultAxis);
    }
    if (withExtra)
    {
        for (int i = 0; i < extraCount; ++i)
        {
            if (i < src.extraCount)
                CopyInto(extra[i], src.extra[i], at, n);
            else
                std::fill(extra[i].begin() + at, extra[i].begin() + at + n, 0.0f);
        }
    }
}

namespace
{
// Gives the array the next n elements at the cursor and moves the cursor past them. Existing bytes
// become the array's contents; nothing is written to the block.
template<class T>
void BindPart(dynamic_array<T>& array, unsigned char*& cursor, size_t n)
{
    T* begin = reinterpret_cast<T*>(cursor);
    array.assign_external(begin, begin + n);
    cursor += n * sizeof(T);
}
}

// The parts follow each other without padding, and every element type is made of 4-byte units or
// bytes, so a 4-byte aligned block keeps each part aligned. For n = 10, positions start at byte 0,
// velocities at 120, animated velocities at 240 and rotations at 360; the next part starts at 400.
void ParticleBuffer::BindExternal(void* block, size_t n)
{
    unsigned char* cursor = static_cast<unsigned char*>(block);
    BindPart(position, cursor, n);
    BindPart(velocity, cursor, n);
    BindPart(animatedVelocity, cursor, n);
    BindPart(rotation, cursor, n);
    if (hasRotationalSpeed)
        BindPart(rotationalSpeed, cursor, n);
    BindPart(size, cursor, n);
    BindPart(color, cursor, n);
    BindPart(randomSeed, cursor, n);
    BindPart(lifetime, cursor, n);
    BindPart(startLifetime, cursor, n);
    // The axes come after the start lifetimes here, unlike their place in Resize and Copy. Whoever
    // reads or writes the block directly must follow this order.
    if (hasAxis)
        BindPart(axisOfRotation, cursor, n);
    for (int i = 0; i < extraCount; ++i)
        BindPart(extra[i], cursor, n);
}
