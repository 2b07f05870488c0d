/*
 * Draws the mesh of a game object, either alone or merged with neighbouring items into one draw.
 * Messages about the transform and the mesh only set flags and signal changed bounds;
 * GetMeshForRendering does the costly work at the next draw, baking a non-uniform scale into a
 * private copy. RenderMultiple, which InitializeClass installs for this renderer type, resolves
 * each item through that method and chooses between static batching, dynamic batching and single
 * draws. The array that collects a run is shared by all renderers, so drawing belongs to one
 * thread.
 */
#include "Runtime/Filters/MeshRenderer.h"

#include "External/quelvar/State/ChannelAssigns.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
// The cast holds because InitializeClass registers these callbacks for this class ID.
void MeshRendererTransformChangedMessage(Object* receiver, int, MessageData& data)
{
    static_cast<MeshRenderer*>(receiver)->TransformChangedWithMask(data.GetInt());
}

void MeshRendererBoundsModifiedMessage(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->MeshBoundsModified();
}

void MeshRendererMeshDeletedMessage(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->MeshDeleted();
}

void MeshRendererMeshModifiedMessage(Object* receiver, int, MessageData&)
{
    static_cast<MeshRenderer*>(receiver)->MeshModified();
}

// Compares element by element with a tolerance: a scale going from 2 to 2.000005 still matches,
// 2.0001 does not. The caller compares against the matrix the copy was built with, so small steps
// cannot add up unnoticed.
bool ScaleMatricesMatch(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.GetPtr()[i] - b.GetPtr()[i]) > 0.00001f)
            return false;
    return true;
}

// The channels a vertex buffer holds: those of its streams.
uint32_t ChannelsHeldBy(const VBO& vbo)
{
    uint32_t mask = 0;
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
        mask |= vbo.GetStream(s).channelMask;
    return mask;
}

constexpr int kStripTopology = kMeshTopologyTriangleStrip;

// What the walk over a run learns of one item.
struct RunEntry
{
    // Borrowed pointers, good only while the run is being drawn.
    MeshRenderer* renderer;
    Mesh* mesh;
    VBO* vbo;
    const SubMesh* subMesh;
};

MeshRenderer& RendererOf(const BatchItem& item)
{
    // The batch queue hands runs of renderer type 1 only, which are mesh renderers.
    return *static_cast<MeshRenderer*>(item.renderer);
}

// The mesh for rendering, its buffer for the pass's channels and its clamped submesh; false
// when any is missing (the item is not drawn).
bool ResolveRunEntry(const BatchItem& item, uint32_t sourceMask, RunEntry& out)
{
    out.renderer = &RendererOf(item);
    // Resolving is not a pure lookup: this call may rebuild the renderer's scaled copy. Doing it
    // again for the same item is cheap, since the dirty flag is then clear.
    out.mesh = out.renderer->GetMeshForRendering();
    out.vbo = out.mesh != nullptr ? out.mesh->GetSharedVBO(sourceMask) : nullptr;
    out.subMesh = out.vbo != nullptr ? GetSubMeshClamped(*out.mesh, item.subsetIndex) : nullptr;
    return out.subMesh != nullptr;
}

bool HasIndexData(const Mesh& mesh)
{
    return !mesh.GetIndexBuffer().empty();
}

// Each item with its own matrix, the device's inverse scale as it was before the run.
void DrawItemsOneByOne(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& channels, float inverseScale)
{
    GfxDevice& device = GetGfxDevice();
    for (size_t i = 0; i < count; ++i)
    {
        RunEntry entry;
        if (!ResolveRunEntry(items[i], channels.sourceMask, entry))
            continue;
        // A dynamic batch earlier in the same walk leaves the inverse scale at 1, so the incoming
        // value is put back before each single draw.
        device.SetInverseScale(inverseScale);
        device.SetWorldMatrixAndType(items[i].worldMatrix, items[i].transformType);
        DrawMeshSubset(*entry.vbo, *entry.mesh, channels, items[i].subsetIndex);
    }
}

// The items of the run being merged, resolved once (main thread only).
dynamic_array<RunEntry>& RunEntries()
{
    // Allocated once and kept, so later runs reuse the storage. RenderMultiple must not be entered
    // again while a run is being collected here.
    static dynamic_array<RunEntry>* entries = new dynamic_array<RunEntry>(kMemBatchedGeometry);
    return *entries;
}
} // namespace

