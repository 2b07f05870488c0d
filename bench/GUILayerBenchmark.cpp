// Screen-space GUI textures on the OpenGL ES 2.0 device (Mesa pbuffer), side by side in one run.
//
// A frame is 100, then 1,000 screen-space textures of one 256 x 256 atlas (Texture2D), drawn two ways
// through the engine, each against the same quads batched by hand (written on the CPU into one
// array of position, colour and uv0, uploaded with one glBufferData and drawn with one
// glDrawElements from a static index buffer, with a hand-written program that samples the atlas
// and doubles the vertex colour):
// - the player's path: that many GUITexture components (the whole atlas each, placed by their pixel
//   insets) on game objects, drawn by RenderManager::RenderCameras through the camera (clear
//   mode "nothing") and its GUI layer, which batches them into one dynamic-buffer chunk;
// - as many separate DrawGUITexture calls, each a 16 x 16 cell of the atlas, one chunk and one draw
//   each (what the immediate-mode GUI does per control).
//
// The four paths take turns in runs of ten frames. Printed per path: CPU time of the issuing
// thread per frame and the frame's wall time with glFinish (medians over the frames), and the
// ratios real / baseline. The figures belong to the
// machine; run with LP_NUM_THREADS=2 for Mesa's rasteriser threads. The process's C heap is set
// up as the player's main sets it up (KeepFreedHeapMemory).
//
// The whole measurement is made at 100 quads, then again at 1,000 (900 more elements added).
//
// `--player-frames N [quads]` runs only the player's path (1,000 quads unless given), N frames,
// and prints nothing: a run to
// profile (tools/frame-functions/update.sh lists the functions it executes).
// `--batched-frames N [quads]` runs the same way only its baseline, the hand-batched whole-atlas
// frame (RawBatch::Frame), for instruction counts of both sides of the goal.
#include "External/quelvar/Library/ShaderCompiler.h"
#include "Platform/EAGL/EAGLContext.h"
#include "Platform/Linux/ProcessHeap.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/GfxDevice/GLESFunctions.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/GfxDevice/Images/TextureFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "bench/SideBySide.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The most quads a frame draws, and how many this measurement draws (100, then 1,000).
const int kMaxQuads = 1000;
int g_Quads = kMaxQuads;
const int kRounds = 21, kRunFrames = 10, kFrames = kRounds * kRunFrames;
const int kSize = 512;
const int kAtlas = 256, kCell = 16;

double ThreadCPUMicroseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double WallMicroseconds()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string ReadFile(const char* path)
{
    std::string text;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

// Quad i: its screen rectangle (GUI pixels) and its atlas cell.
void QuadOf(int i, Rectf& screen, Rectf& source)
{
    screen = Rectf(static_cast<float>((i * 13) % (kSize - 24)), static_cast<float>((i * 7) % (kSize - 24)), 24.0f, 24.0f);
    const int cells = kAtlas / kCell;
    const float cell = 1.0f / cells;
    source = Rectf((i % cells) * cell, ((i / cells) % cells) * cell, cell, cell);
}

struct Timing
{
    double cpu, wall;
    std::vector<double> roundCPU; // the median CPU time of each round's run
};

// One way of drawing the frame: what it sets up before a run of its frames (the others touch
// the GL state between runs), and the frame.
struct Path
{
    std::function<void()> enter;
    std::function<void()> frame;
    std::vector<double> cpu = {}, wall = {}, roundCPU = {};
};

// The paths take turns in runs of kRunFrames frames, one run each a round, so that a shared
// machine's load falls on all of them alike; the order is reversed every other round (no path
// always comes after the same one), which keeps each path next to its baseline. Each run starts
// with two frames that are not counted (state set-up after the other paths). Medians over the
// counted frames, and each run's median.
std::vector<Timing> MeasureSideBySide(std::vector<Path>& paths)
{
    for (Path& path : paths)
    {
        path.enter();
        for (int i = 0; i < 5; ++i)
            path.frame(); // warm-up: programs, buffers, texture upload
        gles().Finish();
    }
    for (int round = 0; round < kRounds; ++round)
    {
        for (size_t turn = 0; turn < paths.size(); ++turn)
        {
            Path& path = paths[round % 2 == 0 ? turn : paths.size() - 1 - turn];
            std::vector<double> run;
            path.enter();
            for (int f = -2; f < kRunFrames; ++f)
            {
                const double wallStart = WallMicroseconds();
                const double cpuStart = ThreadCPUMicroseconds();
                path.frame();
                const double cpu = ThreadCPUMicroseconds() - cpuStart;
                gles().Finish();
                if (f < 0)
                    continue;
                path.cpu.push_back(cpu);
                path.wall.push_back(WallMicroseconds() - wallStart);
                run.push_back(cpu);
            }
            path.roundCPU.push_back(Median(run));
        }
    }
    std::vector<Timing> timings;
    for (Path& path : paths)
        timings.push_back({Median(path.cpu), Median(path.wall), path.roundCPU});
    return timings;
}

// The hand-batched baseline.
struct RawBatch
{
    GLuint program = 0, vertexBuffer = 0, indexBuffer = 0;
    std::vector<GUITextureVertex> vertices;
    GLuint m_Texture = 0;

    void Setup(GLuint texture, const Matrix4x4f& mvp)
    {
        const GLESFunctions& gl = gles();
        const char* vs = "attribute highp vec4 _glesVertex;\nattribute lowp vec4 _glesColor;\nattribute highp vec2 _glesMultiTexCoord0;\n"
                         "uniform highp mat4 u_mvp;\nvarying lowp vec4 v_color;\nvarying highp vec2 v_uv;\n"
                         "void main() { gl_Position = u_mvp * _glesVertex; v_color = _glesColor; v_uv = _glesMultiTexCoord0; }\n";
        const char* fs = "precision mediump float;\nvarying lowp vec4 v_color;\nvarying highp vec2 v_uv;\nuniform sampler2D u_tex;\n"
                         "void main() { gl_FragColor = 2.0 * v_color * texture2D(u_tex, v_uv); }\n";
        GLuint shaders[2] = {gl.CreateShader(GL_VERTEX_SHADER), gl.CreateShader(GL_FRAGMENT_SHADER)};
        gl.ShaderSource(shaders[0], 1, &vs, nullptr);
        gl.ShaderSource(shaders[1], 1, &fs, nullptr);
        gl.CompileShader(shaders[0]);
        gl.CompileShader(shaders[1]);
        program = gl.CreateProgram();
        gl.BindAttribLocation(program, 0, "_glesVertex");
        gl.BindAttribLocation(program, 1, "_glesColor");
        gl.BindAttribLocation(program, 3, "_glesMultiTexCoord0");
        gl.AttachShader(program, shaders[0]);
        gl.AttachShader(program, shaders[1]);
        gl.LinkProgram(program);
        gl.UseProgram(program);
        gl.UniformMatrix4fv(gl.GetUniformLocation(program, "u_mvp"), 1, GL_FALSE, mvp.GetPtr());
        gl.Uniform1i(gl.GetUniformLocation(program, "u_tex"), 0);
        m_Texture = texture;

        std::vector<uint16_t> indices;
        for (int q = 0; q < kMaxQuads; ++q)
            for (int i : {0, 2, 1, 1, 2, 3})
                indices.push_back(static_cast<uint16_t>(q * 4 + i));
        gl.GenBuffers(1, &indexBuffer);
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint16_t), indices.data(), GL_STATIC_DRAW);
        gl.GenBuffers(1, &vertexBuffer);
        vertices.resize(kMaxQuads * 4);
    }

    // The GL state the batch draws with (the engine's paths change it between runs).
    void Bind()
    {
        const GLESFunctions& gl = gles();
        gl.UseProgram(program);
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, m_Texture);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_CULL_FACE);
    }

    // wholeTexture: every quad shows the whole atlas (as a GUITexture does), else its cell.
    void Frame(bool wholeTexture)
    {
        const GLESFunctions& gl = gles();
        uint16_t scratch[kGUINineSliceIndices];
        for (int q = 0; q < g_Quads; ++q)
        {
            Rectf screen, source;
            QuadOf(q, screen, source);
            if (wholeTexture)
                source = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
            int indexCount = 0;
            BuildGUITextureGeometry(screen, source, 0, 0, 0, 0, ColorRGBA32(128, 128, 128, 255), kAtlas, kAtlas, &vertices[q * 4], scratch, &indexCount);
        }
        gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        gl.BufferData(GL_ARRAY_BUFFER, g_Quads * 4 * sizeof(GUITextureVertex), vertices.data(), GL_STREAM_DRAW);
        gl.EnableVertexAttribArray(0);
        gl.EnableVertexAttribArray(1);
        gl.EnableVertexAttribArray(3);
        gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GUITextureVertex), reinterpret_cast<const void*>(0));
        gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GUITextureVertex), reinterpret_cast<const void*>(12));
        gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(GUITextureVertex), reinterpret_cast<const void*>(16));
        gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        gl.DrawElements(GL_TRIANGLES, g_Quads * 6, GL_UNSIGNED_SHORT, nullptr);
    }
};
} // namespace

