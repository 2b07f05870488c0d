// Texture combiners, coordinate generation and immediate mode of the OpenGL ES 1.1 device on
// Mesa: combiner words checked by the pixels they give, the stages OpenGL ES 1.1 cannot express,
// the combiner cache, the generated texture matrices and the splitting of immediate batches.
#include "tests/Runtime/GfxDevice/GLES11TestFixture.h"
#include "tests/Support/GLESRecorder.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/ShaderTextureDouble.h"

#include "Runtime/GfxDevice/Combiners/TextureCombinerCaching.h"
#include "Runtime/GfxDevice/opengles11/VBOGLES.h"
#include "Runtime/Math/Vector3.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cmath>

namespace
{
enum { kSrcPrevious = 0, kSrcTexture = 1, kSrcConstant = 2, kSrcPrimary = 3 };

uint32_t Word(int operation, int sourceA, int operandA, int sourceB, int operandB, int scale = 1)
{
    return static_cast<uint32_t>(sourceB | (operandB << 2) | (operation << 8) | (sourceA << 16) | (operandA << 18) | (scale << 24));
}

class GLES11CombinerTest : public GLES11DeviceTest
{
protected:
    void TearDown() override
    {
        SetTextureCombinerCaching(false);
        GLES11DeviceTest::TearDown();
    }

    // One stage sampling `texture` through the sheet's _MainTex.
    Quelvar::TextureStage Stage(uint32_t rgb, uint32_t alpha, const float* constant = nullptr)
    {
        Quelvar::TextureStage stage;
        stage.texturePropertyID = PropertyID("_MainTex");
        stage.colorCombiner = rgb;
        stage.alphaCombiner = alpha;
        if (constant != nullptr)
        {
            stage.constantColor = Quelvar::SerializedVector::Literal(constant[0], constant[1], constant[2], constant[3]);
            stage.hasConstantColor = true;
        }
        return stage;
    }

    void Bind(TextureID texture, TexGenMode texGen = kTexGenNone)
    {
        m_Bound.id = texture;
        m_Sheet.SetTexture(PropertyID("_MainTex"), &m_Bound);
        m_Sheet.FindTexEnv(PropertyID("_MainTex"))->SetTexGenMode(texGen);
    }

    ShaderTextureDouble m_Bound; // before the sheet: the sheet's environments leave it first
    Quelvar::PropertySheet m_Sheet;
};

TEST_F(GLES11CombinerTest, CombinerWordsGiveTheirColours)
{
    // Texture (200, 100, 50, 255), vertex colour (128, 255, 64, 255), constant (0.2, 0.4, 0.6, 0.5).
    const float texture[4] = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f};
    const float primary[4] = {128 / 255.0f, 1.0f, 64 / 255.0f, 1.0f};
    const float constant[4] = {0.2f, 0.4f, 0.6f, 0.5f};
    const uint32_t takeTextureAlpha = Word(0, kSrcTexture, 0, kSrcPrevious, 0);
    struct Case
    {
        const char* name;
        uint32_t rgb;
        float (*expected)(const float* t, const float* p, const float* c, int channel);
    };
    const Case cases[] = {
        {"replace by the texture", Word(0, kSrcTexture, 0, kSrcPrevious, 0), [](const float* t, const float*, const float*, int i) { return t[i]; }},
        {"modulate with the vertex colour", Word(1, kSrcTexture, 0, kSrcPrimary, 0), [](const float* t, const float* p, const float*, int i) { return t[i] * p[i]; }},
        {"modulate, scale 2", Word(1, kSrcTexture, 0, kSrcPrimary, 0, 2), [](const float* t, const float* p, const float*, int i) { return std::min(1.0f, 2 * t[i] * p[i]); }},
        {"add the constant", Word(2, kSrcTexture, 0, kSrcConstant, 0), [](const float* t, const float*, const float* c, int i) { return std::min(1.0f, t[i] + c[i]); }},
        {"subtract the texture from the vertex colour", Word(4, kSrcPrimary, 0, kSrcTexture, 0), [](const float* t, const float* p, const float*, int i) { return std::max(0.0f, p[i] - t[i]); }},
        {"one minus the texture", Word(0, kSrcTexture, 2, kSrcPrevious, 0), [](const float* t, const float*, const float*, int i) { return 1.0f - t[i]; }},
        {"lerp texture and vertex colour by the constant's alpha", Word(0, kSrcTexture, 0, kSrcPrimary, 0) | 0x8000u | (kSrcConstant << 8),
         [](const float* t, const float* p, const float* c, int i) { return t[i] * c[3] + p[i] * (1 - c[3]); }},
    };
    Bind(MakeTexture(200, 100, 50, 255));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Quelvar::TextureStage stage = Stage(c.rgb, takeTextureAlpha, constant);
        TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, &stage, &m_Sheet);
        ASSERT_NE(combiners, nullptr);
        m_Device->SetTextureCombiners(combiners, &m_Sheet);
        ClearTo(0, 0, 0, 0);
        DrawQuad(0, 0, kSize, kSize, primary);
        std::array<int, 4> expected;
        for (int i = 0; i < 3; ++i)
            expected[i] = static_cast<int>(std::lround(c.expected(texture, primary, constant, i) * 255.0f));
        expected[3] = 255;
        ExpectColor(ReadPixel(kSize / 2, kSize / 2), expected, 3);
        m_Device->DeleteTextureCombiners(combiners);
        EXPECT_EQ(combiners, nullptr);
    }
}

