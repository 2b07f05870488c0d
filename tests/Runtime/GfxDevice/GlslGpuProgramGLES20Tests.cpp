// GLSL programs of "!!GLES" texts on Mesa's OpenGL ES 2.0: building, attribute binding, uniform
// registration, fog variants, bad programs, and what they draw.
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"
#include "tests/Support/ShaderTextureDouble.h"

#include "External/quelvar/State/GpuProgramParameters.h"
#include "tests/Support/GLESRecorder.h"
#include "tests/Support/LogCapture.h"

namespace
{
// Builds GLSL programs from text on a live OpenGL ES 2.0 context, then checks both what the
// program reports and the pixels it draws. MakeProgram turns a text into a record that holds the
// program, its channels and one parameter set per fog mode. UseShader pairs the record with a
// property sheet, and the next draw sends the sheet's values to GL, where ReadPixel or a GL call
// recorder shows the result. Tests that draw with a local record unset it with UseShader(nullptr,
// nullptr) while the record and sheet still exist.
const char kSharedDeclarations[] = "uniform lowp vec4 _Color;\n";
// Reads only the position and the matrix. The vertex colour given to the quads is not used, so a
// drawn colour has to come from a uniform.
const char kColorVertex[] =
    "attribute highp vec4 _glesVertex;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "void main()\n{\n    gl_Position = glstate_matrix_mvp * _glesVertex;\n}\n";
// Does not declare _Color itself, so it compiles only in a text that also carries
// kSharedDeclarations.
const char kColorFragment[] = "void main()\n{\n    gl_FragColor = _Color;\n}\n";

class GlslProgramTest : public GLES20DrawTest
{
protected:
    // Each fog mode is a separate GL program with its own uniform locations, so the lookup needs
    // the mode. It returns null for a name that is not a value parameter, which the tests use to
    // prove absence.
    const GpuProgramParameters::ValueParameter* FindParam(Quelvar::SubProgram& record, int fogMode, const char* name)
    {
        return record.GetParams(fogMode).FindValueParam(PropertyID(name));
    }
};

TEST_F(GlslProgramTest, AProgramBuildsRegistersItsUniformsAndDrawsWithTheSheetsValues)
{
    auto record = MakeProgram(GLSLProgramText(kSharedDeclarations, kColorVertex, kColorFragment));
    ASSERT_NE(record, nullptr);
    GlslGpuProgramGLES20& program = GlslOf(*record);
    EXPECT_TRUE(program.IsSupported());
    EXPECT_EQ(program.GetImplementationKind(), GpuProgramGL::kImplementationGLSLES20);
    // Index 0 is the plain program without fog. A GL name of 0 would mean that no program was
    // built.
    ASSERT_NE(program.GetGLProgram(0), 0u);
    // Shared text reaches both stages; the fragment text is kept as the program's source text.
    EXPECT_EQ(program.GetFragmentText(), std::string(kSharedDeclarations) + "\n" + kColorFragment);

    const GpuProgramParameters::ValueParameter* color = FindParam(*record, 0, "_Color");
    ASSERT_NE(color, nullptr);
    // The parameter's index is the GL uniform location itself, so it is valid only for the program
    // it was registered from.
    EXPECT_EQ(color->index, gles().GetUniformLocation(program.GetGLProgram(0), "_Color"));
    EXPECT_EQ(color->colCount, 4);
    // The matrix is a per-object built-in: an entry, not a value parameter.
    EXPECT_EQ(record->GetParams(0).GetBuiltinParams().entries[kShaderInstanceMatMVP].gpuIndex,
              gles().GetUniformLocation(program.GetGLProgram(0), "glstate_matrix_mvp"));
    EXPECT_EQ(FindParam(*record, 0, "glstate_matrix_mvp"), nullptr);
    // The vertex stream feeds shader input 1.
    EXPECT_EQ(record->GetChannels().GetSourceForInput(1), Quelvar::kSourceVertex);

    Quelvar::PropertySheet sheet;
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    sheet.SetVector(PropertyID("_Color"), green);
    // The black clear makes the second pixel check meaningful: (16, 16) lies inside the quad and
    // (40, 40) outside it.
    ClearTo(0, 0, 0, 1);
    UseShader(record.get(), &sheet);
    const float white[4] = {1, 1, 1, 1};
    DrawQuad(8, 8, 24, 24, white);
    ExpectColor(ReadPixel(16, 16), {0, 255, 0, 255});
    ExpectColor(ReadPixel(40, 40), {0, 0, 0, 255});

    // The same draw again uploads nothing: the program, its uniform and the matrices are current.
    GLESRecorder recorder;
    // The recorder was created after the first draw, so the counts cover this repeat alone.
    DrawQuad(8, 8, 24, 24, white);
    EXPECT_EQ(recorder.CountOf("glUniform4fv") + recorder.CountOf("glUniformMatrix4fv") + recorder.CountOf("glUseProgram"), 0u) << recorder.Dump();
    UseShader(nullptr, nullptr);
}

TEST_F(GlslProgramTest, UniformArraysRegisterOneParameterPerElement)
{
    const std::string fragment = "uniform lowp vec4 foo[3];\nvoid main()\n{\n    gl_FragColor = foo[0] + foo[1] + foo[2];\n}\n";
    auto record = MakeProgram(GLSLProgramText("", kColorVertex, fragment));
    ASSERT_NE(record, nullptr);
    GlslGpuProgramGLES20& program = GlslOf(*record);
    ASSERT_TRUE(program.IsSupported());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        // Elements are registered without brackets: GL's "foo[1]" becomes the property "foo1", and
        // the bare name "foo" is not registered at all.
        const std::string name = "foo" + std::to_string(i);
        const GpuProgramParameters::ValueParameter* element = FindParam(*record, 0, name.c_str());
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->index, gles().GetUniformLocation(program.GetGLProgram(0), ("foo[" + std::to_string(i) + "]").c_str()));
    }
    EXPECT_EQ(FindParam(*record, 0, "foo"), nullptr);

    Quelvar::PropertySheet sheet;
    // Each element supplies one colour channel, so a missing one would leave its channel black.
    // The alphas add up to 0.5 + 0.25 + 0.25 = 1, which reads back as 255.
    const float parts[3][4] = {{0.25f, 0, 0, 0.5f}, {0, 0.5f, 0, 0.25f}, {0, 0, 0.75f, 0.25f}};
    for (int i = 0; i < 3; ++i)
        sheet.SetVector(PropertyID(("foo" + std::to_string(i)).c_str()), parts[i]);
    UseShader(record.get(), &sheet);
    const float white[4] = {1, 1, 1, 1};
    DrawFullQuad(white);
    ExpectColor(ReadPixel(32, 32), {ToByte(0.25f), ToByte(0.5f), ToByte(0.75f), 255});
    UseShader(nullptr, nullptr);

    // More than 99 elements: reported, and the first 99 registered.
    const std::string big =
        "uniform lowp vec4 big[120];\nvoid main()\n{\n    lowp vec4 sum = vec4(0.0);\n"
        "    for (int i = 0; i < 120; ++i)\n        sum += big[i];\n    gl_FragColor = sum;\n}\n";
    // Capturing starts before the build, because the message is written while the uniforms are
    // registered.
    LogCapture log;
    auto large = MakeProgram(GLSLProgramText("", kColorVertex, big));
    ASSERT_NE(large, nullptr);
    ASSERT_TRUE(GlslOf(*large).IsSupported());
    EXPECT_TRUE(log.Contains("GLSL: array sizes larger than 99 not supported"));
    // Indices start at 0, so the 99 registered elements are big0 to big98. The program stays
    // supported despite the report.
    EXPECT_NE(FindParam(*large, 0, "big98"), nullptr);
    EXPECT_EQ(FindParam(*large, 0, "big99"), nullptr);
}

