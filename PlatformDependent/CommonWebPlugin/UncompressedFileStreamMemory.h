#pragma once
// File stream over a plain payload ("MirelRaw" containers): the bytes are the decoded data and go
// straight into memory blocks (FileStreamBlockTable). The owner sets the expected size (the
// container's complete size minus its header size) before the first Feed.
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamBlockTable.h"

#include <atomic>

class UncompressedFileStream : public FileStream
{
public:
    UncompressedFileStream();
    ~UncompressedFileStream() override;

    // Lists the file only when all of its bytes were stored when the parse began, so that one
    // parse lists a consistent prefix of the files while the worker goes on storing.
    void AddFile(const std::string& name, int32_t start, int32_t end) override;
    // Parses the directory over the first block and checks the CRC.
    void Finish() override;
    // Stores the bytes after those received so far. Bytes that would go past the expected size
    // are dropped with a logged error; the received count still grows, so the length check of
    // the container sees the difference.
    void Feed(const uint8_t* bytes, size_t length) override;
    FileStreamKind GetKind() const override { return kFileStreamUncompressedMemory; }
    uint32_t GetTotalSize() const override { return m_ExpectedSize.load(std::memory_order_relaxed); }
    uint32_t GetProcessedSize() const override { return m_ReceivedSize.load(std::memory_order_relaxed); }

    void SetExpectedSize(uint32_t size) { m_ExpectedSize.store(size, std::memory_order_relaxed); }

    // Parses the directory from the stored bytes of the first block.
    bool ParseDirectoryFromFirstBlock();

    const FileStreamBlockTable& GetBlockTable() const { return m_Blocks; }

protected:
    // Written on the worker thread, read without a lock by the main thread.
    std::atomic<uint32_t> m_ExpectedSize { 0 };
    std::atomic<uint32_t> m_ReceivedSize { 0 };

private:
    FileStreamBlockTable m_Blocks;
    // The stored size the current directory parse lists against (under the stream's mutex).
    uint32_t m_ListedLimit = 0;
    // Bytes actually in the blocks (a dropped piece is not counted). Stored with release after
    // the copy, so a reader that loads it with acquire sees those bytes.
    std::atomic<uint32_t> m_StoredSize { 0 };
};
