#pragma once
// The built-in default font "Arial.ttf" as the data builder writes it: a dynamic font made from
// DejaVu Sans (fonts-dejavu-core) with its family named "Arial", whose m_FontData holds the
// file's bytes (stored with the font in the built-in resources file).
#include <cstddef>
#include <cstdint>

class Font;

namespace DataBuilder
{
    // The built-in font's file: DejaVu Sans with its family named "Arial", written by the data
    // builder's build step (tools/databuilder/MakeBuiltinFont.py) into the build folder.
    const char* GetBuiltinFontSourcePath();

    // Makes `font` the built-in dynamic font on the bytes of a font file: size 16, the name
    // "Arial" (the family it stands for), ascent and line spacing from the face at that size.
    // False (font unchanged) when the bytes are no font.
    bool MakeBuiltinFont(Font& font, const uint8_t* fontFile, size_t length);
}
