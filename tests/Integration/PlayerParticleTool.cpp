/*
 * Runs named text commands that build particle systems in code, and produces the lines that report
 * on them each frame. RunParticleCommand either creates objects or records what to watch, and two
 * file-level variables carry that choice to ParticleFrameLines, which measures on each call. No
 * object pointers are kept between calls: the watchers look their objects up again by name, so a
 * watched object may appear later or go away. Creating a system needs an on-screen camera to place
 * it by, while the world-collision scene is placed relative to a named floor object.
 */
#include "tests/Integration/PlayerParticleTool.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace
{
    // Empty means no system is watched. One name is held at a time, so a later particle-watch
    // replaces the earlier one.
    std::string s_WatchedParticles;
    // Set by world-particles whatever reply that command gives, and not cleared again here.
    bool s_WatchWorldParticles = false;

    // The tool's legacy emitter: particles at the emitter with the base velocity, size 0.2,
    // energy the maximum energy.
    class ToolParticleEmitter : public ParticleEmitter
    {
    public:
        using ParticleEmitter::ParticleEmitter;

    protected:
        // Only the particles from first onward are new. Those below it are already in flight, and
        // writing to them would throw them back to the emitter.
        void SetupParticles(ParticleArray& particles, const Vector3f& baseVelocity, const Matrix3x3f&, int first) override
        {
            for (size_t i = static_cast<size_t>(first); i < particles.size(); ++i)
            {
                Particle& p = particles[i];
                p.position = m_CurrentPosition;
                p.velocity = baseVelocity;
                p.size = 0.2f;
                p.rotation = p.angularVelocity = 0.0f;
                // Both energies start equal, so a new particle begins with its whole life ahead of
                // it. For LegacyDrops, with a maximum energy of 3, both are 3.
                p.energy = p.startEnergy = m_MaxEnergy;
                p.color = ColorRGBA32(255, 255, 255, 255);
            }
        }
    };

    // Makes a component directly from its C++ type, which ToolParticleEmitter needs because it
    // exists only in this tool. The memory label given to the allocation and to the constructor
    // must be the same. The result belongs to no game object until the caller passes it to
    // AddComponentInternal.
    template<class T>
    T* NewToolComponent()
    {
        T* object = new (MIREL_MALLOC(kMemBaseObject, sizeof(T))) T(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(object);
        return object;
    }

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

    // Searches the game objects by exact name and returns the first match, so with duplicate names
    // the order of the search decides. Null when none matches.
    GameObject* FindParticleObject(const std::string& name)
    {
        dynamic_array<Object*> all(kMemDynamicArray);
        Object::FindAllDerivedObjects(ClassID(GameObject), &all, true);
        for (Object* object : all)
            if (name == object->GetName())
                return static_cast<GameObject*>(object);
        return nullptr;
    }

    // An id that no longer resolves to a camera is passed over rather than ending the search. Null
    // when no on-screen camera is found.
    Camera* FirstOnscreenCamera()
    {
        for (int32_t id : GetRenderManager().GetOnscreenCameras())
            if (Camera* camera = GetRenderManager().FindCamera(id))
                return camera;
        return nullptr;
    }

    // The arguments and the camera are checked before the game object is created, so a failure in
    // either leaves nothing behind in the scene.
    std::string MakeSystem(const std::string& argument)
    {
        std::istringstream fields(argument);
        std::string name;
        float vx = 0, vy = 0, distance = 0, rate = 0, lifetime = 0;
        // Fields are split at white space, so the object's name cannot contain a space. Text after
        // the sixth field is ignored.
        if (!(fields >> name >> vx >> vy >> distance >> rate >> lifetime))
            return "particle-system needs <object> <vx> <vy> <distance> <rate> <lifetime>";
        Camera* camera = FirstOnscreenCamera();
        if (camera == nullptr)
            return "particle-system " + name + " failed no camera";
        const Rectf viewport = camera->GetScreenViewportRect();
        // The viewport fractions become pixels first, with the distance as depth. In an 800 by 600
        // viewport at the origin, 0.2 0.25 10 gives the screen point (160, 150) at depth 10.
        const Vector3f at = camera->ScreenToWorldPoint(Vector3f(viewport.x + vx * viewport.width, viewport.y + vy * viewport.height, distance));
        // The null pointer ends the list of component names.
        GameObject& object = CreateGameObject(name, "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
        Transform& transform = *object.QueryComponent<Transform>();
        transform.SetPosition(at);
        // The cone's axis (+z) along the camera's up: the particles rise on the screen.
        Transform& cameraTransform = *camera->GetGameObject().QueryComponent<Transform>();
        Quaternionf rotation;
        // The matrix without scale keeps both directions at unit length even when the camera's
        // transform is scaled.
        const Matrix4x4f cameraMatrix = cameraTransform.GetLocalToWorldMatrixNoScale();
        const Vector3f up = cameraMatrix.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
        const Vector3f back = cameraMatrix.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
        // The first argument is where +z should point and the second is the up hint. The two are
        // perpendicular, so the rotation is well defined; if the call fails, the object keeps its
        // existing rotation.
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
        // Far above what the rate and lifetime need, so the cap does not limit the count: 200 per
        // second living 2 seconds level off near 400.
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
        // Slot 0 has to exist before a material can be put in it.
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(0, Renderer::MaterialReference(material));
        // Started last, once the modules and the material are set, so that no particle is emitted
        // with the default settings.
        system.Play();
        return "particle-system " + name + " ok";
    }

    // Needs both a system and a renderer on the object. Watching WorldSparks therefore reports
    // "missing", since that object is made without a renderer.
    std::string Watch()
    {
        GameObject* object = FindParticleObject(s_WatchedParticles);
        ParticleSystem* system = object != nullptr ? object->QueryComponent<ParticleSystem>() : nullptr;
        ParticleSystemRenderer* renderer = object != nullptr ? object->QueryComponent<ParticleSystemRenderer>() : nullptr;
        Camera* camera = FirstOnscreenCamera();
        if (system == nullptr || renderer == nullptr || camera == nullptr)
            return "particles " + s_WatchedParticles + " missing";
        const AABB box = renderer->GetWorldBounds();
        // The limits start inside out, so the first corner sets all four.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int corner = 0; corner < 8; ++corner)
        {
            const Vector3f e = box.GetExtent();
            // Each bit of the corner number picks a side on one axis: corner 5 (binary 101) is +x,
            // -y, +z. The rectangle around the eight projected corners encloses the whole box as
            // long as the box lies in front of the camera.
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

namespace
{
    // Over the floor's top: "WorldSparks", a particle system shooting down in world collision
    // mode, and "LegacyDrops", a legacy emitter with an animator (gravity) and a world collider
    // that sends its collision messages.
    std::string MakeWorldParticles(const std::string& floorName)
    {
        GameObject* floor = FindParticleObject(floorName);
        if (floor == nullptr)
            return "world-particles " + floorName + " failed no floor";
        // Both emitters are placed from the floor's transform position, not from its surface. A
        // floor at (0, -0.5, 0) puts the sparks at (-1.5, 2, 0) and the drops at (1.5, 2, 0).
        const Vector3f centre = floor->QueryComponent<Transform>()->GetPosition();
        GameObject& sparks = CreateGameObject("WorldSparks", "Transform", "ParticleSystem", nullptr);
        Transform& sparksTransform = *sparks.QueryComponent<Transform>();
        sparksTransform.SetPosition(centre + Vector3f(-1.5f, 2.5f, 0.0f));
        Quaternionf down;
        // The angles are in radians, so this is a quarter turn about x.
        EulerToQuaternion(down, Vector3f(3.14159265f / 2.0f, 0.0f, 0.0f)); // the cone's +z turned onto -y
        sparksTransform.SetRotation(down);
        ParticleSystem& system = *sparks.QueryComponent<ParticleSystem>();
        system.shape.enabled = 1;
        system.shape.type = kParticleShapeCone;
        system.shape.radius = 0.1f;
        system.shape.angle = 5.0f;
        system.emission.rate.scale = 40.0f;
        system.startValues.lifetime.scale = 3.0f;
        system.startValues.speed.scale = 6.0f;
        system.collision->enabled = 1;
        system.collision->type = CollisionModule::kWorld;
        system.collision->quality = CollisionModule::kHigh;
        system.collision->bounce = 0.5f;
        system.Play();

        GameObject& drops = CreateGameObject("LegacyDrops", "Transform", nullptr);
        drops.QueryComponent<Transform>()->SetPosition(centre + Vector3f(1.5f, 2.5f, 0.0f));
        ToolParticleEmitter* emitter = NewToolComponent<ToolParticleEmitter>();
        drops.AddComponentInternal(emitter);
        // Equal limits leave no random spread in the emission.
        emitter->m_MinEmission = emitter->m_MaxEmission = 20.0f;
        emitter->m_MaxEnergy = 3.0f;
        emitter->m_WorldVelocity = Vector3f(0.0f, -3.0f, 0.0f);
        ParticleAnimator* animator = NewToolComponent<ParticleAnimator>();
        animator->m_Force = Vector3f(0.0f, -9.81f, 0.0f);
        drops.AddComponentInternal(animator);
        WorldParticleCollider* collider = NewToolComponent<WorldParticleCollider>();
        collider->m_BounceFactor = 0.5f;
        collider->m_SendCollisionMessage = 1;
        drops.AddComponentInternal(collider);
        // Done last, when the animator and the collider are already attached.
        emitter->AddToUpdateList();
        return "world-particles " + floorName + " ok";
    }

    // "world-particles lowest <y> sparks <n> drops <m>": the lowest particle of both.
    std::string WatchWorldParticles()
    {
        // Stays at 1e30 when neither source has a particle, so the height means something only if
        // one of the counts is above zero.
        float lowest = 1e30f;
        size_t sparks = 0, drops = 0;
        if (GameObject* object = FindParticleObject("WorldSparks"))
            if (ParticleSystem* system = object->QueryComponent<ParticleSystem>())
            {
                sparks = system->particles.Count();
                for (size_t i = 0; i < sparks; ++i)
                    lowest = std::min(lowest, system->particles.position[i].y);
            }
        for (ParticleEmitterNode& node : GetParticleEmitterList())
        {
            GameObject* object = node.owner->GetGameObjectPtr();
            // Other legacy emitters in the level are left out by their object's name, and so is an
            // emitter attached to no object.
            if (object == nullptr || std::string(object->GetName()) != "LegacyDrops")
                continue;
            for (const Particle& p : node.owner->GetParticles())
                lowest = std::min(lowest, p.position.y);
            drops += node.owner->GetParticles().size();
        }
        char text[160];
        std::snprintf(text, sizeof(text), "world-particles lowest %.4f sparks %zu drops %zu", lowest, sparks, drops);
        return text;
    }
}

// particle-watch leaves reply untouched and does not check that the object exists, so it may come
// before the command that creates it. An empty argument turns that watch off.
bool RunParticleCommand(const std::string& name, const std::string& argument, std::string& reply)
{
    if (name == "world-particles")
    {
        reply = MakeWorldParticles(argument);
        s_WatchWorldParticles = true;
    }
    else if (name == "particle-system")
        reply = MakeSystem(argument);
    else if (name == "particle-watch")
        s_WatchedParticles = argument;
    else
        return false;
    return true;
}

// The watched system's line comes before the world-particles line. The list is empty while nothing
// is watched.
std::vector<std::string> ParticleFrameLines()
{
    std::vector<std::string> lines;
    if (!s_WatchedParticles.empty())
        lines.push_back(Watch());
    if (s_WatchWorldParticles)
        lines.push_back(WatchWorldParticles());
    return lines;
}
