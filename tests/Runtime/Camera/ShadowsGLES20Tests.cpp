// A spot light's shadow map rendered on the OpenGL ES 2.0 device (Mesa pbuffer) into a depth
// texture: a caster quad below the light, drawn with its shadow caster pass, and the map then
// drawn over the screen and read back: nearer than the cleared depth where the caster is, the
// cleared depth elsewhere; the world-to-shadow matrix maps the caster onto the map's centre.
// Then a whole camera render through the forward loop: a ground lit by a per-pixel spot light
// whose additional pass reads the light's shadow map, and the shadow of a quad on it.
// Last, a directional light whose shadow is collected into a screen texture first.
#include "Runtime/Camera/Shadows.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Filters/Mesh/MeshRendererTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES20DrawTestFixture.h"

#include <array>
#include <vector>

namespace
{
const char kCaster[] = "Shader \"Test/ShadowCasterQuad\" { SubShader {"
                       " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1,1,1,1) }"
                       " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off ZWrite On ZTest LEqual } } }";
const char kShowMap[] = "Shader \"Test/ShowShadowMap\" { Properties { _MainTex (\"Map\", 2D) = \"white\" {} } SubShader {"
                        " Pass { Cull Off ZWrite Off ZTest Always SetTexture [_MainTex] { combine texture } } } }";

// The additional pass of the lit scene: white where the light reaches, black in its shadow (the
// shadow map's depth nearer than the fragment's), over a black base pass; and a shadow caster.
#define MIREL_TEST_SHADOW_VERTEX                                                                                          \
    "#ifdef VERTEX\n"                                                                                                        \
    "attribute highp vec4 _glesVertex;\n"                                                                                    \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                               \
    "uniform highp mat4 _Object2World;\n"                                                                                    \
    "uniform highp mat4 _World2Shadow;\n"                                                                                    \
    "varying highp vec4 shadowCoord;\n"                                                                                      \
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; shadowCoord = _World2Shadow * (_Object2World * _glesVertex); }\n" \
    "#endif\n"
const char kLitGround[] =
    "Shader \"Test/ShadowedGround\" { SubShader {"
    " Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (0,0,0,1) }"
    " Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off ZTest LEqual"
    "  Program \"vp\" {"
    "   SubProgram \"gles \" { Keywords { \"SHADOWS_OFF\" } Bind \"vertex\" Vertex \"!!GLES\n" MIREL_TEST_SHADOW_VERTEX
    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" }"
    "   SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } Bind \"vertex\" Vertex \"!!GLES\n" MIREL_TEST_SHADOW_VERTEX
    "#ifdef FRAGMENT\nuniform highp sampler2D _ShadowMapTexture;\nvarying highp vec4 shadowCoord;\n"
    "void main() { highp vec3 c = shadowCoord.xyz / shadowCoord.w; highp float d = texture2D(_ShadowMapTexture, c.xy).r;"
    " gl_FragColor = vec4(c.z - 0.01 > d ? 0.0 : 1.0); }\n#endif\n\" } }"
    "  Program \"fp\" { SubProgram \"gles \" { Keywords { \"SHADOWS_OFF\" } \"!!GLES\" }"
    "   SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } \"!!GLES\" } } }"
    " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off } } }";
#undef MIREL_TEST_SHADOW_VERTEX

// The screen-space shadows of a directional light: the collector pass writes black where the
// light's map has something nearer, white elsewhere; the base pass shows the collected texture at
// its own screen position (and white without shadows).
#define MIREL_TEST_COLLECT_VERTEX                                                                                         \
    "#ifdef VERTEX\n"                                                                                                        \
    "attribute highp vec4 _glesVertex;\n"                                                                                    \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                               \
    "uniform highp mat4 _Object2World;\n"                                                                                    \
    "uniform highp mat4 _World2Shadow;\n"                                                                                    \
    "varying highp vec4 shadowCoord;\n"                                                                                      \
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; shadowCoord = _World2Shadow * (_Object2World * _glesVertex); }\n" \
    "#endif\n"
