#pragma once
// The player's own data files, written with the engine's classes: "mainData" (the global game
// managers at their path IDs, with the build's level list) and the built-in resources file (one
// object of the expected class and name per row of the built-in table). Tests describe
// variations (managers left out, wrong objects in a manager's place, further objects) to
// exercise the engine's checks.
//
// The class registry must be initialised; the managers and assets are made for the write and
// destroyed afterwards.
#include "tools/databuilder/SerializedFileBuilder.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace DataBuilder
{
    struct GameHostScript;

    struct MainDataDescription
    {
        // The build settings' level paths.
        std::vector<std::string> levels;
        // Manager-table slots whose manager the file leaves out.
        std::set<int> omittedSlots;
        // Slot -> class ID of an object stored at the slot's path ID instead of its manager.
        std::map<int, int> replacedSlots;
        // Further objects, at path IDs above the managers'.
        std::vector<ObjectDescription> extraObjects;
        // Called with each global manager the file stores, after its defaults (null: none).
        std::function<void(Object& manager)> configureManager;
    };

    // The path ID of a slot's manager in "mainData".
    constexpr int32_t MainDataPathID(int slot) { return slot + 1; }

    // The "targetResolution" code every "mainData" written from now on asks for (after its own
    // configuration); -1, the start value, leaves each form's own.
    void SetTargetResolutionOfAllData(int code);

    bool WriteMainData(const MainDataDescription& description, const std::string& path);
    // The same with the first level: its objects (at path IDs above the managers'), its
    // external files and how its references to them are written.
    bool WriteMainData(const MainDataDescription& description, const SerializedFileDescription& firstLevel, const std::string& path);
    bool WriteBuiltinResources(const std::string& path);
    // The built-in shader file a built-in material uses ("Default-Diffuse.mat": "Normal-Diffuse.shader"), or "".
    const char* GetBuiltinMaterialShaderFileName(const char* materialName);
    // A "Data" folder as the player reads it: folder/"mainData" and folder/"mirel default
    // resources". The folder must exist.
    bool WritePlayerDataFolder(const MainDataDescription& description, const std::string& folder);
    bool WritePlayerDataFolder(const MainDataDescription& description, const SerializedFileDescription& firstLevel, const std::string& folder);

    // The player's Data folder as the build ships it: "mainData" with the global managers, the
    // build's levels (PlayerLevelPaths) and the first level; "level0" and "level1" with the
    // other levels; "sharedassets0.assets" to "sharedassets2.assets"; the built-in resources.
    // The folder must exist.
    // testPacks: also the game's test packs (GameTestPacks.h). The second form chooses the script
    // class of the game's behaviour in the first level (null: none; AddPlayerLevels).
    bool WritePlayerData(const std::string& folder, bool testPacks = false);
    bool WritePlayerData(const std::string& folder, bool testPacks, const GameHostScript* gameHost);
}
