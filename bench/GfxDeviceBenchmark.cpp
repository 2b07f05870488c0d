// The OpenGL ES 2.0 device's immediate mode against plain GL, side by side in one run.
//
// A frame is 1,000 draws of the same small quad with unchanged state: once through the device
// (ImmediateBegin / colour / four vertices / ImmediateEnd), once issued straight to GL with the
// same program, vertex layout, attribute arrays and index buffer, set up once beforehand. Printed:
// CPU time of the issuing thread per frame (median over the frames) and GL calls per draw.
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexAttributesGLES20.h"
#include "Runtime/Math/Matrix4x4.h"
#include "tests/Support/GLESRecorder.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace
{
const int kDrawsPerFrame = 1000;
const int kFrames = 40;
const int kSize = 256;

double ThreadCPUMicroseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void DeviceFrame(GfxDeviceGLES20& device)
{
    for (int i = 0; i < kDrawsPerFrame; ++i)
    {
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(1, 1, 1, 1);
        device.ImmediateVertex(10, 10, 0);
        device.ImmediateVertex(10, 20, 0);
        device.ImmediateVertex(20, 20, 0);
        device.ImmediateVertex(20, 10, 0);
        device.ImmediateEnd();
    }
}

// The same quad straight to GL: everything bound once, one glDrawElements per draw.
struct DirectPath
{
    GLuint program = 0, vertexShader = 0, fragmentShader = 0, indexBuffer = 0;
    ImmediateVertexGLES20 vertices[4] = {};

    GLuint Compile(GLenum type, const char* source)
    {
        GLuint shader = gles().CreateShader(type);
        gles().ShaderSource(shader, 1, &source, nullptr);
        gles().CompileShader(shader);
        return shader;
    }

    void Setup(const Matrix4x4f& mvp)
    {
        const GLESFunctions& gl = gles();
        vertexShader = Compile(GL_VERTEX_SHADER,
                               "attribute highp vec4 _glesVertex;\nattribute lowp vec4 _glesColor;\nuniform highp mat4 u_mvp;\n"
                               "varying lowp vec4 v_color;\nvoid main() { gl_Position = u_mvp * _glesVertex; v_color = _glesColor; }\n");
        fragmentShader = Compile(GL_FRAGMENT_SHADER, "precision mediump float;\nvarying lowp vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n");
        program = gl.CreateProgram();
        gl.BindAttribLocation(program, 0, "_glesVertex");
        gl.BindAttribLocation(program, 1, "_glesColor");
        gl.AttachShader(program, vertexShader);
        gl.AttachShader(program, fragmentShader);
        gl.LinkProgram(program);
        gl.UseProgram(program);
        gl.UniformMatrix4fv(gl.GetUniformLocation(program, "u_mvp"), 1, GL_FALSE, mvp.GetPtr());

        const float corners[4][2] = {{10, 10}, {10, 20}, {20, 20}, {20, 10}};
        for (int i = 0; i < 4; ++i)
        {
            vertices[i].vertex[0] = corners[i][0];
            vertices[i].vertex[1] = corners[i][1];
            for (uint8_t& c : vertices[i].color)
                c = 255;
        }
        const uint16_t indices[6] = {1, 2, 0, 2, 3, 0};
        gl.GenBuffers(1, &indexBuffer);
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);

        // The same arrays the device's immediate mode feeds: position, colour, normal, texcoords.
        const GLsizei stride = sizeof(ImmediateVertexGLES20);
        const uint8_t* base = reinterpret_cast<const uint8_t*>(vertices);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(ImmediateVertexGLES20, vertex));
        gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(ImmediateVertexGLES20, color));
        gl.VertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(ImmediateVertexGLES20, normal));
        for (int location = 0; location < 3 + gGraphicsCaps.maxTexUnits && location < gGraphicsCaps.maxVertexAttribs; ++location)
        {
            if (location >= 3)
                gl.VertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(ImmediateVertexGLES20, texCoords) + (location - 3) * 12);
            gl.EnableVertexAttribArray(location);
        }
    }

    void Frame() const
    {
        const GLESFunctions& gl = gles();
        for (int i = 0; i < kDrawsPerFrame; ++i)
            gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    }

    void Teardown()
    {
        const GLESFunctions& gl = gles();
        gl.DeleteBuffers(1, &indexBuffer);
        gl.DeleteProgram(program);
        gl.DeleteShader(vertexShader);
        gl.DeleteShader(fragmentShader);
    }
};
} // namespace

int main()
{
    std::unique_ptr<EAGLContext> context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, kSize, kSize));
    if (!context)
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 pbuffer context: %s\n", EAGLContext::GetLastError());
        return 1;
    }
    std::unique_ptr<GfxDeviceGLES20> device(static_cast<GfxDeviceGLES20*>(CreateGLES20GfxDevice()));
    if (!device)
        return 1;
    SetGfxDevice(device.get());

    Matrix4x4f projection;
    projection.SetOrtho(0, kSize, 0, kSize, -1, 1);
    GfxDepthState depth = {};
    depth.depthFunc = kFuncDisabled;
    GfxRasterState raster = {};
    GfxBlendState blend = {};
    blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
    blend.renderTargetWriteMask = 15;

    auto deviceSetup = [&] {
        device->InvalidateState();
        device->SetViewport(0, 0, kSize, kSize);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetDepthState(device->CreateDepthState(depth));
        device->SetRasterState(device->CreateRasterState(raster));
        device->SetBlendState(device->CreateBlendState(blend), 0.0f);
        DeviceFrame(*device); // warm: programs built, buffers made
        gles().Finish();
    };
    DirectPath direct;

    std::vector<double> deviceTimes, directTimes;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        deviceSetup();
        double start = ThreadCPUMicroseconds();
        DeviceFrame(*device);
        deviceTimes.push_back(ThreadCPUMicroseconds() - start);
        gles().Finish();

        // The direct path changes GL behind the device's back; the device is invalidated above.
        direct.Setup(projection);
        direct.Frame(); // warm
        gles().Finish();
        start = ThreadCPUMicroseconds();
        direct.Frame();
        directTimes.push_back(ThreadCPUMicroseconds() - start);
        gles().Finish();
        direct.Teardown();
    }

    // GL calls per draw, counted over one frame of each path.
    deviceSetup();
    double deviceCalls = 0, directCalls = 0;
    {
        GLESRecorder recorder;
        recorder.SetKeepTexts(false);
        DeviceFrame(*device);
        deviceCalls = static_cast<double>(recorder.Total()) / kDrawsPerFrame;
    }
    gles().Finish();
    direct.Setup(projection);
    {
        GLESRecorder recorder;
        recorder.SetKeepTexts(false);
        direct.Frame();
        directCalls = static_cast<double>(recorder.Total()) / kDrawsPerFrame;
    }
    gles().Finish();
    direct.Teardown();

    const double deviceMedian = Median(deviceTimes);
    const double directMedian = Median(directTimes);
    std::printf("Immediate-mode quad, %d draws per frame, unchanged state, %d frames (%s)\n", kDrawsPerFrame, kFrames, gGraphicsCaps.rendererString.c_str());
    std::printf("  device (ImmediateBegin..End): %9.1f us CPU per frame, %.2f GL calls per draw\n", deviceMedian, deviceCalls);
    std::printf("  direct GL (glDrawElements):   %9.1f us CPU per frame, %.2f GL calls per draw\n", directMedian, directCalls);
    std::printf("  ratio device / direct:        %9.2f (goal: at most 1.30)\n", deviceMedian / directMedian);

    SetGfxDevice(nullptr);
    device.reset();
    return 0;
}