#define MIREL_TEST_PLAIN_VERTEX                                                                                           \
    "#ifdef VERTEX\n"                                                                                                        \
    "attribute highp vec4 _glesVertex;\n"                                                                                    \
    "uniform highp mat4 glstate_matrix_mvp;\n"                                                                               \
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"                                                      \
    "#endif\n"
const char kCollectedGround[] =
    "Shader \"Test/CollectedShadowGround\" { SubShader {"
    " Pass { Tags { \"LightMode\" = \"ForwardBase\" }"
    "  Program \"vp\" {"
    "   SubProgram \"gles \" { Keywords { \"SHADOWS_OFF\" } Bind \"vertex\" Vertex \"!!GLES\n" MIREL_TEST_PLAIN_VERTEX
    "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" }"
    "   SubProgram \"gles \" { Keywords { \"SHADOWS_SCREEN\" } Bind \"vertex\" Vertex \"!!GLES\n" MIREL_TEST_PLAIN_VERTEX
    "#ifdef FRAGMENT\nuniform highp sampler2D _ShadowMapTexture;\n"
    "void main() { gl_FragColor = texture2D(_ShadowMapTexture, gl_FragCoord.xy / 64.0); }\n#endif\n\" } }"
    "  Program \"fp\" { SubProgram \"gles \" { Keywords { \"SHADOWS_OFF\" } \"!!GLES\" }"
    "   SubProgram \"gles \" { Keywords { \"SHADOWS_SCREEN\" } \"!!GLES\" } } }"
    " Pass { Tags { \"LightMode\" = \"ShadowCollector\" } ZWrite On ZTest LEqual"
    "  Program \"vp\" {"
    "   SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } Bind \"vertex\" Vertex \"!!GLES\n" MIREL_TEST_COLLECT_VERTEX
    "#ifdef FRAGMENT\nuniform highp sampler2D _ShadowMapTexture;\nvarying highp vec4 shadowCoord;\n"
    "void main() { highp vec3 c = shadowCoord.xyz / shadowCoord.w; highp float d = texture2D(_ShadowMapTexture, c.xy).r;"
    " gl_FragColor = vec4(vec3(c.z - 0.004 > d ? 0.0 : 1.0), 1.0); }\n#endif\n\" } }"
    "  Program \"fp\" { SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } \"!!GLES\" } } }"
    " Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off } } }";
#undef MIREL_TEST_COLLECT_VERTEX
#undef MIREL_TEST_PLAIN_VERTEX

// Straight down: the transform's z axis along world -y.
Quaternionf LookingDown()
{
    return Quaternionf(0.7071068f, 0.0f, 0.0f, 0.7071068f);
}

