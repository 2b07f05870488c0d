#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tests/PlatformDependent/CommonWebPlugin/ContainerPayload.h"

#include <lzma.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
    const size_t kHeader = CompressedFileStream::kLzmaHeaderSize;
}

TEST(CompressedFileStreamMemory, DecodesPayloadArrivingInAnyChunks)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    const Bytes payload = BuildPayload(files);
    const Bytes compressed = LzmaCompress(payload);

    struct Case { const char* name; std::vector<size_t> pattern; };
    const Case cases[] = {
        { "header then one byte", { 1 } },
        { "odd sizes", { 5, 1, 17, 3001 } },
        { "header only first", { kHeader, 100000 } },
        { "container blocks", { 131072 } },
        { "all at once", { compressed.size() } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedFileStreamMemory stream;
        stream.SetExpectedCrc(FilesCrc(files));
        FeedInChunks(stream, compressed, c.pattern, kHeader);
        EXPECT_EQ(stream.GetKind(), kFileStreamCompressedMemory);
        EXPECT_EQ(stream.GetTotalSize(), payload.size());
        EXPECT_EQ(stream.GetProcessedSize(), payload.size());
        stream.Finish();
        EXPECT_EQ(stream.GetError(), "");
        ExpectFilesListed(stream, files);
    }
}

TEST(CompressedFileStreamMemory, HeaderErrors)
{
    const Bytes compressed = LzmaCompress(BuildPayload(MakeSampleFiles()));
    Bytes badProperties = compressed;
    badProperties[0] = 0xFF;   // lc/lp/pb byte past its range
    const std::string badPropertiesError = FormatString(
        "Invalid Mirel Web File (Couldn't Decode LZMA Header, Error %d, props: ff%02x%02x%02x%02x)",
        int(LZMA_OPTIONS_ERROR), compressed[1], compressed[2], compressed[3], compressed[4]);

    struct Case { const char* name; const Bytes* data; size_t length; std::string error; };
    const Case cases[] = {
        { "nothing", &compressed, 0, "Invalid Mirel Web File (LZMA header to short, got 0, needed 13)." },
        { "twelve bytes", &compressed, 12, "Invalid Mirel Web File (LZMA header to short, got 12, needed 13)." },
        { "bad properties", &badProperties, badProperties.size(), badPropertiesError },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedFileStreamMemory stream;
        stream.Feed(c.data->data(), c.length);
        EXPECT_EQ(stream.GetError(), c.error);
        // After an error the input is ignored, even a good stream.
        stream.Feed(compressed.data(), compressed.size());
        EXPECT_EQ(stream.GetProcessedSize(), 0u);
        EXPECT_EQ(stream.GetError(), c.error);
        stream.Finish();
        EXPECT_EQ(stream.GetError(), c.error);
    }
}

TEST(CompressedFileStreamMemory, CorruptDataIsADecompressionFailure)
{
    Bytes compressed = LzmaCompress(BuildPayload(MakeSampleFiles()));
    compressed[kHeader] = 0xFF;   // the range coder's first byte must be 0
    CompressedFileStreamMemory stream;
    FeedInChunks(stream, compressed, { 4096 }, kHeader);
    EXPECT_EQ(stream.GetError(), "Invalid Mirel Web File (Decompression Failure).");
    EXPECT_EQ(stream.GetProcessedSize(), 0u);
    stream.Finish();
    EXPECT_EQ(stream.GetError(), "Invalid Mirel Web File (Decompression Failure).");
}

// Data cut short: what arrived is decoded, the directory is readable, the files past the end are
// not listed, and the decoded size falls short of the expected one.
TEST(CompressedFileStreamMemory, TruncatedStreamListsOnlyCompleteFiles)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    const Bytes payload = BuildPayload(files);
    const Bytes compressed = LzmaCompress(payload);
    CompressedFileStreamMemory stream;
    stream.Feed(compressed.data(), compressed.size() / 2);
    EXPECT_EQ(stream.GetError(), "");
    EXPECT_LT(stream.GetProcessedSize(), stream.GetTotalSize());
    EXPECT_GT(stream.GetProcessedSize(), files[0].data.size() + 100);
    stream.Finish();
    EXPECT_EQ(stream.GetError(), "");
    ASSERT_EQ(stream.GetFiles().size(), 1u);
    EXPECT_EQ(stream.GetFiles()[0].name, "mainData");
    EXPECT_TRUE(ReadEntry(stream.GetFiles()[0]) == files[0].data);
}

