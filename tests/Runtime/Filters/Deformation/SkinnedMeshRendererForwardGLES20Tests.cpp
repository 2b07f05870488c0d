// A skinned mesh drawn to pixels through the forward loop: a camera's cull and render on the
// OpenGL ES 2.0 device (Mesa pbuffer), rendering path forward, take a skinned renderer through
// its base pass lit by the main directional light. The quad's lower edge follows one bone and its
// upper edge another; as the bones move and turn between frames (the player loop's skinning pass
// between them), the rows the quad covers follow the upper bone and its brightness follows the
// skinned normals' angle to the light.
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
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

class SkinnedMeshForwardGLES20Test : public GLES20DrawTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        GLES20DrawTest::SetUp();
        if (HasFatalFailure())
            return;
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        m_Settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID(RenderSettings), 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        m_Settings->SetAmbientLight(ColorRGBAf(0, 0, 0, 1));
        m_PreviousSettings = FindGameManager(kRenderSettingsSlot);
        SetGameManager(kRenderSettingsSlot, m_Settings);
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
    }
    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroyObjectWithChecks(*it);
        if (m_Settings != nullptr)
        {
            m_Scene.End();
            Renderer::UpdateAllQueued();
            SetGameManager(kRenderSettingsSlot, m_PreviousSettings);
            SetGameManager(kQualitySettingsSlot, m_PreviousQuality);
            DeleteObjectImmediate(m_Settings);
            DeleteObjectImmediate(m_Quality);
        }
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObjectWithLabel(*it);
        GLES20DrawTest::TearDown();
    }
    GameObject& Make(const char* name, const char* component)
    {
        m_Made.push_back(&CreateGameObject(name, "Transform", component, nullptr));
        return *m_Made.back();
    }
    Mirel::Material* MakeMaterial(const char* text)
    {
        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(shader);
        shader->SetText(text);
        Mirel::Material* material = Mirel::Material::CreateMaterial(*shader, 0);
        m_Objects.push_back(material);
        return material;
    }
    // The pixel row (from the bottom) that shows height y at the quad's depth.
    static float RowOf(float y)
    {
        const float ndc = y / (kForwardSkinnedDepth * std::tan(30.0f * kForwardSkinnedDegrees));
        return (ndc + 1.0f) * 0.5f * kSize;
    }

    RenderSettings* m_Settings = nullptr;
    GameManager* m_PreviousSettings = nullptr;
    QualitySettings* m_Quality = nullptr;
    GameManager* m_PreviousQuality = nullptr;
    MeshRendererScene m_Scene;
    std::vector<GameObject*> m_Made;
    std::vector<Object*> m_Objects;
};

TEST_F(SkinnedMeshForwardGLES20Test, TheSkinnedQuadFollowsItsBonesThroughTheForwardLoop)
{
    Mirel::Material* material = MakeMaterial(kSkinnedForwardRed);
    ASSERT_TRUE(material->GetShader()->IsSupported());

    // Bind pose: the quad around the origin facing -z; vertices 0 and 1 (below) follow bone 0,
    // vertices 2 and 3 (above) bone 1; identity bind poses, so a bone at p turned by r moves a
    // vertex v to p + r v and turns its normal by r.
    Mesh& mesh = m_Scene.NewMesh();
    const Vector3f positions[4] = { { -0.5f, -0.5f, 0 }, { 0.5f, -0.5f, 0 }, { -0.5f, 0.5f, 0 }, { 0.5f, 0.5f, 0 } };
    const Vector3f normals[4] = { { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 } };
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    const uint32_t triangles[6] = { 0, 2, 1, 1, 2, 3 };
    ASSERT_TRUE(mesh.SetIndicesComplex(triangles, 6, 0, kMeshTopologyTriangles, 0));
    mesh.RecalculateBounds();
    const Matrix4x4f poses[2] = { Matrix4x4f::identity, Matrix4x4f::identity };
    mesh.SetBindposes(poses, 2);
    const BoneInfluence weights[4] = { { { 1, 0, 0, 0 }, { 0, 0, 0, 0 } }, { { 1, 0, 0, 0 }, { 0, 0, 0, 0 } },
                                       { { 1, 0, 0, 0 }, { 1, 0, 0, 0 } }, { { 1, 0, 0, 0 }, { 1, 0, 0, 0 } } };
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 4));

    GameObject& cameraObject = Make("Camera", "Camera");
    Camera& camera = *cameraObject.QueryComponent<Camera>();
    camera.SetRenderingPath(Camera::kRenderPathForward);
    camera.SetClearFlags(Camera::kSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera.SetFov(60.0f);

    Transform* bones[2] = { Make("Bone0", nullptr).QueryComponent<Transform>(), Make("Bone1", nullptr).QueryComponent<Transform>() };
    SkinnedMeshRenderer& renderer = *Make("Skinned", "SkinnedMeshRenderer").QueryComponent<SkinnedMeshRenderer>();
    renderer.SetBones({ PPtr<Transform>(bones[0]), PPtr<Transform>(bones[1]) });
    renderer.SetQuality(1);
    renderer.SetUpdateWhenOffscreen(true);
    renderer.SetMesh(&mesh);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, Renderer::MaterialReference(material));

    // A white directional light shining along +z onto the quad's front, at half intensity: the
    // forward loop's main light.
    Light& light = *Make("Sun", "Light").QueryComponent<Light>();
    light.SetType(kLightDirectional);
    light.SetColor(ColorRGBAf(1, 1, 1, 1));
    light.SetIntensity(0.5f);
    light.SetRenderMode(kLightRenderModeImportant);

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
        for (Transform* bone : bones)
            bone->SetRotation(turn);
        bones[0]->SetPosition(Vector3f(0, 0, kForwardSkinnedDepth));
        bones[1]->SetPosition(Vector3f(0, frames[frame].upperHeight, kForwardSkinnedDepth));
        // The player loop's order: queued renderers, the skinning pass, then the camera.
        ClearTo(0, 0, 1, 1);
        Renderer::UpdateAllQueued();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
        camera.Cull();
        camera.Render(0);

        // The centre column stays at the quad's depth whatever the turn; the turned normal's
        // cosine to the light (towards -z) is the cosine of the yaw.
        const int expectedRed = static_cast<int>(std::lround(255.0f * 0.5f * std::cos(frames[frame].yaw * kForwardSkinnedDegrees)));
        const float bottom = RowOf(-0.5f), top = RowOf(frames[frame].upperHeight + 0.5f);
        int covered = 0, expectedCovered = 0;
        for (int y = 1; y < kSize - 1; ++y)
        {
            const float centre = y + 0.5f;
            if (std::fabs(centre - bottom) < 1.5f || std::fabs(centre - top) < 1.5f)
                continue;
            const bool inside = centre > bottom && centre < top;
            const std::array<uint8_t, 4> pixel = ReadPixel(kSize / 2, y);
            // The camera's black clear (not the blue one before the render) around the quad.
            EXPECT_NEAR(pixel[0], inside ? expectedRed : 0, 3) << "row " << y;
            EXPECT_LT(pixel[1], 3) << "row " << y;
            EXPECT_LT(pixel[2], 3) << "row " << y;
            covered += pixel[0] > expectedRed / 2 ? 1 : 0;
            expectedCovered += inside ? 1 : 0;
        }
        EXPECT_EQ(covered, expectedCovered);
        EXPECT_GT(expectedCovered, 0);
    }
}
} // namespace
