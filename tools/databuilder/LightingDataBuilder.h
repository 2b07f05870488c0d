#pragma once
// Lights and render settings for levels: a game object with a transform and a light as
// described, and the level's render settings with a fog and ambient of a fixture's choice. The
// objects are made in the store and written by the file set like every other object (their own
// write transfers), so a level loaded from the files has them.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <string>

class GameObject;
class Light;
class RenderSettings;

namespace DataBuilder
{
    class ObjectStore;

    struct LightDescription
    {
        int type = 2; // point
        ColorRGBAf color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        float intensity = 1.0f;
        float range = 10.0f;
        float spotAngle = 30.0f;
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        Quaternionf rotation = Quaternionf::identity;
        int shadows = 0;
        bool drawHalo = false;
        uint32_t cullingMask = 0xFFFFFFFFu;
    };
    // An active game object of that name with a transform at the description's pose and the
    // light; null (logged) when the light class makes no object.
    Light* AddLight(ObjectStore& store, const std::string& name, const LightDescription& description);

    struct FogAndAmbient
    {
        bool fog = false;
        int fogMode = 3;
        ColorRGBAf fogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
        float fogDensity = 0.01f;
        float linearFogStart = 0.0f;
        float linearFogEnd = 300.0f;
        ColorRGBAf ambient = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
        float haloStrength = 0.5f;
        float flareStrength = 1.0f;
    };
    // The settings' stored fields from the description.
    void ConfigureRenderSettings(RenderSettings& settings, const FogAndAmbient& description);
}
