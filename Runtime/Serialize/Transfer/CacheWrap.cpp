/*
 * Moves bytes between callers and a block cacher while keeping one block locked. Reads that do not
 * fit before m_End go to ReadSlow, which tries a step into the next block, then checks the whole
 * range and splits it into head, whole blocks and tail. A failed check ends in ReportCorruption,
 * which empties the valid range so that later reads give zeros. The writer crosses blocks through
 * WriteLarge and WriteAcrossBlocks. InitRead or InitWrite comes first; EndRead or CompleteWriting
 * gives the lock back.
 */
#include "Runtime/Serialize/Transfer/CacheWrap.h"

#include "Runtime/Utilities/Logging/Logging.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

// ---- CacheWrapReader ------------------------------------------------------------------------

void CacheWrapReader::InitRead(CacheReaderBase& cacher, size_t position, size_t size)
{
    // A block still held belongs to the previous cacher, so it is given back before m_Cacher
    // changes.
    if (m_Block != kNoBlock)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetCacheSize();
    m_Length = cacher.GetFileLength();
    m_WindowStart = position;
    m_WindowEnd = position + size;
    m_OutOfRange = false;
    m_ActiveImage = nullptr;
    m_Block = kNoBlock;
    // Last, because LockBlock cuts the valid bytes to the source length and window set above.
    LockBlockAt(position);
}

size_t CacheWrapReader::EndRead()
{
    // Taken before the unlock: without a block GetPosition gives the window's start.
    const size_t position = GetPosition();
    CheckBounds(position, 0);
    if (m_Block != kNoBlock)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = kNoBlock;
    // No pointer into the unlocked memory is kept; a further read goes to ReadSlow, which finds no
    // block and fills zeros.
    m_Begin = m_Cursor = m_End = NoBytes();
    m_Valid = 0;
    return position;
}

// Asking for the block already held only cuts m_Valid again, which can shrink it but never grow
// it, so the zero set by ReportCorruption survives. Placing the cursor is left to the caller.
void CacheWrapReader::LockBlock(size_t block)
{
    if (block != m_Block)
    {
        if (m_Block != kNoBlock)
            m_Cacher->UnlockCacheBlock(m_Block);
        uint8_t* begin;
        uint8_t* end;
        uint8_t* runEnd;
        m_Cacher->LockCacheBlockRun(block, &begin, &end, &runEnd);
        m_Block = block;
        m_BlockStart = block * m_BlockSize;
        m_Begin = begin != nullptr ? begin : NoBytes();
        // The bytes that follow the block in the same memory (a source in one piece, a file's
        // read-ahead buffer) are read on without locking their blocks; never past the source.
        m_Valid = begin != nullptr ? static_cast<size_t>(std::max(end, runEnd) - begin) : 0;
        m_Valid = std::min(m_Valid, m_Length > m_BlockStart ? m_Length - m_BlockStart : 0);
    }
    // Every block's valid end is cut to the window, so that the bounds-free fast path never
    // reads past this object's bytes.
    const size_t windowInBlock = m_WindowEnd > m_BlockStart ? m_WindowEnd - m_BlockStart : 0;
    m_Valid = std::min(m_Valid, windowInBlock);
    m_End = m_Begin + m_Valid;
}

void CacheWrapReader::LockBlockAt(size_t position)
{
    // Reads walk forward: the locked block or the next one, without a division.
    size_t block;
    // The subtractions are unsigned, so a position before the block wraps to a huge value and
    // fails both tests. With 1024-byte blocks and block 2 locked (start 2048), position 3100 gives
    // 1052, then 28: block 3.
    if (m_Block != kNoBlock && position - m_BlockStart < m_BlockSize)
        block = m_Block;
    else if (m_Block != kNoBlock && position - m_BlockStart - m_BlockSize < m_BlockSize)
        block = m_Block + 1;
    else
        block = position / m_BlockSize;
    LockBlock(block);
    m_Cursor = m_Begin + (position - m_BlockStart);
}

void CacheWrapReader::ReportCorruption(const char* reason)
{
    if (m_OutOfRange)
        return;
    char text[1024];
    std::snprintf(text, sizeof(text), "The file '%s' is corrupted! Remove it and launch mirel again!\n[%s]",
                  m_Cacher->GetPathName().c_str(), reason);
    LogMessage(text, 0, __FILE__, __LINE__, 0x11, 0, 0);
    m_OutOfRange = true;
    m_Valid = 0;    // every later read takes the slow path, which zero-fills
    m_End = m_Begin;
}

