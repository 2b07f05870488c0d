/*
 * Tests the cursors that read and write a byte stream through a source of blocks, and the sources
 * below them: memory, borrowed blocks and files. A reader gets its source and window from
 * InitRead, copies small pieces out of a locked block, passes runs of whole blocks to DirectRead,
 * and gives up its lock in EndRead. A read that leaves the window yields zeros and is logged as an
 * error. Generated bytes serve as the truth to compare with. The later tests cover eviction and
 * read-ahead in the file cache, resource images and the small copy routine.
 */
#include "Runtime/Serialize/Transfer/CacheWrap.h"

#include "tests/Support/LogCapture.h"
#include "tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
    // Makes bytes that depend on their position. i * 31 alone repeats after 256 bytes; adding i >>
    // 8 shifts each stretch of 256, so byte 0 is 0 and byte 256 is 1. Data taken from the wrong
    // block then compares as different.
    dynamic_array<uint8_t> Pattern(size_t size)
    {
        dynamic_array<uint8_t> bytes;
        bytes.resize_uninitialized(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 8));
        return bytes;
    }

    // A memory source that records what the cursor asks of it.
    class RecordingCacher : public CacheReaderBase
    {
    public:
        RecordingCacher(const dynamic_array<uint8_t>& data, size_t blockSize, bool contiguous = false)
            : m_Data(data), m_BlockSize(blockSize), m_Contiguous(contiguous) {}

        // Copies without a bounds check, so the cursor has to keep the range inside the data. The
        // request is recorded first, for tests that check when the cache is bypassed.
        void DirectRead(void* destination, size_t position, size_t size) override
        {
            directReads.push_back({position, size});
            std::memcpy(destination, m_Data.data() + position, size);
        }
        // The last block may be short: with 1000 bytes in blocks of 96, block 10 starts at 960 and
        // ends after 40. The block must start inside the data, since the subtraction below is
        // unsigned.
        void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override
        {
            locked.push_back(block);
            lockCount++;
            const size_t start = block * m_BlockSize;
            *begin = const_cast<uint8_t*>(m_Data.data()) + start;
            *end = *begin + std::min(m_BlockSize, m_Data.size() - start);
        }
        void UnlockCacheBlock(size_t block) override { lockCount--; }
        size_t GetCacheSize() const override { return m_BlockSize; }
        std::string GetPathName() const override { return "recorded"; }
        size_t GetFileLength() const override { return m_Data.size(); }
        // When this is true the cursor may read on past the end of its locked block, because the
        // bytes behind it belong to the same piece of memory.
        bool IsContiguousMemory() const override { return m_Contiguous; }

        // Each lock in the order it was asked for. Unlocking removes nothing, so the last element
        // is the latest block locked.
        std::vector<size_t> locked;
        // Position and size of each direct read.
        std::vector<std::pair<size_t, size_t>> directReads;
        // Locks still held: up by one on each lock, down by one on each unlock. It must be back at
        // 0 after EndRead.
        int lockCount = 0;

    private:
        // Held by reference, so the array must outlive this object and must not be resized
        // meanwhile.
        const dynamic_array<uint8_t>& m_Data;
        size_t m_BlockSize;
        bool m_Contiguous;
    };
}

TEST(CacheWrapReader, ReadCrossingABlockBoundary)
{
    const dynamic_array<uint8_t> data = Pattern(1000);
    RecordingCacher cacher(data, 100);
    CacheWrapReader reader;
    reader.InitRead(cacher, 0, data.size());
    reader.SetPosition(396);
    uint8_t bytes[10];
    // The read takes 4 bytes from the end of block 3 and 6 from the start of block 4.
    reader.Read(bytes, 10);
    EXPECT_EQ(0, std::memcmp(bytes, data.data() + 396, 10));
    EXPECT_EQ(406u, reader.GetPosition());
    EXPECT_EQ(4u, cacher.locked.back());     // block 4 stays locked
    EXPECT_EQ(1, cacher.lockCount);
    // A small read goes through the locked blocks even when it crosses a boundary; direct reads
    // are for whole blocks.
    EXPECT_TRUE(cacher.directReads.empty());
    reader.EndRead();
    EXPECT_EQ(0, cacher.lockCount);
}

