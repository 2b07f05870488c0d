#pragma once
// LZMA file stream of a cached download: the decoded bytes go straight into the files of a
// temporary folder of the download cache, which the end of the stream moves into place as the
// item's folder (FileStreamDiskCacheWriter). The whole directory must be in the first decoded
// chunk (the first 256 KB of output).
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamDiskCacheWriter.h"

class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& url, int cacheVersion);
    ~CompressedFileStreamDiskCache() override;

    // Commits the item when no error is set, then releases the decoder.
    void Finish() override;
    FileStreamKind GetKind() const override { return kFileStreamCompressedDiskCache; }
    void WriteDecoded(size_t length) override;

    const std::string& GetTemporaryFolder() const { return m_Writer.GetTemporaryFolder(); }

private:
    FileStreamDiskCacheWriter m_Writer;
};
