#pragma once
// The game's own resources, which its scripts load by name (Resources.Load): pictures stored as
// text assets holding PNG files that this builder draws, the game's fonts, dynamic fonts on the
// DejaVu faces (fonts-dejavu-core, the family of the engine's built-in font) whose files' bytes
// are stored with them, and the game's resource packs (ResourcePackWriter.h) of pictures drawn
// here. They go into their own file, kGameResourcesFile, and the player's resource manager (in
// "mainData") names them.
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
    // The UI fonts, by the names Game/Screens/Common/UiFont.cs gives them, each on a file of
    // MIREL_GAME_FONT_FOLDER (one font object per file, under every name that uses the file).
    struct GameFontResource
    {
        const char* name;
        const char* file;
        const char* family;
    };
    inline constexpr GameFontResource kGameFonts[] = {
        {kGameFontResource, "DejaVuSans-Bold.ttf", "DejaVu Sans"},
        {"Fonts/UiSansBold", "DejaVuSans-Bold.ttf", "DejaVu Sans"},
        {"Fonts/UiSans", "DejaVuSans.ttf", "DejaVu Sans"},
        {"Fonts/UiSansSmall", "DejaVuSans.ttf", "DejaVu Sans"},
        {"Fonts/UiDigits1", "DejaVuSansMono-Bold.ttf", "DejaVu Sans Mono"},
        {"Fonts/UiDigits2", "DejaVuSansMono-Bold.ttf", "DejaVu Sans Mono"},
        {"Fonts/UiSerifBold", "DejaVuSerif-Bold.ttf", "DejaVu Serif"},
    };

    // A picture of kGamePaletteWidth x kGamePaletteHeight pixels whose column c is
    // kGamePalette[c] (0xRRGGBB, opaque).
    inline constexpr const char* kGamePaletteResource = "Images/Palette";
    inline constexpr int kGamePaletteWidth = 8;
    inline constexpr int kGamePaletteHeight = 4;
    inline constexpr uint32_t kGamePalette[kGamePaletteWidth] = {0xE03030, 0x30C040, 0x3050E0, 0xF0D020,
                                                                 0xC040C0, 0x20C0C0, 0x808080, 0xFFFFFF};

    // The game's resource pack of pictures: "Quarters" + the image suffix, a PNG of
    // kGameQuartersSize squared whose quarters are kGamePalette[0] (top left), [1] (top right),
    // [2] (bottom left) and [3] (bottom right), and "Numbers", the bytes 0 to kGameNumbersCount - 1.
    inline constexpr const char* kGamePackResource = "Packs/Pictures";
    inline constexpr const char* kGameQuartersEntry = "Quarters";
    inline constexpr int kGameQuartersSize = 16;
    inline constexpr const char* kGameNumbersEntry = "Numbers";
    inline constexpr int kGameNumbersCount = 40;

    // Adds the resources to files (kGameResourcesFile) and a resource manager naming them, placed
    // in mainDataFile at the resource manager's path ID; the caller leaves that slot out of the
    // managers it writes itself (MainDataDescription::omittedSlots). Returns the manager (owned
    // by store), or null (logged) when a resource could not be made.
    ResourceManager* AddGameResources(ObjectStore& store, FileSet& files, const std::string& mainDataFile);

    // The bytes of the game's resource pack (kGamePackResource), or false (logged).
    bool MakeGamePack(std::string& pack);

    // A further text asset of the bytes in the resources file under name (tests: an empty one).
    bool AddTextResource(ObjectStore& store, FileSet& files, ResourceManager& resources, const std::string& name, const std::string& bytes);
}
