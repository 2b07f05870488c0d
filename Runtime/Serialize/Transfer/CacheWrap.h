#pragma once
// Cursors over the block cachers: they keep one block locked and serve the transfer routines'
// small reads and writes from it, crossing into the next block when needed.
//
// CacheWrapReader reads inside a window [start, end) of its source (one object's bytes). Leaving
// the window, or the source, logs "The file '...' is corrupted!" once; from then on every read of
// that object yields zeros and moves nothing.
#include "Runtime/Serialize/Transfer/FileCache.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Where a streamed resource's bytes are: in the file at `path`, `size` bytes from `offset`.
struct StreamingInfo
{
    size_t offset = 0;
    size_t size = 0;
    std::string path;
};

// Copies size bytes; small copies (most fields, short strings and arrays) stay inline instead of
// calling the library. Constant sizes fold to plain moves. size 0 does nothing (an empty array's
// data may be null). The ranges must not overlap.
//
// Strings and arrays read one after another have sizes that vary from record to record, so a
// branch per size class would be mispredicted often: sizes of 4 to 15 bytes and of 16 to 64
// bytes are each one class of four overlapping moves at offsets picked without branches.
inline void CopyBytes(void* destination, const void* source, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    if (size > 64)
    {
        std::memcpy(out, in, size);
    }
    else if (size >= 16)
    {
        // Chunks at 0, 16 (or size - 16 below 32), size - 32 (or 0 below 32) and size - 16:
        // together they cover every byte. Loads before stores, so that the moves may overlap.
        const size_t second = size < 32 ? size - 16 : 16;
        const size_t third = size < 32 ? 0 : size - 32;
        uint8_t a[16], b[16], c[16], d[16];
        std::memcpy(a, in, 16);
        std::memcpy(b, in + second, 16);
        std::memcpy(c, in + third, 16);
        std::memcpy(d, in + size - 16, 16);
        std::memcpy(out, a, 16);
        std::memcpy(out + second, b, 16);
        std::memcpy(out + third, c, 16);
        std::memcpy(out + size - 16, d, 16);
    }
    else if (size >= 4)
    {
        // The same with 4-byte chunks for 4 ... 15 bytes.
        const size_t second = size < 8 ? size - 4 : 4;
        const size_t third = size < 8 ? 0 : size - 8;
        uint32_t a, b, c, d;
        std::memcpy(&a, in, 4);
        std::memcpy(&b, in + second, 4);
        std::memcpy(&c, in + third, 4);
        std::memcpy(&d, in + size - 4, 4);
        std::memcpy(out, &a, 4);
        std::memcpy(out + second, &b, 4);
        std::memcpy(out + third, &c, 4);
        std::memcpy(out + size - 4, &d, 4);
    }
    else
    {
        for (size_t i = 0; i < size; ++i)
            out[i] = in[i];
    }
}

class CacheWrapReader
{
public:
    enum ResourceImageKind { kResourceImageResG = 0, kResourceImageRes = 1, kResourceImageResS = 2 };

    CacheWrapReader() = default;
    ~CacheWrapReader() { if (m_Block != kNoBlock) m_Cacher->UnlockCacheBlock(m_Block); }
    CacheWrapReader(const CacheWrapReader&) = delete;
    CacheWrapReader& operator=(const CacheWrapReader&) = delete;

    void InitRead(CacheReaderBase& cacher, size_t position, size_t size);
    // The current absolute position (checked against the window); unlocks the block.
    size_t EndRead();

    void Read(void* destination, size_t size)
    {
        if (m_Cursor + size <= m_End)
        {
            CopyBytes(destination, m_Cursor, size);
            m_Cursor += size;
            return;
        }
        ReadSlow(destination, size);
    }

    // One value. The store is typed, so the compiler may keep the cursor in registers across
    // a run of fields.
    template<class T>
    void Read(T& value)
    {
        if (m_Cursor + sizeof(T) <= m_End)
        {
            T loaded;
            std::memcpy(&loaded, m_Cursor, sizeof(T));
            value = loaded;
            m_Cursor += sizeof(T);
            return;
        }
        ReadSlow(&value, sizeof(T));
    }

    // An SInt32 element count. `left` is set to the bytes after it in the locked block, all of
    // which lie in the window (the block's valid end is cut to it): a count whose elements fit
    // there needs no further check. 0 when the count came through the slow path.
    int32_t ReadCount(size_t& left)
    {
        int32_t value;
        if (m_Cursor + sizeof(value) <= m_End)
        {
            std::memcpy(&value, m_Cursor, sizeof(value));
            m_Cursor += sizeof(value);
            left = static_cast<size_t>(m_End - m_Cursor);
            return value;
        }
        ReadSlow(&value, sizeof(value));
        left = 0;
        return value;
    }

    void ReadAcrossBlocks(void* destination, size_t size);
    void Skip(size_t size);
    // Forward to the next multiple of 4 (block sizes are multiples of 4).
    void Align()
    {
        const size_t offset = Offset();
        const size_t aligned = (offset + 3) & ~size_t(3);
        if (aligned <= m_Valid)
            m_Cursor = m_Begin + aligned;
        else
            Skip(aligned - offset);
    }
    void SetPosition(size_t position);

