#pragma once
// A player Data folder of two levels for a script class of a module the player loads itself:
// each level ("mainData", and "level0" with its assets in "sharedassets1.assets") holds a camera
// that clears to kScriptLevelBackground; the second (or, when asked, the first) also the game
// object kScriptLevelObjectName with one script component of the class. The script asset names
// its class by assembly, namespace and class name and is written in its stored form, so no
// scripting runtime is needed here. The class resolves when its level loads: a player that
// loads the script's assembly first (at start-up, for the first level), then the level, runs the
// script. The folder also carries the game's resources (GameResourcesBuilder.h) and, beside them, an
// empty text asset named kScriptLevelEmptyResource.
//
// The class registry must be initialised.
#include <string>

namespace DataBuilder
{
    inline constexpr float kScriptLevelBackground[3] = { 0.25f, 0.3f, 0.35f };
    inline constexpr const char* kScriptLevelObjectName = "Script holder";
    inline constexpr const char* kScriptLevelEmptyResource = "Tests/Empty";

    // Writes the folder (it must exist). assemblyName: the assembly's full name as a script
    // asset records it ("Name, Version=..., Culture=..., PublicKeyToken=...").
    bool WriteScriptLevelPlayerData(const std::string& folder, const std::string& assemblyName, const std::string& nameSpace,
                                    const std::string& className, bool inFirstLevel = false);
}
