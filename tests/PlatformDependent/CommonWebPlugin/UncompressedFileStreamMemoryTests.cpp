/*
 * Feeds container payloads to an in-memory UncompressedFileStream and checks what it stores, lists
 * and reports. A stream is first told the size, and in some tests the checksum, to expect; it then
 * takes bytes through Feed, and Finish settles the error text and the file list. The directory at
 * the front of the payload can also be parsed while data is still arriving. The remaining tests
 * cover input beyond the declared size, streams that store nothing, and the memory held during a
 * stream's life.
 */
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tests/PlatformDependent/CommonWebPlugin/ContainerPayload.h"
#include "tests/Support/LogCapture.h"

TEST(UncompressedFileStream, StoresPayloadArrivingInAnyChunks)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    const Bytes payload = BuildPayload(files);

    struct Case { const char* name; std::vector<size_t> pattern; };
    // The sizes lie just below, on and just above the 102400-byte block, so chunks both end
    // exactly at a block edge and cross it.
    const Case cases[] = {
        { "one byte", { 1 } },
        { "odd sizes", { 7, 13, 1, 4099 } },
        { "one short of a block", { 102399 } },
        { "exactly a block", { 102400 } },
        { "one past a block", { 102401 } },
        { "container blocks", { 131072 } },
        { "all at once", { payload.size() } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UncompressedFileStream stream;
        stream.SetExpectedSize(uint32_t(payload.size()));
        stream.SetExpectedCrc(FilesCrc(files));
        FeedInChunks(stream, payload, c.pattern);
        EXPECT_EQ(stream.GetKind(), kFileStreamUncompressedMemory);
        // Before Finish the total is already the declared size, while the processed size counts
        // the bytes fed.
        EXPECT_EQ(stream.GetTotalSize(), payload.size());
        EXPECT_EQ(stream.GetProcessedSize(), payload.size());
        stream.Finish();
        EXPECT_EQ(stream.GetError(), "");
        ExpectFilesListed(stream, files);
        // The division rounds down and one is added, so a payload that exactly fills its last
        // block still has one more block in the table. With 102400-byte blocks, 250000 bytes give
        // 3 and 204800 bytes also give 3.
        EXPECT_EQ(stream.GetBlockTable().GetBlockCount(), payload.size() / kFileStreamBlockSize + 1);
    }
}

// The directory arrives a byte at a time: each parse before it is complete fails (the caller
// clears that error while data is still arriving), and files are listed only once their bytes
// are all there.
TEST(UncompressedFileStream, DirectoryAndFilesAppearAsDataArrives)
{
    const std::vector<PayloadFile> files = { { "a", MakeData(10, 1) }, { "b", MakeData(300, 2) } };
    const Bytes payload = BuildPayload(files);
    // Four bytes, then 10 for each of the two entries, make 24. Parsing must therefore fail at
    // byte 23 and succeed at byte 24; file "a" is listed from byte 34 and "b" only with the last
    // byte.
    const size_t directorySize = 4 + 2 * (2 + 8);
    const size_t endOfA = directorySize + 10;

    UncompressedFileStream stream;
    stream.SetExpectedSize(uint32_t(payload.size()));
    for (size_t received = 1; received <= payload.size(); ++received)
    {
        SCOPED_TRACE(received);
        stream.Feed(payload.data() + received - 1, 1);
        const bool parsed = stream.ParseDirectoryFromFirstBlock();
        ASSERT_EQ(parsed, received >= directorySize);
        if (!parsed)
        {
            ASSERT_EQ(stream.GetError(), "Invalid Mirel Web File (Can't read Directory).");
            stream.ClearError();
            continue;
        }
        const size_t expectedCount = received >= payload.size() ? 2 : received >= endOfA ? 1 : 0;
        // Parsing runs again after each further byte, so the exact count also proves that a
        // repeated parse does not list a file twice.
        ASSERT_EQ(stream.GetFiles().size(), expectedCount);
    }
    stream.Finish();
    EXPECT_EQ(stream.GetError(), "");
    ExpectFilesListed(stream, files);
}

TEST(UncompressedFileStream, MoreThanExpectedIsLoggedAndDropped)
{
    const std::vector<PayloadFile> files = { { "mainData", MakeData(1000, 5) } };
    const Bytes payload = BuildPayload(files);
    Bytes longer = payload;
    longer.insert(longer.end(), 50, 0xEE);

    LogCapture capture;
    UncompressedFileStream stream;
    stream.SetExpectedSize(uint32_t(payload.size()));
    stream.Feed(longer.data(), payload.size() - 10);
    // This piece straddles the expected size: all of it is dropped.
    stream.Feed(longer.data() + payload.size() - 10, 30);
    stream.Feed(longer.data() + payload.size() + 20, 30);

    // The logged figure is the running count including dropped bytes. With N for the payload size,
    // the feeds bring it to N - 10, N + 20 and N + 50, so each of the two late pieces logs its own
    // line.
    EXPECT_EQ(capture.CountContaining(FormatString("Processing more than expected, %d < %d", int(payload.size()) + 20, int(payload.size()))), 1u);
    EXPECT_EQ(capture.CountContaining(FormatString("Processing more than expected, %d < %d", int(payload.size()) + 50, int(payload.size()))), 1u);
    EXPECT_EQ(stream.GetProcessedSize(), longer.size());
    EXPECT_EQ(stream.GetTotalSize(), payload.size());
    stream.Finish();
    // No checksum was set, and the missing tail alone is not reported as an error; it shows only
    // in the empty file list.
    EXPECT_EQ(stream.GetError(), "");
    // The file ends in the dropped bytes: it is not listed.
    EXPECT_TRUE(stream.GetFiles().empty());
}

TEST(UncompressedFileStream, NothingStoredGivesNoDirectory)
{
    struct Case { const char* name; uint32_t expectedSize; size_t fed; };
    // In the second case the single 10-byte piece exceeds the declared 2 bytes and is dropped
    // whole, so it ends like the stream that was never fed.
    const Case cases[] = {
        { "no data", 100, 0 },
        { "all dropped", 2, 10 },
    };
    const Bytes data(10, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UncompressedFileStream stream;
        stream.SetExpectedSize(c.expectedSize);
        // A checksum is expected too, yet the error reported must be the one about the directory.
        stream.SetExpectedCrc(1);
        if (c.fed != 0)
            stream.Feed(data.data(), c.fed);
        stream.Finish();
        EXPECT_EQ(stream.GetError(), "Invalid Mirel Web File (Can't read Directory).");
        EXPECT_TRUE(stream.GetFiles().empty());
    }
}

// A declared size costs only the block table until bytes arrive; destruction gives it all back.
TEST(UncompressedFileStream, DeclaredSizeIsNotAllocatedUpFront)
{
    const size_t before = FileLabelBytes();
    {
        // The inner scope destroys the stream before the last line measures again.
        UncompressedFileStream stream;
        // This is one byte short of 2 GiB, or 20972 blocks of 102400 bytes. The 1 MiB limit below
        // leaves room for a table of that many entries and the little data fed, but not for the
        // blocks themselves.
        stream.SetExpectedSize(0x7FFFFFFFu);
        const Bytes payload = BuildPayload({ { "mainData", MakeData(100, 9) } });
        stream.Feed(payload.data(), payload.size());
        EXPECT_LT(FileLabelBytes() - before, 1u << 20);
        EXPECT_TRUE(stream.ParseDirectoryFromFirstBlock());
        EXPECT_EQ(stream.GetFiles().size(), 1u);
    }
    EXPECT_EQ(FileLabelBytes(), before);
}
