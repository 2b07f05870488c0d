// The OpenGL ES 2.0 device against plain GL, side by side in one run.
//
// Unchanged state: a frame is 1,000 draws of the same small quad through the device
// (ImmediateBegin / colour / four vertices / ImmediateEnd), and issued straight to GL with the
// same program, vertex layout, attribute arrays and index buffer, set up once beforehand.
//
// Two materials: a frame is 1,000 draws of the quad alternating between two materials, each a
// texture with its own program and uniforms: through the device (fixed-function materials:
// SetTextureCombiners; shader materials: SetShaders with the material's property sheet; the
// device picks the program, binds the texture and uploads what changed), and straight to GL with
// the same two programs and a hand-written cache of the current program, the bound texture and
// each program's uniform values.
//
// Sprites: a frame is 1,000 textured-sprite quads (position, colour, uv0), each with its own
// world matrix, queued through the batch queue (BatchRenderer), merged by the run's multi-item
// render into one dynamic batch and drawn from the device's dynamic buffer; against the same quads batched by
// hand: transformed on the CPU into one array, uploaded with one glBufferData and drawn with one
// glDrawElements from a static index buffer.
//
// Printed: CPU time of the issuing thread per frame, a frame of each path per round in alternating
// rounds (median of the rounds' ratios with its interval), and GL calls per draw.
#include "Platform/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/VertexAttributesGLES20.h"
#include "Runtime/GfxDevice/Renderers/BaseRenderer.h"
#include "Runtime/GfxDevice/Buffers/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/SubProgram.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/State/TexEnv.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "bench/SideBySide.h"
#include "tests/Support/GLESRecorder.h"
#include "tests/Support/ShaderTextureDouble.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <memory>
#include <vector>

namespace
{
const int kDrawsPerFrame = 1000;
const int kFrames = 40;
const int kSize = 256;

void DrawDeviceQuad(GfxDeviceGLES20& device)
{
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1, 1, 1, 1);
    device.ImmediateVertex(10, 10, 0);
    device.ImmediateVertex(10, 20, 0);
    device.ImmediateVertex(20, 20, 0);
    device.ImmediateVertex(20, 10, 0);
    device.ImmediateEnd();
}

void DeviceFrame(GfxDeviceGLES20& device)
{
    for (int i = 0; i < kDrawsPerFrame; ++i)
        DrawDeviceQuad(device);
}

GLuint CompileDirect(GLenum type, const std::string& source)
{
    GLuint shader = gles().CreateShader(type);
    const char* text = source.c_str();
    gles().ShaderSource(shader, 1, &text, nullptr);
    gles().CompileShader(shader);
    return shader;
}

GLuint LinkDirect(GLuint vertexShader, GLuint fragmentShader)
{
    const GLESFunctions& gl = gles();
    GLuint program = gl.CreateProgram();
    gl.BindAttribLocation(program, 0, "_glesVertex");
    gl.BindAttribLocation(program, 1, "_glesColor");
    gl.BindAttribLocation(program, 3, "_glesMultiTexCoord0");
    gl.AttachShader(program, vertexShader);
    gl.AttachShader(program, fragmentShader);
    gl.LinkProgram(program);
    return program;
}

// The quad the device's immediate mode draws, with the same arrays: position, colour, normal and
// the texture coordinates, from client memory; indices from a buffer.
struct DirectQuad
{
    GLuint indexBuffer = 0;
    ImmediateVertexGLES20 vertices[4] = {};

    void Setup()
    {
        const GLESFunctions& gl = gles();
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

    void Teardown() { gles().DeleteBuffers(1, &indexBuffer); }
};

// The same quad straight to GL: everything bound once, one glDrawElements per draw.
struct DirectPath
{
    GLuint program = 0, vertexShader = 0, fragmentShader = 0;
    DirectQuad quad;

