/*
 * Builds the bytes of resource packs, well-formed and damaged, and of tile sheet records, then
 * stores them as text assets. Well-formed packs come from WriteResourcePack; the damaged ones are
 * cut or spliced from its output, so they depend on its layout: a count byte, the index, then the
 * entries' data. A change to that layout must be followed here. GameTestPacks makes the whole list
 * in memory and AddGameTestPacks hands it on entry by entry.
 */
#include "tools/databuilder/GameTestPacks.h"

#include "tools/databuilder/GameMapPictures.h"
#include "tools/databuilder/GameResourcesBuilder.h"
#include "tools/databuilder/ResourcePackWriter.h"

#include <cstdint>

namespace DataBuilder
{
    namespace
    {
        std::string Pack(const std::vector<PackEntry>& entries)
        {
            std::string pack;
            WriteResourcePack(entries, pack);
            return pack;
        }

        std::string Run(int from, int count)
        {
            std::string bytes;
            for (int i = 0; i < count; ++i)
                bytes.push_back(static_cast<char>(from + i));
            return bytes;
        }
    }

    // 32 entries "E00" to "E31" of 65535 bytes of a fixed pseudo-random sequence.
    std::string LargePack()
    {
        std::vector<PackEntry> entries;
        // The xorshift state must start non-zero, since zero would stay zero. It runs on from
        // entry to entry, so their contents differ, yet each build gives the same bytes.
        uint32_t state = 0x2545F491u;
        for (int e = 0; e < 32; ++e)
        {
            PackEntry entry{std::string("E") + char('0' + e / 10) + char('0' + e % 10), std::string(kPackMaxEntrySize, '\0')};
            for (char& byte : entry.bytes)
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                byte = static_cast<char>(state);
            }
            entries.push_back(std::move(entry));
        }
        return Pack(entries);
    }

    std::vector<GameTestPack> GameTestPacks()
    {
        // "Good" = "ok" alone, whose index (count byte aside) the damaged packs start with.
        const std::string good = Pack({{"Good", "ok"}});
        // Drops the count byte in front and the two data bytes "ok" at the end.
        const std::string goodIndex = good.substr(1, good.size() - 1 - 2);
        std::string scrambledName = "Na";
        // Scrambled so that ShortIndex holds a valid start of a name: its second entry announces 4
        // name bytes and the pack ends after these 2.
        ScramblePackRun(reinterpret_cast<uint8_t*>(scrambledName.data()), scrambledName.size());
        const std::string shortData = Pack({{"Data", Run(1, 10)}});
        std::string sheet;
        MakeTileSheetPNG(1, 0, sheet);
        // The two tile sheet records joined give the whole PNG again. A sheet no longer than the
        // tail size goes entirely into the tail record, as the unsigned subtraction would wrap.
        const size_t split = sheet.size() > kGameTileSheetTailSize ? sheet.size() - kGameTileSheetTailSize : 0;
        return {
            {"Tests/Packs/Empty", std::string(1, '\0')},
            {"Tests/Packs/Nothing", ""},
            {"Tests/Packs/Duplicates", Pack({{"Twice", "abc"}, {"Twice", "de"}, {"Other", "x"}})},
            {"Tests/Packs/ZeroSize", Pack({{std::string("Void") + kPackImageSuffix, ""}, {"Void", ""}})},
            {"Tests/Packs/KeyRun", Pack({{"First", Run(10, 5)}, {"Second", Run(20, 20)}})},
            {"Tests/Packs/HighName", Pack({{"\xC1", "hi"}, {"A\x80\xFF", "x"}})},
            {"Tests/Packs/NegativeLength", std::string(1, '\2') + goodIndex + "\x80" + "Name" + good.substr(good.size() - 2)},
            {"Tests/Packs/ShortIndex", std::string(1, '\2') + goodIndex + "\x04" + scrambledName},
            {"Tests/Packs/ShortData", shortData.substr(0, shortData.size() - 6)},
            {kGameLargeTestPack, LargePack()},
            // The tile sheet records of the unprefixed asset set: a good day sheet at scale 1, a
            // night sheet that is no picture.
            {std::string(kGameTileSheetRecord) + "0", sheet.substr(0, split)},
            {std::string(kGameTileSheetRecord) + "1", "not a picture"},
            {kGameTileSheetTailRecord, sheet.substr(split)},
        };
    }

    // Stops at the first pack that cannot be added and does not take back those added before it.
    bool AddGameTestPacks(ObjectStore& store, FileSet& files, ResourceManager& resources)
    {
        for (const GameTestPack& pack : GameTestPacks())
            if (!AddTextResource(store, files, resources, pack.name, pack.bytes))
                return false;
        return true;
    }
}
