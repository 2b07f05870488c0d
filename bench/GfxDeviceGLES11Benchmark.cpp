// The OpenGL ES 1.1 device against plain OpenGL ES 1.1, side by side in one run, on a Mesa pbuffer:
//   BM_DeviceRepeatedState: one draw's state set through the device while nothing changes (blend,
//     depth, raster, texture, colour, material): the cache turns every request into a comparison.
//   BM_DirectStateCalls: the same state issued straight to GL each time.
//   BM_DeviceImmediateQuad: one quad through immediate mode (begin, colour, four vertices, end).
//   BM_DirectQuad: the same quad drawn straight from client arrays set up once.
// Printed: ns per draw of each and the ratios device / direct, in alternating rounds.
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles11/GfxDeviceGLES.h"
#include "bench/SideBySideCases.h"

#include <GLES/gl.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
// The cases reach the device and the texture through these two globals, because a benchmark
// function is handed only its State. The pointer is borrowed: main's unique_ptr owns the device,
// so cases may run only between its creation there and device.reset().
GfxDeviceGLES* g_Device = nullptr;
TextureID g_Texture = 0;

// Fields the caller does not set afterwards read as zero instead of being indeterminate. T has to
// be a plain type, since memset writes over the whole object.
template<class T>
T ZeroFilled()
{
    T value;
    std::memset(&value, 0, sizeof(value));
    return value;
}

struct DeviceStates
{
    const DeviceBlendState* blend;
    const DeviceDepthState* depth;
    const DeviceRasterState* raster;
};

// Builds the state objects whose GL equivalents BM_DirectStateCalls issues by hand: source alpha
// over one minus source alpha, less-or-equal depth with writes on, and back-face culling. A value
// changed here must change there too, or the ratio compares different work.
DeviceStates MakeStates(GfxDeviceGLES& device)
{
    GfxBlendState blend = ZeroFilled<GfxBlendState>();
    blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
    blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    // 15 is binary 1111, one bit for each of the four channels, to match the four GL_TRUE
    // arguments of ColorMask in the direct case.
    blend.renderTargetWriteMask = 15;
    GfxDepthState depth = ZeroFilled<GfxDepthState>();
    depth.depthFunc = kFuncLEqual;
    depth.depthWrite = 1;
    GfxRasterState raster = ZeroFilled<GfxRasterState>();
    raster.cullMode = kCullBack;
    return {device.CreateBlendState(blend), device.CreateDepthState(depth), device.CreateRasterState(raster)};
}

const float kColor[4] = {1, 1, 1, 1};
const float kAmbient[4] = {0.2f, 0.2f, 0.2f, 1}, kDiffuse[4] = {1, 1, 1, 1}, kBlack[4] = {0, 0, 0, 1};

void BM_DeviceRepeatedState(benchmark::State& state)
{
    GfxDeviceGLES& device = *g_Device;
    // The states are created before the loop, so only setting them is timed, and every pass hands
    // over the same three pointers.
    const DeviceStates states = MakeStates(device);
    for (auto _ : state)
    {
        device.SetBlendState(states.blend, 0.0f);
        device.SetDepthState(states.depth);
        device.SetRasterState(states.raster);
        device.SetTexture(kShaderFragment, 0, 0, g_Texture, kTexDim2D, 0.0f);
        device.SetColor(kColor);
        device.SetMaterial(kAmbient, kDiffuse, kBlack, kBlack, 0.0f);
    }
}
BENCHMARK(BM_DeviceRepeatedState);

void BM_DirectStateCalls(benchmark::State& state)
{
    // The function table is fetched once, outside the timed loop, so the loop pays for the GL
    // calls alone.
    const GLESFunctions& gl = gles();
    for (auto _ : state)
    {
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Enable(GL_BLEND);
        gl.Disable(GL_ALPHA_TEST);
        gl.DepthFunc(GL_LEQUAL);
        gl.Enable(GL_DEPTH_TEST);
        gl.DepthMask(GL_TRUE);
        gl.CullFace(GL_BACK);
        gl.Enable(GL_CULL_FACE);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, g_Texture);
        gl.Color4f(1, 1, 1, 1);
        // One call per property: these five calls together answer to the single SetMaterial of the
        // device case. OpenGL ES 1.1 accepts no face argument but GL_FRONT_AND_BACK.
        gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, kAmbient);
        gl.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, kDiffuse);
        gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kBlack);
        gl.Materialfv(GL_FRONT_AND_BACK, GL_EMISSION, kBlack);
        gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
    }
}
BENCHMARK(BM_DirectStateCalls);

