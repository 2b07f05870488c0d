/*
 * Turns the directory at the start of the decoded data into a list of named byte ranges, and
 * checksums those ranges block by block. A parse starts from an empty list and may be repeated as
 * more data arrives; it passes its entries through a virtual call, so a derived stream can filter
 * them or attach its block table. The list and the error text share one mutex, which has to be
 * re-entrant because the parser sets errors while holding it.
 */
#include "PlatformDependent/CommonWebPlugin/FileStream.h"

#include "PlatformDependent/CommonWebPlugin/Crc32.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cstring>
#include <mutex>

namespace
{
    const char kCantReadDirectory[] = "Invalid Mirel Web File (Can't read Directory).";

    // Bytes 00 01 90 00 give 0x19000, which is 102400. The casts come before the shifts so that a
    // high first byte is not shifted into the sign bit of an int.
    uint32_t ReadBigEndian32(const uint8_t* p)
    {
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }
}

FileStream::FileStream() = default;
FileStream::~FileStream() = default;

void FileStream::AddFile(const std::string& name, int32_t start, int32_t end)
{
    // The null table makes CheckCrc skip the entry, since there is no memory to read it from.
    AppendFile(name, start, end, nullptr);
}

// Takes no lock itself: ParseDirectory already holds the mutex when it gets here through AddFile.
void FileStream::AppendFile(const std::string& name, int32_t start, int32_t end, uint8_t* const* blocks)
{
    FileStreamEntry entry;
    entry.name = name;
    entry.start = start;
    entry.end = end;
    entry.blocks = blocks;
    m_Files.push_back(std::move(entry));
}

std::string FileStream::GetError() const
{
    std::lock_guard<Mutex> lock(m_Mutex);
    return m_Error;
}

bool FileStream::HasError() const
{
    std::lock_guard<Mutex> lock(m_Mutex);
    return !m_Error.empty();
}

void FileStream::SetError(const std::string& error)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    // A later error is usually a consequence of the first, so only the first is kept until
    // ClearError.
    if (m_Error.empty())
        m_Error = error;
}

void FileStream::ClearError()
{
    std::lock_guard<Mutex> lock(m_Mutex);
    m_Error.clear();
}

// A directory cut off by the end of the bytes returns false but leaves the entries read so far in
// the list; an entry outside the signed 32-bit range empties it. Callers must go by the return
// value, not by the list.
bool FileStream::ParseDirectory(const uint8_t* bytes, size_t available)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    m_Files.clear();
    if (bytes == nullptr || available < 4)
    {
        SetError(kCantReadDirectory);
        return false;
    }

    // The count is not used to reserve memory: one that is too large just runs out of bytes in the
    // loop.
    const uint32_t count = ReadBigEndian32(bytes);
    size_t position = 4;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The name runs up to its 0 byte; the two numbers follow it. All of it must lie inside
        // the bytes offered, which may simply not hold the whole directory yet.
        const void* terminator = std::memchr(bytes + position, 0, available - position);
        if (terminator == nullptr)
        {
            SetError(kCantReadDirectory);
            return false;
        }
        const size_t nameEnd = static_cast<const uint8_t*>(terminator) - bytes;
        // The terminator lies inside the bytes, so the subtraction cannot wrap. Eight bytes must
        // follow it for the offset and the size.
        if (available - nameEnd - 1 < 8)
        {
            SetError(kCantReadDirectory);
            return false;
        }
        const std::string name(reinterpret_cast<const char*>(bytes + position), nameEnd - position);
        // Held in 64 bits so that the sum below cannot wrap: 0xFFFFFFFF + 2 would be 1 in 32 bits
        // and pass the check.
        const uint64_t offset = ReadBigEndian32(bytes + nameEnd + 1);
        const uint64_t size = ReadBigEndian32(bytes + nameEnd + 5);
        position = nameEnd + 9;

        // Offsets are signed 32-bit in the files array; an entry that does not fit there can
        // never be valid, whatever arrives later.
        if (offset + size > 0x7FFFFFFFu)
        {
            // The directory may be parsed many times, so the message is logged once per stream.
            if (!m_ReportedBadEntry)
            {
                m_ReportedBadEntry = true;
                // The name is outside input: it stays out of the log.
                ErrorString(FormatString("Invalid Mirel Web File: directory entry %u lies outside the data (offset %llu, size %llu).",
                                         i, static_cast<unsigned long long>(offset), static_cast<unsigned long long>(size)));
            }
            SetError(kCantReadDirectory);
            m_Files.clear();
            return false;
        }
        AddFile(name, static_cast<int32_t>(offset), static_cast<int32_t>(offset + size));
    }
    return true;
}

void FileStream::CheckCrc()
{
    if (m_ExpectedCrc == 0)
        return;

    // One running state covers all the files, so their order in the directory affects the result.
    uint32_t state = CrcInit();
    {
        std::lock_guard<Mutex> lock(m_Mutex);
        for (const FileStreamEntry& entry : m_Files)
        {
            if (entry.blocks == nullptr || entry.start < 0 || entry.start >= entry.end)
                continue;
            int32_t offset = entry.start;
            while (offset < entry.end)
            {
                // A file can span blocks: for [102390, 102410) the first pass takes the last 10
                // bytes of block 0, the second the first 10 of block 1.
                const uint8_t* block = entry.blocks[offset / kFileStreamBlockSize];
                if (block == nullptr)
                    break;
                const int32_t position = offset % kFileStreamBlockSize;
                const int32_t room = kFileStreamBlockSize - position;
                const int32_t take = entry.end - offset < room ? entry.end - offset : room;
                state = CrcUpdate(state, block + position, static_cast<size_t>(take));
                offset += take;
            }
        }
    }
    const uint32_t crc = CrcFinish(state);
    if (crc != m_ExpectedCrc)
        SetError(FormatString("CRC Mismatch. Expected %x, got %x. Will not load AssetBundle", m_ExpectedCrc, crc));
}
