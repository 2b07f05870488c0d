// Rendering 1,000 different glyphs of DejaVu Sans at 16 pixels (the first 1,000 characters from
// U+0021 that the face maps), three ways side by side in the same run:
// - BM_FreeTypeGlyphs, the baseline: bare FreeType, one face opened once, each glyph's index
//   looked up, loaded unhinted and rendered (FT_Get_Char_Index, FT_Load_Glyph, FT_Render_Glyph);
// - BM_RenderGlyph: the same glyphs through Font::RenderGlyph of a dynamic font on the same file
//   (face lookup, transform and size set per glyph, outputs);
// - BM_RenderGlyphBold: the same with synthesised bold (widened by the face transform).
// - BM_FillGlyphTexture: the glyph texture of that font filled with the same 1,000 new glyphs
//   (Font::CacheFontForText: rendering through Font::RenderGlyph, packing, writing the pixels into
//   the texture, the glyph records), on a texture large enough that the fill never rebuilds;
// - BM_PackingOnly: the same fill with every glyph a fixed 9 x 13 bitmap (no FreeType);
// - BM_CachedGlyphs: the same text again once every glyph is on the texture.
// Prints the table for reference, then every case against the baseline in the same alternating
// rounds: the median of the rounds' ratios with its interval, per glyph, the fill's goal on CPU
// time (comparable on a machine that runs other work at the same time).
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/Text/RichText.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/File.h"
#include "bench/SideBySideCases.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Support/FontPackingAccess.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
const char kFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const int kGlyphs = 1000;
const int kSize = 16;
const unsigned kTextureSize = 512;

std::string g_FontFile;
std::vector<uint16_t> g_Characters;
Font* g_Font = nullptr;

// The file's bytes and the 1,000 characters, read once.
bool Setup()
{
    if (!g_Characters.empty())
        return true;
    if (!ReadFileToString(kFontPath, g_FontFile))
        return false;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Init_FreeType(&library);
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(g_FontFile.data()), static_cast<FT_Long>(g_FontFile.size()), 0, &face) != 0)
        return false;
    for (uint32_t c = 0x21; c < 0xFFFF && static_cast<int>(g_Characters.size()) < kGlyphs; ++c)
        if (FT_Get_Char_Index(face, c) != 0)
            g_Characters.push_back(static_cast<uint16_t>(c));
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    InitializeEngineClassesOnce();
    gGraphicsCaps.reservedFlag17 = true; // glyphs are written into the texture's pixels
    gGraphicsCaps.maxTextureSize = 4096;
    g_Font = static_cast<Font*>(CreateObjectOfClass(ClassID(Font), 0, kMemFont, kCreateObjectDefault));
    g_Font->Reset();
    g_Font->m_ConvertCase = Font::kDynamicFont;
    g_Font->m_FontSize = kSize;
    Font::FontNames names;
    names.push_back(Font::FontString("DejaVu Sans"));
    g_Font->SetFontNames(names);
    g_Font->GetFontData().assign(g_FontFile.begin(), g_FontFile.end());
    g_Font->m_Texture = PPtr<Texture>(CreateTexture2DFromCode(kAfterLoadFromCode, kMemTexture));
    // Large enough for all the glyphs: the fill never rebuilds (checked).
    FontPackingAccess::SetPackingSize(*g_Font, kTextureSize, kTextureSize, 1);
    g_Font->AfterLoad(kAfterLoadFromDisk);
    return static_cast<int>(g_Characters.size()) == kGlyphs;
}

// The baseline: one face of the file, opened once at the benchmark's size.
struct BareFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    BareFace()
    {
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(g_FontFile.data()), static_cast<FT_Long>(g_FontFile.size()), 0, &face);
        FT_Set_Char_Size(face, 0, kSize * 64, 72, 72);
    }
    ~BareFace()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    unsigned RenderAll()
    {
        unsigned sum = 0;
        for (uint16_t c : g_Characters)
        {
            const FT_UInt index = FT_Get_Char_Index(face, c);
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) == 0 && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
                sum += face->glyph->bitmap.width;
        }
        return sum;
    }
};

unsigned RenderThroughFont(int style);

void BM_FreeTypeGlyphs(benchmark::State& state)
{
    if (!Setup())
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    BareFace bare;
    for (auto _ : state)
        benchmark::DoNotOptimize(bare.RenderAll());
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_FreeTypeGlyphs)->Unit(benchmark::kMicrosecond);

void RenderAll(benchmark::State& state, int style)
{
    if (!Setup())
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderThroughFont(style));
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

