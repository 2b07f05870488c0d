/*
 * Turns the bytes of a font file into a dynamic font. The metrics are read before anything is
 * written to the font, so a file that fails there changes nothing, and the bytes are then copied
 * into the font's own data.
 */
#include "tools/databuilder/BuiltinFont.h"

#include "Runtime/Filters/Misc/Font.h"

namespace DataBuilder
{
    const char* GetBuiltinFontSourcePath()
    {
        return MIREL_BUILTIN_FONT_FILE;
    }

    bool MakeBuiltinFont(Font& font, const uint8_t* fontFile, size_t length)
    {
        const int kSize = 16;
        float ascent = 0, lineSpacing = 0;
        if (!GetFontFileMetrics(fontFile, length, kSize, ascent, lineSpacing))
            return false;
        font.m_ConvertCase = Font::kDynamicFont;
        font.m_FontSize = kSize;
        font.m_Ascent = ascent;
        font.m_LineSpacing = lineSpacing;
        font.GetFontData().assign(fontFile, fontFile + length);
        Font::FontNames names;
        names.push_back(Font::FontString("Arial"));
        font.SetFontNames(names);
        return true;
    }
}
