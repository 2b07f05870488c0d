/*
 * Keeps the level's halos and draws them as camera-facing shapes in one triangle strip. AfterLoad
 * registers the manager with the render manager and makes the shared material; RenderRenderable
 * then reserves room in the dynamic buffer, lets BuildStrip fill it with the halos the current
 * camera may see, and draws them. Vertices are computed in camera space, so the view matrix is the
 * identity during the draw and is restored after it.
 */
#include "Runtime/Camera/HaloManager.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ScreenRect.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"

#include <algorithm>
#include <cmath>

namespace
{
// Position, colour and the first texture coordinate.
constexpr uint32_t kHaloChannels = (1u << 0) | (1u << 2) | (1u << 3);

// Made when the first manager loads, kept for the process (hide flags 13).
Mirel::Material* s_HaloMaterial = nullptr;

// Within twice its radius a halo fades out: one radius away it keeps 1/256 of its colour.
ColorRGBA32 HaloColorAtDepth(ColorRGBA32 color, float depth, float radius)
{
    if (depth <= -2.0f * radius)
        return color;
    // k runs from 0 at one radius to 255 at two. Halfway, at depth -1.5 with radius 1, it is
    // floor(382.5 - 255 + 0.5) = 128, so a channel of 255 becomes 255 * 129 >> 8 = 128.
    const int k = std::min(255, std::max(0, static_cast<int>(std::floor(-255.0f * depth / radius - 255.0f + 0.5f))));
    const auto scale = [k](unsigned char c) { return static_cast<unsigned char>((c * (k + 1)) >> 8); };
    return ColorRGBA32(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
}
} // namespace

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode)
{
}

HaloManager::~HaloManager()
{
    if (m_Registered)
        GetRenderManager().RemoveRenderable(this);
}

void HaloManager::AfterLoad(AfterLoadMode mode)
{
    LevelGameManager::AfterLoad(mode);
    // Keeps a repeated load from entering the manager twice; the destructor reads the same flag.
    if (!m_Registered)
    {
        GetRenderManager().AddRenderable(kRenderQueue, this);
        m_Registered = true;
    }
    if (s_HaloMaterial == nullptr)
    {
        if (Shader* shader = CastToShader(GetBuiltinResourceManager().GetResource(ClassID(Shader), "Internal-Halo.shader")))
            s_HaloMaterial = Mirel::Material::CreateMaterial(*shader, 13);
    }
}

int HaloManager::AddHalo()
{
    // Handles rise along the list, since new halos go to the end and erasing keeps the order, so
    // the last one holds the highest. After deleting 3 from 1, 2, 3 the next handle is 3 again;
    // after deleting 2 it is 4.
    const int handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(Halo { Vector3f(0.0f, 0.0f, 0.0f), ColorRGBA32(0, 0, 0, 255), 1.0f, handle, 1u });
    return handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layers)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle == handle)
        {
            halo = Halo { position, color, size, handle, layers };
            return;
        }
    }
}

void HaloManager::DeleteHalo(int handle)
{
    const auto it = std::find_if(m_Halos.begin(), m_Halos.end(), [handle](const Halo& halo) { return halo.handle == handle; });
    if (it != m_Halos.end())
        m_Halos.erase(it);
}

int HaloManager::BuildStrip(const std::vector<Halo>& halos, const Matrix4x4f& worldToCamera, uint32_t cullingMask, HaloVertex* out)
{
    const size_t count = std::min(halos.size(), static_cast<size_t>(kMaxHalos));
    int written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Halo& halo = halos[i];
        const Vector3f q = worldToCamera.MultiplyPoint3(halo.position);
        const float t = halo.size;
        // Drops halos nearer than one radius, where the fade would have reached zero, and those
        // behind the camera; written as a negation, the test also drops a NaN depth.
        if (!(q.z <= -t) || (halo.layers & cullingMask) == 0)
            continue;
        const ColorRGBA32 color = HaloColorAtDepth(halo.color, q.z, t);
        const HaloVertex centre { q.x, q.y, q.z + 0.333f * t, color, 0.5f, 0.5f };
        const auto rim = [&](float dx, float dy, float u, float v) { return HaloVertex { q.x + dx, q.y + dy, q.z, color, u, v }; };
        // Each pair of neighbouring rim vertices forms one real triangle with the centre between
        // them, eight in all. The doubled centres at both ends produce empty triangles, so
        // consecutive halos share one strip without a visible bridge.
        const HaloVertex strip[kVerticesPerHalo] = {
            centre, centre,
            rim(-t, 0.0f, 0.0f, 0.5f), centre,
            rim(-t, -t, 0.0f, 0.0f), centre,
            rim(0.0f, -t, 0.5f, 0.0f), centre,
            rim(t, -t, 1.0f, 0.0f), centre,
            rim(t, 0.0f, 1.0f, 0.5f), centre,
            rim(t, t, 1.0f, 1.0f), centre,
            rim(0.0f, t, 0.5f, 1.0f), centre,
            rim(-t, t, 0.0f, 1.0f), centre,
            rim(-t, 0.0f, 0.0f, 0.5f), centre, centre,
        };
        std::copy(strip, strip + kVerticesPerHalo, out);
        out += kVerticesPerHalo;
        ++written;
    }
    return written;
}

void HaloManager::RenderRenderable(int)
{
    if (m_Halos.empty() || !IsGfxDevicePresent())
        return;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    // The same cap as in BuildStrip, so the reservation covers the worst case; Release then gives
    // the count really written.
    const uint32_t count = static_cast<uint32_t>(std::min(m_Halos.size(), static_cast<size_t>(kMaxHalos)));
    void* vertices = nullptr;
    if (vbo == nullptr || !vbo->Reserve(kHaloChannels, count * kVerticesPerHalo, 0, kDrawTriangleStrip, &vertices, nullptr))
        return;
    const int drawn = BuildStrip(m_Halos, camera->GetWorldToCameraMatrix(), camera->GetCullingMask(), static_cast<HaloVertex*>(vertices));
    vbo->Release(static_cast<uint32_t>(drawn * kVerticesPerHalo), 0);

    DeviceMatrices saved;
    SaveDeviceMatrices(saved);
    device.SetViewMatrix(Matrix4x4f::identity);
    if (s_HaloMaterial != nullptr)
    {
        if (const Quelvar::ChannelAssigns* channels = s_HaloMaterial->SetPass(0))
            vbo->Draw(*channels);
    }
    RestoreDeviceMatrices(saved);
}

void HaloManager::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(LevelGameManager)) == nullptr)
        LevelGameManager::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(LevelGameManager), "HaloManager", sizeof(HaloManager), &ProduceObject<HaloManager>, false);
}

HaloManager* GetHaloManager()
{
    Object* manager = FindGameManager(kHaloManagerSlot);
    // The class is checked before the cast, so a slot holding another kind of manager yields null.
    return manager != nullptr && manager->IsDerivedFrom(ClassID(HaloManager)) ? static_cast<HaloManager*>(manager) : nullptr;
}
