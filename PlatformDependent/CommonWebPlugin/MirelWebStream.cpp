/*
 * Receives a download in pieces, hands it to a worker thread in fixed-size blocks, and makes the
 * contained files available level by level. The receiving side fills queued blocks and waits when
 * too many are outstanding; the worker parses the header from the first block, picks a file stream
 * for the payload and feeds it. The main thread's update compares the decoded size with the
 * header's level table and registers finished files. A global lock guards the stream list and each
 * stream's file stream pointer, while a per-stream queue mutex guards the queue, the error text
 * and the progress serial.
 */
#include "PlatformDependent/CommonWebPlugin/MirelWebStream.h"

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
    const char kCantParseHeader[] = "Invalid Mirel Web File (Can't parse header).";

    // The global list of live streams and the global stream lock; created by static
    // initialisation, destroyed at exit.
    struct WebStreamList
    {
        Mutex lock;
        // Plain pointers without ownership; a stream takes itself out before it is destroyed.
        std::vector<MirelWebStream*> streams;
    };

    WebStreamList& GetWebStreamList()
    {
        static WebStreamList list;
        return list;
    }

    // Free kBlockSize-byte blocks kept for reuse across all streams; freed at exit.
    struct WebStreamBlockPool
    {
        std::mutex mutex;
        std::vector<uint8_t*> blocks;

        ~WebStreamBlockPool()
        {
            for (uint8_t* block : blocks)
                MIREL_FREE(kMemFile, block);
        }
    };

    WebStreamBlockPool& GetBlockPool()
    {
        static WebStreamBlockPool pool;
        return pool;
    }

    // A cursor over [p, end) that reads big-endian words and 0-terminated strings and fails,
    // without reading, when the bytes run out.
    struct HeaderCursor
    {
        const uint8_t* p;
        const uint8_t* end;

        // On failure neither the cursor nor value changes.
        bool ReadWord(uint32_t& value)
        {
            if (end - p < 4)
                return false;
            value = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
            p += 4;
            return true;
        }

        // The cursor ends up just past the 0 byte, which is not part of value.
        bool ReadString(std::string& value)
        {
            const void* terminator = std::memchr(p, 0, size_t(end - p));
            if (terminator == nullptr)
                return false;
            value.assign(reinterpret_cast<const char*>(p), static_cast<const uint8_t*>(terminator) - p);
            p = static_cast<const uint8_t*>(terminator) + 1;
            return true;
        }
    };
}

// Also guards the reference counts, the list membership flags and the cache URL. The worker takes
// it too, so a thread must not hold it while it waits for a worker to exit.
Mutex& GetWebStreamLock()
{
    return GetWebStreamList().lock;
}

size_t GetWebStreamCount()
{
    std::lock_guard<Mutex> lock(GetWebStreamLock());
    return GetWebStreamList().streams.size();
}

// ---- Header ---------------------------------------------------------------------------------

