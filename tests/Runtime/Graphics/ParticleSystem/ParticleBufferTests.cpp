// The particle buffer: kill order, resize keeping the first elements, the optional arrays filled
// when enabled, extra channels, copy, swap, append and the external block's layout.
#include "Runtime/Graphics/ParticleSystem/ParticleBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// n particles whose every field carries its index (position.x = i, seed = 100 + i, ...).
ParticleBuffer MakeBuffer(size_t n, bool axis = false, bool rotationalSpeed = false, int extra = 0)
{
    ParticleBuffer b;
    // The flags and the channel count go in before Resize, because Resize leaves the optional
    // arrays empty while their flags are clear, and the loop below indexes them.
    b.hasAxis = axis;
    b.hasRotationalSpeed = rotationalSpeed;
    b.extraCount = extra;
    b.Resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Each array gets its own formula of the index, so an element left behind or moved to the
        // wrong slot can be recognised. The offsets matter for index 0: a zero-filled slot still
        // fails, as its rotation should be 0.5 and its seed 100.
        const float f = static_cast<float>(i);
        b.position[i] = Vector3f(f, 0, 0);
        b.velocity[i] = Vector3f(0, f, 0);
        b.animatedVelocity[i] = Vector3f(0, 0, f);
        if (axis)
            b.axisOfRotation[i] = Vector3f(f, f, 0);
        b.rotation[i] = f + 0.5f;
        if (rotationalSpeed)
            b.rotationalSpeed[i] = f + 0.25f;
        b.size[i] = f * 2;
        b.color[i] = ColorRGBA32(static_cast<unsigned char>(i), 1, 2, 3);
        b.randomSeed[i] = 100 + static_cast<uint32_t>(i);
        b.lifetime[i] = f * 3;
        b.startLifetime[i] = f * 4;
        // Adding k keeps the channels apart: particle 3 holds 30 in channel 0 and 31 in channel 1.
        for (int k = 0; k < extra; ++k)
            b.extra[k][i] = f * 10 + k;
    }
    return b;
}

// The index a slot's fields say it came from; -1 when the fields disagree.
int SourceOf(const ParticleBuffer& b, size_t slot)
{
    // position.x proposes the index and every other maintained array has to confirm it. A slot
    // with position.x of 3 but seed 101 gives -1. Exact float comparison works because small whole
    // numbers and quarters have exact float values. The index must stay below 256 to fit the
    // colour byte.
    const int i = static_cast<int>(b.position[slot].x);
    const float f = static_cast<float>(i);
    bool same = b.velocity[slot].y == f && b.animatedVelocity[slot].z == f && b.rotation[slot] == f + 0.5f && b.size[slot] == f * 2 &&
                b.color[slot].r == i && b.randomSeed[slot] == 100u + i && b.lifetime[slot] == f * 3 && b.startLifetime[slot] == f * 4;
    // An optional array is read only while its flag is set, since it may otherwise be empty.
    if (b.hasAxis)
        same = same && b.axisOfRotation[slot] == Vector3f(f, f, 0);
    if (b.hasRotationalSpeed)
        same = same && b.rotationalSpeed[slot] == f + 0.25f;
    for (int k = 0; k < b.extraCount; ++k)
        same = same && b.extra[k][slot] == f * 10 + k;
    return same ? i : -1;
}

// Every maintained array has the count as its length.
void ExpectConsistentLengths(const ParticleBuffer& b)
{
    // Lengths are compared apart from the contents because a forgotten array would otherwise be
    // noticed only when some later index ran past its end.
    const size_t n = b.Count();
    EXPECT_EQ(b.velocity.size(), n);
    EXPECT_EQ(b.animatedVelocity.size(), n);
    EXPECT_EQ(b.rotation.size(), n);
    EXPECT_EQ(b.size.size(), n);
    EXPECT_EQ(b.color.size(), n);
    EXPECT_EQ(b.randomSeed.size(), n);
    EXPECT_EQ(b.lifetime.size(), n);
    EXPECT_EQ(b.startLifetime.size(), n);
    if (b.hasAxis)
    {
        EXPECT_EQ(b.axisOfRotation.size(), n);
    }
    if (b.hasRotationalSpeed)
    {
        EXPECT_EQ(b.rotationalSpeed.size(), n);
    }
    for (int k = 0; k < b.extraCount; ++k)
    {
        EXPECT_EQ(b.extra[k].size(), n);
    }
}
}

