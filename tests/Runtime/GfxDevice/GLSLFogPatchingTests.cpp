// Fog patching of GLSL source text: the exact edits, the refusals, the varying budget and the
// uniform array names. The patched sources are compiled by the real driver in
// GLSLFogPatchingGLES20Tests.cpp.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles20/GLSLFogPatching.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The expected texts are compared character by character, so any change to the patcher's output,
// even in blanks or line ends, has to be repeated in these constants.
const std::string kVertexDeclarations = "uniform highp vec4 _mirel_FogParams;\nvarying lowp float _mirel_FogVar;\n";
// Here the vertex shader does the colour multiplication, so the colour uniform moves from the
// fragment declarations to the vertex ones and a second varying carries the product.
const std::string kVertexDeclarationsVarying =
    "uniform highp vec4 _mirel_FogParams;\nuniform lowp vec4 _mirel_FogColor;\n"
    "varying lowp vec4 _mirel_FogColorPreMul;\nvarying lowp vec4 _mirel_FogVar;\n";
const std::string kFragmentDeclarations = "uniform lowp vec4 _mirel_FogColor;\nvarying lowp float _mirel_FogVar;\n";
const std::string kFragmentDeclarationsVarying = "varying lowp vec4 _mirel_FogColorPreMul;\nvarying lowp vec4 _mirel_FogVar;\n";
// Only rgb is mixed, so the shader's alpha passes through: a factor of 1 leaves the colour as it
// was, and 0 gives pure fog colour.
const std::string kBlend = "  _patchFragColor.rgb = mix (_mirel_FogColor.rgb, _patchFragColor.rgb, _mirel_FogVar); ";
// The same blend with fog * (1 - factor) already worked out per vertex. It covers all four
// components, so it relies on the vertex code setting the factor's alpha to 1.0 to keep the
// shader's alpha.
const std::string kBlendVarying = "  _patchFragColor = _patchFragColor * _mirel_FogVar + _mirel_FogColorPreMul; ";
// Reads gl_Position.z back, so it has to stand after the statement that writes gl_Position.
const std::string kLinearFog = "  _mirel_FogVar = clamp (_mirel_FogParams.z * gl_Position.z + _mirel_FogParams.w, 0.0, 1.0);\n";

const std::string kPlainVertex = "attribute vec4 a;\nvoid main()\n{\n  gl_Position = a;\n}\n";
const std::string kPlainFragment = "uniform lowp vec4 c;\nvoid main()\n{\n  gl_FragColor = c;\n}\n";

int CountOf(const std::string& text, const std::string& part)
{
    int count = 0;
    // Resumes one character after the start of the last match, so overlapping occurrences count
    // too: "aa" is found twice in "aaa".
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1))
        ++count;
    return count;
}

