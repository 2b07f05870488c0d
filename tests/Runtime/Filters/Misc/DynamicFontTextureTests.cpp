// The dynamic font's glyph texture with a fake glyph renderer: cells, the placement of a glyph
// and its free corners, the slide towards the corner, rotated wide glyphs, the rebuild that
// keeps the frame's glyphs and the growth within one call, the size limit, the rebuild
// notifications and their nesting, and which characters are rendered at all.
#include "tests/Runtime/Filters/Misc/DynamicFontTestSupport.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Filters/Misc/Text/RichText.h"
#include "Runtime/Filters/Misc/Text/TextMesh.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"
#include "Runtime/Utilities/File.h"
#include "tests/Support/FontPackingAccess.h"
#include "tests/Support/LogCapture.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace
{
const char kTooLarge[] = "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single texture.";

using DynamicFontTextureTest = DynamicFontFixture;

TEST_F(DynamicFontTextureTest, FontSize16PacksInto128Cells)
{
    EXPECT_EQ(font->GetTexWidth(), 256u);
    EXPECT_EQ(font->GetTexHeight(), 256u);
    EXPECT_EQ(font->GetCellSize(), 128u);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetTextureFormat(), 1);
    // Glyphs of 100 x 100 fill a cell each: cells 0, 1, 2 start at (0, 0), (128, 0), (0, 128).
    for (unsigned c : {'A', 'B', 'C', 'D'})
        FakeGlyphRenderer::Get().glyphs[c] = FakeGlyph{100, 100, 100, Rectf(0, 100, 100, -100)};
    ASSERT_TRUE(Cache(u"ABCD"));
    const int expected[4][2] = {{0, 0}, {128, 0}, {0, 128}, {128, 128}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const CharacterInfo* info = Record('A' + i);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(CellX(*info, *font), expected[i][0]);
        EXPECT_EQ(CellY(*info, *font), expected[i][1]);
    }
    EXPECT_EQ(font->GetCellIndex(), 3u);
    // The fifth glyph finds no cell: the texture is rebuilt (and grows) for it.
    FakeGlyphRenderer::Get().glyphs['E'] = FakeGlyph{100, 100, 100, Rectf(0, 100, 100, -100)};
    ASSERT_TRUE(Cache(u"E"));
    EXPECT_EQ(font->GetTexHeight(), 512u);
}

TEST_F(DynamicFontTextureTest, GlyphCellCornersAndPixels)
{
    struct Expect
    {
        int spacing, padding;
        int cellW, cellH; // the used rectangle
        Rectf vert;
    };
    const Expect cases[] = {
        {1, 0, 11, 13, Rectf(1, 11, 10, -12)},
        {1, 2, 15, 17, Rectf(-1, 13, 14, -16)},
        {0, 0, 10, 12, Rectf(1, 11, 10, -12)},
    };
    for (const Expect& e : cases)
    {
        SCOPED_TRACE(testing::Message() << "spacing " << e.spacing << " padding " << e.padding);
        font->m_CharacterSpacing = e.spacing;
        font->m_CharacterPadding = e.padding;
        ASSERT_TRUE(font->ResetCachedTexture());
        FakeGlyphRenderer::Get().glyphs['g'] = FakeGlyph{10, 12, 11, Rectf(1, 11, 10, -12)};
        ASSERT_TRUE(Cache(u"g"));
        ASSERT_EQ(font->GetUsedRects().size(), 1u);
        const Font::PackRect r = font->GetUsedRects()[0];
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.width, e.cellW);
        EXPECT_EQ(r.height, e.cellH);
        std::set<std::pair<int, int>> free;
        for (const Font::PackPoint& p : font->GetFreePositions())
            free.insert({p.x, p.y});
        EXPECT_EQ(free, (std::set<std::pair<int, int>>{{e.cellW, 0}, {0, e.cellH}}));

        const CharacterInfo* info = Record('g');
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->vert, e.vert);
        EXPECT_EQ(info->width, 11.0f);
        EXPECT_FALSE(info->flipped);
        const int p = e.padding;
        EXPECT_EQ(info->uv, Rectf(0, (12 + 2 * p) / 256.0f, (10 + 2 * p) / 256.0f, -(12 + 2 * p) / 256.0f));
        // The pixels sit tight (the renderer's row slack dropped) inside the padding.
        int wrong = 0;
        for (int row = 0; row < 12; ++row)
            for (int column = 0; column < 10; ++column)
                wrong += TexturePixel(p + column, p + row) != FakeGlyphRenderer::Pixel('g', column, row);
        EXPECT_EQ(wrong, 0);
        if (p > 0)
        {
            EXPECT_EQ(TexturePixel(0, 0), 0);
        }
        EXPECT_EQ(TexturePixel(p + 10, p), 0) << "nothing past the glyph's width";
    }
}