TEST_F(GlslProgramTest, SamplersTakeConsecutiveUnitsUpToTheDevicesLimit)
{
    const std::string fragment =
        "uniform sampler2D _MainTex;\nuniform sampler2D _Detail;\nvarying highp vec2 uv;\n"
        "void main()\n{\n    gl_FragColor = texture2D(_MainTex, uv) + texture2D(_Detail, uv);\n}\n";
    const std::string vertex =
        "attribute highp vec4 _glesVertex;\nattribute highp vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "varying highp vec2 uv;\nvoid main()\n{\n    gl_Position = glstate_matrix_mvp * _glesVertex;\n    uv = _glesMultiTexCoord0.xy;\n}\n";
    const std::string text = GLSLProgramText("", vertex, fragment);
    {
        auto record = MakeProgram(text);
        ASSERT_NE(record, nullptr);
        GlslGpuProgramGLES20& program = GlslOf(*record);
        EXPECT_TRUE(program.IsSupported());
        const auto& textures = record->GetParams(0).GetTextureParams();
        ASSERT_EQ(textures.size(), 2u);
        for (int k = 0; k < 2; ++k)
        {
            // Starts at -1 so that a query that fails is not taken for unit 0.
            GLint unit = -1;
            // The value of a sampler uniform is its texture unit. It is read before any draw, so
            // the build itself must have set it.
            gles().GetUniformiv(program.GetGLProgram(0), textures[k].index, &unit);
            EXPECT_EQ(unit, k);
            EXPECT_EQ(textures[k].samplerIndex, -1);
            EXPECT_EQ(textures[k].dimension, kTexDim2D);
        }

        // Each texture parameter's environment is bound to its unit.
        const TextureID red = MakeTexture(255, 0, 0, 255);
        const TextureID blue = MakeTexture(0, 0, 255, 255);
        Quelvar::PropertySheet sheet;
        ShaderTextureDouble redTexture(red), blueTexture(blue);
        sheet.SetTexture(PropertyID("_MainTex"), &redTexture);
        sheet.SetTexture(PropertyID("_Detail"), &blueTexture);
        UseShader(record.get(), &sheet);
        const float white[4] = {1, 1, 1, 1};
        DrawFullQuad(white);
        // Red plus blue gives magenta, with alpha clamped at 255. If both samplers read the same
        // unit, the result would be pure red or pure blue.
        ExpectColor(ReadPixel(32, 32), {255, 0, 255, 255});
        UseShader(nullptr, nullptr);
    }

    // The text needs two units, so with a limit of one the record is still created but flagged not
    // supported. The limit is lowered only after the block above has built the same text
    // successfully.
    gGraphicsCaps.maxTexImageUnits = 1;
    auto record = MakeProgram(text);
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(GlslOf(*record).IsSupported());
}

