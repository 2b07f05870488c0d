#pragma once
// A camera (480×320 window, at the origin unless moved, turned to look down world -z) and lights on game
// objects, with one quality level of a test's shadow distance and projection, for the light
// culling and shadow culling tests.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// A light of the type on a new active game object (listed in made) at the pose.
inline Light& MakeLightObject(std::vector<GameObject*>& made, int type, const Vector3f& position, const Quaternionf& rotation)
{
    GameObject& gameObject = CreateGameObject("Light", "Transform", "Light", nullptr);
    made.push_back(&gameObject);
    Transform* transform = gameObject.QueryComponent<Transform>();
    transform->SetPosition(position);
    transform->SetRotation(rotation);
    Light& light = *gameObject.QueryComponent<Light>();
    light.SetType(type);
    return light;
}

class LightCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeEngineClassesOnce();
        InheritMessageHandlersOnce();
        SetGfxDevice(&m_Device);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        m_Quality = static_cast<QualitySettings*>(CreateObjectOfClass(ClassID(QualitySettings), 0, kMemBaseObject, kCreateObjectDefault));
        m_PreviousQuality = FindGameManager(kQualitySettingsSlot);
        SetGameManager(kQualitySettingsSlot, m_Quality);
        SetQuality(15.0f, 1);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Made)
            DestroyObjectWithChecks(gameObject);
        SetGameManager(kQualitySettingsSlot, m_PreviousQuality);
        DeleteObjectImmediate(m_Quality);
        SetGfxDevice(nullptr);
    }
    void SetQuality(float shadowDistance, int shadowProjection)
    {
        // Every level alike, whichever is current.
        QualitySettings::QualitySettingList levels = m_Quality->GetQualitySettings();
        for (QualitySetting& level : levels)
        {
            level.shadowDistance = shadowDistance;
            level.shadowProjection = shadowProjection;
        }
        m_Quality->SetQualitySettings(levels);
    }
    Camera& NewCamera(const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject& gameObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Made.push_back(&gameObject);
        Transform* transform = gameObject.QueryComponent<Transform>();
        transform->SetPosition(position);
        // A camera looks along its transform's z axis: half a turn about y faces it down -z.
        transform->SetRotation(FacingAway());
        return *gameObject.QueryComponent<Camera>();
    }
    Light& NewLight(int type, const Vector3f& position, float range, const Quaternionf& rotation = Quaternionf::identity)
    {
        Light& light = MakeLightObject(m_Made, type, position, rotation);
        light.SetRange(range);
        return light;
    }
    // Half a turn about y: the light's z axis points down world -z, as the camera looks.
    static Quaternionf FacingAway() { return Quaternionf(0.0f, 1.0f, 0.0f, 0.0f); }

    GfxDeviceNull m_Device;
    QualitySettings* m_Quality = nullptr;
    GameManager* m_PreviousQuality = nullptr;
    std::vector<GameObject*> m_Made;
};
