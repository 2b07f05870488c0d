/*
 * Builds a streamed container in memory: files are packed behind a directory, the packed bytes are
 * compressed or left plain, and a big-endian header goes in front. WriteContainer works out where
 * each level ends in the plain payload, then hands both to WriteContainerAround, which encodes
 * first because the header records the encoded size. Offsets are computed apart from the bytes
 * they describe, so the size helpers have to follow the same arithmetic as the writing code.
 */
#include "tools/containerwriter/ContainerWriter.h"

#include <lzma.h>

namespace ContainerWriter
{
    namespace
    {
        // Rounds up to a multiple of alignment, which need not be a power of two: 10 with 4 gives
        // 12. 0 and 1 leave the offset alone, so 0 never reaches the division.
        uint32_t Align(uint32_t offset, uint32_t alignment)
        {
            return alignment <= 1 ? offset : (offset + alignment - 1) / alignment * alignment;
        }

        void AppendBigEndian32(Bytes& out, uint32_t value)
        {
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(uint8_t(value >> shift));
        }

        void AppendString(Bytes& out, const std::string& text)
        {
            out.insert(out.end(), text.begin(), text.end());
            out.push_back(0);
        }

        // The first file's offset depends on this, so it must match what WritePayload appends: one
        // file named "a" gives 4 + 1 + 1 + 8 = 14.
        size_t DirectorySize(const std::vector<File>& files)
        {
            size_t size = 4;
            for (const File& file : files)
                size += file.name.size() + 1 + 8;
            return size;
        }
    }

    Bytes WritePayload(const std::vector<File>& files, uint32_t alignment)
    {
        Bytes out;
        AppendBigEndian32(out, uint32_t(files.size()));
        uint32_t offset = uint32_t(DirectorySize(files));
        for (const File& file : files)
        {
            // This walk must place files exactly as the second loop pads them. With "a" of 3 bytes
            // and "b" of 5 at alignment 4, the directory takes 24 bytes, so a starts at 24, ends
            // at 27, and b starts at 28.
            offset = Align(offset, alignment);
            AppendString(out, file.name);
            AppendBigEndian32(out, offset);
            AppendBigEndian32(out, uint32_t(file.data.size()));
            offset += uint32_t(file.data.size());
        }
        for (const File& file : files)
        {
            out.resize(Align(uint32_t(out.size()), alignment), 0);
            out.insert(out.end(), file.data.begin(), file.data.end());
        }
        return out;
    }

    Bytes LzmaEncode(const Bytes& data, bool knownSize, uint32_t dictionarySize, uint32_t preset)
    {
        lzma_options_lzma options;
        if (lzma_lzma_preset(&options, preset))
            return {};
        options.dict_size = dictionarySize;

        Bytes out;
        // With lc 3, lp 0 and pb 2 this is (2 * 5 + 0) * 9 + 3 = 93.
        out.push_back(uint8_t((options.pb * 5 + options.lp) * 9 + options.lc));
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(options.dict_size >> (8 * i)));
        const uint64_t size = knownSize ? data.size() : UINT64_MAX;
        for (int i = 0; i < 8; ++i)
            out.push_back(uint8_t(size >> (8 * i)));

        lzma_filter filters[2] = { { LZMA_FILTER_LZMA1, &options }, { LZMA_VLI_UNKNOWN, nullptr } };
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
            return {};
        const size_t header = out.size();
        // One lzma_code call has to deliver the whole output, so the buffer allows half the input
        // again plus 4096 bytes for data that does not shrink. Running out of room ends without
        // LZMA_STREAM_END and gives an empty result.
        out.resize(header + data.size() + data.size() / 2 + 4096);
        stream.next_in = data.data();
        stream.avail_in = data.size();
        stream.next_out = out.data() + header;
        stream.avail_out = out.size() - header;
        const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
        out.resize(out.size() - stream.avail_out);
        lzma_end(&stream);
        if (result != LZMA_STREAM_END)
            return {};
        return out;
    }

    uint32_t HeaderSize(const Options& options, size_t levelCount)
    {
        // Both signatures take 9 bytes with their 0. With the default options and one level the
        // total is 39 + 8 + 4 + 4 = 55.
        size_t size = 9 + 4 + options.versionString1.size() + 1 + options.versionString2.size() + 1 + 4 + 4 + 4 + 4 + 8 * levelCount;
        if (options.streamVersion >= 2)
            size += 4;
        if (options.streamVersion >= 3)
            size += 4;
        return uint32_t(size + options.headerPadding);
    }

    Bytes WriteContainer(const std::vector<File>& files, const Options& options)
    {
        // Decoded end offset of each level: the end of its last file.
        std::vector<uint32_t> perLevel = options.filesPerLevel;
        if (perLevel.empty())
            perLevel.assign(files.size(), 1);
        std::vector<uint32_t> levelEnds;
        uint32_t end = uint32_t(DirectorySize(files));
        size_t fileIndex = 0;
        for (uint32_t count : perLevel)
        {
            // Counts past the last file add nothing, so such a level repeats the end before it;
            // files past the last count stay in the payload beyond the last level end.
            for (uint32_t i = 0; i < count && fileIndex < files.size(); ++i, ++fileIndex)
                end = Align(end, options.fileAlignment) + uint32_t(files[fileIndex].data.size());
            levelEnds.push_back(end);
        }

        return WriteContainerAround(WritePayload(files, options.fileAlignment), levelEnds, options);
    }

    Bytes WriteContainerAround(const Bytes& plain, const std::vector<uint32_t>& levelEnds, const Options& options)
    {
        const Bytes payload = options.compressed ? LzmaEncode(plain, true, options.dictionarySize, options.lzmaPreset) : plain;
        const uint32_t headerSize = HeaderSize(options, levelEnds.size());

        Bytes out;
        AppendString(out, options.compressed ? "MirelWeb" : "MirelRaw");
        AppendBigEndian32(out, options.streamVersion);
        AppendString(out, options.versionString1);
        AppendString(out, options.versionString2);
        AppendBigEndian32(out, uint32_t(payload.size()));   // byte size: kept by readers only
        AppendBigEndian32(out, headerSize);
        AppendBigEndian32(out, options.levelsNeeded);
        AppendBigEndian32(out, uint32_t(levelEnds.size()));
        for (size_t i = 0; i < levelEnds.size(); ++i)
        {
            // First value: how far into the payload the level reaches (kept by readers only).
            AppendBigEndian32(out, uint32_t(payload.size() * (i + 1) / levelEnds.size()));
            AppendBigEndian32(out, levelEnds[i]);
        }
        if (options.streamVersion >= 2)
            AppendBigEndian32(out, uint32_t(headerSize + payload.size()));
        if (options.streamVersion >= 3)
            AppendBigEndian32(out, 0);
        // Adds the headerPadding zero bytes. It relies on HeaderSize matching the fields above,
        // since a smaller value would cut them off.
        out.resize(headerSize, 0);
        out.insert(out.end(), payload.begin(), payload.end());
        return out;
    }
}