TEST(CacheWrapReader, OnePieceOfMemoryIsReadOnWithoutLockingTheNextBlocks)
{
    const dynamic_array<uint8_t> data = Pattern(1000);
    RecordingCacher cacher(data, 100, true);
    CacheWrapReader reader;
    reader.InitRead(cacher, 0, 950);
    reader.SetPosition(396);
    std::vector<uint8_t> bytes(500);
    reader.Read(bytes.data(), 10);
    // This read runs from 406 to 896 and covers several whole blocks. With one piece of memory it
    // is still a plain copy, with neither a new lock nor a direct read.
    reader.Read(bytes.data() + 10, 490);
    EXPECT_EQ(0, std::memcmp(bytes.data(), data.data() + 396, 500));
    EXPECT_EQ(896u, reader.GetPosition());
    EXPECT_EQ(std::vector<size_t>({0, 3}), cacher.locked);     // the first block and block 3, nothing after
    EXPECT_TRUE(cacher.directReads.empty());
    // The window still ends the read.
    uint8_t past[60];
    // The read would end at 956 and the window ends at 950. All 60 bytes must be zero, also the 54
    // that still lay inside: a read that does not fit is not filled in part.
    reader.Read(past, sizeof(past));
    EXPECT_TRUE(reader.IsOutOfRange());
    EXPECT_EQ(std::vector<uint8_t>(sizeof(past), 0), std::vector<uint8_t>(past, past + sizeof(past)));
    reader.EndRead();
    EXPECT_EQ(0, cacher.lockCount);
}

TEST(CacheWrapReader, WholeBlocksBypassTheCache)
{
    const dynamic_array<uint8_t> data = Pattern(1000);
    RecordingCacher cacher(data, 100);
    CacheWrapReader reader;
    reader.InitRead(cacher, 0, data.size());
    reader.SetPosition(200);
    std::vector<uint8_t> bytes(300);
    // The read starts on a block boundary and covers exactly blocks 2, 3 and 4, so the source is
    // asked once for all 300 bytes.
    reader.Read(bytes.data(), 300);
    ASSERT_EQ(1u, cacher.directReads.size());
    EXPECT_EQ(std::make_pair(size_t(200), size_t(300)), cacher.directReads[0]);
    EXPECT_EQ(0, std::memcmp(bytes.data(), data.data() + 200, 300));
    EXPECT_EQ(500u, reader.GetPosition());

    // The cursor now stands past the locked block: the next read takes the slow path and relocks.
    const size_t locksBefore = cacher.locked.size();
    uint8_t next[3];
    reader.Read(next, 3);
    EXPECT_EQ(0, std::memcmp(next, data.data() + 500, 3));
    EXPECT_EQ(locksBefore + 1, cacher.locked.size());
    EXPECT_EQ(5u, cacher.locked.back());
    reader.EndRead();
}

TEST(CacheWrapReader, LeavingTheWindowZeroFillsAndReportsOnce)
{
    const dynamic_array<uint8_t> data = Pattern(1000);
    MemoryCacheReader cacher(data);
    LogCapture capture;
    ConsoleCapture console;
    CacheWrapReader reader;
    reader.InitRead(cacher, 100, 50);
    uint8_t bytes[51];
    // The fill differs from zero, so the check below can tell bytes that were cleared from bytes
    // that were left alone.
    std::memset(bytes, 0xAA, sizeof(bytes));
    // One byte too many: the window runs from 100 to 150 and this read would end at 151.
    reader.Read(bytes, 51);
    const bool outOfRange = reader.IsOutOfRange();
    // Once the window has been left, later reads give zero as well, so the 7 must be gone.
    int value = 7;
    reader.Read(value);
    reader.EndRead();
    console.Stop();
    for (uint8_t b : bytes)
        ASSERT_EQ(0, b);
    EXPECT_TRUE(outOfRange);
    EXPECT_EQ(0, value);
    // Two reads failed but there is a single message, so a broken file does not flood the log. Its
    // numbers are the end the first read would have had and the end of the window.
    ASSERT_EQ(1u, capture.Count());
    EXPECT_EQ("The file 'MemoryStream' is corrupted! Remove it and launch mirel again!\n[Position out of bounds! 151 > 150]",
              capture.Entries()[0].message);
    EXPECT_EQ(kLogTypeError, capture.Entries()[0].type);
}

