// Program text handling that needs no GL: splitting a "!!GLES" text into its stage blocks, the
// name tables, the fixed-function key rules and orderings, and the generated shader text.
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/GlslGpuProgramGLES20.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// Checks the text side of program building by comparing strings and plain structs.
// ExtractDefineBlock cuts one stage's block out of a combined text, and the name tables map GLSL
// names to attributes and built-ins. For fixed function, BuildFixedFunctionKey condenses a device
// state into a key, the two generators write shader text from that key, and the orderings decide
// which keys can share a shader. Many checks compare exact generated text, so a change in spacing
// alone can break them.
TEST(ExtractDefineBlock, CutsTheBlockAndKeepsTheRest)
{
    struct Case
    {
        const char* name;
        const char* block;
        const char* source;
        const char* expectedBlock;
        const char* expectedRemainder;
    };
    // The block begins right after the tag and so keeps that newline, while the newline after
    // #endif is dropped: "shared", the block and "after" give the block "\nvs\n" and the remainder
    // "shared\nafter\n". Inner #if and #ifdef lines each need their own #endif before the outer
    // one counts.
    const Case cases[] = {
        {"plain block", "VERTEX", "shared\n#ifdef VERTEX\nvs\n#endif\nafter\n", "\nvs\n", "shared\nafter\n"},
        {"nested #ifdef and #if stay inside", "VERTEX",
         "#ifdef VERTEX\n#ifdef A\na\n#endif\n#if B\nb\n#endif\nv\n#endif\nrest",
         "\n#ifdef A\na\n#endif\n#if B\nb\n#endif\nv\n", "rest"},
        {"missing block: empty, remainder untouched", "FRAGMENT", "#ifdef VERTEX\nv\n#endif\n", "", "untouched"},
        {"unmatched tag: empty, remainder untouched", "FRAGMENT", "#ifdef FRAGMENT\n#ifdef X\nf\n#endif\n", "", "untouched"},
        {"#endif at the very end appends nothing", "VERTEX", "a#ifdef VERTEX\nv\n#endif", "\nv\n", "a"},
        {"#endif with one more character appends nothing", "VERTEX", "a#ifdef VERTEX\nv\n#endif\n", "\nv\n", "a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string remainder = "untouched";
        // The word serves as a marker: where no block can be cut, the remainder must still hold it
        // afterwards, which proves the function did not write to it.
        const bool untouched = std::string(c.expectedRemainder) == "untouched";
        if (!untouched)
            remainder.clear();
        EXPECT_EQ(ExtractDefineBlock(c.block, c.source, remainder), c.expectedBlock);
        EXPECT_EQ(remainder, c.expectedRemainder);
    }
}

TEST(ExtractDefineBlock, BothStagesGetTheSharedText)
{
    // As the program splits its text: VERTEX first, then FRAGMENT from what is left.
    const std::string text = "uniform vec4 u;\n#ifdef VERTEX\nvs();\n#endif\n#ifdef FRAGMENT\nfs();\n#endif\n";
    std::string remainder = text;
    // The same string is source and remainder, so the function has to cope with overwriting the
    // text it was given.
    const std::string vertex = ExtractDefineBlock("VERTEX", remainder, remainder);
    // Works on what the first call left, so afterwards the remainder holds only the text both
    // stages share.
    const std::string fragment = ExtractDefineBlock("FRAGMENT", remainder, remainder);
    // The shared text goes first so that a stage can use its declarations. The blank line is the
    // newline kept at the start of the block.
    EXPECT_EQ(remainder + vertex, "uniform vec4 u;\n\nvs();\n");
    EXPECT_EQ(remainder + fragment, "uniform vec4 u;\n\nfs();\n");
}

TEST(GLSLNameTables, AttributesAndBuiltinRenames)
{
    const GLSLVertexAttributeGLES20* attributes = GetGLSLVertexAttributes();
    EXPECT_STREQ(attributes[0].glslName, "_glesVertex");
    EXPECT_EQ(attributes[3].location, -1); // the unused entry is never bound
    EXPECT_STREQ(attributes[4].channelName, "TexCoord");
    EXPECT_EQ(attributes[11].location, 10);
    // The shader input is the location plus two, here 10 and 12.
    EXPECT_EQ(attributes[11].shaderInput, 12);

    struct Case
    {
        const char* glsl;
        const char* builtin;
    };
    // An index inside the GLSL name moves to the built-in's name: light 2's diffuse becomes
    // mirel_LightColor2. A name that is not a built-in gives null.
    const Case cases[] = {
        {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
        {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
        {"gl_TextureMatrix7", "glstate_matrix_texture7"},
        {"_glesLightSource[2].diffuse", "mirel_LightColor2"},
        {"_glesLightSource[3].spotDirection", "glstate_light3_spotDirection"},
        {"_glesLightSource[0].atten", "mirel_LightAtten0"},
        {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
        {"u_color", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.glsl);
        const char* renamed = FindGLSLBuiltinRename(c.glsl);
        if (c.builtin == nullptr)
            EXPECT_EQ(renamed, nullptr);
        else
        {
            ASSERT_NE(renamed, nullptr);
            EXPECT_STREQ(renamed, c.builtin);
        }
    }
}

// A device state for key building: everything as InvalidateState leaves it, then what a case sets.
void ResetState(DeviceStateGLES20& state)
{
    state.lighting = false;
    state.separateSpecular = false;
    state.colorMaterial = kColorMatDisabled;
    state.textureCount = 0;
    state.vertexLightCount = 0;
    // With all lights directional, a case sets only the types it needs to differ.
    for (int& type : state.vertexLightTypes)
        type = kLightDirectional;
    state.vertexColorAttribute = true;
    // -1 stands for no alpha function and leaves the key's alpha test at 0, as a case below
    // checks.
    state.alphaFunc = -1;
}

TEST(FixedFunctionKey, RulesOfTheKey)
{
    // One capture spans the whole test. The case that logs a message has to stay last, after the
    // check that the others logged nothing.
    LogCapture log;
    {
        SCOPED_TRACE("one point light rounds up to four lights");
        DeviceStateGLES20 state;
        ResetState(state);
        state.lighting = true;
        state.vertexLightCount = 1;
        state.vertexLightTypes[0] = kLightPoint;
        FixedFunctionStateGLES20 key;
        BuildFixedFunctionKey(state, 0, key);
        EXPECT_TRUE(key.lightingEnabled);
        EXPECT_FALSE(key.onlyDirectionalLights);
        // A single light that is not directional raises the count to four, and the generated
        // shader then calls the light function four times.
        EXPECT_EQ(key.lightCount, 4);
        const std::string vs = GenerateVertexShader(key);
        size_t calls = 0;
        // The search text includes the start of the argument, so it finds the calls and not the
        // function's definition. Moving on by one character finds the next call.
        for (size_t at = vs.find("computeSpotLight(light"); at != std::string::npos; at = vs.find("computeSpotLight(light", at + 1))
            ++calls;
        EXPECT_EQ(calls, 4u);
    }
    {
        SCOPED_TRACE("two directional lights keep their count; no eye position without fog");
        DeviceStateGLES20 state;
        ResetState(state);
        state.lighting = true;
        // ResetState left both types directional, so the count stays at two: light1 is the last
        // one computed and light2 must not appear.
        state.vertexLightCount = 2;
        FixedFunctionStateGLES20 key;
        BuildFixedFunctionKey(state, 0, key);
        EXPECT_TRUE(key.onlyDirectionalLights);
        EXPECT_EQ(key.lightCount, 2);
        const std::string vs = GenerateVertexShader(key);
        EXPECT_NE(vs.find("color += computeDirLight(light1, eyeNormal, vertexColor);"), std::string::npos);
        EXPECT_EQ(vs.find("computeDirLight(light2"), std::string::npos);
        // The two spaces belong to the generated text. With one space the search would find
        // nothing in any shader, and the check would prove nothing.
        EXPECT_EQ(vs.find("eyePosition  ="), std::string::npos);
    }
    {
        SCOPED_TRACE("lighting off drops lights; no vertex colour stream uses _glesFFColor");
        DeviceStateGLES20 state;
        ResetState(state);
        // Three lights are set while lighting stays off, so the key must come out with a count of
        // 0.
        state.vertexLightCount = 3;
        state.vertexColorAttribute = false;
        FixedFunctionStateGLES20 key;
        // A fog mode of -1 is stored as 0, the same value as no fog.
        BuildFixedFunctionKey(state, -1, key);
        EXPECT_FALSE(key.lightingEnabled);
        EXPECT_EQ(key.lightCount, 0);
        EXPECT_EQ(key.fogMode, 0);
        EXPECT_TRUE(key.useUniformInsteadOfVertexColor);
        EXPECT_NE(GenerateVertexShader(key).find("uniform lowp vec4 _glesFFColor;"), std::string::npos);
    }
    {
        SCOPED_TRACE("alpha functions that test nothing");
        // All four give the key value 0, so they lead to the same shader, one without a reference
        // uniform.
        for (int function : {-1, static_cast<int>(kFuncDisabled), static_cast<int>(kFuncNever), static_cast<int>(kFuncAlways)})
        {
            DeviceStateGLES20 state;
            ResetState(state);
            state.alphaFunc = function;
            FixedFunctionStateGLES20 key;
            BuildFixedFunctionKey(state, 0, key);
            EXPECT_EQ(key.alphaTest, 0) << function;
            EXPECT_EQ(GenerateFragmentShader(key).find("_glesAlphaTestReference"), std::string::npos) << function;
        }
        DeviceStateGLES20 state;
        ResetState(state);
        state.alphaFunc = kFuncGreater;
        FixedFunctionStateGLES20 key;
        BuildFixedFunctionKey(state, 0, key);
        // The generated condition is the opposite of the function: greater lets a pixel pass, so
        // the branch catches less or equal.
        EXPECT_NE(GenerateFragmentShader(key).find("if (color.a <= _glesAlphaTestReference)"), std::string::npos);
    }
    EXPECT_EQ(log.Count(), 0u);
    {
        SCOPED_TRACE("an unknown colour-material mode is reported and sets neither flag");
        DeviceStateGLES20 state;
        ResetState(state);
        state.lighting = true;
        // A value outside the known modes. The key is still built, with both flags off.
        state.colorMaterial = 7;
        FixedFunctionStateGLES20 key;
        BuildFixedFunctionKey(state, 0, key);
        EXPECT_FALSE(key.colorMaterialEmission);
        EXPECT_FALSE(key.colorMaterialAmbientDiffuse);
        EXPECT_TRUE(log.Contains("Unsupported color material mode"));
    }
}

TEST(FixedFunctionKey, OrderingsShareShadersBetweenKeys)
{
    FixedFunctionStateGLES20 base;
    base.texUnitCount = 1;
    base.texUnitColorCombiner[0] = base.texUnitAlphaCombiner[0] = 0x01010100u; // modulate

    FixedFunctionStateGLES20 otherCombiner = base;
    otherCombiner.texUnitColorCombiner[0] = 0x01010000u; // replace
    FixedFunctionStateGLES20 lit = base;
    lit.lightingEnabled = true;

    // The full ordering tells whole keys apart, while the other two look only at the state of
    // their own stage. Two different keys can therefore share a vertex or a fragment shader.
    const FixedFunctionKeyLess full;
    const VertexKeyLess vertex;
    const FragmentKeyLess fragment;
    // An ordering has no equality of its own: two keys count as equal when neither sorts before
    // the other.
    auto equal = [](const auto& less, const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) { return !less(a, b) && !less(b, a); };
    // A combiner is fragment state only; lighting is vertex state only.
    EXPECT_FALSE(equal(full, base, otherCombiner));
    EXPECT_TRUE(equal(vertex, base, otherCombiner));
    EXPECT_FALSE(equal(fragment, base, otherCombiner));
    EXPECT_FALSE(equal(full, base, lit));
    EXPECT_FALSE(equal(vertex, base, lit));
    EXPECT_TRUE(equal(fragment, base, lit));
    // Units past the unit count do not take part.
    FixedFunctionStateGLES20 unused = base;
    // Unit 3 lies beyond the unit count of 1, so whatever is left in it must not create a new key.
    unused.texUnitCube[3] = true;
    EXPECT_TRUE(equal(full, base, unused));
}

// Combiner words: A source/operand in bits 16-23, B in 0-7, operation byte 8-15, scale 24-31.
uint32_t Combiner(int operation, int sourceA, int operandA, int sourceB, int operandB, int scale = 1)
{
    // Modulate texture with previous is 1 << 8, 1 << 16 and the default scale 1 << 24, together
    // 0x01010100. Nothing is masked, so a source above 3 would spill into the operand bits.
    return static_cast<uint32_t>(sourceB | (operandB << 2) | (operation << 8) | (sourceA << 16) | (operandA << 18) | (scale << 24));
}

// Channel 0 writes all of rgba, 1 only rgb and 2 only alpha.
std::string CombinerLine(uint32_t word, int channel, int unit = 0)
{
    std::ostringstream out;
    WriteCombiner(out, unit, word, channel);
    return out.str();
}

TEST(FixedFunctionCombiners, LinesByOperation)
{
    enum { kPrev = 0, kTexture = 1, kConstant = 2, kPrimary = 3 };
    struct Case
    {
        const char* name;
        uint32_t word;
        int channel;
        const char* expected;
    };
    // Operand 0 takes the colour, 1 the alpha and 3 one minus alpha, and the channel picks the
    // suffix: alpha on the rgb channel becomes .aaa. A scale of 1 adds nothing, while 2 appends a
    // factor. Dot3 on rgb already writes alpha too, so its alpha call must stay empty or it would
    // overwrite that result. In the three-argument form C weights A against B, so lerp becomes
    // mix(B, A, C).
    const Case cases[] = {
        {"replace texture", Combiner(0, kTexture, 0, kPrev, 0), 0, "        color = (texture).rgba;\n"},
        {"modulate texture and previous", Combiner(1, kTexture, 0, kPrev, 0), 0, "        color = (texture).rgba * (prev).rgba;\n"},
        {"add with one minus alpha, rgb", Combiner(2, kTexture, 3, kPrimary, 0), 1, "        color.rgb = ((vec4(1.0) - texture).aaa + (v_color).rgb);\n"},
        {"add signed on alpha", Combiner(3, kTexture, 1, kPrev, 1), 2, "        color.a = ((texture).a + (prev).a - float(0.5));\n"},
        {"subtract constant, scale 2", Combiner(4, kTexture, 0, kConstant, 0, 2), 0,
         "        color = ((texture).rgba - (_glesTextureEnvColor0).rgba) * float(2.0);\n"},
        {"dot3 on rgb writes rgba", Combiner(6, kTexture, 0, kPrimary, 0), 1,
         "        color = vec4(vec3(4.0 * dot((texture).rgb - vec3(0.5), (v_color).rgb - vec3(0.5))), (texture).a);\n"},
        {"dot3 on alpha writes nothing", Combiner(6, kTexture, 0, kPrimary, 0), 2, ""},
        {"dot3 rgba", Combiner(7, kTexture, 0, kPrev, 0), 0, "        color = vec4(4.0 * dot((texture).rgb - vec3(0.5), (prev).rgb - vec3(0.5)));\n"},
        // Three-argument form: bit 15, operation in bits 13-14, C source in 8-9, operand in 11-12.
        {"lerp by the constant's alpha", static_cast<uint32_t>(Combiner(0, kTexture, 0, kPrev, 0) | 0x8000u | (kConstant << 8)), 0,
         "        color = mix((prev).rgba, (texture).rgba, (_glesTextureEnvColor0).a);\n"},
        {"multiply-add", static_cast<uint32_t>(Combiner(0, kTexture, 0, kPrev, 0) | 0x8000u | (1u << 13) | (kPrimary << 8)), 1,
         "        color.rgb = ((texture).rgb * (v_color).aaa + (prev).rgb);\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CombinerLine(c.word, c.channel), c.expected);
    }
}

TEST(FixedFunctionCombiners, UnsupportedValuesStayCompilable)
{
    LogCapture log;
    ConsoleCapture console;
    // An unknown operation becomes constant white for the requested channel, so the shader still
    // compiles while the log names the operation.
    EXPECT_EQ(CombinerLine(Combiner(12, 1, 0, 0, 0), 1), "        color.rgb = vec3(1.0);\n");
    EXPECT_TRUE(log.Contains("Error: Unsupported combiner operation 12"));
    // Three-argument operation 2 is reported and generated as lerp.
    const uint32_t unsupported = static_cast<uint32_t>(Combiner(0, 1, 0, 0, 0) | 0x8000u | (2u << 13));
    // rfind with position 0 tests whether the line starts with this text.
    EXPECT_EQ(CombinerLine(unsupported, 0).rfind("        color = mix(", 0), 0u);
    EXPECT_TRUE(log.Contains("Combiner function not supported by OpenGLES, defaulting to LERP!"));
    std::ostringstream out;
    // Called directly, because source 5 does not fit the two source bits of a combiner word. It
    // falls back to white, and its message goes to the console, not the log.
    WriteCombinerSource(out, 0, 0, 0, 5);
    EXPECT_EQ(out.str(), "(vec4(1.0)).rgba");
    EXPECT_NE(console.Stop().find("Error: Unsupported combiner source 5"), std::string::npos);
}

TEST(FixedFunctionText, UnitsAndTextureCoordinateGeneration)
{
    FixedFunctionStateGLES20 key;
    key.texUnitCount = 2;
    const uint32_t modulate = Combiner(1, 1, 0, 0, 0);
    const uint32_t replace = Combiner(0, 1, 0, 0, 0);
    // Unit 0 has equal colour and alpha words and unit 1 different ones, which covers both forms
    // of output checked at the end.
    key.texUnitColorCombiner[0] = key.texUnitAlphaCombiner[0] = modulate;
    key.texUnitColorCombiner[1] = modulate;
    key.texUnitAlphaCombiner[1] = replace;
    key.texUnitTexGen[0] = kTexGenObject;
    key.texUnitCube[1] = true;
    key.texUnitTexGen[1] = kTexGenCubeReflect;

    const std::string vs = GenerateVertexShader(key);
    EXPECT_NE(vs.find("varying highp vec4 v_texGenObjCoord0;"), std::string::npos);
    // The generated coordinate passes through the texture matrix and keeps all four components,
    // because the fragment shader divides by w for each pixel.
    EXPECT_NE(vs.find("v_texGenObjCoord0 = (glstate_matrix_texture0 * _glesMultiTexCoord0).xyzw;"), std::string::npos);
    EXPECT_NE(vs.find("v_texCoord1 = reflect(eyePosition.xyz * eyePosition.w, n);"), std::string::npos);
    EXPECT_NE(vs.find("uniform highp mat4 glstate_matrix_modelview0;"), std::string::npos); // cube reflection needs the eye position

    const std::string fs = GenerateFragmentShader(key);
    EXPECT_NE(fs.find("highp vec2 v_texCoord0 = v_texGenObjCoord0.xy / v_texGenObjCoord0.w;"), std::string::npos);
    // The sampler type follows the unit's cube flag.
    EXPECT_NE(fs.find("uniform samplerCube u_sampler1;"), std::string::npos);
    // Equal words: one RGBA line; different words: an RGB line and an alpha line. Unit 0 starts
    // from the vertex colour, unit 1 from what unit 0 left.
    EXPECT_NE(fs.find("        lowp vec4 prev = v_color;\n        color = (texture).rgba * (prev).rgba;\n"), std::string::npos);
    EXPECT_NE(fs.find("        lowp vec4 prev = color;\n        color.rgb = (texture).rgb * (prev).rgb;\n        color.a = (texture).a;\n"), std::string::npos);
}
} // namespace