MirelWebStream::ParseResult MirelWebStream::ParseHeader(WebStreamHeader& header, const uint8_t* bytes, const uint8_t* end)
{
    // Running out of bytes is reported apart from bad content. In both cases header may be partly
    // filled, and only its parsed flag, set at the very end, says that it can be used.
    if (bytes == nullptr || end < bytes)
        return kParseNeedMoreData;
    HeaderCursor cursor { bytes, end };
    std::string signature;
    if (!cursor.ReadString(signature))
        return kParseNeedMoreData;
    if (signature != "MirelWeb" && signature != "MirelRaw")
        return kParseInvalid;
    header.compressed = signature == "MirelWeb";

    if (!cursor.ReadWord(header.streamVersion) || !cursor.ReadString(header.versionString1) || !cursor.ReadString(header.versionString2) ||
        !cursor.ReadWord(header.byteSize) || !cursor.ReadWord(header.headerSize))
        return kParseNeedMoreData;
    // The header size counts from the start of bytes, not from the cursor. This check lets
    // ProcessBlock skip the header without running past the block or wrapping the remaining
    // length.
    if (header.headerSize > size_t(end - bytes))
        return kParseNeedMoreData;

    uint32_t count = 0;
    if (!cursor.ReadWord(header.levelsNeeded) || !cursor.ReadWord(count))
        return kParseNeedMoreData;
    // Needing 3 levels with only 2 listed could never be met, so waiting for more data would not
    // help.
    if (header.levelsNeeded > count)
        return kParseInvalid;
    // The table must lie within the bytes before it is sized: the count is outside input.
    if (count > size_t(cursor.end - cursor.p) / 8)
        return kParseNeedMoreData;
    // Bounded by the check above: with 20 bytes left, at most two 8-byte pairs are accepted.
    header.levels.resize(count);
    for (auto& level : header.levels)
    {
        if (!cursor.ReadWord(level.first) || !cursor.ReadWord(level.second))
            return kParseNeedMoreData;
    }

    // Stays 0 for stream version 1, which has no such field.
    header.completeSize = 0;
    if (header.streamVersion >= 2 && !cursor.ReadWord(header.completeSize))
        return kParseNeedMoreData;
    // Read only to require its presence; the payload start comes from the header size, not from
    // the cursor.
    uint32_t reserved = 0;
    if (header.streamVersion >= 3 && !cursor.ReadWord(reserved))
        return kParseNeedMoreData;
    header.parsed = true;
    return kParseComplete;
}

// ---- Life -----------------------------------------------------------------------------------

MirelWebStream::MirelWebStream(const char* cacheURL, int cacheVersion, uint32_t expectedCrc)
    : m_CacheURL(cacheURL != nullptr ? cacheURL : ""), m_CacheVersion(cacheVersion), m_ExpectedCrc(expectedCrc)
{
    m_Thread.SetName("MirelWebStream");
    {
        std::lock_guard<Mutex> lock(GetWebStreamLock());
        GetWebStreamList().streams.push_back(this);
        m_InList = true;
    }
    // Without a worker nothing drains the queue. The error makes ObtainBlock give up instead of
    // waiting for room that never comes.
    if (!m_Thread.Run(&MirelWebStream::WorkerEntry, this))
        SetStreamError("Invalid Mirel Web File (the stream's worker thread could not be started).");
}

// The worker uses the file stream outside the global lock, so it must have exited before the
// stream is deleted. The signal after setting m_Stop wakes it if it is waiting for data.
MirelWebStream::~MirelWebStream()
{
    m_Stop.store(true, std::memory_order_release);
    SignalProgress();
    m_Thread.WaitForExit(true);
    {
        std::lock_guard<Mutex> lock(GetWebStreamLock());
        delete m_FileStream;
        m_FileStream = nullptr;
        // Release has normally done this already; it matters when the object is destroyed in
        // another way.
        if (m_InList)
        {
            std::vector<MirelWebStream*>& streams = GetWebStreamList().streams;
            streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
            m_InList = false;
        }
    }
    // The queue is swapped out because ReleaseBlock locks m_QueueMutex through SignalProgress, and
    // locking that std::mutex twice on one thread would deadlock.
    std::deque<QueuedBlock> queue;
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        queue.swap(m_Queue);
    }
    for (const QueuedBlock& block : queue)
        ReleaseBlock(block.second);
}

void MirelWebStream::Retain()
{
    std::lock_guard<Mutex> lock(GetWebStreamLock());
    ++m_ReferenceCount;
}

// Dropping the last reference destroys the stream, so the caller must not touch it afterwards. The
// call can block until the worker has exited.
void MirelWebStream::Release()
{
    {
        std::lock_guard<Mutex> lock(GetWebStreamLock());
        if (--m_ReferenceCount > 0)
            return;
        // Out of the list first, so that no update reaches the stream while it is destroyed;
        // the worker is joined outside the lock, which it may be waiting for.
        if (m_InList)
        {
            std::vector<MirelWebStream*>& streams = GetWebStreamList().streams;
            streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
            m_InList = false;
        }
    }
    delete this;
}

std::string MirelWebStream::GetError()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_Error;
}

