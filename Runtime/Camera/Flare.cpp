/*
 * Fades lens flares in and out per camera and draws them as textured quads in camera space. An
 * enabled FlareLayer registers its camera with the FlareManager, which keeps one brightness per
 * slot for that camera; a flare's handle is its slot index, so these lists must stay as long as
 * the slot list. RenderFlares takes the current camera, lets UpdateBrightness move the values
 * towards 0 or 1, then hands the slots that are still lit to their assets' Render. There
 * BuildQuads writes the vertices straight into the device's dynamic buffer.
 */
#include "Runtime/Camera/Flare.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GfxDevice/Properties/PropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"

#include <algorithm>
#include <cmath>

namespace
{
// Position, colour and the first texture coordinate.
constexpr uint32_t kFlareChannels = (1u << 0) | (1u << 2) | (1u << 3);
// How far a directional flare's ray looks for colliders.
constexpr float kDirectionalFlareRayLength = 10000.0f;

unsigned char FlareUnitToByte(float value)
{
    // Clamping comes first because a brightness multiplier can push a channel above 1; adding 0.5
    // rounds to the nearest byte, so 0.5 gives 127.5 + 0.5 = 128.
    const float clamped = std::min(std::max(value, 0.0f), 1.0f);
    return static_cast<unsigned char>(clamped * 255.0f + 0.5f);
}

ColorRGBAf FlareScaled(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}

ColorRGBA32 FlareToBytes(const ColorRGBAf& color)
{
    return ColorRGBA32(FlareUnitToByte(color.r), FlareUnitToByte(color.g), FlareUnitToByte(color.b), FlareUnitToByte(color.a));
}

int FlareTexturePropertyID()
{
    static const int id = Quelvar::PropertyName::Init("_FlareTexture");
    return id;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The flare asset

Flare::Flare(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

Texture* Flare::GetTexture() const
{
    return m_Texture.Get();
}

void Flare::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    // A negative value makes BuildQuads measure the new texture; without the reset the quads would
    // keep shrinking by the old texture's half texel.
    m_HalfTexel[0] = m_HalfTexel[1] = -1.0f;
}

Flare::ImageRect Flare::GetImageRect(int layout, int k)
{
    if (layout < 0)
        layout = 0;
    if (layout <= 1 && k == 0)
        return { 0.0f, 1.0f, 0.0f, 0.5f, layout == 0 };
    // The images after 0 fill the bottom half in rows of two. Image 4 gives i = 3, column 1, row
    // 1, so u runs from 0.5 to 1 and t from 0.75 to 1.
    if (layout == 0)
    {
        const int i = k - 1, column = i % 2, row = i / 2;
        return { column / 2.0f, (column + 1) / 2.0f, 0.5f + row / 4.0f, 0.5f + (row + 1) / 4.0f, true };
    }
    // Images 1 and 2 stack in the left of the bottom half, and from 3 on smaller cells fill its
    // right in rows of two. Image 6 gives i = 3, column 1, row 1: u 0.75 to 1, t 0.625 to 0.75.
    if (layout == 1)
    {
        if (k == 1)
            return { 0.0f, 0.5f, 0.5f, 0.75f, false };
        if (k == 2)
            return { 0.0f, 0.5f, 0.75f, 1.0f, false };
        const int i = k - 3, column = i % 2, row = i / 2;
        return { 0.5f + column / 4.0f, 0.5f + (column + 1) / 4.0f, 0.5f + row / 8.0f, 0.5f + (row + 1) / 8.0f, true };
    }
    // From layout 2 on the texture is an even grid of n by n cells, counted along rows from the
    // top: layout 3 gives n = 2, and image 3 is the lower right quarter. The index should stay
    // below n * n, as later rows lie beyond t = 1.
    const int n = layout - 1, column = k % n, row = k / n;
    const float cells = static_cast<float>(n);
    return { column / cells, (column + 1) / cells, row / cells, (row + 1) / cells, true };
}

void Flare::BuildQuads(const Vector3f& point, float brightness, const ColorRGBAf& lightColor, FlareVertex* out)
{
    if (m_HalfTexel[0] < 0.0f)
    {
        const Texture* texture = GetTexture();
        m_HalfTexel[0] = texture != nullptr ? texture->GetTexelSizeX() * 0.5f : 0.0f;
        m_HalfTexel[1] = texture != nullptr ? texture->GetTexelSizeY() * 0.5f : 0.0f;
    }
    const float hx = m_HalfTexel[0], hy = m_HalfTexel[1];

    // Unit direction from the screen centre to the light. A light almost at the centre has no
    // usable direction, and its length could be zero, so the x axis stands in.
    float dx = 1.0f, dy = 0.0f;
    const float lengthSquared = point.x * point.x + point.y * point.y;
    if (lengthSquared > 0.00001f)
    {
        const float length = std::sqrt(lengthSquared);
        dx = point.x / length;
        dy = point.y / length;
    }
    float b = brightness;
    if (m_UseFog)
    {
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            b *= 1.0f - settings->FogDensityAt(point.z);
    }

    for (const Element& element : m_Elements)
    {
        ImageRect rect = GetImageRect(m_TextureLayout, element.imageIndex);
        if (rect.shrinkMinEnds)
        {
            rect.uMin += hx;
            rect.tMin += hy;
        }
        rect.uMax -= hx;
        rect.tMax -= hy;
        const float vMin = 1.0f - rect.tMin, vMax = 1.0f - rect.tMax;

        // Position slides the quad along the line through the centre: with point.x = -4, position
        // 0 gives -4, 1 gives 0 and 1.5 gives 2, on the far side.
        const float cx = point.x * (1.0f - element.position);
        const float cy = point.y * (1.0f - element.position);
        // Under a perspective projection, scaling by depth keeps the size on screen the same at
        // any distance. z is negative in front of the camera, and so is e: size 10 at z = -20
        // gives -2, so the first vertex lands at cx + 2, cy + 2, the top right corner, which
        // matches its uMax and vMin.
        float e = element.size * point.z * 0.01f;
        if (element.zoom)
            e *= b;
        // Turning puts the first corner on the direction to the light. The factor 1.4, close to
        // the square root of 2, keeps the quad's size: for e = -2 the corners sit 2.8 from the
        // middle, against about 2.83 for the upright square.
        const float a = element.rotate ? e * 1.4f * dy : e;
        const float c = element.rotate ? e * 1.4f * dx : e;

        ColorRGBAf color = element.color;
        if (element.useLightColor)
        {
            color = ColorRGBAf(color.r * lightColor.r, color.g * lightColor.g, color.b * lightColor.b, color.a * lightColor.a);
            if (element.fade)
                color = FlareScaled(color, b);
        }
        else
            color = FlareScaled(color, b);
        const ColorRGBA32 bytes = FlareToBytes(color);

        out[0] = { cx - c, cy - a, point.z, bytes, rect.uMax, vMin };
        out[1] = { cx + a, cy - c, point.z, bytes, rect.uMin, vMin };
        out[2] = { cx + c, cy + a, point.z, bytes, rect.uMin, vMax };
        out[3] = { cx - a, cy + c, point.z, bytes, rect.uMax, vMax };
        out += 4;
    }
}

void Flare::Render(const Vector3f& point, float brightness, const ColorRGBAf& lightColor, const Quelvar::ChannelAssigns& channels)
{
    if (m_Elements.empty())
        return;
    DynamicVBO* vbo = GetGfxDevice().GetDynamicVBO();
    const uint32_t count = static_cast<uint32_t>(m_Elements.size() * 4);
    void* vertices = nullptr;
    if (vbo == nullptr || !vbo->Reserve(kFlareChannels, count, 0, kDrawQuads, &vertices, nullptr))
        return;
    BuildQuads(point, brightness, lightColor, static_cast<FlareVertex*>(vertices));
    vbo->Release(count, 0);
    vbo->Draw(channels);
}

void Flare::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(NamedObject)) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(NamedObject), "Flare", sizeof(Flare), &ProduceObject<Flare>, false);
}

