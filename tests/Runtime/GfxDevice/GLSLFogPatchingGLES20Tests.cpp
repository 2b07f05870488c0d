// Fog-patched GLSL on the real OpenGL ES 2.0 driver (Mesa on a pbuffer): every patched pair
// compiles and links, the fogged colour matches the fog formulas computed on the CPU, and the
// varying budget holds at the driver's own limit.
#include "tests/Runtime/GfxDevice/GLES20TestFixture.h"

#include "Runtime/GfxDevice/opengles20/GLSLFogPatching.h"
#include "tests/Support/LogCapture.h"

#include <cmath>
#include <string>

namespace
{
// Compiles and links a pair; 0 and the driver's log in `log` on failure.
GLuint BuildProgram(const std::string& vertex, const std::string& fragment, std::string& log)
{
    const GLESFunctions& gl = gles();
    const std::string* sources[2] = {&vertex, &fragment};
    const GLenum types[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    GLuint shaders[2] = {0, 0};
    bool compiled = true;
    // Both shaders are compiled even when the first one fails, so the log can hold the errors of
    // both stages.
    for (int i = 0; i < 2; ++i)
    {
        shaders[i] = gl.CreateShader(types[i]);
        const char* text = sources[i]->c_str();
        gl.ShaderSource(shaders[i], 1, &text, nullptr);
        gl.CompileShader(shaders[i]);
        GLint status = 0;
        gl.GetShaderiv(shaders[i], GL_COMPILE_STATUS, &status);
        if (status == 0)
        {
            char buffer[4096] = {};
            gl.GetShaderInfoLog(shaders[i], sizeof(buffer), nullptr, buffer);
            // The source goes in after the driver's message because the text is patched at run
            // time, and the driver's line numbers refer to that patched text.
            log += std::string(i == 0 ? "vertex: " : "fragment: ") + buffer + "\n" + *sources[i];
            compiled = false;
        }
    }
    GLuint program = 0;
    // Linking is tried only when both stages compiled; otherwise program stays 0, which callers
    // take as failure.
    if (compiled)
    {
        program = gl.CreateProgram();
        gl.AttachShader(program, shaders[0]);
        gl.AttachShader(program, shaders[1]);
        // A binding takes effect at the next link, so it has to come before LinkProgram. Slot 0 is
        // the one the drawing test feeds its vertices through.
        gl.BindAttribLocation(program, 0, "a_position");
        gl.LinkProgram(program);
        GLint status = 0;
        gl.GetProgramiv(program, GL_LINK_STATUS, &status);
        if (status == 0)
        {
            char buffer[4096] = {};
            gl.GetProgramInfoLog(program, sizeof(buffer), nullptr, buffer);
            log += std::string("link: ") + buffer;
            gl.DeleteProgram(program);
            program = 0;
        }
    }
    // Shaders attached to a linked program are only marked for deletion here and go away with the
    // program, so the caller has just the program to delete.
    gl.DeleteShader(shaders[0]);
    gl.DeleteShader(shaders[1]);
    return program;
}

struct ShaderPair
{
    const char* name;
    const char* vertex;
    const char* fragment;
};

// Each pair has its own shape of output statement to patch: plain, spread over lines with comments
// and a CRLF, and gl_FragData[0] on a single line. The formula test draws with the first entry, so
// that one must stay a flat u_color written straight to the output. All vertex shaders name their
// input a_position, which BuildProgram binds.
const ShaderPair kShaderPairs[] = {
    {"flat colour",
     "attribute vec4 a_position;\nvoid main()\n{\n  gl_Position = a_position;\n}\n",
     "precision mediump float;\nuniform lowp vec4 u_color;\nvoid main()\n{\n  gl_FragColor = u_color;\n}\n"},
    {"textured, statements over lines, comments",
     "attribute vec4 a_position;\n"
     "uniform highp mat4 u_mvp;\n"
     "varying mediump vec2 v_uv; // texture coordinates\n"
     "void main()\n"
     "{\n"
     "  /* the position first */\n"
     "  gl_Position =\n"
     "      u_mvp\n"
     "      * a_position;\r\n"
     "  v_uv = a_position.xy * 0.5 + 0.5;\n"
     "  gl_Position.z = gl_Position.z * 0.5;\n"
     "}\n",
     "precision mediump float;\n"
     "uniform sampler2D u_tex;\n"
     "uniform lowp vec4 u_color;\n"
     "varying mediump vec2 v_uv;\n"
     "void main()\n"
     "{\n"
     "  lowp vec4 texel = texture2D(u_tex, v_uv);\n"
     "  gl_FragColor = texel\n"
     "    * u_color; // tinted\n"
     "  gl_FragColor.a = 1.0;\n"
     "}\n"},
    {"output through gl_FragData[0]",
     "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n",
     "precision mediump float;\nuniform lowp vec4 u_color;\nvoid main() { if (u_color.a < 0.0) discard; gl_FragData[0] = u_color; }\n"},
};

// Uses the bare context without a device, so these tests set all the GL state they depend on
// themselves.
class GLSLFogPatchingGLES20Test : public GLES20ContextTest
{
};

TEST_F(GLSLFogPatchingGLES20Test, PatchedSourcesCompileAndLinkForEveryModeAndVariant)
{
    const GLESFunctions& gl = gles();
    for (const ShaderPair& pair : kShaderPairs)
    {
        // Steps through the modes as integers, so it relies on kFogDisabled to kFogExp2 being
        // consecutive values.
        for (int fogMode = kFogDisabled; fogMode <= kFogExp2; ++fogMode)
        {
            for (bool fogColorVarying : {false, true})
            {
                SCOPED_TRACE(std::string(pair.name) + ", mode " + std::to_string(fogMode) + (fogColorVarying ? ", varying colour" : ""));
                // Patching edits the strings in place, so each combination starts from new copies
                // of the table's text.
                std::string vertex = pair.vertex;
                std::string fragment = pair.fragment;
                ASSERT_TRUE(PatchGLSLShaderForFog(vertex, fragment, fogMode, fogColorVarying));
                std::string log;
                const GLuint program = BuildProgram(vertex, fragment, log);
                ASSERT_NE(program, 0u) << log;
                // The device finds the fog uniforms it sets at draw time (without a fog factor the
                // varying variant never reads the colour uniform, and the driver drops both).
                const bool computesFog = fogMode != kFogDisabled;
                EXPECT_EQ(gl.GetUniformLocation(program, "_mirel_FogParams") != -1, computesFog);
                // The plain variant blends with the fog colour in the fragment shader even when
                // fog is disabled, so the uniform stays active there. The varying variant reads it
                // only in the vertex code that computes the factor.
                EXPECT_EQ(gl.GetUniformLocation(program, "_mirel_FogColor") != -1, computesFog || !fogColorVarying);
                gl.DeleteProgram(program);
            }
        }
    }
}

// A full-viewport triangle at clip depth z = 0.5 in colour c through fog colour f: every variant
// must give rgb = f + (c - f) * factor and keep c's alpha, with factor from the mode's formula.
TEST_F(GLSLFogPatchingGLES20Test, FoggedColourMatchesTheFogFormulas)
{
    const GLESFunctions& gl = gles();
    const float depth = 0.5f;
    const float params[4] = {0.8f, 1.5f, -1.0f, 0.8f}; // exp2 density, exp density, linear scale, offset
    const float color[4] = {1.0f, 0.5f, 0.0f, 0.6f};
    const float fog[4] = {0.0f, 0.25f, 1.0f, 0.2f};
    // At depth 0.5 the factors are -1.0 * 0.5 + 0.8 = 0.3 for linear, 2^-0.75 = about 0.595 for
    // exp and 2^-(0.4 * 0.4) = about 0.895 for exp2. They lie well apart and inside 0 to 1, so
    // code that used another mode's formula or parameter would show in the pixel.
    struct Case
    {
        const char* name;
        int fogMode;
        float factor;
    } cases[] = {
        {"linear", kFogLinear, std::fmin(std::fmax(params[2] * depth + params[3], 0.0f), 1.0f)},
        {"exp", kFogExp, std::exp2(-(params[1] * depth))},
        {"exp2", kFogExp2, std::exp2(-(params[0] * depth) * (params[0] * depth))},
    };
    // The corners (-1, -1), (3, -1) and (-1, 3) reach past the viewport, so one triangle covers
    // all of it. With w = 1 and the same z at each corner, every fragment gets the same fog
    // factor.
    const float triangle[] = {-1.0f, -1.0f, depth, 1.0f, 3.0f, -1.0f, depth, 1.0f, -1.0f, 3.0f, depth, 1.0f};
    gl.Viewport(0, 0, kSize, kSize);
    // With depth test and blending off, the shader's output reaches the pixel unchanged, including
    // the alpha of 0.6.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);

    for (const Case& c : cases)
    {
        for (bool fogColorVarying : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (fogColorVarying ? ", varying colour" : ""));
            std::string vertex = kShaderPairs[0].vertex;
            std::string fragment = kShaderPairs[0].fragment;
            ASSERT_TRUE(PatchGLSLShaderForFog(vertex, fragment, c.fogMode, fogColorVarying));
            std::string log;
            const GLuint program = BuildProgram(vertex, fragment, log);
            ASSERT_NE(program, 0u) << log;
            gl.UseProgram(program);
            // Uniform4fv writes to the program in use, so UseProgram has to come first.
            gl.Uniform4fv(gl.GetUniformLocation(program, "u_color"), 1, color);
            gl.Uniform4fv(gl.GetUniformLocation(program, "_mirel_FogParams"), 1, params);
            gl.Uniform4fv(gl.GetUniformLocation(program, "_mirel_FogColor"), 1, fog);
            gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT);
            // With no buffer bound, the pointer passed to VertexAttribPointer is read as an
            // address in client memory, here the triangle array, which must stay alive until the
            // draw.
            gl.BindBuffer(GL_ARRAY_BUFFER, 0);
            gl.EnableVertexAttribArray(0);
            gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, triangle);
            gl.DrawArrays(GL_TRIANGLES, 0, 3);
            gl.DisableVertexAttribArray(0);
            uint8_t pixel[4] = {};
            gl.ReadPixels(kSize / 2, kSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            EXPECT_EQ(gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
            for (int i = 0; i < 4; ++i)
            {
                // For linear fog the factor 0.3 gives red 0.3, green 0.25 + 0.25 * 0.3 = 0.325 and
                // blue 1 - 0.3 = 0.7, or about 77, 83 and 179 as bytes. Alpha stays 0.6, or 153;
                // the fog's own alpha of 0.2 would shift it if it were blended in. The tolerance
                // of 2 leaves room for low-precision varyings and rounding.
                const float expected = i < 3 ? fog[i] + (color[i] - fog[i]) * c.factor : color[3];
                EXPECT_NEAR(pixel[i], expected * 255.0f, 2.0f) << "channel " << i << ", fog factor " << c.factor;
            }
            // A program in use is not freed until it stops being current, so it is released before
            // the delete.
            gl.UseProgram(0);
            gl.DeleteProgram(program);
        }
    }
}

// With the capabilities probed from the driver: a shader using exactly (maximum - 2) varyings is
// allowed the two fog varyings and still links; one more varying and it is not.
TEST_F(GLSLFogPatchingGLES20Test, VaryingBudgetHoldsAtTheDriversLimit)
{
    ConsoleCapture console;
    // The probe asks the driver, so it needs the context that SetUp made current. It replaces the
    // default varying limit, which CanAddFogVaryings would otherwise go by.
    gGraphicsCaps.InitGLES20();
    console.Stop();
    const int maximum = gGraphicsCaps.maxVaryingVectors;
    // OpenGL ES 2.0 guarantees at least 8 varying vectors, so a smaller number means the probe did
    // not work.
    ASSERT_GE(maximum, 8);

    // Overwrites both strings with a pair that uses the given number of vec4 varyings. Each one is
    // written in the vertex shader and summed in the fragment shader, so the linker cannot drop it
    // as unused and the count really loads the driver's limit.
    auto makePair = [](int varyings, std::string& vertex, std::string& fragment) {
        vertex = "attribute vec4 a_position;\n";
        fragment = "precision mediump float;\n";
        std::string writes, reads = "  lowp vec4 sum = vec4(0.0);\n";
        for (int i = 0; i < varyings; ++i)
        {
            const std::string name = "v" + std::to_string(i);
            vertex += "varying vec4 " + name + ";\n";
            fragment += "varying vec4 " + name + ";\n";
            writes += "  " + name + " = a_position * " + std::to_string(i + 1) + ".0;\n";
            reads += "  sum += " + name + ";\n";
        }
        vertex += "void main()\n{\n  gl_Position = a_position;\n" + writes + "}\n";
        fragment += "void main()\n{\n" + reads + "  gl_FragColor = sum;\n}\n";
    };

    std::string vertex, fragment;
    makePair(maximum - 2, vertex, fragment);
    ASSERT_TRUE(CanAddFogVaryings(vertex));
    // The varying-colour variant is the one that adds two varyings, the factor and the
    // pre-multiplied colour; the plain variant adds only the factor. With a maximum of 8, 6 + 2
    // uses the budget up exactly.
    ASSERT_TRUE(PatchGLSLShaderForFog(vertex, fragment, kFogExp2, true));
    std::string log;
    const GLuint program = BuildProgram(vertex, fragment, log);
    EXPECT_NE(program, 0u) << log;
    gles().DeleteProgram(program);

    makePair(maximum - 1, vertex, fragment);
    // One more varying would need 7 + 2 = 9 of 8, so the check has to refuse before any patching
    // is tried.
    EXPECT_FALSE(CanAddFogVaryings(vertex));
}
} // namespace
