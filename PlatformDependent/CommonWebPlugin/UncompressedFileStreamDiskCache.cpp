/*
 * Writes a plain payload to the download cache as it arrives. Feed counts the input, clips it to
 * the expected size and hands it on in pieces; the first piece must yield the directory, valid
 * names and reserved space before a byte is written. Finish then commits the item.
 */
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& url, int cacheVersion)
    : m_Writer(*this, url, cacheVersion)
{
}

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache() = default;

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, int32_t start, int32_t end)
{
    FileStream::AddFile(name, start, end);
}

void UncompressedFileStreamDiskCache::Feed(const uint8_t* bytes, size_t length)
{
    if (HasError())
        return;
    const uint32_t expected = m_ExpectedSize.load(std::memory_order_relaxed);
    const uint32_t received = m_ReceivedSize.load(std::memory_order_relaxed);
    // Bytes past the expected size are not written, but counted, so that the container's length
    // check sees the difference. The count saturates rather than wrapping.
    const uint64_t total = uint64_t(received) + length;
    m_ReceivedSize.store(total > UINT32_MAX ? UINT32_MAX : uint32_t(total), std::memory_order_release);
    uint32_t offset = received;
    // With 300000 expected and 262144 received, a 131072-byte input has 37856 bytes written while
    // the count rises to 393216.
    size_t writable = offset >= expected ? 0 : (length < size_t(expected - offset) ? length : size_t(expected - offset));
    while (writable != 0 && !HasError())
    {
        const size_t piece = writable < size_t(kPieceSize) ? writable : size_t(kPieceSize);
        if (!m_DirectoryParsed)
        {
            if (!ParseDirectory(bytes, piece) || !m_Writer.CheckFileNames() || !m_Writer.ReserveSpace(expected))
                return;
            m_DirectoryParsed = true;
        }
        // The offset is relative to the payload start, so it advances together with the pointer.
        m_Writer.Write(offset, bytes, piece);
        offset += uint32_t(piece);
        bytes += piece;
        writable -= piece;
    }
}

void UncompressedFileStreamDiskCache::Finish()
{
    m_Writer.Commit();
}
