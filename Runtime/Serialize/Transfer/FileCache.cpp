/*
 * Implements block readers over a file and over memory, a growing memory writer, and a holder for
 * a companion data file. A caller locks a block, works between the returned pointers and unlocks
 * it; ReadFromCacher builds reads of arbitrary ranges from those steps. A FileCacherRead lock
 * tries the last used entry, the block map and the read-ahead buffer before reading a block alone.
 * Its lock counts decide what may be evicted and when that buffer may be refilled, so each lock
 * needs its matching unlock.
 */
#include "Runtime/Serialize/Transfer/FileCache.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Valid bytes of block `block` in a source of `length` bytes.
    size_t ValidBytes(size_t length, size_t block, size_t blockSize)
    {
        const size_t start = block * blockSize;
        // Testing start first keeps the unsigned subtraction from wrapping. With 600 bytes in
        // blocks of 256, block 2 has min(256, 88) = 88 valid bytes, and block 3 starts at 768 and
        // has none.
        return start >= length ? 0 : std::min(blockSize, length - start);
    }
}

const uint8_t* CacheReaderBase::GetAddressOfMemory() const
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void CacheReaderBase::LockCacheBlockRun(size_t block, uint8_t** begin, uint8_t** end, uint8_t** runEnd)
{
    LockCacheBlock(block, begin, end);
    *runEnd = *end;
    // For 600 contiguous bytes in 256-byte blocks, block 1 ends at offset 512 but its run ends at
    // 600.
    const size_t start = block * GetCacheSize();
    if (*begin != nullptr && IsContiguousMemory() && GetFileLength() > start)
        *runEnd = *begin + (GetFileLength() - start);
}

uint8_t* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void ReadFromCacher(CacheReaderBase& cacher, void* destination, size_t position, size_t size)
{
    const size_t blockSize = cacher.GetCacheSize();
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (size > 0)
    {
        const size_t block = position / blockSize;
        uint8_t* begin;
        uint8_t* end;
        cacher.LockCacheBlock(block, &begin, &end);
        const size_t offset = position - block * blockSize;
        // With 256-byte blocks, 20 bytes from position 500 come as 12 at offset 244 of block 1,
        // then 8 from the start of block 2. An offset at or past the valid end gives 0, which ends
        // the loop.
        const size_t available = begin != nullptr && begin + offset < end ? static_cast<size_t>(end - begin) - offset : 0;
        const size_t count = std::min(available, size);
        if (count > 0)
            std::memcpy(out, begin + offset, count);
        cacher.UnlockCacheBlock(block);
        if (count == 0)
        {
            // Past the end of the source: nothing more to copy.
            std::memset(out, 0, size);
            return;
        }
        out += count;
        position += count;
        size -= count;
    }
}

// ---- FileCacherRead -------------------------------------------------------------------------

