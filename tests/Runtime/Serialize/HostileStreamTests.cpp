// Streams that lie: counts larger than the data, negative counts, resource-image ranges outside
// the image. Each read stops with one logged error and zero-filled fields; nothing huge is
// allocated and nothing outside the data is read.
#include "tests/Runtime/Serialize/TransferTestSupport.h"

#include "Runtime/Utilities/File.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

using namespace TransferTest;

namespace
{
    // A container between two sentinels: what comes after a refused count must read as zeros.
    template<class Container>
    struct Sandwich
    {
        int before = 0;
        Container data;
        int after = 0;
        DECLARE_SERIALIZE_NO_PPTR(Sandwich)
    };

    template<class Container>
    template<class TransferFunction>
    void Sandwich<Container>::Transfer(TransferFunction& transfer)
    {
        // The order of these calls is the order of the stream, so the count that a test writes
        // after the first sentinel lands in the container.
        transfer.Transfer(before, "before");
        transfer.Transfer(data, "data");
        transfer.Transfer(after, "after");
    }

    // A copy of what a read left behind, free of the container's type, so that reads of different
    // containers fit one function pointer type and one table.
    struct Outcome
    {
        int before;
        size_t size;
        size_t capacity;
        int after;
        size_t messages;
        std::string message;
    };

    // Reads one Sandwich from the bytes and reports its fields together with the first logged
    // message, which is empty if nothing was logged.
    template<class Container>
    Outcome ReadSandwich(const Bytes& bytes)
    {
        LogCapture capture;
        ConsoleCapture console;
        Sandwich<Container> value;
        // A non-zero start value: a zero found here later was written by the stopped read and is
        // not just the initial value.
        value.after = 12345;
        Read(value, bytes);
        console.Stop();
        size_t capacity = value.data.size();
        // A container without capacity(), such as a map or a set, reports its size instead.
        if constexpr (requires { value.data.capacity(); })
            capacity = value.data.capacity();
        return Outcome{value.before, value.data.size(), capacity, value.after, capture.Count(),
                       capture.Count() != 0 ? capture.Entries()[0].message : std::string()};
    }

    // A stream: sentinel 7, a count, `payload` bytes of data, sentinel 9.
    Bytes CountThenPayload(int32_t count, size_t payload)
    {
        // The closing sentinel adds four bytes to what is left after the count.
        // CountThenPayload(5, 20) gives 7, 5, twenty zero bytes and 9, so 24 bytes follow the
        // count.
        StreamBuilder builder;
        builder.I32(7).I32(count);
        for (size_t i = 0; i < payload; ++i)
            builder.U8(0);
        return builder.I32(9).Get();
    }

    // A record of varying length: four bytes for the int and at least four for the string's count,
    // so no fewer than 8 in the stream.
    struct Pair
    {
        int first = 0;
        std::string second;
        DECLARE_SERIALIZE_NO_PPTR(Pair)
    };
    template<class TransferFunction>
    void Pair::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
}

