/*
 * Packs named byte strings into one string: a count byte, an index of names and sizes, then all
 * contents joined in entry order. Names and contents are XORed with a repeating key, while the
 * count and sizes stay plain.
 */
#include "tools/databuilder/ResourcePackWriter.h"

#include "Runtime/Utilities/Logging/Logging.h"

namespace DataBuilder
{
    static_assert(sizeof(kPackKey) == kPackKeyLength, "the pack key is 13 bytes");

    // Applying it twice with the same position restores the bytes. Position 12 uses the last key
    // byte, then wraps to the first.
    void ScramblePackRun(uint8_t* bytes, size_t count, size_t position)
    {
        for (size_t i = 0; i < count; ++i)
            bytes[i] ^= static_cast<uint8_t>(kPackKey[(position + i) % kPackKeyLength]);
    }

    bool WriteResourcePack(const std::vector<PackEntry>& entries, std::string& pack)
    {
        if (entries.size() > kPackMaxEntries)
        {
            ErrorString("A resource pack holds at most 255 entries, not " + std::to_string(entries.size()));
            return false;
        }
        std::string index(1, static_cast<char>(entries.size()));
        std::string block;
        for (const PackEntry& entry : entries)
        {
            if (entry.name.size() > kPackMaxNameLength || entry.bytes.size() > kPackMaxEntrySize)
            {
                ErrorString("The resource pack entry \"" + entry.name + "\" does not fit: names take at most 127 bytes, entries 65535");
                return false;
            }
            index.push_back(static_cast<char>(entry.name.size()));
            std::string name = entry.name;
            // The key restarts for each name, but runs on across entries in the content block.
            ScramblePackRun(reinterpret_cast<uint8_t*>(name.data()), name.size());
            index += name;
            // High byte first: a size of 300 is stored as 1, 44.
            index.push_back(static_cast<char>(entry.bytes.size() >> 8));
            index.push_back(static_cast<char>(entry.bytes.size() & 0xFF));
            block += entry.bytes;
        }
        ScramblePackRun(reinterpret_cast<uint8_t*>(block.data()), block.size());
        pack = index + block;
        return true;
    }
}