TEST(CompressedFileStreamMemory, BytesAfterTheEndAreIgnored)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    Bytes compressed = LzmaCompress(BuildPayload(files));
    compressed.insert(compressed.end(), 1000, 0x5A);
    CompressedFileStreamMemory stream;
    stream.SetExpectedCrc(FilesCrc(files));
    FeedInChunks(stream, compressed, { 777 }, kHeader);
    stream.Finish();
    EXPECT_EQ(stream.GetError(), "");
    ExpectFilesListed(stream, files);
}

// The "unknown size" header of LZMA-alone encoders: the data ends at its end marker, short of the
// expected size the header's low 32 bits give; the container's length check sees the difference.
TEST(CompressedFileStreamMemory, UnknownSizeDecodesToTheEndMarker)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    const Bytes payload = BuildPayload(files);
    CompressedFileStreamMemory stream;
    FeedInChunks(stream, LzmaCompress(payload, false), { 65536 }, kHeader);
    EXPECT_EQ(stream.GetTotalSize(), 0xFFFFFFFFu);
    EXPECT_EQ(stream.GetProcessedSize(), payload.size());
    stream.Finish();
    EXPECT_EQ(stream.GetError(), "");
    ExpectFilesListed(stream, files);
}

// A header that declares a huge dictionary or decoded size costs neither until data arrives: the
// dictionary is held to the decoded size and blocks come with the data. The stream gives back
// everything it took.
TEST(CompressedFileStreamMemory, DeclaredSizesAreNotAllocatedUpFront)
{
    const std::vector<PayloadFile> files = { { "mainData", MakeData(3000, 4) } };
    const Bytes payload = BuildPayload(files);
    const Bytes compressed = LzmaCompress(payload);

    struct Case { const char* name; uint32_t dictionarySize; uint64_t declaredSize; };
    const Case cases[] = {
        { "4 GiB dictionary", 0xFFFFFFFFu, payload.size() },
        { "2 GiB decoded size", 1u << 16, 0x7FFFFFFFu },
    };
    const size_t before = FileLabelBytes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes data = compressed;
        for (int i = 0; i < 4; ++i)
            data[1 + i] = uint8_t(c.dictionarySize >> (8 * i));
        for (int i = 0; i < 8; ++i)
            data[5 + i] = uint8_t(c.declaredSize >> (8 * i));
        {
            CompressedFileStreamMemory stream;
            stream.Feed(data.data(), data.size());
            EXPECT_EQ(stream.GetError(), "");
            EXPECT_LT(FileLabelBytes() - before, 8u << 20);
            EXPECT_EQ(stream.GetProcessedSize(), payload.size());
            EXPECT_EQ(stream.GetTotalSize(), uint32_t(c.declaredSize));
            stream.Finish();
            EXPECT_EQ(stream.GetError(), "");
            ExpectFilesListed(stream, files);
        }
        EXPECT_EQ(FileLabelBytes(), before);
    }
}