TEST_F(GLES11CombinerTest, StagesOpenGLES11CannotExpressGiveNoCombiners)
{
    Bind(MakeTexture(255, 255, 255, 255));
    const uint32_t plain = Word(0, kSrcTexture, 0, kSrcPrevious, 0);
    struct Case
    {
        const char* name;
        uint32_t rgb;
        int dimension; // declared dimension of _MainTex
        int count;
        bool created;
    };
    const Case cases[] = {
        {"plain", plain, Quelvar::kShaderTexDim2D, 1, true},
        {"interpolation with a multiply-add", plain | 0x8000u | (1u << 13), Quelvar::kShaderTexDim2D, 1, false},
        {"interpolation with bit 14", plain | 0x8000u | (1u << 14), Quelvar::kShaderTexDim2D, 1, false},
        {"bit 13 without interpolation", plain | (1u << 13), Quelvar::kShaderTexDim2D, 1, true},
        {"a cube map", plain, Quelvar::kShaderTexDimCube, 1, false},
        {"a volume texture", plain, Quelvar::kShaderTexDim3D, 1, false},
        {"more stages than units", plain, Quelvar::kShaderTexDim2D, 9, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Sheet.FindTexEnv(PropertyID("_MainTex"))->SetDeclaredDimension(c.dimension);
        std::vector<Quelvar::TextureStage> stages(c.count, Stage(c.rgb, plain));
        TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(c.count, stages.data(), &m_Sheet);
        EXPECT_EQ(combiners != nullptr, c.created);
        m_Device->DeleteTextureCombiners(combiners);
    }
}

TEST_F(GLES11CombinerTest, CombinerWordsReachGLOnlyWhenTheyChange)
{
    Bind(MakeTexture(255, 255, 255, 255));
    const uint32_t alpha = Word(0, kSrcTexture, 0, kSrcPrevious, 0);
    Quelvar::TextureStage dot3 = Stage(Word(7, kSrcTexture, 0, kSrcPrimary, 0), alpha);
    TextureCombinersHandle* dotCombiners = m_Device->CreateTextureCombiners(1, &dot3, &m_Sheet);
    GLESRecorder recorder;
    m_Device->SetTextureCombiners(dotCombiners, &m_Sheet);
    EXPECT_EQ(recorder.CountCall(GLCallText("glTexEnvi", GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_DOT3_RGBA)), 1u) << recorder.Dump();
    EXPECT_EQ(recorder.CountCall(GLCallText("glTexEnvf", GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f)), 1u);
    EXPECT_EQ(recorder.Dump().find(std::to_string(GL_COMBINE_ALPHA)), std::string::npos) << "the dot product writes alpha itself";

    // The same words again: nothing is sent.
    Quelvar::TextureStage same = dot3;
    TextureCombinersHandle* sameCombiners = m_Device->CreateTextureCombiners(1, &same, &m_Sheet);
    recorder.Clear();
    m_Device->SetTextureCombiners(sameCombiners, &m_Sheet);
    EXPECT_EQ(recorder.CountOf("glTexEnvi"), 0u) << recorder.Dump();

    // While the render loop caches passes, the current combiners with the current sheet issue
    // no GL call at all.
    SetTextureCombinerCaching(true);
    recorder.Clear();
    m_Device->SetTextureCombiners(sameCombiners, &m_Sheet);
    EXPECT_EQ(recorder.Total(), 0u) << recorder.Dump();
    m_Device->InvalidateTextureCombiners();
    m_Device->SetTexture(kShaderFragment, 1, 1, m_Textures[0], kTexDim2D, 0.0f);
    recorder.Clear();
    m_Device->SetTextureCombiners(sameCombiners, &m_Sheet);
    EXPECT_GT(recorder.Total(), 0u) << "the combiners were forgotten: the stages are set up again";
    EXPECT_EQ(recorder.CountCall(GLCallText("glDisable", GL_TEXTURE_2D)), 1u) << "unit 1 is not used by one stage";
    EXPECT_EQ(m_Device->GetState().activeTextureUnit, 0);
    m_Device->DeleteTextureCombiners(dotCombiners);
    m_Device->DeleteTextureCombiners(sameCombiners);
}

// [SECTION] Coordinate generation

class GLES11TexGenTest : public GLES11CombinerTest
{
protected:
    Matrix4x4f TextureMatrix()
    {
        Matrix4x4f matrix;
        gles().GetFloatv(GL_TEXTURE_MATRIX, matrix.GetPtr());
        return matrix;
    }
};

TEST_F(GLES11TexGenTest, SphereMapsGetTheMatrixThatMapsNormalsToTheUnitSquare)
{
    const TextureID texture = MakeTexture(255, 255, 255, 255);
    m_Device->SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
    struct Case
    {
        const char* name;
        float worldScale;
    };
    for (const Case& c : {Case{"unscaled", 1.0f}, Case{"world scaled by 2", 2.0f}})
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f world;
        world.SetScale(Vector3f(c.worldScale, c.worldScale, c.worldScale));
        m_Device->SetWorldMatrix(world);
        m_Device->SetTextureTransform(0, kTexDim2D, kTexGenSphereMap, true, Matrix4x4f::identity);
        EXPECT_TRUE(m_Device->IsNormalRequiredForTexGen(0));
        EXPECT_FALSE(m_Device->IsPositionRequiredForTexGen());
        m_Device->BeforeDrawCall(false);
        const Matrix4x4f matrix = TextureMatrix();
        // A normal (x, y, z) becomes (0.5 x + 0.5, 0.5 y + 0.5, 0) whatever the uniform scale.
        const Vector3f n(0.6f, -0.8f, 0.0f);
        const Vector3f mapped = matrix.MultiplyPoint3(n);
        EXPECT_NEAR(mapped.x, 0.8f, 1e-5f);
        EXPECT_NEAR(mapped.y, 0.1f, 1e-5f);
        EXPECT_NEAR(mapped.z, 0.0f, 1e-5f);
        GLint mode = 0;
        gles().GetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, GL_MODELVIEW) << "the model-view matrix stays current";
    }

    // Back to no generation: the identity is loaded once, then left alone.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenNone, true, Matrix4x4f::identity);
    GLESRecorder recorder;
    m_Device->BeforeDrawCall(false);
    EXPECT_EQ(recorder.CountOf("glLoadIdentity"), 1u);
    EXPECT_TRUE(CompareMatricesApproximately(TextureMatrix(), Matrix4x4f::identity, 1e-6f));
    recorder.Clear();
    m_Device->BeforeDrawCall(false);
    EXPECT_EQ(recorder.Total(), 0u) << recorder.Dump();

    // A non-identity matrix is loaded before every draw.
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(0.25f, 0, 0));
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenNone, false, shift);
    recorder.Clear();
    m_Device->BeforeDrawCall(false);
    m_Device->BeforeDrawCall(false);
    EXPECT_EQ(recorder.CountOf("glLoadMatrixf"), 2u);

    // Cube modes cannot be emulated: identity and a warning.
    m_Device->SetTextureTransform(0, kTexDim2D, kTexGenCubeReflect, true, Matrix4x4f::identity);
    LogCapture log;
    m_Device->BeforeDrawCall(false);
    EXPECT_EQ(log.CountContaining("TexGen cube modes are not supported by OpenGLES!"), 1u);
}

