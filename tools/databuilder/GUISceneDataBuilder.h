#pragma once
// A player Data folder whose one level is a GUI scene: the player's first screen (a camera with
// a GUI layer clearing to kPlayerScreenBackground and the two GUI textures of
// kPlayerScreenElements, LevelDataBuilder.h) and a game object with one script component of the
// tests' module, kGUISceneScriptClass, whose OnGUI draws skinned controls with text over it (a
// box with its caption, a label and a button) in the built-in skin and font. The script asset
// names its class by assembly, namespace and class name; the player must load that assembly at
// start-up (the scripted test player's "start-assembly MirelTestScripts.dll").
//
// The class registry must be initialised.
#include <string>

namespace DataBuilder
{
    inline constexpr const char* kGUISceneScriptAssembly = "MirelTestScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    inline constexpr const char* kGUISceneScriptNamespace = "MirelTests";
    inline constexpr const char* kGUISceneScriptClass = "DeviceGUIBehaviour";

    // Writes the whole Data folder (the global managers, the level in "mainData" with its
    // "sharedassets0.assets", the built-in resources) into folder, which must exist. gles11: the
    // player settings allow only an OpenGL ES 1.1 context; otherwise an OpenGL ES 2.0 one.
    bool WriteGUIScenePlayerData(const std::string& folder, bool gles11);
}
