#pragma once
// Test helpers for container payloads: a directory followed by the files' bytes, LZMA encoding
// through liblzma's own encoder, feeding in chunks and reading listed files back out of the
// memory blocks.
#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <lzma.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// Bytes held by the file label's allocator: what the streams' memory blocks take.
inline size_t FileLabelBytes() { return GetMemoryManager().GetAllocator(kMemFile)->GetAllocatedMemorySize(); }

struct PayloadFile
{
    std::string name;
    Bytes data;
};

inline void AppendBigEndian32(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// Directory (count, then name, offset, size per file) followed by the files' bytes in order.
inline Bytes BuildPayload(const std::vector<PayloadFile>& files)
{
    size_t directorySize = 4;
    for (const PayloadFile& file : files)
        directorySize += file.name.size() + 1 + 8;
    Bytes out;
    AppendBigEndian32(out, uint32_t(files.size()));
    uint32_t offset = uint32_t(directorySize);
    for (const PayloadFile& file : files)
    {
        out.insert(out.end(), file.name.begin(), file.name.end());
        out.push_back(0);
        AppendBigEndian32(out, offset);
        AppendBigEndian32(out, uint32_t(file.data.size()));
        offset += uint32_t(file.data.size());
    }
    for (const PayloadFile& file : files)
        out.insert(out.end(), file.data.begin(), file.data.end());
    return out;
}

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
    lzma_options_lzma options;
    EXPECT_FALSE(lzma_lzma_preset(&options, 1));
    options.dict_size = 1 << 16;

    Bytes out;
    out.push_back(uint8_t((options.pb * 5 + options.lp) * 9 + options.lc));
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(options.dict_size >> (8 * i)));
    const uint64_t size = knownSize ? data.size() : UINT64_MAX;
    for (int i = 0; i < 8; ++i)
        out.push_back(uint8_t(size >> (8 * i)));

    lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_raw_encoder(&stream, filters), LZMA_OK);
    const size_t header = out.size();
    out.resize(header + data.size() + data.size() / 2 + 4096);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = out.data() + header;
    stream.avail_out = out.size() - header;
    EXPECT_EQ(lzma_code(&stream, LZMA_FINISH), LZMA_STREAM_END);
    out.resize(out.size() - stream.avail_out);
    lzma_end(&stream);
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