bool CacheWrapReader::CheckBounds(size_t position, size_t size)
{
    if (m_OutOfRange)
        return false;
    char reason[96];
    const size_t end = position + size;
    // The first test also catches a sum that wrapped. With a window from 100 to 200, 8 bytes at
    // 196 end at 204 and are refused, while size 0 at 200 passes.
    if (end < position || end > m_Length)
        std::snprintf(reason, sizeof(reason), "Position out of bounds! %zu > %zu", end, m_Length);
    else if (end > m_WindowEnd)
        std::snprintf(reason, sizeof(reason), "Position out of bounds! %zu > %zu", end, m_WindowEnd);
    else if (position < m_WindowStart)
        std::snprintf(reason, sizeof(reason), "Position out of bounds! %zu < %zu", position, m_WindowStart);
    else
        return true;
    ReportCorruption(reason);
    return false;
}

bool CacheWrapReader::ReadIntoNextBlock(void* destination, size_t size)
{
    // The locked block is whole (not cut by the window or the source's end), the cursor inside
    // it and the read inside the window: the rest lies at the start of the next block.
    const size_t offset = Offset();
    const size_t position = m_BlockStart + offset;
    const size_t end = position + size;
    if (m_OutOfRange || m_Block == kNoBlock || m_Valid != m_BlockSize || offset > m_Valid || size > m_BlockSize ||
        end > m_WindowEnd || end > m_Length || position < m_WindowStart)
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t inBlock = m_Valid - offset;
    // Copied before LockBlock releases this block's memory. At offset 1020 of a 1024-byte block, a
    // read of 12 takes 4 bytes here and 8 from the next block, leaving the cursor at 8.
    CopyBytes(out, m_Begin + offset, inBlock);
    LockBlock(m_Block + 1);
    const size_t rest = size - inBlock;
    // The next block came back without enough bytes: the missing part becomes zeros and the read
    // counts as done, so ReadSlow does not start it over.
    if (!HasBytes() || rest > m_Valid)
    {
        std::memset(out + inBlock, 0, rest);
        m_Cursor = m_Begin + rest;
        return true;
    }
    CopyBytes(out + inBlock, m_Begin, rest);
    m_Cursor = m_Begin + rest;
    return true;
}

// The range is checked before any copying here, so a refused read is all zeros. With 1024-byte
// blocks, 3000 bytes from position 1000 split into 24 up to the boundary, two whole blocks (2048)
// and a tail of 928.
void CacheWrapReader::ReadSlow(void* destination, size_t size)
{
    if (size == 0)
        return;
    if (ReadIntoNextBlock(destination, size))
        return;
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetPosition();
    if (m_Block == kNoBlock || !CheckBounds(position, size))
    {
        ZeroFill(destination, size);
        return;
    }

    // The rest of the current block first.
    if (position % m_BlockSize != 0)
    {
        const size_t inBlock = std::min(size, m_BlockSize - position % m_BlockSize);
        ReadAcrossBlocks(out, inBlock);
        out += inBlock;
        size -= inBlock;
        position += inBlock;
    }

    // Whole blocks straight from the source, bypassing the cache.
    const size_t limit = std::min(m_Length, position + size);
    const size_t wholeBlocks = limit > position ? (limit - position) / m_BlockSize : 0;
    if (wholeBlocks > 0)
    {
        const size_t bytes = wholeBlocks * m_BlockSize;
        m_Cacher->DirectRead(out, position, bytes);
        out += bytes;
        size -= bytes;
        position += bytes;
        // GetPosition adds the cursor's offset to m_BlockStart, so the new position must be
        // expressed from the block still locked.
        m_Cursor = m_Begin + (position - m_BlockStart);    // past the locked block: next read is slow
    }

    // Less than a block remains, so ReadAcrossBlocks has at most one boundary to cross.
    while (size > 0)
    {
        const size_t piece = std::min(size, m_BlockSize);
        ReadAcrossBlocks(out, piece);
        out += piece;
        size -= piece;
    }
}

