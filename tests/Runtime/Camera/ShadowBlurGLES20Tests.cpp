// The blur of soft screen-space shadows on the OpenGL ES 2.0 device (Mesa pbuffer): a screen
// shadow texture of attenuation stripes at one depth is blurred with the project's blur shaders
// and read back, against the pixels worked out here from the kernel offsets (point sampling,
// every tap of equal weight at equal depth). Without a blur shader the unblurred texture is
// kept; with only the plain one the eight taps are used; once the rotated one is there it is
// preferred, with sixteen taps and the softness times 0.8.
#include "Runtime/Camera/Shadows.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Camera/RenderLayers/GUITextureShaderTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// The input's attenuation: 1 or 0 in a pattern of 3 x 5 pixel cells; its depth is 0.5 everywhere.
int InputAttenuation(int x, int y)
{
    return (x / 3 + y / 5) % 2;
}

class ShadowBlurGLES20Test : public GLES20DrawTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        GLES20DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        if (GetRenderBufferManager() == nullptr)
            InitializeRenderBufferManager();
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        m_SavedMapper = FindGameManager(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectOfClass(ClassID(ScriptMapper), 0, kMemBaseObject, kCreateObjectDefault));
        SetGameManager(kScriptMapperSlot, m_Mapper);
        // The temporary textures take the current camera's viewport size.
        m_CameraObject = &CreateGameObject("Camera", "Transform", "Camera", nullptr);
        GetRenderManager().SetCurrentCamera(m_CameraObject->QueryComponent<Camera>());
    }
    void TearDown() override
    {
        if (m_Device)
            RenderTexture::SetActive(nullptr);
        GetRenderManager().SetCurrentCamera(nullptr);
        if (GetRenderBufferManager() != nullptr)
            GetRenderBufferManager()->Cleanup();
        if (m_CameraObject != nullptr)
            DestroyObjectWithChecks(m_CameraObject);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObjectWithLabel(*it);
        if (m_Mapper != nullptr)
        {
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            DeleteObjectWithLabel(m_Mapper);
        }
        GLES20DrawTest::TearDown();
    }

    void AddBuiltinShader(int fileID, const char* file)
    {
        Shader* shader = CreateBuiltinShaderForTest(fileID, file);
        ASSERT_NE(shader, nullptr);
        m_Objects.push_back(shader);
        m_Mapper->AddShader(*shader, shader->GetShaderName());
    }

    // A screen shadow texture of the camera's size holding the pattern.
    RenderTexture* MakeInput()
    {
        RenderTexture* input = GetRenderBufferManager()->GetTempBuffer(-1, -1, 0, 0, 0, RenderBufferManager::kColorSpaceLinear);
        EXPECT_NE(input, nullptr);
        if (input == nullptr)
            return nullptr;
        RenderTexture::SetActive(input, 0, 0);
        // Cleared cell by cell (scissored clears: no drawing state involved).
        const GLESFunctions& gl = gles();
        gl.Enable(GL_SCISSOR_TEST);
        for (int y = 0; y < kSize; y += 5)
            for (int x = 0; x < kSize; x += 3)
            {
                gl.Scissor(x, y, 3, 5);
                gl.ClearColor(float(InputAttenuation(x, y)), 0.5f, 0.0f, 1.0f);
                gl.Clear(GL_COLOR_BUFFER_BIT);
            }
        gl.Disable(GL_SCISSOR_TEST);
        return input;
    }

    std::vector<uint8_t> ReadBack(RenderTexture* texture)
    {
        RenderTexture::SetActive(texture, 0, 0);
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        gles().ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // Compares the blurred attenuation with the average of the centre and the taps at the kernel
    // offsets (quarter-turned copies too when rotated), read with point sampling. Pixels whose
    // taps fall outside the texture or within 2% of a texel border are left out.
    void ExpectBlurred(const std::vector<uint8_t>& pixels, float softness, bool rotated)
    {
        Vector4f offsets[8];
        CalculateShadowBlurOffsets(rotated ? softness * 0.8f : softness, kSize, kSize, 1.0f / kSize, 1.0f / kSize, offsets);
        std::vector<std::array<float, 2>> taps;
        for (const Vector4f& offset : offsets)
        {
            taps.push_back({ offset.x, offset.y });
            if (rotated)
                taps.push_back({ -offset.y, offset.x });
        }
        int compared = 0, wrong = 0;
        std::string firstWrong;
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                float sum = float(InputAttenuation(x, y));
                bool usable = true;
                for (const auto& tap : taps)
                {
                    const float u = ((x + 0.5f) / kSize + tap[0]) * kSize, v = ((y + 0.5f) / kSize + tap[1]) * kSize;
                    const float fu = u - std::floor(u), fv = v - std::floor(v);
                    if (u < 0 || v < 0 || u >= kSize || v >= kSize || fu < 0.02f || fu > 0.98f || fv < 0.02f || fv > 0.98f)
                        usable = false;
                    else
                        sum += float(InputAttenuation(int(u), int(v)));
                }
                if (!usable)
                    continue;
                const int expected = ToByte(sum / float(taps.size() + 1));
                const uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
                ++compared;
                if (std::abs(p[0] - expected) > 2 || std::abs(p[1] - 128) > 1)
                {
                    if (wrong++ == 0)
                        firstWrong = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p[0]) + ", " + std::to_string(p[1]) +
                                     " expected " + std::to_string(expected) + ", 128";
                }
            }
        }
        EXPECT_GT(compared, kSize * kSize / 4) << "too few pixels away from texel borders";
        EXPECT_EQ(wrong, 0) << wrong << " of " << compared << " pixels differ, first " << firstWrong;
    }

    ScriptMapper* m_Mapper = nullptr;
    GameManager* m_SavedMapper = nullptr;
    GameObject* m_CameraObject = nullptr;
    std::vector<Object*> m_Objects;
};