TEST(ParticleBuffer, KillMovesTheLastParticleIntoTheSlotUnlessItIsTheLast)
{
    struct Case
    {
        const char* name;
        size_t kill;
        std::vector<int> expected;  // source index of each remaining slot
    };
    // Removal fills the hole with the last particle, so order is not kept: killing 0 of {0, 1, 2,
    // 3} leaves {3, 1, 2}. A caller that kills while walking upwards must look at the same slot
    // again.
    const Case cases[] = {
        {"the last only lowers the count", 3, {0, 1, 2}},
        {"the first takes the last", 0, {3, 1, 2}},
        {"a middle one takes the last", 1, {0, 3, 2}},
        {"an index past the count changes nothing", 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleBuffer b = MakeBuffer(4, true, true, 2);
        b.Kill(c.kill);
        // This has to be an ASSERT, because the loop below indexes the buffer by the expected
        // count and would run past the end of a shorter one.
        ASSERT_EQ(b.Count(), c.expected.size());
        ExpectConsistentLengths(b);
        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ(SourceOf(b, i), c.expected[i]) << "slot " << i;
        }
    }
    ParticleBuffer empty;
    // Index 0 is already past the end of an empty buffer. Without that check, count - 1 would wrap
    // round to the largest size_t.
    empty.Kill(0);
    EXPECT_EQ(empty.Count(), 0u);
}

TEST(ParticleBuffer, ResizeToASmallerCountKeepsTheFirstElements)
{
    ParticleBuffer b = MakeBuffer(6, true, true, 1);
    b.Resize(3);
    ASSERT_EQ(b.Count(), 3u);
    ExpectConsistentLengths(b);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(SourceOf(b, i), static_cast<int>(i));
    }
}

TEST(ParticleBuffer, ResizeLeavesTheOptionalArraysAloneWhileTheirFlagsAreClear)
{
    // MakeBuffer resizes with both flags clear and no channels, so these arrays must not be
    // indexed until they are enabled.
    ParticleBuffer b = MakeBuffer(5);
    EXPECT_EQ(b.axisOfRotation.size(), 0u);
    EXPECT_EQ(b.rotationalSpeed.size(), 0u);
    EXPECT_EQ(b.extra[0].size(), 0u);
}

TEST(ParticleBuffer, EnablingTheOptionalArraysFillsThemForEveryParticle)
{
    ParticleBuffer b = MakeBuffer(4);
    // Enabling after the particles exist has to size each array to the current count as well as
    // set its flag. Otherwise the reads below would go past the end.
    b.EnableRotationalSpeed();
    b.EnableAxis();
    ExpectConsistentLengths(b);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(b.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(b.axisOfRotation[i], kParticleDefaultAxis);
    }
    // A second enable changes nothing.
    b.rotationalSpeed[1] = 7.0f;
    // The values written here stand for data a module has already stored. A second enable that
    // filled the arrays again would put the 7 back to 0.
    b.axisOfRotation[2] = Vector3f(1, 0, 0);
    b.EnableRotationalSpeed();
    b.EnableAxis();
    EXPECT_EQ(b.rotationalSpeed[1], 7.0f);
    EXPECT_EQ(b.axisOfRotation[2], Vector3f(1, 0, 0));
}

TEST(ParticleBuffer, NewExtraChannelsAreZeroAndOldOnesKept)
{
    ParticleBuffer b = MakeBuffer(3, false, false, 1);
    b.SetExtraCount(2);
    EXPECT_EQ(b.extraCount, 2);
    ExpectConsistentLengths(b);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(b.extra[0][i], static_cast<float>(i) * 10);
        EXPECT_EQ(b.extra[1][i], 0.0f);
    }
    // A request for 5 channels leaves the count at the 2 already present, so a caller should read
    // extraCount back and not assume that the request took effect.
    b.SetExtraCount(5);
    EXPECT_EQ(b.extraCount, 2);
}

TEST(ParticleBuffer, SwapExchangesEveryMaintainedElement)
{
    ParticleBuffer b = MakeBuffer(3, true, true, 2);
    // Swapping the two ends leaves slot 1 as a control: it must still report its own index.
    b.Swap(0, 2);
    EXPECT_EQ(SourceOf(b, 0), 2);
    EXPECT_EQ(SourceOf(b, 1), 1);
    EXPECT_EQ(SourceOf(b, 2), 0);
}

