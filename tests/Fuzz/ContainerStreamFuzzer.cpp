// Fuzz target: the payload side of streamed containers. The first input byte picks the stream
// and the second how the payload is cut into pieces; the rest is the payload:
//   0: directory parsing alone, over the payload as available bytes;
//   1: "MirelRaw" (UncompressedFileStream), expected size = payload size, adjusted by the
//      second byte's top bits so that short and long payloads occur;
//   2: "MirelWeb" (CompressedFileStreamMemory), the payload starting with its LZMA header.
// The payload is fed in pieces; between pieces the directory is parsed as the web stream does
// while data is still arriving (a failure then leaves no error), and the stream is finished at
// the end. Every file a stream lists is read back through its block table; for plain payloads
// its bytes must be the payload's.
#include "tests/Fuzz/FuzzSupport.h"

#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamMemory.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamMemory.h"
#include "Runtime/Threads/Mutex.h"

#include <algorithm>
#include <mutex>

namespace
{
    // A stream with nothing behind it, for the directory parser alone: every entry is listed.
    class DirectoryOnlyStream : public FileStream
    {
    public:
        void Finish() override {}
        void Feed(const uint8_t*, size_t) override {}
        FileStreamKind GetKind() const override { return kFileStreamUncompressedMemory; }
        uint32_t GetTotalSize() const override { return 0; }
        uint32_t GetProcessedSize() const override { return 0; }
    };

    // Piece sizes: a pattern of four sizes picked by the selector.
    size_t PieceSize(uint8_t selector, size_t index)
    {
        static const size_t kSizes[] = { 1, 7, 13, 64, 511, 4096, 102400, 1 << 20 };
        return kSizes[(selector >> (index % 4 * 2 % 6)) & 7];
    }

    // Parses the directory while data is arriving: a failure clears the error again when there
    // was none before, since the directory may not be complete yet.
    template<class Stream>
    void ParseWhileArriving(Stream& stream)
    {
        std::lock_guard<Mutex> lock(stream.GetMutex());
        const bool hadError = stream.HasError();
        if (!stream.ParseDirectoryFromFirstBlock() && !hadError)
            stream.ClearError();
    }

    // Reads every listed file through the block table; with a plain payload the bytes must match.
    void ReadListedFiles(const FileStream& stream, uint32_t storedSize, const uint8_t* plain, size_t plainSize)
    {
        for (const FileStreamEntry& entry : stream.GetFiles())
        {
            MIREL_FUZZ_CHECK(entry.start >= 0 && entry.start <= entry.end, "file \"%s\" has start %d and end %d",
                             entry.name.c_str(), entry.start, entry.end);
            MIREL_FUZZ_CHECK(uint32_t(entry.end) <= storedSize, "file \"%s\" ends at %d, past the %u stored bytes",
                             entry.name.c_str(), entry.end, storedSize);
            MIREL_FUZZ_CHECK(entry.blocks != nullptr, "file \"%s\" has no blocks", entry.name.c_str());
            uint32_t sum = 0;
            for (int32_t offset = entry.start; offset < entry.end; ++offset)
            {
                const uint8_t byte = entry.blocks[offset / kFileStreamBlockSize][offset % kFileStreamBlockSize];
                sum += byte;
                if (plain != nullptr && size_t(offset) < plainSize)
                    MIREL_FUZZ_CHECK(byte == plain[offset], "file \"%s\" byte %d differs from the payload", entry.name.c_str(), offset);
            }
            (void)sum;
        }
    }

    template<class Stream>
    void FeedInPieces(Stream& stream, const uint8_t* payload, size_t size, uint8_t selector)
    {
        size_t position = 0;
        for (size_t i = 0; position < size; ++i)
        {
            const size_t piece = std::min(PieceSize(selector, i), size - position);
            stream.Feed(payload + position, piece);
            position += piece;
            if (i % 3 == 2)
                ParseWhileArriving(stream);
        }
        stream.Finish();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t mode = data[0] % 3;
    const uint8_t selector = data[1];
    const uint8_t* payload = data + 2;
    const size_t payloadSize = size - 2;

    if (mode == 0)
    {
        DirectoryOnlyStream stream;
        stream.ParseDirectory(payload, payloadSize);
        for (const FileStreamEntry& entry : stream.GetFiles())
            MIREL_FUZZ_CHECK(entry.start >= 0 && entry.start <= entry.end, "directory entry \"%s\" has start %d and end %d",
                             entry.name.c_str(), entry.start, entry.end);
    }
    else if (mode == 1)
    {
        // The top two bits: exact size, 100 bytes short, 100 bytes over, or one block over.
        static const int64_t kAdjust[] = { 0, -100, 100, 102400 };
        const int64_t expected = std::max<int64_t>(0, int64_t(payloadSize) + kAdjust[selector >> 6]);
        UncompressedFileStream stream;
        stream.SetExpectedSize(uint32_t(expected));
        FeedInPieces(stream, payload, payloadSize, selector);
        const uint32_t stored = uint32_t(std::min<int64_t>(expected, int64_t(payloadSize)));
        ReadListedFiles(stream, stored, payload, payloadSize);
    }
    else
    {
        CompressedFileStreamMemory stream;
        FeedInPieces(stream, payload, payloadSize, selector);
        ReadListedFiles(stream, stream.GetProcessedSize(), nullptr, 0);
    }
    return 0;
}
