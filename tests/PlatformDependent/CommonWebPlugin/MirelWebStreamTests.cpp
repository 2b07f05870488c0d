/*
 * Exercises the web stream from header parsing to finished files, using containers made by
 * ContainerWriter. Header tests call ParseHeader directly; the others hand bytes to AddData,
 * either from the test or through a loopback download, while a worker decodes them. Levels,
 * readiness and errors are then observed after updates on the test thread, so most waits go
 * through UpdateUntil with a condition that also ends on an error. Two locks are involved, the
 * global stream lock and the mutex of the file stream, and they are taken in that order.
 */
#include "PlatformDependent/CommonWebPlugin/MirelWebStream.h"

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <mutex>

using ContainerWriter::Options;

namespace
{
    const char kCantParseHeader[] = "Invalid Mirel Web File (Can't parse header).";

    // The defaults give one needed level and version 3; options not named here keep the writer's
    // own defaults.
    Options ContainerOptions(bool compressed, uint32_t levelsNeeded = 1, uint32_t streamVersion = 3)
    {
        Options options;
        options.compressed = compressed;
        options.levelsNeeded = levelsNeeded;
        options.streamVersion = streamVersion;
        return options;
    }

    // Decoded end offset of each level of a container written with one level per file.
    std::vector<uint32_t> LevelEnds(const std::vector<PayloadFile>& files)
    {
        const Bytes payload = BuildPayload(files);
        std::vector<uint32_t> ends;
        uint32_t end = uint32_t(payload.size());
        for (const PayloadFile& file : files)
            end -= uint32_t(file.data.size());
        for (const PayloadFile& file : files)
        {
            end += uint32_t(file.data.size());
            ends.push_back(end);
        }
        return ends;
    }

    // Copies a stream's listed files under its mutex.
    std::vector<FileStreamEntry> ListedFiles(MirelWebStream& stream)
    {
        // The global lock comes first because the worker creates the file stream under it; until
        // then the pointer is null and the result is an empty list. The list is copied while the
        // inner mutex is held, since the worker may still be adding to it.
        std::lock_guard<Mutex> lock(GetWebStreamLock());
        FileStream* files = stream.GetFileStream();
        if (files == nullptr)
            return {};
        std::lock_guard<Mutex> filesLock(files->GetMutex());
        return files->GetFiles();
    }

    // An ASSERT in here leaves just this helper, not the calling test. The bytes are compared
    // inside EXPECT_TRUE so that a difference prints the file's name and not the whole contents.
    void ExpectListed(MirelWebStream& stream, const std::vector<PayloadFile>& files)
    {
        const std::vector<FileStreamEntry> listed = ListedFiles(stream);
        ASSERT_EQ(listed.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i)
        {
            SCOPED_TRACE(files[i].name);
            EXPECT_EQ(listed[i].name, files[i].name);
            ASSERT_NE(listed[i].blocks, nullptr);
            EXPECT_TRUE(ReadEntry(listed[i]) == files[i].data) << "bytes of " << files[i].name << " differ";
        }
    }
}

// ---- Header ---------------------------------------------------------------------------------