TEST(CacheWrapReader, BoundsMessages)
{
    const dynamic_array<uint8_t> data = Pattern(600);
    // The first window would run to 700, but the source has 600 bytes, so the source's end is the
    // limit: 590 + 20 = 610. In the second the window's own end counts: 295 + 20 = 315. The third
    // fails in SetPosition already, so it needs no read.
    const struct { const char* name; size_t windowStart, windowSize, seek; bool read; const char* reason; } cases[] = {
        {"past the source", 500, 200, 590, true, "[Position out of bounds! 610 > 600]"},
        {"past the window", 0, 300, 295, true, "[Position out of bounds! 315 > 300]"},
        {"before the window", 300, 100, 200, false, "[Position out of bounds! 200 < 300]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryCacheReader cacher(data);
        LogCapture capture;
        ConsoleCapture console;
        CacheWrapReader reader;
        reader.InitRead(cacher, c.windowStart, c.windowSize);
        reader.SetPosition(c.seek);
        uint8_t bytes[20];
        // No read follows a seek that has already failed, so the single message comes from the
        // step under test.
        if (c.read && !reader.IsOutOfRange())
            reader.Read(bytes, 20);
        reader.EndRead();
        console.Stop();
        ASSERT_EQ(1u, capture.Count());
        EXPECT_NE(std::string::npos, capture.Entries()[0].message.find(c.reason)) << capture.Entries()[0].message;
    }
}

TEST(CacheWrapReader, FastPathNeverReadsPastTheWindow)
{
    // The window ends inside a block locked after crossing: reads stop at the window's end.
    const dynamic_array<uint8_t> data = Pattern(1000);
    MemoryCacheReader cacher(data);
    LogCapture capture;
    ConsoleCapture console;
    CacheWrapReader reader;
    reader.InitRead(cacher, 0, 300);
    // Blocks of this source are 256 bytes, so position 290 and the window's end at 300 both lie
    // inside block 1. After 8 bytes 2 are left: the next 4 would fit the block but not the window.
    reader.SetPosition(290);
    uint8_t bytes[8];
    reader.Read(bytes, 8);
    EXPECT_FALSE(reader.IsOutOfRange());
    EXPECT_EQ(2u, reader.GetBytesLeftInWindow());
    reader.Read(bytes, 4);
    EXPECT_TRUE(reader.IsOutOfRange());
    console.Stop();
}

TEST(CacheWrapReader, SkipAlignAndEndRead)
{
    const dynamic_array<uint8_t> data = Pattern(1000);
    MemoryCacheReader cacher(data);
    CacheWrapReader reader;
    reader.InitRead(cacher, 10, 900);
    reader.Skip(3);
    // Alignment counts from the start of the source: 10 + 3 = 13 goes up to 16. Counted from the
    // window's start it would have ended at 14.
    reader.Align();
    EXPECT_EQ(16u, reader.GetPosition());
    // Moves from 16 to 516, out of block 1's 256 bytes and into block 2, so the byte read next
    // proves that the skip changed blocks.
    reader.Skip(500);      // into another block
    uint8_t b;
    reader.Read(b);
    EXPECT_EQ(data[516], b);
    EXPECT_EQ(517u, reader.EndRead());
}

TEST(CacheWrapReader, WindowedReadsSkipsAndSeeksAgainstTheSource)
{
    // Random reads (mostly small, crossing blocks; some larger than a block), skips, alignments
    // and seeks back and forth, inside windows that start and end mid-block or on a boundary, on
    // a source whose last block is short. Every byte must be the source's until the window is
    // left, then zero; one block is locked at a time and none after EndRead. A source of one
    // piece of memory lets the cursor read on past its locked block: the same must hold there,
    // the window and the source's end still cutting every read. A file on disk does the same
    // inside its read-ahead buffer (16 blocks), and across the ends of the buffer.
    const dynamic_array<uint8_t> data = Pattern(1000);
    TempFolder folder;
    ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), folder / "source"));
    enum Source { kBlocks, kOnePiece, kFile };
    struct Case
    {
        size_t blockSize;
        // The window covers the bytes from start up to, but not including, start + size.
        size_t start;
        size_t size;
        Source source;
    };
    // Examples from the rows: {96, 0, 1000} ends in a last block of 40 bytes; {100, 37, 463}
    // starts inside a block and ends on a boundary at 500; {100, 100, 700} has both ends on
    // boundaries; {96, 250, 333} has neither. With file blocks of 20 bytes the read-ahead buffer
    // holds 320, so a walk can cross its end several times.
    const Case cases[] = {{96, 0, 1000, kBlocks}, {100, 37, 463, kBlocks}, {100, 100, 700, kBlocks}, {96, 250, 333, kBlocks},
                          {256, 3, 997, kBlocks}, {4, 10, 90, kBlocks}, {96, 0, 1000, kOnePiece}, {100, 37, 463, kOnePiece},
                          {256, 3, 997, kOnePiece}, {4, 10, 90, kOnePiece}, {96, 250, 333, kOnePiece},
                          {20, 0, 1000, kFile}, {16, 37, 900, kFile}, {8, 3, 997, kFile}, {100, 250, 333, kFile}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "blocks of " << c.blockSize << ", window " << c.start << "+" << c.size
                                        << (c.source == kOnePiece ? ", one piece of memory" : c.source == kFile ? ", file" : ""));
        // Each case has its own seed, so its steps stay the same when other cases are added or
        // removed.
        std::mt19937 random(static_cast<unsigned>(c.blockSize * 7 + c.start));
        RecordingCacher cacher(data, c.blockSize, c.source == kOnePiece);
        FileCacherRead file(folder / "source", c.blockSize, 2);
        // Both sources exist in every case but one is read. The checks on the other, such as its
        // lock count, hold trivially.
        CacheReaderBase& source = c.source == kFile ? static_cast<CacheReaderBase&>(file) : cacher;
        LogCapture capture;
        ConsoleCapture console;
        CacheWrapReader reader;
        reader.InitRead(source, c.start, c.size);
        const size_t windowEnd = c.start + c.size;
        // A plain model of the cursor: where it should stand, and whether it should have left the
        // window. Each step updates the model beside the reader and compares the two.
        size_t position = c.start;
        bool left = false;
        for (int step = 0; step < 300 && !left; ++step)
        {
            const unsigned kind = random() % 10;
            if (kind == 0)
            {
                // A seek always lands inside the window, so a run can leave it just through a read
                // or an alignment.
                position = c.start + random() % c.size;
                reader.SetPosition(position);
                continue;
            }
            if (kind == 1)
            {
                // Rounds up to a multiple of 4: 37 becomes 40, and 40 stays.
                const size_t aligned = (position + 3) & ~size_t(3);
                reader.Align();
                position = aligned;
                // An alignment can leave the window without reading a byte. For a window ending at
                // 583, rounding 582 up gives 584.
                left = position > windowEnd;
                continue;
            }
            // Kind 2 draws sizes up to one byte less than three blocks, the rest 0 to 12. A read
            // of zero bytes is therefore covered too.
            const size_t size = kind == 2 ? random() % (3 * c.blockSize) : random() % 13;
            std::vector<uint8_t> read(size, 0xee);
            reader.Read(read.data(), size);
            ASSERT_LE(cacher.lockCount, 1);
            ASSERT_LE(file.GetCachedBlockCount(), 2u);
            // A read that ends exactly at the window's end is still good, so the comparison is
            // strict.
            if (position + size > windowEnd)
            {
                EXPECT_EQ(std::vector<uint8_t>(size, 0), read) << "step " << step << ": a read past the window is zeros";
                left = true;
                break;
            }
            ASSERT_EQ(std::vector<uint8_t>(data.begin() + position, data.begin() + position + size), read) << "step " << step << " at " << position;
            position += size;
            ASSERT_EQ(position, reader.GetPosition());
        }
        EXPECT_EQ(left, reader.IsOutOfRange());
        // The position is compared only for a run that stayed inside; after leaving, EndRead is
        // still called to give up the lock.
        if (!left)
            EXPECT_EQ(position, reader.EndRead());
        else
            reader.EndRead();
        EXPECT_EQ(0, cacher.lockCount);
        EXPECT_EQ(left ? 1u : 0u, capture.CountContaining("is corrupted"));
        console.Stop();
    }
}

