#pragma once
// The game's own resources, which its scripts load by name (Resources.Load): pictures stored as
// text assets holding PNG files that this builder draws (the UI pictures: GamePictures.h), the
// game's fonts, dynamic fonts on the DejaVu faces (fonts-dejavu-core, the family of the engine's
// built-in font) whose files' bytes are stored with them, and the game's resource packs
// (ResourcePackWriter.h) of pictures drawn here. They go into their own file,
// kGameResourcesFile, and the player's resource manager (in "mainData") names them.
//
// The class registry must be initialised.
#include "tools/databuilder/GamePlaceMaps.h"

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
        // The controller's file-named fonts (kinds 10, 11, 15 and 16) under both asset folder
        // prefixes (kGameAssetPrefixes): the asset set's folder, "Fonts/", the file name.
        {"Low/Fonts/Message", "DejaVuSans.ttf", "DejaVu Sans"},
        {"Low/Fonts/Title", "DejaVuSans-Bold.ttf", "DejaVu Sans"},
        {"Low/Fonts/Badge", "DejaVuSans-Bold.ttf", "DejaVu Sans"},
        {"Low/Fonts/Label", "DejaVuSans.ttf", "DejaVu Sans"},
        {"High/Fonts/Message", "DejaVuSans.ttf", "DejaVu Sans"},
        {"High/Fonts/Title", "DejaVuSans-Bold.ttf", "DejaVu Sans"},
        {"High/Fonts/Badge", "DejaVuSans-Bold.ttf", "DejaVu Sans"},
        {"High/Fonts/Label", "DejaVuSans.ttf", "DejaVu Sans"},
        // The table overlay's own label font (kind 13).
        {"Low/Fonts/Hall", "DejaVuSans-Bold.ttf", "DejaVu Sans"},
        {"High/Fonts/Hall", "DejaVuSans-Bold.ttf", "DejaVu Sans"},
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
    // The game's map pack: one record per map number, named by its decimal text, each the map's
    // graphics layer (one unsigned byte per cell, row-major, no header; the game divides its
    // length by the map's height). Map 26 (the login screen's map, id 25, 7 rows high): floor
    // (graphic 1) inside a wall (graphic 10), the entry point (graphic 133) across
    // kGameMap26EntryLength cells from (kGameMap26EntryColumn, kGameMap26EntryRow) and a door to
    // map 0 (graphic 124) in the bottom row, a fishing spot (graphic 97, tile code 54) at
    // (kGameMap26FishingColumn, kGameMap26FishingRow) and, map 25 being the farm side, the farm's
    // entrance (graphic 135, tile code 24) at (kGameMap26FarmColumn, kGameMap26FarmRow), where a
    // walk from the entry point's arrival does not cross the entry point.
    inline constexpr const char* kGameMapPackResource = "Packs/Maps";
    inline constexpr int kGameMap26Width = 30;
    inline constexpr int kGameMap26Height = 7;
    inline constexpr int kGameMap26EntryColumn = 12;
    inline constexpr int kGameMap26EntryRow = 2;
    inline constexpr int kGameMap26EntryLength = 2;
    inline constexpr int kGameMap26FishingColumn = 6;
    inline constexpr int kGameMap26FishingRow = 1;
    inline constexpr int kGameMap26FarmColumn = 20;
    inline constexpr int kGameMap26FarmRow = 5;
    inline constexpr int kGameMap26FarmGraphic = 135;
    // The graphics layer of map 26 (kGameMap26Width x kGameMap26Height bytes).
    std::string MakeGameMap26();
    // Map 22 (id 21, also 7 rows high): map 26's layout without the farm's entrance, with the
    // passage into the overlay (graphic 121, tile code 10) where map 26 has its door, in the bottom
    // row at columns kGameMap22PassageColumn and the one after it.
    inline constexpr int kGameMap22PassageColumn = 3;
    std::string MakeGameMap22();
    // Map 25 (the farm, id 24, 8 rows high): floor (graphic 1) inside a wall (graphic 10), four
    // plots of 3 columns by 4 rows whose top-left cells carry the plot-corner graphic 136, from
    // column kGameFarmFirstPlotColumn every kGameFarmPlotStep columns in row kGameFarmPlotRow; the
    // owner-name anchor (graphic 110) at (kGameFarmNameColumn, 1), the right anchor (176) at
    // (kGameFarmRightAnchorColumn, 1) and the left anchor (177) at (1, kGameFarmLeftAnchorRow).
    inline constexpr int kGameFarmWidth = 24;
    inline constexpr int kGameFarmHeight = 8;
    inline constexpr int kGameFarmFirstPlotColumn = 3;
    inline constexpr int kGameFarmPlotStep = 4;
    inline constexpr int kGameFarmPlotRow = 2;
    inline constexpr int kGameFarmNameColumn = 2;
    inline constexpr int kGameFarmRightAnchorColumn = 20;
    inline constexpr int kGameFarmLeftAnchorRow = 6;
    std::string MakeGameFarmMap();
    // The map a world-map place leads to (GamePlaceMaps.h), record place.map + 1.
    std::string MakeGamePlaceMap(const GamePlaceMap& place);
    // The bytes of the game's map pack (kGameMapPackResource): maps 26, 22, 25 and the place
    // maps, or false (logged).
    bool MakeGameMapPack(std::string& pack);
    // The game's sound table: 48 ids, each an audio clip named kGameSoundPrefix + the decimal
    // id ("Sounds/7"), a tone of its own pitch as a 16-bit mono WAV file at kGameSoundRate Hz:
    // effects (below 80) last kGameEffectFrames frames, music tracks (80 to 85)
    // kGameMusicFrames.
    inline constexpr const char* kGameSoundPrefix = "Sounds/";
    inline constexpr int kGameSoundIds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 30, 31, 32, 33,
                                            34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
                                            50, 51, 52, 53, 54, 56, 70, 71, 72, 73, 80, 81, 82, 83, 84, 85};
    static_assert(sizeof(kGameSoundIds) / sizeof(kGameSoundIds[0]) == 48, "the game's sound table has 48 entries");
    inline constexpr int kGameSoundRate = 11025;
    inline constexpr int kGameEffectFrames = 1103;   // 0.1 s
    inline constexpr int kGameMusicFrames = 5513;    // 0.5 s
    // The WAV file of that sound (44-byte header, then the samples).
    std::string MakeGameSoundWAV(int id);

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
