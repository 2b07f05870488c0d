// The still login screen's floor: what presenting its picture costs when written by hand. The
// program creates the OpenGL ES 2.0 context on its off-screen surface and a drawing surface of
// the picture's size (a framebuffer with an RGBA8 colour renderbuffer and a 16-bit depth
// renderbuffer, as the player's), uploads the picture (the player's own screenshot of the
// screen) as one texture, and per frame clears colour and depth as the player's camera does, draws
// the picture in one opaque quad with point sampling, and presents the renderbuffer. Frames are
// paced at the player's default frame rate (30 a second), sleeping the rest of each frame, as the
// player's frame driver does.
//
//   mirel-login-floor <picture.png> <frames>
//
// Exits with 0 after the frames, 1 when the context or the picture cannot be had, 2 on bad
// arguments.
#include "Platform/EAGL/EAGLContext.h"

#include <GLES2/gl2.h>
#include <png.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
const int kFloorFrameRate = 30;

GLuint CompilePictureProgram()
{
    const char* vs = "attribute highp vec2 a_corner;\nvarying highp vec2 v_uv;\n"
                     "void main() { v_uv = a_corner * 0.5 + 0.5; gl_Position = vec4(a_corner, 0.0, 1.0); }\n";
    const char* fs = "varying highp vec2 v_uv;\nuniform sampler2D u_picture;\n"
                     "void main() { gl_FragColor = texture2D(u_picture, v_uv); }\n";
    const GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
    glShaderSource(shaders[0], 1, &vs, nullptr);
    glShaderSource(shaders[1], 1, &fs, nullptr);
    glCompileShader(shaders[0]);
    glCompileShader(shaders[1]);
    const GLuint program = glCreateProgram();
    glBindAttribLocation(program, 0, "a_corner");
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
    const long frames = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
    if (argc != 3 || end == argv[2] || *end != 0 || frames < 1)
    {
        std::fprintf(stderr, "usage: %s <picture.png> <frames>\n", argv[0]);
        return 2;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, argv[1]))
    {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], image.message);
        return 1;
    }
    image.format = PNG_FORMAT_RGBA;
    const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // Bottom row first, as GL takes it (a negative stride turns the rows over; the buffer is still
    // given by its start).
    if (!png_image_finish_read(&image, nullptr, pixels.data(), -width * 4, nullptr))
    {
        std::fprintf(stderr, "cannot decode %s: %s\n", argv[1], image.message);
        return 1;
    }

    std::unique_ptr<EAGLContext> context(EAGLContext::Create(kEAGLRenderingAPIOpenGLES2, width, height));
    if (!context || !context->MakeCurrent())
    {
        std::fprintf(stderr, "no OpenGL ES 2.0 context: %s\n", EAGLContext::GetLastError());
        return 1;
    }
    GLuint colour = 0, depth = 0, framebuffer = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    EAGLDrawable drawable;
    drawable.width = width;
    drawable.height = height;
    drawable.rgba8 = true;
    if (!context->RenderbufferStorageFromDrawable(drawable))
        return 1;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return 1;

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLuint program = CompilePictureProgram();
    if (program == 0)
        return 1;
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_picture"), 0);
    static const GLfloat kCorners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};

    const auto frameTime = std::chrono::nanoseconds(1000000000 / kFloorFrameRate);
    for (long frame = 0; frame < frames; ++frame)
    {
        const auto start = std::chrono::steady_clock::now();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kCorners);
        glEnableVertexAttribArray(0);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        if (!context->PresentRenderbuffer())
            return 1;
        std::this_thread::sleep_until(start + frameTime);
    }
    return 0;
}