TEST(MirelWebStreamHeader, ReadsEveryVersionAndNeedsTheWholeHeader)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    struct Case { const char* name; bool compressed; uint32_t version; };
    const Case cases[] = {
        { "web, version 1: no complete size", true, 1 },
        { "web, version 2", true, 2 },
        { "raw, version 3: a reserved word after the complete size", false, 3 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Options options = ContainerOptions(c.compressed, 2, c.version);
        const Bytes container = ContainerWriter::WriteContainer(files, options);
        const uint32_t headerSize = ContainerWriter::HeaderSize(options, files.size());

        WebStreamHeader header;
        ASSERT_EQ(MirelWebStream::ParseHeader(header, container.data(), container.data() + container.size()), MirelWebStream::kParseComplete);
        EXPECT_TRUE(header.parsed);
        EXPECT_EQ(header.compressed, c.compressed);
        EXPECT_EQ(header.streamVersion, c.version);
        EXPECT_EQ(header.versionString1, options.versionString1);
        EXPECT_EQ(header.versionString2, options.versionString2);
        EXPECT_EQ(header.headerSize, headerSize);
        // Version 1 has no complete size field, and the parsed header must then show 0, not a
        // leftover or guessed value.
        EXPECT_EQ(header.completeSize, c.version >= 2 ? uint32_t(container.size()) : 0u);
        EXPECT_EQ(header.levelsNeeded, 2u);
        ASSERT_EQ(header.levels.size(), files.size());
        const std::vector<uint32_t> ends = LevelEnds(files);
        for (size_t i = 0; i < ends.size(); ++i)
            EXPECT_EQ(header.levels[i].second, ends[i]);

        // Any shorter piece asks for more (and never reads past its end: ASan watches the copy).
        for (uint32_t length = 0; length < headerSize; ++length)
        {
            const Bytes piece(container.begin(), container.begin() + length);
            WebStreamHeader partial;
            ASSERT_EQ(MirelWebStream::ParseHeader(partial, piece.data(), piece.data() + piece.size()), MirelWebStream::kParseNeedMoreData) << length << " bytes";
        }
    }
}

TEST(MirelWebStreamHeader, RefusesWhatIsNoContainer)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    Bytes unknown = ContainerWriter::WriteContainer(files, ContainerOptions(true));
    // Eight letters are replaced and the 0 byte after them stays, so the signature is complete and
    // recognisably unknown.
    std::memcpy(unknown.data(), "MirelXyz", 8);
    // The samples make three levels, so four can never be reached.
    const Bytes tooManyNeeded = ContainerWriter::WriteContainer(files, ContainerOptions(true, 4));
    // A level count of 2^28 with no table behind it: more data needed, nothing allocated for it.
    Bytes hugeCount = ContainerWriter::WriteContainer({}, ContainerOptions(false, 0, 1));
    // The sum is 35, the position of the count's highest byte. The count of an empty container is
    // 0, so writing 0x10 there makes it 0x10000000, which is 2^28.
    const size_t countAt = 9 + 4 + 2 + 8 + 4 + 4 + 4;
    hugeCount[countAt] = 0x10;

    struct Case { const char* name; Bytes bytes; MirelWebStream::ParseResult expected; };
    // The third case has the same wrong letters as the first but no 0 byte yet. Until that byte
    // arrives the signature is not finished, so it asks for more data instead of being refused.
    const Case cases[] = {
        { "unknown signature", unknown, MirelWebStream::kParseInvalid },
        { "levels needed beyond the entries", tooManyNeeded, MirelWebStream::kParseInvalid },
        { "signature without its 0 byte", Bytes(unknown.begin(), unknown.begin() + 8), MirelWebStream::kParseNeedMoreData },
        { "a level count the bytes cannot hold", hugeCount, MirelWebStream::kParseNeedMoreData },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WebStreamHeader header;
        EXPECT_EQ(MirelWebStream::ParseHeader(header, c.bytes.data(), c.bytes.data() + c.bytes.size()), c.expected);
        EXPECT_FALSE(header.parsed);
    }
}

// ---- Downloads ------------------------------------------------------------------------------

