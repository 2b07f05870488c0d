#pragma once
// LZMA file stream that keeps the decoded data in memory blocks (FileStreamBlockTable), where the
// persistent manager later reads the listed files.
#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamBlockTable.h"

class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    CompressedFileStreamMemory();
    ~CompressedFileStreamMemory() override;

    // Lists the file only when all of its bytes were decoded when the parse began, so that one
    // parse lists a consistent prefix of the files while the worker goes on decoding.
    void AddFile(const std::string& name, int32_t start, int32_t end) override;
    // Parses the directory over the first block, checks the CRC, frees the decoder.
    void Finish() override;
    FileStreamKind GetKind() const override { return kFileStreamCompressedMemory; }
    void WriteDecoded(size_t length) override;

    // Parses the directory from the decoded bytes of the first block.
    bool ParseDirectoryFromFirstBlock();

    const FileStreamBlockTable& GetBlockTable() const { return m_Blocks; }

private:
    FileStreamBlockTable m_Blocks;
    // The decoded size the current directory parse lists against (under the stream's mutex).
    uint32_t m_ListedLimit = 0;
};
