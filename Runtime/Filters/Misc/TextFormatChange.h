#pragma once
// TextFormatChange: one tag of rich-text markup as the text layout and the font's glyph caching
// read it (Text/RichText.h parses markup into these records). A plain record, so the font can
// take the records of a text without standing on the markup parser.
#include "Runtime/Math/Color.h"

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
