#pragma once
// Draw tests of vertex buffers, render surfaces and texture uploads: the draw fixture (which
// ends every test with no GL error pending) plus a GL call recorder started on demand, a texture
// read-back through a temporary framebuffer, and vertex buffers deleted before the device.
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"
#include "tests/Runtime/GfxDevice/VertexDataBuilder.h"
#include "tests/Support/GLESRecorder.h"

#include "Runtime/GfxDevice/Buffers/VBO.h"

#include <cstdio>
#include <memory>
#include <vector>

class GLES20BufferTest : public GLES20DrawTest
{
protected:
    void TearDown() override
    {
        m_Recorder.reset();
        for (VBO* vbo : m_VBOs)
            m_Device->DeleteVBO(vbo);
        m_VBOs.clear();
        GLES20DrawTest::TearDown();
    }

    // Starts recording GL calls (from now on, forgetting earlier ones).
    GLESRecorder& Record()
    {
        if (!m_Recorder)
            m_Recorder = std::make_unique<GLESRecorder>();
        m_Recorder->Clear();
        return *m_Recorder;
    }
    void StopRecording() { m_Recorder.reset(); }

    VBO* MakeVBO(ColoredMesh& mesh)
    {
        VBO* vbo = m_Device->CreateVBO();
        m_VBOs.push_back(vbo);
        vbo->UpdateVertexData(mesh.Vertices());
        vbo->UpdateIndexData(mesh.Indices());
        return vbo;
    }

    // Draws after this sample no texture (as a material without texture stages): creating and
    // uploading textures binds them on unit 0.
    void UseNoTextures()
    {
        TextureCombinersHandle* none = m_Device->CreateTextureCombiners(0, nullptr, nullptr);
        m_Device->SetTextureCombiners(none, nullptr);
        m_Device->DeleteTextureCombiners(none);
    }

    GLuint NewTextureName()
    {
        GLuint texture = 0;
        gles().GenTextures(1, &texture);
        m_Textures.push_back(texture);
        return texture;
    }

    // RGBA bytes of one level of a 2D texture (or one face of a cube), read through a temporary
    // framebuffer; the framebuffer binding is restored.
    std::vector<uint8_t> ReadTexture(GLuint texture, int width, int height, GLenum target = GL_TEXTURE_2D, int level = 0)
    {
        const GLESFunctions& gl = gles();
        GLint previous = 0;
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        gl.GenFramebuffers(1, &framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xEE);
        EXPECT_EQ(gl.CheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        gl.DeleteFramebuffers(1, &framebuffer);
        return pixels;
    }

    static std::array<uint8_t, 4> PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y)
    {
        const size_t i = (static_cast<size_t>(y) * width + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    // The recorded calls of one function, as texts.
    static std::vector<std::string> CallsOf(const GLESRecorder& recorder, const std::string& name)
    {
        std::vector<std::string> out;
        for (const std::string& call : recorder.Calls())
            if (call.compare(0, name.size() + 1, name + "(") == 0)
                out.push_back(call);
        return out;
    }

    std::unique_ptr<GLESRecorder> m_Recorder;
    std::vector<VBO*> m_VBOs;
};
