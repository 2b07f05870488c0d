#pragma once
// The bottom of all serialized reading and writing: cachers present a file or memory as a
// sequence of fixed-size blocks that are locked, read (or written) and unlocked. The cursors of
// CacheWrap.h sit on top of them.
//
// Positions and lengths are byte offsets from the start of the source. A block's valid end is
// its begin plus min(block size, length - index * block size).
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;

    // Copies bytes without going through the block lock.
    virtual void DirectRead(void* destination, size_t position, size_t size) = 0;
    // Makes block `block` available: [*begin, *end) are its valid bytes (begin null past the end
    // for sources that have no such block).
    virtual void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // Block size in bytes.
    virtual size_t GetCacheSize() const = 0;
    // Names the source in messages.
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // The base address of the whole source, where it has one; logs and returns null otherwise.
    virtual const uint8_t* GetAddressOfMemory() const;
    // True when the source is one piece of memory that stays put while it is read: every block's
    // bytes are followed by the next block's, so a locked block's bytes may be read on to the
    // source's end without locking the blocks after it.
    virtual bool IsContiguousMemory() const { return false; }
    // LockCacheBlock, and *runEnd: the end of the memory that runs on unbroken from *begin and
    // stays put while the block is locked (at or after *end). Reads may go on past the block's
    // end up to it without locking the blocks after it. By default the block's own end, or the
    // source's end for one piece of memory.
    virtual void LockCacheBlockRun(size_t block, uint8_t** begin, uint8_t** end, uint8_t** runEnd);
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;

    // Fixes the final length; true on success.
    virtual bool CompleteWriting(size_t size) = 0;
    virtual void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual uint8_t* GetAddressOfMemory();
};

// Reads any range through any reader: locks each block the range touches, copies, unlocks.
void ReadFromCacher(CacheReaderBase& cacher, void* destination, size_t position, size_t size);

// A file on disk, cached in blocks that are loaded on demand. At most maxCachedBlocks unlocked
// blocks stay cached; the least recently locked one is evicted first.
class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const std::string& path, size_t cacheSize, size_t maxCachedBlocks);
    ~FileCacherRead() override;

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    // A block served from the read-ahead buffer runs on to the end of what the buffer holds:
    // the buffer is never refilled while a block in it is locked.
    void LockCacheBlockRun(size_t block, uint8_t** begin, uint8_t** end, uint8_t** runEnd) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_CacheSize; }
    std::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }
    // False when the file could not be opened for reading (its length then reads as 0).
    bool IsOpen() const { return m_File.IsOpen(); }

    size_t GetCachedBlockCount() const { return m_Blocks.size(); }
    bool IsBlockCached(size_t block) const { return m_Blocks.count(block) != 0; }

private:
    struct CacheBlock
    {
        uint8_t* data;      // m_CacheSize bytes on label File, or inside the read-ahead buffer
        int lockCount;
        uint64_t lastUse;
        bool inReadAhead;   // data lies in m_ReadAhead (not the block's own)
    };

    void EvictOne();
    // Erases a cached block, forgetting it as the last locked one when it is.
    std::map<size_t, CacheBlock>::iterator EraseBlock(std::map<size_t, CacheBlock>::iterator entry);
    // The block's bytes inside the read-ahead buffer, filling the buffer first on a miss that
    // follows the previous miss; null when the block is to be read on its own.
    uint8_t* FromReadAhead(size_t block, size_t valid);

    // Read-ahead: a miss on the block after the previous miss (a load walking the file) reads
    // kReadAheadBlocks blocks at once into a buffer, and the blocks it holds are served from
    // there: one system call and no copy for many blocks. The buffer is refilled only when no
    // locked block points into it (unlocked ones leave the cache then). Other misses read their
    // block alone.
    static constexpr size_t kReadAheadBlocks = 16;

    std::string m_Path;     // absolute
    File m_File;
    size_t m_FileSize = 0;
    size_t m_CacheSize;
    size_t m_MaxCachedBlocks;
    uint64_t m_UseCounter = 0;
    std::map<size_t, CacheBlock> m_Blocks;
    // The block locked last and its entry (map entries stay put until erased): a load locks and
    // unlocks the same block for object after object, without a search each time.
    size_t m_LastBlock = ~size_t(0);
    CacheBlock* m_LastEntry = nullptr;
    size_t m_LastMissBlock = ~size_t(0);
    uint8_t* m_ReadAhead = nullptr;     // kReadAheadBlocks blocks on label File, made on first use
    size_t m_ReadAheadStart = 0;        // file position of its first byte
    size_t m_ReadAheadValid = 0;        // bytes it holds
};

// An array of equally sized memory blocks (borrowed), e.g. a container's file in memory.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize);

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    size_t GetFileLength() const override { return m_Length; }
    const uint8_t* GetAddressOfMemory() const override { return m_Blocks[0]; }

private:
    uint8_t** m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
};

// A byte array read as a memory stream (borrowed), in 256-byte blocks.
class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr size_t kBlockSize = 256;
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data) : m_Data(data) {}

    void DirectRead(void* destination, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Data.size(); }
    const uint8_t* GetAddressOfMemory() const override { return m_Data.data(); }
    bool IsContiguousMemory() const override { return true; }
    void LockCacheBlockRun(size_t block, uint8_t** begin, uint8_t** end, uint8_t** runEnd) override
    {
        MemoryCacheReader::LockCacheBlock(block, begin, end);
        *runEnd = *begin != nullptr ? const_cast<uint8_t*>(m_Data.data()) + m_Data.size() : nullptr;
    }

private:
    const dynamic_array<uint8_t>& m_Data;
    int m_LockCount = 0;
};

// A byte array written as a memory stream (borrowed); it grows to cover every locked block and
// is cut to the final size by CompleteWriting.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data) {}

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override { --m_LockCount; }
    size_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Data.size(); }

private:
    dynamic_array<uint8_t>& m_Data;
    int m_LockCount = 0;
};

// A companion data file of a serialized file, whose bytes objects address by offset. "resG" and
// "res" images are read whole into memory; a streamed ("resS") image keeps only its path.
class ResourceImage
{
public:
    ResourceImage(const std::string& path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

private:
    uint8_t* m_Data = nullptr;   // owned, label Resource
    size_t m_Size = 0;
    std::string m_Path;
};