TEST(CacheWrapRoundTrip, RandomPiecesThroughMemoryAndFileCachers)
{
    std::mt19937 random(9);
    dynamic_array<uint8_t> stream;
    std::vector<std::vector<uint8_t>> pieces;
    {
        MemoryCacheWriter cacher(stream);
        CacheWrapWriter writer;
        writer.InitWrite(cacher);
        for (int i = 0; i < 400; ++i)
        {
            // One piece in three may have up to 1999 bytes, the others 0 to 8. Small pieces fill
            // blocks bit by bit, large ones span several, and empty ones must change nothing.
            std::vector<uint8_t> piece(random() % 3 == 0 ? random() % 2000 : random() % 9);
            for (uint8_t& b : piece)
                b = static_cast<uint8_t>(random());
            writer.Write(piece.data(), piece.size());
            pieces.push_back(piece);
        }
        ASSERT_TRUE(writer.CompleteWriting());
    }
    size_t total = 0;
    for (const auto& piece : pieces)
        total += piece.size();
    ASSERT_EQ(total, stream.size());
    // Completing leaves no spare room in the array: its capacity equals the bytes written, not a
    // rounded-up number of blocks.
    EXPECT_EQ(total, stream.capacity());

    TempFolder folder;
    ASSERT_TRUE(WriteBytesToFile(stream.data(), stream.size(), folder / "stream"));
    MemoryCacheReader memory(stream);
    FileCacherRead file(folder / "stream", 7168, 2);
    // The same pieces are read back with the same sizes from memory and from a file. A failure
    // under just one of the traces points to that source rather than to the cursor.
    for (CacheReaderBase* cacher : {static_cast<CacheReaderBase*>(&memory), static_cast<CacheReaderBase*>(&file)})
    {
        SCOPED_TRACE(cacher->GetPathName());
        CacheWrapReader reader;
        reader.InitRead(*cacher, 0, total);
        for (const auto& piece : pieces)
        {
            std::vector<uint8_t> read(piece.size());
            reader.Read(read.data(), read.size());
            ASSERT_EQ(piece, read);
        }
        EXPECT_EQ(total, reader.EndRead());
        EXPECT_FALSE(reader.IsOutOfRange());
    }
    EXPECT_LE(file.GetCachedBlockCount(), 2u);
}