TEST(HostileStream, CountsBeyondTheWindowAreRefused)
{
    typedef std::vector<int> Ints;
    typedef std::vector<std::string> Strings;
    typedef std::vector<Vector3f> Points;
    typedef std::vector<Pair> Pairs;
    typedef std::map<int, int> IntMap;
    typedef std::set<int> IntSet;
    typedef dynamic_array<uint8_t> ByteArray;
    typedef std::vector<std::vector<int>> Nested;

    // The bytes left after a count are the payload plus the 4 of the last sentinel. Two Pairs need
    // at least 16 where 12 are left and are refused; one needs 8 and fits. Three strings need at
    // least 12 where 8 are left. In 32 bits 0x15555556 * 12 wraps to 8, which would seem to fit.
    const struct
    {
        const char* name;
        Outcome (*read)(const Bytes&);
        Bytes bytes;
        bool refused;
        size_t size;
    } cases[] = {
        {"huge vector of int", &ReadSandwich<Ints>, CountThenPayload(0x7fffffff, 16), true, 0},
        {"negative count", &ReadSandwich<Ints>, CountThenPayload(-1, 16), true, 0},
        // 20 bytes and the trailing sentinel are left: 6 ints would fit, 7 do not.
        {"one element too many", &ReadSandwich<Ints>, CountThenPayload(7, 20), true, 0},
        {"elements that fit", &ReadSandwich<Ints>, CountThenPayload(5, 20), false, 5},
        {"huge string", &ReadSandwich<std::string>, CountThenPayload(0x7ffffff0, 3), true, 0},
        {"strings take at least their count", &ReadSandwich<Strings>, CountThenPayload(3, 4), true, 0},
        {"empty strings that fit", &ReadSandwich<Strings>, CountThenPayload(1, 4), false, 1},
        // 0x15555556 * 12 overflows 32 bits; the check divides instead.
        {"count times size overflows", &ReadSandwich<Points>, CountThenPayload(0x15555556, 8), true, 0},
        {"records by their type tree", &ReadSandwich<Pairs>, CountThenPayload(2, 8), true, 0},
        {"records that fit", &ReadSandwich<Pairs>, CountThenPayload(1, 8), false, 1},
        {"huge map", &ReadSandwich<IntMap>, CountThenPayload(1 << 30, 8), true, 0},
        {"huge set", &ReadSandwich<IntSet>, CountThenPayload(1 << 29, 8), true, 0},
        {"huge byte array", &ReadSandwich<ByteArray>, CountThenPayload(0x7fffffff, 64), true, 0},
        {"huge inner vector", &ReadSandwich<Nested>,
         StreamBuilder().I32(7).I32(2).I32(0x40000000).I32(1).I32(1).I32(9).Get(), true, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Outcome outcome = c.read(c.bytes);
        EXPECT_EQ(7, outcome.before);
        // A refused outer count leaves the container empty. The nested case still has size 2: its
        // outer count was accepted, and the refusal came at the first inner count, 0x40000000.
        EXPECT_EQ(c.size, outcome.size);
        if (c.refused)
        {
            // One message even where more elements follow: in the nested case the second inner
            // vector reads a zero count after the refusal, which is no new error. The assertion
            // also stops the test before the texts below are searched in an empty message.
            ASSERT_EQ(1u, outcome.messages);
            EXPECT_NE(std::string::npos, outcome.message.find("The file 'MemoryStream' is corrupted!")) << outcome.message;
            EXPECT_NE(std::string::npos, outcome.message.find("Array size out of bounds!")) << outcome.message;
            EXPECT_EQ(0, outcome.after);       // the read stopped: zeros from here on
            EXPECT_LE(outcome.capacity, 16u);  // nothing was allocated for the claimed count (a string keeps its small buffer)
        }
        else
        {
            EXPECT_EQ(0u, outcome.messages) << outcome.message;
            EXPECT_EQ(9, outcome.after);
        }
    }
}

TEST(HostileStream, ACountMayClaimExactlyTheBytesLeft)
{
    const uint8_t zeros[24] = {};
    // Both sides of the limit: 6 ints take exactly the 24 bytes left, while 7 would need 28. There
    // is no sentinel here, so the count may reach the very end of the data.
    for (int32_t count : {6, 7})
    {
        SCOPED_TRACE(count);
        LogCapture capture;
        ConsoleCapture console;
        std::vector<int> values;
        Read(values, StreamBuilder().I32(count).Raw(zeros, sizeof(zeros)).Get());
        console.Stop();
        EXPECT_EQ(count == 6 ? 0u : 1u, capture.Count());
        EXPECT_EQ(count == 6 ? 6u : 0u, values.size());
    }
}

TEST(HostileStream, RawByteCountsAreChecked)
{
    LogCapture capture;
    ConsoleCapture console;
    const Bytes bytes = StreamBuilder().I32(1000).Raw("abcd", 4).Get();
    const dynamic_array<uint8_t> array = ToArray(bytes);
    MemoryCacheReader cacher(array);
    BinaryReadTransfer transfer;
    // The transfer calls are made directly here, so the test opens and closes the read window
    // itself.
    transfer.GetCachedReader().InitRead(cacher, 0, array.size());
    // Starts at -1, so the 0 expected below must have been written by the refused count.
    int32_t size = -1;
    transfer.TransferTypelessData("data", size);
    // The refused count came back as 0, so the body has no bytes to deliver and a null destination
    // is enough.
    transfer.TransferTypelessDataBody(size, nullptr);
    transfer.GetCachedReader().EndRead();
    console.Stop();
    EXPECT_EQ(0, size);
    // The message names the claimed count, the element size and the bytes left: 1000 claimed, 4
    // present.
    EXPECT_EQ(1u, capture.CountContaining("Array size out of bounds! 1000 elements of at least 1 bytes > 4 bytes left"));
    EXPECT_EQ(1u, capture.Count());
}

namespace
{
    // A record whose read routine puts its byte array (and then its other arrays) in a
    // resource image, as the classes with data in the companion files do.
    struct ImageUser
    {
        int before = 0;
        dynamic_array<uint8_t> bytes;
        std::vector<int> ints;
        std::vector<uint8_t> raw;
        int after = 0;
        DECLARE_SERIALIZE_NO_PPTR(ImageUser)
    };

    // With an image marked active, an array is stored in the stream as a count and an offset into
    // the image, not as a count and its elements. Reading an array clears the mark, so it is set
    // again before the next one; otherwise the offset would be taken for element data.
    template<class TransferFunction>
    void ImageUser::Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(before, "before");
        if constexpr (TransferFunction::kIsReading)
            transfer.GetCachedReader().SetActiveResourceImage(transfer.GetCachedReader().GetResourceImage(CacheWrapReader::kResourceImageRes));
        transfer.Transfer(bytes, "bytes");
        if constexpr (TransferFunction::kIsReading)
            transfer.GetCachedReader().SetActiveResourceImage(transfer.GetCachedReader().GetResourceImage(CacheWrapReader::kResourceImageRes));
        transfer.Transfer(ints, "ints");
        // When reading, this is just the initial 0; TransferTypelessData replaces it with the
        // count from the stream.
        int32_t size = static_cast<int32_t>(raw.size());
        if constexpr (TransferFunction::kIsReading)
            transfer.GetCachedReader().SetActiveResourceImage(transfer.GetCachedReader().GetResourceImage(CacheWrapReader::kResourceImageRes));
        transfer.TransferTypelessData("raw", size);
        // The buffer must be sized between the two calls: the first delivers the count, and the
        // second writes that many bytes through raw.data().
        if constexpr (TransferFunction::kIsReading)
            raw.resize(static_cast<size_t>(size));
        transfer.TransferTypelessDataBody(size, raw.data());
        transfer.Transfer(after, "after");
    }
}