TEST_F(ShadowBlurGLES20Test, TheScreenShadowsAreBlurredWithTheKernelOrKeptWithoutABlurShader)
{
    RenderBufferManager& pool = *GetRenderBufferManager();
    // Every tap lies the same fraction of a texel from a border at every pixel: a softness is
    // chosen whose taps (plain and rotated) all stay at least a twentieth of a texel away, so that
    // point sampling picks one texel for certain.
    float softness = 0.0f;
    for (float candidate = 0.5f; candidate < 4.0f && softness == 0.0f; candidate += 0.001f)
    {
        bool clear = true;
        for (float scale : { 1.0f, 0.8f })
        {
            Vector4f offsets[8];
            CalculateShadowBlurOffsets(candidate * scale, kSize, kSize, 1.0f / kSize, 1.0f / kSize, offsets);
            for (const Vector4f& o : offsets)
                for (float t : { o.x, o.y, -o.y })
                {
                    const float f = 0.5f + t * kSize - std::floor(0.5f + t * kSize);
                    clear = clear && f > 0.05f && f < 0.95f;
                }
        }
        if (clear)
            softness = candidate;
    }
    ASSERT_GT(softness, 0.0f);

    // No blur shader: the input comes back as it was, still taken, nothing else taken.
    RenderTexture* input = MakeInput();
    ASSERT_NE(input, nullptr);
    const std::vector<uint8_t> before = ReadBack(input);
    EXPECT_EQ(BlurScreenShadowMap(input, 10.0f, softness, 1.0f), input);
    EXPECT_EQ(pool.GetTakenCount(), 1u);
    EXPECT_EQ(ReadBack(input), before);
    pool.ReleaseTempBuffer(input);

    struct Case
    {
        const char* name;
        int fileID;
        const char* file;
        bool rotated;
    };
    const Case cases[] = {
        { "plain", 60, "Shadow-ScreenBlur.shader", false },
        { "rotated, preferred once there", 67, "Shadow-ScreenBlurRotated.shader", true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AddBuiltinShader(c.fileID, c.file);
        input = MakeInput();
        ASSERT_NE(input, nullptr);
        RenderTexture* output = BlurScreenShadowMap(input, 10.0f, softness, 1.0f);
        ASSERT_NE(output, nullptr);
        EXPECT_NE(output, input);
        EXPECT_EQ(pool.GetTakenCount(), 1u) << "the input went back to the pool";
        ExpectBlurred(ReadBack(output), softness, c.rotated);
        pool.ReleaseTempBuffer(output);
    }
}
} // namespace
