// Filling a dynamic font's glyph texture with 1,000 new glyphs (DejaVu Sans at 16 pixels, the
// first 1,000 codes from '!' that the face maps), rendered by FreeType through the font's glyph
// renderer, against a baseline measured side by side in the same run: bare FreeType loading and
// rendering of the same glyphs, the least any glyph cache does. Also the same text once all its
// glyphs are cached. Prints CPU us per glyph and the ratios to the baseline.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/RichText.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "bench/RatioReporter.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <vector>

namespace
{
const char kFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kGlyphs = 1000;
const int kSize = 16;
const unsigned kTextureSize = 512;

FT_Library g_Library = nullptr;
FT_Face g_Face = nullptr;
std::vector<uint16_t> g_Text;
Font* g_Font = nullptr;

// Loads and renders one glyph: the baseline's work and the glyph renderer's.
bool LoadAndRender(unsigned character)
{
    FT_Set_Char_Size(g_Face, 0, kSize * 64, 72, 72);
    const FT_UInt index = FT_Get_Char_Index(g_Face, character);
    if (index == 0 || FT_Load_Glyph(g_Face, index, FT_LOAD_NO_HINTING) != 0)
        return false;
    return g_Face->glyph->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(g_Face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

const uint8_t* RenderWithFreeType(Font& font, unsigned character, int size, unsigned style, int& width, int& height, int& pitch, Rectf& vert,
                                  float& advance)
{
    if (!LoadAndRender(character))
        return nullptr;
    const FT_Bitmap& bitmap = g_Face->glyph->bitmap;
    width = static_cast<int>(bitmap.width);
    height = static_cast<int>(bitmap.rows);
    pitch = bitmap.pitch;
    vert = Rectf(static_cast<float>(g_Face->glyph->bitmap_left), static_cast<float>(g_Face->glyph->bitmap_top) - font.m_Ascent,
                 static_cast<float>(width), -static_cast<float>(height));
    advance = static_cast<float>(static_cast<int>(g_Face->glyph->advance.x / 64.0 + 0.5));
    return width * height != 0 ? bitmap.buffer : nullptr;
}

bool Setup()
{
    if (g_Font != nullptr)
        return true;
    if (FT_Init_FreeType(&g_Library) != 0 || FT_New_Face(g_Library, kFontPath, 0, &g_Face) != 0)
    {
        std::fprintf(stderr, "cannot open %s\n", kFontPath);
        return false;
    }
    for (unsigned c = '!'; static_cast<int>(g_Text.size()) < kGlyphs && c < 0xFFFF; ++c)
        if (FT_Get_Char_Index(g_Face, c) != 0)
            g_Text.push_back(static_cast<uint16_t>(c));

    InitializeEngineClassesOnce();
    gGraphicsCaps.reservedFlag17 = true; // glyphs are written into the texture's pixels
    gGraphicsCaps.maxTextureSize = 4096;
    Font::SetGlyphRenderer(&RenderWithFreeType);
    Texture2D* texture = CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture);
    g_Font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
    g_Font->Reset();
    g_Font->m_ConvertCase = Font::kDynamicFont;
    g_Font->m_FontSize = kSize;
    g_Font->m_Ascent = 15;
    g_Font->m_Texture = PPtr<Texture>(texture);
    // Large enough for all the glyphs: the fill never rebuilds (checked).
    g_Font->SetPackingSizeForTests(kTextureSize, kTextureSize, 1);
    return g_Font->ResetCachedTexture();
}

void BM_FreeTypeLoadRender(benchmark::State& state)
{
    if (!Setup())
    {
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state)
        for (uint16_t c : g_Text)
            benchmark::DoNotOptimize(LoadAndRender(c));
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_FreeTypeLoadRender)->Unit(benchmark::kMicrosecond);

void BM_FillGlyphTexture(benchmark::State& state)
{
    if (!Setup())
    {
        state.SkipWithError("no font");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        g_Font->ResetCachedTexture();
        state.ResumeTiming();
        benchmark::DoNotOptimize(g_Font->CacheFontForText(g_Text.data(), kGlyphs, 0, 0, {}));
    }
    if (g_Font->GetCharacterRects().size() != static_cast<size_t>(kGlyphs) || g_Font->GetTexHeight() != kTextureSize)
        state.SkipWithError("the glyphs did not fit the texture without a rebuild");
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_FillGlyphTexture)->Unit(benchmark::kMicrosecond);

// The packing alone: every glyph a fixed 9 x 13 bitmap, no FreeType.
const uint8_t* RenderFixed(Font&, unsigned, int, unsigned, int& width, int& height, int& pitch, Rectf& vert, float& advance)
{
    static uint8_t pixels[9 * 13] = {1};
    width = 9;
    height = 13;
    pitch = 9;
    vert = Rectf(0, 13, 9, -13);
    advance = 10;
    return pixels;
}

void BM_PackingOnly(benchmark::State& state)
{
    if (!Setup())
    {
        state.SkipWithError("no font");
        return;
    }
    Font::SetGlyphRenderer(&RenderFixed);
    for (auto _ : state)
    {
        state.PauseTiming();
        g_Font->ResetCachedTexture();
        state.ResumeTiming();
        benchmark::DoNotOptimize(g_Font->CacheFontForText(g_Text.data(), kGlyphs, 0, 0, {}));
    }
    Font::SetGlyphRenderer(&RenderWithFreeType);
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_PackingOnly)->Unit(benchmark::kMicrosecond);

void BM_CachedGlyphs(benchmark::State& state)
{
    if (!Setup())
    {
        state.SkipWithError("no font");
        return;
    }
    g_Font->ResetCachedTexture();
    g_Font->CacheFontForText(g_Text.data(), kGlyphs, 0, 0, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Font->CacheFontForText(g_Text.data(), kGlyphs, 0, 0, {}));
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_CachedGlyphs)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // CPU time: the figures stay comparable on a machine that runs other work at the same time.
    const double baseline = reporter.cpuTime["BM_FreeTypeLoadRender"] / kGlyphs;
    const double fill = reporter.cpuTime["BM_FillGlyphTexture"] / kGlyphs;
    const double cached = reporter.cpuTime["BM_CachedGlyphs"] / kGlyphs;
    const double packing = reporter.cpuTime["BM_PackingOnly"] / kGlyphs;
    if (baseline > 0 && fill > 0 && cached > 0)
    {
        std::printf("\n%d new glyphs: %.3f us per glyph into the texture, %.3f us bare FreeType load+render: %.2fx (goal <= 1.3x)\n", kGlyphs,
                    fill, baseline, fill / baseline);
        std::printf("cached glyphs: %.4f us per glyph (%.4fx a new glyph); packing alone (fixed 9 x 13 bitmaps): %.3f us per glyph\n", cached,
                    cached / fill, packing);
    }
    benchmark::Shutdown();
    return 0;
}