TEST_F(GlslProgramTest, AttributeLimitsAndTheTangentRule)
{
    struct Case
    {
        const char* name;
        const char* declarations; // extra vertex declarations and their use in `extraUse`
        const char* extraUse;
        int maxVertexAttribs;
        bool supported;
        int tangentLocation; // -1: no tangent bound
    };
    // A text needs more attributes than its highest location: texture coordinate 7 sits at
    // location 10, so 8 are too few and 16 are enough. The word TANGENT is counted in the text, so
    // a declaration plus one use makes two, while a single comment does not bind it. The tangent's
    // location depends on the texture coordinates in use: 5 with none, 6 with 0 to 2.
    const Case cases[] = {
        {"texture coordinate 7 with 8 attributes (location 10)", "attribute highp vec4 _glesMultiTexCoord7;\n",
         "_glesMultiTexCoord7", 8, false, -1},
        {"texture coordinate 7 with 16 attributes", "attribute highp vec4 _glesMultiTexCoord7;\n", "_glesMultiTexCoord7", 16, true, -1},
        {"TANGENT mentioned once binds no tangent", "// TANGENT\n", "vec4(0.0)", 16, true, -1},
        {"TANGENT twice with texture coordinates 0 to 2 in use: location 6",
         "attribute highp vec4 _glesMultiTexCoord0;\nattribute highp vec4 _glesMultiTexCoord1;\nattribute highp vec4 _glesMultiTexCoord2;\n"
         "attribute highp vec4 _glesTANGENT;\n",
         "_glesMultiTexCoord0 + _glesMultiTexCoord1 + _glesMultiTexCoord2 + _glesTANGENT", 16, true, 6},
        {"TANGENT twice, nothing else: location 5", "attribute highp vec4 _glesTANGENT;\n", "_glesTANGENT", 16, true, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The limit is read during the build, so it has to be set before MakeProgram.
        gGraphicsCaps.maxVertexAttribs = c.maxVertexAttribs;
        // The extra attributes feed the varying v, which the fragment stage outputs. An attribute
        // without effect may be dropped by the linker, and its location could then not be queried.
        const std::string vertex = std::string("attribute highp vec4 _glesVertex;\nvarying lowp vec4 v;\n") + c.declarations +
                                   "void main()\n{\n    gl_Position = _glesVertex;\n    v = " + c.extraUse + ";\n}\n";
        const std::string fragment = "varying lowp vec4 v;\nvoid main()\n{\n    gl_FragColor = v;\n}\n";
        LogCapture log;
        auto record = MakeProgram(GLSLProgramText("", vertex, fragment));
        ASSERT_NE(record, nullptr);
        GlslGpuProgramGLES20& program = GlslOf(*record);
        EXPECT_EQ(program.IsSupported(), c.supported);
        // The message and the refusal must go together: it is logged exactly in the unsupported
        // case.
        EXPECT_EQ(log.Contains("Shader uses too many vertex attributes for this platform"), !c.supported);
        const Quelvar::ChannelAssigns& channels = record->GetChannels();
        int tangentInput = -1;
        // Searches all inputs for the one fed by the tangent stream. The result stays -1 if there
        // is none.
        for (int input = 0; input < Quelvar::kShaderInputCount; ++input)
        {
            if (channels.GetSourceForInput(input) == Quelvar::kSourceTangent)
                tangentInput = input;
        }
        if (c.tangentLocation < 0)
            EXPECT_EQ(tangentInput, -1);
        else
        {
            // Shader input numbers run two ahead of attribute locations here: location 5 is input
            // 7 and location 6 is input 8.
            EXPECT_EQ(tangentInput, c.tangentLocation + 2);
            EXPECT_EQ(gles().GetAttribLocation(program.GetGLProgram(0), "_glesTANGENT"), c.tangentLocation);
        }
    }
}

TEST_F(GlslProgramTest, BadProgramsStillExistFlaggedNotSupported)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* console; // expected in the console output
    };
    // The texts fail at different stages: an undefined name in the vertex shader, a missing
    // semicolon in the fragment shader, a vec2 against a vec3 varying at link time, and a vertex
    // stage without main. The second case also shows that the failing source is printed as
    // compiled, with the precision line in front.
    const Case cases[] = {
        {"vertex shader does not compile", GLSLProgramText("", "void main() { gl_Position = undefinedThing; }\n", kColorFragment),
         "GLES20: failed to compile vertex shader:\n"},
        {"fragment shader does not compile", GLSLProgramText(kSharedDeclarations, kColorVertex, "void main() { gl_FragColor = _Color }\n"),
         "GLES20: failed to compile fragment shader:\nprecision mediump float;\n"},
        {"varyings disagree: no link",
         GLSLProgramText("", "attribute vec4 _glesVertex;\nvarying vec2 v;\nvoid main() { gl_Position = _glesVertex; v = vec2(0.0); }\n",
                         "varying lowp vec3 v;\nvoid main() { gl_FragColor = vec4(v, 1.0); }\n"),
         "Vertex Shader:\n"},
        {"no VERTEX block: the vertex stage has only the shared text",
         std::string("uniform lowp vec4 _Color;\n#ifdef FRAGMENT\n") + kColorFragment + "#endif\n", "-------- GLSL error: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        auto record = MakeProgram(c.text);
        const std::string printed = console.Stop();
        // A failed build still yields a record. Only IsSupported tells a caller that it cannot be
        // used.
        ASSERT_NE(record, nullptr);
        EXPECT_FALSE(GlslOf(*record).IsSupported());
        EXPECT_NE(printed.find(c.console), std::string::npos) << printed;
        EXPECT_NE(printed.find("-------- GLSL error: "), std::string::npos) << printed;
        // A failed build must leave no pending GL error behind, or a later check would report it
        // against the wrong call.
        EXPECT_EQ(gles().GetError(), static_cast<GLenum>(GL_NO_ERROR));

        // Drawing with it (had the shader layer not fallen back) reaches no uniform of another program.
        const float white[4] = {1, 1, 1, 1};
        // Draws once with no shader set, so that the draw with the bad program follows an ordinary
        // one. It runs before the recorder exists and is not counted.
        DrawQuad(0, 0, 4, 4, white);
        UseShader(record.get(), nullptr);
        GLESRecorder recorder;
        DrawQuad(0, 0, 4, 4, white);
        EXPECT_EQ(recorder.CountOf("glUniform4fv") + recorder.CountOf("glUniformMatrix4fv"), 0u) << recorder.Dump();
        UseShader(nullptr, nullptr);
    }
}

