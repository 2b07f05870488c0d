// A skinned mesh drawn to pixels through the forward loop: a camera's cull and render on the
// OpenGL ES 2.0 device (Mesa pbuffer), rendering path forward, take a skinned renderer through
// its base pass lit by the main directional light. The quad's lower edge follows one bone and its
// upper edge another; as the bones move and turn between frames (the player loop's skinning pass
// between them), the rows the quad covers follow the upper bone and its brightness follows the
// skinned normals' angle to the light.
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "tests/Runtime/Camera/CameraGLESTestSupport.h"
#include "tests/Runtime/Filters/Deformation/SkinnedQuadTestSupport.h"
#include "tests/Runtime/Filters/Mesh/MeshRendererTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"

#include <cmath>
#include <vector>

namespace
{
// The base pass: red times the main light's colour and the cosine between the world normal and
// the direction towards the light. No other pass, so nothing else adds to it.
const char kSkinnedForwardRed[] =
    "Shader \"Test/SkinnedForwardRed\" { SubShader {"
    " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off"
    "  Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"normal\" Normal \"!!GLES\n"
    "#ifdef VERTEX\n"
    "attribute highp vec4 _glesVertex;\n"
    "attribute mediump vec3 _glesNormal;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "uniform highp mat4 _Object2World;\n"
    "uniform highp vec4 _WorldSpaceLightPos0;\n"
    "uniform lowp vec4 _LightColor0;\n"
    "varying lowp vec4 lit;\n"
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex;"
    " highp vec3 n = normalize((_Object2World * vec4(_glesNormal, 0.0)).xyz);"
    " lit = vec4(_LightColor0.r * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)), 0.0, 0.0, 1.0); }\n"
    "#endif\n"
    "#ifdef FRAGMENT\nvarying lowp vec4 lit;\nvoid main() { gl_FragColor = lit; }\n#endif\n\" } }"
    "  Program \"fp\" { SubProgram \"gles \" { \"!!GLES\" } } } } }";

// The quad sits this far in front of the camera (which looks along +z with a 60 degree field of
// view); half a unit either way of the centre.
constexpr float kForwardSkinnedDepth = 5.0f;
constexpr float kForwardSkinnedDegrees = 3.14159265f / 180.0f;

class SkinnedMeshForwardGLES20Test : public CameraGLESTest<GLES20DrawTest>
{
protected:
    void SetUp() override
    {
        CameraGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Settings->SetAmbientLight(ColorRGBAf(0, 0, 0, 1));
        // One per-pixel light, no shadows.
        m_Quality = static_cast<QualitySettings*>(CreateObjectOfClass(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
        QualitySettings::QualitySettingList levels = m_Quality->GetQualitySettings();
        for (QualitySetting& level : levels)
        {
            level.pixelLightCount = 1;
            level.shadows = 0;
        }
        m_Quality->SetQualitySettings(levels);
        m_PreviousQuality = FindGameManager(kQualitySettingsSlot);
        SetGameManager(kQualitySettingsSlot, m_Quality);
        m_Scene.Begin();
        m_Camera->SetRenderingPath(Camera::kRenderPathForward);
        m_Camera->SetClearFlags(Camera::kSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        m_Camera->SetFov(60.0f);
    }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroyObjectWithChecks(*it);
        if (m_Quality != nullptr)
        {
            m_Scene.End();
            Renderer::UpdateAllQueued();
            SetGameManager(kQualitySettingsSlot, m_PreviousQuality);
            DeleteObjectImmediate(m_Quality);
        }
        CameraGLESTest::TearDown();
    }
    GameObject& Make(const char* name, const char* component)
    {
        m_Made.push_back(&CreateGameObject(name, "Transform", component, nullptr));
        return *m_Made.back();
    }
    // The pixel row (from the bottom) that shows height y at the quad's depth.
    static float RowOf(float y) { return TwoBoneQuadRowOf(y, kForwardSkinnedDepth, kSize); }

    QualitySettings* m_Quality = nullptr;
    GameManager* m_PreviousQuality = nullptr;
    MeshRendererScene m_Scene;
    std::vector<GameObject*> m_Made;
};

TEST_F(SkinnedMeshForwardGLES20Test, TheSkinnedQuadFollowsItsBonesThroughTheForwardLoop)
{
    Mirel::Material* material = MakeMaterial(kSkinnedForwardRed);
    ASSERT_TRUE(material->GetShader()->IsSupported());

    TwoBoneQuadScene quad;
    ASSERT_TRUE(MakeTwoBoneQuadScene([this](const char* name, const char* component) -> GameObject& { return Make(name, component); },
                                     m_Scene.NewMesh(), material, quad));
    Transform* const* bones = quad.bones;
    // The white directional light is the forward loop's main light.
    quad.light->SetRenderMode(kLightRenderModeImportant);

    struct BonePose
    {
        float upperHeight; // the quad's top edge is half a unit above it; its bottom stays at -0.5
        float yaw;         // both bones turned about +y, in degrees
    };
    const BonePose frames[] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { -0.6f, 60.0f }, { 0.4f, 75.0f } };
    for (size_t frame = 0; frame < sizeof(frames) / sizeof(frames[0]); ++frame)
    {
        SCOPED_TRACE(frame);
        Quaternionf turn;
        EulerToQuaternion(turn, Vector3f(0.0f, frames[frame].yaw * kForwardSkinnedDegrees, 0.0f));
        for (Transform* bone : quad.bones)
            bone->SetRotation(turn);
        bones[0]->SetPosition(Vector3f(0, 0, kForwardSkinnedDepth));
        bones[1]->SetPosition(Vector3f(0, frames[frame].upperHeight, kForwardSkinnedDepth));
        // The player loop's order: queued renderers, the skinning pass, then the camera.
        ClearTo(0, 0, 1, 1);
        Renderer::UpdateAllQueued();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
        m_Camera->Cull();
        m_Camera->Render(0);

        // The centre column stays at the quad's depth whatever the turn; the turned normal's
        // cosine to the light (towards -z) is the cosine of the yaw.
        const int expectedRed = static_cast<int>(std::lround(255.0f * 0.5f * std::cos(frames[frame].yaw * kForwardSkinnedDegrees)));
        // The camera's black clear (not the blue one before the render) around the quad.
        ExpectTwoBoneQuadColumn([this](int x, int y) { return ReadPixel(x, y); }, kSize, RowOf(-0.5f),
                                RowOf(frames[frame].upperHeight + 0.5f), expectedRed);
    }
}
} // namespace