class SpotShadowGLES20Test : public GLES20DrawTest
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
    }
    void TearDown() override
    {
        if (GetRenderBufferManager() != nullptr)
            GetRenderBufferManager()->Cleanup();
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectWithChecks(gameObject);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObjectWithLabel(*it);
        GLES20DrawTest::TearDown();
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
    GameObject& Track(GameObject& gameObject)
    {
        m_GameObjects.push_back(&gameObject);
        return gameObject;
    }
    // A quality settings of the test's own as the current one, every level edited by `edit`; the
    // one it replaces.
    template <typename Edit>
    GameManager* UseQuality(Edit edit)
    {
        QualitySettings* quality = static_cast<QualitySettings*>(CreateObjectOfClass(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(quality);
        GameManager* previousQuality = FindGameManager(kQualitySettingsSlot);
        SetGameManager(kQualitySettingsSlot, quality);
        QualitySettings::QualitySettingList levels = quality->GetQualitySettings();
        for (QualitySetting& level : levels)
            edit(level);
        quality->SetQualitySettings(levels);
        return previousQuality;
    }
    // A camera 10 units above the origin looking straight down.
    Camera& CameraAbove()
    {
        GameObject& cameraObject = Track(CreateGameObject("Camera", "Transform", "Camera", nullptr));
        cameraObject.QueryComponent<Transform>()->SetPosition(Vector3f(0, 10, 0));
        cameraObject.QueryComponent<Transform>()->SetRotation(LookingDown());
        return *cameraObject.QueryComponent<Camera>();
    }
    // The same through the forward loop, clearing to blue.
    Camera& ForwardCameraAbove()
    {
        Camera& camera = CameraAbove();
        camera.SetRenderingPath(Camera::kRenderPathForward);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        return camera;
    }
    // Where a world point lands on the camera's screen.
    std::array<int, 2> PixelOf(Camera& camera, const Vector3f& world)
    {
        Vector3f screen;
        EXPECT_TRUE(CameraProject(world, camera.GetWorldToClipMatrix(), camera.GetCameraToWorldMatrix(), RectInt { 0, 0, kSize, kSize }, screen));
        return std::array<int, 2> { static_cast<int>(screen.x), static_cast<int>(screen.y) };
    }
    // Renders the camera's frame without shadows and then with hard ones: the lit ground and the
    // caster's top are white either way, the ground in the shadow only without shadows, and
    // every pooled texture is back after the frame; around the ground, the blue background.
    void ExpectShadowOnlyWithShadows(Light& light, Camera& camera, const std::array<int, 2>& inShadow, const std::array<int, 2>& litGround,
                                     const std::array<int, 2>& onCaster)
    {
        for (int shadows : { kShadowNone, kShadowHard })
        {
            SCOPED_TRACE(shadows);
            light.SetShadows(shadows);
            ClearTo(0, 0, 0, 1);
            Renderer::UpdateAllQueued();
            camera.Cull();
            camera.Render(0);
            const std::array<uint8_t, 4> shadowPixel = ReadPixel(inShadow[0], inShadow[1]);
            const std::array<uint8_t, 4> litPixel = ReadPixel(litGround[0], litGround[1]);
            const std::array<uint8_t, 4> casterPixel = ReadPixel(onCaster[0], onCaster[1]);
            EXPECT_EQ(litPixel[0], 255);
            EXPECT_EQ(litPixel[2], 255);
            EXPECT_EQ(casterPixel[1], 255);
            EXPECT_EQ(shadowPixel[0], shadows == kShadowNone ? 255 : 0) << inShadow[0] << "," << inShadow[1];
            EXPECT_EQ(shadowPixel[1], shadows == kShadowNone ? 255 : 0);
            EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
        }
        const std::array<uint8_t, 4> background = ReadPixel(0, 0);
        EXPECT_EQ(background[2], 255);
        EXPECT_EQ(background[0], 0);
    }

    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

// A horizontal quad of the half size about the origin, facing up.
Mesh& HorizontalQuad(MeshRendererScene& scene, float half)
{
    Mesh& mesh = scene.NewMesh();
    const Vector3f positions[4] = { { -half, 0, -half }, { -half, 0, half }, { half, 0, half }, { half, 0, -half } };
    const Vector3f normals[4] = { { 0, 1, 0 }, { 0, 1, 0 }, { 0, 1, 0 }, { 0, 1, 0 } };
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    const uint32_t indices[6] = { 0, 1, 2, 0, 2, 3 };
    mesh.SetIndicesComplex(indices, 6, 0, kMeshTopologyTriangles, 0);
    mesh.RecalculateBounds();
    return mesh;
}

// A ground quad of half size 4 that casts no shadow and a caster quad of half size 0.5 two units
// above it, both of the material.
void GroundAndCaster(MeshRendererScene& scene, Mirel::Material* material)
{
    MeshRenderer& ground = scene.NewRenderer(&HorizontalQuad(scene, 4.0f));
    ground.SetMaterialCount(1);
    ground.SetMaterial(0, Renderer::MaterialReference(material));
    ground.SetCastShadows(false);
    MeshRenderer& caster = scene.NewRenderer(&HorizontalQuad(scene, 0.5f));
    caster.SetMaterialCount(1);
    caster.SetMaterial(0, Renderer::MaterialReference(material));
    caster.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 2, 0));
}

TEST_F(SpotShadowGLES20Test, CasterDepthInTheMapReadBack)
{
    ASSERT_TRUE(AreShadowsSupported()) << "the OpenGL ES 2.0 device on Mesa takes depth render textures";
    MeshRendererScene scene;
    scene.Begin();
    // A horizontal unit quad at y = 2, under the light.
    MeshRenderer& renderer = scene.NewRenderer(&HorizontalQuad(scene, 0.5f));
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, Renderer::MaterialReference(MakeMaterial(kCaster)));
    renderer.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 2, 0));

    Camera& camera = CameraAbove();

    GameObject& lightObject = Track(CreateGameObject("Spot", "Transform", "Light", nullptr));
    lightObject.QueryComponent<Transform>()->SetPosition(Vector3f(0, 5, 0));
    lightObject.QueryComponent<Transform>()->SetRotation(LookingDown());
    Light& light = *lightObject.QueryComponent<Light>();
    light.SetType(kLightSpot);
    light.SetRange(10.0f);
    light.SetSpotAngle(60.0f);
    light.SetShadows(kShadowHard);
    light.SetShadowResolutionSetting(3);
    light.SetScreenRect(Rectf(0, 0, 1, 1));

    Renderer::UpdateAllQueued();
    ShadowCullData cullData;
    SetupShadowCullData(camera, camera.GetPosition(), cullData);
    const MinMaxAABB receivers(Vector3f(-3, -0.1f, -3), Vector3f(3, 0.1f, 3));
    Matrix4x4f matrices[kMaxShadowCascades];
    RenderTexture* map = RenderShadowMap(cullData, receivers, false, light, matrices);
    ASSERT_NE(map, nullptr);
    // 2 × the 64-pixel view.
    EXPECT_EQ(map->GetWidth(), 128);
    EXPECT_EQ(map->GetHeight(), 128);
    EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 1u);
    // The matrix is a perspective one: divided by w.
    const Matrix4x4f& m = matrices[0];
    const Vector3f p(0, 2, 0);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    ASSERT_GT(w, 0.0f);
    const Vector3f centre = m.MultiplyPoint3(p) / w;
    EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
    EXPECT_GT(centre.z, 0.0f);
    EXPECT_LT(centre.z, 1.0f);

    // The map over the whole screen.
    RenderTexture::SetActive(nullptr, 0, 0);
    m_Device->SetViewport(0, 0, kSize, kSize);
    ClearTo(0, 0, 1, 1);
    Mirel::Material* show = MakeMaterial(kShowMap);
    show->SetTexture(Quelvar::PropertyName::Init("_MainTex"), map);
    DeviceMatrices saved;
    SaveDeviceMatrices(saved);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f);
    ASSERT_NE(show->SetPass(0), nullptr);
    m_Device->ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (const auto& corner : corners)
    {
        m_Device->ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        m_Device->ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    m_Device->ImmediateEnd();
    RestoreDeviceMatrices(saved);

    const std::array<uint8_t, 4> middle = ReadPixel(kSize / 2, kSize / 2);
    const std::array<uint8_t, 4> corner = ReadPixel(2, 2);
    // The caster is nearer than the cleared depth of 1; around it nothing was drawn.
    EXPECT_LT(middle[0], 250) << int(middle[0]) << " " << int(middle[1]) << " " << int(middle[2]);
    EXPECT_EQ(corner[0], 255);
    // The blue clear is covered by the map everywhere.
    EXPECT_NE(middle[2], 255);

    GetRenderBufferManager()->ReleaseTempBuffer(map);
    scene.End();
}