TEST_F(GlslProgramTest, FogVariantsAreBuiltOnceAndAFailedOneIsNeverRetried)
{
    auto record = MakeProgram(GLSLProgramText(kSharedDeclarations, kColorVertex, kColorFragment));
    ASSERT_NE(record, nullptr);
    GlslGpuProgramGLES20& program = GlslOf(*record);
    Quelvar::PropertySheet sheet;
    const float white[4] = {1, 1, 1, 1};
    sheet.SetVector(PropertyID("_Color"), white);
    UseShader(record.get(), &sheet);

    // The fields are mode, colour, start 10, end 30 and density 0.5, the numbers behind the
    // expected uniform values below.
    GfxFogParams fog = {kFogLinear, {1, 0, 0, 1}, 10.0f, 30.0f, 0.5f};
    m_Device->EnableFog(fog);
    DrawFullQuad(white);
    ASSERT_NE(program.GetGLProgram(kFogLinear), 0u);
    // The variant is a GL program of its own beside the plain one, and _Color is registered for it
    // separately.
    EXPECT_NE(program.GetGLProgram(kFogLinear), program.GetGLProgram(0));
    EXPECT_NE(FindParam(*record, kFogLinear, "_Color"), nullptr);
    GLint current = 0;
    gles().GetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), program.GetGLProgram(kFogLinear));
    // The device's fog: colour, and (density * 1.2011224, density * 1.442695, -1 / 20, 30 / 20).
    const GLuint variant = program.GetGLProgram(kFogLinear);
    float values[4] = {};
    gles().GetUniformfv(variant, gles().GetUniformLocation(variant, "_mirel_FogParams"), values);
    EXPECT_FLOAT_EQ(values[0], 0.5f * 1.2011224f);
    EXPECT_FLOAT_EQ(values[1], 0.5f * 1.442695f);
    // Taken as slope and offset, -0.05 and 1.5 give 1 at distance 10 (1.5 - 0.5) and 0 at distance
    // 30 (1.5 - 1.5).
    EXPECT_FLOAT_EQ(values[2], -0.05f);
    EXPECT_FLOAT_EQ(values[3], 1.5f);
    gles().GetUniformfv(variant, gles().GetUniformLocation(variant, "_mirel_FogColor"), values);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[1], 0.0f);

    GLESRecorder recorder;
    DrawFullQuad(white);
    // The variant is kept after its first draw, so the second one neither builds it nor sends its
    // unchanged vectors again.
    EXPECT_EQ(recorder.CountOf("glCreateProgram") + recorder.CountOf("glLinkProgram"), 0u) << recorder.Dump();
    EXPECT_EQ(recorder.CountOf("glUniform4fv"), 0u) << recorder.Dump();

    // A fragment text that already declares the fog varying cannot take the patch: the variant
    // fails once, is reported, and every later draw uses the plain program without a rebuild.
    const std::string clashing = std::string("varying lowp vec4 _mirel_FogVar;\n") + kColorFragment;
    auto failing = MakeProgram(GLSLProgramText(kSharedDeclarations, kColorVertex, clashing));
    ASSERT_NE(failing, nullptr);
    // The plain program compiles because the varying is declared only once there. Only the fog
    // patch brings the second declaration.
    ASSERT_TRUE(GlslOf(*failing).IsSupported());
    UseShader(failing.get(), &sheet);
    {
        // The console is captured around the draw alone, which shows that the variant is built on
        // first use and not in MakeProgram.
        ConsoleCapture console;
        DrawFullQuad(white);
        EXPECT_NE(console.Stop().find("GLES20: failed to compile fragment shader"), std::string::npos);
    }
    // A program name of 0 could also mean that the variant was not tried yet. The flag is what
    // records the failure and prevents another attempt.
    EXPECT_TRUE(GlslOf(*failing).HasFailedVariant(kFogLinear));
    EXPECT_EQ(GlslOf(*failing).GetGLProgram(kFogLinear), 0u);
    gles().GetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), GlslOf(*failing).GetGLProgram(0));
    // Drops the calls of the failed build, so the zero below speaks for the second draw only.
    recorder.Clear();
    DrawFullQuad(white);
    EXPECT_EQ(recorder.CountOf("glCreateShader") + recorder.CountOf("glCreateProgram") + recorder.CountOf("glCompileShader"), 0u) << recorder.Dump();
    // Plain white although red fog is enabled: the fallback program draws without fog.
    ExpectColor(ReadPixel(32, 32), {255, 255, 255, 255});

    // Fog is device state and would otherwise stay on for later draws.
    m_Device->DisableFog();
    UseShader(nullptr, nullptr);
}