TEST(CacheWrapWriter, Align4AndPositions)
{
    dynamic_array<uint8_t> stream;
    MemoryCacheWriter cacher(stream);
    CacheWrapWriter writer;
    writer.InitWrite(cacher);
    writer.Write("\x01\x02\x03\x04\x05", 5);
    writer.Align4();
    EXPECT_EQ(8u, writer.GetPosition());
    // The position is on a multiple of 4 already, so a second call must not add another four
    // bytes.
    writer.Align4();
    EXPECT_EQ(8u, writer.GetPosition());
    // Jumps far past the bytes written so far and then back to byte 1, so the writer has to return
    // to an earlier place without losing what is there.
    writer.SetPosition(600);
    writer.Write(uint32_t(0xA1B2C3D4));
    writer.SetPosition(1);
    writer.Write(uint8_t(9));
    // The write at byte 1 left the position at 2. It is moved back to the end of the data before
    // completing, and the finished stream has 604 bytes.
    writer.SetPosition(604);
    ASSERT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(604u, stream.size());
    // Byte 1 holds the 9 written later, its neighbours are untouched, and bytes 5 to 7 are the
    // zeros added by the first Align4.
    const uint8_t head[8] = {1, 9, 3, 4, 5, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(head, stream.data(), 8));
    uint32_t tail;
    std::memcpy(&tail, stream.data() + 600, 4);
    EXPECT_EQ(0xA1B2C3D4u, tail);
}

TEST(FileCacherRead, EvictsTheLeastRecentlyLockedBlock)
{
    TempFolder folder;
    const dynamic_array<uint8_t> data = Pattern(4 * 7168);
    ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), folder / "file"));
    FileCacherRead cacher(folder / "file", 7168, 2);
    EXPECT_EQ(data.size(), cacher.GetFileLength());
    uint8_t* begin;
    uint8_t* end;
    // Each block is unlocked before the next is locked, so it may be evicted. With a maximum of 2,
    // block 2 pushes out block 0, the one locked longest ago.
    for (size_t block : {0u, 1u, 2u})
    {
        cacher.LockCacheBlock(block, &begin, &end);
        EXPECT_EQ(7168, end - begin);
        EXPECT_EQ(0, std::memcmp(begin, data.data() + block * 7168, 7168));
        cacher.UnlockCacheBlock(block);
    }
    EXPECT_EQ(2u, cacher.GetCachedBlockCount());
    EXPECT_FALSE(cacher.IsBlockCached(0));
    EXPECT_TRUE(cacher.IsBlockCached(1));
    EXPECT_TRUE(cacher.IsBlockCached(2));

    // Locked blocks are never evicted: the cache may grow past its maximum until an unlock.
    uint8_t* b0;
    uint8_t* b3;
    cacher.LockCacheBlock(1, &begin, &end);
    cacher.LockCacheBlock(2, &begin, &end);
    cacher.LockCacheBlock(3, &b3, &end);
    EXPECT_EQ(3u, cacher.GetCachedBlockCount());
    // Of the three cached blocks this is the only one without a lock, so it is the one that goes,
    // and the count returns to 2.
    cacher.UnlockCacheBlock(1);
    EXPECT_EQ(2u, cacher.GetCachedBlockCount());
    EXPECT_FALSE(cacher.IsBlockCached(1));
    // Block 0 was evicted earlier, so this lock has to bring its bytes in again.
    cacher.LockCacheBlock(0, &b0, &end);
    EXPECT_EQ(0, std::memcmp(b0, data.data(), 16));
}