TEST(MirelWebStream, DecodesAContainerFromTheLoopbackServerInRandomChunks)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    struct Case { const char* name; bool compressed; bool checkCrc; uint32_t seed; size_t maxPiece; };
    const Case cases[] = {
        { "web, small pieces", true, false, 1, 3000 },
        { "web, large pieces, CRC", true, true, 2, 200000 },
        { "raw, small pieces, CRC", false, true, 3, 5000 },
        { "raw, large pieces", false, false, 4, 150000 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes container = ContainerWriter::WriteContainer(files, ContainerOptions(c.compressed, 3));
        LoopbackHttpServer server({ { "/bundle.mirel3d", container } }, 1, c.seed, c.maxPiece);
        ASSERT_TRUE(server.IsListening());
        // An expected CRC of 0 means no check, so the same test covers both modes.
        StreamReference stream(nullptr, 0, c.checkCrc ? FilesCrc(files) : 0);
        Download download(*stream, server.URL("/bundle.mirel3d"));
        // Being ready is not enough here, because that needs just three levels and not the end of
        // the download; the byte count below is exact only after completion. The error condition
        // ends the wait early when decoding fails.
        ASSERT_TRUE(UpdateUntil([&] { return (stream->IsReady() && stream->IsCompleted()) || stream->HasError(); }));
        EXPECT_TRUE(download.Join());
        EXPECT_EQ(stream->GetError(), "");
        EXPECT_EQ(stream->GetLevelsAvailable(), 3);
        // Counts container bytes, header included, not decoded bytes, so it must equal the
        // container size for compressed input too.
        EXPECT_EQ(stream->GetBytesProcessed(), container.size());
        ExpectListed(*stream, files);
        EXPECT_EQ(server.RequestsServed(), 1);
    }
}

TEST(MirelWebStream, ReadinessFollowsTheLevelsAndWaitsForTheCrc)
{
    // Three levels of 200000 bytes each in a plain container; levels needed 2. The worker decodes
    // whole 131072-byte blocks, so after each block the stored payload is exact.
    const std::vector<PayloadFile> files = { { "mainData", MakeData(200000, 1) }, { "level0", MakeData(200000, 2) }, { "level1", MakeData(200000, 3) } };
    const Options options = ContainerOptions(false, 2);
    const Bytes container = ContainerWriter::WriteContainer(files, options);
    const uint32_t headerSize = ContainerWriter::HeaderSize(options, files.size());
    const std::vector<uint32_t> ends = LevelEnds(files);

    // Both runs feed the same blocks. With header and directory far smaller than a block, the four
    // full blocks reach 131072, 262144, 393216 and 524288 bytes, against level ends a little above
    // 200000, 400000 and 600000, so the levels available go 0, 1, 1, 2.
    for (const bool withCrc : { false, true })
    {
        SCOPED_TRACE(withCrc ? "with an expected CRC" : "without CRC");
        StreamReference stream(nullptr, 0, withCrc ? FilesCrc(files) : 0);
        size_t fed = 0;
        // Stops while at least one byte remains, so that the last AddData call has data to carry
        // along with its end flag.
        while (container.size() - fed > size_t(MirelWebStream::kBlockSize))
        {
            stream->AddData(container.data() + fed, MirelWebStream::kBlockSize, false);
            fed += MirelWebStream::kBlockSize;
            // Without this wait the worker might still be busy with the block, and the level count
            // would depend on timing.
            ASSERT_TRUE(WaitForProcessed(*stream, uint32_t(fed)));
            UpdateAllWebStreams();
            int expected = 0;
            // The stored payload is what was fed less the header, because this container is not
            // compressed. The bound of 3 keeps the index inside ends.
            while (expected < 3 && ends[expected] <= fed - headerSize)
                ++expected;
            EXPECT_EQ(stream->GetLevelsAvailable(), expected) << fed << " bytes fed";
            // With an expected CRC the stream may not be ready even at two levels: the CRC covers
            // all files and cannot be checked before the last byte.
            EXPECT_EQ(stream->IsReady(), !withCrc && expected >= 2) << fed << " bytes fed";
        }
        EXPECT_EQ(stream->GetLevelsAvailable(), 2);   // the fixture ends with an incomplete level
        stream->AddData(container.data() + fed, container.size() - fed, true);
        ASSERT_TRUE(UpdateUntil([&] { return stream->IsCompleted() && stream->GetLevelsAvailable() == 3; }));
        EXPECT_TRUE(stream->IsReady());
        EXPECT_EQ(stream->GetError(), "");
    }
}

