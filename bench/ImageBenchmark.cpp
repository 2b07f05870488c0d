// The pixel blitter and the software decoder, side by side in one run:
//   BM_Memcpy: memcpy of a 1024x1024 RGBA32 picture (4 MiB), the baseline.
//   BM_BlitRGBA32ToRGB565: the same picture converted to RGB565.
//   BM_BilinearHalf: the same picture scaled to 512x512 RGBA32 with filtering.
//   BM_DecodePVRTC4, BM_DecodePVRTC2: a 1024x1024 PVRTC level decoded to RGBA32.
// Printed: GB/s of source bytes for the blits and the baseline, each blit's time as a ratio to
// memcpy of the same bytes, and the decoder in megapixels per second.
#include "bench/RatioReporter.h"
#include "Runtime/GfxDevice/Images/Image.h"
#include "Runtime/GfxDevice/Images/TextureDecompression.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    const int kSide = 1024;
    const size_t kPictureBytes = size_t(kSide) * kSide * 4;

    std::vector<uint8_t>& Picture()
    {
        static std::vector<uint8_t> picture = [] {
            std::vector<uint8_t> bytes(kPictureBytes);
            std::mt19937 random(7);
            for (uint8_t& b : bytes)
                b = uint8_t(random());
            return bytes;
        }();
        return picture;
    }

    void BM_Memcpy(benchmark::State& state)
    {
        std::vector<uint8_t> out(kPictureBytes);
        for (auto _ : state)
        {
            std::memcpy(out.data(), Picture().data(), kPictureBytes);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
    }
    BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

    void BM_BlitRGBA32ToRGB565(benchmark::State& state)
    {
        std::vector<uint8_t> out(size_t(kSide) * kSide * 2);
        ImageReference from(kSide, kSide, kSide * 4, kTexFormatRGBA32, Picture().data());
        ImageReference to(kSide, kSide, kSide * 2, kTexFormatRGB565, out.data());
        for (auto _ : state)
        {
            ImageRef::BlitImage(to, from, kImageBlitCopy);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
    }
    BENCHMARK(BM_BlitRGBA32ToRGB565)->Unit(benchmark::kMicrosecond);

    void BM_BilinearHalf(benchmark::State& state)
    {
        const int half = kSide / 2;
        std::vector<uint8_t> out(size_t(half) * half * 4);
        ImageReference from(kSide, kSide, kSide * 4, kTexFormatRGBA32, Picture().data());
        ImageReference to(half, half, half * 4, kTexFormatRGBA32, out.data());
        for (auto _ : state)
        {
            ImageRef::BlitImage(to, from, kImageBlitBilinear);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPictureBytes));
    }
    BENCHMARK(BM_BilinearHalf)->Unit(benchmark::kMicrosecond);

    void DecodeBenchmark(benchmark::State& state, int format)
    {
        const int size = CalculateImageSize(kSide, kSide, format);
        std::vector<uint8_t> level(Picture().begin(), Picture().begin() + size);
        std::vector<uint8_t> out(kPictureBytes);
        for (auto _ : state)
        {
            DecompressPVRTC(format, kSide, kSide, level.data(), out.data());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    }
    void BM_DecodePVRTC4(benchmark::State& state) { DecodeBenchmark(state, kTexFormatPVRTC_RGBA4); }
    void BM_DecodePVRTC2(benchmark::State& state) { DecodeBenchmark(state, kTexFormatPVRTC_RGBA2); }
    BENCHMARK(BM_DecodePVRTC4)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_DecodePVRTC2)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Real time in the benchmarks' units: microseconds for the blits, milliseconds for decoding.
    const double copy = reporter.realTime["BM_Memcpy"];
    const double convert = reporter.realTime["BM_BlitRGBA32ToRGB565"];
    const double filter = reporter.realTime["BM_BilinearHalf"];
    const double pvrtc4 = reporter.realTime["BM_DecodePVRTC4"];
    const double pvrtc2 = reporter.realTime["BM_DecodePVRTC2"];
    const double gigabytes = double(kPictureBytes) / 1e9;
    if (copy > 0 && convert > 0 && filter > 0)
    {
        std::printf("\nmemcpy of 4 MiB: %.2f GB/s\n", gigabytes / (copy * 1e-6));
        std::printf("RGBA32 -> RGB565, 1024x1024: %.2f GB/s of source, %.2fx the time of memcpy\n", gigabytes / (convert * 1e-6), convert / copy);
        std::printf("bilinear 1024x1024 -> 512x512: %.2f GB/s of source, %.2fx the time of memcpy\n", gigabytes / (filter * 1e-6), filter / copy);
    }
    if (pvrtc4 > 0 && pvrtc2 > 0)
        std::printf("PVRTC decoder: 4 bpp %.1f MP/s, 2 bpp %.1f MP/s\n", kSide * kSide / (pvrtc4 * 1e3), kSide * kSide / (pvrtc2 * 1e3));
    benchmark::Shutdown();
    return 0;
}