TEST(FileCacherRead, RepeatedLocksOfOneBlockKeepItsCountAndItsBytes)
{
    // A load locks and unlocks the same block object after object. A block locked twice stays
    // cached after one unlock; one evicted and locked again is read again, not served from its
    // old entry.
    TempFolder folder;
    constexpr size_t kBlock = 7168;
    const dynamic_array<uint8_t> data = Pattern(8 * kBlock);
    ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), folder / "file"));
    FileCacherRead cacher(folder / "file", kBlock, 1);
    // An ASSERT inside a lambda returns from the lambda alone, so after a failure here the test
    // goes on with the next call. It also needs the lambda to return void.
    auto lock = [&](size_t block) {
        uint8_t* begin;
        uint8_t* end;
        cacher.LockCacheBlock(block, &begin, &end);
        ASSERT_EQ(kBlock, static_cast<size_t>(end - begin)) << "block " << block;
        ASSERT_EQ(0, std::memcmp(begin, data.data() + block * kBlock, kBlock)) << "block " << block;
    };
    // Block 3 now has two locks and block 6 one. The maximum is 1, but neither block may go while
    // it is locked, so both are cached.
    lock(3);
    lock(3);
    lock(6);
    EXPECT_EQ(2u, cacher.GetCachedBlockCount());
    cacher.UnlockCacheBlock(6);     // over the maximum: the unlocked block goes
    EXPECT_FALSE(cacher.IsBlockCached(6));
    cacher.UnlockCacheBlock(3);     // still locked once
    EXPECT_TRUE(cacher.IsBlockCached(3));
    // Block 6 comes back while block 3 still has one lock. It is over the maximum again, so it
    // must leave again as soon as it is unlocked.
    lock(6);
    cacher.UnlockCacheBlock(6);
    EXPECT_FALSE(cacher.IsBlockCached(6));
    // This ends the last lock on block 3. The cache now holds a single block, which is within the
    // maximum, so the block stays without a lock.
    cacher.UnlockCacheBlock(3);
    EXPECT_TRUE(cacher.IsBlockCached(3));
    // Repeated pairs must leave the lock count at zero. If one lock were left over, block 3 could
    // not be evicted by block 2 below.
    for (int repeat = 0; repeat < 3; ++repeat)
    {
        lock(3);
        cacher.UnlockCacheBlock(3);
    }
    lock(2);
    cacher.UnlockCacheBlock(2);
    EXPECT_FALSE(cacher.IsBlockCached(3));
    // Block 3 was evicted just now, and the helper compares all its bytes, so a stale or
    // half-filled entry would fail here.
    lock(3);
    cacher.UnlockCacheBlock(3);
    EXPECT_EQ(1u, cacher.GetCachedBlockCount());
}

TEST(FileCacherRead, BlocksReadAheadOrAloneHoldTheFilesBytes)
{
    // A file of 40 blocks and a partial one: walks forward (read ahead, across the end of one
    // read-ahead and into the next, up to the short last block), backward, scattered and from
    // the middle must all see the file's bytes.
    TempFolder folder;
    constexpr size_t kBlock = 7168;
    const dynamic_array<uint8_t> data = Pattern(40 * kBlock + 1000);
    ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), folder / "file"));
    std::vector<size_t> forward, backward, scattered;
    for (size_t block = 0; block <= 40; ++block)
    {
        forward.push_back(block);
        backward.push_back(40 - block);
        // 17 and 41 share no factor, so the steps visit each of the 41 blocks exactly once: 0, 17,
        // 34, 10, 27 and so on.
        scattered.push_back((block * 17) % 41);
    }
    const struct { const char* name; std::vector<size_t> order; } walks[] = {
        {"forward", forward}, {"backward", backward}, {"scattered", scattered},
        {"forward from the middle", std::vector<size_t>(forward.begin() + 20, forward.end())},
    };
    for (const auto& walk : walks)
    {
        SCOPED_TRACE(walk.name);
        // Each walk gets its own cacher, so no blocks or read-ahead from the walk before can help
        // it.
        FileCacherRead cacher(folder / "file", kBlock, 2);
        for (size_t block : walk.order)
        {
            uint8_t* begin;
            uint8_t* end;
            cacher.LockCacheBlock(block, &begin, &end);
            // Block 40 is the partial one at the end of the file, and its end pointer must stop
            // after 1000 bytes.
            const size_t expected = block == 40 ? 1000 : kBlock;
            ASSERT_EQ(expected, static_cast<size_t>(end - begin)) << "block " << block;
            ASSERT_EQ(0, std::memcmp(begin, data.data() + block * kBlock, expected)) << "block " << block;
            cacher.UnlockCacheBlock(block);
        }
        EXPECT_LE(cacher.GetCachedBlockCount(), 2u);
    }
}