TEST(GLSLFogPatchingTest, FragmentOutputIsBlendedRightAfterTheStatementThatWritesIt)
{
    // The shader's output is redirected to a local that the blend can read and change before it is
    // copied to the real output. The local's declaration goes in front of the writing statement,
    // ahead of a comment that leads up to it, and the blend follows the semicolon and its line
    // end. When gl_FragData[0] is the output, a mention of gl_FragColor in a comment is left
    // alone.
    struct Case
    {
        const char* name;
        std::string fragment;
        bool fogColorVarying;
        std::string expected;
    } cases[] = {
        {"single statement body", kPlainFragment, false,
         kFragmentDeclarations + "uniform lowp vec4 c;\nvoid main()\n{\n  lowp vec4 _patchFragColor;\n_patchFragColor = c;\n" + kBlend +
             "gl_FragColor = _patchFragColor;\n}\n"},
        {"pre-multiplied fog colour", kPlainFragment, true,
         kFragmentDeclarationsVarying + "uniform lowp vec4 c;\nvoid main()\n{\n  lowp vec4 _patchFragColor;\n_patchFragColor = c;\n" + kBlendVarying +
             "gl_FragColor = _patchFragColor;\n}\n"},
        {"statement over several lines, CRLF line ends",
         "void main()\r\n{\r\n  lowp vec4 t = c;\r\n  gl_FragColor =\r\n    t\r\n    * 0.5;\r\n  t = t;\r\n}\r\n", false,
         kFragmentDeclarations + "void main()\r\n{\r\n  lowp vec4 t = c;\r\n  lowp vec4 _patchFragColor;\n_patchFragColor =\r\n    t\r\n    * 0.5;\r\n" + kBlend +
             "gl_FragColor = _patchFragColor;\n  t = t;\r\n}\r\n"},
        {"gl_FragData[0] wins over an earlier gl_FragColor",
         "void main()\n{\n  // not gl_FragColor\n  gl_FragData[0] = c;\n}\n", false,
         kFragmentDeclarations + "void main()\n{\n  lowp vec4 _patchFragColor;\n// not gl_FragColor\n  _patchFragColor = c;\n" + kBlend +
             "gl_FragData[0] = _patchFragColor;\n}\n"},
        {"every later use of the output reads the local; the blend follows the first write",
         "void main()\n{\n  gl_FragColor = c; gl_FragColor.a = 1.0;\n}\n", false,
         kFragmentDeclarations + "void main()\n{\n  lowp vec4 _patchFragColor;\n_patchFragColor = c;" + kBlend +
             "gl_FragColor = _patchFragColor;\n _patchFragColor.a = 1.0;\n}\n"},
        {"a comment after the write is renamed with the rest",
         "void main() { gl_FragColor = c; /* gl_FragColor done */ }", false,
         kFragmentDeclarations + "void main() { lowp vec4 _patchFragColor;\n_patchFragColor = c;" + kBlend +
             "gl_FragColor = _patchFragColor;\n /* _patchFragColor done */ }"},
    };
    // The loop variable is not const because patching rewrites the case's own fragment string.
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both stages are patched in one call, which fails if either cannot be, so the fragment
        // cases need a vertex shader that is known to patch.
        std::string vertex = kPlainVertex;
        ASSERT_TRUE(PatchGLSLShaderForFog(vertex, c.fragment, kFogLinear, c.fogColorVarying));
        EXPECT_EQ(c.fragment, c.expected);
    }
}

TEST(GLSLFogPatchingTest, VertexFogFactorFollowsTheFirstGlPositionStatement)
{
    // The factor goes in after the semicolon that ends the statement, not after its first line,
    // and after any line ends behind it. In the second case it therefore lands below two blank
    // lines and directly before "v = a;".
    struct Case
    {
        const char* name;
        std::string vertex;
        std::string expected;
    } cases[] = {
        {"single statement", kPlainVertex,
         kVertexDeclarations + "attribute vec4 a;\nvoid main()\n{\n  gl_Position = a;\n" + kLinearFog + "}\n"},
        {"statement over lines, blank lines after it",
         "void main()\n{\n  gl_Position =\n    a\n    * 2.0;\r\n\n\n  v = a;\n}\n",
         kVertexDeclarations + "void main()\n{\n  gl_Position =\n    a\n    * 2.0;\r\n\n\n" + kLinearFog + "  v = a;\n}\n"},
        {"only the first of several writes",
         "void main()\n{\n  gl_Position = a;\n  gl_Position.z += 1.0;\n}\n",
         kVertexDeclarations + "void main()\n{\n  gl_Position = a;\n" + kLinearFog + "  gl_Position.z += 1.0;\n}\n"},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string fragment = kPlainFragment;
        ASSERT_TRUE(PatchGLSLShaderForFog(c.vertex, fragment, kFogLinear, false));
        EXPECT_EQ(c.vertex, c.expected);
    }
}