    void Setup(const Matrix4x4f& mvp)
    {
        const GLESFunctions& gl = gles();
        vertexShader = CompileDirect(GL_VERTEX_SHADER,
                                     "attribute highp vec4 _glesVertex;\nattribute lowp vec4 _glesColor;\nuniform highp mat4 u_mvp;\n"
                                     "varying lowp vec4 v_color;\nvoid main() { gl_Position = u_mvp * _glesVertex; v_color = _glesColor; }\n");
        fragmentShader = CompileDirect(GL_FRAGMENT_SHADER, "precision mediump float;\nvarying lowp vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n");
        program = LinkDirect(vertexShader, fragmentShader);
        gl.UseProgram(program);
        gl.UniformMatrix4fv(gl.GetUniformLocation(program, "u_mvp"), 1, GL_FALSE, mvp.GetPtr());
        quad.Setup();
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
        quad.Teardown();
        gl.DeleteProgram(program);
        gl.DeleteShader(vertexShader);
        gl.DeleteShader(fragmentShader);
    }
};

// [SECTION] Two materials

enum { kSrcTexture = 1, kSrcConstant = 2, kSrcPrimary = 3 };

uint32_t CombinerWord(int operation, int sourceA, int sourceB)
{
    return static_cast<uint32_t>(sourceB | (operation << 8) | (sourceA << 16) | (1 << 24));
}

int PropertyID(const char* name)
{
    Quelvar::PropertyName property;
    Quelvar::PropertyName::Init(property, name);
    return property.index;
}

const char kMaterialVertexText[] =
    "attribute highp vec4 _glesVertex;\nattribute highp vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n"
    "varying highp vec2 uv;\nvoid main()\n{\n    gl_Position = glstate_matrix_mvp * _glesVertex;\n    uv = _glesMultiTexCoord0.xy;\n}\n";
const char* const kShaderFragments[2] = {
    "uniform sampler2D _MainTex;\nuniform lowp vec4 _Color;\nvarying highp vec2 uv;\n"
    "void main()\n{\n    gl_FragColor = texture2D(_MainTex, uv) * _Color;\n}\n",
    "uniform sampler2D _MainTex;\nuniform lowp vec4 _Color;\nvarying highp vec2 uv;\n"
    "void main()\n{\n    gl_FragColor = texture2D(_MainTex, uv) + _Color;\n}\n",
};

// A material as the direct path sees it: a program, a texture and the uniform values it needs.
struct DirectMaterial
{
    GLuint program = 0, vertexShader = 0, fragmentShader = 0;
    GLuint texture = 0;
    std::vector<std::pair<GLint, std::vector<float>>> vectors; // location, value
    std::vector<std::pair<GLint, Matrix4x4f>> matrices;
    bool uploaded = false; // the hand-written cache: each program's uniforms are set once
};

// The two materials issued straight to GL, with a cache of the current program and texture.
struct DirectMaterialsPath
{
    DirectMaterial materials[2];
    DirectQuad quad;
    GLuint currentProgram = 0;
    GLuint boundTexture = 0;
    bool cacheKnown = false;

    void Setup(const std::string vertex[2], const std::string fragment[2], const GLuint textures[2], const Matrix4x4f& mvp, const float colors[2][4],
               const char* colorUniform, const char* matrixUniform, const char* samplerUniform)
    {
        const GLESFunctions& gl = gles();
        for (int m = 0; m < 2; ++m)
        {
            DirectMaterial& material = materials[m];
            material.vertexShader = CompileDirect(GL_VERTEX_SHADER, vertex[m]);
            material.fragmentShader = CompileDirect(GL_FRAGMENT_SHADER, fragment[m]);
            material.program = LinkDirect(material.vertexShader, material.fragmentShader);
            material.texture = textures[m];
            gl.UseProgram(material.program);
            gl.Uniform1i(gl.GetUniformLocation(material.program, samplerUniform), 0);
            material.matrices.push_back({gl.GetUniformLocation(material.program, matrixUniform), mvp});
            const GLint texMatrix = gl.GetUniformLocation(material.program, "glstate_matrix_texture0");
            if (texMatrix != -1)
                material.matrices.push_back({texMatrix, Matrix4x4f::identity});
            const GLint color = gl.GetUniformLocation(material.program, colorUniform);
            if (color != -1)
                material.vectors.push_back({color, std::vector<float>(colors[m], colors[m] + 4)});
            material.uploaded = false;
        }
        quad.Setup();
        gl.ActiveTexture(GL_TEXTURE0);
        cacheKnown = false;
    }