void CacheWrapReader::ReadAcrossBlocks(void* destination, size_t size)
{
    const size_t position = GetPosition();
    if (m_Block == kNoBlock || !CheckBounds(position, size))
    {
        ZeroFill(destination, size);
        return;
    }
    LockBlockAt(position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t offset = Offset();
    const size_t inBlock = offset < m_Valid ? std::min(size, m_Valid - offset) : 0;
    if (inBlock > 0)
        std::memcpy(out, m_Begin + offset, inBlock);
    if (inBlock == size)
    {
        m_Cursor += size;
        return;
    }
    // Runs past the block: lock the next one and copy the remainder from its begin.
    LockBlockAt(position + size);
    // The lock left the cursor at the end of the whole read, so the remainder is the bytes just
    // before it.
    const size_t rest = size - inBlock;
    const size_t next = Offset();
    if (!HasBytes() || next < rest || next > m_Valid)
    {
        std::memset(out + inBlock, 0, rest);
        return;
    }
    std::memcpy(out + inBlock, m_Begin + next - rest, rest);
}

void CacheWrapReader::Skip(size_t size)
{
    if (m_OutOfRange)
        return;
    m_Cursor += size;
    // Standing exactly at the valid end needs no new lock yet; going past it is checked against
    // the window by SetPosition.
    if (Offset() > m_Valid)
        SetPosition(m_BlockStart + Offset());
}

void CacheWrapReader::SetPosition(size_t position)
{
    if (!CheckBounds(position, 0))
        return;
    LockBlockAt(position);
}

void CacheWrapReader::SetResourceImages(ResourceImage* resG, ResourceImage* res, ResourceImage* resS)
{
    m_Images[kResourceImageResG] = resG;
    m_Images[kResourceImageRes] = res;
    m_Images[kResourceImageResS] = resS;
}

const uint8_t* CacheWrapReader::GetResourceImageData(size_t offset, size_t size)
{
    // A missing image is logged but lets the read go on; a bad range below stops it through
    // ReportCorruption.
    if (m_ActiveImage == nullptr || m_ActiveImage->GetData() == nullptr)
    {
        ErrorString("Resource image for '" + m_Cacher->GetPathName() + "' couldn't be loaded!");
        return nullptr;
    }
    const size_t imageSize = m_ActiveImage->GetSize();
    // Subtracting avoids overflow: offset 90 in an image of 100 leaves 10 bytes, so a size of 20
    // is refused.
    if (offset > imageSize || imageSize - offset < size)
    {
        char reason[128];
        std::snprintf(reason, sizeof(reason), "Resource image range out of bounds! %zu + %zu > %zu", offset, size, imageSize);
        ReportCorruption(reason);
        return nullptr;
    }
    return m_ActiveImage->GetData() + offset;
}

void CacheWrapReader::GetStreamedResourceInfo(size_t offset, size_t size, StreamingInfo& info) const
{
    info.offset = offset;
    info.size = size;
    info.path = m_ActiveImage != nullptr ? m_ActiveImage->GetPath() : std::string();
}

// ---- CacheWrapWriter ------------------------------------------------------------------------

void CacheWrapWriter::LockBlock(size_t block)
{
    if (m_Block != kNoBlock)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Cacher->LockCacheBlock(block, &m_Begin, &m_End);
    m_Block = block;
    m_Cursor = m_Begin;
}

void CacheWrapWriter::InitWrite(CacheWriterBase& cacher)
{
    m_Cacher = &cacher;
    m_BlockSize = cacher.GetCacheSize();
    assert(m_BlockSize % 4 == 0 && "alignment is counted inside blocks: their size must be a multiple of 4");
    m_Block = kNoBlock;
    LockBlock(0);
}

void CacheWrapWriter::WriteLarge(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    if (size == 0)
        return;
    // Strictly less: a write that fills the block must go on to lock the next one, so that the
    // cursor stays before m_End.
    if (m_Cursor + size < m_End)
    {
        std::memcpy(m_Cursor, in, size);
        m_Cursor += size;
        return;
    }
    while (size > 0)
    {
        const size_t piece = std::min(size, m_BlockSize);
        WriteAcrossBlocks(in, piece);
        in += piece;
        size -= piece;
    }
}

void CacheWrapWriter::WriteAcrossBlocks(const uint8_t* source, size_t size)
{
    const size_t fits = std::min(size, static_cast<size_t>(m_End - m_Cursor));
    std::memcpy(m_Cursor, source, fits);
    // Computed before SetPosition changes m_Block and m_Begin. With 1024-byte blocks, 30 bytes at
    // offset 1000 put 24 here; target 1030 lies 6 into the next block, whose first 6 bytes take
    // the rest.
    const size_t target = GetPosition() + size;
    if (fits == size && m_Cursor + size < m_End)
    {
        m_Cursor += size;
        return;
    }
    SetPosition(target);
    const size_t rest = size - fits;
    if (rest > 0)
        std::memcpy(m_Begin, source + fits, rest);
}

void CacheWrapWriter::SetPosition(size_t position)
{
    const size_t block = position / m_BlockSize;
    if (block != m_Block)
        LockBlock(block);
    m_Cursor = m_Begin + (position - block * m_BlockSize);
}

bool CacheWrapWriter::CompleteWriting()
{
    // Read before m_Block is reset, since GetPosition multiplies by it. The cursor, not the
    // furthest byte written, decides the final length.
    const size_t size = GetPosition();
    if (m_Block != kNoBlock)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = kNoBlock;
    return m_Cacher->CompleteWriting(size);
}
