// MemoryStream: growth by 4096 bytes or twice a large write (a write that would fill the buffer
// exactly grows it too), typed reads and stores through the buffer operations, reads bounded by
// the capacity that leave the position when they do not fit, borrowed bytes never released or
// written over.
#include "Runtime/Dynamics/Stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
TEST(MemoryStream, GrowthOfAnOwnedStream)
{
    struct Case
    {
        const char* name;
        int capacity;
        int filled;       // bytes written first (no growth while below the capacity)
        size_t write;
        int expectedCapacity;
    };
    const Case cases[] = {
        {"below the capacity: in place", 100, 50, 49, 100},
        {"filling it exactly: grows", 100, 50, 50, 4196},
        {"10 bytes into a full 100-byte stream", 100, 99, 10, 4196},
        {"4096 bytes: grows by 4096", 100, 0, 4096, 4196},
        {"5000 bytes: grows by 10000", 100, 0, 5000, 10100},
        {"an empty stream", 0, 0, 1, 4096},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryStream stream(nullptr, c.capacity);
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_EQ(stream.GetCapacity(), c.capacity);
        std::vector<uint8_t> first(static_cast<size_t>(c.filled), 0x5A);
        if (!first.empty())
            stream.StoreBytes(first.data(), first.size());
        EXPECT_EQ(stream.GetCapacity(), c.capacity);
        std::vector<uint8_t> second(c.write);
        for (size_t i = 0; i < second.size(); ++i)
            second[i] = static_cast<uint8_t>(i * 7 + 1);
        stream.StoreBytes(second.data(), second.size());
        EXPECT_EQ(stream.GetCapacity(), c.expectedCapacity);
        ASSERT_EQ(stream.GetLength(), c.filled + static_cast<int>(c.write));
        // What was written before the growth is kept, in order.
        std::vector<uint8_t> expected = first;
        expected.insert(expected.end(), second.begin(), second.end());
        EXPECT_EQ(0, std::memcmp(stream.GetBuffer(), expected.data(), expected.size()));
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

TEST(MemoryStream, TypedStoresAndReadsRoundTrip)
{
    MemoryStream stream;
    stream.StoreByte(0xAB).StoreWord(0x1234).StoreDword(0xDEADBEEFu).StoreFloat(1.5f).StoreDouble(-2.25);
    EXPECT_EQ(stream.GetLength(), 1 + 2 + 4 + 4 + 8);
    EXPECT_EQ(stream.ReadByte(), 0xAB);
    EXPECT_EQ(stream.ReadWord(), 0x1234);
    EXPECT_EQ(stream.ReadDword(), 0xDEADBEEFu);
    EXPECT_EQ(stream.ReadFloat(), 1.5f);
    EXPECT_EQ(stream.ReadDouble(), -2.25);
    EXPECT_EQ(stream.GetPosition(), 19);
}

TEST(MemoryStream, ReadsAreBoundedByTheCapacity)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    MemoryStream stream(bytes, 16);
    uint8_t skip[13];
    ASSERT_TRUE(stream.ReadBytes(skip, 13));
    ASSERT_EQ(stream.GetPosition(), 16 - 3);
    // Four bytes at capacity - 3: nothing is read, the position stays.
    EXPECT_EQ(stream.ReadDword(), 0u);
    EXPECT_EQ(stream.GetPosition(), 13);
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(stream.ReadBytes(out, 4));
    EXPECT_EQ(out[0], 9);
    EXPECT_FALSE(stream.ReadBytes(out, static_cast<size_t>(-1))) << "no overflow past the end";
    // Three still fit.
    EXPECT_TRUE(stream.ReadBytes(out, 3));
    EXPECT_EQ(out[2], 16);
    EXPECT_EQ(stream.ReadByte(), 0);

    // An owned stream reads up to its capacity, past what was written (zeros).
    MemoryStream owned(nullptr, 8);
    owned.StoreWord(0x0102);
    EXPECT_EQ(owned.ReadDword(), 0x0102u);
    EXPECT_EQ(owned.GetPosition(), 4);
}

TEST(MemoryStream, BorrowedBytesAreNeverReleasedNorWrittenOver)
{
    std::vector<uint8_t> bytes(8, 0x11);
    {
        MemoryStream stream(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_FALSE(stream.OwnsBuffer());
        EXPECT_EQ(stream.GetCapacity(), 8);
        // A store into a borrowed stream copies into a buffer of its own.
        stream.StoreDword(0x22222222u);
        EXPECT_TRUE(stream.OwnsBuffer());
        EXPECT_EQ(stream.GetCapacity(), 8 + 4096);
        EXPECT_NE(stream.GetBuffer(), bytes.data());
    }
    // Released into the engine allocator, the vector's bytes would make the allocator fail
    // loudly (and ASan report it); they are still the caller's and unchanged.
    EXPECT_EQ(bytes, std::vector<uint8_t>(8, 0x11));
}

TEST(MemoryStream, AMovedStreamHandsOverItsBuffer)
{
    MemoryStream first;
    first.StoreDword(7);
    const uint8_t* buffer = first.GetBuffer();
    MemoryStream second(std::move(first));
    EXPECT_EQ(second.GetBuffer(), buffer);
    EXPECT_EQ(second.ReadDword(), 7u);
    EXPECT_EQ(first.GetBuffer(), nullptr);
    EXPECT_FALSE(first.OwnsBuffer());
}
} // namespace