void BM_DeviceImmediateQuad(benchmark::State& state)
{
    GfxDeviceGLES& device = *g_Device;
    for (auto _ : state)
    {
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(1, 1, 1, 1);
        device.ImmediateVertex(10, 10, 0);
        device.ImmediateVertex(10, 20, 0);
        device.ImmediateVertex(20, 20, 0);
        device.ImmediateVertex(20, 10, 0);
        device.ImmediateEnd();
    }
    // GL may still hold queued draws when the loop ends. Waiting here, after the timing has
    // stopped, keeps them from running on into the next case.
    gles().Finish();
}
BENCHMARK(BM_DeviceImmediateQuad);

void BM_DirectQuad(benchmark::State& state)
{
    const GLESFunctions& gl = gles();
    // Zero-filling gives each vertex z = 0, as in the immediate case, and zero normals and texture
    // coordinates.
    ImmediateVertexGLES vertices[4] = {};
    const float corners[4][2] = {{10, 10}, {10, 20}, {20, 20}, {20, 10}};
    for (int i = 0; i < 4; ++i)
    {
        vertices[i].vertex[0] = corners[i][0];
        vertices[i].vertex[1] = corners[i][1];
        // Four bytes of 255 are read as normalised unsigned bytes, so each channel becomes 1.0,
        // the same as ImmediateColor(1, 1, 1, 1).
        std::memset(vertices[i].color, 255, 4);
    }
    // OpenGL ES has no quad primitive, so the four corners become two triangles, (1, 2, 0) and (2,
    // 3, 0), sharing the diagonal from corner 0 to corner 2.
    const uint16_t indices[6] = {1, 2, 0, 2, 3, 0};
    const GLsizei stride = sizeof(ImmediateVertexGLES);
    // With no array buffer bound, the pointers below are addresses in client memory; with one
    // bound, GL would take them as offsets into it.
    gl.BindBuffer(GL_ARRAY_BUFFER, 0);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_NORMAL_ARRAY);
    gl.EnableClientState(GL_COLOR_ARRAY);
    gl.VertexPointer(3, GL_FLOAT, stride, vertices[0].vertex);
    gl.NormalPointer(GL_FLOAT, stride, vertices[0].normal);
    gl.ColorPointer(4, GL_UNSIGNED_BYTE, stride, vertices[0].color);
    for (int unit = 0; unit < gGraphicsCaps.maxTexUnits; ++unit)
    {
        // The unit has to be selected first, because the enable and the pointer that follow apply
        // to the client unit selected at that moment.
        gl.ClientActiveTexture(GL_TEXTURE0 + unit);
        gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.TexCoordPointer(2, GL_FLOAT, stride, vertices[0].texCoords[unit]);
    }
    for (auto _ : state)
        gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
    gles().Finish();
    g_Device->InvalidateState(); // the client arrays are the device's again
}
BENCHMARK(BM_DirectQuad);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The 64x64 surface matches the viewport set below and leaves room for the quad, which spans
    // 10 to 20 on both axes. The context comes before the device, whose GL calls need a current
    // one.
    std::unique_ptr<EAGLContext> context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES1, 64, 64));
    if (!context)
    {
        std::fprintf(stderr, "no OpenGL ES 1.1 pbuffer context: %s\n", EAGLContext::GetLastError());
        return 1;
    }
    std::unique_ptr<GfxDeviceGLES> device(static_cast<GfxDeviceGLES*>(CreateGLESGfxDevice()));
    if (!device)
        return 1;
    SetGfxDevice(device.get());
    g_Device = device.get();
    g_Texture = device->CreateTextureID();
    // Four white texels of four bytes each: 2 x 2 x 4 = 16 bytes.
    const uint8_t texels[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    device->UploadTexture2D(g_Texture, kTexDim2D, texels, sizeof(texels), 2, 2, 4, 1, 0, 0, 0, 0);
    device->SetViewport(0, 0, 64, 64);

    // The reference table, then each pair in alternating rounds (bench/SideBySideCases.h).
    SideBySide::RunReferenceTable();
    using SideBySide::Case;
    std::printf("\nside by side (median of the rounds' ratios [97%% interval]):\n");
    SideBySide::CompareCases("unchanged draw state", Case {"through the device", &BM_DeviceRepeatedState},
                             Case {"straight to GL", &BM_DirectStateCalls}, SideBySide::Goal::kNone, 0.0);
    SideBySide::CompareCases("immediate quad", Case {"through the device", &BM_DeviceImmediateQuad},
                             Case {"one draw from arrays set up once", &BM_DirectQuad}, SideBySide::Goal::kNone, 0.0);
    // Teardown runs backwards: the texture goes while its device is alive, the global device is
    // cleared before the object is destroyed, and the context outlives both because its unique_ptr
    // is released only when main returns.
    device->DeleteTexture(g_Texture);
    SetGfxDevice(nullptr);
    device.reset();
    benchmark::Shutdown();
    return 0;
}