// Dynamic batching transforms vertices on the CPU, so it pays only for small meshes and needs
// readable indices. Size is limited twice, by vertices alone and by vertices times requested
// channels: 200 vertices read through 3 channels count as 600.
bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t sourceMask, uint32_t vertexCount)
{
    return mesh.GetMeshCompression() == 0 && HasIndexData(mesh) && vertexCount <= kDynamicBatchingMaxVertices &&
           vertexCount * static_cast<uint32_t>(std::popcount(sourceMask)) <= kDynamicBatchingMaxChannelVertices;
}

// With 3 submeshes, index -1 gives submesh 0 and index 7 gives submesh 2. Null is returned only
// for a mesh without submeshes.
const SubMesh* GetSubMeshClamped(const Mesh& mesh, int index)
{
    const unsigned count = mesh.GetSubMeshCount();
    if (count == 0)
        return nullptr;
    // The sign is tested before the cast; otherwise -1 would become a huge unsigned value and
    // select the last submesh.
    const unsigned clamped = index < 0 ? 0u : static_cast<unsigned>(index) >= count ? count - 1 : static_cast<unsigned>(index);
    return &mesh.GetSubMeshFast(clamped);
}

MeshRenderer::MeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererType)
{
    // The node links this renderer into the user list of its mesh, and this pointer leads from the
    // node back to the renderer.
    m_MeshNode.user = this;
}

MeshRenderer::~MeshRenderer()
{
    FreeScaledMesh();
    // A node left linked would leave the mesh's user list pointing into freed memory.
    m_MeshNode.RemoveFromList();
}

void MeshRenderer::AfterLoad(AfterLoadMode mode)
{
    Renderer::AfterLoad(mode);
    RefreshMesh();
}

void MeshRenderer::Deactivate(DeactivateOperation operation)
{
    Renderer::Deactivate(operation);
    FreeScaledMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    RefreshMesh();
}

void MeshRenderer::RefreshMesh()
{
    Mesh* mesh = m_Mesh.Get();
    // Assigning the mesh already in use stops here and keeps the scaled copy, the bounds and the
    // static-batch subsets.
    if (mesh == m_CachedMesh)
        return;
    // Static-batch subsets address the old combined mesh.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    // Both flags are needed: the dirty flag makes the next draw look at the scale again, and the
    // modified flag stops it from reusing a copy of the old mesh when the scale happens to match.
    m_ScaledMeshDirty = true;
    m_MeshWasModified = true;
    m_CachedMesh = mesh;
    m_TransformDirty = true;
    BoundsChanged();
    // The node leaves the old mesh's list before joining the new one; with a null mesh it stays
    // unlinked.
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddUser(m_MeshNode);
}

// Zero means not statically batched. Renderers with equal non-zero keys draw from the same
// combined mesh, which is what lets RenderMultiple merge them.
int MeshRenderer::GetStaticBatchKey() const
{
    if (m_SubsetIndices.empty() || m_CachedMesh == nullptr)
        return 0;
    return m_CachedMesh->GetInstanceID();
}

void MeshRenderer::FreeScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    // The copy is an engine object owned by this renderer alone, so it is deleted as an object
    // before the struct that points to it.
    if (m_ScaledMesh->mesh != nullptr)
        DeleteObjectWithLabel(m_ScaledMesh->mesh);
    delete m_ScaledMesh;
    m_ScaledMesh = nullptr;
}

