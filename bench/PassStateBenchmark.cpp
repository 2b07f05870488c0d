// Per-draw material set-up on the OpenGL ES 2.0 device, side by side in one run:
//   BM_SheetAndPass: 16 property values set on a property sheet (12 vectors, 4 floats), then the
//     pass state applied with that sheet (fog, programs, lighting, colour, blend, depth, raster
//     state); two passes alternate so every draw changes the device's blend, depth and cull state.
//   BM_RawDeviceStateCalls: the same 16 values stored in a plain array, then the device's state
//     calls the pass makes, given the device state objects and evaluated values directly.
// Printed: ns per draw of each and their ratio.
#include "Platform/EAGL/EAGLContext.h"
#include "bench/RatioReporter.h"
#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/Library/ShaderState.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace
{
    const int kProperties = 16;
    // Indices 0 to 11 are set as vectors and 12 to 15 as floats, so ids[kVectors] is the first
    // float property.
    const int kVectors = 12;

    // Shared by both benchmarks: one applies the states through the sheet, the other reads the
    // blend, depth and raster objects out of the same states, so both hand the device the same
    // state.
    struct PassSetup
    {
        Quelvar::ShaderState states[2];
        Quelvar::PropertySheet sheet;
        int ids[kProperties];
    };

    // Borrowed pointers. main owns both objects and sets these before the run, because a benchmark
    // function receives nothing but its State.
    GfxDeviceGLES20* g_Device = nullptr;
    PassSetup* g_Setup = nullptr;

    // Builds two passes that differ in each state the draw is meant to change: pass 0 is opaque
    // (One/Zero, depth test Always, no culling), pass 1 is alpha blended
    // (SrcAlpha/OneMinusSrcAlpha, LEqual, back faces culled).
    void MakePasses(PassSetup& setup)
    {
        for (int i = 0; i < kProperties; ++i)
            setup.ids[i] = Quelvar::PropertyName::Init(("_BenchProperty" + std::to_string(i)).c_str());
        for (int p = 0; p < 2; ++p)
        {
            Quelvar::ParserShaderState parsed;
            parsed.fogMode = kFogDisabled;
            parsed.srcBlend = parsed.srcBlendAlpha = p ? kBlendSrcAlpha : kBlendOne;
            parsed.dstBlend = parsed.dstBlendAlpha = p ? kBlendOneMinusSrcAlpha : kBlendZero;
            parsed.zTest = p ? kFuncLEqual : kFuncAlways;
            parsed.cullMode = p ? kCullBack : kCullOff;
            // The colour refers to vector property 0 and the alpha reference to float property 12.
            // The raw loop passes the same two entries, values[0] and values[12][0], without a
            // lookup.
            parsed.color.ref = setup.ids[0];
            parsed.alphaTestRef.ref = setup.ids[kVectors];
            Quelvar::UsedProperties used;
            setup.states[p].FromParserState(parsed, used);
        }
    }

    void BM_SheetAndPass(benchmark::State& state)
    {
        PassSetup& setup = *g_Setup;
        float value = 0.0f;
        int pass = 0;
        for (auto _ : state)
        {
            // A power of two adds without rounding while the sum is small, so successive draws set
            // different values; 1024 draws add exactly 1.0.
            value += 1.0f / 1024.0f;
            for (int i = 0; i < kVectors; ++i)
                setup.sheet.SetVector(setup.ids[i], value, value, value, 1.0f);
            for (int i = kVectors; i < kProperties; ++i)
                setup.sheet.SetFloat(setup.ids[i], value);
            benchmark::DoNotOptimize(setup.states[pass].Apply(&setup.sheet));
            // Flips between 0 and 1, so consecutive draws use different passes.
            pass ^= 1;
        }
    }
    BENCHMARK(BM_SheetAndPass);

    void BM_RawDeviceStateCalls(benchmark::State& state)
    {
        PassSetup& setup = *g_Setup;
        GfxDeviceGLES20& device = *g_Device;
        float values[kProperties][4];
        float value = 0.0f;
        int pass = 0;
        // A null program for each shader type, as the passes are built without programs.
        Quelvar::SubProgram* none[kShaderTypeCount] = {};
        for (auto _ : state)
        {
            value += 1.0f / 1024.0f;
            for (int i = 0; i < kVectors; ++i)
            {
                values[i][0] = values[i][1] = values[i][2] = value;
                values[i][3] = 1.0f;
            }
            // Float rows fill only component 0; the other three stay unset and are not read by the
            // calls below.
            for (int i = kVectors; i < kProperties; ++i)
                values[i][0] = value;
            // Only values[0] and values[12][0] are read later. This makes the compiler carry out
            // all 16 stores, so that their cost stays in the measurement.
            benchmark::DoNotOptimize(values);
            // The state objects were made once in MakePasses, so their creation is not part of the
            // timed loop.
            const Quelvar::ShaderState& s = setup.states[pass];
            device.DisableFog();
            device.SetShaders(none, nullptr);
            device.SetFixedFunctionLighting(false, false, kColorMatDisabled);
            device.SetColor(values[0]);
            device.SetBlendState(s.blendState, values[kVectors][0]);
            device.SetDepthState(s.depthState);
            device.SetRasterState(s.rasterState);
            pass ^= 1;
        }
    }
    BENCHMARK(BM_RawDeviceStateCalls);
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Declared before the device so that it is destroyed after it, on the early return below as
    // well.
    std::unique_ptr<EAGLContext> context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, 64, 64));
    if (!context)
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 pbuffer context: %s\n", EAGLContext::GetLastError());
        return 1;
    }
    std::unique_ptr<GfxDeviceGLES20> device(static_cast<GfxDeviceGLES20*>(CreateGLES20GfxDevice()));
    if (!device)
        return 1;
    // The device is made current before MakePasses builds the pass states, and stays so until they
    // are gone.
    SetGfxDevice(device.get());
    g_Device = device.get();
    {
        // The inner block ends the life of the sheet and the states while the device still exists.
        // Moving setup out to main's scope would destroy them after device.reset().
        PassSetup setup;
        MakePasses(setup);
        g_Setup = &setup;
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double pass = reporter.cpuTime["BM_SheetAndPass"];
        const double raw = reporter.cpuTime["BM_RawDeviceStateCalls"];
        // Both times must be positive, which also keeps the ratio from dividing by zero.
        if (pass > 0 && raw > 0)
        {
            std::printf("\n16 properties set and a pass applied: %.1f ns per draw\n", pass);
            std::printf("the same values and the device's raw state calls: %.1f ns per draw\n", raw);
            std::printf("ratio (sheet and pass / raw calls): %.2f\n", pass / raw);
        }
        g_Setup = nullptr;
    }
    // The global pointer is cleared before the device is deleted, so it does not dangle.
    SetGfxDevice(nullptr);
    device.reset();
    benchmark::Shutdown();
    return 0;
}
