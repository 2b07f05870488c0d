// The fixed-function path of the OpenGL ES 2.0 device on Mesa: generated programs for a table of
// states compile and link, the caches share and count, a failing program is kept as program 0,
// and lit, combined, fogged and alpha-tested draws give the expected pixels.
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"
#include "tests/Support/ShaderTextureDouble.h"

#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/Math/MatrixKernels.h"
#include "Runtime/Math/Vector3.h"
#include "tests/Support/GLESRecorder.h"
#include "tests/Support/LogCapture.h"

#include <cmath>

namespace
{
// Checks the programs that the OpenGL ES 2.0 device generates from fixed-function state, from the
// key that describes a state to the pixels it draws. Some tests hand keys straight to the program
// cache; others set device state, draw, and then read back a pixel, a uniform of the current
// program or the cache counters. Texture stages go through one helper that turns packed combiner
// words, built from these source numbers, into device state. The program caches are shared by the
// draws, so the counting tests compare differences between snapshots and not absolute values.
enum { kSrcPrevious = 0, kSrcTexture = 1, kSrcConstant = 2, kSrcPrimary = 3 };

// Packs one combiner: source B in bits 0-1, its operand from bit 2, the operation from bit 8,
// source A from bit 16, its operand from bit 18 and the scale from bit 24. Texture times primary
// colour, doubled, is CombinerWord(1, 1, 0, 3, 0, 2) = 0x02010103. The fields are not masked, so
// an argument too large for its field spills into the next one.
uint32_t CombinerWord(int operation, int sourceA, int operandA, int sourceB, int operandB, int scale = 1)
{
    return static_cast<uint32_t>(sourceB | (operandB << 2) | (operation << 8) | (sourceA << 16) | (operandA << 18) | (scale << 24));
}

// Adds to the draw fixture a property sheet and two helpers: one installs a single texture stage,
// the other reads back what a draw uploaded.
class FixedFunctionTest : public GLES20DrawTest
{
protected:
    // One texture stage with a combiner word for both channels, bound to a texture through the sheet.
    void UseCombiner(TextureID texture, uint32_t rgb, uint32_t alpha, const float constant[4] = nullptr,
                     TexGenMode texGen = kTexGenNone, const Matrix4x4f* matrix = nullptr)
    {
        Quelvar::TextureStage stage;
        stage.texturePropertyID = PropertyID("_MainTex");
        stage.colorCombiner = rgb;
        stage.alphaCombiner = alpha;
        // Without a constant the stage keeps its default colour and the flag stays unset; a
        // combiner that reads the constant therefore needs one passed in.
        if (constant != nullptr)
        {
            stage.constantColor = Quelvar::SerializedVector::Literal(constant[0], constant[1], constant[2], constant[3]);
            stage.hasConstantColor = true;
        }
        ShaderTextureDouble bound(texture);
        m_Sheet.SetTexture(stage.texturePropertyID, &bound);
        // The result is dereferenced unchecked, so the property must already have its entry in the
        // sheet; the SetTexture call before this provides it.
        Quelvar::TexEnv& env = *m_Sheet.FindTexEnv(stage.texturePropertyID);
        env.SetTexGenMode(texGen);
        if (matrix != nullptr)
            env.SetMatrix(matrix->GetPtr());
        else
            env.ResetMatrix();
        TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, &stage, &m_Sheet);
        // A fatal assertion leaves only this helper, not the test that called it; the test would
        // go on with the combiners it had before.
        ASSERT_NE(combiners, nullptr);
        m_Device->SetTextureCombiners(combiners, &m_Sheet);
        // The handle is gone before the test draws, so the draw depends on what
        // SetTextureCombiners left in the device.
        m_Device->DeleteTextureCombiners(combiners);
    }

    // The uniform of the program the last draw left current.
    void ReadCurrentUniform(const char* name, float* out)
    {
        // The program is asked of GL itself and not of the device's cache, so the value read is
        // the one the shader really works with. It must follow a draw, because the draw is what
        // makes the program current.
        GLint program = 0;
        gles().GetIntegerv(GL_CURRENT_PROGRAM, &program);
        ASSERT_NE(program, 0);
        const GLint location = gles().GetUniformLocation(program, name);
        ASSERT_NE(location, -1) << name;
        // GL writes the whole uniform, so out needs room for all of it: 16 floats for a matrix. If
        // one of the assertions above fails, out keeps the caller's values.
        gles().GetUniformfv(program, location, out);
    }

