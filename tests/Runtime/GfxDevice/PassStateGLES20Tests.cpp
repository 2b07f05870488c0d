// A pass state applied to the OpenGL ES 2.0 device: the GL calls it turns into.
#include "tests/Runtime/GfxDevice/GLES20TestFixture.h"
#include "tests/Support/GLESRecorder.h"

#include "External/quelvar/Library/ParserShader.h"
#include "External/quelvar/State/PropertySheet.h"
#include "External/quelvar/Library/ShaderState.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"

#include <memory>

namespace
{
// Records the GL calls made on a ready ES 2.0 device. The recorder sits in a unique_ptr so that it
// can start after the base fixture has built the device and end before the base fixture takes it
// down.
class GLES20PassStateTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before going on without a working device.
        if (HasFatalFailure())
            return;
        m_Recorder = std::make_unique<GLESRecorder>();
    }
    void TearDown() override
    {
        m_Recorder.reset();
        // The fog mode is global and outlives the test, so it is put back for the tests that
        // follow.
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
    // The units lose their fraction on the way to GL: 2.7 arrives in glPolygonOffset as 2.0, while
    // the factor 1.5 arrives unchanged.
    parsed.offsetUnits = 2.7f;
    parsed.fogMode = kFogDisabled;
    const int cutoff = Quelvar::PropertyName::Init("_PassCutoff");
    parsed.alphaTest = kFuncGreater;
    // Stores a property name ID, not a number. The value is looked up in the sheet when the state
    // is applied, which is why 0.25 reaches the device although the parsed state never held it.
    parsed.alphaTestRef.ref = cutoff;
    Quelvar::UsedProperties used;
    Quelvar::ShaderState state;
    state.FromParserState(parsed, used);
    Quelvar::PropertySheet sheet;
    sheet.SetFloat(cutoff, 0.25f);

    // Drops whatever was recorded before this point, so a call found below must come from Apply.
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

#include "External/quelvar/Library/ProgramConversion.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "External/quelvar/State/ShaderProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "External/quelvar/State/ChannelAssigns.h"
#include "External/quelvar/State/SubProgram.h"
#include "External/quelvar/State/ShaderErrors.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"

namespace
{
const char kConversionVertex[] = "attribute highp vec4 _glesVertex;\nvoid main()\n{\n    gl_Position = _glesVertex;\n}\n";
const char kConversionFragment[] = "void main()\n{\n    gl_FragColor = vec4(1.0);\n}\n";

// Builds one parsed variant of a program. A keyword mask of 0 stands for a variant without
// keywords. The caller receives ownership and passes it on to the subPrograms list.
std::unique_ptr<Quelvar::ParserSubProgram> ParsedSubProgram(const std::string& text, uint64_t keywords = 0)
{
    auto sub = std::make_unique<Quelvar::ParserSubProgram>();
    sub->programText = text;
    sub->keywordMask = keywords;
    return sub;
}

// The "!!GLES" tag in front is what marks the text as usable on this device; the vertex and
// fragment parts follow in one string.
std::string GLESText() { return "!!GLES" + GLSLProgramText("", kConversionVertex, kConversionFragment); }

TEST_F(GLES20DrawTest, ParsedProgramsKeepTheSubProgramsForThisDevice)
{
    Quelvar::ParserProgram parsed;
    parsed.subPrograms.push_back(ParsedSubProgram("!!ARBvp1.0\nEND\n")); // desktop GL: dropped silently
    parsed.subPrograms.push_back(ParsedSubProgram(GLESText(), 1));
    Quelvar::ShaderErrors errors;
    Quelvar::Program* program = Quelvar::CreateProgram(parsed, errors);
    EXPECT_TRUE(errors.IsEmpty());
    // Stops the test here if nothing was kept, since index 0 is used below. Two variants went in,
    // and the mask of 1 at index 0 shows that the survivor is the second one, moved up to the
    // front.
    ASSERT_EQ(program->GetSubProgramCount(), 1);
    EXPECT_TRUE(program->IsUsable());
    EXPECT_EQ(program->GetKeywordMask(0), 1u);
    // Without Bind lines the vertex feeds the position.
    EXPECT_TRUE(program->GetSubProgram(0)->GetChannels().IsInputUsed(1));
    EXPECT_EQ(program->GetSubProgram(0)->GetChannels().GetSourceForInput(1), Quelvar::kSourceVertex);

    Quelvar::ShaderState state;
    EXPECT_EQ(state.SetProgram(kShaderVertex, program), 1u);
    // The test owns the program returned by CreateProgram and gives it up here, while the state
    // that was given it is still in use.
    program->Release();
    EXPECT_TRUE(state.IsSupported());
}

TEST_F(GLES20DrawTest, ProgramsWithNothingForThisDeviceMakeThePassUnsupported)
{
    Quelvar::ParserProgram parsed;
    parsed.subPrograms.push_back(ParsedSubProgram("!!ARBfp1.0\nEND\n"));
    Quelvar::ShaderErrors errors;
    Quelvar::Program* program = Quelvar::CreateProgram(parsed, errors);
    EXPECT_FALSE(program->HasSubPrograms());
    Quelvar::ShaderState state;
    // With no variant left, SetProgram answers 0 and leaves the slot null instead of storing an
    // empty program. The state still remembers that the pass asked for one, so it reports itself
    // unsupported rather than as a pass without programs.
    EXPECT_EQ(state.SetProgram(kShaderFragment, program), 0u);
    EXPECT_EQ(state.programs[kShaderFragment], nullptr);
    EXPECT_FALSE(state.IsSupported());
    program->Release();
}

TEST_F(GLES20DrawTest, MoreTexturesThanUnitsFailTheSubProgram)
{
    const int savedUnits = gGraphicsCaps.maxTexUnits;
    gGraphicsCaps.maxTexUnits = 1;
    Quelvar::ParserProgram parsed;
    parsed.subPrograms.push_back(ParsedSubProgram(GLESText()));
    // Two textures on samplers 0 and 1 exceed the limit of one unit. The shader text samples
    // neither, so it is the parsed parameter list that is counted.
    for (int i = 0; i < 2; ++i)
    {
        Quelvar::ParserTextureParam texture;
        texture.name = "_ConversionTex" + std::to_string(i);
        texture.index = i;
        texture.samplerIndex = i;
        parsed.subPrograms[0]->textureParams.push_back(texture);
    }
    Quelvar::ShaderErrors errors;
    Quelvar::Program* program = Quelvar::CreateProgram(parsed, errors);
    // The limit is global, so it is restored right after the conversion and before the checks.
    gGraphicsCaps.maxTexUnits = savedUnits;
    // Unlike the desktop-only program in the test above, this one had a variant meant for the
    // device. HasSubPrograms therefore stays true even though creation failed and the count is 0,
    // which lets callers tell a broken program from one with nothing to offer.
    EXPECT_TRUE(program->HasSubPrograms());
    EXPECT_TRUE(program->HadErrors());
    EXPECT_EQ(program->GetSubProgramCount(), 0);
    program->Release();
}
}
