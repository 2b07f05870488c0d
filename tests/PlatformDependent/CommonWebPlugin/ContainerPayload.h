#pragma once
// Test helpers for container payloads: a directory followed by the files' bytes and its LZMA
// encoding (both from the container writer), feeding in chunks and reading listed files back
// out of the memory blocks.
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "tools/containerwriter/ContainerWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// Bytes held by the file label's allocator: what the streams' memory blocks take.
inline size_t FileLabelBytes() { return GetMemoryManager().GetAllocator(kMemFile)->GetAllocatedMemorySize(); }

// A named file of a payload, as the container writer takes it.
typedef ContainerWriter::File PayloadFile;

inline void AppendBigEndian32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// Directory (count, then name, offset, size per file) followed by the files' bytes in order.
inline Bytes BuildPayload(const std::vector<PayloadFile>& files) { return ContainerWriter::WritePayload(files); }

// Half random, half repetitive bytes, so that compressed data is neither trivial nor incompressible.
inline Bytes MakeData(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = (i / 512) % 2 == 0 ? uint8_t(random()) : uint8_t(i * 7);
    return out;
}

// Three files whose bytes straddle the 102400-byte block boundaries.
inline std::vector<PayloadFile> MakeSampleFiles()
{
    return {
        { "mainData", MakeData(70000, 1) },
        { "sharedassets0.assets", MakeData(140000, 2) },
        { "level0", MakeData(33, 3) },
    };
}

// LZMA header (5 property bytes, 8-byte little-endian size) and raw LZMA1 data with an end
// marker. knownSize false writes the "unknown size" header that LZMA-alone encoders write.
inline Bytes LzmaCompress(const Bytes& data, bool knownSize = true)
{
    Bytes out = ContainerWriter::LzmaEncode(data, knownSize);
    EXPECT_FALSE(out.empty()) << "the LZMA encoder failed";
    return out;
}

// Feeds data in pieces of the given sizes, repeating the pattern; the first piece is at least
// firstMinimum bytes (an LZMA header must arrive in one piece).
template<class Stream>
void FeedInChunks(Stream& stream, const Bytes& data, const std::vector<size_t>& pattern, size_t firstMinimum = 0)
{
    size_t position = 0;
    for (size_t i = 0; position < data.size(); ++i)
    {
        size_t piece = pattern[i % pattern.size()];
        if (i == 0 && piece < firstMinimum)
            piece = firstMinimum;
        if (piece > data.size() - position)
            piece = data.size() - position;
        stream.Feed(data.data() + position, piece);
        position += piece;
    }
}

// The bytes of a listed file, read through its block table.
inline Bytes ReadEntry(const FileStreamEntry& entry)
{
    Bytes out;
    for (int32_t offset = entry.start; offset < entry.end; ++offset)
        out.push_back(entry.blocks[offset / kFileStreamBlockSize][offset % kFileStreamBlockSize]);
    return out;
}

// Every file listed, in order, with its exact bytes.
inline void ExpectFilesListed(const FileStream& stream, const std::vector<PayloadFile>& files)
{
    const std::vector<FileStreamEntry>& listed = stream.GetFiles();
    ASSERT_EQ(listed.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(files[i].name);
        EXPECT_EQ(listed[i].name, files[i].name);
        ASSERT_NE(listed[i].blocks, nullptr);
        EXPECT_EQ(listed[i].end - listed[i].start, int32_t(files[i].data.size()));
        EXPECT_TRUE(ReadEntry(listed[i]) == files[i].data) << "bytes of " << files[i].name << " differ";
    }
}

// CRC-32 of every file's bytes in directory order, the value the stream's check computes.
uint32_t FilesCrc(const std::vector<PayloadFile>& files);