TEST_F(SpotShadowGLES20Test, LitShadowedSceneThroughTheForwardLoop)
{
    ASSERT_TRUE(AreShadowsSupported());
    GameManager* previousQuality = UseQuality([](QualitySetting& level) {
        level.shadows = 1;
        level.shadowDistance = 50.0f;
        level.pixelLightCount = 2;
    });
    RenderSettings* settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID(RenderSettings), 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    settings->SetAmbientLight(ColorRGBAf(0, 0, 0, 1));
    m_Objects.push_back(settings);
    GameManager* previousSettings = FindGameManager(kRenderSettingsSlot);
    SetGameManager(kRenderSettingsSlot, settings);

    MeshRendererScene scene;
    scene.Begin();
    Mirel::Material* material = MakeMaterial(kLitGround);
    ASSERT_TRUE(material->GetShader()->IsSupported());
    GroundAndCaster(scene, material);

    Camera& camera = ForwardCameraAbove();

    // Beside the caster, shining straight down: the shadow falls beside the caster too.
    GameObject& lightObject = Track(CreateGameObject("Spot", "Transform", "Light", nullptr));
    lightObject.QueryComponent<Transform>()->SetPosition(Vector3f(2, 5, 0));
    lightObject.QueryComponent<Transform>()->SetRotation(LookingDown());
    Light& light = *lightObject.QueryComponent<Light>();
    light.SetType(kLightSpot);
    light.SetRange(12.0f);
    light.SetSpotAngle(100.0f);
    light.SetRenderMode(kLightRenderModeImportant);

    // The caster's shadow from the light at (2, 5): its centre lands at x = 2 - 2 * 5 / 3.
    const std::array<int, 2> inShadow = PixelOf(camera, Vector3f(2.0f - 10.0f / 3.0f, 0, 0));
    const std::array<int, 2> litGround = PixelOf(camera, Vector3f(2.0f + 10.0f / 3.0f - 4.0f, 0, 1.6f));
    const std::array<int, 2> onCaster = PixelOf(camera, Vector3f(0, 2, 0));

    ExpectShadowOnlyWithShadows(light, camera, inShadow, litGround, onCaster);

    scene.End();
    SetGameManager(kRenderSettingsSlot, previousSettings);
    SetGameManager(kQualitySettingsSlot, previousQuality);
}
// The device is told it collects shadows into a screen texture: the main directional light's
// map is read by the receivers' collector pass into a screen-size texture, which the base pass
// then shows; both textures are back in the pool after the frame.
TEST_F(SpotShadowGLES20Test, DirectionalShadowCollectedIntoAScreenTexture)
{
    ASSERT_TRUE(AreShadowsSupported());
    struct CapsGuard
    {
        bool saved = gGraphicsCaps.hasScreenSpaceShadows;
        ~CapsGuard() { gGraphicsCaps.hasScreenSpaceShadows = saved; }
    } capsGuard;
    gGraphicsCaps.hasScreenSpaceShadows = true;
    GameManager* previousQuality = UseQuality([](QualitySetting& level) {
        level.shadows = 1;
        level.shadowDistance = 20.0f;
        level.shadowCascades = 1;
        level.pixelLightCount = 1;
    });

    MeshRendererScene scene;
    scene.Begin();
    Mirel::Material* material = MakeMaterial(kCollectedGround);
    ASSERT_TRUE(material->GetShader()->IsSupported());
    ASSERT_NE(material->GetShader()->GetShadowCollectorPass(), nullptr);
    GroundAndCaster(scene, material);

    Camera& camera = ForwardCameraAbove();

    // 135 degrees about x: the light shines down and along -z at 45 degrees, so the caster's
    // shadow falls 2 units towards -z of it.
    GameObject& lightObject = Track(CreateGameObject("Sun", "Transform", "Light", nullptr));
    lightObject.QueryComponent<Transform>()->SetRotation(Quaternionf(0.9238795f, 0.0f, 0.0f, 0.3826834f));
    Light& light = *lightObject.QueryComponent<Light>();
    light.SetType(kLightDirectional);
    light.SetRenderMode(kLightRenderModeImportant);

    const std::array<int, 2> inShadow = PixelOf(camera, Vector3f(0, 0, -2));
    const std::array<int, 2> litGround = PixelOf(camera, Vector3f(0, 0, 2));
    const std::array<int, 2> onCaster = PixelOf(camera, Vector3f(0, 2, 0));

    // Back in the pool after each frame: the depth map and the screen texture both.
    ExpectShadowOnlyWithShadows(light, camera, inShadow, litGround, onCaster);

    scene.End();
    SetGameManager(kQualitySettingsSlot, previousQuality);
}
} // namespace