int main(int argc, char** argv)
{
    long profiledFrames = 0;
    int profiledQuads = kMaxQuads;
    const bool profileBatched = argc >= 2 && std::strcmp(argv[1], "--batched-frames") == 0;
    if (argc == 4)
    {
        profiledQuads = std::atoi(argv[3]);
        if (profiledQuads < 1 || profiledQuads > kMaxQuads)
            argc = 0; // the usage
    }
    if ((argc == 3 || argc == 4) && (std::strcmp(argv[1], "--player-frames") == 0 || profileBatched))
    {
        char* end = nullptr;
        profiledFrames = std::strtol(argv[2], &end, 10);
        if (*end != '\0' || profiledFrames < 1 || profiledFrames > 1000000)
            profiledFrames = -1;
    }
    if (argc != 1 && profiledFrames <= 0)
    {
        std::fprintf(stderr, "usage: %s [--player-frames|--batched-frames N (1 to 1000000) [quads (1 to 1000)]]\n", argv[0]);
        return 2;
    }
    // The process's heap as the player's main sets it up (both paths run in it).
    KeepFreedHeapMemory();
    std::unique_ptr<EAGLContext> context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, kSize, kSize));
    if (!context)
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 pbuffer context: %s\n", EAGLContext::GetLastError());
        return 1;
    }
    InitializeEngine();
    PathNamePersistentManager persistentManager(0, 2);
    std::unique_ptr<GfxDeviceGLES20> device(static_cast<GfxDeviceGLES20*>(CreateGLES20GfxDevice()));
    if (!device)
        return 1;
    SetGfxDevice(device.get());

    // The built-in GUI texture shader, from the project's text.
    const int32_t shaderID = GetBuiltinResourceManager().RegisterResource(9002, "Internal-GUITexture.shader", "Shader");
    Shader* shader = CastToShader(CreateObjectOfClass(ClassID(Shader), shaderID, kMemBaseObject, kCreateObjectDefault));
    if (shader == nullptr || !shader->SetText(ReadFile(MIREL_BUILTIN_SHADERS_DIR "/Internal-GUITexture.shader")) || GetGUITextureMaterial() == nullptr)
    {
        std::fprintf(stderr, "the GUI texture shader did not compile\n");
        return 1;
    }

    // The atlas: a 256 x 256 RGBA texture of coloured cells.
    Texture2D* atlas = CreateTexture2DFromCode(kAfterLoadFromCode, kMemBaseObject);
    atlas->InitTexture(kAtlas, kAtlas, kTexFormatRGBA32, 0);
    std::vector<ColorRGBAf> texels(kAtlas * kAtlas);
    for (int y = 0; y < kAtlas; ++y)
        for (int x = 0; x < kAtlas; ++x)
            texels[y * kAtlas + x] = ColorRGBAf((x / kCell) / 16.0f, (y / kCell) / 16.0f, 0.5f, 1.0f);
    atlas->SetPixels(0, 0, kAtlas, kAtlas, static_cast<int>(texels.size()), texels.data());
    atlas->Apply(false, false);

    Matrix4x4f projection;
    projection.SetOrtho(0, kSize, kSize, 0, -1, 100); // GUI pixels, y downwards
    const ColorRGBA32 asIs(128, 128, 128, 255);

    // The player's path: a camera with its GUI layer and the GUI textures of the atlas (the
    // first 100, then the other 900).
    GetMessageHandler().InheritHandlers();
    GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
    GameObject& cameraObject = CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr);
    Camera* camera = cameraObject.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kDontClear);
    int elementsMade = 0;
    const auto makeElements = [&](int count) {
        for (; elementsMade < count; ++elementsMade)
        {
            Rectf screen, source;
            QuadOf(elementsMade, screen, source);
            GameObject& element = CreateGameObject("Element", "Transform", "GUITexture", nullptr);
            element.QueryComponent<Transform>()->SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
            GUITexture* texture = element.QueryComponent<GUITexture>();
            texture->SetTexture(atlas);
            // Pixel insets are y upwards: the same rectangle as the GUI-pixel quad.
            texture->SetPixelInset(Rectf(screen.x, kSize - (screen.y + screen.height), screen.width, screen.height));
        }
    };
    RawBatch raw;
    raw.Setup(static_cast<GLuint>(atlas->GetTextureID()), projection); // view identity
    const auto engineState = [&] { device->InvalidateState(); };
    const auto rawState = [&] { raw.Bind(); };
    std::vector<Path> paths = {
        {engineState, [&] { GetRenderManager().RenderCameras(); }, {}, {}},
        {rawState, [&] { raw.Frame(true); }, {}, {}},
        {engineState,
         [&] {
             device->SetViewport(0, 0, kSize, kSize);
             device->SetProjectionMatrix(projection);
             device->SetViewMatrix(Matrix4x4f::identity);
             for (int q = 0; q < g_Quads; ++q)
             {
                 Rectf screen, source;
                 QuadOf(q, screen, source);
                 DrawGUITexture(screen, atlas, source, 0, 0, 0, 0, asIs, nullptr);
             }
         },
         {},
         {}},
        {rawState, [&] { raw.Frame(false); }, {}, {}},
    };
    if (profiledFrames > 0)
    {
        g_Quads = profiledQuads;
        makeElements(profiledQuads);
        const Path& path = paths[profileBatched ? 1 : 0];
        path.enter();
        for (long frame = 0; frame < profiledFrames; ++frame)
        {
            path.frame();
            gles().Finish();
        }
        return 0;
    }
    for (const int quads : {100, kMaxQuads})
    {
        g_Quads = quads;
        makeElements(quads);
        for (Path& path : paths)
            path.cpu.clear(), path.wall.clear(), path.roundCPU.clear();
        const size_t batchesBefore = GUILayer::GetDrawnBatchCount();
        const std::vector<Timing> timings = MeasureSideBySide(paths);
        const size_t playerFrames = 5 + static_cast<size_t>(kRounds) * (kRunFrames + 2);
        const size_t batchesPerFrame = (GUILayer::GetDrawnBatchCount() - batchesBefore) / playerFrames;
        const Timing player = timings[0], batchedWhole = timings[1], real = timings[2], batched = timings[3];
        device->InvalidateState();

        std::printf("%d GUI textures from one atlas per frame (%d frames a path in turns of %d, medians)\n", quads, kFrames, kRunFrames);
        std::printf("  player path (cameras, GUI layer): CPU %8.1f us   frame %8.1f us   (%zu chunk(s) a frame)\n", player.cpu, player.wall, batchesPerFrame);
        std::printf("  hand-batched raw GL, whole atlas: CPU %8.1f us   frame %8.1f us\n", batchedWhole.cpu, batchedWhole.wall);
        std::printf("  ratio player / batched:           CPU %8.2fx     frame %8.2fx   (goal <= 1.15x)\n", player.cpu / batchedWhole.cpu, player.wall / batchedWhole.wall);
        // The goal: each round's two runs side by side, the median of the rounds' ratios.
        SideBySide::Result goal;
        goal.path = player.roundCPU;
        goal.baseline = batchedWhole.roundCPU;
        for (int round = 0; round < kRounds; ++round)
            goal.ratios.push_back(goal.path[round] / goal.baseline[round]);
        goal.Summarise();
        SideBySide::Print("  per round, CPU of the runs side by side", goal, SideBySide::Goal::kAtMost, 1.15, "player", "batched", "us");
        std::printf("  DrawGUITexture per quad:          CPU %8.1f us   frame %8.1f us\n", real.cpu, real.wall);
        std::printf("  hand-batched raw GL, atlas cells: CPU %8.1f us   frame %8.1f us\n", batched.cpu, batched.wall);
        std::printf("  ratio per quad / batched:         CPU %8.2fx     frame %8.2fx\n", real.cpu / batched.cpu, real.wall / batched.wall);
        std::fflush(stdout);
    }
    return 0;
}
