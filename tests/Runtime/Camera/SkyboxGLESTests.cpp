// The camera's skybox on the OpenGL ES 1.1 device (Mesa pbuffer), pixels read back: a six-pass
// material shows the face the camera looks at in that face's pass colour, a one-pass material
// covers the whole view, and a camera that clears with a solid colour keeps its background.
#include "Runtime/Camera/Skybox.h"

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
} // namespace
