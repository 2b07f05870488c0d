#pragma once
// Rich-text markup: a small HTML-like tag set (<b>, <i>, <color=...>, <size=...>,
// <material=...>, <quad ...>) parsed out of a UTF-16 text into TextFormatChange records. The
// characters of a tag are not drawn; the layout applies the records through its format stack.
// Markup that is not properly nested gives no records at all (the text shows as it stands).
// Names are matched case-insensitively on the low 8 bits of each character. Main thread only.
#include "Runtime/Filters/Misc/TextFormatChange.h"
#include "Runtime/Math/Color.h"

#include <cstdint>
#include <vector>

class UTF16String;

namespace RichText
{
    // Fills changes (emptied first) in text order, or leaves it empty when the markup is not
    // properly nested.
    void Parse(const UTF16String& text, std::vector<TextFormatChange>& changes);
    void Parse(const uint16_t* text, int length, std::vector<TextFormatChange>& changes);
    // A colour value (enclosing quotes already stripped, low 8 bits of each character):
    // #rgb, #rgba, #rrggbb, #rrggbbaa or one of the 22 colour names; anything else opaque white.
    ColorRGBA32 ParseColor(const char* value);
}