TEST_F(DynamicFontTextureTest, WideGlyphIsStoredRotated)
{
    FakeGlyphRenderer::Get().glyphs['w'] = FakeGlyph{20, 10, 21, Rectf(0, 10, 20, -10)};
    ASSERT_TRUE(Cache(u"w"));
    const CharacterInfo* info = Record('w');
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->flipped);
    EXPECT_EQ(info->vert, Rectf(0, 10, 20, -10)) << "the quad is not rotated";
    EXPECT_EQ(info->uv.width, 10 / 256.0f);
    EXPECT_EQ(info->uv.height, -20 / 256.0f);
    ASSERT_EQ(font->GetUsedRects().size(), 1u);
    EXPECT_EQ(font->GetUsedRects()[0].width, 11);
    EXPECT_EQ(font->GetUsedRects()[0].height, 21);
    // Source column i, row k lands at column 9 - k, row 19 - i.
    int wrong = 0;
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 20; ++i)
            wrong += TexturePixel(9 - k, 19 - i) != FakeGlyphRenderer::Pixel('w', i, k);
    EXPECT_EQ(wrong, 0);
}

// Many glyphs of mixed sizes in one cell: none overlaps another or leaves the cell, none could
// slide further left or up, glyphs that slid did slide (they are not at the free corner they were
// given), and no slide ends on coordinate 0.
TEST_F(DynamicFontTextureTest, PlacementSlidesTowardsTheCornerWithoutOverlap)
{
    font->m_FontSize = 32; // one 256 x 256 cell
    ASSERT_TRUE(font->ResetCachedTexture());
    ASSERT_EQ(font->GetCellSize(), 256u);
    uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    int slid = 0;
    for (unsigned c = 0x100; c < 0x100 + 120; ++c)
    {
        FakeGlyph glyph;
        glyph.width = 2 + next(14);
        glyph.height = glyph.width + next(14);
        FakeGlyphRenderer::Get().glyphs[c] = glyph;
        std::set<std::pair<int, int>> before;
        for (const Font::PackPoint& p : font->GetFreePositions())
            before.insert({p.x, p.y});
        const std::u16string text(1, static_cast<char16_t>(c));
        ASSERT_TRUE(Cache(text));
        ASSERT_EQ(font->GetCellIndex(), 0u) << "everything fits the one cell";
        const Font::PackRect r = font->GetUsedRects().back();
        if (before.count({r.x, r.y}) == 0)
        {
            ++slid;
            EXPECT_GT(r.x + r.y, 0);
        }
    }
    EXPECT_GT(slid, 0);
    const Font::UsedRects& rects = font->GetUsedRects();
    for (size_t a = 0; a < rects.size(); ++a)
    {
        const Font::PackRect& r = rects[a];
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 256 && r.y + r.height <= 256);
        for (size_t b = a + 1; b < rects.size(); ++b)
        {
            const Font::PackRect& o = rects[b];
            EXPECT_FALSE(o.x < r.x + r.width && r.x < o.x + o.width && o.y < r.y + r.height && r.y < o.y + o.height) << a << " and " << b;
        }
    }
    // Sliding is checked against the rectangles placed before each glyph; re-checking the last
    // one against all others is exact.
    const Font::PackRect last = rects.back();
    Font::UsedRects others(rects.begin(), rects.end() - 1);
    auto freeAmongOthers = [&](int x, int y) {
        if (x < 0 || y < 0 || x + last.width > 256 || y + last.height > 256)
            return false;
        for (const Font::PackRect& o : others)
            if (o.x < x + last.width && x < o.x + o.width && o.y < y + last.height && y < o.y + o.height)
                return false;
        return true;
    };
    EXPECT_FALSE(last.x - 1 > 0 && freeAmongOthers(last.x - 1, last.y));
    EXPECT_FALSE(last.y - 1 > 0 && freeAmongOthers(last.x, last.y - 1));
}