TEST(MirelWebStream, LevelsNeededZeroIsReadyAtTheFirstNewLevelAndTheStreamLeavesTheList)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    // The list is global and may hold other streams, so the test compares with the count found at
    // the start.
    const size_t before = GetWebStreamCount();
    StreamReference stream(nullptr, 0, 0);
    EXPECT_EQ(GetWebStreamCount(), before + 1);
    const Bytes container = ContainerWriter::WriteContainer(files, ContainerOptions(true, 0));
    stream->AddData(container.data(), container.size(), true);
    ASSERT_TRUE(UpdateUntil([&] { return stream->IsReady(); }));
    // All data is handed over at once, so one update may see one, two or three levels; just the
    // lower bound is certain.
    EXPECT_GE(stream->GetLevelsAvailable(), 1);
    ASSERT_TRUE(UpdateUntil([&] { return stream->GetLevelsAvailable() == 3; }));
    // The stream has left the list once its last level is reported, although the reference still
    // keeps the object in use.
    EXPECT_EQ(GetWebStreamCount(), before);
}

TEST(MirelWebStream, BackPressureStopsTheDownloadAtNineBlocks)
{
    // Twenty blocks of file data plus header and directory need more than twenty pieces, well
    // beyond the nine that may be outstanding.
    const Bytes container = ContainerWriter::WriteContainer({ { "mainData", MakeData(20 * MirelWebStream::kBlockSize, 5) } }, ContainerOptions(false));
    StreamReference stream(nullptr, 0, 0);
    // Atomic because the producer thread adds to it while the test thread reads it.
    std::atomic<size_t> copied { 0 };
    // From the start of the producer to its join there are EXPECT checks and no ASSERT: returning
    // early would destroy a joinable std::thread, which terminates the process.
    std::thread producer;
    {
        // The worker takes the first block and then waits for the global stream lock to create
        // its file stream; the download goes on until nine blocks are outstanding.
        std::lock_guard<Mutex> lock(GetWebStreamLock());
        producer = std::thread([&] {
            for (size_t at = 0; at < container.size(); at += MirelWebStream::kBlockSize)
            {
                const size_t piece = std::min(size_t(MirelWebStream::kBlockSize), container.size() - at);
                stream->AddData(container.data() + at, piece, at + piece == container.size());
                copied += piece;
            }
        });
        // Until the download is held back, or has copied everything (no back pressure at all).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The time limit and the copied count end the loop when the download is never held back;
        // the checks below then report it instead of the test hanging.
        while (!stream->IsWaitingForRoom() && copied.load() < container.size() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_TRUE(stream->IsWaitingForRoom()) << "the download must wait for the worker";
        EXPECT_EQ(stream->GetOutstandingBlocks(), 9);
        // copied grows after AddData returns, so nine blocks means that the tenth call is the one
        // being held.
        EXPECT_EQ(copied.load(), 9 * size_t(MirelWebStream::kBlockSize));
    }
    // Joined after the lock is released. Inside the block it would deadlock: the producer waits
    // for room, which the worker makes, and the worker waits for the lock.
    producer.join();
    ASSERT_TRUE(UpdateUntil([&] { return stream->IsCompleted(); }));
    EXPECT_EQ(stream->GetError(), "");
    EXPECT_EQ(stream->GetOutstandingBlocks(), 0);
}

TEST(MirelWebStream, AfterAnErrorTheDownloadStopsCopying)
{
    Bytes container = ContainerWriter::WriteContainer({ { "mainData", MakeData(20 * MirelWebStream::kBlockSize, 6) } }, ContainerOptions(false));
    std::memcpy(container.data(), "MirelXyz", 8);
    StreamReference stream(nullptr, 0, 0);
    // The worker ends at the first block, so nothing releases the others: the copy must give up
    // once the error is set instead of waiting for room forever.
    stream->AddData(container.data(), container.size(), true);
    ASSERT_TRUE(UpdateUntil([&] { return stream->HasError(); }));
    EXPECT_EQ(stream->GetError(), kCantParseHeader);
    EXPECT_LE(stream->GetOutstandingBlocks(), 9);
    // A further update after the error must not make any level available.
    UpdateAllWebStreams();
    EXPECT_EQ(stream->GetLevelsAvailable(), 0);
}

TEST(MirelWebStream, ErrorTexts)
{
    const std::vector<PayloadFile> files = MakeSampleFiles();
    const Bytes web = ContainerWriter::WriteContainer(files, ContainerOptions(true));
    const Bytes raw = ContainerWriter::WriteContainer(files, ContainerOptions(false));
    const uint32_t webHeader = ContainerWriter::HeaderSize(ContainerOptions(true), files.size());

    Options padded = ContainerOptions(true);
    // One block plus 100 bytes of padding pushes the end of the header out of the first block,
    // whatever the size of the rest.
    padded.headerPadding = MirelWebStream::kBlockSize + 100;
    Bytes unknown = web;
    std::memcpy(unknown.data(), "MirelXyz", 8);
    // The payload is 12 bytes: an LZMA header cut short.
    const Bytes shortLzma(web.begin(), web.begin() + webHeader + 12);
    // A directory of one entry whose name never ends, in a container of consistent length.
    const Bytes cutDirectory = ContainerWriter::WriteContainerAround({ 0, 0, 0, 1, 'a', 'b', 'c' }, { 7 }, ContainerOptions(false, 0));
    Bytes corrupt = web;
    // The offset skips the header and the 13 bytes of the LZMA header, so the change hits the
    // first compressed byte and leaves the announced sizes alone.
    corrupt[webHeader + 13] = 0xFF;   // the range coder's first byte must be 0
    const uint32_t crc = FilesCrc(files);

    struct Case { const char* name; Bytes container; uint32_t expectedCrc; std::string error; };
    // Each container is valid except for one property, so each text can be traced to its cause.
    // The CRC case, for example, uses the intact raw container and an expected value with its
    // lowest bit flipped; the short payload drops the last 100 bytes but still sends the end flag.
    const Case cases[] = {
        { "header larger than the first block", ContainerWriter::WriteContainer(files, padded), 0, kCantParseHeader },
        { "unknown signature", unknown, 0, kCantParseHeader },
        { "levels needed beyond the entries", ContainerWriter::WriteContainer(files, ContainerOptions(true, 9)), 0, kCantParseHeader },
        { "LZMA header too short", shortLzma, 0, "Invalid Mirel Web File (LZMA header to short, got 12, needed 13)." },
        { "cut directory", cutDirectory, 0, "Invalid Mirel Web File (Can't read Directory)." },
        { "payload shorter than the complete size", Bytes(raw.begin(), raw.end() - 100), 0, "Bad file length." },
        { "CRC mismatch", raw, crc ^ 1, FormatString("CRC Mismatch. Expected %x, got %x. Will not load AssetBundle", crc ^ 1, crc) },
        { "corrupt LZMA data", corrupt, 0, "Invalid Mirel Web File (Decompression Failure)." },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamReference stream(nullptr, 0, c.expectedCrc);
        stream->AddData(c.container.data(), c.container.size(), true);
        // Completion ends the wait as well, so a case that wrongly succeeds fails at the text
        // comparison instead of running into the time limit.
        ASSERT_TRUE(UpdateUntil([&] { return stream->HasError() || stream->IsCompleted(); }));
        stream->StopAndUpdate();
        EXPECT_EQ(stream->GetError(), c.error);
        // Without a CRC the levels may have been ready before the error; with one, a stream is
        // ready only once the CRC has passed.
        if (c.expectedCrc != 0)
        {
            EXPECT_FALSE(stream->IsReady());
        }
    }
}

TEST(MirelWebStream, UncompressedPayloadOfVersionOneExpectsNothingAndEndsWithBadLength)
{
    // Without a complete size the plain payload has no expected size.
    const Bytes container = ContainerWriter::WriteContainer(MakeSampleFiles(), ContainerOptions(false, 1, 1));
    LogCapture capture;
    StreamReference stream(nullptr, 0, 0);
    stream->AddData(container.data(), container.size(), true);
    ASSERT_TRUE(UpdateUntil([&] { return stream->HasError(); }));
    EXPECT_EQ(stream->GetError(), "Bad file length.");
}