    // A member and not a local of UseCombiner, because the device is given its address there and
    // the draws come after that call has returned.
    Quelvar::PropertySheet m_Sheet;
};

TEST_F(FixedFunctionTest, EveryKeyOfATableOfStatesCompilesAndLinks)
{
    // The last three words set bit 15, which selects the three-source forms: the third source then
    // sits at bit 8, where the operation would be, and bits 13 and up choose between them. The
    // lerp with the constant is 0x01010000 | 0x8000 | 0x200 = 0x01018200. They start from
    // operation 0 so that the bits they add are still clear.
    const uint32_t operations[] = {
        CombinerWord(0, kSrcTexture, 0, kSrcPrevious, 0),
        CombinerWord(1, kSrcTexture, 0, kSrcPrimary, 0, 2),
        CombinerWord(2, kSrcTexture, 1, kSrcConstant, 2),
        CombinerWord(3, kSrcTexture, 3, kSrcPrevious, 0, 4),
        CombinerWord(4, kSrcConstant, 0, kSrcTexture, 0),
        CombinerWord(5, kSrcTexture, 0, kSrcPrevious, 0),
        CombinerWord(6, kSrcTexture, 0, kSrcPrimary, 0),
        CombinerWord(7, kSrcTexture, 0, kSrcPrimary, 0),
        CombinerWord(0, kSrcTexture, 0, kSrcPrevious, 0) | 0x8000u | (kSrcConstant << 8),               // lerp
        CombinerWord(0, kSrcTexture, 0, kSrcPrevious, 0) | 0x8000u | (1u << 13) | (kSrcPrimary << 8),   // multiply-add
        CombinerWord(0, kSrcTexture, 0, kSrcPrevious, 0) | 0x8000u | (3u << 13) | (1u << 11),            // multiply-subtract
    };
    std::vector<std::pair<std::string, FixedFunctionStateGLES20>> keys;
    auto add = [&keys](std::string name, const FixedFunctionStateGLES20& key) { keys.emplace_back(std::move(name), key); };

    FixedFunctionStateGLES20 unlit;
    add("unlit, vertex colour", unlit);
    unlit.useUniformInsteadOfVertexColor = true;
    add("unlit, fixed-function colour", unlit);
    for (int lights : {0, 1, 2, 4})
    {
        for (bool directional : {true, false})
        {
            for (bool specular : {true, false})
            {
                FixedFunctionStateGLES20 lit;
                lit.lightingEnabled = true;
                lit.onlyDirectionalLights = directional;
                // With lights that are not all directional the count is rounded up to a multiple
                // of four: 0 stays 0, while 1, 2 and 4 all become 4. Directional lights keep their
                // exact count.
                lit.lightCount = static_cast<int8_t>(directional ? lights : (lights + 3) / 4 * 4);
                lit.specularEnabled = specular;
                // Colour material rides on the light count instead of having loops of its own: one
                // light tests ambient and diffuse, two lights emission, the others neither. This
                // also keeps the rounded keys for 1, 2 and 4 lights different from each other.
                lit.colorMaterialAmbientDiffuse = lights == 1;
                lit.colorMaterialEmission = lights == 2;
                add("lit, " + std::to_string(lights) + " lights, directional " + std::to_string(directional) + ", specular " + std::to_string(specular), lit);
            }
        }
    }
    for (int fog = 1; fog <= 3; ++fog)
    {
        FixedFunctionStateGLES20 fogged;
        fogged.fogMode = static_cast<int8_t>(fog);
        // One fog mode is combined with four lights, so fog is generated both in lit and in unlit
        // programs.
        fogged.lightingEnabled = fog == 2;
        fogged.lightCount = fog == 2 ? 4 : 0;
        add("fog mode " + std::to_string(fog), fogged);
    }
    for (size_t op = 0; op < sizeof(operations) / sizeof(operations[0]); ++op)
    {
        FixedFunctionStateGLES20 combined;
        combined.texUnitCount = 2;
        combined.texUnitColorCombiner[0] = combined.texUnitAlphaCombiner[0] = operations[op];
        combined.texUnitColorCombiner[1] = operations[op];
        // The second unit's alpha takes the next operation in the table, so its colour and alpha
        // words differ; the remainder wraps the last one, 10, back to 0.
        combined.texUnitAlphaCombiner[1] = operations[(op + 1) % (sizeof(operations) / sizeof(operations[0]))];
        add("combiner " + std::to_string(op), combined);
    }
    // Steps through the enumerators as numbers, so it covers each mode as long as they stay
    // consecutive between these two.
    for (int mode = kTexGenNone; mode <= kTexGenCubeNormal; ++mode)
    {
        for (bool cube : {false, true})
        {
            FixedFunctionStateGLES20 generated;
            generated.texUnitCount = 1;
            generated.texUnitColorCombiner[0] = generated.texUnitAlphaCombiner[0] = operations[1];
            generated.texUnitTexGen[0] = mode;
            generated.texUnitCube[0] = cube;
            add("texgen " + std::to_string(mode) + (cube ? ", cube" : ", 2D"), generated);
        }
    }
    FixedFunctionStateGLES20 allUnits;
    allUnits.texUnitCount = 8;
    // Cycles through the first three operations, so neighbouring units differ while all eight are
    // in use.
    for (int i = 0; i < 8; ++i)
        allUnits.texUnitColorCombiner[i] = allUnits.texUnitAlphaCombiner[i] = operations[i % 3];
    add("eight units", allUnits);
    // Stops before kFuncAlways, so that function gets no key of its own here.
    for (int function = kFuncLess; function < kFuncAlways; ++function)
    {
        FixedFunctionStateGLES20 alpha;
        alpha.alphaTest = static_cast<int8_t>(function);
        add("alpha test " + std::to_string(function), alpha);
    }

    for (const auto& [name, key] : keys)
    {
        SCOPED_TRACE(name);
        // Captured anew for each key, so a failure message shows the output of that key's build
        // alone.
        ConsoleCapture console;
        FixedFunctionProgramGLES20* program = GetFixedFunctionProgram(key);
        const std::string printed = console.Stop();
        ASSERT_NE(program, nullptr);
        // A program that fails to build still comes back as an object, with GL name 0, so the null
        // check above is not enough.
        EXPECT_NE(program->GetGLProgram(), 0u) << printed << GenerateVertexShader(key) << GenerateFragmentShader(key);
        EXPECT_EQ(gles().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(FixedFunctionTest, TheCachesShareShadersAndCountProgramHits)
{
    const FixedFunctionCacheStats before = GetFixedFunctionCacheStats();
    const float white[4] = {1, 1, 1, 1};
    // The first quad makes sure that the program exists; only then must the two equal draws after
    // it be exactly two hits and no build.
    DrawQuad(0, 0, 8, 8, white);
    const FixedFunctionCacheStats first = GetFixedFunctionCacheStats();
    DrawQuad(0, 0, 8, 8, white);
    DrawQuad(0, 0, 8, 8, white);
    const FixedFunctionCacheStats repeated = GetFixedFunctionCacheStats();
    EXPECT_EQ(repeated.programHits, first.programHits + 2);
    EXPECT_EQ(repeated.programsBuilt, first.programsBuilt);
    // At most one, because the program for this state may have been in the cache before the first
    // quad.
    EXPECT_LE(first.programsBuilt, before.programsBuilt + 1);

    // An alpha test is fragment state: a new program and fragment shader, the same vertex shader.
    SetAlphaTest(kFuncGreater, 0.5f);
    DrawQuad(0, 0, 8, 8, white);
    const FixedFunctionCacheStats alpha = GetFixedFunctionCacheStats();
    EXPECT_EQ(alpha.programsBuilt, repeated.programsBuilt + 1);
    EXPECT_EQ(alpha.fragmentShadersBuilt, repeated.fragmentShadersBuilt + 1);
    EXPECT_EQ(alpha.vertexShadersBuilt, repeated.vertexShadersBuilt);
}

// A GL table whose shader sources are replaced by text that compiles to nothing, so that every
// program built meanwhile fails to link on the real driver.
class BrokenShaderSources
{
public:
    // Copies the table in use and swaps one entry, so every other GL call still reaches the
    // driver. The source call goes on through s_Inner to the previous table, which must be set
    // before the new table is installed.
    BrokenShaderSources()
        : m_Previous(&gles())
    {
        m_Table = *m_Previous;
        m_Table.ShaderSource = &BrokenSource;
        s_Inner = m_Previous;
        SetGLESFunctions(&m_Table);
    }
    // Puts back the table found at construction; the default table is restored by passing null.
    ~BrokenShaderSources() { SetGLESFunctions(m_Previous == &GetDefaultGLESFunctions() ? nullptr : m_Previous); }

private:
    // Ignores the caller's strings and lengths and hands the driver one string; the null length
    // array tells GL that it ends at its terminator.
    static void GL_APIENTRY BrokenSource(GLuint shader, GLsizei, const GLchar* const*, const GLint*)
    {
        const char* text = "void main() { this does not compile }\n";
        s_Inner->ShaderSource(shader, 1, &text, nullptr);
    }
    // Static because the GL entry is a plain function with no object to reach the previous table
    // through. Two of these objects alive at once would share it.
    static inline const GLESFunctions* s_Inner = nullptr;
    const GLESFunctions* m_Previous;
    // The address of this member is what gets installed, so the object has to stay in place until
    // its destructor has run.
    GLESFunctions m_Table;
};

// Fails a build on purpose, then draws the same state with working sources: the failed entry must
// be found again and not built a second time.
TEST_F(FixedFunctionTest, AProgramThatFailsIsKeptAsProgramZeroAndNeverRebuilt)
{
    const float white[4] = {1, 1, 1, 1};
    ClearTo(0, 0, 1, 1);
    SetAlphaTest(kFuncLess, 0.75f); // a key no other test of this binary has drawn before
    {
        // This scope ends before the second draw, so the real shader sources are back by then.
        BrokenShaderSources broken;
        ConsoleCapture console;
        DrawFullQuad(white);
        EXPECT_NE(console.Stop().find("-------- GLSL error: "), std::string::npos);
    }
    GLint current = -1;
    gles().GetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(gles().GetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Taken after the failed draw, so the failure itself is already counted and the next draw may
    // add one hit and no build.
    const FixedFunctionCacheStats failed = GetFixedFunctionCacheStats();
    GLESRecorder recorder;
    DrawFullQuad(white);
    // A rebuild would succeed now, which is why the absence of create and link calls, and not the
    // picture, shows that none was tried.
    EXPECT_EQ(recorder.CountOf("glCreateShader") + recorder.CountOf("glCreateProgram") + recorder.CountOf("glLinkProgram"), 0u) << recorder.Dump();
    EXPECT_EQ(GetFixedFunctionCacheStats().programHits, failed.programHits + 1);
    EXPECT_EQ(GetFixedFunctionCacheStats().programsBuilt, failed.programsBuilt);
}

// Lights a full quad with one directional light at three angles and compares the centre pixel with
// the lighting sum worked out by hand.
TEST_F(FixedFunctionTest, ADirectionalLightLightsTheQuad)
{
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.4f, 0.2f, 1}, specular[4] = {0, 0, 0, 1}, emission[4] = {0, 0, 0, 1};
    m_Device->SetMaterial(ambient, diffuse, specular, emission, 0.5f);
    const float sceneAmbient[4] = {0.5f, 0.5f, 0.5f, 1};
    m_Device->SetAmbient(sceneAmbient);
    struct Case
    {
        const char* name;
        float direction[3]; // where the light travels
        float lightColor[3];
        std::array<int, 4> expected;
    };
    // colour = ambient * scene ambient + max(N . L, 0) * diffuse * light, N = +z.
    const Case cases[] = {
        {"head on, white", {0, 0, -1}, {1, 1, 1}, {ToByte(0.9f), ToByte(0.5f), ToByte(0.3f), 255}},
        {"at 60 degrees, half red", {0, std::sqrt(3.0f) / 2, -0.5f}, {0.5f, 0, 0}, {ToByte(0.1f + 0.5f * 0.8f * 0.5f), ToByte(0.1f), ToByte(0.1f), 255}},
        {"from behind: ambient only", {0, 0, 1}, {1, 1, 1}, {ToByte(0.1f), ToByte(0.1f), ToByte(0.1f), 255}},
    };
    // Head on, red is 0.2 * 0.5 + 1 * 0.8 * 1 = 0.9. At 60 degrees N . L is 0.5, so red is 0.1 +
    // 0.5 * 0.8 * 0.5 = 0.3, and green and blue keep the ambient 0.1 because the light has none of
    // either. From behind N . L is -1 and is clamped to 0.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GfxVertexLight light = {};
        // For a directional light the position field carries the direction in which the light
        // travels.
        std::copy(c.direction, c.direction + 3, light.position);
        std::copy(c.lightColor, c.lightColor + 3, light.color);
        light.color[3] = 1;
        light.type = kLightDirectional;
        light.spotAngle = -1;
        light.range = 10;
        m_Device->SetLight(0, light);
        // The expected colours count light 0 alone, so the slots from 1 up must not add anything.
        m_Device->DisableLights(1);
        // Colour material is off, so the material's colours count and the white vertex colour
        // below does not enter the sum.
        m_Device->SetFixedFunctionLighting(true, false, kColorMatDisabled);
        ClearTo(0, 0, 0, 1);
        const float white[4] = {1, 1, 1, 1};
        DrawFullQuad(white);
        ExpectColor(ReadPixel(32, 32), c.expected);
    }
    m_Device->SetFixedFunctionLighting(false, false, kColorMatDisabled);
}

TEST_F(FixedFunctionTest, TheModulateCombinerMultipliesTextureAndVertexColour)
{
    const TextureID texture = MakeTexture(255, 128, 64, 255);
    UseCombiner(texture, CombinerWord(1, kSrcTexture, 0, kSrcPrimary, 0), CombinerWord(1, kSrcTexture, 0, kSrcPrimary, 0));
    const float color[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    ClearTo(0, 0, 0, 1);
    DrawFullQuad(color);
    // Red is 255 * 0.5, rounded to 128; green and blue keep the texture's 128 and 64, because the
    // vertex colour is 1 there.
    ExpectColor(ReadPixel(32, 32), {128, 128, 64, 255});

    // Replace with the constant colour on RGB, the texture's alpha kept: the constant reaches the shader.
    const float constant[4] = {0.0f, 0.25f, 1.0f, 0.0f};
    // The two words differ on purpose: the constant's alpha is 0, so reading back 255 shows that
    // alpha came from the texture through its own word.
    UseCombiner(texture, CombinerWord(0, kSrcConstant, 0, kSrcPrevious, 0), CombinerWord(0, kSrcTexture, 1, kSrcPrevious, 0), constant);
    DrawFullQuad(color);
    ExpectColor(ReadPixel(32, 32), {0, ToByte(0.25f), 255, 255});
}

TEST_F(FixedFunctionTest, LinearFogBlendsTowardsTheFogColourByEyeDistance)
{
    GfxFogParams fog = {kFogLinear, {1, 0, 0, 1}, 10.0f, 30.0f, 0.0f};
    m_Device->EnableFog(fog);
    ClearTo(0, 0, 0, 1);
    const float white[4] = {1, 1, 1, 1};
    // A small quad around pixel (16, 16): the fog factor is per vertex, nearly linear over it.
    DrawQuad(15, 15, 18, 18, white);
    const float* params = m_Device->GetBuiltinParamValues().GetVectorParam(kShaderVecFFFogParams);
    // Linear fog is stored as a scale and an offset: -1 / (30 - 10) = -0.05 and 30 / (30 - 10) =
    // 1.5, so the factor is distance * -0.05 + 1.5.
    EXPECT_FLOAT_EQ(params[2], -0.05f);
    EXPECT_FLOAT_EQ(params[3], 1.5f);
    // The centre of pixel (16, 16) is at 16.5 on both axes, about 23.33 from the eye, which gives
    // a factor of 0.333. Green and blue are that share of white, about 85; red is 255 either way,
    // because the fog colour is red.
    const float distance = std::sqrt(2.0f) * 16.5f;
    const float factor = std::clamp((30.0f - distance) / 20.0f, 0.0f, 1.0f);
    ExpectColor(ReadPixel(16, 16), {255, ToByte(factor), ToByte(factor), 255}, 3);

    // Start equal to end: scale and offset 0, so the fog colour alone.
    fog.start = fog.end = 20.0f;
    m_Device->EnableFog(fog);
    DrawQuad(15, 15, 18, 18, white);
    params = m_Device->GetBuiltinParamValues().GetVectorParam(kShaderVecFFFogParams);
    // A division by end minus start would be by zero here. With both values 0 the factor is 0 at
    // any distance.
    EXPECT_EQ(params[2], 0.0f);
    EXPECT_EQ(params[3], 0.0f);
    ExpectColor(ReadPixel(16, 16), {255, 0, 0, 255});
    m_Device->DisableFog();
}

// Going back to a state met before finds its program again, whichever program came between.
TEST_F(FixedFunctionTest, StatesTakenInTurnEachDrawWithTheirOwnProgram)
{
    const float color[4] = {1, 1, 0, 0.25f};
    // Alpha 0.25 fails the greater test against 0.5 and passes the other two settings. Repeats
    // stand both next to each other and apart, so reuse is tested straight away and after a
    // change.
    const CompareFunction functions[] = {kFuncGreater, kFuncLEqual, kFuncGreater, kFuncGreater, kFuncLEqual, kFuncDisabled, kFuncGreater};
    const FixedFunctionCacheStats before = GetFixedFunctionCacheStats();
    for (size_t i = 0; i < sizeof(functions) / sizeof(functions[0]); ++i)
    {
        SCOPED_TRACE(i);
        SetAlphaTest(functions[i], 0.5f);
        ClearTo(0, 0, 1, 1);
        DrawFullQuad(color);
        if (functions[i] == kFuncGreater)
            ExpectColor(ReadPixel(32, 32), {0, 0, 255, 255});
        else
            ExpectColor(ReadPixel(32, 32), {255, 255, 0, ToByte(0.25f)});
    }
    const FixedFunctionCacheStats after = GetFixedFunctionCacheStats();
    // Three different functions can need at most three programs, fewer if some were cached before.
    // Each of the seven draws counts as either a build or a hit, so the two differences add up to
    // 7.
    EXPECT_LE(after.programsBuilt - before.programsBuilt, 3);
    EXPECT_EQ((after.programsBuilt - before.programsBuilt) + (after.programHits - before.programHits), 7);
}

TEST_F(FixedFunctionTest, TheAlphaTestDiscardsFailingFragments)
{
    struct Case
    {
        const char* name;
        CompareFunction function;
        float reference;
        float alpha;
        bool drawn;
    };
    // Each function is tried on one side of its reference; the not-equal case puts alpha exactly
    // on it, and the always case would fail if alpha 0 were dropped.
    const Case cases[] = {
        {"greater 0.5, alpha 0.25: discarded", kFuncGreater, 0.5f, 0.25f, false},
        {"greater 0.5, alpha 0.75: drawn", kFuncGreater, 0.5f, 0.75f, true},
        {"less 0.5, alpha 0.75: discarded", kFuncLess, 0.5f, 0.75f, false},
        {"less-equal 0.5, alpha 0.25: drawn", kFuncLEqual, 0.5f, 0.25f, true},
        {"not-equal 0, alpha 0: discarded", kFuncNotEqual, 0.0f, 0.0f, false},
        {"always: drawn", kFuncAlways, 0.5f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetAlphaTest(c.function, c.reference);
        // Cleared to blue for each case, so a discarded quad shows blue and not the yellow of the
        // case before.
        ClearTo(0, 0, 1, 1);
        const float color[4] = {1, 1, 0, c.alpha};
        DrawFullQuad(color);
        if (c.drawn)
            ExpectColor(ReadPixel(32, 32), {255, 255, 0, ToByte(c.alpha)});
        else
            ExpectColor(ReadPixel(32, 32), {0, 0, 255, 255});
    }
}

// Compares the texture matrix uploaded by a draw with the one expected for each generation mode,
// under a world matrix that both moves and scales.
TEST_F(FixedFunctionTest, TextureCoordinateGenerationMatrices)
{
    const TextureID texture = MakeTexture(255, 255, 255, 255);
    Matrix4x4f stored;
    stored.SetTranslate(Vector3f(0.25f, 0.5f, 0));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    Matrix4x4f scale = Matrix4x4f::identity;
    scale.Get(0, 0) = scale.Get(1, 1) = scale.Get(2, 2) = 2.0f;
    Matrix4x4f scaledWorld;
    // The product scales by 2 and translates by (1, 2, 3), so a translation or a scale left in by
    // mistake shows up in the result.
    MultiplyMatrices4x4Neon(world.GetPtr(), scale.GetPtr(), scaledWorld.GetPtr());

    // Expected matrices, MV = view (identity) x world.
    Matrix4x4f eyeLinear;
    // The stored translation is applied after the model-view, so the offsets add up to (1.25, 2.5,
    // 3) and the scale of 2 stays.
    MultiplyMatrices4x4Neon(stored.GetPtr(), scaledWorld.GetPtr(), eyeLinear.GetPtr());
    Matrix4x4f cube = scaledWorld;
    cube.Get(0, 3) = cube.Get(1, 3) = cube.Get(2, 3) = 0;
    // Half is one over the scale of 2, so the 3x3 part ends up as the identity: directions are
    // turned but not stretched.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            cube.Get(r, c) *= 0.5f;
    Matrix4x4f sphere = Matrix4x4f::identity; // 0.5 / |MV column 0| = 0.25 on x and y, z dropped, then +0.5
    // The factor 0.25 meets the model-view's scale of 2, leaving 0.5. The model-view's translation
    // is absent from the expected matrix; the only offset is the 0.5 set below.
    sphere.Get(0, 0) = sphere.Get(1, 1) = 0.25f * 2.0f;
    sphere.Get(2, 2) = 0;
    sphere.Get(0, 3) = 0.5f;
    sphere.Get(1, 3) = 0.5f;

    struct Case
    {
        const char* name;
        TexGenMode mode;
        bool identity;
        Matrix4x4f expected;
    };
    const Case cases[] = {
        {"none, identity flag set: identity", kTexGenNone, true, Matrix4x4f::identity},
        {"none: the stored matrix", kTexGenNone, false, stored},
        {"object: the stored matrix", kTexGenObject, false, stored},
        {"eye linear: stored x model-view", kTexGenEyeLinear, false, eyeLinear},
        {"sphere map", kTexGenSphereMap, true, sphere},
        {"cube reflect: model-view without translation over its scale", kTexGenCubeReflect, false, cube},
        {"cube normal: the same", kTexGenCubeNormal, false, cube},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device->SetWorldMatrix(scaledWorld);
        const uint32_t modulate = CombinerWord(1, kSrcTexture, 0, kSrcPrimary, 0);
        // A null matrix makes the helper call ResetMatrix, which is how a case gets the identity
        // flag. The sphere map sets it as well and must still get its generated matrix.
        UseCombiner(texture, modulate, modulate, nullptr, c.mode, c.identity ? nullptr : &stored);
        const float white[4] = {1, 1, 1, 1};
        // The pixels do not matter here; the draw is needed because it uploads the uniforms.
        DrawQuad(0, 0, 1, 1, white);
        float uploaded[16] = {};
        ReadCurrentUniform("glstate_matrix_texture0", uploaded);
        // Both sides are read as 16 floats in column order, so elements 12 to 14 are the
        // translation.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(uploaded[i], c.expected[i], 1e-5f) << "element " << i;
    }
    m_Device->SetWorldMatrix(Matrix4x4f::identity);
}

// With lighting off, an unlit draw must still upload both the texture matrix and the combined
// matrix.
TEST_F(FixedFunctionTest, ADrawWithLightingOffStillUploadsTheMatricesItsProgramUses)
{
    const TextureID texture = MakeTexture(255, 255, 255, 255);
    Matrix4x4f stored;
    stored.SetTranslate(Vector3f(0.5f, 0, 0));
    const uint32_t modulate = CombinerWord(1, kSrcTexture, 0, kSrcPrimary, 0);
    UseCombiner(texture, modulate, modulate, nullptr, kTexGenNone, &stored);
    const float white[4] = {1, 1, 1, 1};
    DrawQuad(0, 0, 1, 1, white);
    float matrix[16] = {};
    ReadCurrentUniform("glstate_matrix_texture0", matrix);
    // Element 12 is the x translation in column order, the 0.5 stored above.
    EXPECT_EQ(matrix[12], 0.5f);
    ReadCurrentUniform("glstate_matrix_mvp", matrix);
    // World and view are the identity, so the first element is the projection's own scale, which
    // maps kSize pixels onto a clip range of width 2.
    EXPECT_NEAR(matrix[0], 2.0f / kSize, 1e-6f);
}
} // namespace
