#pragma once
// The game's resource packs (read by Game/Screens/Common/AssetCache.cs): one entry count byte,
// per entry a name-length byte, the scrambled name and a big-endian 16-bit size, then the
// entries' bytes back to back as one scrambled block. Scrambling XORs byte i of a run with
// kPackKey[i % 13]; each name is a run of its own, the data block one run, so an entry's key
// position is its offset in the whole block. Key and image suffix are the game's own
// (GamePackFormat.h is generated from Game/Screens/Common/PackFormat.cs).
#include "tools/databuilder/GamePackFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DataBuilder
{
    struct PackEntry
    {
        std::string name;    // its bytes as stored (unscrambled), at most kPackMaxNameLength
        std::string bytes;   // at most kPackMaxEntrySize
    };

    inline constexpr size_t kPackMaxEntries = 255;
    inline constexpr size_t kPackMaxNameLength = 127;   // the length byte is read signed
    inline constexpr size_t kPackMaxEntrySize = 65535;

    // XORs the run in place from key position `position` (0 for a name or a whole block).
    void ScramblePackRun(uint8_t* bytes, size_t count, size_t position = 0);

    // The pack's bytes, or false (logged) when an entry count, name or size does not fit.
    bool WriteResourcePack(const std::vector<PackEntry>& entries, std::string& pack);
}
