#pragma once
// The built-in GUI skin of the built-in resources file: "GameSkin/GameSkin.guiskin", a script
// object of the engine module's MirelEngine.GUISkin (script "GUISkin"), whose styles draw with
// the skin images "GameSkin/*.png". The images are small generated pictures (a frame and a fill
// whose shades follow the image's state: hover lighter, active darker, "on" bluer).
//
// The skin is written in the stored form of a script object (the script component's own part,
// then the script's fields as the script field walk writes them), so that a process without the
// managed runtime writes what the player reads into a GUISkin. Its fields, in the class's order:
// the font (none: the built-in default font is used), the twenty built-in styles, the custom styles, the settings.
#include "Runtime/IMGUI/Style/GUIStyle.h"
#include "Runtime/Math/Color.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Object;
class Texture2D;

namespace DataBuilder
{
    constexpr int kBuiltinSkinStyleCount = 20;
    // The built-in resource rows of the skin (class 114) and of its script (class 115).
    constexpr const char* kBuiltinSkinResourceName = "GameSkin/GameSkin.guiskin";
    constexpr const char* kBuiltinSkinScriptName = "GUISkin";

    // The fields of MirelEngine.GUISkin that hold the built-in styles, in stored order.
    extern const char* const kBuiltinSkinStyleFields[kBuiltinSkinStyleCount];

    // MirelEngine.GUISettings as stored, in field order.
    struct BuiltinSkinSettings
    {
        bool doubleClickSelectsWord = true;
        bool tripleClickSelectsLine = true;
        ColorRGBAf cursorColor = ColorRGBAf(1, 1, 1, 1);
        float cursorFlashSpeed = -1.0f;
        ColorRGBAf selectionColor = ColorRGBAf(0.5f, 0.5f, 1, 1);
    };

    // One style of the skin: its record, with each state's background named by its built-in
    // resource row ("" for none) instead of an instance ID.
    struct BuiltinSkinStyle
    {
        GUIStyle record;
        std::string backgrounds[GUIStyle::kStateCount];
    };

    struct BuiltinSkinDescription
    {
        BuiltinSkinStyle styles[kBuiltinSkinStyleCount];   // in kBuiltinSkinStyleFields order
        std::vector<BuiltinSkinStyle> customStyles;
        BuiltinSkinSettings settings;
    };

    // What the data builder writes as the built-in skin.
    const BuiltinSkinDescription& GetBuiltinSkinDescription();

    // True for the rows of the skin images.
    bool IsBuiltinSkinImage(const char* rowName);
    // Fills a skin image's texture with its generated picture; false (logged) when it cannot.
    bool MakeBuiltinSkinImage(Texture2D& texture, const char* rowName);

    // Objects made for the write of the built-in resources file; deleted with the holder.
    typedef std::unique_ptr<Object, void (*)(Object*)> BuilderObject;

    // The skin's script asset (class 115): MirelEngine.GUISkin of "MirelEngine.dll".
    BuilderObject MakeBuiltinSkinScript(const char* name);
    // The skin object (class 114) of the description, referencing its script; textureByRow
    // gives the texture object written for a skin image row (null when there is none).
    BuilderObject MakeBuiltinSkin(const char* name, Object& script, const std::function<Object*(const std::string&)>& textureByRow);
}
