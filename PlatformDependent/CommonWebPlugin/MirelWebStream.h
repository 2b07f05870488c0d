#pragma once
// A streamed container read while it downloads. The container is a big-endian header followed
// by a payload: an LZMA stream ("MirelWeb") or plain bytes ("MirelRaw") that decode to a
// directory of named files (FileStream.h).
//
// Threads: the download thread hands every received piece to AddData; the stream's worker
// thread decodes the pieces through a file stream (in memory, or into the download cache when
// the download is cached); once per frame the main thread runs UpdateAllWebStreams, which
// exposes the decoded files level by level (registering them with the persistent manager when
// asked) and decides readiness.
//
// Locks, in this order: the global stream lock (recursive: the list of live streams, reference
// counts, creation and deletion of file streams, the whole update step), then the persistent
// manager's lock. The queue mutex guards a stream's block queue and is never held while
// sleeping or decoding; the block pool has its own mutex.
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class FileStream;

// The container header, as read by MirelWebStream::ParseHeader. The web download keeps one too.
struct WebStreamHeader
{
    uint32_t streamVersion = 0;
    std::string versionString1;
    std::string versionString2;
    uint32_t byteSize = 0;        // kept for the download's users
    uint32_t headerSize = 0;      // offset of the payload from the start of the container
    uint32_t completeSize = 0;    // size of the whole container (stream version 2 and later), else 0
    uint32_t levelsNeeded = 0;    // level-table entries that must be decoded before the stream is ready
    // One pair per level: (first value, kept; decoded end offset of the level's data).
    std::vector<std::pair<uint32_t, uint32_t>> levels;
    bool parsed = false;
    bool compressed = false;      // signature "MirelWeb"
};

class MirelWebStream
{
public:
    enum
    {
        kBlockSize = 0x20000,           // 131072 bytes: the unit the worker decodes
        kMaxOutstandingBlocks = 9,      // blocks a stream holds that the worker has not released
        kMaxPooledBlocks = 4,           // free blocks kept for reuse across all streams
    };

    enum ParseResult
    {
        kParseComplete = 0,
        kParseNeedMoreData = 1,
        kParseInvalid = 2,              // unknown signature, or levels needed > entry count
    };

    // Reads the header from [bytes, end); never reads outside it.
    static ParseResult ParseHeader(WebStreamHeader& header, const uint8_t* bytes, const uint8_t* end);

    // cacheURL: the download's URL when it is to be cached, null (or empty) otherwise. Starts the
    // worker thread and adds the stream to the global list. The reference count starts at 0: the
    // creator retains once.
    MirelWebStream(const char* cacheURL, int cacheVersion, uint32_t expectedCrc);
    MirelWebStream(const MirelWebStream&) = delete;
    MirelWebStream& operator=(const MirelWebStream&) = delete;

    // Under the global stream lock; the release that brings the count to 0 or below destroys the
    // stream, joining its worker, so it must not be called while holding that lock.
    void Retain();
    void Release();

    // Download thread: the next piece; last marks that all data has arrived (bytes may be null
    // with length 0 then). Blocks while kMaxOutstandingBlocks are queued and undecoded; gives up
    // copying once the stream has an error.
    void AddData(const void* bytes, size_t length, bool last);

    // Without an expected CRC, whether the levels needed are available; with one, only once the
    // stream has completed without error (the CRC passed).
    bool IsReady();
    // Waits for the worker thread to end, then runs one update (main thread).
    void StopAndUpdate();

    // Main thread, before data arrives: register decoded files with the persistent manager.
    void SetLoadFilesIntoPersistentManager(bool load) { m_LoadFilesIntoPersistentManager = load; }
    // The worker thread's priority (Thread::Priority), set by the download to its own.
    void SetWorkerPriority(int priority) { m_Thread.SetPriority(priority); }

    std::string GetError();
    bool HasError() const { return m_HasError.load(std::memory_order_acquire); }
    int GetLevelsAvailable() const { return m_LevelsAvailable.load(std::memory_order_acquire); }
    bool IsCompleted() const { return m_Completed.load(std::memory_order_acquire); }
    uint32_t GetBytesProcessed() const { return m_BytesProcessed.load(std::memory_order_relaxed); }
    // Valid once parsed is set (written by the worker before it creates the file stream).
    const WebStreamHeader& GetHeader() const { return m_Header; }
    // The file stream, null before the header is parsed. Read under GetWebStreamLock().
    FileStream* GetFileStream() const { return m_FileStream; }
    // The cache URL in use: cleared when a cached download falls back to a memory stream.
    std::string GetCacheURL();
    int GetOutstandingBlocks() const { return m_OutstandingBlocks.load(std::memory_order_acquire); }
    // True while AddData waits for the worker to release a block (the download is held back).
    bool IsWaitingForRoom() const { return m_WaitingForRoom.load(std::memory_order_acquire); }

private:
    friend void UpdateAllWebStreams();
    typedef std::pair<size_t, uint8_t*> QueuedBlock;   // (fill, kBlockSize-byte block)

    ~MirelWebStream();

    static int WorkerEntry(void* self);
    void WorkerLoop();
    bool ProcessBlock(const uint8_t* bytes, size_t length);
    void CreateFileStream(bool useCache);
    void FinishAtEndOfData();
    void SetStreamError(const std::string& error);
    // Obtains a block for AddData; null when the stream failed while waiting for room.
    uint8_t* ObtainBlock();
    void ReleaseBlock(uint8_t* block);
    // Waits up to 50 ms, or until the progress serial differs from seen (a block was queued or
    // released, the stream failed or stopped).
    void WaitForProgress(uint64_t seen);
    void SignalProgress();
    uint64_t GetProgressSerial();
    FileStream* GetFileStreamLocked();

    // Main thread, under the global stream lock.
    void Update();

    std::atomic<int> m_OutstandingBlocks { 0 };
    std::atomic<bool> m_WaitingForRoom { false };
    std::string m_CacheURL;
    int m_CacheVersion;
    std::atomic<int> m_LevelsAvailable { 0 };
    std::atomic<uint32_t> m_BytesProcessed { 0 };
    uint32_t m_ExpectedCrc;

    bool m_LoadFilesIntoPersistentManager = false;
    std::atomic<bool> m_Ready { false };
    std::atomic<bool> m_Stop { false };
    std::atomic<bool> m_AllDataReceived { false };
    std::atomic<bool> m_Completed { false };
    std::atomic<bool> m_HasError { false };
    bool m_InList = false;
    std::string m_Error;         // under m_QueueMutex; the first error stays

    WebStreamHeader m_Header;    // written by the worker until parsed is set
    Thread m_Thread;
    // Filled by the download thread, drained in order by the worker.
    std::deque<QueuedBlock> m_Queue;
    std::mutex m_QueueMutex;
    std::condition_variable m_Progress;   // signalled whenever m_ProgressSerial grows
    uint64_t m_ProgressSerial = 0;        // under m_QueueMutex
    FileStream* m_FileStream = nullptr;   // created and deleted under the global stream lock
    int m_ReferenceCount = 0;             // under the global stream lock
};

// The main-thread step of every live web stream, once per frame (the player loop).
void UpdateAllWebStreams();

// The global stream lock (recursive).
Mutex& GetWebStreamLock();
// Live streams in the global list (for tests and diagnostics).
size_t GetWebStreamCount();