// A plain reading of the packing rules (every used rectangle tested, the slide one pixel at a
// time) as the reference for the packer, whose lookups are built for speed: over several cells
// of glyphs of mixed sizes, wide ones among them, every glyph lands where the reference puts it.
class ReferencePacker
{
public:
    explicit ReferencePacker(int cellSize, unsigned cells) : m_Cell(cellSize), m_Cells(cells) { Reset(); }

    bool Place(int width, int height, Font::PackRect& placed)
    {
        for (;;)
        {
            auto found = m_Scan;
            while (found != m_Free.end() && !IsFree(found->x, found->y, width, height))
                ++found;
            if (found == m_Free.end())
            {
                if (m_Scan != m_Free.begin())
                {
                    m_Scan = m_Free.begin();
                    continue;
                }
                if (m_CellIndex + 1 >= m_Cells)
                    return false;
                ++m_CellIndex;
                Reset();
                continue;
            }
            int x = found->x, y = found->y;
            while (x - 1 > 0 && IsFree(x - 1, y, width, height))
                --x;
            while (y - 1 > 0 && IsFree(x, y - 1, width, height))
                --y;
            placed = Font::PackRect{x, y, width, height};
            m_Used.push_back(placed);
            m_Scan = std::next(found);
            m_Free.erase(found);
            m_Free.insert(Font::PackPoint{x + width, y});
            m_Free.insert(Font::PackPoint{x, y + height});
            return true;
        }
    }
    unsigned CellIndex() const { return m_CellIndex; }

private:
    bool IsFree(int x, int y, int width, int height) const
    {
        if (x < 0 || y < 0 || x + width > m_Cell || y + height > m_Cell)
            return false;
        for (const Font::PackRect& r : m_Used)
            if (r.x + r.width > x && r.y + r.height > y && r.x < x + width && r.y < y + height)
                return false;
        return true;
    }
    void Reset()
    {
        m_Used.clear();
        m_Free.clear();
        m_Free.insert(Font::PackPoint{0, 0});
        m_Scan = m_Free.begin();
    }

    int m_Cell;
    unsigned m_Cells;
    unsigned m_CellIndex = 0;
    std::vector<Font::PackRect> m_Used;
    std::set<Font::PackPoint, Font::PackPointLess> m_Free;
    std::set<Font::PackPoint, Font::PackPointLess>::iterator m_Scan;
};

// Two runs: the fixture's spacing and padding with glyphs of 1 to 28 pixels; then no spacing or
// padding with empty glyphs among them (a zero-width place still overlaps a rectangle it lies
// strictly inside).
TEST_F(DynamicFontTextureTest, PlacementsMatchAPlainReadingOfThePackingRules)
{
    ASSERT_EQ(font->GetCellSize(), 128u); // four cells on the 256 x 256 texture
    struct Run { bool margins; int smallest; uint32_t seed; };
    for (const Run run : {Run{true, 1, 2024}, Run{false, 0, 77}})
    {
        SCOPED_TRACE(run.margins ? "with spacing and padding" : "without, empty glyphs among them");
        if (!run.margins)
        {
            font->m_CharacterSpacing = 0;
            font->m_CharacterPadding = 0;
        }
        ASSERT_TRUE(font->ResetCachedTexture());
        ASSERT_EQ(font->GetCellSize(), 128u);
        ReferencePacker reference(128, 4);
        uint32_t seed = run.seed;
        auto next = [&seed](int n) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
        };
        const int margin = font->m_CharacterSpacing + 2 * font->m_CharacterPadding;
        int glyphs = 0, empty = 0;
        const unsigned first = run.margins ? 0x100 : 0x400;
        for (unsigned c = first; c < first + 600; ++c)
        {
            FakeGlyph glyph;
            glyph.width = run.smallest + next(29 - run.smallest);
            glyph.height = run.smallest + next(29 - run.smallest);
            FakeGlyphRenderer::Get().glyphs[c] = glyph;
            const int cellW = std::min(glyph.width, glyph.height) + margin, cellH = std::max(glyph.width, glyph.height) + margin;
            Font::PackRect expected{};
            if (!reference.Place(cellW, cellH, expected))
                break;
            SCOPED_TRACE(testing::Message() << "glyph " << glyphs << ", " << cellW << " x " << cellH);
            ASSERT_TRUE(Cache(std::u16string(1, static_cast<char16_t>(c))));
            ASSERT_EQ(font->GetCellIndex(), reference.CellIndex());
            const Font::PackRect placed = font->GetUsedRects().back();
            ASSERT_EQ(placed.x, expected.x);
            ASSERT_EQ(placed.y, expected.y);
            ASSERT_EQ(placed.width, expected.width);
            ASSERT_EQ(placed.height, expected.height);
            ++glyphs;
            empty += cellW == 0 ? 1 : 0;
        }
        EXPECT_GT(reference.CellIndex(), 2u) << "the glyphs spread over several cells";
        EXPECT_GT(glyphs, 100);
        if (!run.margins)
        {
            EXPECT_GT(empty, 5);
        }
    }
}

