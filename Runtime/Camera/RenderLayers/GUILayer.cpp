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
// The element of a registered ID, loaded when it is not in memory; null for an ID whose object
// is gone (an element destroyed without unregistering is skipped).
GUIElement* ResolveElement(int32_t instanceID)
{
    PPtr<GUIElement> element;
    element.SetInstanceID(instanceID);
    return element;
}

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
    // The elements of the set resolved, in set order, kept while the set does not change (an
    // element leaves the set before it is destroyed, so the pointers stay good). Not kept while
    // an ID does not resolve: it is tried again at the next render.
    std::vector<GUIElement*, STLAllocator<GUIElement*, kMemRenderer>> resolved;
    bool resolvedCurrent = false;

    void ApplyPendingChanges()
    {
        if (!pending.empty())
            resolvedCurrent = false;
        for (const Change& change : pending)
        {
            if (change.add)
                elements.insert(change.instanceID);
            else
                elements.erase(change.instanceID);
        }
        pending.clear(); // keeps its storage
    }

    // The registered elements (pending changes applied first); IDs whose object is gone or
    // cannot be loaded are left out.
    const std::vector<GUIElement*, STLAllocator<GUIElement*, kMemRenderer>>& ResolvedElements()
    {
        ApplyPendingChanges();
        if (resolvedCurrent)
            return resolved;
        resolved.clear();
        resolvedCurrent = true;
        for (int32_t id : elements)
        {
            if (GUIElement* element = ResolveElement(id))
                resolved.push_back(element);
            else
                resolvedCurrent = false;
        }
        return resolved;
    }
};

GUIElementRegistry* s_Registry = nullptr;

float LocalZ(const Transform* transform)
{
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
    const auto& elements = s_Registry->ResolvedElements();
    if (elements.empty())
        return;
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return;

    struct Entry
    {
        float z;
        GUIElement* element;
        Transform* transform;
    };
    std::vector<Entry, STLAllocator<Entry, kMemRenderer>> sorted;
    sorted.reserve(elements.size());
    for (GUIElement* element : elements)
    {
        Transform* transform = element->GetElementTransform();
        sorted.push_back({LocalZ(transform), element, transform});
    }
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
        if (canDraw && entry.element->AddToGUITextureBatch(cameraRect, entry.transform, batch))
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
        Transform* transform = element->GetElementTransform();
        const Rectf r = element->ComputeScreenRect(cameraRect, transform);
        if (!(r.x <= qx && qx < r.x + r.width && r.y <= qy && qy < r.y + r.height))
            continue;
        const float z = LocalZ(transform);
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
