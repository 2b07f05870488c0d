#pragma once
// File stream over an LZMA payload ("MirelWeb" containers): the payload starts with the 13-byte
// LZMA header (5 property bytes, 8-byte little-endian decoded size), followed by the compressed
// data. Feed decodes what arrives through one reused 256 KB output buffer and hands each decoded
// run to WriteDecoded, which the subclasses store.
#include "PlatformDependent/CommonWebPlugin/FileStream.h"

#include <atomic>

struct LzmaDecoderState;   // the decoder library's stream, kept out of this header

class CompressedFileStream : public FileStream
{
public:
    enum
    {
        kLzmaHeaderSize = 13,
        kOutputBufferSize = 0x40000,   // 262144 bytes
    };

    CompressedFileStream();
    ~CompressedFileStream() override;

    void Feed(const uint8_t* bytes, size_t length) override;
    uint32_t GetTotalSize() const override { return m_ExpectedSize.load(std::memory_order_relaxed); }
    // Acquire: the decoded bytes below the returned size are visible to the caller.
    uint32_t GetProcessedSize() const override { return m_DecodedSize.load(std::memory_order_acquire); }

    // Takes length bytes from the start of the output buffer; they belong at decoded offset
    // GetProcessedSize(). Sets the stream's error when they cannot be stored.
    virtual void WriteDecoded(size_t length) = 0;

protected:
    const uint8_t* GetOutputBuffer() const { return m_OutputBuffer; }
    // Frees the output buffer and the decoder (end of stream and destruction).
    void FreeDecoder();

private:
    bool InitializeDecoder(const uint8_t* header, size_t available);

    LzmaDecoderState* m_Decoder = nullptr;
    bool m_Initialized = false;
    bool m_DecoderFinished = false;   // the decoded size or the end marker was reached
    // Written on the worker thread, read without a lock by the main thread.
    std::atomic<uint32_t> m_ExpectedSize { 0 };   // low 32 bits of the header's decoded size
    std::atomic<uint32_t> m_DecodedSize { 0 };
    uint8_t* m_OutputBuffer = nullptr;
};