    void Frame()
    {
        const GLESFunctions& gl = gles();
        for (int i = 0; i < kDrawsPerFrame; ++i)
        {
            DirectMaterial& material = materials[i & 1];
            if (!cacheKnown || currentProgram != material.program)
            {
                gl.UseProgram(material.program);
                currentProgram = material.program;
            }
            if (!cacheKnown || boundTexture != material.texture)
            {
                gl.BindTexture(GL_TEXTURE_2D, material.texture);
                boundTexture = material.texture;
            }
            cacheKnown = true;
            if (!material.uploaded)
            {
                for (const auto& [location, value] : material.vectors)
                    gl.Uniform4fv(location, 1, value.data());
                for (const auto& [location, value] : material.matrices)
                    gl.UniformMatrix4fv(location, 1, GL_FALSE, value.GetPtr());
                material.uploaded = true;
            }
            gl.DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
    }

    void Teardown()
    {
        const GLESFunctions& gl = gles();
        quad.Teardown();
        for (DirectMaterial& material : materials)
        {
            gl.DeleteProgram(material.program);
            gl.DeleteShader(material.vertexShader);
            gl.DeleteShader(material.fragmentShader);
        }
    }
};

GLuint MakeTexture(GfxDeviceGLES20& device, uint8_t r, uint8_t g, uint8_t b)
{
    GLuint texture = 0;
    gles().GenTextures(1, &texture);
    const uint8_t texels[16] = {r, g, b, 255, r, g, b, 255, r, g, b, 255, r, g, b, 255};
    device.SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
    gles().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    return texture;
}

struct Result
{
    SideBySide::Result times;   // CPU microseconds per frame, device against direct
    double deviceCalls, directCalls;
};

// Times both paths a frame each in alternating rounds (bench/SideBySide.h), then counts GL calls
// over one frame of each. `deviceSetup` puts the device in a known state and warms it;
// `directSetup` and `directTeardown` build and free the direct path (which changes GL behind the
// device's back); both run outside the timing.
Result Measure(const std::function<void()>& deviceSetup, const std::function<void()>& deviceFrame, const std::function<void()>& directSetup,
               const std::function<void()>& directFrame, const std::function<void()>& directTeardown)
{
    auto cpuMicroseconds = [](const std::function<void()>& frame) {
        const double start = SideBySide::ThreadCPUNanoseconds();
        frame();
        return (SideBySide::ThreadCPUNanoseconds() - start) / 1e3;
    };
    Result result = {SideBySide::Measure(
                         kFrames,
                         [&] {
                             deviceSetup();
                             const double time = cpuMicroseconds(deviceFrame);
                             gles().Finish();
                             return time;
                         },
                         [&] {
                             directSetup();
                             directFrame(); // warm
                             gles().Finish();
                             const double time = cpuMicroseconds(directFrame);
                             gles().Finish();
                             directTeardown();
                             return time;
                         }),
                     0, 0};
    deviceSetup();
    {
        GLESRecorder recorder;
        recorder.SetKeepTexts(false);
        deviceFrame();
        result.deviceCalls = static_cast<double>(recorder.Total()) / kDrawsPerFrame;
    }
    gles().Finish();
    directSetup();
    directFrame();
    {
        GLESRecorder recorder;
        recorder.SetKeepTexts(false);
        directFrame();
        result.directCalls = static_cast<double>(recorder.Total()) / kDrawsPerFrame;
    }
    gles().Finish();
    directTeardown();
    return result;
}

void Print(const char* title, const char* deviceLabel, const char* directLabel, const Result& r, double goal = 1.30)
{
    std::printf("%s, %d draws per frame, %d rounds (%s)\n", title, kDrawsPerFrame, kFrames, gGraphicsCaps.rendererString.c_str());
    std::printf("  GL calls per draw: device (%s) %.3f, direct GL (%s) %.3f\n", deviceLabel, r.deviceCalls, directLabel, r.directCalls);
    SideBySide::Print("  device against direct GL", r.times, SideBySide::Goal::kAtMost, goal, "device", "direct GL", "us CPU per frame");
}

// [SECTION] Sprites

// One sprite vertex: position, colour, uv0 (24 bytes), the dynamic buffer's interleaved layout.
struct SpriteVertex
{
    float position[3];
    uint8_t color[4];
    float uv[2];
};
static_assert(sizeof(SpriteVertex) == 24);

// The quad every sprite shares, as mesh data.
struct SpriteMesh
{
    SpriteVertex vertices[4];
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    VertexBufferData vertexData;
    IndexBufferData indexData;