std::string MirelWebStream::GetCacheURL()
{
    std::lock_guard<Mutex> lock(GetWebStreamLock());
    return m_CacheURL;
}

// The text is stored before the flag is raised, so a thread that sees the flag also finds the
// text. The new serial wakes threads waiting for room or data, which then notice the error.
void MirelWebStream::SetStreamError(const std::string& error)
{
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        if (m_Error.empty())
            m_Error = error;
        ++m_ProgressSerial;
    }
    m_HasError.store(true, std::memory_order_release);
    m_Progress.notify_all();
}

bool MirelWebStream::IsReady()
{
    const bool ready = m_Ready.load(std::memory_order_acquire);
    // Without an expected CRC the stream is ready as soon as Update has found the needed levels.
    // With one it also has to wait for the end of the data, where the check is made.
    if (m_ExpectedCrc == 0)
        return ready;
    // Completed is also set when the check failed: ready means the CRC passed.
    return ready && m_Completed.load(std::memory_order_acquire) && !HasError();
}

// ---- Blocks ---------------------------------------------------------------------------------

void MirelWebStream::WaitForProgress(uint64_t seen)
{
    // The caller reads the serial before testing its own condition. A signal that falls between
    // the test and this wait has already changed the serial, so the wait ends at once. It can also
    // end after 50 ms without progress, so callers test again in a loop.
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    m_Progress.wait_for(lock, std::chrono::milliseconds(50), [&] { return m_ProgressSerial != seen; });
}

void MirelWebStream::SignalProgress()
{
    {
        std::lock_guard<std::mutex> lock(m_QueueMutex);
        ++m_ProgressSerial;
    }
    m_Progress.notify_all();
}

uint64_t MirelWebStream::GetProgressSerial()
{
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    return m_ProgressSerial;
}

// Returns null when the stream has failed or is stopping, or when memory runs out; otherwise it
// blocks until fewer than kMaxOutstandingBlocks blocks are in use.
uint8_t* MirelWebStream::ObtainBlock()
{
    for (;;)
    {
        const uint64_t seen = GetProgressSerial();
        // Claims a slot first and gives it back if that exceeds the limit, so two threads cannot
        // both take the last one.
        if (m_OutstandingBlocks.fetch_add(1, std::memory_order_acq_rel) + 1 <= kMaxOutstandingBlocks)
            break;
        m_OutstandingBlocks.fetch_sub(1, std::memory_order_acq_rel);
        if (HasError() || m_Stop.load(std::memory_order_acquire))
        {
            m_WaitingForRoom.store(false, std::memory_order_release);
            return nullptr;
        }
        // Set for the whole wait, across its wake-ups.
        m_WaitingForRoom.store(true, std::memory_order_release);
        WaitForProgress(seen);
    }
    m_WaitingForRoom.store(false, std::memory_order_release);
    {
        WebStreamBlockPool& pool = GetBlockPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.blocks.empty())
        {
            uint8_t* block = pool.blocks.back();
            pool.blocks.pop_back();
            return block;
        }
    }
    uint8_t* block = static_cast<uint8_t*>(MallocAlignedWithLabel(kBlockSize, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (block == nullptr)
    {
        // The slot claimed above has no block, so it is returned.
        m_OutstandingBlocks.fetch_sub(1, std::memory_order_acq_rel);
        SetStreamError("Invalid Mirel Web File (Could not allocate a download block).");
    }
    return block;
}

// Must be called without m_QueueMutex, which the final signal locks. That signal lets a waiting
// ObtainBlock see the freed slot.
void MirelWebStream::ReleaseBlock(uint8_t* block)
{
    m_OutstandingBlocks.fetch_sub(1, std::memory_order_acq_rel);
    bool pooled = false;
    {
        WebStreamBlockPool& pool = GetBlockPool();
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (pool.blocks.size() < size_t(kMaxPooledBlocks))
        {
            pool.blocks.push_back(block);
            pooled = true;
        }
    }
    if (!pooled)
        MIREL_FREE(kMemFile, block);
    SignalProgress();
}

// Calls must come one at a time and in download order, since each continues the block at the back
// of the queue.
void MirelWebStream::AddData(const void* data, size_t length, bool last)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (length != 0)
    {
        QueuedBlock block(0, nullptr);
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            if (!m_Queue.empty() && m_Queue.back().first < size_t(kBlockSize))
            {
                // The partial block leaves the queue while it is filled, because the copy below
                // runs without the lock and the worker must not take the block meanwhile.
                block = m_Queue.back();
                m_Queue.pop_back();
            }
        }
        if (block.second == nullptr)
        {
            block.second = ObtainBlock();
            // The remaining bytes are dropped. The error or stop is already recorded, and last is
            // still honoured below.
            if (block.second == nullptr)
                break;
        }
        // With 10 bytes of room and 25 to store, this pass takes 10 and the next puts 15 into a
        // new block.
        const size_t take = length < kBlockSize - block.first ? length : kBlockSize - block.first;
        std::memcpy(block.second + block.first, bytes, take);
        block.first += take;
        bytes += take;
        length -= take;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            m_Queue.push_back(block);
            ++m_ProgressSerial;
        }
        m_Progress.notify_all();
    }
    if (last)
    {
        // Set only after the final block is queued; WorkerLoop relies on that order.
        m_AllDataReceived.store(true, std::memory_order_release);
        SignalProgress();
    }
}

