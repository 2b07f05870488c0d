#pragma once
// Plain file stream of a cached download ("MirelRaw"): the bytes go straight into the files of a
// temporary folder of the download cache, which the end of the stream moves into place as the
// item's folder (FileStreamDiskCacheWriter). The whole directory must be in the first piece.
#include "PlatformDependent/CommonWebPlugin/FileStreamDiskCacheWriter.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"

class UncompressedFileStreamDiskCache : public UncompressedFileStream
{
public:
    enum { kPieceSize = 0x40000 };   // 262144 bytes handed to the writer at a time

    UncompressedFileStreamDiskCache(const std::string& url, int cacheVersion);
    ~UncompressedFileStreamDiskCache() override;

    // Lists every entry, without memory blocks.
    void AddFile(const std::string& name, int32_t start, int32_t end) override;
    // Commits the item when no error is set.
    void Finish() override;
    // Input past the expected size is ignored.
    void Feed(const uint8_t* bytes, size_t length) override;
    FileStreamKind GetKind() const override { return kFileStreamUncompressedDiskCache; }

    const std::string& GetTemporaryFolder() const { return m_Writer.GetTemporaryFolder(); }

private:
    FileStreamDiskCacheWriter m_Writer;
    bool m_DirectoryParsed = false;
};
