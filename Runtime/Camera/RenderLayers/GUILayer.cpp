#include "Runtime/Camera/RenderLayers/GUILayer.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cstring>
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
    // The elements of the set resolved, in set order, with their game objects and transforms,
    // kept while the set does not change. An element leaves the set before it is destroyed, and
    // its game object and transform go only after their components (the element among them),
    // so the pointers stay good while the entry is kept. Not kept while an ID does not resolve:
    // it is tried again at the next render.
    struct Resolved
    {
        GUIElement* element;
        GameObject* gameObject;
        Transform* transform;
    };
    std::vector<Resolved, STLAllocator<Resolved, kMemRenderer>> resolved;
    bool resolvedCurrent = false;
    // A render's elements in drawing order; its storage is kept between renders.
    struct Entry
    {
        float z;
        Resolved resolved;
    };
    std::vector<Entry, STLAllocator<Entry, kMemRenderer>> sortedStorage;
    // sortedStorage holds the resolved elements in drawing order with their z as they were
    // while the transforms' pose stamp was sortedPoseStamp: while the stamp and the resolved
    // elements stay the same, the order is taken as it is, without reading every transform.
    bool sortedCurrent = false;
    uint64_t sortedPoseStamp = 0;
    // What a render draws of each element of sortedStorage (same index), kept while nothing it
    // was made from has changed: the elements in the same order (sortedCurrent), no pose, layer
    // or element's drawn state written since (the three stamps) and the same camera rectangle.
    // A frame of unchanged elements then walks this dense array instead of reading every
    // element, game object and transform.
    struct DrawRecord
    {
        Rectf rect; // plain quads: the rectangle the batch gets (mirrored)
        ColorRGBA32 color;
        int32_t textureID; // plain quads: 0 draws nothing
        uint32_t layer;
        bool plain; // false: the element draws through AddToGUITextureBatch or RenderGUIElement
    };
    std::vector<DrawRecord, STLAllocator<DrawRecord, kMemRenderer>> recordStorage;
    bool recordsCurrent = false;
    uint64_t recordsLayerStamp = 0, recordsDrawnStateStamp = 0;
    Rectf recordsCameraRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);

    void ApplyPendingChanges()
    {
        if (!pending.empty())
            resolvedCurrent = sortedCurrent = recordsCurrent = false;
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
    const std::vector<Resolved, STLAllocator<Resolved, kMemRenderer>>& ResolvedElements()
    {
        ApplyPendingChanges();
        if (resolvedCurrent)
            return resolved;
        resolved.clear();
        resolvedCurrent = true;
        sortedCurrent = recordsCurrent = false;
        for (int32_t id : elements)
        {
            if (GUIElement* element = ResolveElement(id))
                resolved.push_back({element, element->GetGameObjectPtr(), element->GetElementTransform()});
            else
                resolvedCurrent = false;
        }
        return resolved;
    }
};

GUIElementRegistry* s_Registry = nullptr;

// The texture of an instance ID, loaded when needed; null for 0 or an object that is gone.
Texture* ResolveTexture(int32_t instanceID)
{
    PPtr<Texture> texture;
    texture.SetInstanceID(instanceID);
    return texture;
}

// Asks for the cache lines of an object ahead of their use. A layer's elements, their game
// objects and transforms lie all over the heap and are mostly out of the cache when a frame
// starts; read one after the other, each element would wait on several misses in turn. (The
// helpers are inlined by force: a call to a function that only prefetches counts as free of
// effects, and the compiler drops it.)
template<size_t kBytes>
[[gnu::always_inline]] inline void PrefetchObject(const void* object)
{
    static_assert(kBytes > 0 && kBytes <= 256);
    if (object == nullptr)
        return;
    const char* first = static_cast<const char*>(object);
    __builtin_prefetch(first);
    if constexpr (kBytes > 64)
        __builtin_prefetch(first + 64);
    if constexpr (kBytes > 128)
        __builtin_prefetch(first + 128);
    if constexpr (kBytes > 192)
        __builtin_prefetch(first + 192);
    __builtin_prefetch(first + kBytes - 1); // the last line, when the object straddles one more
}

// How many elements ahead of its use an element's memory is asked for: in the drawing loop, and
// in the short loop that reads the z of each transform.
const size_t kPrefetchDistance = 8;
const size_t kSortPrefetchDistance = 32;

[[gnu::always_inline]] inline void PrefetchForDrawing(const GUIElementRegistry::Resolved& element)
{
    // The element's own fields (the textured element's are at the end of its 150-odd bytes), its
    // game object's layer, its transform's local position and scale.
    PrefetchObject<160>(element.element);
    PrefetchObject<sizeof(GameObject)>(element.gameObject);
    if (element.transform != nullptr)
    {
        // (The two vectors may straddle a line boundary: their first and last bytes.)
        __builtin_prefetch(&element.transform->GetLocalPosition());
        __builtin_prefetch(reinterpret_cast<const char*>(&element.transform->GetLocalScale()) + sizeof(Vector3f) - 1);
    }
}