TEST(FileCacherRead, ReadsRunOnThroughTheReadAheadBufferWithoutLockingLaterBlocks)
{
    // 40 blocks of 64 bytes: the first lock reads 16 blocks ahead. Reading 4 bytes at a time from
    // block 0 into block 5 keeps block 0 the only one locked; past the buffer's end the next
    // blocks are read ahead again, and every value is the file's.
    TempFolder folder;
    constexpr size_t kBlock = 64;
    const dynamic_array<uint8_t> data = Pattern(40 * kBlock + 20);
    ASSERT_TRUE(WriteBytesToFile(data.data(), data.size(), folder / "file"));
    FileCacherRead cacher(folder / "file", kBlock, 2);
    CacheWrapReader reader;
    reader.InitRead(cacher, 0, data.size());
    // The condition admits whole values only. 40 * 64 + 20 = 2580 divides by 4, so the last read
    // ends exactly at the file's end.
    for (size_t position = 0; position + 4 <= data.size(); position += 4)
    {
        uint32_t value = 0;
        reader.Read(value);
        uint32_t expected;
        std::memcpy(&expected, data.data() + position, 4);
        ASSERT_EQ(expected, value) << "at " << position;
        // 320 is the first value in block 5, and it has just been read. The bytes of blocks 1 to 5
        // came from the read-ahead buffer behind block 0, so none of them has an entry in the
        // cache.
        if (position == 5 * kBlock)
        {
            EXPECT_TRUE(cacher.IsBlockCached(0));
            for (size_t block = 1; block <= 5; ++block)
                EXPECT_FALSE(cacher.IsBlockCached(block)) << "block " << block;
        }
    }
    EXPECT_EQ(data.size() - data.size() % 4, reader.EndRead());
    EXPECT_FALSE(reader.IsOutOfRange());
    EXPECT_LE(cacher.GetCachedBlockCount(), 2u);
}

TEST(FileCacherRead, MissingFileFailsEveryRead)
{
    TempFolder folder;
    LogCapture capture;
    ConsoleCapture console;
    // Opening a missing file does not throw; it logs a message and leaves a source of length 0.
    FileCacherRead cacher(folder / "missing", 7168, 2);
    EXPECT_EQ(0u, cacher.GetFileLength());
    CacheWrapReader reader;
    // The window asks for 16 bytes but the source has none, so the first read is already out of
    // range. It turns the 5 into 0 and logs the second message.
    reader.InitRead(cacher, 0, 16);
    int value = 5;
    reader.Read(value);
    reader.EndRead();
    console.Stop();
    EXPECT_EQ(0, value);
    EXPECT_TRUE(capture.Contains("Could not open file " + (folder / "missing") + " for read"));
    EXPECT_TRUE(capture.Contains("is corrupted!"));
}

TEST(MemoryCachers, BlocksAndAddresses)
{
    const dynamic_array<uint8_t> data = Pattern(300);
    MemoryCacheReader reader(data);
    uint8_t* begin;
    uint8_t* end;
    // The array has 300 bytes and the blocks 256, so block 1 holds the remaining 44.
    reader.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(data.data() + 256, begin);
    EXPECT_EQ(44, end - begin);
    // Block 2 would start at 512, past the end of the data. The reader answers with a null pointer
    // instead of an address outside the array.
    reader.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(nullptr, begin);
    EXPECT_EQ(data.data(), reader.GetAddressOfMemory());
    EXPECT_TRUE(reader.IsContiguousMemory());

    // The cast is needed because the block list takes non-const pointers; the test only reads
    // through them.
    uint8_t* blocks[3] = {const_cast<uint8_t*>(data.data()), const_cast<uint8_t*>(data.data()) + 100, const_cast<uint8_t*>(data.data()) + 200};
    MemoryCacherReadBlocks blocked(blocks, 300, 100);
    uint8_t copy[150];
    // The copy takes the last 50 bytes of block 0 and all 100 of block 1, so it has to change from
    // one block pointer to the next.
    blocked.DirectRead(copy, 50, 150);
    EXPECT_EQ(0, std::memcmp(copy, data.data() + 50, 150));
    // This is the address of the first block. It does not promise that the other blocks follow it
    // in memory, which is why the next check expects false.
    EXPECT_EQ(data.data(), blocked.GetAddressOfMemory());
    EXPECT_FALSE(blocked.IsContiguousMemory()) << "borrowed blocks may lie anywhere";

    LogCapture capture;
    ConsoleCapture console;
    TempFolder folder;
    WriteBytesToFile(data.data(), 10, folder / "f");
    FileCacherRead file(folder / "f", 7168, 1);
    // A file has no single address: the call returns null and logs the message checked at the end.
    EXPECT_EQ(nullptr, file.GetAddressOfMemory());
    EXPECT_FALSE(file.IsContiguousMemory());
    console.Stop();
    EXPECT_TRUE(capture.Contains("GetAddressOfMemory called on CacheReaderBase which does not support it"));
}

