/*
 * Passes decoded runs to m_Writer at their offsets, after the first run has reserved space for the
 * whole decoded size and had its directory parsed; Finish commits the result.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamDiskCache.h"

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, int cacheVersion)
    : m_Writer(*this, url, cacheVersion)
{
}

CompressedFileStreamDiskCache::~CompressedFileStreamDiskCache() = default;

void CompressedFileStreamDiskCache::WriteDecoded(size_t length)
{
    const uint32_t offset = GetProcessedSize();
    const uint32_t total = GetTotalSize();
    if (offset >= total)
        return;
    if (length > total - offset)
        length = total - offset;
    const uint8_t* bytes = GetOutputBuffer();
    // Feed raises the processed size only after this call returns, so the offset is 0 for the
    // first run.
    if (offset == 0)
    {
        if (!m_Writer.ReserveSpace(total))
            return;
        if (!ParseDirectory(bytes, length) || !m_Writer.CheckFileNames())
            return;
    }
    m_Writer.Write(offset, bytes, length);
}

void CompressedFileStreamDiskCache::Finish()
{
    m_Writer.Commit();
    FreeDecoder();
}