TEST(HostileStream, ResourceImageRanges)
{
    TempFolder folder;
    std::vector<uint8_t> content(100);
    // Each byte holds its own offset, so copied bytes show where in the image they came from.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(WriteBytesToFile(content.data(), content.size(), folder / "level0.res"));
    ResourceImage image(folder / "level0.res", false);
    ASSERT_EQ(100u, image.GetSize());

    // Counts are in elements and offsets in bytes, against an image of 100 bytes. 25 ints at 0 end
    // exactly at 100; 26 would need 104. Five raw bytes at 96 would end at 101. An empty range may
    // start at 100 but not at 101. In 32 bits 0x40000001 * 4 wraps to 4, which would seem to fit
    // at offset 4.
    const struct
    {
        const char* name;
        uint32_t count, offset;        // of the byte array
        uint32_t intCount, intOffset;  // of the int vector
        uint32_t rawCount, rawOffset;  // of the raw bytes
        bool accepted;
    } cases[] = {
        {"inside the image", 10, 20, 2, 0, 4, 96, true},
        {"to the last byte", 100, 0, 25, 0, 0, 100, true},
        {"past the end", 10, 95, 0, 0, 0, 0, false},
        {"offset beyond the image", 0, 101, 0, 0, 0, 0, false},
        {"count and offset overflow", 0xffffffff, 0xffffffff, 0, 0, 0, 0, false},
        {"ints past the end", 1, 0, 26, 0, 0, 0, false},
        {"ints overflow", 1, 0, 0x40000001, 4, 0, 0, false},
        {"raw past the end", 1, 0, 0, 0, 5, 96, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes bytes = StreamBuilder().I32(7).U32(c.count).U32(c.offset).U32(c.intCount).U32(c.intOffset)
                                .U32(c.rawCount).U32(c.rawOffset).I32(9).Get();
        const dynamic_array<uint8_t> array = ToArray(bytes);
        MemoryCacheReader cacher(array);
        LogCapture capture;
        ConsoleCapture console;
        // Declared outside the block, so the fields are examined after the transfer and its reader
        // are gone; the byte array then still points into the image, which lives on.
        ImageUser user;
        {
            BinaryReadTransfer transfer(kTransferFileLocalReferences);
            CacheWrapReader& reader = transfer.GetCachedReader();
            reader.InitRead(cacher, 0, array.size());
            // The second position is the image that kResourceImageRes selects in
            // ImageUser::Transfer.
            reader.SetResourceImages(nullptr, &image, nullptr);
            transfer.Transfer(user, "Base");
            EXPECT_EQ(nullptr, reader.GetActiveResourceImage());   // every array clears the mark
            reader.EndRead();
        }
        console.Stop();
        EXPECT_EQ(7, user.before);
        EXPECT_TRUE(user.ints.empty());     // only byte arrays keep image data
        if (c.accepted)
        {
            EXPECT_EQ(0u, capture.Count());
            // Reaching the 9 shows that each array took exactly its count and offset, eight bytes,
            // from the stream, including the ints whose data is not kept.
            EXPECT_EQ(9, user.after);
            // The byte array refers to the image without copying or owning.
            EXPECT_EQ(image.GetData() + c.offset, user.bytes.data());
            EXPECT_EQ(c.count, user.bytes.size());
            EXPECT_FALSE(user.bytes.owns_data());
            // Raw bytes are copied out of the image.
            EXPECT_EQ(std::vector<uint8_t>(content.begin() + c.rawOffset, content.begin() + c.rawOffset + c.rawCount), user.raw);
        }
        else
        {
            EXPECT_EQ(1u, capture.CountContaining("Resource image range out of bounds!"));
            EXPECT_EQ(1u, capture.Count());
            // The refusal stops the read, so the last sentinel is not reached and the field reads
            // as zero.
            EXPECT_EQ(0, user.after);
        }
    }
}

TEST(HostileStream, ResourceImageWithoutDataAndStreamedInfo)
{
    // A streamed image keeps only its path: a byte array cannot refer into it.
    ResourceImage streamed("/nowhere/level0.resS", true);
    // Only the byte array claims data, 8 bytes at offset 16; the other two ranges are empty.
    const Bytes bytes = StreamBuilder().I32(7).U32(8).U32(16).U32(0).U32(0).U32(0).U32(0).I32(9).Get();
    const dynamic_array<uint8_t> array = ToArray(bytes);
    MemoryCacheReader cacher(array);
    LogCapture capture;
    ConsoleCapture console;
    {
        BinaryReadTransfer transfer;
        CacheWrapReader& reader = transfer.GetCachedReader();
        reader.InitRead(cacher, 0, array.size());
        reader.SetResourceImages(nullptr, &streamed, nullptr);
        ImageUser user;
        transfer.Transfer(user, "Base");
        EXPECT_TRUE(user.bytes.empty());
        // The first read is closed before the second transfer below opens its own window on the
        // same cacher.
        reader.EndRead();
    }
    console.Stop();
    EXPECT_TRUE(capture.Contains("Resource image for 'MemoryStream' couldn't be loaded!"));

    // The streamed reader records where the data is instead.
    BinaryReadTransfer transfer;
    CacheWrapReader& reader = transfer.GetCachedReader();
    // The window covers bytes 4 to 11 of the same stream, just the count 8 and the offset 16 that
    // follow the first sentinel.
    reader.InitRead(cacher, 4, 8);
    StreamingInfo info;
    EXPECT_FALSE(transfer.TransferStreamedResourceInfo(info));     // no active image: nothing read
    // The position still stands at the window's start, so the failed call can be repeated below
    // once an image is active.
    EXPECT_EQ(4u, reader.GetPosition());
    reader.SetActiveResourceImage(&streamed);
    EXPECT_TRUE(transfer.TransferStreamedResourceInfo(info));
    // The stream holds the size first and the offset second: 8, then 16.
    EXPECT_EQ(16u, info.offset);
    EXPECT_EQ(8u, info.size);
    EXPECT_EQ("/nowhere/level0.resS", info.path);
    EXPECT_EQ(nullptr, reader.GetActiveResourceImage());
    // Both words were consumed: the window began at 4 and the read ended at 4 + 8 = 12.
    EXPECT_EQ(12u, reader.EndRead());
}
