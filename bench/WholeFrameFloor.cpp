// The whole frame's floor: what a frame of the GUI textures level (the data builder's
// "--gui-textures <count>" level) costs when written by hand. The program creates the OpenGL ES
// 2.0 context on its off-screen surface and the player's drawing surface (a framebuffer with an
// RGBA8 colour renderbuffer and a 16-bit depth renderbuffer, 640 x 960), uploads the level's 4 x 4
// texture, and per frame clears colour and depth to the level's background, writes the count
// quads (position, colour, uv: the GUI layer's vertex layout) into one reused array, uploads them
// with one glBufferData, draws them with one glDrawElements from a static index buffer and a
// hand-written program that samples the texture and doubles the vertex colour, and presents the
// renderbuffer. Frames are paced at the player's default frame rate (30 a second), sleeping the
// rest of each frame, as the player's frame driver does.
//
//   mirel-frame-floor <count> <frames>
//
// Exits with 0 after the frames, 1 when the context cannot be made, 2 on bad arguments.
#include "Platform/EAGL/EAGLContext.h"
#include "tools/databuilder/GUISceneDataBuilder.h"
#include "tools/databuilder/LevelDataBuilder.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
const int kFloorWidth = 640, kFloorHeight = 960;
const int kFloorFrameRate = 30;

struct FloorVertex
{
    float x, y, z;
    uint8_t rgba[4];
    float u, v;
};

GLuint CompileFloorProgram()
{
    const char* vs = "attribute highp vec4 a_position;\nattribute lowp vec4 a_color;\nattribute highp vec2 a_uv;\n"
                     "uniform highp vec2 u_scale;\nvarying lowp vec4 v_color;\nvarying highp vec2 v_uv;\n"
                     "void main() { gl_Position = vec4(a_position.xy * u_scale - 1.0, 0.0, 1.0); v_color = a_color; v_uv = a_uv; }\n";
    const char* fs = "precision mediump float;\nvarying lowp vec4 v_color;\nvarying highp vec2 v_uv;\nuniform sampler2D u_tex;\n"
                     "void main() { gl_FragColor = 2.0 * v_color * texture2D(u_tex, v_uv); }\n";
    const GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    glShaderSource(shaders[0], 1, &vs, nullptr);
    glShaderSource(shaders[1], 1, &fs, nullptr);
    glCompileShader(shaders[0]);
    glCompileShader(shaders[1]);
    const GLuint program = glCreateProgram();
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_color");
    glBindAttribLocation(program, 2, "a_uv");
    glAttachShader(program, shaders[0]);
    glAttachShader(program, shaders[1]);
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}
} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const long count = argc == 3 ? std::strtol(argv[1], &end, 10) : 0;
    const bool countRead = argc == 3 && end != argv[1] && *end == 0;
    const long frames = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
    if (!countRead || *end != 0 || count < 1 || count > DataBuilder::kGUITextureGridMaximum || frames < 1)
    {
        std::fprintf(stderr, "usage: %s <count (1 to %d)> <frames>\n", argv[0], DataBuilder::kGUITextureGridMaximum);
        return 2;
    }
    std::unique_ptr<EAGLContext> context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, kFloorWidth, kFloorHeight));
    if (!context || !context->MakeCurrent())
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 context: %s\n", EAGLContext::GetLastError());
        return 1;
    }
    // The drawing surface.
    GLuint colour = 0, depth = 0, framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    EAGLDrawable drawable;
    drawable.width = kFloorWidth;
    drawable.height = kFloorHeight;
    drawable.rgba8 = true;
    if (!context->RenderbufferStorageFromDrawable(drawable))
        return 1;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, kFloorWidth, kFloorHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return 1;

    // The level's texture, its program and the static indices.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<uint8_t> texels(4 * 4 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = DataBuilder::kGUITextureGridColour[i % 4];
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLuint program = CompileFloorProgram();
    if (program == 0)
        return 1;
    glUseProgram(program);
    glUniform2f(glGetUniformLocation(program, "u_scale"), 2.0f / kFloorWidth, 2.0f / kFloorHeight);
    glUniform1i(glGetUniformLocation(program, "u_tex"), 0);
    std::vector<uint16_t> indices;
    for (long q = 0; q < count; ++q)
        for (int i : {0, 1, 2, 2, 1, 3})
            indices.push_back(static_cast<uint16_t>((q * 4 + i) & 0xffff));
    GLuint indexBuffer = 0, vertexBuffer = 0;
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vertexBuffer);
    std::vector<FloorVertex> vertices(static_cast<size_t>(count) * 4);
    const float* background = DataBuilder::kPlayerScreenBackground;

    const auto frameTime = std::chrono::nanoseconds(1000000000 / kFloorFrameRate);
    for (long frame = 0; frame < frames; ++frame)
    {
        const auto start = std::chrono::steady_clock::now();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kFloorWidth, kFloorHeight);
        glClearColor(background[0], background[1], background[2], background[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (long q = 0; q < count; ++q)
        {
            float x = 0, y = 0, w = 0, h = 0;
            DataBuilder::GUITextureGridCell(static_cast<int>(q), static_cast<int>(count), x, y, w, h);
            const float left = (x - 0.5f * w) * kFloorWidth, right = (x + 0.5f * w) * kFloorWidth;
            const float bottom = (y - 0.5f * h) * kFloorHeight, top = (y + 0.5f * h) * kFloorHeight;
            FloorVertex* v = &vertices[static_cast<size_t>(q) * 4];
            v[0] = {left, top, 0.0f, {128, 128, 128, 128}, 0.0f, 1.0f};
            v[1] = {right, top, 0.0f, {128, 128, 128, 128}, 1.0f, 1.0f};
            v[2] = {left, bottom, 0.0f, {128, 128, 128, 128}, 0.0f, 0.0f};
            v[3] = {right, bottom, 0.0f, {128, 128, 128, 128}, 1.0f, 0.0f};
        }
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(FloorVertex)), vertices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FloorVertex), reinterpret_cast<const void*>(0));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FloorVertex), reinterpret_cast<const void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(FloorVertex), reinterpret_cast<const void*>(16));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_SHORT, nullptr);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        if (!context->PresentRenderbuffer())
            return 1;
        std::this_thread::sleep_until(start + frameTime);
    }
    return 0;
}