// Returns the shared mesh itself unless the transform has a non-uniform scale. A scale of (1, 2,
// 1) yields a private copy with the stretch baked into its vertices.
Mesh* MeshRenderer::GetMeshForRendering()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    // With the flag clear, the choice made last time still stands. A statically batched renderer
    // also leaves here, because a private copy would take it out of the shared vertex buffer.
    if (!m_ScaledMeshDirty || IsStaticBatched())
        return m_ScaledMesh != nullptr ? m_ScaledMesh->mesh : m_CachedMesh;
    m_ScaledMeshDirty = false;

    Transform* transform = GetTransformForRendering();
    Matrix4x4f world, scale;
    float uniformScale = 1.0f;
    const int type = transform != nullptr ? transform->GetWorldMatrixAndScale(world, scale, uniformScale) : kNoScaleTransformType;
    // Baking reads the source vertices on the CPU, so a mesh without them is drawn as it is, even
    // under a non-uniform scale.
    if ((type & kNonUniformScaleTransformType) == 0 || m_CachedMesh->GetVertexData().GetDataPtr() == nullptr)
    {
        FreeScaledMesh();
        m_MeshWasModified = false;
        return m_CachedMesh;
    }
    // A scale change may end at the old value, for example when it is set and then restored; the
    // existing copy is then kept.
    if (m_ScaledMesh != nullptr && !m_MeshWasModified && ScaleMatricesMatch(m_ScaledMesh->scaleMatrix, scale))
        return m_ScaledMesh->mesh;

    if (m_ScaledMesh == nullptr)
    {
        Mesh* copy = static_cast<Mesh*>(CreateObjectOfClass(ClassID(Mesh), 0, kMemGeometry, kCreateObjectDefault));
        if (copy == nullptr)
            return m_CachedMesh;
        copy->Reset();
        copy->AfterLoad(kAfterLoadFromCode);
        copy->SetHideFlags(13);
        m_ScaledMesh = new ScaledMeshCache();
        m_ScaledMesh->mesh = copy;
    }
    m_MeshWasModified = false;
    // This matrix must describe the contents of the copy, since the next scale check compares
    // against it. The mesh object itself is reused from one rebuild to the next.
    m_ScaledMesh->scaleMatrix = scale;
    m_ScaledMesh->mesh->CopyTransformed(*m_CachedMesh, scale);
    return m_ScaledMesh->mesh;
}

