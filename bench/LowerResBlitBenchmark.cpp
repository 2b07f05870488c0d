// A reduced-resolution frame (320 x 480) drawn over the 640 x 960 screen on Mesa OpenGL ES 2.0:
// through the image filters' copy material and the blit texture, against the framebuffer blit,
// in the same run. Each iteration ends with glFinish, so the time is the GPU's (Mesa renders on
// the CPU) plus the submission. Goal: the material <= 1.3x the framebuffer blit.
#include "Classes/GlesSupport.h"
#include "Classes/InterfaceOrientation.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIWindowBackend.h"
#include "PlatformDependent/iPhonePlayer/Screen/ScreenManagerIPhone.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/SideBySideCases.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Sets up the engine, the graphics device and a filled low-resolution frame once, then times two
// ways of drawing that frame onto the system framebuffer. The constructor leaves its results in
// global state: the registered managers, the current device and the main surface. Both cases call
// TheScreen before they read that surface, which makes the set-up happen ahead of the timed loop.
// main measures the two cases in a table and then against each other.
struct Screen
{
    Screen()
    {
        InitializeEngine();
        PlayerSettings* settings = static_cast<PlayerSettings*>(CreateObjectOfClass(ClassID(PlayerSettings), 0, kMemBaseObject, kCreateObjectDefault));
        settings->SetTargetGlesGraphics(1);
        SetGameManager(kPlayerSettingsSlot, settings);
        ScriptMapper* mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID(ScriptMapper), 0, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kScriptMapperSlot, mapper);
        UIWindowBackendSetAllowed(false);
        UIDeviceResetSettings();
        InitializeScreenManager();
        CreateWindowAndViews();
        device = CreateShellGfxDevice();
        if (device == nullptr)
            std::abort();
        SetGfxDevice(device);
        EAGLSurface& surface = GetMainSurface();
        // The target size goes into the surface before CreateExtraBuffers, which is handed nothing
        // but the surface. The cases later pass the same two fields as the source size of the
        // blit.
        surface.targetWidth = 320;
        surface.targetHeight = 480;
        CreateExtraBuffers(surface);
        GetScreenManagerIPhone()->SetNativeSize(320, 480);
        std::ifstream file(MIREL_SOURCE_DIR "/Runtime/Shaders/Builtin/Internal-BlitCopy.shader");
        // The extra parentheses around the first iterator keep this line from being parsed as a
        // function declaration.
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        shader->SetText(text);
        // The shader is registered under the name it reports itself, so SetText has to come first.
        mapper->AddShader(*shader, shader->GetShaderName());
        // Asking for the material during set-up stops the program here when there is none, rather
        // than in the middle of a measurement.
        if (ImageFilters::GetBlitCopyMaterial() == nullptr)
            std::abort();
        // The source frame gets one flat colour here and the timed loops do not redraw it, so its
        // cost stays out of both figures.
        gles().BindFramebuffer(GL_FRAMEBUFFER, surface.lowerResFramebuffer);
        gles().ClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        gles().Clear(GL_COLOR_BUFFER_BIT);
    }
    GfxDevice* device = nullptr;
};

Screen& TheScreen()
{
    static Screen screen;
    return screen;
}

void BM_CopyMaterialBlit(benchmark::State& state)
{
    TheScreen();
    const EAGLSurface& surface = GetMainSurface();
    for (auto _ : state)
    {
        // Binding the target in every iteration makes each blit start from the same framebuffer,
        // whatever the previous one left bound. The other case does the same, so the cost is on
        // both sides.
        gles().BindFramebuffer(GL_FRAMEBUFFER, surface.systemFramebuffer);
        if (!BlitLowerResTargetWithMaterial(surface.lowerResTexture, surface.targetWidth, surface.targetHeight, surface.width, surface.height))
            state.SkipWithError("no copy material");
        gles().Finish();
    }
}

void BM_FramebufferBlit(benchmark::State& state)
{
    TheScreen();
    const EAGLSurface& surface = GetMainSurface();
    for (auto _ : state)
    {
        gles().BindFramebuffer(GL_FRAMEBUFFER, surface.systemFramebuffer);
        if (!BlitLowerResTargetWithFramebuffer(surface.targetWidth, surface.targetHeight, surface.width, surface.height))
            state.SkipWithError("no framebuffer blit");
        gles().Finish();
    }
}
} // namespace

// Real time is used because the CPU time of this thread alone would miss work done on Mesa's own
// threads while glFinish waits. It also adds a suffix after a slash to the case's name, which the
// slash ending the filter in main relies on.
BENCHMARK(BM_CopyMaterialBlit)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramebufferBlit)->UseRealTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reference table, then the pair in alternating rounds (bench/SideBySideCases.h), on real
    // time: each frame ends with glFinish.
    SideBySide::RunReferenceTable("^BM_(CopyMaterialBlit|FramebufferBlit)/");
    std::printf("\nA 320 x 480 frame over the 640 x 960 screen, per frame with glFinish, side by side (median of the rounds' ratios [97%% interval]):\n");
    // With a framebuffer blit of 1000 us, the copy material meets the goal up to 1300 us.
    SideBySide::CompareCases("the copy material against the framebuffer blit", {"copy material", &BM_CopyMaterialBlit, {}, true},
                             {"framebuffer blit", &BM_FramebufferBlit, {}, true}, SideBySide::Goal::kAtMost, 1.3, SideBySide::kCaseReal, "us real", 1e3);
    return 0;
}
