// A grab pass on the OpenGL ES 2.0 device (Mesa pbuffer): the screen is cleared to a pattern of
// coloured cells, a shader's grab pass copies it through the current camera, and its next pass
// draws a full-screen quad that samples "_GrabTexture" mirrored left to right. The read-back must
// be the pattern mirrored, texel for texel (every sample falls on a texel centre), and the cleanup
// after the camera's rendering returns the grab texture to the pool.
#include "External/quelvar/Library/GrabPasses.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"

#include <string>
#include <vector>

namespace
{
// Checks a screen grab end to end on real pixels: the fixture prepares the render target, pool and
// camera, and the single test runs the shader's two passes in order and compares the read-back
// with values computed on the CPU. CellColor feeds both the clears and the expected values, so the
// two cannot drift apart. In the shader, pass 0 is the grab and pass 1 the drawing. Both GLSL
// stages sit in the "vp" text, split by VERTEX and FRAGMENT, which is why "fp" holds no source.
const char kGrabMirrorShader[] = R"(Shader "Tests/Grab Mirror" {
	SubShader {
		GrabPass { }
		Pass {
			ZTest Always Cull Off ZWrite Off
			Program "vp" {
				SubProgram "gles " { Bind "vertex" Vertex Bind "texcoord" TexCoord0 "!!GLES
#ifdef VERTEX
attribute highp vec4 _glesVertex;
attribute highp vec4 _glesMultiTexCoord0;
uniform highp mat4 glstate_matrix_mvp;
varying highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }
#endif
#ifdef FRAGMENT
uniform highp sampler2D _GrabTexture;
varying highp vec2 uv;
void main() { gl_FragColor = texture2D(_GrabTexture, vec2(1.0 - uv.x, uv.y)); }
#endif
" }
			}
			Program "fp" { SubProgram "gles " { "!!GLES" } }
		}
	}
})";

// The pattern: cells of 4 x 8 pixels, each its own colour.
constexpr int kCellWidth = 4, kCellHeight = 8;
// Takes pixel coordinates, not cell indices. Pixel (20, 8) lies in cell (5, 1) and gives red 80,
// green 32, blue 40. Red repeats after 16 columns and green after 8 rows, so colours are unique
// only within 64 x 64 pixels. Blue is 40 or 240, never 0, so a black screen can't pass for the
// pattern.
void CellColor(int x, int y, int rgb[3])
{
    const int cx = x / kCellWidth, cy = y / kCellHeight;
    rgb[0] = (cx * 16) % 256;
    rgb[1] = (cy * 32) % 256;
    rgb[2] = ((cx + cy) % 2) * 200 + 40;
}

class GrabPassGLES20Test : public GLES20DrawTest
{
protected:
    // A fatal failure in the base set-up returns before the camera exists; GoogleTest still runs
    // TearDown then, hence the null checks there.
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
        m_CameraObject = &CreateGameObject("Camera", "Transform", "Camera", nullptr);
    }
    void TearDown() override
    {
        // The render manager must let go of the camera before its object is destroyed below.
        GetRenderManager().SetCurrentCamera(nullptr);
        if (GetRenderBufferManager() != nullptr)
            GetRenderBufferManager()->Cleanup();
        if (m_CameraObject != nullptr)
            DestroyObjectWithChecks(m_CameraObject);
        // Reverse order deletes the material before the shader it was made from.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObjectWithLabel(*it);
        GLES20DrawTest::TearDown();
    }

    void ClearToPattern()
    {
        const GLESFunctions& gl = gles();
        // glClear ignores the viewport but obeys the scissor box, so each clear fills exactly one
        // cell.
        gl.Enable(GL_SCISSOR_TEST);
        for (int y = 0; y < kSize; y += kCellHeight)
            for (int x = 0; x < kSize; x += kCellWidth)
            {
                int rgb[3];
                CellColor(x, y, rgb);
                gl.Scissor(x, y, kCellWidth, kCellHeight);
                gl.ClearColor(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
                gl.Clear(GL_COLOR_BUFFER_BIT);
            }
        // Left on, the scissor would confine later clears and draws to the last cell.
        gl.Disable(GL_SCISSOR_TEST);
    }

    std::vector<Object*> m_Objects;
    GameObject* m_CameraObject = nullptr;
};

TEST_F(GrabPassGLES20Test, TheNextPassSamplesTheGrabbedScreen)
{
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(shader);
    shader->SetText(kGrabMirrorShader);
    ASSERT_TRUE(shader->IsSupported());
    Mirel::Material* material = Mirel::Material::CreateMaterial(*shader, 0);
    m_Objects.insert(m_Objects.begin() + 1, material);
    RenderBufferManager& pool = *GetRenderBufferManager();
    // The grab goes through the current camera, so this must precede SetPass(0).
    GetRenderManager().SetCurrentCamera(m_CameraObject->QueryComponent<Camera>());

    ClearToPattern();
    EXPECT_EQ(material->SetPass(0), nullptr) << "the grab pass draws nothing";
    EXPECT_EQ(pool.GetTakenCount(), 1u);
    // Whatever is drawn now, the grab already holds the pattern.
    ClearTo(0, 0, 0, 1);
    DeviceMatrices matrices;
    SaveDeviceMatrices(matrices);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f);
    ASSERT_NE(material->SetPass(1), nullptr);
    GfxDevice& device = *m_Device;
    device.ImmediateBegin(kPrimitiveQuads);
    // Texture coordinates equal positions, so uv runs from 0 to 1 across the screen.
    const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (const auto& corner : corners)
    {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
    RestoreDeviceMatrices(matrices);

    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    gles().ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int wrong = 0;
    std::string firstWrong;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            int expected[3];
            // Pixel x has uv.x = (x + 0.5) / kSize, and 1 - uv.x is the centre of texel kSize - 1
            // - x. At a width of 64, pixel 0 shows texel 63. Rows aren't flipped, as glScissor and
            // glReadPixels both count from the bottom.
            CellColor(kSize - 1 - x, y, expected);
            const uint8_t* p = &pixels[(size_t(y) * kSize + x) * 4];
            bool same = true;
            // One step of tolerance absorbs rounding in the conversions between bytes and floats;
            // alpha isn't compared.
            for (int c = 0; c < 3; ++c)
                same = same && std::abs(p[c] - expected[c]) <= 1;
            // The increment runs only for a mismatch, so wrong counts them all while the text
            // keeps the first.
            if (!same && wrong++ == 0)
                firstWrong = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
                             std::to_string(p[2]) + " expected " + std::to_string(expected[0]) + ", " + std::to_string(expected[1]) + ", " +
                             std::to_string(expected[2]);
        }
    EXPECT_EQ(wrong, 0) << wrong << " of " << kSize * kSize << " pixels differ, first " << firstWrong;

    // No camera rendering runs in this test, so it calls the release itself.
    Quelvar::ReleaseGrabTextures();
    EXPECT_EQ(pool.GetTakenCount(), 0u);
}
} // namespace
