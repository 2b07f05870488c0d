#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// Every registered element by instance ID, and the registrations not applied yet (in the order
// they were made). One for the process, between class initialisation and cleanup.
struct GUIElementRegistry
{
    struct Change
    {
        bool add;
        int32_t instanceID;
    };
    std::set<int32_t, std::less<int32_t>, STLAllocator<int32_t, kMemRenderer>> elements;
    std::vector<Change, STLAllocator<Change, kMemRenderer>> pending;
    // Consecutive elements of one texture draw as one chunk; kept for its storage.
    GUITextureBatch batch;

    void ApplyPendingChanges()
    {
        for (const Change& change : pending)
        {
            if (change.add)
                elements.insert(change.instanceID);
            else
                elements.erase(change.instanceID);
        }
        pending.clear(); // keeps its storage
    }
};

GUIElementRegistry* s_Registry = nullptr;

// The element of a registered ID, loaded when it is not in memory; null for an ID whose object
// is gone (an element destroyed without unregistering is skipped).
GUIElement* ResolveElement(int32_t instanceID)
{
    PPtr<GUIElement> element;
    element.SetInstanceID(instanceID);
    return element;
}

float LocalZ(GUIElement& element)
{
    GameObject* gameObject = element.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

bool IsLayerInMask(GUIElement& element, uint32_t mask)
{
    GameObject* gameObject = element.GetGameObjectPtr();
    const uint32_t layer = gameObject != nullptr ? gameObject->GetLayer() : 0;
    return layer < 32 && (mask & (1u << layer)) != 0;
}

// The camera's pixel viewport as the elements take it.
Rectf CameraRect(Camera& camera)
{
    return camera.GetScreenViewportRect(false);
}
} // namespace

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

Camera* GUILayer::GetCamera()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
}

void GUILayer::Render()
{
    if (s_Registry == nullptr)
        return;
    s_Registry->ApplyPendingChanges();
    if (s_Registry->elements.empty())
        return;
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return;

    struct Entry
    {
        float z;
        GUIElement* element;
    };
    std::vector<Entry, STLAllocator<Entry, kMemRenderer>> sorted;
    sorted.reserve(s_Registry->elements.size());
    for (int32_t id : s_Registry->elements)
        if (GUIElement* element = ResolveElement(id))
            sorted.push_back({LocalZ(*element), element});
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) { return a.z < b.z; });

    const uint32_t mask = camera->GetCullingMask();
    const Rectf cameraRect = CameraRect(*camera);
    // Elements that batch go into one chunk per run of equal textures; an element that draws
    // itself first draws what is gathered, and the batch's matrices are loaded again after it.
    GUITextureBatch& batch = s_Registry->batch;
    bool matricesLoaded = false;
    const bool canDraw = IsGfxDevicePresent() && cameraRect.width > 0.0f && cameraRect.height > 0.0f;
    for (const Entry& entry : sorted)
    {
        if (!IsLayerInMask(*entry.element, mask))
            continue;
        if (canDraw && !matricesLoaded)
        {
            GUIElement::LoadGUIElementMatrices(cameraRect);
            matricesLoaded = true;
        }
        if (canDraw && entry.element->AddToGUITextureBatch(cameraRect, batch))
            continue;
        batch.Flush();
        entry.element->RenderGUIElement(cameraRect);
        matricesLoaded = false;
    }
    batch.Flush();
}

size_t GUILayer::GetDrawnBatchCount()
{
    return s_Registry != nullptr ? s_Registry->batch.GetDrawnBatchCount() : 0;
}

GUIElement* GUILayer::HitTest(const Vector3f& screenPosition)
{
    Camera* camera = GetCamera();
    if (camera == nullptr || s_Registry == nullptr)
        return nullptr;
    const Vector3f viewport = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, camera->GetNear()));
    // Half-open [0, 1); a NaN (an empty viewport) is outside as well.
    if (!(viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f))
        return nullptr;
    const Rectf cameraRect = CameraRect(*camera);
    const Rectf& window = GetRenderManager().GetWindowRect();
    const float qx = viewport.x * window.width, qy = viewport.y * window.height;
    // Elements on layer 2 are drawn but never hit.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << 2);

    GUIElement* best = nullptr;
    float bestZ = 0.0f;
    for (int32_t id : s_Registry->elements)
    {
        GUIElement* element = ResolveElement(id);
        if (element == nullptr || !IsLayerInMask(*element, mask))
            continue;
        const Rectf r = element->GetScreenRect(cameraRect);
        if (!(r.x <= qx && qx < r.x + r.width && r.y <= qy && qy < r.y + r.height))
            continue;
        const float z = LocalZ(*element);
        if (best == nullptr || z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}

void GUILayer::RegisterGUIElement(int32_t instanceID)
{
    if (s_Registry != nullptr)
        s_Registry->pending.push_back({true, instanceID});
}

void GUILayer::UnregisterGUIElement(int32_t instanceID)
{
    if (s_Registry != nullptr)
        s_Registry->pending.push_back({false, instanceID});
}

size_t GUILayer::GetRegisteredElementCount()
{
    if (s_Registry == nullptr)
        return 0;
    s_Registry->ApplyPendingChanges();
    return s_Registry->elements.size();
}

bool GUILayer::IsRegisteredElement(int32_t instanceID)
{
    if (s_Registry == nullptr)
        return false;
    s_Registry->ApplyPendingChanges();
    return s_Registry->elements.count(instanceID) != 0;
}

size_t GUILayer::GetPendingChangeCount()
{
    return s_Registry != nullptr ? s_Registry->pending.size() : 0;
}

void GUILayer::InitializeClass()
{
    if (s_Registry == nullptr)
        s_Registry = new GUIElementRegistry();
}

void GUILayer::CleanupClass()
{
    delete s_Registry;
    s_Registry = nullptr;
}

void GUILayer::RegisterClass()
{
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "GUILayer", sizeof(GUILayer), &ProduceObject<GUILayer>, false);
}