TEST_F(DynamicFontTextureTest, IsRectFreeIsStrictAtEdges)
{
    font->m_CharacterSpacing = 0;
    FakeGlyphRenderer::Get().glyphs['a'] = FakeGlyph{10, 10, 10, Rectf()};
    ASSERT_TRUE(Cache(u"a"));
    EXPECT_FALSE(font->IsRectFree(9, 9, 5, 5));
    EXPECT_TRUE(font->IsRectFree(10, 0, 5, 5)) << "touching edges do not overlap";
    EXPECT_TRUE(font->IsRectFree(0, 10, 5, 5));
    EXPECT_FALSE(font->IsRectFree(-1, 20, 5, 5));
    EXPECT_FALSE(font->IsRectFree(124, 20, 5, 5)) << "past the 128 cell";
    EXPECT_TRUE(font->IsRectFree(123, 123, 5, 5));
}

// 60 x 60 glyphs: four to a 128 cell, sixteen on 256 x 256. Twenty new glyphs in one call: the
// first failure clears the texture and refills it with the text and the frame's glyphs, the
// second grows it to 256 x 512, which holds them all.
TEST_F(DynamicFontTextureTest, RebuildThenGrowWithinOneCall)
{
    int flushes = 0, refreshes = 0, callbacks = 0;
    static int* s_Counts[3];
    s_Counts[0] = &flushes;
    s_Counts[1] = &refreshes;
    s_Counts[2] = &callbacks;
    Font::TextureRebuildHooks hooks;
    hooks.flushTextLayouts = [] { ++*s_Counts[0]; };
    hooks.refreshAllTextMeshes = [] { ++*s_Counts[1]; };
    hooks.invokeRebuildCallback = [](Font&) { ++*s_Counts[2]; };
    Font::SetTextureRebuildHooks(hooks);

    for (unsigned c = 'A'; c <= 'Z'; ++c)
        FakeGlyphRenderer::Get().glyphs[c] = FakeGlyph{60, 60, 61, Rectf(0, 60, 60, -60)};
    // A glyph of an earlier frame and two of this frame.
    ASSERT_TRUE(Cache(u"Z"));
    ++Font::s_FrameCounter;
    ASSERT_TRUE(Cache(u"XY"));
    EXPECT_EQ(flushes, 0);

    ASSERT_TRUE(Cache(u"ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(font->GetTexWidth(), 256u);
    EXPECT_EQ(font->GetTexHeight(), 512u);
    EXPECT_EQ(texture->GetDataHeight(), 512);
    EXPECT_EQ(font->GetCellSize(), 128u);
    for (unsigned c = 'A'; c <= 'T'; ++c)
        EXPECT_NE(Record(c), nullptr) << char(c);
    EXPECT_NE(Record('X'), nullptr) << "stamped in this frame: kept";
    EXPECT_NE(Record('Y'), nullptr);
    EXPECT_EQ(Record('Z'), nullptr) << "an earlier frame's glyph is dropped";
    EXPECT_EQ(font->GetCharacterRects().size(), 22u);
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(callbacks, 1);
    // The pixels of a glyph placed after the growth are in the grown texture.
    const CharacterInfo* t = Record('T');
    int wrong = 0;
    for (int row = 0; row < 60; ++row)
        for (int column = 0; column < 60; ++column)
            wrong += TexturePixel(CellX(*t, *font) + column, CellY(*t, *font) + row) != FakeGlyphRenderer::Pixel('T', column, row);
    EXPECT_EQ(wrong, 0);
}

TEST_F(DynamicFontTextureTest, TextureLimitIsTheSmallerOfTheDeviceAnd4096)
{
    // Past 4096 on a device that would take more: the message, the size clamped, the glyph
    // records already emptied.
    gGraphicsCaps.maxTextureSize = 8192;
    ASSERT_TRUE(Cache(u"ab"));
    FontPackingAccess::SetPackingSize(*font, 4096, 4096, 128);
    font->GrowTexture(16);
    EXPECT_EQ(font->GetTexHeight(), 8192u);
    {
        LogCapture log;
        EXPECT_FALSE(font->ResetCachedTexture());
        EXPECT_EQ(log.CountContaining(kTooLarge), 1u);
    }
    EXPECT_EQ(font->GetTexWidth(), 4096u);
    EXPECT_EQ(font->GetTexHeight(), 4096u);
    EXPECT_TRUE(font->GetCharacterRects().empty());
    EXPECT_EQ(texture->GetDataWidth(), 4096) << "the texture is made anew at the limit, as the packing";
    EXPECT_EQ(texture->GetDataHeight(), 4096) << "the texture is made anew at the limit, as the packing";

    // A device maximum of 256: glyphs that never fit make the call fail with one message.
    gGraphicsCaps.maxTextureSize = 256;
    FontPackingAccess::SetPackingSize(*font, 256, 256, 128);
    ASSERT_TRUE(font->ResetCachedTexture());
    for (unsigned c = 'A'; c <= 'Z'; ++c)
        FakeGlyphRenderer::Get().glyphs[c] = FakeGlyph{100, 100, 100, Rectf()};
    LogCapture log;
    EXPECT_FALSE(Cache(u"ABCDEFG"));
    EXPECT_EQ(log.CountContaining(kTooLarge), 1u);
    EXPECT_EQ(font->GetTexHeight(), 256u);
    EXPECT_EQ(font->GetCharacterWidth('G'), 0.0f) << "glyphs that were not added are absent";
}

// A rebuild that fails because the texture would grow past the limit leaves the packing at the
// limit, and the texture with it: glyphs that later calls add, at the font's own size or larger,
// are inside the texture, in free places of its cells, and their pixels are in the image. Here
// the grow that fails also enlarged the cells (a glyph size of 64 wants cells of 256), while the
// packing of the cell in use was for cells of 64.
TEST_F(DynamicFontTextureTest, GlyphsAfterAFailedGrowLandInsideTheTexture)
{
    gGraphicsCaps.maxTextureSize = 256;
    font->m_FontSize = 8; // cells of 64, 16 of them
    FontPackingAccess::SetPackingSize(*font, 256, 256, 1);
    ASSERT_TRUE(font->ResetCachedTexture());
    ASSERT_EQ(font->GetCellSize(), 64u);
    for (unsigned c = 'a'; c <= 'z'; ++c)
        FakeGlyphRenderer::Get().glyphs[c] = FakeGlyph{40, 40, 41, Rectf(0, 40, 40, -40)}; // one a cell
    FakeGlyphRenderer::Get().glyphs['W'] = FakeGlyph{100, 100, 101, Rectf(0, 100, 100, -100)}; // no cell of 64 holds it
    {
        LogCapture log;
        EXPECT_FALSE(Cache(u"abcdeW", 64));
        EXPECT_EQ(log.CountContaining(kTooLarge), 1u);
    }
    EXPECT_EQ(font->GetTexWidth(), 256u);
    EXPECT_EQ(font->GetTexHeight(), 256u);

    const struct
    {
        const char* name;
        std::u16string text;
        int size;
    } frames[] = {
        { "the next frame, at the font's size", u"fgh", 0 },
        { "then at the size that failed", u"ijk", 64 },
        { "then more than a cell holds", u"lmnopqrstu", 0 },
    };
    for (const auto& frame : frames)
    {
        SCOPED_TRACE(frame.name);
        ASSERT_TRUE(Cache(frame.text, frame.size));
        ++Font::s_FrameCounter;
        EXPECT_EQ(texture->GetDataWidth(), static_cast<int>(font->GetTexWidth()));
        EXPECT_EQ(texture->GetDataHeight(), static_cast<int>(font->GetTexHeight()));
        for (char16_t c : frame.text)
        {
            SCOPED_TRACE(static_cast<char>(c));
            const CharacterInfo* info = Record(c, frame.size);
            ASSERT_NE(info, nullptr);
            EXPECT_GE(info->uv.x, 0.0f);
            EXPECT_LE(info->uv.x + info->uv.width, 1.0f);
            EXPECT_GE(info->uv.y + info->uv.height, 0.0f);
            EXPECT_LE(info->uv.y, 1.0f);
            const int x = CellX(*info, *font), y = CellY(*info, *font);
            ASSERT_TRUE(x >= 0 && y >= 0 && x + 40 <= texture->GetDataWidth() && y + 40 <= texture->GetDataHeight()) << x << ", " << y;
            EXPECT_EQ(TexturePixel(x, y), FakeGlyphRenderer::Pixel(c, 0, 0));
        }
    }
}

// A text mesh refreshed during the flush caches a text that rebuilds the texture again: only the
// outermost call tells the script, after the nesting is back at 0.
TEST_F(DynamicFontTextureTest, OnlyTheOutermostRebuildTellsTheScript)
{
    static Font* s_Font;
    static int s_Refreshes, s_Callbacks, s_InnerRebuilds;
    s_Font = font;
    s_Refreshes = s_Callbacks = s_InnerRebuilds = 0;
    Font::TextureRebuildHooks hooks;
    hooks.refreshAllTextMeshes = [] {
        if (++s_Refreshes == 1)
        {
            // Five big glyphs of this frame fill five of the grown texture's eight cells; five
            // more do not fit.
            const uint16_t text[] = {'e', 'f', 'g', 'h', 'i', 'j'};
            const int before = s_Callbacks;
            EXPECT_TRUE(s_Font->CacheFontForText(text, 6, 0, 0, {}));
            s_InnerRebuilds += s_Refreshes > 1;
            EXPECT_EQ(s_Callbacks, before) << "the inner rebuild does not call the script";
        }
    };
    hooks.invokeRebuildCallback = [](Font& f) {
        EXPECT_EQ(&f, s_Font);
        ++s_Callbacks;
    };
    Font::SetTextureRebuildHooks(hooks);
    for (unsigned c = 'a'; c <= 'j'; ++c)
        FakeGlyphRenderer::Get().glyphs[c] = FakeGlyph{100, 100, 100, Rectf()};
    ++Font::s_FrameCounter;
    ASSERT_TRUE(Cache(u"abcde"));
    EXPECT_EQ(s_Refreshes, 2);
    EXPECT_EQ(s_InnerRebuilds, 1);
    EXPECT_EQ(s_Callbacks, 1);
}

TEST_F(DynamicFontTextureTest, ControlCharactersAndMarkupAreNeverRendered)
{
    const std::u16string text = u"a\tb\n<b>c</b><size=20>d</size>";
    std::vector<TextFormatChange> changes;
    RichText::Parse(reinterpret_cast<const uint16_t*>(text.data()), static_cast<int>(text.size()), changes);
    ASSERT_EQ(changes.size(), 4u);
    ASSERT_TRUE(Cache(text, 0, 0, changes));
    std::vector<std::pair<unsigned, std::pair<int, unsigned>>> calls;
    for (const GlyphCall& call : FakeGlyphRenderer::Get().calls)
        calls.push_back({call.character, {call.size, call.style}});
    const std::vector<std::pair<unsigned, std::pair<int, unsigned>>> expected = {
        {'a', {16, 0}}, {'b', {16, 0}}, {'c', {16, 1}}, {'d', {20, 0}}};
    EXPECT_EQ(calls, expected);
    EXPECT_NE(Record('c', 0, Font::kStyleBold), nullptr);
    EXPECT_NE(Record('d', 20, 0), nullptr);
    // Cached glyphs are not rendered again; m_DefaultStyle is added to the rendering style only.
    FakeGlyphRenderer::Get().calls.clear();
    ASSERT_TRUE(Cache(text, 0, 0, changes));
    EXPECT_TRUE(FakeGlyphRenderer::Get().calls.empty());
    font->m_DefaultStyle = Font::kStyleItalic;
    ASSERT_TRUE(Cache(u"e"));
    ASSERT_EQ(FakeGlyphRenderer::Get().calls.size(), 1u);
    EXPECT_EQ(FakeGlyphRenderer::Get().calls[0].style, unsigned(Font::kStyleItalic));
    EXPECT_NE(Record('e'), nullptr) << "recorded under the asked style";
}

TEST_F(DynamicFontTextureTest, FailedGlyphGetsAnEmptyCellAndRecord)
{
    FakeGlyph failing;
    failing.fails = true;
    FakeGlyphRenderer::Get().glyphs[0x4E00] = failing;
    ASSERT_TRUE(Cache(u"\u4E00"));
    const CharacterInfo* info = Record(0x4E00);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 0.0f);
    EXPECT_EQ(info->vert, Rectf(0, 0, 0, 0));
    ASSERT_EQ(font->GetUsedRects().size(), 1u);
    EXPECT_EQ(font->GetUsedRects()[0].width, 1) << "the spacing alone";
    EXPECT_TRUE(font->HasCharacterInTexture(0x4E00));

    // Without a glyph renderer every glyph is empty.
    Font::SetGlyphRenderer(nullptr);
    ASSERT_TRUE(Cache(u"z"));
    ASSERT_NE(Record('z'), nullptr);
    EXPECT_EQ(Record('z')->width, 0.0f);
}

// A renderer may hand over rows of a glyph without columns (width 0, rows padded to a pitch):
// the glyph packs as an empty one, and nothing is copied out of its rows.
TEST_F(DynamicFontTextureTest, GlyphWithRowsButNoColumnsPacksEmpty)
{
    Font::SetGlyphRenderer([](Font&, unsigned, int, unsigned, int& width, int& height, int& pitch, Rectf& vert, float& advance) -> const uint8_t* {
        static const uint8_t rows[4 * 12] = {};
        width = 0;
        height = 12;
        pitch = 4;
        vert = Rectf(0, 12, 0, -12);
        advance = 3;
        return rows;
    });
    ASSERT_TRUE(Cache(u"|"));
    const CharacterInfo* info = Record('|');
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, 3.0f);
    ASSERT_EQ(font->GetUsedRects().size(), 1u);
    EXPECT_EQ(font->GetUsedRects()[0].width, 1) << "the spacing alone";
    EXPECT_EQ(font->GetUsedRects()[0].height, 13);
}