// Each mode's code reads the clip-space depth through its own parameter, and the varying variant
// also passes the pre-multiplied colour; an unknown mode declares and blends only.
TEST(GLSLFogPatchingTest, EachModeComputesItsOwnFogFactor)
{
    // These cases look for telltale pieces of the generated code rather than its whole text, which
    // the tests above compare for linear fog.
    struct Case
    {
        const char* name;
        int fogMode;
        bool fogColorVarying;
        const char* parameter; // the one _mirel_FogParams component read, or null for none
        bool squares;
    } cases[] = {
        {"disabled", kFogDisabled, false, nullptr, false},
        {"unknown mode", 7, true, nullptr, false},
        {"linear", kFogLinear, false, "_mirel_FogParams.z", false},
        {"linear, varying colour", kFogLinear, true, "_mirel_FogParams.z", false},
        {"exp", kFogExp, false, "_mirel_FogParams.y", false},
        {"exp, varying colour", kFogExp, true, "_mirel_FogParams.y", false},
        {"exp2", kFogExp2, false, "_mirel_FogParams.x", true},
        {"exp2, varying colour", kFogExp2, true, "_mirel_FogParams.x", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string vertex = kPlainVertex;
        std::string fragment = kPlainFragment;
        ASSERT_TRUE(PatchGLSLShaderForFog(vertex, fragment, c.fogMode, c.fogColorVarying));
        const std::string& declarations = c.fogColorVarying ? kVertexDeclarationsVarying : kVertexDeclarations;
        // Stops the test on a mismatch, because the next line cuts off this many characters and
        // the counts below would then run on the wrong text.
        ASSERT_EQ(vertex.compare(0, declarations.size(), declarations), 0);
        const std::string body = vertex.substr(declarations.size());
        if (c.parameter == nullptr)
        {
            // Without a known fog mode the shader's own text must come through untouched behind
            // the declarations.
            EXPECT_EQ(body, kPlainVertex);
            continue;
        }
        // Linear fog reads two components, the scale in z and the offset in w; the other modes
        // read a single density.
        EXPECT_EQ(CountOf(body, "_mirel_FogParams."), c.parameter == std::string("_mirel_FogParams.z") ? 2 : 1);
        // Exactly one read of the mode's own component, so for linear fog the second read counted
        // above has to be a different one.
        EXPECT_EQ(CountOf(body, c.parameter), 1);
        // Exp2 squares its depth product, and this text must be absent from the other modes.
        EXPECT_EQ(CountOf(body, "_patchFog * _patchFog"), c.squares ? 1 : 0);
        // The pre-multiplied colour is what the varying fragment blend adds, so it must appear in
        // that variant and only there.
        EXPECT_EQ(CountOf(body, "_mirel_FogColorPreMul = _mirel_FogColor * (vec4(1.0)-_mirel_FogVar);"), c.fogColorVarying ? 1 : 0);
        EXPECT_EQ(CountOf(body, "_mirel_FogVar.a = 1.0;"), c.fogColorVarying ? 1 : 0);
        // The computation sits between the gl_Position statement and the closing brace.
        EXPECT_LT(body.find("gl_Position = a;\n"), body.find("_mirel_FogVar ="));
        // The last brace closes main, so code placed after it would be outside the function.
        EXPECT_LT(body.find("_mirel_FogVar ="), body.rfind('}'));
    }
}

TEST(GLSLFogPatchingTest, SourcesWithoutAStatementToPatchAreRefused)
{
    // A patch needs three things in each stage: a write to the output, a semicolon that ends it,
    // and some text after that statement. The last point is why a source that stops right after
    // the line end is refused, while one with a closing brace is accepted.
    struct Case
    {
        const char* name;
        std::string vertex;
        std::string fragment;
        bool vertexDeclared;   // the vertex declarations went in before the refusal
    } cases[] = {
        {"no gl_Position", "void main() { v = a; }", kPlainFragment, true},
        {"gl_Position without a semicolon", "void main() { gl_Position = a }", kPlainFragment, true},
        {"nothing after the gl_Position statement", "void main() { gl_Position = a;\r\n", kPlainFragment, true},
        {"no fragment output", kPlainVertex, "void main() { discard; }", true},
        {"fragment output without a semicolon", kPlainVertex, "void main() { gl_FragColor = c }", true},
        {"nothing after the fragment output statement", kPlainVertex, "void main() { gl_FragColor = c;\n", true},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PatchGLSLShaderForFog(c.vertex, c.fragment, kFogLinear, false));
        // A refusal does not restore the strings. Both already start with their fog declarations,
        // even when only the other stage was at fault, so a caller that wants to go on without fog
        // must keep its own copies of the sources.
        EXPECT_EQ(c.vertex.compare(0, kVertexDeclarations.size(), kVertexDeclarations), 0);
        EXPECT_EQ(c.fragment.compare(0, kFragmentDeclarations.size(), kFragmentDeclarations), 0);
    }
}

