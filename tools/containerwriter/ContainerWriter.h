#pragma once
// Writes streamed containers for tests, benchmarks and fuzz seeds: the big-endian header
// ("MirelWeb" or "MirelRaw", versions, level table, complete size) followed by the payload, which
// is a directory of named files and their bytes, LZMA-compressed (liblzma's raw LZMA1 encoder
// behind the 13-byte LZMA header) or plain.
#include <cstdint>
#include <string>
#include <vector>

namespace ContainerWriter
{
    typedef std::vector<uint8_t> Bytes;

    struct File
    {
        std::string name;
        Bytes data;
    };

    // Directory (UInt32 count, then per file its name, a 0 byte, UInt32 offset and UInt32 size,
    // all big-endian) followed by the files' bytes in order, each file starting at a multiple of
    // alignment (zero bytes between them). Serialized files need 4: their reader aligns from the
    // start of the memory block.
    Bytes WritePayload(const std::vector<File>& files, uint32_t alignment = 1);

    // 5 LZMA property bytes, the 8-byte little-endian decoded size (all ones with knownSize
    // false, as LZMA-alone encoders write it) and raw LZMA1 data with an end marker. preset is
    // liblzma's level (0 to 9). Empty when the encoder fails.
    Bytes LzmaEncode(const Bytes& data, bool knownSize = true, uint32_t dictionarySize = 1u << 16, uint32_t preset = 1);

    struct Options
    {
        bool compressed = true;            // "MirelWeb" (LZMA) or "MirelRaw"
        uint32_t streamVersion = 3;        // 1: no complete size; 3: one reserved word after it
        std::string versionString1 = "2";
        std::string versionString2 = "3.5.7f6";
        // Files per level: level i's data ends with the last byte of these files. Empty: one
        // level per file.
        std::vector<uint32_t> filesPerLevel;
        uint32_t levelsNeeded = 1;
        uint32_t headerPadding = 0;        // bytes between the header's fields and the payload
        uint32_t lzmaPreset = 1;
        uint32_t dictionarySize = 1u << 16;
        uint32_t fileAlignment = 1;        // see WritePayload
    };

    // The whole container.
    Bytes WriteContainer(const std::vector<File>& files, const Options& options);
    // A container around a plain payload given as bytes (compressed when the options say so),
    // with the given decoded end offset of each level; for payloads no directory describes.
    Bytes WriteContainerAround(const Bytes& plainPayload, const std::vector<uint32_t>& levelEnds, const Options& options);

    // Size of the header WriteContainer writes for these options and this many levels.
    uint32_t HeaderSize(const Options& options, size_t levelCount);
}