TEST_F(GlslProgramTest, MaterialPropertiesApplyToOneDrawOnly)
{
    const std::string fragment = "uniform lowp vec4 _Tint;\nvoid main()\n{\n    gl_FragColor = _Tint;\n}\n";
    auto record = MakeProgram(GLSLProgramText("", kColorVertex, fragment));
    ASSERT_NE(record, nullptr);
    Quelvar::PropertySheet sheet;
    const float green[4] = {0, 1, 0, 1};
    sheet.SetVector(PropertyID("_Tint"), green);
    UseShader(record.get(), &sheet);
    const float white[4] = {1, 1, 1, 1};
    DrawFullQuad(white);
    ExpectColor(ReadPixel(32, 32), {0, 255, 0, 255});

    MaterialPropertyBlock block;
    // The entry names the property, and the four floats it reads are in values.
    block.properties.push_back({PropertyID("_Tint"), 1, 4, 0});
    block.values = {1, 0, 0, 1};
    m_Device->SetMaterialProperties(block);
    // The block's red wins over the sheet's green, and the block is used up by this draw.
    DrawFullQuad(white);
    ExpectColor(ReadPixel(32, 32), {255, 0, 0, 255});
    // GL still holds red from the draw before, so the sheet's green has to be sent again although
    // the sheet did not change.
    DrawFullQuad(white);
    ExpectColor(ReadPixel(32, 32), {0, 255, 0, 255});

    // A block that holds fewer values than the parameter reads is skipped.
    block.values = {1, 0};
    // Two floats cannot fill the four that _Tint reads, so the draw keeps the sheet's green.
    m_Device->SetMaterialProperties(block);
    DrawFullQuad(white);
    ExpectColor(ReadPixel(32, 32), {0, 255, 0, 255});
    UseShader(nullptr, nullptr);
}
} // namespace