    SpriteMesh()
    {
        const float corners[4][2] = {{0, 0}, {0, 6}, {6, 6}, {6, 0}};
        for (int i = 0; i < 4; ++i)
            vertices[i] = {{corners[i][0], corners[i][1], 0}, {255, 255, 255, 255}, {corners[i][0] / 6, corners[i][1] / 6}};
        vertexData.channels[0] = {0, 0, kChannelFormatFloat, 3};
        vertexData.channels[2] = {0, 12, kChannelFormatColor, 4};
        vertexData.channels[3] = {0, 16, kChannelFormatFloat, 2};
        vertexData.streams[0] = {(1u << 0) | (1u << 2) | (1u << 3), 0, sizeof(SpriteVertex), {}};
        vertexData.buffer = reinterpret_cast<uint8_t*>(vertices);
        vertexData.bufferSize = sizeof(vertices);
        vertexData.vertexCount = 4;
        indexData = {indices, sizeof(indices), 6};
    }
};

class SpriteRenderer : public BaseRenderer
{
public:
    explicit SpriteRenderer(const SpriteMesh& mesh) : BaseRenderer(kRendererMesh), m_Mesh(&mesh) {}
    SpriteRenderer(const SpriteRenderer& other) : BaseRenderer(kRendererMesh), m_Mesh(other.m_Mesh) {}
    void Render(int, const Quelvar::ChannelAssigns&) override {}
    void RefreshTransformCache() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    int32_t GetMaterialInstanceID(int) const override { return 0; }
    const SpriteMesh& GetMesh() const { return *m_Mesh; }

private:
    const SpriteMesh* m_Mesh;
};

// The sprites' multi-item render: the whole run as one dynamic batch (the mesh renderer's own
// choice of runs is measured with real mesh renderers in bench_meshrenderer).
void MergeSprites(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& pass)
{
    GfxDevice& device = GetGfxDevice();
    if (!device.BeginDynamicBatching(pass, (1u << 0) | (1u << 2) | (1u << 3), count * 4, count * 6, kPrimitiveTriangles))
        return;
    for (size_t i = 0; i < count; ++i)
    {
        const SpriteMesh& mesh = static_cast<const SpriteRenderer*>(items[i].renderer)->GetMesh();
        device.DynamicBatchMesh(items[i].worldMatrix, mesh.vertexData, 0, 4, mesh.indexData, 0, 6);
    }
    device.EndDynamicBatching(items[0].transformType);
}

Matrix4x4f SpriteMatrix(int i)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(static_cast<float>((i * 7) % (kSize - 6)), static_cast<float>((i * 13) % (kSize - 6)), 0));
    return m;
}

// The same quads batched by hand: uploaded into GL buffers, or (clientMemory) drawn from CPU
// memory as the device's dynamic buffer draws them.
struct HandBatchedSprites
{
    bool clientMemory = false;
    GLuint program = 0, vertexShader = 0, fragmentShader = 0;
    GLuint vertexBuffer = 0, indexBuffer = 0;
    std::vector<SpriteVertex> batch;
    std::vector<uint16_t> indices;
    const SpriteMesh* mesh = nullptr;
    const std::vector<Matrix4x4f>* matrices = nullptr;

