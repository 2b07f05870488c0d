#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <lzma.h>

#include <cstring>
#include <new>

struct LzmaDecoderState
{
    lzma_stream stream = LZMA_STREAM_INIT;
};

namespace
{
    // The decoder's own allocations are engine allocations on the File label. A failed request
    // comes back as null, which the decoder reports as a memory error.
    void* DecoderAllocate(void*, size_t count, size_t size)
    {
        if (size != 0 && count > SIZE_MAX / size)
            return nullptr;
        return MallocAlignedWithLabel(count * size, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    }

    void DecoderFree(void*, void* p)
    {
        if (p != nullptr)
            MIREL_FREE(kMemFile, p);
    }

    const lzma_allocator kDecoderAllocator = { &DecoderAllocate, &DecoderFree, nullptr };

    const uint32_t kMinDictionarySize = 4096;
    // The largest dictionary a header may ask for once it is held to the decoded size: that of
    // the encoder's strongest preset. The decoder allocates the whole dictionary up front, so a
    // header must not be able to ask for gigabytes.
    const uint32_t kMaxDictionarySize = 64u << 20;
}

CompressedFileStream::CompressedFileStream() = default;

CompressedFileStream::~CompressedFileStream()
{
    FreeDecoder();
}

void CompressedFileStream::FreeDecoder()
{
    if (m_Decoder != nullptr)
    {
        lzma_end(&m_Decoder->stream);
        m_Decoder->~LzmaDecoderState();
        MIREL_FREE(kMemFile, m_Decoder);
        m_Decoder = nullptr;
    }
    if (m_OutputBuffer != nullptr)
    {
        MIREL_FREE(kMemFile, m_OutputBuffer);
        m_OutputBuffer = nullptr;
    }
}

bool CompressedFileStream::InitializeDecoder(const uint8_t* header, size_t available)
{
    if (available < kLzmaHeaderSize)
    {
        SetError(FormatString("Invalid Mirel Web File (LZMA header to short, got %d, needed %d).", static_cast<int>(available), static_cast<int>(kLzmaHeaderSize)));
        return false;
    }

    uint64_t declaredSize = 0;
    for (int i = 0; i < 8; ++i)
        declaredSize |= uint64_t(header[5 + i]) << (8 * i);
    const bool sizeKnown = declaredSize != UINT64_MAX;
    const uint32_t expectedSize = static_cast<uint32_t>(declaredSize);
    m_ExpectedSize.store(expectedSize, std::memory_order_relaxed);

    auto headerError = [&](int code) {
        SetError(FormatString("Invalid Mirel Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                              code, header[0], header[1], header[2], header[3], header[4]));
        return false;
    };

    lzma_filter filters[2] = {};
    filters[0].id = LZMA_FILTER_LZMA1;
    lzma_ret result = lzma_properties_decode(&filters[0], &kDecoderAllocator, header, 5);
    if (result != LZMA_OK)
        return headerError(result);

    // Raw LZMA1: the decode loop stops it at the decoded size, and an end marker ends it too.
    // The dictionary never needs to exceed the data it decodes, so a declared dictionary larger
    // than the decoded size is not allocated in full. What is left must stay below the cap;
    // a header that needs more (a huge dictionary with a huge or unknown decoded size) is
    // refused.
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    if (sizeKnown && options->dict_size > expectedSize)
        options->dict_size = expectedSize < kMinDictionarySize ? kMinDictionarySize : expectedSize;
    if (options->dict_size > kMaxDictionarySize)
    {
        DecoderFree(nullptr, options);
        return headerError(LZMA_MEMLIMIT_ERROR);
    }
    filters[1].id = LZMA_VLI_UNKNOWN;

    void* storage = MallocAlignedWithLabel(sizeof(LzmaDecoderState), 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (storage == nullptr)
    {
        DecoderFree(nullptr, options);
        return headerError(LZMA_MEM_ERROR);
    }
    m_Decoder = new (storage) LzmaDecoderState();
    m_Decoder->stream.allocator = &kDecoderAllocator;
    result = lzma_raw_decoder(&m_Decoder->stream, filters);
    DecoderFree(nullptr, options);
    if (result != LZMA_OK)
    {
        FreeDecoder();
        return headerError(result);
    }

    m_OutputBuffer = static_cast<uint8_t*>(MallocAlignedWithLabel(kOutputBufferSize, 16, kMemFile, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (m_OutputBuffer == nullptr)
    {
        FreeDecoder();
        return headerError(LZMA_MEM_ERROR);
    }
    m_DecodedSize.store(0, std::memory_order_relaxed);
    m_Initialized = true;
    return true;
}

void CompressedFileStream::Feed(const uint8_t* bytes, size_t length)
{
    if (HasError())
        return;

    if (!m_Initialized)
    {
        if (!InitializeDecoder(bytes, length))
            return;
        bytes += kLzmaHeaderSize;
        length -= kLzmaHeaderSize;
    }
    // After the end of the LZMA data (or once the decoder is gone) further bytes carry nothing.
    if (m_Decoder == nullptr || m_DecoderFinished)
        return;

    const uint32_t expected = m_ExpectedSize.load(std::memory_order_relaxed);
    while (length != 0)
    {
        const uint32_t decoded = m_DecodedSize.load(std::memory_order_relaxed);
        const uint32_t remaining = expected - decoded;
        const size_t capacity = remaining < uint32_t(kOutputBufferSize) ? remaining : uint32_t(kOutputBufferSize);
        lzma_stream& stream = m_Decoder->stream;
        stream.next_in = bytes;
        stream.avail_in = length;
        stream.next_out = m_OutputBuffer;
        stream.avail_out = capacity;
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        const size_t consumed = length - stream.avail_in;
        const size_t produced = capacity - stream.avail_out;
        if (result != LZMA_OK && result != LZMA_STREAM_END)
        {
            SetError("Invalid Mirel Web File (Decompression Failure).");
            return;
        }
        if (produced != 0)
        {
            WriteDecoded(produced);
            if (HasError())
                return;
            // Release: the bytes just stored are visible to whoever reads the new size.
            m_DecodedSize.store(decoded + static_cast<uint32_t>(produced), std::memory_order_release);
        }
        bytes += consumed;
        length -= consumed;
        if (result == LZMA_STREAM_END || decoded + produced == expected)
        {
            m_DecoderFinished = true;
            return;
        }
        // No progress either way: the decoder cannot go on with what it has.
        if (consumed == 0 && produced == 0)
            return;
    }
}
