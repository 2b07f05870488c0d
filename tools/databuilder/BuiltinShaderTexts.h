#pragma once
// The project's built-in shader texts (Runtime/Shaders/Builtin/*.shader), by file name, built
// into the data builder so that the built-in resources file carries them.
#include <cstddef>
#include <span>

namespace DataBuilder
{
    struct BuiltinShaderText
    {
        const char* fileName; // "Internal-GUITexture.shader"
        const char* text;
        size_t length;
    };
    std::span<const BuiltinShaderText> GetBuiltinShaderTexts();
}