unsigned RenderThroughFont(int style)
{
    unsigned sum = 0;
    for (uint16_t c : g_Characters)
    {
        int width = 0, height = 0, pitch = 0;
        Rectf vert;
        float advance = 0;
        if (g_Font->RenderGlyph(c, kSize, style, width, height, pitch, vert, advance) != nullptr)
            sum += static_cast<unsigned>(width);
    }
    return sum;
}

void BM_RenderGlyph(benchmark::State& state) { RenderAll(state, 0); }
BENCHMARK(BM_RenderGlyph)->Unit(benchmark::kMicrosecond);

void BM_RenderGlyphBold(benchmark::State& state) { RenderAll(state, Font::kStyleBold); }
BENCHMARK(BM_RenderGlyphBold)->Unit(benchmark::kMicrosecond);

void BM_FillGlyphTexture(benchmark::State& state)
{
    if (!Setup())
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        g_Font->ResetCachedTexture();
        state.ResumeTiming();
        benchmark::DoNotOptimize(g_Font->CacheFontForText(g_Characters.data(), kGlyphs, 0, 0, {}));
    }
    if (g_Font->GetCharacterRects().size() != static_cast<size_t>(kGlyphs) || g_Font->GetTexHeight() != kTextureSize)
        state.SkipWithError("the glyphs did not fit the texture without a rebuild");
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_FillGlyphTexture)->Unit(benchmark::kMicrosecond);

// Every glyph a fixed 9 x 13 bitmap: the packing without FreeType.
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
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    const Font::GlyphRenderer renderer = Font::GetGlyphRenderer();
    Font::SetGlyphRenderer(&RenderFixed);
    for (auto _ : state)
    {
        state.PauseTiming();
        g_Font->ResetCachedTexture();
        state.ResumeTiming();
        benchmark::DoNotOptimize(g_Font->CacheFontForText(g_Characters.data(), kGlyphs, 0, 0, {}));
    }
    Font::SetGlyphRenderer(renderer);
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_PackingOnly)->Unit(benchmark::kMicrosecond);

void BM_CachedGlyphs(benchmark::State& state)
{
    if (!Setup())
    {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    g_Font->ResetCachedTexture();
    g_Font->CacheFontForText(g_Characters.data(), kGlyphs, 0, 0, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(g_Font->CacheFontForText(g_Characters.data(), kGlyphs, 0, 0, {}));
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}
BENCHMARK(BM_CachedGlyphs)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reference table, then every case but the table's in the same alternating rounds
    // (bench/SideBySideCases.h), each pair compared round by round.
    SideBySide::RunReferenceTable();
    if (Setup())
    {
        using SideBySide::Case;
        const std::vector<Case> cases = {{"bare FreeType", &BM_FreeTypeGlyphs},  {"Font::RenderGlyph", &BM_RenderGlyph},
                                         {"synthesised bold", &BM_RenderGlyphBold}, {"fill", &BM_FillGlyphTexture},
                                         {"packing alone", &BM_PackingOnly},      {"cached glyphs", &BM_CachedGlyphs}};
        std::vector<std::function<SideBySide::Figures()>> sides;
        for (const Case& side : cases)
            sides.push_back(SideBySide::CaseSide(side));
        const SideBySide::Rounds rounds = SideBySide::MeasureSides(SideBySide::kCaseRounds, sides);
        const double perGlyph = 1e3 * kGlyphs;   // nanoseconds per iteration to microseconds per glyph
        auto print = [&](const char* what, size_t path, SideBySide::Goal goal, double target, SideBySide::CaseFigure figure, const char* unit) {
            SideBySide::Print(what, SideBySide::Compare(rounds, path, 0, figure), goal, target, cases[path].label.c_str(), cases[0].label.c_str(),
                              unit, perGlyph);
        };
        std::printf("\n%d glyphs at %d px, side by side (per glyph, median of the rounds' ratios [97%% interval]):\n", kGlyphs, kSize);
        print("Font::RenderGlyph against bare FreeType", 1, SideBySide::Goal::kNone, 0.0, SideBySide::kCaseReal, "us real");
        print("synthesised bold against bare FreeType", 2, SideBySide::Goal::kNone, 0.0, SideBySide::kCaseReal, "us real");
        print("glyph texture fill of new glyphs against bare FreeType", 3, SideBySide::Goal::kAtMost, 1.3, SideBySide::kCaseCPU, "us CPU");
        print("packing alone against bare FreeType", 4, SideBySide::Goal::kNone, 0.0, SideBySide::kCaseCPU, "us CPU");
        print("cached glyphs against bare FreeType", 5, SideBySide::Goal::kNone, 0.0, SideBySide::kCaseCPU, "us CPU");
    }
    benchmark::Shutdown();
    return 0;
}