FileCacherRead::FileCacherRead(const std::string& path, size_t cacheSize, size_t maxCachedBlocks)
    : m_Path(MakeAbsolutePath(path))
    , m_CacheSize(cacheSize)
    , m_MaxCachedBlocks(maxCachedBlocks)
{
    // On failure m_FileSize stays 0, so ValidBytes gives 0 for every block and a lock reads
    // nothing from the file.
    if (m_File.Open(m_Path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        m_FileSize = static_cast<size_t>(::GetFileLength(m_Path));
    else
        ErrorString("Could not open file " + m_Path + " for read");
}

FileCacherRead::~FileCacherRead()
{
    // Read-ahead entries point into m_ReadAhead and own nothing; that buffer is released once, as
    // a whole, below.
    for (auto& entry : m_Blocks)
        if (!entry.second.inReadAhead)
            FreeWithLabel(entry.second.data, kMemFile);
    FreeWithLabel(m_ReadAhead, kMemFile);
    m_File.Close();
}

void FileCacherRead::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    if (m_LastEntry != nullptr && block == m_LastBlock)
    {
        CacheBlock& cached = *m_LastEntry;
        cached.lastUse = ++m_UseCounter;
        cached.lockCount++;
        *begin = cached.data;
        *end = cached.data != nullptr ? cached.data + ValidBytes(m_FileSize, block, m_CacheSize) : nullptr;
        return;
    }
    auto found = m_Blocks.find(block);
    if (found == m_Blocks.end())
    {
        if (m_Blocks.size() >= m_MaxCachedBlocks)
            EvictOne();
        const size_t valid = ValidBytes(m_FileSize, block, m_CacheSize);
        // A block past the end must skip FromReadAhead, which subtracts position from m_FileSize
        // and would wrap. It gets a buffer of its own instead, with begin equal to end.
        uint8_t* data = valid > 0 ? FromReadAhead(block, valid) : nullptr;
        const bool inReadAhead = data != nullptr;
        if (!inReadAhead)
        {
            data = static_cast<uint8_t*>(MallocAlignedWithLabel(m_CacheSize, 16, kMemFile, 0, __FILE__, __LINE__));
            if (data != nullptr && valid > 0 && m_File.ReadAt(static_cast<int64_t>(block * m_CacheSize), data, valid) != valid)
                std::memset(data, 0, valid);    // a read error reads as zeros; the bounds checks above report corruption
        }
        // The lock count starts at 0 because the code below counts this lock for new and found
        // blocks alike.
        found = m_Blocks.emplace(block, CacheBlock{data, 0, 0, inReadAhead}).first;
    }
    CacheBlock& cached = found->second;
    m_LastBlock = block;
    m_LastEntry = &cached;
    cached.lastUse = ++m_UseCounter;
    cached.lockCount++;
    *begin = cached.data;
    *end = cached.data != nullptr ? cached.data + ValidBytes(m_FileSize, block, m_CacheSize) : nullptr;
}

void FileCacherRead::LockCacheBlockRun(size_t block, uint8_t** begin, uint8_t** end, uint8_t** runEnd)
{
    FileCacherRead::LockCacheBlock(block, begin, end);
    // m_LastEntry is the block just locked.
    const bool inReadAhead = m_LastEntry != nullptr && m_LastEntry->inReadAhead && *begin != nullptr;
    *runEnd = inReadAhead ? m_ReadAhead + m_ReadAheadValid : *end;
}

uint8_t* FileCacherRead::FromReadAhead(size_t block, size_t valid)
{
    const size_t position = block * m_CacheSize;
    // m_LastMissBlock starts at the largest size_t, so adding 1 wraps to 0 and a first miss on
    // block 0 already counts as sequential.
    const bool sequential = block == m_LastMissBlock + 1;
    // Recorded for buffer hits too, so a walk stays sequential across refills: a buffer filled at
    // block 5 holds up to block 20, the miss on 20 is recorded, and the miss on 21 refills.
    m_LastMissBlock = block;
    if (m_ReadAhead != nullptr && position >= m_ReadAheadStart && position - m_ReadAheadStart + valid <= m_ReadAheadValid)
        return m_ReadAhead + (position - m_ReadAheadStart);
    if (!sequential)
        return nullptr;
    if (m_ReadAhead == nullptr)
    {
        m_ReadAhead = static_cast<uint8_t*>(MallocAlignedWithLabel(kReadAheadBlocks * m_CacheSize, 16, kMemFile,
                                                                   kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (m_ReadAhead == nullptr)
            return nullptr;
    }
    // Nothing may point into the buffer while it is refilled.
    for (const auto& entry : m_Blocks)
        if (entry.second.inReadAhead && entry.second.lockCount > 0)
            return nullptr;
    // Entries left in place would present the refilled bytes under their old block numbers. They
    // own no memory, so erasing them is enough.
    for (auto it = m_Blocks.begin(); it != m_Blocks.end();)
        it = it->second.inReadAhead ? EraseBlock(it) : std::next(it);

    const size_t wanted = std::min(kReadAheadBlocks * m_CacheSize, m_FileSize - position);
    m_ReadAheadStart = position;
    m_ReadAheadValid = m_File.ReadAt(static_cast<int64_t>(position), m_ReadAhead, wanted);
    if (m_ReadAheadValid < valid)
    {
        // A length of 0 makes the range test above fail for later blocks, so a partly filled
        // buffer is not served.
        m_ReadAheadValid = 0;
        return nullptr;     // read on its own, which reports the failure as any read does
    }
    return m_ReadAhead;
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    CacheBlock* cached = m_LastEntry != nullptr && block == m_LastBlock ? m_LastEntry : nullptr;
    if (cached == nullptr)
    {
        auto found = m_Blocks.find(block);
        if (found == m_Blocks.end())
            return;
        cached = &found->second;
    }
    // Releasing the last lock drops at most one block: the least recently locked of the unlocked
    // ones, which need not be this one.
    if (--cached->lockCount == 0 && m_Blocks.size() > m_MaxCachedBlocks)
        EvictOne();
}

std::map<size_t, FileCacherRead::CacheBlock>::iterator FileCacherRead::EraseBlock(std::map<size_t, CacheBlock>::iterator entry)
{
    // Compared before the erase, which invalidates entry. A stale m_LastEntry would let the next
    // lock of this block use a destroyed map node.
    if (entry->first == m_LastBlock)
    {
        m_LastBlock = ~size_t(0);
        m_LastEntry = nullptr;
    }
    return m_Blocks.erase(entry);
}

void FileCacherRead::EvictOne()
{
    auto oldest = m_Blocks.end();
    for (auto it = m_Blocks.begin(); it != m_Blocks.end(); ++it)
        if (it->second.lockCount == 0 && (oldest == m_Blocks.end() || it->second.lastUse < oldest->second.lastUse))
            oldest = it;
    if (oldest == m_Blocks.end())
        return;     // everything is locked: keep more than the maximum until an unlock
    if (!oldest->second.inReadAhead)
        FreeWithLabel(oldest->second.data, kMemFile);
    EraseBlock(oldest);
}

void FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    // Subtracting avoids an overflow in position + size. A range reaching past the end is zeroed
    // whole: in a 100-byte file, 20 bytes from position 90 yield 20 zeros.
    if (position > m_FileSize || m_FileSize - position < size)
    {
        LogMessage("m_FileSize - position < size", 0, __FILE__, __LINE__, kLogModeAllocatorError, 0, 0);
        std::memset(destination, 0, size);
        return;
    }
    if (m_File.ReadAt(static_cast<int64_t>(position), destination, size) != size)
        std::memset(destination, 0, size);
}

// ---- MemoryCacherReadBlocks -----------------------------------------------------------------

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize)
    : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize)
{
}