TEST_F(DynamicFontTextureTest, StaticFontAndMissingTexture)
{
    TestFont fixed;
    const size_t records = fixed->GetCharacterRects().size();
    const uint16_t text[] = {'a', 0x4E00};
    EXPECT_TRUE(fixed->CacheFontForText(text, 2, 0, 0, {}));
    EXPECT_EQ(fixed->GetCharacterRects().size(), records);
    EXPECT_TRUE(FakeGlyphRenderer::Get().calls.empty());

    font->m_Texture = PPtr<Texture>();
    LogCapture log;
    EXPECT_FALSE(Cache(u"a"));
    EXPECT_FALSE(font->ResetCachedTexture());
    EXPECT_EQ(log.Count(), 0u);
}

// With the engine's own hooks: a rebuild deletes every cached layout and refreshes every live
// text mesh.
TEST_F(DynamicFontTextureTest, RebuildFlushesLayoutsAndRefreshesTextMeshes)
{
    InstallTextMeshRefreshHooks();
    RegisterTextMeshClassOnce();
    TextMeshGenerator2::Flush();
    for (unsigned c = 'a'; c <= 'z'; ++c)
        FakeGlyphRenderer::Get().glyphs[c] = FakeGlyph{60, 60, 61, Rectf(0, 60, 60, -60)};

    TextMesh* mesh = static_cast<TextMesh*>(CreateObjectOfClass(ClassID(TextMesh), 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(mesh, nullptr);
    mesh->m_Text = "ab";
    mesh->m_Font = PPtr<Font>(font);
    TextMeshGenerator2::Get(UTF16String("xyz"), font, 0, 0, 0, 4, 1, false, false);
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1);
    EXPECT_EQ(mesh->GetMesh()->GetVertexCount(), 0u);

    ++Font::s_FrameCounter;
    ASSERT_TRUE(Cache(u"abcdefghijklmnopqrst"));
    // The text mesh laid itself out again (a new layout in the emptied cache): 4 x 3 vertices.
    EXPECT_EQ(mesh->GetMesh()->GetVertexCount(), 12u);
    EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 1) << "only the text mesh's own layout";
    TextMeshGenerator2::Flush();
    DeleteObjectWithLabel(mesh);
}
} // namespace