TEST(ResourceImage, DataIsHandedOutOnlyInsideTheImage)
{
    TempFolder folder;
    const dynamic_array<uint8_t> bytes = Pattern(64);
    WriteBytesToFile(bytes.data(), bytes.size(), folder / "level0.resS");
    WriteBytesToFile(bytes.data(), bytes.size(), folder / "level0.res");
    ResourceImage loaded(folder / "level0.res", false);
    // An image opened with true as its second argument keeps no bytes in memory, so its data
    // pointer is null; the other image has its 64 bytes loaded.
    ResourceImage streamed(folder / "level0.resS", true);
    EXPECT_EQ(64u, loaded.GetSize());
    EXPECT_EQ(nullptr, streamed.GetData());

    const dynamic_array<uint8_t> data = Pattern(100);
    MemoryCacheReader cacher(data);
    CacheWrapReader reader;
    reader.InitRead(cacher, 0, 100);
    reader.SetResourceImages(nullptr, &loaded, &streamed);
    LogCapture capture;
    ConsoleCapture console;
    EXPECT_EQ(nullptr, reader.GetResourceImageData(0, 4));    // no active image yet
    reader.SetActiveResourceImage(&loaded);
    // 60 + 4 = 64 ends exactly at the image's end and is the last range allowed; one byte more
    // gives null.
    EXPECT_EQ(loaded.GetData() + 60, reader.GetResourceImageData(60, 4));
    EXPECT_EQ(nullptr, reader.GetResourceImageData(60, 5));
    // The offset plus 2 wraps around to 1, so a check that merely adds the two would accept it.
    // The range has to be tested without that overflow.
    EXPECT_EQ(nullptr, reader.GetResourceImageData(size_t(-1), 2));
    console.Stop();
    EXPECT_TRUE(capture.Contains("Resource image for 'MemoryStream' couldn't be loaded!"));
    // A refused request for image data counts as leaving the range, just like a bad read.
    EXPECT_TRUE(reader.IsOutOfRange());

    StreamingInfo info;
    reader.SetActiveResourceImage(&streamed);
    // For a streamed image the reader hands out a description, made of offset, size and path,
    // instead of a pointer to data.
    reader.GetStreamedResourceInfo(16, 32, info);
    EXPECT_EQ(16u, info.offset);
    EXPECT_EQ(32u, info.size);
    EXPECT_EQ(folder / "level0.resS", info.path);
    reader.EndRead();
}

TEST(CopyBytes, EverySmallSizeAndOffsetAgainstMemcpy)
{
    uint8_t source[200];
    for (size_t i = 0; i < sizeof(source); ++i)
        source[i] = static_cast<uint8_t>(i * 7 + 1);
    // Sizes 0 to 130 at destination offsets 0 to 4 cover short copies and the odd ends of longer
    // ones. The source starts at 3, and the largest copy ends at byte 134 of 200, so the buffers
    // always have room.
    for (size_t size = 0; size <= 130; ++size)
    {
        for (size_t offset = 0; offset < 5; ++offset)
        {
            uint8_t expected[200], actual[200];
            // Both buffers start with the same fill and are compared over all 200 bytes, so a
            // write before or after the requested range is caught as well as a wrong byte inside
            // it.
            std::memset(expected, 0xcc, sizeof(expected));
            std::memset(actual, 0xcc, sizeof(actual));
            std::memcpy(expected + offset, source + 3, size);
            CopyBytes(actual + offset, source + 3, size);
            ASSERT_EQ(0, std::memcmp(expected, actual, sizeof(actual))) << "size " << size << " offset " << offset;
        }
    }
    CopyBytes(nullptr, nullptr, 0);     // an empty array's data
}
