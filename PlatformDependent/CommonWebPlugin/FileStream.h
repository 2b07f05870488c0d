#pragma once
// The decoding end of a streamed container: receives the container's payload as it arrives,
// decodes and stores it, reads the directory of named files at the start of the decoded data and,
// when the stream finishes, checks the CRC the requester expects.
//
// Payload layout (decoded offset 0, big-endian): UInt32 count, then count times a 0-terminated
// name, a UInt32 offset and a UInt32 size. Each entry names the bytes [offset, offset + size) of
// the decoded data.
//
// Threads: Feed, WriteDecoded and Finish run on the container's worker thread; ParseDirectory and
// the reads of sizes and files also run on the main thread. The files array is guarded by the
// stream's mutex, and so is the error text; the size fields are read without a lock.
#include "Runtime/Threads/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decoded data of the memory-backed streams lives in blocks of this many bytes: the byte at offset
// o is in block o / kFileStreamBlockSize at o % kFileStreamBlockSize. Blocks never move or grow.
enum { kFileStreamBlockSize = 102400 };

enum FileStreamKind
{
    kFileStreamCompressedMemory = 0,
    kFileStreamCompressedDiskCache = 1,
    kFileStreamUncompressedMemory = 2,
    kFileStreamUncompressedDiskCache = 3,
};

struct FileStreamEntry
{
    std::string name;
    int32_t start = 0;              // byte offset of the file in the decoded data
    int32_t end = 0;                // one past its last byte; start <= end
    uint8_t* const* blocks = nullptr; // the stream's block table, null for disk-cached streams
};

class FileStream
{
public:
    FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Appends an entry without memory blocks. The memory streams only list files whose bytes are
    // all decoded.
    virtual void AddFile(const std::string& name, int32_t start, int32_t end);
    virtual ~FileStream();
    // End-of-stream work: the final directory parse and the CRC check. Called once.
    virtual void Finish() = 0;
    // Hands over the next payload bytes; ignored once an error is set.
    virtual void Feed(const uint8_t* bytes, size_t length) = 0;
    virtual FileStreamKind GetKind() const = 0;
    // Decoded size the stream expects, and decoded bytes produced so far.
    virtual uint32_t GetTotalSize() const = 0;
    virtual uint32_t GetProcessedSize() const = 0;

    // Reads the directory from the first available bytes and fills the files array (cleared
    // first); true on success. A directory that does not fit in the bytes sets the error
    // "Invalid Mirel Web File (Can't read Directory)."; the caller may clear it again while data is
    // still arriving.
    bool ParseDirectory(const uint8_t* bytes, size_t available);

    // Compares the CRC-32 of every listed file's bytes, in directory order, with the expected CRC
    // (0 checks nothing). A mismatch sets the error text.
    void CheckCrc();

    // The first error text stays; empty while all is well. Guarded by the stream's mutex: a
    // caller that parses the directory while data is still arriving and clears the error again
    // holds GetMutex() across both, so that the worker never sees the passing error.
    std::string GetError() const;
    bool HasError() const;
    void SetError(const std::string& error);
    void ClearError();

    void SetExpectedCrc(uint32_t crc) { m_ExpectedCrc = crc; }
    uint32_t GetExpectedCrc() const { return m_ExpectedCrc; }

    // Read under GetMutex() while another thread may parse the directory.
    const std::vector<FileStreamEntry>& GetFiles() const { return m_Files; }
    Mutex& GetMutex() { return m_Mutex; }

protected:
    // Appends an entry with the given block table.
    void AppendFile(const std::string& name, int32_t start, int32_t end, uint8_t* const* blocks);

private:
    std::vector<FileStreamEntry> m_Files;
    std::string m_Error;
    uint32_t m_ExpectedCrc = 0;
    bool m_ReportedBadEntry = false;
    mutable Mutex m_Mutex;
};
