// Texture2D::LoadImage against the bare codec libraries, side by side in one run, on the same
// 1024x1024 files (written by libpng and libjpeg-turbo at start):
//   BM_BareLibpng: libpng's read of the RGBA PNG into a row buffer, no transformations.
//   BM_LoadImagePNG: LoadImage of the same bytes into a texture (ARGB32, bottom row first,
//     then the texture's update on the null device).
//   BM_BareLibjpeg: libjpeg-turbo's decode of the RGB JPEG into a buffer.
//   BM_LoadImageJPEG: LoadImage of the same bytes.
// Printed: each decode in megapixels per second and LoadImage's speed as a fraction of the bare
// decode's (1.0 = as fast); then each LoadImage against its bare decode in alternating rounds
// (bench/SideBySide.h), the median of the rounds' ratios of the times with its interval.
#include "bench/RatioReporter.h"
#include "bench/SideBySide.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "tests/Support/EncodedImages.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace
{
    // Both files and all the output buffers are sized from this constant. The bare decoders do not
    // compare it with the size in the file's header, so a file of another size would not fit their
    // buffers.
    const int kSide = 1024;

    // Encoded on the first call and kept for the rest of the run, so the bare decode and LoadImage
    // read identical bytes.
    const EncodedImages::Bytes& PNGFile()
    {
        static const EncodedImages::Bytes file = [] {
            EncodedImages::PNGDescription d;
            d.width = d.height = kSide;
            // RGBA in the PNG standard, which goes with the 4 channels asked of PatternRows8 and
            // with the kSide * 4 bytes per row that the decode buffers provide.
            d.colorType = 6;
            d.rows = EncodedImages::PatternRows8(kSide, kSide, 4);
            return EncodedImages::WritePNG(d);
        }();
        return file;
    }

    const EncodedImages::Bytes& JPEGFile()
    {
        static const EncodedImages::Bytes file = EncodedImages::WriteJPEG(kSide, kSide, EncodedImages::JPEGColor::kRGB);
        return file;
    }

    // A read cursor over bytes it does not own. position counts the bytes already handed out and
    // never passes size, so size - position cannot wrap around.
    struct Reader
    {
        const uint8_t* bytes;
        size_t size, position;
    };

    // libpng's read callback. It has no way to return a short count, so it must either deliver
    // exactly length bytes or raise an error.
    void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
    {
        Reader& reader = *static_cast<Reader*>(png_get_io_ptr(png));
        // Comparing with the remainder avoids overflow in position + length. With size 100 and
        // position 96, a request for 8 exceeds the 4 left. png_error does not return: it jumps
        // back to the setjmp in BarePNGDecode, so the copy below is not reached.
        if (length > reader.size - reader.position)
            png_error(png, "short");
        std::memcpy(out, reader.bytes + reader.position, length);
        reader.position += length;
    }

    // Decodes the whole file with a fresh libpng reader, so each timed call includes the library's
    // set-up and release. rows needs one pointer per picture row, each to kSide * 4 writable
    // bytes. Returns false if libpng raises an error during reading.
    bool BarePNGDecode(const EncodedImages::Bytes& file, std::vector<png_bytep>& rows)
    {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        Reader reader {file.data(), file.size(), 0};
        // This must stand before the first read. It yields 0 when called directly and nonzero when
        // png_error jumps back. png and info are not modified in between, so they still hold valid
        // pointers to release here.
        if (setjmp(png_jmpbuf(png)))
        {
            png_destroy_read_struct(&png, &info, nullptr);
            return false;
        }
        png_set_read_fn(png, &reader, &ReadFromMemory);
        png_read_info(png, info);
        // No transformation was requested, so the rows keep the file's own channel order and
        // depth.
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        // Reads the chunks after the pixel data up to the end of the file, so that the whole file
        // is parsed.
        png_read_end(png, info);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }

    void BM_BareLibpng(benchmark::State& state)
    {
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
        std::vector<png_bytep> rows(kSide);
        // Rows lie 4096 bytes apart, top row first. The buffer is made once, which keeps its
        // allocation out of the timing.
        for (int y = 0; y < kSide; ++y)
            rows[size_t(y)] = pixels.data() + size_t(y) * kSide * 4;
        for (auto _ : state)
        {
            if (!BarePNGDecode(PNGFile(), rows))
                state.SkipWithError("libpng failed");
            benchmark::DoNotOptimize(pixels.data());
        }
        // An item is one pixel, so the reported rate is pixels per second.
        state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    }
    BENCHMARK(BM_BareLibpng)->Unit(benchmark::kMillisecond);

    // Has no failure result: the standard libjpeg error manager ends the process on a fatal error.
    // pixels must hold kSide * kSide * 3 bytes.
    void BareJPEGDecode(const EncodedImages::Bytes& file, std::vector<uint8_t>& pixels)
    {
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        // The error manager is installed first because creating the decompressor can already
        // report an error.
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, file.data(), file.size());
        jpeg_read_header(&info, TRUE);
        // This has to follow jpeg_read_header, which fills in the default output settings and
        // would overwrite it. The format gives three bytes per pixel, matching the row stride
        // below.
        info.out_color_space = JCS_EXT_RGB;
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height)
        {
            // jpeg_read_scanlines advances output_scanline, so each pass addresses the next row:
            // row 5 starts at byte 5 * 3072 = 15360.
            JSAMPROW row = pixels.data() + size_t(info.output_scanline) * kSide * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
    }

    void BM_BareLibjpeg(benchmark::State& state)
    {
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 3);
        const EncodedImages::Bytes& file = JPEGFile();
        for (auto _ : state)
        {
            BareJPEGDecode(file, pixels);
            benchmark::DoNotOptimize(pixels.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    }
    BENCHMARK(BM_BareLibjpeg)->Unit(benchmark::kMillisecond);

    void LoadImageBenchmark(benchmark::State& state, const EncodedImages::Bytes& file)
    {
        // One texture serves every iteration, each load replacing the picture before it, so
        // creating and deleting the object is not timed.
        Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
        for (auto _ : state)
        {
            texture->LoadImage(file.data(), file.size(), false, false);
            benchmark::DoNotOptimize(texture->GetImageData());
        }
        // The loop ignores what LoadImage returns; the width is checked once afterwards to reject
        // a run whose texture does not have the file's size.
        if (texture->GetDataWidth() != kSide)
            state.SkipWithError("the file did not decode");
        DeleteObjectWithLabel(texture);
        state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
    }
    void BM_LoadImagePNG(benchmark::State& state) { LoadImageBenchmark(state, PNGFile()); }
    void BM_LoadImageJPEG(benchmark::State& state) { LoadImageBenchmark(state, JPEGFile()); }
    BENCHMARK(BM_LoadImagePNG)->Unit(benchmark::kMillisecond);
    BENCHMARK(BM_LoadImageJPEG)->Unit(benchmark::kMillisecond);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    InitializeEngine();
    Object::InitializeInstanceIDCounter();
    // Static, so the pointer given to SetGfxDevice stays valid until after main returns.
    static GfxDeviceNull device;
    SetGfxDevice(&device);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double megapixels = double(kSide) * kSide / 1e6;
    const struct
    {
        const char* name;
        const char* bare;
        const char* loaded;
    } pairs[] = {{"PNG", "BM_BareLibpng", "BM_LoadImagePNG"}, {"JPEG", "BM_BareLibjpeg", "BM_LoadImageJPEG"}};
    for (const auto& pair : pairs)
    {
        const double bare = reporter.realTime[pair.bare], loaded = reporter.realTime[pair.loaded];
        // Times are in milliseconds, the cases' unit: 1.048576 megapixels in 10 ms is 104.9 MP/s.
        // The last figure is a ratio of speeds, so bare 10 ms and LoadImage 12.5 ms give 0.80x.
        if (bare > 0 && loaded > 0)
            std::printf("%s 1024x1024: bare %.1f MP/s, LoadImage %.1f MP/s, LoadImage at %.2fx the bare decode's speed\n", pair.name,
                        megapixels / (bare * 1e-3), megapixels / (loaded * 1e-3), bare / loaded);
    }

    // Side by side: one decode a side, in alternating rounds.
    std::vector<uint8_t> pngPixels(size_t(kSide) * kSide * 4), jpegPixels(size_t(kSide) * kSide * 3);
    std::vector<png_bytep> rows(kSide);
    for (int y = 0; y < kSide; ++y)
        rows[size_t(y)] = pngPixels.data() + size_t(y) * kSide * 4;
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID(Texture2D), 0, kMemBaseObject, kCreateObjectDefault));
    // Captures the texture by reference, so the texture may be deleted only after both
    // measurements.
    auto loadImage = [&](const EncodedImages::Bytes& file) {
        return SideBySide::TimeWall([&] { texture->LoadImage(file.data(), file.size(), false, false); });
    };
    constexpr int kRounds = 21;
    // LoadImage is the first side, so this ratio of times runs opposite to the speed ratio above:
    // 12.5 ms against 10 ms is 1.25.
    const SideBySide::Result png = SideBySide::Measure(kRounds, [&] { return loadImage(PNGFile()); },
                                                       [&] { return SideBySide::TimeWall([&] { BarePNGDecode(PNGFile(), rows); }); });
    const SideBySide::Result jpeg = SideBySide::Measure(kRounds, [&] { return loadImage(JPEGFile()); },
                                                        [&] { return SideBySide::TimeWall([&] { BareJPEGDecode(JPEGFile(), jpegPixels); }); });
    DeleteObjectWithLabel(texture);
    std::printf("\nside by side, median of the rounds' ratios [97%% interval]:\n");
    // No goal is set, so the 0.0 is only a placeholder limit; 1e6 scales nanoseconds to the
    // milliseconds named in the label.
    SideBySide::Print("PNG 1024x1024, LoadImage against the bare decode", png, SideBySide::Goal::kNone, 0.0, "LoadImage", "bare", "ms", 1e6);
    SideBySide::Print("JPEG 1024x1024, LoadImage against the bare decode", jpeg, SideBySide::Goal::kNone, 0.0, "LoadImage", "bare", "ms",
                      1e6);
    benchmark::Shutdown();
    return 0;
}
