/*
 * Stores a byte stream of roughly known size in fixed-size blocks found through a pointer table.
 * The table is made first and zeroed; writes then allocate the blocks they reach, and a null
 * pointer marks a block that no data has reached. Freeing returns the object to its empty state,
 * so it can be allocated again.
 */
#include "PlatformDependent/CommonWebPlugin/FileStreamBlockTable.h"

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstring>

// The header spells the number out because the constant is not declared there; changing one
// without the other would break the bounds check in Write.
static_assert(kFileStreamBlockSize == 102400, "GetCapacity assumes the block size");

bool FileStreamBlockTable::Allocate(uint32_t expectedSize)
{
    Free();
    // 250000 bytes give 2 + 1 = 3 entries, and a size of 0 still gives one. An exact multiple gets
    // a spare entry.
    const size_t count = expectedSize / kFileStreamBlockSize + 1;
    void* table = MallocAlignedWithLabel(count * sizeof(uint8_t*), 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (table == nullptr)
    {
        LogPrintf("Could not allocate decompress buffer blocks array (size %d)\n", static_cast<int>(expectedSize));
        return false;
    }
    m_Blocks = static_cast<uint8_t**>(table);
    std::memset(m_Blocks, 0, count * sizeof(uint8_t*));
    m_BlockCount = count;
    return true;
}

bool FileStreamBlockTable::Write(uint64_t offset, const uint8_t* bytes, size_t length)
{
    // Compares against the remaining room instead of adding offset and length, which could wrap.
    if (m_Blocks == nullptr || offset > GetCapacity() || length > GetCapacity() - offset)
        return false;
    while (length != 0)
    {
        // At offset 102000 with 1000 bytes, the first pass copies 400 into block 0 and the second
        // 600 into block 1.
        const size_t index = static_cast<size_t>(offset / kFileStreamBlockSize);
        const size_t position = static_cast<size_t>(offset % kFileStreamBlockSize);
        if (m_Blocks[index] == nullptr)
        {
            m_Blocks[index] = static_cast<uint8_t*>(MallocAlignedWithLabel(kFileStreamBlockSize, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
            // Parts of the range copied in earlier passes stay written.
            if (m_Blocks[index] == nullptr)
            {
                LogPrintf("Could not allocate small decompress buffer block (size %d)\n", static_cast<int>(kFileStreamBlockSize));
                return false;
            }
        }
        const size_t room = kFileStreamBlockSize - position;
        const size_t take = length < room ? length : room;
        std::memcpy(m_Blocks[index] + position, bytes, take);
        bytes += take;
        offset += take;
        length -= take;
    }
    return true;
}

// Pointers handed out by GetBlocks, including those in file entries, are invalid after this.
void FileStreamBlockTable::Free()
{
    if (m_Blocks == nullptr)
        return;
    for (size_t i = 0; i < m_BlockCount; ++i)
        if (m_Blocks[i] != nullptr)
            MIREL_FREE(kMemFile, m_Blocks[i]);
    MIREL_FREE(kMemFile, m_Blocks);
    m_Blocks = nullptr;
    m_BlockCount = 0;
}