// ---- Worker ---------------------------------------------------------------------------------

int MirelWebStream::WorkerEntry(void* self)
{
    static_cast<MirelWebStream*>(self)->WorkerLoop();
    return 0;
}

void MirelWebStream::WorkerLoop()
{
    while (!m_Stop.load(std::memory_order_acquire))
    {
        // Read before the queue is examined. If it is true, everything was queued already, so an
        // empty queue really is the end; read afterwards, it could miss blocks added in between.
        const bool allReceived = m_AllDataReceived.load(std::memory_order_acquire);
        QueuedBlock block(0, nullptr);
        bool endOfData = false;
        uint64_t seen = 0;
        {
            std::lock_guard<std::mutex> lock(m_QueueMutex);
            // Taken under the same lock as the look at the queue, so that no block added later
            // goes unnoticed by the wait.
            seen = m_ProgressSerial;
            if (m_Queue.empty())
                endOfData = allReceived;
            else if (m_Queue.front().first == size_t(kBlockSize) || allReceived)
            {
                // A partial block stays queued until all data has arrived, since AddData may still
                // fill it. The first block handed on is therefore full, or holds the whole
                // download.
                block = m_Queue.front();
                m_Queue.pop_front();
            }
        }
        if (endOfData)
        {
            FinishAtEndOfData();
            return;
        }
        if (block.second == nullptr)
        {
            WaitForProgress(seen);
            continue;
        }
        const bool processed = ProcessBlock(block.second, block.first);
        ReleaseBlock(block.second);
        if (!processed)
            return;
    }

    // Stopped before the end of the data. A memory stream finishes what it has; a disk-cached
    // stream is not committed, since its item would be incomplete (its temporary folder goes
    // with it).
    FileStream* stream = GetFileStreamLocked();
    if (stream != nullptr && !m_Completed.load(std::memory_order_acquire) && !HasError())
    {
        const FileStreamKind kind = stream->GetKind();
        if (kind == kFileStreamCompressedMemory || kind == kFileStreamUncompressedMemory)
            stream->Finish();
    }
}

// The lock covers only reading the pointer. The worker may go on using it because only the worker
// replaces the stream, and the destructor waits for the worker first.
FileStream* MirelWebStream::GetFileStreamLocked()
{
    std::lock_guard<Mutex> lock(GetWebStreamLock());
    return m_FileStream;
}