// ---------------------------------------------------------------------------------------------
// The camera component

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

Camera* FlareLayer::GetCamera() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
}

void FlareLayer::AddToManager()
{
    if (Camera* camera = GetCamera())
        GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (Camera* camera = GetCamera())
        GetFlareManager().RemoveCamera(*camera);
}

void FlareLayer::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "FlareLayer", sizeof(FlareLayer), &ProduceObject<FlareLayer>, false);
}

// ---------------------------------------------------------------------------------------------
// The manager

int FlareManager::AddFlare()
{
    const Slot fresh { ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f, false, true };
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (!m_Flares[i].used)
        {
            m_Flares[i].used = true;
            // Otherwise the new flare would start at the fade its predecessor in the slot had
            // reached.
            for (auto& camera : m_Brightness)
                camera.second[i] = 0.0f;
            return static_cast<int>(i);
        }
    }
    m_Flares.push_back(fresh);
    for (auto& camera : m_Brightness)
        camera.second.push_back(0.0f);
    return static_cast<int>(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int handle, int32_t flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color,
                               uint32_t layers, uint32_t ignoreLayers)
{
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return;
    // used is carried over, so updating a deleted handle does not bring the slot back.
    m_Flares[handle] = Slot { color, position, flare, layers, ignoreLayers, brightness, directional, m_Flares[handle].used };
}

void FlareManager::DeleteFlare(int handle)
{
    // The slot is only marked, since erasing it would shift the handles after it.
    if (handle >= 0 && static_cast<size_t>(handle) < m_Flares.size())
        m_Flares[handle].used = false;
}

void FlareManager::AddCamera(Camera& camera)
{
    // Sized to the slots that already exist, because UpdateBrightness and RenderFlares index this
    // list without a check. Adding a camera again starts its fades over.
    m_Brightness[camera.GetInstanceID()].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    m_Brightness.erase(camera.GetInstanceID());
}