void MemoryCacherReadBlocks::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    const size_t valid = ValidBytes(m_Length, block, m_BlockSize);
    if (valid == 0)
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Blocks[block];
    *end = *begin + valid;
}

void MemoryCacherReadBlocks::DirectRead(void* destination, size_t position, size_t size)
{
    // Blocks may lie apart in memory, so the range is joined block by block; a read past the end
    // keeps the bytes that exist and zeroes the rest.
    ReadFromCacher(*this, destination, position, size);
}

// ---- MemoryCacheReader / MemoryCacheWriter --------------------------------------------------

void MemoryCacheReader::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    ++m_LockCount;
    const size_t valid = ValidBytes(m_Data.size(), block, kBlockSize);
    if (valid == 0)
    {
        *begin = *end = nullptr;
        return;
    }
    *begin = const_cast<uint8_t*>(m_Data.data()) + block * kBlockSize;
    *end = *begin + valid;
}

void MemoryCacheReader::DirectRead(void* destination, size_t position, size_t size)
{
    if (position > m_Data.size() || m_Data.size() - position < size)
    {
        std::memset(destination, 0, size);
        return;
    }
    std::memcpy(destination, m_Data.data() + position, size);
}

void MemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    ++m_LockCount;
    const size_t needed = (block + 1) * kBlockSize;
    if (m_Data.size() < needed)
    {
        // Locking block 2 needs 768 bytes; from a capacity of 512 the reserve asks for max(1024,
        // 768) = 1024, so doubling keeps reallocations few. Growth can move the array, so don't
        // use pointers from earlier locks after it.
        if (m_Data.capacity() < needed)
            m_Data.reserve(std::max(m_Data.capacity() * 2, needed));
        m_Data.resize_uninitialized(needed);
    }
    *begin = m_Data.data() + block * kBlockSize;
    *end = *begin + kBlockSize;
}

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    // Drops the unused tail of the last block: 700 bytes written through 256-byte blocks leave an
    // array of 768, cut here to 700.
    m_Data.resize_uninitialized(size);
    m_Data.shrink_to_fit();
    return true;
}

// ---- ResourceImage --------------------------------------------------------------------------

ResourceImage::ResourceImage(const std::string& path, bool streamed)
    : m_Path(path)
{
    if (streamed)
        return;
    m_Size = static_cast<size_t>(::GetFileLength(path));
    m_Data = static_cast<uint8_t*>(MallocAlignedWithLabel(m_Size, 16, kMemResource, 0, __FILE__, __LINE__));
    // An empty file skips the read and logs nothing; a failed load is logged and construction
    // still completes.
    if (m_Size > 0 && (m_Data == nullptr || !ReadFromFile(path, m_Data, m_Size)))
        ErrorString("Resource image couldn't be loaded completely");
}

ResourceImage::~ResourceImage()
{
    FreeWithLabel(m_Data, kMemResource);
}