// The dictionary the decoder allocates is held to the declared decoded size and then to a cap of
// 64 MiB: a header that still needs more (a huge dictionary over a huge or unknown decoded size)
// is refused with the header error, before anything large is allocated.
TEST(CompressedFileStreamMemory, DictionariesAboveTheCapAreRefused)
{
    const std::vector<PayloadFile> files = { { "mainData", MakeData(3000, 5) } };
    const Bytes payload = BuildPayload(files);
    const Bytes compressed = LzmaCompress(payload);
    const uint32_t cap = 64u << 20;

    struct Case { const char* name; uint32_t dictionarySize; uint64_t declaredSize; bool refused; };
    const Case cases[] = {
        { "2 GiB dictionary over a 2 GiB decoded size", 1u << 31, 0x7FFFFFFFu, true },
        { "2 GiB dictionary over an unknown size", 1u << 31, UINT64_MAX, true },
        { "one byte above the cap over a larger decoded size", cap + 1, uint64_t(cap) + 2, true },
        { "the cap over an unknown size", cap, UINT64_MAX, false },
        { "the cap over a larger decoded size", cap, uint64_t(cap) + 2, false },
        { "2 GiB dictionary over the real decoded size", 1u << 31, payload.size(), false },
    };
    const size_t before = FileLabelBytes();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes data = compressed;
        for (int i = 0; i < 4; ++i)
            data[1 + i] = uint8_t(c.dictionarySize >> (8 * i));
        for (int i = 0; i < 8; ++i)
            data[5 + i] = uint8_t(c.declaredSize >> (8 * i));
        {
            CompressedFileStreamMemory stream;
            stream.Feed(data.data(), data.size());
            if (c.refused)
            {
                EXPECT_EQ(stream.GetError(), FormatString("Invalid Mirel Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                                                          int(LZMA_MEMLIMIT_ERROR), data[0], data[1], data[2], data[3], data[4]));
                EXPECT_EQ(stream.GetProcessedSize(), 0u);
                EXPECT_EQ(FileLabelBytes(), before);
            }
            else
            {
                EXPECT_EQ(stream.GetError(), "");
                EXPECT_EQ(stream.GetProcessedSize(), payload.size());
                stream.Finish();
                EXPECT_EQ(stream.GetError(), "");
                ExpectFilesListed(stream, files);
            }
        }
        EXPECT_EQ(FileLabelBytes(), before);
    }
}

TEST(CompressedFileStreamMemory, CrcMismatchAfterDecoding)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    const uint32_t good = FilesCrc(files);
    CompressedFileStreamMemory stream;
    stream.SetExpectedCrc(good + 1);
    const Bytes compressed = LzmaCompress(BuildPayload(files));
    stream.Feed(compressed.data(), compressed.size());
    stream.Finish();
    EXPECT_EQ(stream.GetError(), FormatString("CRC Mismatch. Expected %x, got %x. Will not load AssetBundle", good + 1, good));
}

// The worker feeds while the main thread reads the directory again and again, as the container's
// update step does: every file it sees listed already has all of its bytes.
TEST(CompressedFileStreamMemory, DirectoryReadWhileDecodingOnAnotherThread)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    const Bytes compressed = LzmaCompress(BuildPayload(files));
    CompressedFileStreamMemory stream;
    std::atomic<bool> fed { false };
    std::thread worker([&] {
        FeedInChunks(stream, compressed, { 4096 }, kHeader);
        fed = true;
    });
    // A failed assertion below returns early; the worker is joined all the same.
    struct Joiner
    {
        std::thread& thread;
        ~Joiner()
        {
            if (thread.joinable())
                thread.join();
        }
    } joiner { worker };

    size_t mostListed = 0;
    bool done = false;
    while (!done)
    {
        done = fed.load();
        std::lock_guard<Mutex> lock(stream.GetMutex());
        // The directory may not be complete yet: its failure leaves no error.
        if (!stream.ParseDirectoryFromFirstBlock())
        {
            ASSERT_EQ(stream.GetError(), "Invalid Mirel Web File (Can't read Directory).");
            stream.ClearError();
            continue;
        }
        const std::vector<FileStreamEntry>& listed = stream.GetFiles();
        ASSERT_LE(listed.size(), files.size());
        // Files are listed in order only as far as decoding has gone; each newly listed one is
        // checked at once, while the worker goes on writing the blocks after it.
        for (size_t i = mostListed; i < listed.size(); ++i)
        {
            ASSERT_EQ(listed[i].name, files[i].name);
            ASSERT_TRUE(ReadEntry(listed[i]) == files[i].data) << files[i].name;
        }
        mostListed = std::max(mostListed, listed.size());
    }
    worker.join();
    EXPECT_EQ(mostListed, files.size());
    stream.Finish();
    EXPECT_EQ(stream.GetError(), "");
}