void MirelWebStream::CreateFileStream(bool useCache)
{
    // Under the global stream lock (the caller's).
    FileStream* stream = nullptr;
    if (m_Header.compressed)
    {
        if (useCache)
            stream = new CompressedFileStreamDiskCache(m_CacheURL, m_CacheVersion);
        else
            stream = new CompressedFileStreamMemory();
    }
    else
    {
        UncompressedFileStream* plain = useCache ? new UncompressedFileStreamDiskCache(m_CacheURL, m_CacheVersion) : new UncompressedFileStream();
        const uint32_t complete = m_Header.completeSize;
        // A complete size of 1000 with a 60-byte header gives 940. The comparison keeps the
        // unsigned subtraction from wrapping when the size is absent or too small.
        plain->SetExpectedSize(complete >= m_Header.headerSize ? complete - m_Header.headerSize : 0);
        stream = plain;
    }
    stream->SetExpectedCrc(m_ExpectedCrc);
    m_FileStream = stream;
}

bool MirelWebStream::ProcessBlock(const uint8_t* bytes, size_t length)
{
    const uint8_t* payload = bytes;
    size_t payloadLength = length;
    if (!m_Header.parsed)
    {
        // There is no second try with more data: the header has to fit into the first block, so a
        // request for more counts as a failure too.
        if (ParseHeader(m_Header, bytes, bytes + length) != kParseComplete)
        {
            SetStreamError(kCantParseHeader);
            m_Stop.store(true, std::memory_order_release);
            return false;
        }
        payload += m_Header.headerSize;
        payloadLength -= m_Header.headerSize;
    }

    bool created = false;
    FileStream* stream = nullptr;
    {
        std::lock_guard<Mutex> lock(GetWebStreamLock());
        if (m_FileStream == nullptr)
        {
            CreateFileStream(!m_CacheURL.empty());
            // Marks the first payload piece. Only then can the stream be replaced without losing
            // data that went into the old one.
            created = true;
        }
        stream = m_FileStream;
    }

    // Runs outside the global lock, so decoding does not hold up updates of other streams.
    stream->Feed(payload, payloadLength);
    const FileStreamKind kind = stream->GetKind();
    if (stream->HasError() && created && (kind == kFileStreamCompressedDiskCache || kind == kFileStreamUncompressedDiskCache))
    {
        // The cache could not take the first piece (no room, an unusable directory): the
        // download goes on uncached, in memory, from the same bytes.
        {
            // Update uses the stream under this lock, so it cannot meet the pointer while the old
            // stream is deleted and replaced.
            std::lock_guard<Mutex> lock(GetWebStreamLock());
            stream->Finish();
            delete stream;
            m_FileStream = nullptr;
            // From here on GetCacheURL returns an empty string, which shows that the download is
            // not cached.
            m_CacheURL.clear();
            CreateFileStream(false);
            stream = m_FileStream;
        }
        stream->Feed(payload, payloadLength);
    }
    if (stream->HasError())
    {
        SetStreamError(stream->GetError());
        stream->Finish();
        return false;
    }
    // Counts downloaded bytes, header included, unlike the file stream's processed size, which
    // counts decoded ones.
    m_BytesProcessed.fetch_add(uint32_t(length), std::memory_order_relaxed);
    return true;
}

// Every path sets m_Completed last, after any error, so a thread that sees completion also sees
// how it ended.
void MirelWebStream::FinishAtEndOfData()
{
    FileStream* stream = GetFileStreamLocked();
    if (stream == nullptr)
    {
        // All data arrived and none of it held a header.
        if (!HasError())
            SetStreamError(kCantParseHeader);
        m_Completed.store(true, std::memory_order_release);
        return;
    }
    if (!HasError() && stream->GetProcessedSize() != stream->GetTotalSize())
    {
        // The file stream carries the error too, so that a disk-cached stream does not commit
        // the incomplete item.
        stream->SetError("Bad file length.");
        SetStreamError("Bad file length.");
        stream->Finish();
        m_Completed.store(true, std::memory_order_release);
        return;
    }
    stream->Finish();
    if (stream->HasError())
        SetStreamError(stream->GetError());
    m_Completed.store(true, std::memory_order_release);
}

// ---- Update (main thread) -------------------------------------------------------------------

void MirelWebStream::StopAndUpdate()
{
    // Waits before taking the global lock, which the worker may need in order to finish. The
    // update then picks up the levels that became complete.
    m_Thread.WaitForExit(false);
    std::lock_guard<Mutex> lock(GetWebStreamLock());
    Update();
}

