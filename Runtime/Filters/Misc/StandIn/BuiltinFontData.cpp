/*
 * Gives the built-in font its file bytes, metrics and name when it has none.
 * FillBuiltinFontStandIn checks the font, reads the file and hands its bytes to MakeBuiltinFont; a
 * file that cannot be read leaves the font as it was.
 */
#include "Runtime/Filters/Misc/StandIn/BuiltinFontData.h"

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/File.h"

#include <cstring>
#include <string>

namespace
{
    bool IsBuiltinFont(const Font& font)
    {
        for (const BuiltinResourceEntry& entry : GetBuiltinResourceManager().GetEntries())
            if (entry.classID == ClassID(Font) && std::strcmp(entry.name, "Arial.ttf") == 0)
                return entry.instanceID != 0 && entry.instanceID == font.GetInstanceID();
        return false;
    }
}

const char* GetBuiltinFontSourcePath()
{
    return MIREL_BUILTIN_FONT_FILE;
}

bool MakeBuiltinFont(Font& font, const uint8_t* fontFile, size_t length)
{
    const int kSize = 16;
    float ascent = 0, lineSpacing = 0;
    // Measured before the first write, so a failure leaves no half-filled font.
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

void FillBuiltinFontStandIn(Font& font)
{
    if (!font.GetFontData().empty() || !IsBuiltinFont(font))
        return;
    std::string bytes;
    if (ReadFileToString(GetBuiltinFontSourcePath(), bytes))
        MakeBuiltinFont(font, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