TEST_F(GLES11TexGenTest, AStagesMatrixPropertyReplacesTheEnvironmentsMatrix)
{
    Bind(MakeTexture(255, 255, 255, 255));
    Quelvar::TextureStage stage = Stage(Word(0, kSrcTexture, 0, kSrcPrevious, 0), Word(0, kSrcTexture, 0, kSrcPrevious, 0));
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(0.5f, 0.25f, 0));
    stage.matrixPropertyID = PropertyID("_StageMatrix");
    m_Sheet.SetArray(stage.matrixPropertyID, 16, shift.GetPtr());
    TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, &stage, &m_Sheet);
    m_Device->SetTextureCombiners(combiners, &m_Sheet);
    m_Device->BeforeDrawCall(false);
    EXPECT_TRUE(CompareMatricesApproximately(TextureMatrix(), shift, 1e-6f));

    // Without the override the environment's (identity) matrix is loaded again.
    stage.matrixPropertyID = -1;
    m_Device->InvalidateTextureCombiners();
    m_Device->SetTextureCombiners(combiners, &m_Sheet);
    m_Device->BeforeDrawCall(false);
    EXPECT_TRUE(CompareMatricesApproximately(TextureMatrix(), Matrix4x4f::identity, 1e-6f));
    m_Device->DeleteTextureCombiners(combiners);
}

