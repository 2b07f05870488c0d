// A pass state applied to the OpenGL ES 2.0 device: the GL calls it turns into.
#include "tests/Runtime/GfxDevice/GLES20TestFixture.h"
#include "tests/Support/GLESRecorder.h"

#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/Library/PropertySheet.h"
#include "External/quelvar/Library/ShaderState.h"
#include "Runtime/Shaders/PropertyName.h"

#include <memory>

namespace
{
class GLES20PassStateTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Recorder = std::make_unique<GLESRecorder>();
    }
    void TearDown() override
    {
        m_Recorder.reset();
        Quelvar::SetGlobalFogMode(kFogDisabled);
        GLES20DeviceTest::TearDown();
    }
    GLESRecorder& Calls() { return *m_Recorder; }
    std::unique_ptr<GLESRecorder> m_Recorder;
};

TEST_F(GLES20PassStateTest, ParsedRenderStateReachesGL)
{
    Quelvar::ParserShaderState parsed;
    parsed.srcBlend = parsed.srcBlendAlpha = kBlendSrcAlpha;
    parsed.dstBlend = parsed.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    parsed.zTest = kFuncGreater;
    parsed.zWrite = false;
    parsed.cullMode = kCullFront;
    parsed.offsetFactor = 1.5f;
    parsed.offsetUnits = 2.7f;
    parsed.fogMode = kFogDisabled;
    const int cutoff = Quelvar::PropertyName::Init("_PassCutoff");
    parsed.alphaTest = kFuncGreater;
    parsed.alphaTestRef.ref = cutoff;
    Quelvar::UsedProperties used;
    Quelvar::ShaderState state;
    state.FromParserState(parsed, used);
    Quelvar::PropertySheet sheet;
    sheet.SetFloat(cutoff, 0.25f);

    Calls().Clear();
    EXPECT_EQ(state.Apply(&sheet), nullptr);
    EXPECT_TRUE(Calls().HasCall(GLCallText("glBlendFuncSeparate", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)))
        << Calls().Dump();
    EXPECT_TRUE(Calls().HasCall(GLCallText("glDepthFunc", GL_GREATER))) << Calls().Dump();
    EXPECT_TRUE(Calls().HasCall(GLCallText("glDepthMask", GL_FALSE))) << Calls().Dump();
    EXPECT_TRUE(Calls().HasCall(GLCallText("glCullFace", GL_FRONT))) << Calls().Dump();
    EXPECT_TRUE(Calls().HasCall(GLCallText("glPolygonOffset", 1.5f, 2.0f))) << Calls().Dump();
    // The alpha test reference came from the sheet (applied in the fragment program on this API).
    EXPECT_EQ(m_Device->GetState().alphaFunc, kFuncGreater);
    EXPECT_FLOAT_EQ(m_Device->GetState().alphaValue, 0.25f);

    // Applying the same pass again issues no GL state call.
    Calls().Clear();
    state.Apply(&sheet);
    EXPECT_FALSE(Calls().HasCall(GLCallText("glCullFace", GL_FRONT))) << Calls().Dump();
    EXPECT_FALSE(Calls().HasCall(GLCallText("glDepthFunc", GL_GREATER))) << Calls().Dump();
}
}