// The caller holds the global stream lock, which keeps the file stream from being replaced during
// the call.
void MirelWebStream::Update()
{
    if (HasError() || m_FileStream == nullptr)
        return;
    FileStream& stream = *m_FileStream;
    // Read before the parse below. The value only grows, so the parse sees at least the bytes that
    // the levels are counted against.
    const uint32_t processed = stream.GetProcessedSize();
    const size_t available = size_t(m_LevelsAvailable.load(std::memory_order_relaxed));
    size_t count = available;
    // With level ends 1000, 5000 and 9000 and 6000 bytes decoded, the count reaches 2. It stops at
    // the first incomplete level.
    while (count < m_Header.levels.size() && m_Header.levels[count].second <= processed)
        ++count;
    if (count == available)
        return;

    const FileStreamKind kind = stream.GetKind();
    if (kind == kFileStreamCompressedMemory || kind == kFileStreamUncompressedMemory)
    {
        {
            // A directory that is not complete yet is no error while data is still arriving.
            std::lock_guard<Mutex> streamLock(stream.GetMutex());
            // Only an error raised by this parse may be cleared; one the worker set earlier has to
            // survive. The mutex is held throughout, so no worker error can slip in between.
            const bool hadError = stream.HasError();
            const bool parsed = kind == kFileStreamCompressedMemory ? static_cast<CompressedFileStreamMemory&>(stream).ParseDirectoryFromFirstBlock()
                                                                     : static_cast<UncompressedFileStream&>(stream).ParseDirectoryFromFirstBlock();
            if (!parsed)
            {
                if (!hadError)
                    stream.ClearError();
                // The level count stays as it was, so the next update tries again.
                return;
            }
        }
        PersistentManager* manager = GetPersistentManager();
        if (m_LoadFilesIntoPersistentManager && manager != nullptr)
        {
            std::lock_guard<PersistentManager> managerLock(*manager);
            std::vector<FileStreamEntry> files;
            {
                std::lock_guard<Mutex> streamLock(stream.GetMutex());
                // Copied so that the stream's mutex is free during the loading; the worker's final
                // parse rebuilds the list.
                files = stream.GetFiles();
            }
            for (const FileStreamEntry& entry : files)
            {
                // Each update lists the earlier files again, so those already loaded are passed
                // over.
                if (entry.blocks != nullptr && !manager->IsStreamLoaded(entry.name))
                    manager->LoadStreamFromMemory(entry.name, const_cast<uint8_t**>(entry.blocks), uint32_t(entry.start), size_t(entry.end));
            }
        }
        m_LevelsAvailable.store(int(count), std::memory_order_release);
    }
    else if (m_Completed.load(std::memory_order_acquire))
        m_LevelsAvailable.store(int(count), std::memory_order_release);

    // A disk-cached stream raises its count only after completion, when its folder has been
    // committed; until then the old value is used here.
    const int levels = m_LevelsAvailable.load(std::memory_order_relaxed);
    m_Ready.store(uint32_t(levels) >= m_Header.levelsNeeded, std::memory_order_release);
    // With all levels available there is nothing left to update, so the stream leaves the list.
    if (size_t(levels) == m_Header.levels.size() && m_InList)
    {
        std::vector<MirelWebStream*>& streams = GetWebStreamList().streams;
        streams.erase(std::remove(streams.begin(), streams.end(), this), streams.end());
        m_InList = false;
    }
}

void UpdateAllWebStreams()
{
    std::lock_guard<Mutex> lock(GetWebStreamLock());
    std::vector<MirelWebStream*>& streams = GetWebStreamList().streams;
    // Goes by index because Update may erase the stream from this vector. If A leaves the list A,
    // B, C, then B moves to index 0 and i stays at 0 to visit it.
    for (size_t i = 0; i < streams.size();)
    {
        MirelWebStream* stream = streams[i];
        stream->Update();
        // A stream with every level available has left the list.
        if (i < streams.size() && streams[i] == stream)
            ++i;
    }
}
