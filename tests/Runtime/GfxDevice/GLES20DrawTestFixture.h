#pragma once
// Draw tests of the OpenGL ES 2.0 device on the pbuffer: pixel coordinates (ortho projection,
// identity view), no depth test, no culling, no blending; helpers to draw quads, make textures
// and GLSL programs, and read pixels back. Every test ends with no GL error pending.
#include "tests/Runtime/GfxDevice/GLES20TestFixture.h"

#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/SubProgram.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/State/PropertySheet.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <cstdio>
#include <cstdlib>
#include <string>

class GLES20DrawTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Device->SetProjectionMatrix(MakeOrtho(kSize, kSize));
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Device->SetDepthState(m_Device->CreateDepthState(MakeDepth(kFuncDisabled, false)));
        m_Device->SetRasterState(m_Device->CreateRasterState(MakeRaster(kCullOff)));
        SetAlphaTest(kFuncDisabled, 0.0f);
    }

    void TearDown() override
    {
        if (m_Context)
        {
            EXPECT_EQ(gles().GetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a GL error was left pending";
        }
        for (GLuint texture : m_Textures)
            gles().DeleteTextures(1, &texture);
        m_Textures.clear();
        GLES20DeviceTest::TearDown();
    }

    void SetAlphaTest(CompareFunction function, float reference)
    {
        GfxBlendState blend = MakeBlend(kBlendOne, kBlendZero);
        blend.alphaTest = function;
        m_Device->SetBlendState(m_Device->CreateBlendState(blend), reference);
    }

    void ClearTo(float r, float g, float b, float a)
    {
        const float color[4] = {r, g, b, a};
        m_Device->Clear(kGfxClearAll, color, 1.0f, 0);
    }

    // An immediate-mode quad with one colour, normal +z and texture coordinates 0..1.
    void DrawQuad(float x0, float y0, float x1, float y1, const float color[4])
    {
        m_Device->ImmediateBegin(kPrimitiveQuads);
        m_Device->ImmediateColor(color[0], color[1], color[2], color[3]);
        m_Device->ImmediateNormal(0, 0, 1);
        m_Device->ImmediateTexCoordAll(0, 0, 0);
        m_Device->ImmediateVertex(x0, y0, 0);
        m_Device->ImmediateTexCoordAll(0, 1, 0);
        m_Device->ImmediateVertex(x0, y1, 0);
        m_Device->ImmediateTexCoordAll(1, 1, 0);
        m_Device->ImmediateVertex(x1, y1, 0);
        m_Device->ImmediateTexCoordAll(1, 0, 0);
        m_Device->ImmediateVertex(x1, y0, 0);
        m_Device->ImmediateEnd();
    }

    void DrawFullQuad(const float color[4]) { DrawQuad(0, 0, kSize, kSize, color); }

    // A 2x2 texture of one RGBA colour, nearest filtering, no mipmaps.
    TextureID MakeTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        const GLESFunctions& gl = gles();
        GLuint texture = 0;
        gl.GenTextures(1, &texture);
        m_Textures.push_back(texture);
        const uint8_t texels[16] = {r, g, b, a, r, g, b, a, r, g, b, a, r, g, b, a};
        m_Device->SetTextureParams(texture, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        return texture;
    }

    // A sub-program record made the way the shader layer makes one; the test owns it.
    std::unique_ptr<Quelvar::SubProgram> MakeProgram(const std::string& glslText)
    {
        Quelvar::ShaderErrors errors;
        return std::unique_ptr<Quelvar::SubProgram>(Quelvar::SubProgram::Create("!!GLES" + glslText, errors));
    }

    static GlslGpuProgramGLES20& GlslOf(Quelvar::SubProgram& record)
    {
        return *static_cast<GlslGpuProgramGLES20*>(record.GetGpuProgram());
    }

    void UseShader(Quelvar::SubProgram* record, const Quelvar::PropertySheet* props)
    {
        Quelvar::SubProgram* programs[kShaderTypeCount] = {};
        programs[kShaderVertex] = record;
        m_Device->SetShaders(programs, props);
    }

    static int PropertyID(const char* name)
    {
        Quelvar::PropertyName property;
        Quelvar::PropertyName::Init(property, name);
        return property.index;
    }

    static std::string PixelString(const std::array<uint8_t, 4>& p)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "(%d, %d, %d, %d)", p[0], p[1], p[2], p[3]);
        return text;
    }

    // Each channel within `tolerance` of the expected byte.
    static void ExpectColor(const std::array<uint8_t, 4>& actual, std::array<int, 4> expected, int tolerance = 2)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(std::abs(actual[i] - expected[i]), tolerance)
                << "pixel " << PixelString(actual) << " expected (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    }

    static int ToByte(float value) { return static_cast<int>(value * 255.0f + 0.5f); }

    std::vector<GLuint> m_Textures;
};

// A GLSL text in the shader layer's form: shared declarations, then the two stage blocks.
inline std::string GLSLProgramText(const std::string& shared, const std::string& vertex, const std::string& fragment)
{
    return shared + "#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n";
}
