// Fuzz target: a dynamic font's glyph texture over several frames of text: the glyphs of each
// text (at the sizes and styles its markup gives) rendered, packed into the texture's cells,
// the texture cleared and refilled with the frame's glyphs when it is full and grown when even
// that does not fit (up to the device's maximum texture size), and each text laid out with the
// glyphs it placed (wrap, alignment, anchor from the header).
//
// Input: 5 header bytes (font size, glyph padding, glyph spacing, maximum texture size, layout
// mode), 8 glyph shapes (one byte each: width in the low nibble, height in the high one, in
// eighths of the glyph's size; character code modulo 8 picks the shape), then the frames' texts
// as UTF-16 units (low byte first), one frame per text, texts separated by the unit 0xFFFF.
//
// Properties: every glyph cell lies inside its cell and no two overlap; every glyph record's
// texture rectangle lies inside the texture, whose size is the packing size (after a failed
// rebuild too); after a text was cached without markup every one of its printable characters is
// on the texture; the layout gives every laid-out character four vertices and every index a
// vertex.
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/Text/RichText.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    constexpr size_t kHeaderSize = 5;
    constexpr size_t kShapeCount = 8;
    constexpr int kMaxFrames = 6;

    uint8_t g_Shapes[kShapeCount];
    Texture2D* g_Texture = nullptr;

    // A glyph of the input's shape for the character, scaled to the size, advance width + 1.
    const uint8_t* RenderShapedGlyph(Font& font, unsigned character, int size, unsigned, int& width, int& height, int& pitch, Rectf& vert,
                                     float& advance)
    {
        static std::vector<uint8_t> pixels;
        const uint8_t shape = g_Shapes[character % kShapeCount];
        const int scale = size > 0 ? size : font.m_FontSize;
        width = (shape & 15) * scale / 8;
        height = (shape >> 4) * scale / 8;
        pitch = width + (character & 1);
        pixels.assign(static_cast<size_t>(pitch) * height + 1, static_cast<uint8_t>(character));
        vert = Rectf(0, static_cast<float>(height), static_cast<float>(width), -static_cast<float>(height));
        advance = static_cast<float>(width + 1);
        return pixels.data();
    }

    void CheckPacking(Font& font)
    {
        const int cell = static_cast<int>(font.GetCellSize());
        const Font::UsedRects& rects = font.GetUsedRects();
        for (size_t i = 0; i < rects.size(); ++i)
        {
            const Font::PackRect& r = rects[i];
            MIREL_FUZZ_CHECK(r.x >= 0 && r.y >= 0 && r.x + r.width <= cell && r.y + r.height <= cell, "glyph cell (%d, %d, %d, %d) leaves the %d cell",
                             r.x, r.y, r.width, r.height, cell);
            if (r.width <= 0 || r.height <= 0)
                continue;
            for (size_t j = 0; j < i; ++j)
            {
                const Font::PackRect& o = rects[j];
                const bool overlap = o.width > 0 && o.height > 0 && o.x < r.x + r.width && r.x < o.x + o.width && o.y < r.y + r.height &&
                                     r.y < o.y + o.height;
                MIREL_FUZZ_CHECK(!overlap, "glyph cells (%d, %d, %d, %d) and (%d, %d, %d, %d) overlap", r.x, r.y, r.width, r.height, o.x, o.y,
                                 o.width, o.height);
            }
        }
        MIREL_FUZZ_CHECK(font.GetCellSize() <= std::min(font.GetTexWidth(), font.GetTexHeight()), "a %u cell on a %u x %u texture",
                         font.GetCellSize(), font.GetTexWidth(), font.GetTexHeight());
        MIREL_FUZZ_CHECK(g_Texture->GetDataWidth() == static_cast<int>(font.GetTexWidth()) &&
                             g_Texture->GetDataHeight() == static_cast<int>(font.GetTexHeight()),
                         "texture %d x %d, packing %u x %u", g_Texture->GetDataWidth(), g_Texture->GetDataHeight(), font.GetTexWidth(),
                         font.GetTexHeight());
        const float epsilon = 1e-4f;
        for (const CharacterInfo& info : font.GetCharacterRects())
        {
            const float top = info.uv.y + info.uv.height;
            MIREL_FUZZ_CHECK(info.uv.x >= -epsilon && info.uv.x + info.uv.width <= 1 + epsilon && top >= -epsilon && info.uv.y <= 1 + epsilon &&
                                 info.uv.height <= 0,
                             "glyph %d at uv (%g, %g, %g, %g) leaves the texture", info.index, info.uv.x, info.uv.y, info.uv.width, info.uv.height);
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    Font::SetGlyphRenderer(&RenderShapedGlyph);
    Font::TextureRebuildHooks hooks;
    hooks.flushTextLayouts = &TextMeshGenerator2::Flush;
    Font::SetTextureRebuildHooks(hooks);
    gGraphicsCaps.reservedFlag17 = true; // glyphs go into the texture's pixels
    g_Texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderSize + kShapeCount)
        return 0;
    std::memcpy(g_Shapes, data + kHeaderSize, kShapeCount);
    // 256 (the first packing size) to 4096 (the largest glyph texture).
    gGraphicsCaps.maxTextureSize = 256 << (data[3] % 5);
    const uint8_t mode = data[4];

    Font* font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
    font->Reset();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontSize = data[0] % 48 + 1;
    font->m_Ascent = static_cast<float>(font->m_FontSize) * 0.8f;
    font->m_CharacterPadding = data[1] % 4;
    font->m_CharacterSpacing = data[2] % 4;
    font->GetStoredFontNames().push_back(Font::FontString("Fuzz Sans"));
    font->m_Texture = PPtr<Texture>(g_Texture);
    font->AfterLoad(kAfterLoadFromDisk);

    std::vector<uint16_t> units;
    for (size_t i = kHeaderSize + kShapeCount; i + 1 < size; i += 2)
        units.push_back(static_cast<uint16_t>(data[i] | (data[i + 1] << 8)));
    size_t start = 0;
    for (int frame = 0; frame < kMaxFrames && start <= units.size(); ++frame)
    {
        const size_t end = std::find(units.begin() + static_cast<std::ptrdiff_t>(start), units.end(), 0xFFFF) - units.begin();
        const uint16_t* text = units.data() + start;
        const int length = static_cast<int>(end - start);
        start = end + 1;

        std::vector<TextFormatChange> changes;
        RichText::Parse(text, length, changes);
        if (font->CacheFontForText(text, length, 0, 0, changes) && changes.empty())
            for (int i = 0; i < length; ++i)
                MIREL_FUZZ_CHECK(text[i] < 32 || font->HasCharacterInTexture(text[i], 0, 0), "character %u cached but not on the texture", text[i]);
        CheckPacking(*font);

        const float wrap = (mode & 1) ? 8.0f * font->m_FontSize : 0.0f;
        TextMeshGenerator2& layout = TextMeshGenerator2::Get(UTF16String(text, length), font, (mode >> 3) % 10, (mode >> 1) % 4, wrap, 16.0f, 1.0f,
                                                             (mode & 0x40) == 0, (mode & 0x80) != 0);
        const TextMeshGeometry& geometry = layout.GetGeometry();
        const size_t laidOut = static_cast<size_t>(std::min(length, TextMeshGenerator2::kMaxCharacters));
        MIREL_FUZZ_CHECK(geometry.vertices.size() == 4 * (laidOut + 1), "%zu vertices for %zu characters", geometry.vertices.size(), laidOut);
        for (const std::vector<uint16_t>& indices : geometry.submeshIndices)
            for (uint16_t index : indices)
                MIREL_FUZZ_CHECK(index < geometry.vertices.size(), "index %u past %zu vertices", index, geometry.vertices.size());
        CheckPacking(*font);
        ++Font::s_FrameCounter;
    }
    TextMeshGenerator2::Flush();
    DeleteObjectWithLabel(font);
    return 0;
}
