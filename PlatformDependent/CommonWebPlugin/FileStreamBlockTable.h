#pragma once
// The memory-block table of the memory-backed file streams: one pointer per kFileStreamBlockSize
// bytes of the expected decoded size. The table is made at the first data; a block is allocated
// when data first reaches it, so a declared size costs only the table until bytes arrive. Blocks
// never move; everything is freed with the table. Owned by one stream, used on its threads.
#include <cstddef>
#include <cstdint>

class FileStreamBlockTable
{
public:
    FileStreamBlockTable() = default;
    ~FileStreamBlockTable() { Free(); }
    FileStreamBlockTable(const FileStreamBlockTable&) = delete;
    FileStreamBlockTable& operator=(const FileStreamBlockTable&) = delete;

    // Makes the table for expectedSize bytes: (expectedSize / kFileStreamBlockSize) + 1 entries.
    // False (and the failure printed) when it cannot be allocated.
    bool Allocate(uint32_t expectedSize);
    bool IsAllocated() const { return m_Blocks != nullptr; }

    // Copies length bytes to offset, split at block boundaries. False (and the failure printed)
    // when a block cannot be allocated or the range lies past the table; nothing is written then
    // beyond the blocks that exist.
    bool Write(uint64_t offset, const uint8_t* bytes, size_t length);

    uint8_t* const* GetBlocks() const { return m_Blocks; }
    size_t GetBlockCount() const { return m_BlockCount; }
    // Bytes the table can hold.
    uint64_t GetCapacity() const { return uint64_t(m_BlockCount) * 102400u; }

    void Free();

private:
    uint8_t** m_Blocks = nullptr;
    size_t m_BlockCount = 0;
};
