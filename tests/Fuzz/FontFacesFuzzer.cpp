// Fuzz target: a dynamic font's own font file opened as its faces (Font::LoadFaces), then glyphs
// rendered from it (Font::RenderGlyph). Input: rendering mode byte (0-4, 4 being unknown), style
// byte (0-3), size byte (1-64 pixels), then the font file. The system font registry is empty
// (no device font folder here), so every glyph comes from the input's own faces.
// Properties: a rendered glyph's quad has the bitmap's size (negative height), its rows hold
// at least its width, its pixels are readable, and the monochrome mode gives only 0 and 255 when
// the glyph was drawn from an outline.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeEngineClassesOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int mode = data[0] % 5;
    const int style = data[1] & 3;
    const int pixels = 1 + data[2] % 64;
    Font* font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
    font->Reset();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontSize = pixels;
    font->m_FontRenderingMode = mode;
    Font::FontNames names;
    names.push_back(Font::FontString("Arial"));
    font->SetFontNames(names);
    font->GetFontData().assign(data + 3, data + size);
    font->AfterLoad(kAfterLoadFromDisk);

    MIREL_FUZZ_CHECK(!font->GetFaceCache().IsEmpty() || font->GetFontNames().size() == 1, "names changed without a face");
    const uint16_t characters[] = {'A', 'g', ' ', '@', 0xE9, 0x141, 0x4E00, 9};
    for (uint16_t character : characters)
    {
        int width = -1, height = -1, pitch = -1;
        Rectf vert(-1, -1, -1, -1);
        float advance = -1;
        const uint8_t* bitmap = font->RenderGlyph(character, 0, style, width, height, pitch, vert, advance);
        if (bitmap == nullptr)
            continue;
        MIREL_FUZZ_CHECK(width > 0 && height > 0 && pitch >= width, "glyph %u: %d x %d, pitch %d", character, width, height, pitch);
        MIREL_FUZZ_CHECK(vert.width == width && vert.height == -height, "glyph %u: quad %g x %g for %d x %d", character, vert.width, vert.height, width, height);
        MIREL_FUZZ_CHECK(advance == std::floor(advance), "glyph %u: advance %g is not whole", character, advance);
        unsigned sum = 0;
        bool onlyExtremes = true;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t v = bitmap[static_cast<size_t>(y) * pitch + x];
                sum += v;
                onlyExtremes = onlyExtremes && (v == 0 || v == 255);
            }
        (void)sum;
        // Embedded bitmaps keep their own levels; outlines drawn monochrome are 0 or 255.
        bool outlinesOnly = true;
        for (const auto& entry : font->GetFaceCache().GetFaces())
            outlinesOnly = outlinesOnly && entry.second != nullptr && !(entry.second->face_flags & FT_FACE_FLAG_FIXED_SIZES);
        if (mode == 2 && outlinesOnly)
            MIREL_FUZZ_CHECK(onlyExtremes, "glyph %u: monochrome glyph with grey levels", character);
    }
    DeleteObjectWithLabel(font);
    return 0;
}