// Saves and restores the varying limit, since the cases overwrite it in the global capabilities
// that other tests share.
class FogVaryingBudgetTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Saved = gGraphicsCaps.maxVaryingVectors; }
    void TearDown() override { gGraphicsCaps.maxVaryingVectors = m_Saved; }
    int m_Saved = 0;
};

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& part, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

TEST_F(FogVaryingBudgetTest, TwoMoreVaryingsMustFitTheDeviceMaximum)
{
    // The budget counts the text "varying" followed by a blank, then adds two. Six declarations
    // fit a maximum of 8, and seven would need 9. A tab after the word, the identifier "varyings"
    // and a word at the very end do not count, so that case passes with a maximum of 2. Two
    // occurrences side by side count as two and need 4, whether or not they declare anything.
    struct Case
    {
        const char* name;
        int maxVaryings;
        std::string vertex;
        bool expected;
    } cases[] = {
        {"maximum minus two", 8, Repeat("varying vec4 v;\n", 6), true},
        {"maximum minus one", 8, Repeat("varying vec4 v;\n", 7), false},
        {"no varyings, room for two", 2, "void main() {}", true},
        {"no varyings, room for one", 1, "void main() {}", false},
        {"word without a blank does not count", 2, "varying\tvec4 v; int varyings; // varying", true},
        {"adjacent occurrences each count", 3, "varying varying ", false},
        {"adjacent occurrences at the limit", 4, "varying varying ", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Has to be set before the call, since the check takes its limit from this global and not
        // from an argument.
        gGraphicsCaps.maxVaryingVectors = c.maxVaryings;
        EXPECT_EQ(CanAddFogVaryings(c.vertex), c.expected);
    }
}

TEST(GLSLFogPatchingTest, UniformArrayNames)
{
    // The result and the flag answer different questions. A name ending in "[0]" with something
    // before it sets both, while a bare name with an array size above 1, such as "lights" with 4,
    // is an array but leaves the flag false.
    struct Case
    {
        const char* name;
        const char* uniform;
        // The name ends at this length, not at the terminator: "m[0]extra" with length 4 is read
        // as "m[0]", and "color[0]" with length 5 is just "color".
        size_t length;
        int arraySize;
        bool expected;
        bool expectedElementName;
    } cases[] = {
        {"element name", "lights[0]", 9, 1, true, true},
        {"shortest element name", "a[0]", 4, 1, true, true},
        {"too short to be an element name", "[0]", 3, 1, false, false},
        {"other element", "lights[1]", 9, 1, false, false},
        {"array size alone", "lights", 6, 4, true, false},
        {"plain uniform", "color", 5, 1, false, false},
        {"length counts, not the terminator", "m[0]extra", 4, 1, true, true},
        {"suffix beyond the length is ignored", "color[0]", 5, 1, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so the check below fails if the function
        // leaves the flag unwritten on either outcome.
        bool isArray = !c.expectedElementName;
        EXPECT_EQ(IsUniformArrayName(c.uniform, c.length, c.arraySize, &isArray), c.expected);
        EXPECT_EQ(isArray, c.expectedElementName);
        // The flag is optional: passing null must give the same result.
        EXPECT_EQ(IsUniformArrayName(c.uniform, c.length, c.arraySize, nullptr), c.expected);
    }
}
} // namespace
