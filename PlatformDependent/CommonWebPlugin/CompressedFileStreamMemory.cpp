/*
 * Keeps decoded LZMA output in a block table and lists the files whose bytes are already there.
 * The worker fills the table while another thread may parse the directory, so a parse first fixes
 * a limit from the processed size and drops entries that end beyond it. The end of the stream
 * parses once more, then checks the CRC over the files that parse listed.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"

#include "Runtime/Utilities/StringFunctions.h"

#include <mutex>

CompressedFileStreamMemory::CompressedFileStreamMemory() = default;
CompressedFileStreamMemory::~CompressedFileStreamMemory() = default;

void CompressedFileStreamMemory::AddFile(const std::string& name, int32_t start, int32_t end)
{
    // With 250000 bytes decoded, a file ending at 250000 is listed and one ending at 250001 waits
    // for a later parse.
    if (static_cast<int64_t>(end) > static_cast<int64_t>(m_ListedLimit))
        return;
    // The table exists once any byte is decoded; before that the worker may still be making it.
    AppendFile(name, start, end, m_ListedLimit != 0 ? m_Blocks.GetBlocks() : nullptr);
}

void CompressedFileStreamMemory::WriteDecoded(size_t length)
{
    if (!m_Blocks.IsAllocated() && !m_Blocks.Allocate(GetTotalSize()))
    {
        SetError(FormatString("Could not allocate decompress buffer blocks array (size %d)", static_cast<int>(GetTotalSize())));
        return;
    }
    // The processed size is the write offset, so it must not yet count these bytes.
    if (!m_Blocks.Write(GetProcessedSize(), GetOutputBuffer(), length))
        SetError(FormatString("Could not allocate small decompress buffer block (size %d)", static_cast<int>(kFileStreamBlockSize)));
}

bool CompressedFileStreamMemory::ParseDirectoryFromFirstBlock()
{
    std::lock_guard<Mutex> lock(GetMutex());
    const uint32_t processed = GetProcessedSize();
    m_ListedLimit = processed;
    // Look at the table only after some bytes are known to be decoded (see GetProcessedSize).
    const uint8_t* first = processed != 0 ? m_Blocks.GetBlocks()[0] : nullptr;
    // Offers the parser one block at most: 5000 decoded bytes give 5000, 250000 give 102400.
    const size_t available = first == nullptr ? 0 : (processed < uint32_t(kFileStreamBlockSize) ? processed : uint32_t(kFileStreamBlockSize));
    return ParseDirectory(first, available);
}

void CompressedFileStreamMemory::Finish()
{
    ParseDirectoryFromFirstBlock();
    CheckCrc();
    FreeDecoder();
}
