#pragma once
// The built-in default font "Arial.ttf": a dynamic font made from DejaVu Sans
// (fonts-dejavu-core) with its family named "Arial", whose m_FontData holds the file's bytes.
//
// Stand-in until the font's stored form carries its fields: the built-in resources file keeps
// only the font's name, so at load (Font::AfterLoad) FillBuiltinFontStandIn makes the built-in
// font what the data builder wrote, from the same font file. It does nothing for any other
// font, or once the font arrives with its own bytes.
#include <cstddef>
#include <cstdint>

class Font;

// The built-in font's file: DejaVu Sans with its family named "Arial", written by the data
// builder's build step (tools/databuilder/MakeBuiltinFont.py) into the build folder.
const char* GetBuiltinFontSourcePath();

// Makes `font` the built-in dynamic font on the bytes of a font file: size 16, the name "Arial"
// (the family it stands for), ascent and line spacing from the face at that size. False (font
// unchanged) when the bytes are no font.
bool MakeBuiltinFont(Font& font, const uint8_t* fontFile, size_t length);

void FillBuiltinFontStandIn(Font& font);
