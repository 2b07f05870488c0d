// Laying out a 2,000-character paragraph (words of 3 to 9 letters, wrapped at 400 pixels,
// centred, pixel-correct) with the layout tests' static font of 95 glyphs: a new layout each time (the cache
// flushed first) and a cache hit, against a baseline measured side by side in the same run:
// the glyph advances of the same text read from the font one by one, the least a layout does.
// Prints us per layout and the ratios to the baseline.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/Text/TextMeshGenerator2.h"
#include "bench/RatioReporter.h"
#include "tests/Runtime/Filters/Misc/TestFont.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
const int kCharacters = 2000;

Font* g_Font = nullptr;
UTF16String* g_Text = nullptr;

void Setup()
{
    if (g_Font != nullptr)
        return;
    // The layout tests' static font: advances of 5 to 16 pixels, one kerning pair.
    static TestFont* font = new TestFont();
    g_Font = font->Get();

    std::string text;
    unsigned seed = 12345;
    while (static_cast<int>(text.size()) < kCharacters)
    {
        seed = seed * 1103515245u + 12345u;
        const int length = 3 + static_cast<int>((seed >> 16) % 7);
        for (int i = 0; i < length; ++i)
            text.push_back(static_cast<char>('a' + (seed >> (i + 3)) % 26));
        text.push_back(' ');
    }
    text.resize(kCharacters);
    g_Text = new UTF16String(text.c_str());
}

TextMeshGenerator2& Layout()
{
    return TextMeshGenerator2::Get(*g_Text, g_Font, 0, 1, 400, 16, 1, false, true);
}

void BM_GlyphAdvances(benchmark::State& state)
{
    Setup();
    for (auto _ : state)
    {
        float sum = 0;
        for (int i = 0; i < g_Text->GetLength(); ++i)
            sum += g_Font->GetCharacterWidth(g_Text->GetText()[i]);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GlyphAdvances)->Unit(benchmark::kMicrosecond);

void BM_LayoutUncached(benchmark::State& state)
{
    Setup();
    for (auto _ : state)
    {
        TextMeshGenerator2::Flush();
        benchmark::DoNotOptimize(&Layout());
    }
    TextMeshGenerator2::Flush();
}
BENCHMARK(BM_LayoutUncached)->Unit(benchmark::kMicrosecond);

void BM_LayoutCached(benchmark::State& state)
{
    Setup();
    TextMeshGenerator2::Flush();
    Layout();
    for (auto _ : state)
        benchmark::DoNotOptimize(&Layout());
    TextMeshGenerator2::Flush();
}
BENCHMARK(BM_LayoutCached)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double baseline = reporter.realTime["BM_GlyphAdvances"];
    const double uncached = reporter.realTime["BM_LayoutUncached"];
    const double cached = reporter.realTime["BM_LayoutCached"];
    if (baseline > 0 && uncached > 0 && cached > 0)
    {
        std::printf("\n%d-character paragraph: %.2f us per layout uncached (%.1fx the glyph advances), %.3f us cached (%.3fx)\n", kCharacters, uncached,
                    uncached / baseline, cached, cached / baseline);
        std::printf("glyph advances alone: %.2f us; a cache hit costs %.4f of a new layout\n", baseline, cached / uncached);
    }
    benchmark::Shutdown();
    return 0;
}
