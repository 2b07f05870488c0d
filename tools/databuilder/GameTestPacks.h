#pragma once
// Resource packs for the game's tests, each a text asset "Tests/Packs/<case>" that
// `mirel-databuilder --test-packs` adds to the player's Data folder: well-formed packs written by
// WriteResourcePack and damaged ones cut or patched from them. The tests read them through the
// game's pack reader (AssetCache) and compare with what each case says here.
#include <string>
#include <vector>

class ResourceManager;

namespace DataBuilder
{
    class FileSet;
    class ObjectStore;

    struct GameTestPack
    {
        std::string name;    // the resource name
        std::string bytes;   // the resource's bytes
    };

    // Empty: count 0. Nothing: no byte at all. Duplicates: "Twice" = "abc", "Twice" = "de",
    // "Other" = "x". ZeroSize: "Void.png" and "Void", both empty. KeyRun: "First" = the bytes 10
    // to 14, "Second" = 20 to 39. HighName: the name byte 0xC1 = "hi", the name bytes 41 80 FF =
    // "x". NegativeLength: "Good" = "ok", then a name length 0x80. ShortIndex: "Good" = "ok",
    // then a name of 4 announced and 2 given, the end. ShortData: "Data" of 10 bytes 1 to 10,
    // only the first 4 given. kGameLargeTestPack: LargePack(). And the tile sheet records of the
    // unprefixed asset set (GameMapPictures.h): "TileSheet0" the day sheet at scale 1,
    // "TileSheet1" bytes that are no picture, "TileSheetTail" the common tail.
    std::vector<GameTestPack> GameTestPacks();

    // About 2 MB for the benchmark: 32 entries "E00" to "E31" of 65535 pseudo-random bytes each.
    inline constexpr const char* kGameLargeTestPack = "Tests/Packs/Large";
    std::string LargePack();

    // Adds every pack as a text asset of kGameResourcesFile named by resources.
    bool AddGameTestPacks(ObjectStore& store, FileSet& files, ResourceManager& resources);
}
