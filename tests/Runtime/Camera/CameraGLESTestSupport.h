#pragma once
// Camera renders read back from an OpenGL ES device (Mesa pbuffer), the device's test fixture
// given: the render settings of a test in the manager table, a camera on its own game object
// drawing into the whole pbuffer, and shaders and materials made from text, all destroyed at the
// end.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <vector>

template<class DeviceTest>
class CameraGLESTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        DeviceTest::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        GetRenderManager().SetWindowRect(Rectf(0, 0, DeviceTest::kSize, DeviceTest::kSize));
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
        DeviceTest::TearDown();
    }
    // A material over a shader compiled from the text.
    Mirel::Material* MakeMaterial(const char* text)
    {
        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        m_Objects.push_back(shader);
        shader->SetText(text);
        Mirel::Material* material = Mirel::Material::CreateMaterial(*shader, 0);
        m_Objects.push_back(material);
        return material;
    }

    RenderSettings* m_Settings = nullptr;
    GameManager* m_PreviousSettings = nullptr;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    std::vector<Object*> m_Objects;
};
