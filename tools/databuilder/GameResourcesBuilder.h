#pragma once
// The game's own resources, which its scripts load by name (Resources.Load): pictures stored as
// text assets holding PNG files that this builder draws, and the game's font, a dynamic font on
// DejaVu Sans Bold (fonts-dejavu-core, the family of the engine's built-in font) whose file's
// bytes are stored with it. They go into their own file, kGameResourcesFile, and the player's
// resource manager (in "mainData") names them.
//
// The class registry must be initialised.
#include <cstdint>
#include <string>

class Object;
class ResourceManager;

namespace DataBuilder
{
    class FileSet;
    class ObjectStore;

    inline constexpr const char* kGameResourcesFile = "resources.assets";
    // The game's font (class Font), at kGameFontSize.
    inline constexpr const char* kGameFontResource = "Fonts/Game";
    inline constexpr int kGameFontSize = 16;
    // A picture of kGamePaletteWidth x kGamePaletteHeight pixels whose column c is
    // kGamePalette[c] (0xRRGGBB, opaque).
    inline constexpr const char* kGamePaletteResource = "Images/Palette";
    inline constexpr int kGamePaletteWidth = 8;
    inline constexpr int kGamePaletteHeight = 4;
    inline constexpr uint32_t kGamePalette[kGamePaletteWidth] = {0xE03030, 0x30C040, 0x3050E0, 0xF0D020,
                                                                 0xC040C0, 0x20C0C0, 0x808080, 0xFFFFFF};

    // Adds the resources to files (kGameResourcesFile) and a resource manager naming them, placed
    // in mainDataFile at the resource manager's path ID; the caller leaves that slot out of the
    // managers it writes itself (MainDataDescription::omittedSlots). Returns the manager (owned
    // by store), or null (logged) when a resource could not be made.
    ResourceManager* AddGameResources(ObjectStore& store, FileSet& files, const std::string& mainDataFile);

    // A further text asset of the bytes in the resources file under name (tests: an empty one).
    bool AddTextResource(ObjectStore& store, FileSet& files, ResourceManager& resources, const std::string& name, const std::string& bytes);
}