TEST_F(GLES11TexGenTest, EyeLinearGenerationTakesTheWorldViewMatrix)
{
    const TextureID texture = MakeTexture(255, 255, 255, 255);
    m_Device->SetTexture(kShaderFragment, 2, 2, texture, kTexDim2D, 0.0f);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1, 2, 3));
    m_Device->SetWorldMatrix(world);
    Matrix4x4f unitMatrix;
    unitMatrix.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    m_Device->SetTextureTransform(2, kTexDim2D, kTexGenEyeLinear, false, unitMatrix);
    EXPECT_TRUE(m_Device->IsPositionRequiredForTexGen(2));
    EXPECT_TRUE(m_Device->IsPositionRequiredForTexGen());
    m_Device->BeforeDrawCall(false);
    m_Device->ActivateTextureUnit(2);
    const Vector3f mapped = TextureMatrix().MultiplyPoint3(Vector3f(1, 1, 1));
    EXPECT_NEAR(mapped.x, 1.0f, 1e-5f);
    EXPECT_NEAR(mapped.y, 1.5f, 1e-5f);
    EXPECT_NEAR(mapped.z, 2.0f, 1e-5f);
    m_Device->ActivateTextureUnit(0);
}

// [SECTION] Immediate mode

TEST_F(GLES11CombinerTest, LongImmediateBatchesAreFlushedAt252Vertices)
{
    struct Case
    {
        const char* name;
        GfxPrimitiveType type;
        int vertices;
        std::vector<std::string> draws;
        int primitives;
    };
    const Case cases[] = {
        {"253 triangle vertices", kPrimitiveTriangles, 253,
         {GLCallText("glDrawArrays", GL_TRIANGLES, 0, 252), GLCallText("glDrawArrays", GL_TRIANGLES, 0, 1)}, 84},
        {"a strip of 300 goes on from its last two vertices", kPrimitiveTriangleStrip, 300,
         {GLCallText("glDrawArrays", GL_TRIANGLE_STRIP, 0, 252), GLCallText("glDrawArrays", GL_TRIANGLE_STRIP, 0, 50)}, 298},
        {"65 quads", kPrimitiveQuads, 260, {"glDrawElements(4, 378", "glDrawElements(4, 12"}, 130},
        {"lines", kPrimitiveLines, 254, {GLCallText("glDrawArrays", GL_LINES, 0, 252), GLCallText("glDrawArrays", GL_LINES, 0, 2)}, 127},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Device->ResetFrameStats();
        GLESRecorder recorder;
        m_Device->ImmediateBegin(c.type);
        for (int i = 0; i < c.vertices; ++i)
            m_Device->ImmediateVertex(static_cast<float>(i % kSize), static_cast<float>((i / 2) % kSize), 0);
        m_Device->ImmediateEnd();
        std::vector<std::string> draws;
        for (const std::string& call : recorder.Calls())
        {
            if (call.rfind("glDrawArrays", 0) == 0 || call.rfind("glDrawElements", 0) == 0)
                draws.push_back(call);
        }
        ASSERT_EQ(draws.size(), c.draws.size()) << recorder.Dump();
        for (size_t i = 0; i < draws.size(); ++i)
            EXPECT_EQ(draws[i].rfind(c.draws[i], 0), 0u) << draws[i];
        EXPECT_EQ(m_Device->GetFrameStats().drawCalls, static_cast<int>(c.draws.size()));
        EXPECT_EQ(m_Device->GetFrameStats().primitives, c.primitives);
        EXPECT_EQ(GetEnabledClientArrays(), 0u) << "every client array is disabled after the batch";
    }
}

TEST_F(GLES11CombinerTest, ImmediateQuadsUseTheirVertexColours)
{
    ClearTo(0, 0, 0, 1);
    m_Device->ImmediateBegin(kPrimitiveQuads);
    m_Device->ImmediateColor(1.5f, 0.5f, -1.0f, 1.0f); // clamped
    m_Device->ImmediateVertex(0, 0, 0);
    m_Device->ImmediateVertex(0, 32, 0);
    m_Device->ImmediateVertex(32, 32, 0);
    m_Device->ImmediateVertex(32, 0, 0);
    m_Device->ImmediateEnd();
    ExpectColor(ReadPixel(16, 16), {255, 128, 0, 255});
    ExpectColor(ReadPixel(48, 48), {0, 0, 0, 255});
}
} // namespace
