/*
 * Turns plain descriptions into level objects by passing their fields to the setters of a light,
 * its transform or the render settings. The defaults in a description therefore count as values,
 * not as "leave alone".
 */
#include "tools/databuilder/LightingDataBuilder.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "tools/databuilder/LevelDataBuilder.h"

namespace DataBuilder
{
    Light* AddLight(ObjectStore& store, const std::string& name, const LightDescription& description)
    {
        GameObject& gameObject = store.MakeGameObject(name);
        Transform* transform = gameObject.QueryComponent<Transform>();
        transform->SetPosition(description.position);
        transform->SetRotation(description.rotation);
        Light* light = static_cast<Light*>(store.AddComponent(gameObject, ClassID(Light)));
        // The game object made above stays in the store on this path, so a null result is best
        // taken as the end of the build.
        if (light == nullptr)
            return nullptr;
        light->SetType(description.type);
        light->SetColor(description.color);
        light->SetIntensity(description.intensity);
        light->SetRange(description.range);
        light->SetSpotAngle(description.spotAngle);
        light->SetShadows(description.shadows);
        light->SetDrawHalo(description.drawHalo);
        light->SetCullingMask(description.cullingMask);
        return light;
    }

    // Overwrites the fog, ambient, halo and flare values together: a description with only the
    // ambient changed still sets fog off and density 0.01. The skybox material is not touched.
    void ConfigureRenderSettings(RenderSettings& settings, const FogAndAmbient& description)
    {
        settings.SetUseFog(description.fog);
        settings.SetFogMode(description.fogMode);
        settings.SetFogColor(description.fogColor);
        settings.SetFogDensity(description.fogDensity);
        settings.SetLinearFogStart(description.linearFogStart);
        settings.SetLinearFogEnd(description.linearFogEnd);
        settings.SetAmbientLight(description.ambient);
        settings.SetHaloStrength(description.haloStrength);
        settings.SetFlareStrength(description.flareStrength);
    }
}