TEST(ParticleBuffer, AppendCopiesBehindTheGivenIndex)
{
    ParticleBuffer src = MakeBuffer(2, true, true, 2);
    ParticleBuffer dst = MakeBuffer(1, true, true, 2);
    // Room is made first: one particle kept plus two appended makes three. The index passed to
    // Append is the slot where the first source particle lands.
    dst.Resize(3);
    dst.Append(src, 1, true, true);
    // Both buffers number their particles from 0, so slots 0 and 1 both report 0: the first is the
    // particle dst already had, the second came from src.
    EXPECT_EQ(SourceOf(dst, 0), 0);
    EXPECT_EQ(SourceOf(dst, 1), 0);
    EXPECT_EQ(SourceOf(dst, 2), 1);

    // A source without the optional arrays gives 0 speeds, the default axis and 0 channels.
    ParticleBuffer bare = MakeBuffer(1);
    ParticleBuffer full = MakeBuffer(1, true, true, 1);
    full.Resize(2);
    full.Append(bare, 1, true, true);
    EXPECT_EQ(full.rotationalSpeed[1], 0.0f);
    EXPECT_EQ(full.axisOfRotation[1], kParticleDefaultAxis);
    EXPECT_EQ(full.extra[0][1], 0.0f);
}

TEST(ParticleBuffer, BindExternalLaysTheArraysOutInOrder)
{
    struct Case
    {
        const char* name;
        bool axis, rotationalSpeed;
        int extra;
    };
    const Case cases[] = {
        {"only the fixed arrays", false, false, 0},
        {"every array", true, true, 2},
        {"axis and one channel", true, false, 1},
    };
    constexpr size_t n = 5;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The block is made of uint32_t so that its start is aligned for the 4-byte elements. The
        // division by 4 turns the largest byte size into a number of words. It is declared before
        // the buffer and so outlives the arrays bound to it.
        std::vector<uint32_t> block(n * ParticleBuffer::kMaxBytesPerParticle / 4);
        unsigned char* base = reinterpret_cast<unsigned char*>(block.data());
        ParticleBuffer b;
        // The flags and the channel count decide which arrays get a place in the block, so they
        // are set before binding.
        b.hasAxis = c.axis;
        b.hasRotationalSpeed = c.rotationalSpeed;
        b.extraCount = c.extra;
        b.BindExternal(base, n);

        size_t offset = 0;
        // Each call checks one array and moves the running offset past it, so the order of the
        // calls below is the layout itself, with no padding allowed. With 5 particles, position
        // starts at byte 0, velocity at 60 and animated velocity at 120.
        auto expectAt = [&](const void* data, size_t elementSize, const char* what) {
            EXPECT_EQ(static_cast<const unsigned char*>(data), base + offset) << what;
            offset += n * elementSize;
        };
        expectAt(b.position.data(), 12, "position");
        expectAt(b.velocity.data(), 12, "velocity");
        expectAt(b.animatedVelocity.data(), 12, "animated velocity");
        expectAt(b.rotation.data(), 4, "rotation");
        if (c.rotationalSpeed)
            expectAt(b.rotationalSpeed.data(), 4, "rotational speed");
        expectAt(b.size.data(), 4, "size");
        expectAt(b.color.data(), 4, "colour");
        expectAt(b.randomSeed.data(), 4, "seed");
        expectAt(b.lifetime.data(), 4, "lifetime");
        expectAt(b.startLifetime.data(), 4, "start lifetime");
        if (c.axis)
            expectAt(b.axisOfRotation.data(), 12, "axis");
        for (int k = 0; k < c.extra; ++k)
            expectAt(b.extra[k].data(), 4, "extra");
        // The fixed arrays take 60 bytes per particle. The rotational speed adds 4, the axis 12
        // and two channels 8, so the fullest case needs 84 bytes each, or 420 for 5 particles.
        EXPECT_LE(offset, n * ParticleBuffer::kMaxBytesPerParticle);
        EXPECT_EQ(b.Count(), n);
        EXPECT_FALSE(b.position.owns_data());
        // Writes through the arrays land in the block.
        b.size[2] = 42.0f;
        float stored;
        // The offset is worked out by hand: 36 bytes per particle for the three vectors, 4 for
        // rotation, 4 more if there is a rotational speed, then two elements into size. That is
        // byte 208, or 228 with rotational speed. The copy through memcpy reads the float without
        // aliasing the uint32_t storage.
        std::memcpy(&stored, base + n * 36 + (c.rotationalSpeed ? n * 4 : 0) + n * 4 + 2 * 4, 4);
        EXPECT_EQ(stored, 42.0f);
    }
}