    // The program is the one the device generates for the same state (its texts), so that both
    // paths shade the same vertices the same way.
    void Setup(const SpriteMesh& spriteMesh, const std::vector<Matrix4x4f>& spriteMatrices, const Matrix4x4f& mvp, const std::string& vertexText,
               const std::string& fragmentText)
    {
        mesh = &spriteMesh;
        matrices = &spriteMatrices;
        const GLESFunctions& gl = gles();
        vertexShader = CompileDirect(GL_VERTEX_SHADER, vertexText);
        fragmentShader = CompileDirect(GL_FRAGMENT_SHADER, fragmentText);
        program = LinkDirect(vertexShader, fragmentShader);
        gl.UseProgram(program);
        gl.UniformMatrix4fv(gl.GetUniformLocation(program, "glstate_matrix_mvp"), 1, GL_FALSE, mvp.GetPtr());
        indices.clear();
        for (int q = 0; q < kDrawsPerFrame; ++q)
            for (uint16_t index : spriteMesh.indices)
                indices.push_back(static_cast<uint16_t>(index + q * 4));
        batch.resize(static_cast<size_t>(kDrawsPerFrame) * 4);
        // Offsets into the bound buffer, or addresses in the CPU copy.
        const uint8_t* base = nullptr;
        if (clientMemory)
        {
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            gl.BindBuffer(GL_ARRAY_BUFFER, 0);
            base = reinterpret_cast<const uint8_t*>(batch.data());
        }
        else
        {
            gl.GenBuffers(1, &indexBuffer);
            gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
            gl.GenBuffers(1, &vertexBuffer);
            gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        }
        for (int location = 0; location < gGraphicsCaps.maxVertexAttribs; ++location)
            gl.DisableVertexAttribArray(location);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), base + offsetof(SpriteVertex, position));
        gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), base + offsetof(SpriteVertex, color));
        gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), base + offsetof(SpriteVertex, uv));
        gl.EnableVertexAttribArray(0);
        gl.EnableVertexAttribArray(1);
        gl.EnableVertexAttribArray(3);
    }

    void Frame()
    {
        const GLESFunctions& gl = gles();
        SpriteVertex* out = batch.data();
        for (int q = 0; q < kDrawsPerFrame; ++q)
        {
            const Matrix4x4f& m = (*matrices)[q];
            for (const SpriteVertex& v : mesh->vertices)
            {
                const Vector3f p = m.MultiplyPoint3(Vector3f(v.position[0], v.position[1], v.position[2]));
                *out = v;
                out->position[0] = p.x;
                out->position[1] = p.y;
                out->position[2] = p.z;
                ++out;
            }
        }
        if (clientMemory)
        {
            gl.DrawElements(GL_TRIANGLES, kDrawsPerFrame * 6, GL_UNSIGNED_SHORT, indices.data());
            return;
        }
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(SpriteVertex)), batch.data(), GL_STREAM_DRAW);
        gl.DrawElements(GL_TRIANGLES, kDrawsPerFrame * 6, GL_UNSIGNED_SHORT, nullptr);
    }

    void Teardown()
    {
        const GLESFunctions& gl = gles();
        gl.BindBuffer(GL_ARRAY_BUFFER, 0);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl.DeleteBuffers(1, &vertexBuffer);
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
    auto resetDevice = [&] {
        device->InvalidateState();
        device->SetViewport(0, 0, kSize, kSize);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f::identity);
        device->SetDepthState(device->CreateDepthState(depth));
        device->SetRasterState(device->CreateRasterState(raster));
        device->SetBlendState(device->CreateBlendState(blend), 0.0f);
    };

    // Unchanged state.
    {
        DirectPath direct;
        auto deviceFrame = [&] { DeviceFrame(*device); };
        const Result r = Measure([&] { resetDevice(); deviceFrame(); gles().Finish(); }, deviceFrame, [&] { direct.Setup(projection); },
                                 [&] { direct.Frame(); }, [&] { direct.Teardown(); });
        Print("Immediate-mode quad, unchanged state", "ImmediateBegin..End", "glDrawElements", r);
    }

    const GLuint textures[2] = {MakeTexture(*device, 255, 0, 0), MakeTexture(*device, 0, 0, 255)};
    const float colors[2][4] = {{1, 1, 1, 1}, {0, 0.25f, 0, 0}};

    // Two fixed-function materials: a texture modulated by the vertex colour; a texture plus the
    // stage's constant colour.
    {
        ShaderTextureDouble shaderTextures[2];
        Quelvar::PropertySheet sheets[2];
        TextureCombinersHandle* combiners[2] = {};
        const uint32_t words[2] = {CombinerWord(1, kSrcTexture, kSrcPrimary), CombinerWord(2, kSrcTexture, kSrcConstant)};
        for (int m = 0; m < 2; ++m)
        {
            Quelvar::TextureStage stage;
            stage.texturePropertyID = PropertyID("_MainTex");
            stage.colorCombiner = stage.alphaCombiner = words[m];
            stage.constantColor = Quelvar::SerializedVector::Literal(colors[m][0], colors[m][1], colors[m][2], colors[m][3]);
            shaderTextures[m].id = textures[m];
            sheets[m].SetTexture(stage.texturePropertyID, &shaderTextures[m]);
            combiners[m] = device->CreateTextureCombiners(1, &stage, &sheets[m]);
        }
        auto deviceFrame = [&] {
            for (int i = 0; i < kDrawsPerFrame; ++i)
            {
                device->SetTextureCombiners(combiners[i & 1], &sheets[i & 1]);
                DrawDeviceQuad(*device);
            }
        };
        // The direct path compiles the very texts the generator made for the two materials.
        std::string vertex[2], fragment[2];
        resetDevice();
        for (int m = 0; m < 2; ++m)
        {
            device->SetTextureCombiners(combiners[m], &sheets[m]);
            FixedFunctionStateGLES20 key;
            BuildFixedFunctionKey(device->GetState(), 0, key); // immediate vertices carry colours
            key.useUniformInsteadOfVertexColor = false;
            vertex[m] = GenerateVertexShader(key);
            fragment[m] = GenerateFragmentShader(key);
        }
        DirectMaterialsPath direct;
        const Result r = Measure([&] { resetDevice(); deviceFrame(); gles().Finish(); }, deviceFrame,
                                 [&] { direct.Setup(vertex, fragment, textures, projection, colors, "_glesTextureEnvColor0", "glstate_matrix_mvp", "u_sampler0"); },
                                 [&] { direct.Frame(); }, [&] { direct.Teardown(); });
        Print("Two fixed-function materials, alternating", "SetTextureCombiners + quad", "cached program, texture, uniforms", r);
        for (TextureCombinersHandle*& handle : combiners)
            device->DeleteTextureCombiners(handle);
    }

    // Two shader materials: two GLSL programs, each with its sheet (texture and colour).
    {
        ShaderTextureDouble shaderTextures[2];
        Quelvar::PropertySheet sheets[2];
        std::unique_ptr<Quelvar::SubProgram> shaders[2];
        std::string vertex[2], fragment[2];
        for (int m = 0; m < 2; ++m)
        {
            Quelvar::ShaderErrors errors;
            const std::string text = std::string("#ifdef VERTEX\n") + kMaterialVertexText + "#endif\n#ifdef FRAGMENT\n" + kShaderFragments[m] + "#endif\n";
            shaders[m].reset(Quelvar::SubProgram::Create("!!GLES" + text, errors));
            if (!shaders[m] || !static_cast<GlslGpuProgramGLES20*>(shaders[m]->GetGpuProgram())->IsSupported())
            {
                std::fprintf(stderr, "the benchmark's shader %d did not build\n", m);
                return 1;
            }
            shaderTextures[m].id = textures[m];
            sheets[m].SetTexture(PropertyID("_MainTex"), &shaderTextures[m]);
            sheets[m].SetVector(PropertyID("_Color"), colors[m]);
            vertex[m] = std::string("\n") + kMaterialVertexText;
            fragment[m] = std::string("precision mediump float;\n\n") + kShaderFragments[m];
        }
        auto deviceFrame = [&] {
            Quelvar::SubProgram* programs[kShaderTypeCount] = {};
            for (int i = 0; i < kDrawsPerFrame; ++i)
            {
                programs[kShaderVertex] = shaders[i & 1].get();
                device->SetShaders(programs, &sheets[i & 1]);
                DrawDeviceQuad(*device);
            }
        };
        DirectMaterialsPath direct;
        const Result r = Measure([&] { resetDevice(); deviceFrame(); gles().Finish(); }, deviceFrame,
                                 [&] { direct.Setup(vertex, fragment, textures, projection, colors, "_Color", "glstate_matrix_mvp", "_MainTex"); },
                                 [&] { direct.Frame(); }, [&] { direct.Teardown(); });
        Print("Two shader materials, alternating", "SetShaders + quad", "cached program, texture, uniforms", r);
        Quelvar::SubProgram* none[kShaderTypeCount] = {};
        device->SetShaders(none, nullptr);
    }

    // Sprites through the dynamic buffer and the batch queue.
    {
        const SpriteMesh mesh;
        std::vector<SpriteRenderer> sprites(kDrawsPerFrame, SpriteRenderer(mesh));
        std::vector<Matrix4x4f> matrices;
        for (int i = 0; i < kDrawsPerFrame; ++i)
            matrices.push_back(SpriteMatrix(i));
        Quelvar::ChannelAssigns pass;
        pass.Bind(Quelvar::kSourceVertex, 1);
        pass.Bind(Quelvar::kSourceColor, 2);
        TextureCombinersHandle* noTextures = device->CreateTextureCombiners(0, nullptr, nullptr);
        BatchRenderer queue;
        SetBatchMultiItemRender(kRendererMesh, &MergeSprites);
        auto deviceFrame = [&] {
            for (int i = 0; i < kDrawsPerFrame; ++i)
                queue.Add(&sprites[i], 0, &pass, matrices[i], 0);
            queue.Flush();
        };
        resetDevice();
        device->SetTextureCombiners(noTextures, nullptr);
        FixedFunctionStateGLES20 key;
        BuildFixedFunctionKey(device->GetState(), 0, key);
        key.useUniformInsteadOfVertexColor = false; // the sprites carry colours
        const std::string vertexText = GenerateVertexShader(key), fragmentText = GenerateFragmentShader(key);
        HandBatchedSprites direct;
        const Result r = Measure([&] { resetDevice(); device->SetTextureCombiners(noTextures, nullptr); deviceFrame(); gles().Finish(); }, deviceFrame,
                                 [&] { direct.Setup(mesh, matrices, projection, vertexText, fragmentText); }, [&] { direct.Frame(); },
                                 [&] { direct.Teardown(); });
        Print("Sprites, one batch per frame", "BatchRenderer + dynamic VBO", "hand-batched glBufferData + glDrawElements", r, 1.15);
        // The device draws dynamic geometry from CPU memory (the capability record says so on
        // every device); the same hand batch drawn that way shows what that choice costs here.
        HandBatchedSprites directFromMemory;
        directFromMemory.clientMemory = true;
        const Result m = Measure([&] { resetDevice(); device->SetTextureCombiners(noTextures, nullptr); deviceFrame(); gles().Finish(); }, deviceFrame,
                                 [&] { directFromMemory.Setup(mesh, matrices, projection, vertexText, fragmentText); },
                                 [&] { directFromMemory.Frame(); }, [&] { directFromMemory.Teardown(); });
        Print("Sprites, one batch per frame", "BatchRenderer + dynamic VBO", "hand-batched, drawn from CPU memory", m, 1.15);
        SetBatchMultiItemRender(kRendererMesh, nullptr);
        device->DeleteTextureCombiners(noTextures);
    }

    gles().DeleteTextures(2, textures);
    SetGfxDevice(nullptr);
    device.reset();
    return 0;
}