    size_t GetPosition() const { return m_Block == kNoBlock ? m_WindowStart : m_BlockStart + Offset(); }
    // Bytes between the cursor and the window's end: what a count read from the data may claim.
    size_t GetBytesLeftInWindow() const
    {
        const size_t position = GetPosition();
        return position < m_WindowEnd ? m_WindowEnd - position : 0;
    }
    bool IsOutOfRange() const { return m_OutOfRange; }
    // Logs the corruption message (once per read) and stops the read: every later read is zeros.
    void ReportCorruption(const char* reason);
    CacheReaderBase* GetCacher() const { return m_Cacher; }

    void SetResourceImages(ResourceImage* resG, ResourceImage* res, ResourceImage* resS);
    ResourceImage* GetResourceImage(ResourceImageKind kind) const { return m_Images[kind]; }
    void SetActiveResourceImage(ResourceImage* image) { m_ActiveImage = image; }
    ResourceImage* GetActiveResourceImage() const { return m_ActiveImage; }
    // The active image's bytes [offset, offset + size); null (logged) when there is no active
    // image or the range does not lie inside it.
    const uint8_t* GetResourceImageData(size_t offset, size_t size);
    void GetStreamedResourceInfo(size_t offset, size_t size, StreamingInfo& info) const;

private:
    static constexpr size_t kNoBlock = ~size_t(0);

    bool CheckBounds(size_t position, size_t size);
    void ReadSlow(void* destination, size_t size);
    // A read of at most one block that runs from the locked (full) block into the next: the
    // common way a run of small reads crosses blocks. False when it is not that case.
    bool ReadIntoNextBlock(void* destination, size_t size);
    void LockBlockAt(size_t position);
    void LockBlock(size_t block);
    void ZeroFill(void* destination, size_t size) { std::memset(destination, 0, size); }

    // Stands in for the bytes of a block that has none (past the source), so that the cursor is
    // always an address inside or after a real array.
    static uint8_t* NoBytes()
    {
        static uint8_t none[1];
        return none;
    }
    bool HasBytes() const { return m_Begin != NoBytes(); }
    size_t Offset() const { return static_cast<size_t>(m_Cursor - m_Begin); }

    // The cursor points into the locked block's bytes (m_Begin + offset); it may stand past the
    // block's valid bytes (after a direct read of whole blocks), in which case the next read takes
    // the slow path. The fast path reads [m_Cursor, m_End), m_End = m_Begin + m_Valid.
    uint8_t* m_Begin = NoBytes();
    uint8_t* m_Cursor = NoBytes();
    uint8_t* m_End = NoBytes();
    size_t m_Valid = 0;
    CacheReaderBase* m_Cacher = nullptr;    // borrowed
    size_t m_Block = kNoBlock;
    size_t m_BlockSize = 0;
    size_t m_BlockStart = 0;                // absolute position of the locked block's begin
    size_t m_Length = 0;                    // the cacher's length, read once per InitRead
    size_t m_WindowStart = 0;
    size_t m_WindowEnd = 0;
    bool m_OutOfRange = false;
    ResourceImage* m_ActiveImage = nullptr;
    ResourceImage* m_Images[3] = {nullptr, nullptr, nullptr};   // borrowed
};

class CacheWrapWriter
{
public:
    CacheWrapWriter() = default;
    ~CacheWrapWriter() { if (m_Block != kNoBlock) m_Cacher->UnlockCacheBlock(m_Block); }
    CacheWrapWriter(const CacheWrapWriter&) = delete;
    CacheWrapWriter& operator=(const CacheWrapWriter&) = delete;

    void InitWrite(CacheWriterBase& cacher);

    void Write(const void* source, size_t size)
    {
        if (m_Cursor + size < m_End)
        {
            CopyBytes(m_Cursor, source, size);
            m_Cursor += size;
            return;
        }
        WriteLarge(source, size);
    }

    template<class T>
    void Write(const T& value) { Write(&value, sizeof(T)); }

    void WriteLarge(const void* source, size_t size);
    void SetPosition(size_t position);
    size_t GetPosition() const { return m_Block * m_BlockSize + static_cast<size_t>(m_Cursor - m_Begin); }
    // Writes zero bytes until the position is a multiple of 4 (block sizes are multiples of 4).
    void Align4()
    {
        static constexpr uint8_t kZeros[4] = {0, 0, 0, 0};
        const size_t padding = (0 - static_cast<size_t>(m_Cursor - m_Begin)) & 3;
        if (padding != 0)
            Write(kZeros, padding);
    }
    // Unlocks the block and fixes the final length at the current position.
    bool CompleteWriting();

private:
    static constexpr size_t kNoBlock = ~size_t(0);
    // Copies what fits in the current block, moves to the next block and copies the rest there;
    // size is at most one block.
    void WriteAcrossBlocks(const uint8_t* source, size_t size);
    void LockBlock(size_t block);

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_Begin = nullptr;
    uint8_t* m_End = nullptr;
    size_t m_Block = kNoBlock;
    size_t m_BlockSize = 0;
    CacheWriterBase* m_Cacher = nullptr;    // borrowed
};
