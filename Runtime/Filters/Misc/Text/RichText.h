#pragma once
// Rich-text markup: a small HTML-like tag set (<b>, <i>, <color=...>, <size=...>,
// <material=...>, <quad ...>) parsed out of a UTF-16 text into TextFormatChange records. The
// characters of a tag are not drawn; the layout applies the records through its format stack.
// Markup that is not properly nested gives no records at all (the text shows as it stands).
// Names are matched case-insensitively on the low 8 bits of each character. Main thread only.
#include "Runtime/Math/Color.h"

#include <cstdint>
#include <vector>

class UTF16String;

struct TextFormatChange
{
    enum Flags
    {
        kBold = 1,
        kItalic = 2,
        kColor = 4,
        kSize = 8,
        kMaterial = 0x10,
        kQuad = 0x20,
        kClosing = 0x8000, // set together with the bit of the tag it closes
    };

    int start = 0;      // index of the tag's '<'
    int skip = 0;       // characters the tag occupies (through its '>'); 0 for a quad's closing copy
    int reserved = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    int size = 0;       // 0 = the font's size
    int material = 0;   // material slot 0-7 of the text mesh
    float x = 0, y = 0, width = 1, height = 1; // a quad's uv rectangle
    int flags = 0;
};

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
