/*
 * Handles the parts of a binary read that need no template: vetting element counts, and taking
 * arrays or raw bytes from a resource image instead of the stream. While the reader has an active
 * image, the stream holds only a (count, offset) pair; reading that pair uses the image up, so the
 * next field comes from the stream again. Raw bytes take two calls, size first and then body,
 * joined by m_TypelessImageData and m_TypelessImageSize.
 */
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int32_t BinaryReadTransfer::CheckElementCount(int32_t count, size_t minimumElementSize)
{
    if (m_Reader.IsOutOfRange())
        return -1;
    // Division, not multiplication: count * minimumElementSize could overflow.
    const size_t left = m_Reader.GetBytesLeftInWindow();
    // With 18 bytes left and elements of at least 4, 18 / 4 = 4: a count of 4 passes and 5 is
    // refused.
    if (count >= 0 && (minimumElementSize == 0 || static_cast<size_t>(count) <= left / minimumElementSize))
        return count;

    char reason[160];
    std::snprintf(reason, sizeof(reason), "Array size out of bounds! %d elements of at least %zu bytes > %zu bytes left",
                  count, minimumElementSize, left);
    m_Reader.ReportCorruption(reason);
    return -1;
}

const uint8_t* BinaryReadTransfer::ReadResourceImageRange(size_t elementSize, size_t& byteCount)
{
    uint32_t countAndOffset[2];
    m_Reader.Read(countAndOffset, sizeof(countAndOffset));
    byteCount = 0;
    const uint8_t* data = nullptr;
    if (!m_Reader.IsOutOfRange())
    {
        size_t bytes;
        if (__builtin_mul_overflow(static_cast<size_t>(countAndOffset[0]), elementSize, &bytes))
            bytes = ~size_t(0);     // refused by the image's range check
        data = m_Reader.GetResourceImageData(countAndOffset[1], bytes);
        if (data != nullptr)
            byteCount = bytes;
    }
    // Cleared on failure too, or the next array would be taken for another image pair.
    m_Reader.SetActiveResourceImage(nullptr);
    return data;
}

void BinaryReadTransfer::TransferTypelessData(const char* name, int32_t& size, uint32_t metaFlags)
{
    // Reset first: a body call given size 0 returns before it clears the pointer, and a leftover
    // one would divert a later body read from the stream.
    m_TypelessImageData = nullptr;
    if (m_Reader.GetActiveResourceImage() != nullptr)
    {
        size_t byteCount = 0;
        m_TypelessImageData = ReadResourceImageRange(1, byteCount);
        // An image range larger than a count can say is refused like any other bad range.
        size = byteCount <= 0x7fffffff ? static_cast<int32_t>(byteCount) : 0;
        if (size == 0)
            m_TypelessImageData = nullptr;
        m_TypelessImageSize = static_cast<size_t>(size);
        return;
    }
    ReadElementCount(size, 1);
}

void BinaryReadTransfer::TransferTypelessDataBody(int32_t size, void* buffer)
{
    if (size <= 0)
        return;
    if (m_TypelessImageData != nullptr)
    {
        // The bytes live in the resource image: nothing of them is in the stream.
        if (buffer != nullptr)
            std::memcpy(buffer, m_TypelessImageData, std::min(static_cast<size_t>(size), m_TypelessImageSize));
        m_TypelessImageData = nullptr;
        return;
    }
    if (buffer != nullptr)
        m_Reader.Read(buffer, static_cast<size_t>(size));
    else
        m_Reader.Skip(static_cast<size_t>(size));
    m_Reader.Align();
}

bool BinaryReadTransfer::TransferStreamedResourceInfo(StreamingInfo& info)
{
    if (m_Reader.GetActiveResourceImage() == nullptr)
        return false;
    uint32_t countAndOffset[2];
    m_Reader.Read(countAndOffset, sizeof(countAndOffset));
    m_Reader.GetStreamedResourceInfo(countAndOffset[1], countAndOffset[0], info);
    // Only now, because GetStreamedResourceInfo takes the path from the active image.
    m_Reader.SetActiveResourceImage(nullptr);
    return true;
}
