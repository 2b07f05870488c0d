// A level with lights and render settings, written by the data builder into the player's Data
// folder and loaded as the player loads levels: its render settings become the manager of slot
// 19 and push their fog into the shader state, its enabled lights join the light manager (a
// disabled one does not) with their cached fields from the loaded transforms, and a camera of
// the level culls them. Loading another level takes them out again.
#include "tests/Runtime/Misc/LevelTestSupport.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/Properties/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "External/quelvar/Library/ShaderState.h"
#include "tools/databuilder/LightingDataBuilder.h"

using namespace DataBuilder;
using namespace LevelTests;

namespace
{
class LightLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayerEngine& engine = StartPlayerEngine();
        ASSERT_TRUE(engine.started) << engine.console;
    }
    std::string DataPath(const std::string& file) { return JoinPath(StartPlayerEngine().data, file); }

    // A level with its managers (the render settings as given), the lights and a camera.
    std::string WriteLevel(const FogAndAmbient& fog, const std::vector<std::pair<std::string, LightDescription>>& lights,
                           const std::string& disabledLight)
    {
        const std::string level = UniqueName("lit-level");
        ObjectStore store;
        FileSet set;
        for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
        {
            Object* manager = store.Make(GetGameManagerTable().classIDs[slot]);
            if (RenderSettings* settings = dynamic_cast<RenderSettings*>(manager))
                ConfigureRenderSettings(*settings, fog);
            set.Add(level, manager);
        }
        for (const auto& [name, description] : lights)
        {
            Light* light = AddLight(store, name, description);
            EXPECT_NE(light, nullptr);
            if (light == nullptr)
                continue;
            if (name == disabledLight)
                light->SetEnabled(false);
            set.AddHierarchy(level, light->GetGameObject());
        }
        GameObject& cameraObject = store.MakeGameObject(UniqueName("Lit Camera"));
        store.AddComponent(cameraObject, ClassID(Camera));
        set.AddHierarchy(level, cameraObject);
        for (const std::string& file : set.GetFiles())
            EXPECT_TRUE(set.Write(file, DataPath(file)));
        return level;
    }

    static Light* LightOf(const std::string& name)
    {
        GameObject* gameObject = FindGameObject(name);
        return gameObject != nullptr ? gameObject->QueryComponent<Light>() : nullptr;
    }
    static bool InManager(const Light& light)
    {
        for (LightListNode& node : GetLightManager()->GetLights())
            if (node.light == &light)
                return true;
        return false;
    }
};
} // namespace

TEST_F(LightLevelTest, ALoadedLevelsLightsAndRenderSettingsAreLive)
{
    FogAndAmbient fog;
    fog.fog = true;
    fog.fogMode = 1;
    fog.linearFogStart = 2.0f;
    fog.linearFogEnd = 40.0f;
    fog.fogDensity = 0.2f;
    fog.ambient = ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f);
    fog.haloStrength = 0.8f;

    const std::string lamp = UniqueName("Lamp");
    const std::string sun = UniqueName("Sun");
    const std::string off = UniqueName("Switched Off");
    LightDescription point;
    point.position = Vector3f(0, 1, 6); // ahead of the level's unturned camera
    point.range = 4.0f;
    point.color = ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f);
    point.intensity = 2.0f;
    point.drawHalo = true;
    LightDescription directional;
    directional.type = kLightDirectional;
    LightDescription disabled;
    const std::string level = WriteLevel(fog, {{lamp, point}, {sun, directional}, {off, disabled}}, off);

    LoadLevelAndWait(level, level + ".assets", 3, kLevelLoadSingle);

    RenderSettings* settings = GetRenderSettingsPtr();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->GetUseFog());
    EXPECT_EQ(settings->GetFogMode(), 1);
    EXPECT_EQ(settings->GetAmbientLight(), ColorRGBAf(0.3f, 0.2f, 0.1f, 1.0f));
    EXPECT_FLOAT_EQ(settings->GetHaloStrength(), 0.8f);
    EXPECT_EQ(Quelvar::GetGlobalFogMode(), 1);
    if (IsGfxDevicePresent())
    {
        int start = -1;
        Quelvar::PropertyName::Init("mirel_FogStart");
        ASSERT_TRUE(FindBuiltinVectorParam("mirel_FogStart", start));
        EXPECT_FLOAT_EQ(GetGfxDevice().GetBuiltinParamValues().GetVectorParam(start)[0], 2.0f);
    }

    Light* lampLight = LightOf(lamp);
    Light* sunLight = LightOf(sun);
    Light* offLight = LightOf(off);
    ASSERT_NE(lampLight, nullptr);
    ASSERT_NE(sunLight, nullptr);
    ASSERT_NE(offLight, nullptr);
    EXPECT_TRUE(InManager(*lampLight));
    EXPECT_TRUE(InManager(*sunLight));
    EXPECT_FALSE(InManager(*offLight));
    EXPECT_EQ(lampLight->GetWorldPosition(), Vector3f(0, 1, 6));
    EXPECT_EQ(lampLight->GetFinalColor(), ColorRGBAf(2.0f, 1.0f, 0.5f, 2.0f));
    EXPECT_NE(lampLight->GetHaloHandle(), 0);

    // The level's camera sees the lamp in front of it, on screen, and the sun.
    dynamic_array<Object*> cameras(kMemDynamicArray);
    Object::FindAllDerivedObjects(ClassID(Camera), &cameras, false);
    Camera* camera = nullptr;
    for (Object* object : cameras)
        if (std::string(static_cast<Camera*>(object)->GetGameObject().GetName()).rfind("Lit Camera", 0) == 0)
            camera = static_cast<Camera*>(object);
    ASSERT_NE(camera, nullptr);
    ShadowCullData data;
    SetupShadowCullData(*camera, camera->GetPosition(), data);
    StartCullingLights(GetLightManager(), data, false);
    const VisibleLights& visible = GetLightManager()->GetVisibleLights();
    int seen = 0;
    for (const VisibleLight& light : visible)
    {
        if (light.light == lampLight)
        {
            ++seen;
            EXPECT_EQ(light.onScreen, 1);
            EXPECT_NEAR(light.viewDepth, 6.0f, 1e-4f);
        }
        seen += light.light == sunLight;
        EXPECT_NE(light.light, offLight);
    }
    EXPECT_EQ(seen, 2);
    EndCullingLights(GetLightManager());

    // The next level replaces the scene: its lights leave the manager.
    const std::string next = WriteLevel(FogAndAmbient(), {}, "");
    LoadLevelAndWait(next, next + ".assets", 4, kLevelLoadSingle);
    EXPECT_EQ(FindGameObject(lamp), nullptr);
    EXPECT_EQ(GetLightManager()->GetLightCount(), 0);
    EXPECT_EQ(Quelvar::GetGlobalFogMode(), 0);
}
