#include "tests/Integration/PlayerParticleTool.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace
{
    std::string s_WatchedParticles;

    // The particles' colour as the vertices give it, drawn over the frame.
    const char* const kParticleShader =
        "Shader \"Hidden/Test-ParticleColour\" {\n"
        "\tSubShader {\n"
        "\t\tTags { \"ForceSupported\" = \"True\" \"Queue\" = \"Transparent\" }\n"
        "\t\tZWrite Off\n"
        "\t\tCull Off\n"
        "\t\tBindChannels {\n"
        "\t\t\tBind \"vertex\", vertex\n"
        "\t\t\tBind \"color\", color\n"
        "\t\t}\n"
        "\t\tPass {\n"
        "\t\t\tSetTexture [_Dummy] { combine primary }\n"
        "\t\t}\n"
        "\t}\n"
        "}\n";

    GameObject* FindParticleObject(const std::string& name)
    {
        dynamic_array<Object*> all(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(GameObject), &all, true);
        for (Object* object : all)
            if (name == object->GetName())
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    Camera* FirstOnscreenCamera()
    {
        for (int32_t id : GetRenderManager().GetOnscreenCameras())
            if (Camera* camera = GetRenderManager().FindCamera(id))
                return camera;
        return nullptr;
    }

    std::string MakeSystem(const std::string& argument)
    {
        std::istringstream fields(argument);
        std::string name;
        float vx = 0, vy = 0, distance = 0, rate = 0, lifetime = 0;
        if (!(fields >> name >> vx >> vy >> distance >> rate >> lifetime))
            return "particle-system needs <object> <vx> <vy> <distance> <rate> <lifetime>";
        Camera* camera = FirstOnscreenCamera();
        if (camera == nullptr)
            return "particle-system " + name + " failed no camera";
        const Rectf viewport = camera->GetScreenViewportRect();
        const Vector3f at = camera->ScreenToWorldPoint(Vector3f(viewport.x + vx * viewport.width, viewport.y + vy * viewport.height, distance));
        GameObject& object = CreateGameObject(name, "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
        Transform& transform = *object.QueryComponent<Transform>();
        transform.SetPosition(at);
        // The cone's axis (+z) along the camera's up: the particles rise on the screen.
        Transform& cameraTransform = *camera->GetGameObject().QueryComponent<Transform>();
        Quaternionf rotation;
        const Matrix4x4f cameraMatrix = cameraTransform.GetLocalToWorldMatrixNoScale();
        const Vector3f up = cameraMatrix.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
        const Vector3f back = cameraMatrix.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
        if (LookRotationToQuaternion(up, back, rotation))
            transform.SetRotation(rotation);

        ParticleSystem& system = *object.QueryComponent<ParticleSystem>();
        system.shape.enabled = 1;
        system.shape.type = kParticleShapeCone;
        system.shape.radius = 0.5f;
        system.emission.rate.scale = rate;
        system.startValues.lifetime.scale = lifetime;
        system.startValues.speed.scale = 1.0f;
        system.startValues.size.scale = 0.4f;
        system.maxParticles = 10000;
        system.colorOverLifetime->enabled = 1;
        system.colorOverLifetime->gradient.maxColor = ColorRGBA32(255, 160, 40, 255);
        system.sizeOverLifetime->enabled = 1;
        system.sizeOverLifetime->curve.scale = 0.75f;

        Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID(Shader), 0, kMemBaseObject, kCreateObjectDefault));
        if (shader == nullptr || !shader->SetText(kParticleShader))
            return "particle-system " + name + " failed shader";
        Mirel::Material* material = Mirel::Material::CreateMaterial(*shader, 0);
        if (material == nullptr)
            return "particle-system " + name + " failed material";
        ParticleSystemRenderer& renderer = *object.QueryComponent<ParticleSystemRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(0, Renderer::MaterialReference(material));
        system.Play();
        return "particle-system " + name + " ok";
    }

    std::string Watch()
    {
        GameObject* object = FindParticleObject(s_WatchedParticles);
        ParticleSystem* system = object != nullptr ? object->QueryComponent<ParticleSystem>() : nullptr;
        ParticleSystemRenderer* renderer = object != nullptr ? object->QueryComponent<ParticleSystemRenderer>() : nullptr;
        Camera* camera = FirstOnscreenCamera();
        if (system == nullptr || renderer == nullptr || camera == nullptr)
            return "particles " + s_WatchedParticles + " missing";
        const AABB box = renderer->GetWorldBounds();
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3f e = box.GetExtent();
            const Vector3f p = box.GetCenter() + Vector3f(corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y, corner & 4 ? e.z : -e.z);
            const Vector3f s = camera->WorldToScreenPoint(p);
            x0 = std::min(x0, s.x);
            y0 = std::min(y0, s.y);
            x1 = std::max(x1, s.x);
            y1 = std::max(y1, s.y);
        }
        char text[256];
        std::snprintf(text, sizeof(text), "particles %s %zu screen %.1f %.1f %.1f %.1f", s_WatchedParticles.c_str(), system->particles.Count(), x0, y0, x1, y1);
        return text;
    }
}

bool RunParticleCommand(const std::string& name, const std::string& argument, std::string& reply)
{
    if (name == "particle-system")
        reply = MakeSystem(argument);
    else if (name == "particle-watch")
        s_WatchedParticles = argument;
    else
        return false;
    return true;
}

std::vector<std::string> ParticleFrameLines()
{
    if (s_WatchedParticles.empty())
        return {};
    return {Watch()};
}
