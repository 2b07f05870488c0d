#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"

#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <mutex>

UncompressedFileStream::UncompressedFileStream() = default;
UncompressedFileStream::~UncompressedFileStream() = default;

void UncompressedFileStream::AddFile(const std::string& name, int32_t start, int32_t end)
{
    if (static_cast<int64_t>(end) > static_cast<int64_t>(m_ListedLimit))
        return;
    // The table exists once any byte is stored; before that the worker may still be making it.
    AppendFile(name, start, end, m_ListedLimit != 0 ? m_Blocks.GetBlocks() : nullptr);
}

void UncompressedFileStream::Feed(const uint8_t* bytes, size_t length)
{
    if (HasError())
        return;
    const uint32_t expected = m_ExpectedSize.load(std::memory_order_relaxed);
    if (!m_Blocks.IsAllocated() && !m_Blocks.Allocate(expected))
    {
        SetError(FormatString("Could not allocate decompress buffer blocks array (size %d)", static_cast<int>(expected)));
        return;
    }

    const uint64_t previous = m_ReceivedSize.load(std::memory_order_relaxed);
    const uint64_t received = previous + length;
    // The count saturates rather than wrapping, so it can never fall back below the expected size.
    const uint32_t count = received > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(received);
    m_ReceivedSize.store(count, std::memory_order_relaxed);
    if (received > expected)
    {
        ErrorString(FormatString("Processing more than expected, %d < %d", static_cast<int>(count), static_cast<int>(expected)));
        return;
    }
    if (m_Blocks.Write(previous, bytes, length))
        m_StoredSize.store(count, std::memory_order_release);
    else
        SetError(FormatString("Could not allocate small decompress buffer block (size %d)", static_cast<int>(kFileStreamBlockSize)));
}

bool UncompressedFileStream::ParseDirectoryFromFirstBlock()
{
    std::lock_guard<Mutex> lock(GetMutex());
    // Look at the table only after some bytes are known to be stored.
    const uint32_t stored = m_StoredSize.load(std::memory_order_acquire);
    m_ListedLimit = stored;
    const uint8_t* first = stored != 0 ? m_Blocks.GetBlocks()[0] : nullptr;
    const size_t available = first == nullptr ? 0 : (stored < uint32_t(kFileStreamBlockSize) ? stored : uint32_t(kFileStreamBlockSize));
    return ParseDirectory(first, available);
}

void UncompressedFileStream::Finish()
{
    ParseDirectoryFromFirstBlock();
    CheckCrc();
}