namespace
{
// Spacing and padding come from stored fonts: a negative value counts as 0 and a huge one is
// bounded, so that no cell size overflows.
TEST_F(DynamicFontTextureTest, StoredSpacingAndPaddingAreBounded)
{
    font->m_CharacterSpacing = -7;
    font->m_CharacterPadding = -3;
    FakeGlyphRenderer::Get().glyphs['g'] = FakeGlyph{10, 12, 11, Rectf(1, 11, 10, -12)};
    ASSERT_TRUE(Cache(u"g"));
    ASSERT_EQ(font->GetUsedRects().size(), 1u);
    EXPECT_EQ(font->GetUsedRects()[0].width, 10);
    EXPECT_EQ(font->GetUsedRects()[0].height, 12);
    EXPECT_EQ(Record('g')->vert, Rectf(1, 11, 10, -12));

    font->m_CharacterPadding = 2000000000;
    ASSERT_TRUE(font->ResetCachedTexture());
    LogCapture log;
    EXPECT_FALSE(Cache(u"g")) << "a glyph with a 2048-pixel margin fits no texture";
    EXPECT_EQ(log.CountContaining(kTooLarge), 1u);
}
} // namespace

namespace
{
// The font's own FreeType face (DejaVu Sans in m_FontData) through the default glyph renderer:
// every glyph's pixels on the texture are what Font::RenderGlyph gives for it (rotated for a
// flipped glyph), and its quad and advance are RenderGlyph's.
TEST_F(DynamicFontTextureTest, RealGlyphsAndTheirPixelsInTheTexture)
{
    std::string file;
    ASSERT_TRUE(ReadFileToString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", file)) << "fonts-dejavu-core";
    Font::SetGlyphRenderer(FontGlyphRendererDefault());
    font->GetFontData().assign(file.begin(), file.end());
    font->m_Ascent = 12;
    font->AfterLoad(kAfterLoadFromDisk);
    const std::u16string text = u"Hg\u2014mW";
    ASSERT_TRUE(Cache(text));
    ASSERT_EQ(font->GetCharacterRects().size(), text.size());
    bool sawFlipped = false;
    for (char16_t c : text)
    {
        SCOPED_TRACE(static_cast<int>(c));
        int width = 0, height = 0, pitch = 0;
        Rectf vert(0, 0, 0, 0);
        float advance = 0;
        const uint8_t* bitmap = font->RenderGlyph(c, 16, 0, width, height, pitch, vert, advance);
        ASSERT_NE(bitmap, nullptr);
        const std::vector<uint8_t> pixels(bitmap, bitmap + static_cast<size_t>(pitch) * height);
        const CharacterInfo* info = Record(c);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->vert, vert);
        EXPECT_EQ(info->width, advance);
        EXPECT_EQ(info->flipped, width > height);
        sawFlipped |= info->flipped;
        const int x0 = CellX(*info, *font), y0 = CellY(*info, *font);
        int wrong = 0, ink = 0;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const uint8_t expected = pixels[static_cast<size_t>(row) * pitch + column];
                const uint8_t actual = info->flipped ? TexturePixel(x0 + height - 1 - row, y0 + width - 1 - column) : TexturePixel(x0 + column, y0 + row);
                wrong += actual != expected;
                ink += expected != 0;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(ink, 10);
    }
    EXPECT_TRUE(sawFlipped) << "the em dash is wider than high";
}
} // namespace

namespace
{
// A stored dynamic font of size 0 packs into cells of one pixel: a glyph larger than a cell
// fails at once instead of trying every cell, and the call ends with the size limit's message.
TEST_F(DynamicFontTextureTest, GlyphLargerThanACellFailsWithoutVisitingEveryCell)
{
    gGraphicsCaps.maxTextureSize = 1024;
    font->m_FontSize = 0;
    FontPackingAccess::SetPackingSize(*font, 256, 256, 1);
    ASSERT_TRUE(font->ResetCachedTexture());
    ASSERT_EQ(font->GetCellSize(), 1u);
    EXPECT_FALSE(font->AddCharacterToTexture('a', 0, 0));
    EXPECT_EQ(font->GetCellIndex(), 0u) << "no cell was visited";
    LogCapture log;
    EXPECT_FALSE(Cache(u"a"));
    EXPECT_EQ(log.CountContaining(kTooLarge), 1u);
    EXPECT_EQ(font->GetTexWidth(), 1024u);
}
} // namespace