float LocalZ(const Transform* transform)
{
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

bool IsLayerInMask(uint32_t layer, uint32_t mask)
{
    return layer < 32 && (mask & (1u << layer)) != 0;
}

bool IsLayerInMask(const GameObject* gameObject, uint32_t mask)
{
    return IsLayerInMask(gameObject != nullptr ? gameObject->GetLayer() : 0, mask);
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

    // Sorted by z, stably; a layer whose elements are in order already (all at one z, the
    // common case) keeps that order without sorting.
    // (Taken out of the registry for the render, so that a render started from an element's
    // drawing would only make its own.)
    auto sorted = std::move(s_Registry->sortedStorage);
    const uint64_t poseStamp = Transform::GetPoseStamp(); // read before the z values
    const bool keepOrder = s_Registry->sortedCurrent && s_Registry->sortedPoseStamp == poseStamp && sorted.size() == elements.size();
    s_Registry->sortedCurrent = false;
    if (!keepOrder)
    {
        sorted.clear();
        sorted.reserve(elements.size());
        for (size_t i = 0; i < elements.size(); ++i)
        {
            if (i + kSortPrefetchDistance < elements.size() && elements[i + kSortPrefetchDistance].transform != nullptr)
                __builtin_prefetch(&elements[i + kSortPrefetchDistance].transform->GetLocalPosition());
            sorted.push_back({LocalZ(elements[i].transform), elements[i]});
        }
        const auto byZ = [](const GUIElementRegistry::Entry& a, const GUIElementRegistry::Entry& b) { return a.z < b.z; };
        if (!std::is_sorted(sorted.begin(), sorted.end(), byZ))
            std::stable_sort(sorted.begin(), sorted.end(), byZ);
    }

    const uint32_t mask = camera->GetCullingMask();
    const Rectf cameraRect = CameraRect(*camera);
    const float mirror = 2.0f * cameraRect.y + cameraRect.height;

    // The draw records: taken as they are while nothing they were made from changed, else made
    // again from every element (in drawing order).
    auto records = std::move(s_Registry->recordStorage);
    const uint64_t layerStamp = GameObject::GetLayerStamp(), drawnStateStamp = GUIElement::GetDrawnStateStamp();
    const bool keepRecords = keepOrder && s_Registry->recordsCurrent && records.size() == sorted.size() &&
                             s_Registry->recordsLayerStamp == layerStamp && s_Registry->recordsDrawnStateStamp == drawnStateStamp &&
                             std::memcmp(&s_Registry->recordsCameraRect, &cameraRect, sizeof(Rectf)) == 0;
    s_Registry->recordsCurrent = false;
    if (!keepRecords)
    {
        records.resize(sorted.size());
        for (size_t i = 0; i < sorted.size(); ++i)
        {
            if (i + kPrefetchDistance < sorted.size())
                PrefetchForDrawing(sorted[i + kPrefetchDistance].resolved);
            const GUIElementRegistry::Resolved& element = sorted[i].resolved;
            GUIElementRegistry::DrawRecord& record = records[i];
            record.layer = element.gameObject != nullptr ? element.gameObject->GetLayer() : 0;
            record.plain = element.element->GetPlainQuad(cameraRect, element.transform, mirror, record.rect, record.color, record.textureID);
        }
    }

    // Elements that batch go into one chunk per run of equal textures; an element that draws
    // itself first draws what is gathered, and the batch's matrices are loaded again after it.
    GUITextureBatch& batch = s_Registry->batch;
    bool matricesLoaded = false;
    const bool canDraw = IsGfxDevicePresent() && cameraRect.width > 0.0f && cameraRect.height > 0.0f;
    // The first run goes straight into the dynamic buffer (room for every element as a plain
    // quad); nothing else uses the buffer until the batch is flushed.
    batch.WriteNextRunIntoDynamicBuffer(canDraw ? sorted.size() : 0);
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        const GUIElementRegistry::DrawRecord& record = records[i];
        if (!IsLayerInMask(record.layer, mask))
            continue;
        if (canDraw && !matricesLoaded)
        {
            GUIElement::LoadGUIElementMatrices(cameraRect);
            matricesLoaded = true;
        }
        if (canDraw && record.plain)
        {
            // The texture the batch gathers is taken as it is when it is the element's (elements
            // of one atlas, one after the other): no lookup by instance ID. Nothing between two
            // adds can destroy it, and the batch forgets it at its flush.
            Texture* gathered = batch.GetTexture();
            if (gathered != nullptr && gathered->GetInstanceID() == record.textureID &&
                batch.AddPlainQuadOfGatheredTexture(record.rect, record.color))
                continue;
            if (Texture* texture = ResolveTexture(record.textureID))
                batch.Add(record.rect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, record.color, nullptr);
            continue;
        }
        const GUIElementRegistry::Resolved& element = sorted[i].resolved;
        if (canDraw && element.element->AddToGUITextureBatch(cameraRect, element.transform, batch))
            continue;
        batch.Flush();
        element.element->RenderGUIElement(cameraRect);
        matricesLoaded = false;
    }
    batch.Flush();
    s_Registry->sortedStorage = std::move(sorted);
    s_Registry->recordStorage = std::move(records);
    // (A registration made meanwhile is applied at the next render, which then sorts again; a
    // pose, layer or element written meanwhile changed its stamp.)
    s_Registry->sortedCurrent = true;
    s_Registry->sortedPoseStamp = poseStamp;
    s_Registry->recordsCurrent = true;
    s_Registry->recordsLayerStamp = layerStamp;
    s_Registry->recordsDrawnStateStamp = drawnStateStamp;
    s_Registry->recordsCameraRect = cameraRect;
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
        if (element == nullptr || !IsLayerInMask(element->GetGameObjectPtr(), mask))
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
