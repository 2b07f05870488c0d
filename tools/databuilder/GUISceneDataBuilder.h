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
#include <cmath>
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

    // A Data folder whose one level is a camera with a GUI layer, clearing to
    // kPlayerScreenBackground, and count GUI textures of one 4 x 4 solid-colour texture
    // (kGUITextureGridColour) laid out by GUITextureGridCell, for the OpenGL ES 2.0 device; no
    // script. count: 1 to kGUITextureGridMaximum.
    inline constexpr int kGUITextureGridMaximum = 10000;
    inline constexpr unsigned char kGUITextureGridColour[4] = { 200, 120, 40, 255 };
    bool WriteGUITexturesPlayerData(const std::string& folder, int count);

    // Texture index of count: its rectangle in fractions of the camera's pixel viewport (centre
    // x, centre y, width, height; y from the bottom), a cell of a square grid, each a little
    // smaller than its cell. The position's z is index (later ones drawn over earlier ones).
    inline void GUITextureGridCell(int index, int count, float& x, float& y, float& width, float& height)
    {
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        const float cell = 1.0f / static_cast<float>(columns);
        x = (static_cast<float>(index % columns) + 0.5f) * cell;
        y = (static_cast<float>(index / columns) + 0.5f) * cell;
        width = height = 0.8f * cell;
    }
}
