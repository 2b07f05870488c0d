// Fuzz target: the stored form of a font (layout values, glyph records, kerning pairs, the font
// file, names and references), then what a load does with it: the lookups rebuilt, a dynamic
// font's glyph texture reset and filled by a glyph renderer that hands out fixed-size glyphs,
// every query and a text layout with markup.
// Input: the object's stream.
//
// Whatever the bytes, a read font writes back to a stream that reads to the same bytes, and every
// glyph placed on a dynamic font's texture lies inside the texture (the sanitizer checks the
// writes).
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/Text/RichText.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <cstring>
#include <vector>

namespace
{
// Glyphs of 5 x 7 (wide for odd codes: 9 x 4, stored rotated), advance 6.
const uint8_t* RenderFixedGlyph(Font&, unsigned character, int, unsigned, int& width, int& height, int& pitch, Rectf& vert, float& advance)
{
    static uint8_t pixels[9 * 7];
    std::memset(pixels, 0xFF, sizeof(pixels));
    width = character % 2 ? 9 : 5;
    height = character % 2 ? 4 : 7;
    pitch = width;
    vert = Rectf(0, static_cast<float>(height), static_cast<float>(width), -static_cast<float>(height));
    advance = 6;
    return pixels;
}

Texture2D* s_Texture = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    Font::SetGlyphRenderer(&RenderFixedGlyph);
    gGraphicsCaps.reservedFlag17 = true; // glyphs go into the texture's pixels
    gGraphicsCaps.maxTextureSize = 1024;
    s_Texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Font* font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
    font->Reset();
    dynamic_array<uint8_t> stream(kMemDynamicArray);
    stream.assign(data, data + size);
    ReadObjectFromVector(*font, stream, 0);

    dynamic_array<uint8_t> written(kMemDynamicArray), again(kMemDynamicArray);
    WriteObjectToVector(*font, written, 0);
    Font* copy = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
    copy->Reset();
    ReadObjectFromVector(*copy, written, 0);
    WriteObjectToVector(*copy, again, 0);
    MIREL_FUZZ_CHECK(written.size() == again.size() && std::memcmp(written.data(), again.data(), written.size()) == 0,
                     "a written font reads back to other bytes (%zu / %zu)", written.size(), again.size());
    DeleteObjectWithLabel(copy);

    if (font->IsDynamic())
        font->m_Texture = PPtr<Texture>(s_Texture);
    font->AfterLoad(kAfterLoadFromDisk);

    const uint16_t text[] = {'<', 'b', '>', 'A', 'b', '<', '/', 'b', '>', ' ', 'W', '\n', 0x4E00, 'q', '<', 's', 'i', 'z', 'e', '=', '9', '>', 'z',
                             '<', '/', 's', 'i', 'z', 'e', '>'};
    const int length = static_cast<int>(sizeof(text) / sizeof(text[0]));
    std::vector<TextFormatChange> changes;
    RichText::Parse(text, length, changes);
    font->CacheFontForText(text, length, 0, 0, changes);
    for (int c = 0; c < 300; c += 7)
    {
        Rectf vert, uv;
        bool flipped;
        font->GetCharacterWidth(static_cast<uint16_t>(c));
        font->HasCharacter(static_cast<uint16_t>(c));
        font->GetCharacterRenderInfo(static_cast<uint16_t>(c), 0, 0, vert, uv, flipped);
    }
    for (const Font::PackRect& r : font->GetUsedRects())
        MIREL_FUZZ_CHECK(r.x >= 0 && r.y >= 0 && r.x + r.width <= static_cast<int>(font->GetCellSize()) &&
                             r.y + r.height <= static_cast<int>(font->GetCellSize()),
                         "a glyph cell (%d, %d, %d, %d) leaves the %u cell", r.x, r.y, r.width, r.height, font->GetCellSize());
    TextMeshGenerator2::Get(UTF16String(text, length), font, 0, 0, 40, 4, 1, true, true);
    TextMeshGenerator2::Flush();
    DeleteObjectWithLabel(font);
    return 0;
}