const std::vector<float>* FlareManager::GetBrightness(const Camera& camera) const
{
    const auto it = m_Brightness.find(camera.GetInstanceID());
    return it != m_Brightness.end() ? &it->second : nullptr;
}

void FlareManager::UpdateBrightness(Camera& camera, std::vector<float>& brightness)
{
    const TimeManager* time = GetTimeManagerPtr();
    // At 0.02 seconds per frame a flare gains 0.06 and loses 0.03, so it takes a third of a second
    // to appear and two thirds to vanish. With the world stopped the steps are 3 and 1.5, larger
    // than the whole range, so the change is immediate.
    const float fadeIn = IsWorldRunning() && time != nullptr ? 3.0f * time->GetDeltaTime() : 3.0f;
    const float fadeOut = fadeIn * 0.5f;
    const Vector3f cameraPosition = camera.GetPosition();
    GameManager* physics = FindGameManager(kPhysicsManagerSlot);

    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const Slot& slot = m_Flares[i];
        if (!slot.used || (slot.layers & ~slot.ignoreLayers) == 0)
            continue;
        float target = 0.0f;
        bool inView;
        if (slot.directional)
        {
            // The flare lies at infinity against the light's rays. A point one unit that way
            // from the camera stands for it; it must lie in front of the camera, since a point
            // behind projects onto the screen mirrored through the centre and would count a
            // light behind the camera as seen.
            const Vector3f viewport = camera.WorldToViewportPoint(cameraPosition - slot.position);
            inView = viewport.z > 0.0f && viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f;
        }
        else
        {
            const Vector3f viewport = camera.WorldToViewportPoint(slot.position);
            inView = viewport.z < camera.GetFar() && viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f;
        }
        if (inView)
        {
            Vector3f direction;
            float distance;
            if (slot.directional)
            {
                direction = -slot.position;
                distance = kDirectionalFlareRayLength;
            }
            else
            {
                // The distance is taken before the direction is normalised, so the ray ends at the
                // light and colliders behind it do not count.
                direction = slot.position - cameraPosition;
                distance = Magnitude(direction);
            }
            const float length = Magnitude(direction);
            if (length > 0.0f)
                direction = direction / length;
            const int mask = static_cast<int>(~slot.ignoreLayers);
            Ray ray;
            ray.origin = cameraPosition;
            ray.direction = direction;
            const bool hit = physics != nullptr && physics->RaycastAny(ray, distance, mask);
            target = hit ? 0.0f : 1.0f;
        }
        float& value = brightness[i];
        if (value < target)
            value = std::min(value + fadeIn, 1.0f);
        else if (value > target)
            value = std::max(value - fadeOut, 0.0f);
    }
}

void FlareManager::RenderFlares()
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    const auto found = m_Brightness.find(camera->GetInstanceID());
    if (found == m_Brightness.end())
        return;
    std::vector<float>& brightness = found->second;
    UpdateBrightness(*camera, brightness);

    if (!m_MaterialLookedUp)
    {
        // Set before the lookup so that a missing shader is not searched for again on each render.
        m_MaterialLookedUp = true;
        if (Shader* shader = CastToShader(GetBuiltinResourceManager().GetResource(ClassID(Shader), "Internal-Flare.shader")))
            m_Material = Mirel::Material::CreateMaterial(*shader, 13);
    }
    if (m_Material == nullptr || m_Material->GetShader() == nullptr || !IsGfxDevicePresent())
        return;

    GfxDevice& device = GetGfxDevice();
    DeviceMatrices saved;
    SaveDeviceMatrices(saved);
    // The points below are already in camera space, so the view transform must not be applied a
    // second time.
    device.SetViewMatrix(Matrix4x4f::identity);
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const float nearClip = camera->GetNear();
    Texture* currentTexture = nullptr;
    const Quelvar::ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const Slot& slot = m_Flares[i];
        if (!slot.used || !(brightness[i] > 0.0f))
            continue;
        PPtr<Flare> reference;
        reference.SetInstanceID(slot.flare);
        Flare* flare = reference.Get();
        if (flare == nullptr)
            continue;
        // A directional light has no place, so a point against its rays, twice the near distance
        // from the camera, stands for it: near 0.3 and a unit direction give 0.6. BuildQuads
        // scales with depth, so this choice does not alter the size on screen.
        const Vector3f point = slot.directional ? worldToCamera.MultiplyVector3(slot.position * (-2.0f * nearClip))
                                                : worldToCamera.MultiplyPoint3(slot.position);
        Texture* texture = flare->GetTexture();
        if (texture == nullptr)
            continue;
        // The pass is set once per run of flares sharing a texture, after the property it draws
        // with; a null result skips the whole run.
        if (texture != currentTexture)
        {
            currentTexture = texture;
            SetGlobalTextureProperty(texture, FlareTexturePropertyID());
            channels = m_Material->SetPass(0);
        }
        if (channels != nullptr)
            flare->Render(point, brightness[i] * slot.brightness, slot.color, *channels);
    }
    RestoreDeviceMatrices(saved);
}

FlareManager& GetFlareManager()
{
    static FlareManager manager;
    return manager;
}
