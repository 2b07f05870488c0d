// The camera's skybox on the OpenGL ES 1.1 device (Mesa pbuffer), pixels read back: a six-pass
// material shows the face the camera looks at in that face's pass colour, a one-pass material
// covers the whole view, and a camera that clears with a solid colour keeps its background. Also
// a whole camera render through the vertex-lit loop: a mesh lit by a directional light in front
// of the skybox.
#include "Runtime/Camera/Skybox.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Filters/Mesh/MeshRendererTestSupport.h"
#include "tests/Runtime/GfxDevice/GLES11TestFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Pass i colours: face 0 (+z) red, face 1 (-z) green, the rest blue.
const char kSixFaces[] = "Shader \"Test/SkyFaces\" { SubShader {"
                         " Pass { Cull Off ZWrite Off Color (1,0,0,1) }"
                         " Pass { Cull Off ZWrite Off Color (0,1,0,1) }"
                         " Pass { Cull Off ZWrite Off Color (0,0,1,1) }"
                         " Pass { Cull Off ZWrite Off Color (0,0,1,1) }"
                         " Pass { Cull Off ZWrite Off Color (0,0,1,1) }"
                         " Pass { Cull Off ZWrite Off Color (0,0,1,1) } } }";
const char kLitRed[] = "Shader \"Test/LitRed\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" }"
                       " Material { Diffuse (1,0,0,1) } Lighting On } } }";
const char kWholeCube[] = "Shader \"Test/SkyCube\" { SubShader { Pass { Cull Off ZWrite Off Color (1,1,0,1) } } }";

class SkyboxGLES11Test : public GLES11DeviceTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        GLES11DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        m_Settings = static_cast<RenderSettings*>(CreateObjectOfClass(ClassID(RenderSettings), 0, kMemBaseObject, kCreateObjectDefault));
        m_Settings->Reset();
        m_PreviousSettings = FindGameManager(kRenderSettingsSlot);
        SetGameManager(kRenderSettingsSlot, m_Settings);
        m_CameraObject = &CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Camera = m_CameraObject->QueryComponent<Camera>();
    }
    void TearDown() override
    {
        if (m_CameraObject != nullptr)
            DestroyObjectWithChecks(m_CameraObject);
        if (m_Settings != nullptr)
        {
            SetGameManager(kRenderSettingsSlot, m_PreviousSettings);
            DeleteObjectImmediate(m_Settings);
        }
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObjectWithLabel(*it);
        GLES11DeviceTest::TearDown();
    }
    Mirel::Material* MakeSkyMaterial(const char* text)
    {
        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(shader);
        shader->SetText(text);
        Mirel::Material* material = Mirel::Material::CreateMaterial(*shader, 0);
        m_Objects.push_back(material);
        return material;
    }
    // Clears to black, sets the camera's view and draws its skybox.
    void RenderSky()
    {
        ClearTo(0, 0, 0, 1);
        m_Device->SetViewMatrix(m_Camera->GetWorldToCameraMatrix());
        m_Camera->RenderSkybox();
    }
    void ExpectPixel(int x, int y, uint8_t r, uint8_t g, uint8_t b)
    {
        const std::array<uint8_t, 4> pixel = ReadPixel(x, y);
        EXPECT_EQ(pixel[0], r) << x << "," << y;
        EXPECT_EQ(pixel[1], g) << x << "," << y;
        EXPECT_EQ(pixel[2], b) << x << "," << y;
    }

    RenderSettings* m_Settings = nullptr;
    GameManager* m_PreviousSettings = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<Object*> m_Objects;
};

TEST_F(SkyboxGLES11Test, SixPassFacesAndWholeCube)
{
    m_Settings->SetSkyboxMaterial(MakeSkyMaterial(kSixFaces));
    // Looking along +z, then turned half about y to look along -z.
    const struct
    {
        Quaternionf rotation;
        uint8_t r, g;
    } views[] = { { Quaternionf::identity, 255, 0 }, { Quaternionf(0.0f, 1.0f, 0.0f, 0.0f), 0, 255 } };
    for (const auto& view : views)
    {
        m_CameraObject->QueryComponent<Transform>()->SetRotation(view.rotation);
        RenderSky();
        ExpectPixel(kSize / 2, kSize / 2, view.r, view.g, 0);
    }

    m_Settings->SetSkyboxMaterial(MakeSkyMaterial(kWholeCube));
    RenderSky();
    for (int y : { 1, kSize / 2, kSize - 2 })
        for (int x : { 1, kSize / 2, kSize - 2 })
            ExpectPixel(x, y, 255, 255, 0);

    m_Camera->SetClearFlags(Camera::kSolidColor);
    RenderSky();
    ExpectPixel(kSize / 2, kSize / 2, 0, 0, 0);
}

TEST_F(SkyboxGLES11Test, LitMeshThroughTheVertexLitLoopInFrontOfTheSky)
{
    m_Settings->SetSkyboxMaterial(MakeSkyMaterial(kWholeCube));
    m_Settings->SetAmbientLight(ColorRGBAf(0, 0, 0, 1));
    MeshRendererScene scene;
    scene.Begin();
    // A quad across the middle of the view at z = 5, facing the camera.
    Mesh& mesh = scene.NewMesh();
    const Vector3f positions[4] = { { -1, -1, 5 }, { -1, 1, 5 }, { 1, 1, 5 }, { 1, -1, 5 } };
    const Vector3f normals[4] = { { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 }, { 0, 0, -1 } };
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    const uint32_t indices[6] = { 0, 1, 2, 0, 2, 3 };
    ASSERT_TRUE(mesh.SetIndicesComplex(indices, 6, 0, kMeshTopologyTriangles, 0));
    mesh.RecalculateBounds();
    MeshRenderer& renderer = scene.NewRenderer(&mesh);
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(0, Renderer::MaterialReference(MakeSkyMaterial(kLitRed)));

    // A white directional light shining along +z, onto the quad's front.
    GameObject& lightObject = CreateGameObject("Sun", "Transform", "Light", nullptr);
    Light& light = *lightObject.QueryComponent<Light>();
    light.SetType(kLightDirectional);
    light.SetColor(ColorRGBAf(1, 1, 1, 1));
    light.SetIntensity(0.5f);

    for (bool lit : { true, false })
    {
        SCOPED_TRACE(lit);
        light.SetEnabled(lit);
        ClearTo(0, 0, 0, 1);
        Renderer::UpdateAllQueued();
        m_Camera->Cull();
        m_Camera->Render(0);
        const std::array<uint8_t, 4> centre = ReadPixel(kSize / 2, kSize / 2);
        // Head-on, the diffuse red times the light's colour and intensity; black without it
        // (the ambient is black).
        EXPECT_NEAR(centre[0], lit ? 128 : 0, 3);
        EXPECT_LT(centre[1], 30);
        EXPECT_LT(centre[2], 30);
        // Around the quad: the sky.
        ExpectPixel(1, 1, 255, 255, 0);
        ExpectPixel(kSize - 2, kSize - 2, 255, 255, 0);
    }
    DestroyObjectWithChecks(&lightObject);
    scene.End();
}
} // namespace