void MeshRenderer::ComputeLocalBounds()
{
    AABB& bounds = m_TransformInfo.localAABB;
    if (m_CachedMesh == nullptr)
    {
        // Without a mesh the bounds are a point at the local origin.
        bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    if (!IsStaticBatched())
    {
        bounds = m_CachedMesh->GetBounds();
        return;
    }
    // A statically batched renderer covers its own submeshes of the combined mesh.
    const int materials = GetMaterialCount() > 1 ? GetMaterialCount() : 1;
    // A renderer without materials counts as having one, so its box is still that of its first
    // submesh.
    if (materials == 1)
    {
        const SubMesh* sub = GetSubMeshClamped(*m_CachedMesh, GetSubmeshForMaterial(0));
        bounds = sub != nullptr ? sub->localAABB : m_CachedMesh->GetBounds();
        return;
    }
    // The box starts inside out, so the first submesh found replaces both corners.
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f minimum(inf, inf, inf), maximum(-inf, -inf, -inf);
    for (int i = 0; i < materials; ++i)
    {
        const SubMesh* sub = GetSubMeshClamped(*m_CachedMesh, GetSubmeshForMaterial(i));
        if (sub == nullptr)
            continue;
        const Vector3f low = sub->localAABB.GetCenter() - sub->localAABB.GetExtent();
        const Vector3f high = sub->localAABB.GetCenter() + sub->localAABB.GetExtent();
        minimum = Vector3f(std::min(minimum.x, low.x), std::min(minimum.y, low.y), std::min(minimum.z, low.z));
        maximum = Vector3f(std::max(maximum.x, high.x), std::max(maximum.y, high.y), std::max(maximum.z, high.z));
    }
    // Still inside out means that no submesh was found, so the whole mesh's bounds are used.
    if (minimum.x > maximum.x)
    {
        bounds = m_CachedMesh->GetBounds();
        return;
    }
    // Back from corners to centre and half size: submeshes spanning 0 to 1 and 3 to 5 on x give 0
    // to 5, so centre 2.5 and extent 2.5.
    bounds = AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

void MeshRenderer::Render(int subsetIndex, const Quelvar::ChannelAssigns& channels)
{
    Mesh* mesh = GetMeshForRendering();
    if (mesh == nullptr)
        return;
    SetPropertyOverridesOnDevice(GetGfxDevice());
    DrawMeshSubset(channels, *mesh, subsetIndex);
}

// Walks the items greedily: a run starts at item i and grows until the first item that does not
// fit, which then starts the next run. Only neighbours are merged, so the drawing order is kept.
void MeshRenderer::RenderMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    // Saved up front because a dynamic batch below overwrites the device's value.
    const float inverseScale = device.GetBuiltinParamValues().GetInstanceVectorParam(0)[3];
    const BuildSettings* settings = GetBuildSettingsPtr();
    const bool dynamicBatching = settings != nullptr && settings->GetEnableDynamicBatching();
    const uint32_t sourceMask = channels.sourceMask;
    dynamic_array<RunEntry>& run = RunEntries();

    size_t i = 0;
    while (i < count)
    {
        RunEntry first;
        if (!ResolveRunEntry(items[i], sourceMask, first))
        {
            ++i;
            continue;
        }
        // A merged draw has one vertex layout, so every member of a run must supply the same
        // subset of the requested channels.
        const uint32_t runChannels = ChannelsHeldBy(*first.vbo) & sourceMask;
        const int key = first.renderer->GetStaticBatchKey();
        const DeviceTransformType type = items[i].transformType;
        const int topology = first.subMesh->topology;
        // Joining strips takes extra indices, counted as 1 for the first strip and 3 for each
        // further one. Strips of 6 and 9 indices count as 6 + 1 + 9 + 3 = 19, triangle lists of
        // the same sizes as 15.
        const uint32_t perJoin = topology == kStripTopology ? 3 : 0;
        uint32_t indexTotal = first.subMesh->indexCount + (topology == kStripTopology ? 1 : 0);
        run.resize_uninitialized(0);
        run.push_back(first);
        size_t end = i + 1;

        if (key != 0)
        {
            // Static batching: one combined mesh, one vertex buffer, one index list.
            for (; end < count; ++end)
            {
                RunEntry next;
                // These cheap tests come first, so an item that cannot join is not resolved here.
                if (items[end].transformType != type || RendererOf(items[end]).GetStaticBatchKey() != key)
                    break;
                if (!ResolveRunEntry(items[end], sourceMask, next) || next.subMesh->topology != topology || next.vbo != first.vbo ||
                    (ChannelsHeldBy(*next.vbo) & sourceMask) != runChannels)
                    break;
                if (indexTotal + next.subMesh->indexCount + perJoin > static_cast<uint32_t>(GetStaticBatchIndexLimit()))
                    break;
                indexTotal += next.subMesh->indexCount + perJoin;
                run.push_back(next);
            }
            // A lone item has nothing to merge with, and merging reads the index list on the CPU;
            // in either case the run is drawn item by item.
            if (run.size() >= 2 && HasIndexData(*first.mesh))
            {
                IndexBufferData indices;
                first.mesh->GetIndexBufferData(indices);
                device.BeginStaticBatching(channels, static_cast<GfxPrimitiveType>(topology));
                for (const RunEntry& entry : run)
                    device.StaticBatchMesh(entry.subMesh->firstVertex, entry.subMesh->vertexCount, indices, entry.subMesh->firstByte, entry.subMesh->indexCount);
                // The submeshes stay in the space of the combined mesh, so the first item's matrix
                // is applied to the whole run.
                device.EndStaticBatching(*first.vbo, items[i].worldMatrix, type);
                first.mesh->SetCachedDeviceHandle(device.IssueSyncToken());
            }
            else
                DrawItemsOneByOne(items + i, end - i, channels, inverseScale);
            i = end;
            continue;
        }

        // Without build settings dynamic batching is off. When the first item does not qualify,
        // end remains i + 1 and exactly that item is drawn singly.
        const bool firstQualifies = dynamicBatching && CanDynamicBatchMesh(*first.mesh, sourceMask, first.subMesh->vertexCount) &&
                                    (topology == kMeshTopologyTriangles || topology == kStripTopology) && indexTotal < kDynamicBatchingMaxIndices;
        if (firstQualifies)
        {
            // Dynamic batching: small meshes transformed on the CPU into one draw.
            uint32_t vertexTotal = first.subMesh->vertexCount;
            for (; end < count; ++end)
            {
                RunEntry next;
                // A statically batched item ends this run so that it can start a static one of its
                // own.
                if (items[end].transformType != type || RendererOf(items[end]).IsStaticBatched())
                    break;
                if (!ResolveRunEntry(items[end], sourceMask, next) || next.subMesh->topology != topology ||
                    !CanDynamicBatchMesh(*next.mesh, sourceMask, next.subMesh->vertexCount))
                    break;
                // The index total may reach its limit exactly, while the vertex total must stay
                // below its own.
                if (indexTotal + next.subMesh->indexCount + perJoin > kDynamicBatchingMaxIndices ||
                    vertexTotal + next.subMesh->vertexCount >= kDynamicBatchingVertexLimit)
                    break;
                if ((ChannelsHeldBy(*next.vbo) & sourceMask) != runChannels)
                    break;
                indexTotal += next.subMesh->indexCount + perJoin;
                vertexTotal += next.subMesh->vertexCount;
                run.push_back(next);
            }
            // Peeked before the batch begins, so that each mesh can be marked with the token while
            // its data is handed over.
            const int fence = device.PeekNextSyncToken();
            // The device may refuse the batch. No mesh has been marked by then, and the whole
            // range falls through to the single draws below.
            if (run.size() >= 2 &&
                device.BeginDynamicBatching(channels, runChannels, vertexTotal, indexTotal, static_cast<GfxPrimitiveType>(topology)))
            {
                const Mesh* previous = nullptr;
                VertexBufferData vertices;
                IndexBufferData indices;
                for (size_t r = 0; r < run.size(); ++r)
                {
                    const RunEntry& entry = run[r];
                    // Runs of one shared mesh ask it for its data once.
                    if (entry.mesh != previous)
                    {
                        entry.mesh->GetVertexBufferData(vertices, runChannels);
                        entry.mesh->GetIndexBufferData(indices);
                        previous = entry.mesh;
                    }
                    entry.mesh->SetCachedDeviceHandle(fence);
                    // Items[i + r] belongs to run[r] because a run takes consecutive items and
                    // ends, rather than skips, at one that fails.
                    device.DynamicBatchMesh(items[i + r].worldMatrix, vertices, entry.subMesh->firstVertex, entry.subMesh->vertexCount, indices,
                                            entry.subMesh->firstByte, entry.subMesh->indexCount);
                }
                // The vertices are already in world space with their scale: a uniformly
                // scaled run is drawn as non-uniform with an inverse scale of 1.
                DeviceTransformType batchType = type;
                if ((batchType & kUniformScaleTransformType) != 0)
                    batchType = (batchType & ~3) | kNonUniformScaleTransformType;
                device.SetInverseScale(1.0f);
                device.EndDynamicBatching(batchType);
                device.IssueSyncToken();
                i = end;
                continue;
            }
        }
        DrawItemsOneByOne(items + i, end - i, channels, inverseScale);
        i = end;
    }
}

void MeshRenderer::TransformChangedWithMask(int changeMask)
{
    // Only scale is baked into the copy, so moving or rotating the object keeps it.
    if ((changeMask & Transform::kScaleChanged) != 0)
        m_ScaledMeshDirty = true;
    TransformChanged();
}

void MeshRenderer::MeshBoundsModified()
{
    // Only the box changed, so the scaled copy is not rebuilt, unlike in MeshModified.
    m_TransformDirty = true;
    BoundsChanged();
}

void MeshRenderer::MeshDeleted()
{
    m_MeshNode.RemoveFromList();
    // Dropping the pointer is enough to stop drawing: GetMeshForRendering tests it before it looks
    // at any scaled copy.
    m_CachedMesh = nullptr;
}

void MeshRenderer::MeshModified()
{
    // The scaled copy and the bounds both derive from the mesh, so both are marked out of date,
    // and a matching scale must not save the old copy.
    m_MeshWasModified = true;
    m_ScaledMeshDirty = true;
    m_TransformDirty = true;
    BoundsChanged();
}

void MeshRenderer::InitializeClass()
{
    // The parameter kind must agree with the handler: this one reads the change mask with GetInt,
    // the others ignore their data.
    RegisterMessageCallback(kClassID, kOnTransformChanged, &MeshRendererTransformChangedMessage, kIntMessageParameter);
    RegisterMessageCallback(kClassID, kOnDidModifyMeshBounds, &MeshRendererBoundsModifiedMessage, kNoMessageParameter);
    RegisterMessageCallback(kClassID, kOnDidModifyMeshDelete, &MeshRendererMeshDeletedMessage, kNoMessageParameter);
    RegisterMessageCallback(kClassID, kOnDidModifyMesh, &MeshRendererMeshModifiedMessage, kNoMessageParameter);
    SetBatchMultiItemRender(kRendererType, &MeshRenderer::RenderMultiple);
}

void MeshRenderer::CleanupClass()
{
    // Takes back the function pointer that InitializeClass gave to the batch renderer.
    SetBatchMultiItemRender(kRendererType, nullptr);
}

void MeshRenderer::RegisterClass()
{
    // The base class is registered on demand, so callers need not register it first.
    if (Object::GetClassInfo(ClassID(Renderer)) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Renderer), "MeshRenderer", sizeof(MeshRenderer), &ProduceObject<MeshRenderer>, false);
}
