/*
 * Turns live particles into quads or mesh copies and draws them, one renderer also covering the
 * child systems below it that have no renderer of their own. RenderMultiple waits for the update
 * jobs, then groups consecutive quad renderers into runs that fit one vertex chunk and passes each
 * run to DrawBatch; mesh renderers go straight to GenerateGeometry. GenerateGeometry gathers
 * children if there are any, sorts, evaluates colours and sizes, and writes vertices into the
 * shared chunk or draws by itself. CountRenderedParticles sizes these buffers, so it must visit
 * the same systems as GatherParticles.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ModuleHeads.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/GfxDevice/Buffers/VBO.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "External/quelvar/State/ChannelAssigns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// A batch of 65536 vertices numbers them 0 to 65535, the full range of a 16-bit index.
constexpr uint32_t kMeshBatchVertexLimit = 65536;
constexpr uint32_t kMeshBatchIndexLimit = 32000;
constexpr uint32_t kMeshSeedSalt = 0xBC524E5Fu;
// With 8-byte keys this is room for 250 of them; SortParticles also wants 15 spare bytes, so it
// uses the stack for up to 248 particles (248 * 8 + 15 = 1999).
constexpr size_t kSortKeysOnStackBytes = 2000;

ParticleSystem* SystemOf(const BaseRenderer* renderer)
{
    // The cast is unchecked: the caller must pass a ParticleSystemRenderer. The result is null
    // when the renderer has no game object or the object has no system.
    const ParticleSystemRenderer* particles = static_cast<const ParticleSystemRenderer*>(renderer);
    GameObject* gameObject = particles->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

// Calls visit(system) for every child system drawn by an ancestor's renderer: children whose
// game object has a system and no renderer, and theirs in turn, depth first (a child, then its
// own children, then its later siblings). Walked with a stack of (transform, next child, count)
// so a very deep hierarchy cannot exhaust the call stack.
template<class Visit>
void ForEachRendererlessChild(ParticleSystem& system, Visit&& visit)
{
    struct Level
    {
        Transform* transform;
        int next;
        int count;
    };
    auto transformOf = [](ParticleSystem& s) -> Transform* {
        GameObject* gameObject = s.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    };
    Transform* top = transformOf(system);
    if (top == nullptr)
        return;
    std::vector<Level> stack;
    stack.push_back(Level{top, 0, top->GetChildrenCount()});
    while (!stack.empty())
    {
        // This reference is dead once push_back below has run, since the vector may move its
        // storage. That is why level.next is advanced while fetching the child, before anything is
        // pushed.
        Level& level = stack.back();
        if (level.next >= level.count)
        {
            stack.pop_back();
            continue;
        }
        Transform* child = level.transform->GetChild(level.next++);
        GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
            continue;
        ParticleSystem* childSystem = childObject->QueryComponent<ParticleSystem>();
        // Either case ends the walk down this branch: systems further below are not visited
        // through it, even if they have no renderer themselves. A child with its own renderer is
        // drawn by that one, so visiting it here would draw it twice.
        if (childSystem == nullptr || childObject->QueryComponent<ParticleSystemRenderer>() != nullptr)
            continue;
        visit(*childSystem);
        if (Transform* below = transformOf(*childSystem))
            stack.push_back(Level{below, 0, below->GetChildrenCount()});
    }
}

Matrix4x4f TransformMatrixNoScale(ParticleSystem& system)
{
    GameObject* gameObject = system.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
}

// The camera-to-world rotation: the inverse (transpose) of the view matrix's rotation.
Matrix3x3f CameraToWorldRotation(const Matrix4x4f& view)
{
    Matrix3x3f n(view);
    n.Transpose();
    return n;
}

Vector3f NormalizedOrZero(const Vector3f& v)
{
    // The threshold keeps a vector of almost no length from being divided by nearly zero; callers
    // get a zero vector instead of a huge or undefined direction.
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f::zero;
}

// Size limit and the quad modes' frame parameters (axes, normals, tiles, camera velocity).
ParticleFrameParams MakeFrameParams(ParticleSystem& system, const ParticleRendererSettings& settings, const Matrix4x4f& view)
{
    ParticleFrameParams p;
    int32_t tx = 1, ty = 1;
    system.GetTextureSheetTiles(tx, ty);
    p.tilesX = std::max(tx, 1);
    p.tilesY = std::max(ty, 1);
    p.tileCount = static_cast<float>(p.tilesX) * static_cast<float>(p.tilesY);
    p.invTilesX = 1.0f / static_cast<float>(p.tilesX);
    p.invTilesY = 1.0f / static_cast<float>(p.tilesY);

    const Matrix3x3f viewRotation(view);
    if (Camera* camera = GetRenderManager().GetCurrentCamera())
    {
        const Rectf viewport = camera->GetScreenViewportRect();
        const float nearDistance = camera->GetNear();
        // The two lower corners of the viewport, taken at the near plane, give the width of the
        // view there in world units. maxParticleSize is a fraction of that width.
        const Vector3f left = camera->ScreenToWorldPoint(Vector3f(viewport.x, viewport.y, nearDistance));
        const Vector3f right = camera->ScreenToWorldPoint(Vector3f(viewport.GetXMax(), viewport.y, nearDistance));
        const float width = Magnitude(right - left);
        if (camera->GetOrthographic())
        {
            // An orthographic view is equally wide at each depth, so the limit is a constant.
            p.sizeSlope = 0.0f;
            p.sizeConstant = settings.maxParticleSize * width;
        }
        else if (nearDistance > 0.0f)
        {
            // In perspective the width grows with distance, and view-space z is negative in front
            // of the camera, hence the minus sign. With maxParticleSize 0.5, width 2 and near
            // distance 1 the slope is -1: at z = -10 the limit is 10, half of the 20 units the
            // view spans there.
            p.sizeSlope = -(settings.maxParticleSize * width) / nearDistance;
            p.sizeConstant = 0.0f;
        }
        p.cameraVelocity = viewRotation.MultiplyVector3(camera->GetVelocity());
    }
    if (settings.renderMode == kParticleRenderHorizontal)
    {
        // Horizontal quads lie in the world's xz plane whatever the camera does. The axes are
        // turned into view space because the quads are written in that space.
        p.axis1 = viewRotation.MultiplyVector3(Vector3f(-1.0f, 0.0f, 0.0f));
        p.axis2 = viewRotation.MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
    }
    else if (settings.renderMode == kParticleRenderVertical)
    {
        // Upright, facing the camera about the world's y axis: the first axis is level and at a
        // right angle to the camera's backward direction in the world (the camera-to-world
        // rotation's z column; the view rotation's own z column would mirror the turn).
        const Vector3f back = CameraToWorldRotation(view).MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f));
        // For a backward direction of (0, 0, 1) this gives (1, 0, 0). When the camera looks
        // straight up or down, both components are 0 and the axis becomes a zero vector.
        p.axis1 = viewRotation.MultiplyVector3(NormalizedOrZero(Vector3f(back.z, 0.0f, -back.x)));
        p.axis2 = viewRotation.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
    }
    // normalDirection blends two parts of the normal as an angle from 0 to 90 degrees. At 0 the
    // cosine weight normalA is at its largest and normalP is zero; at 1 normalA is practically 0
    // and normalP has full length along the quad's facing direction.
    const float theta = settings.normalDirection * static_cast<float>(M_PI / 2);
    p.normalA = std::cos(theta) * (settings.renderMode == kParticleRenderBillboard ? 0.70710677f : 1.0f);
    const Matrix3x3f N = CameraToWorldRotation(view);
    // The facing part of the normals, in the world: the quad's view-space normal brought back by
    // N (the view-space normal itself would hold only for a camera that is not turned).
    if (settings.renderMode == kParticleRenderHorizontal || settings.renderMode == kParticleRenderVertical)
        p.normalP = N.MultiplyVector3(NormalizedOrZero(Cross(p.axis1, p.axis2)) * std::sin(theta));
    else
        p.normalP = N.MultiplyVector3(Vector3f(0.0f, 0.0f, std::sin(theta)));
    return p;
}

// The render data's arrays for n particles (frames only when asked), freed with the object.
struct RenderDataBlock
{
    ParticleRenderData data;
    explicit RenderDataBlock(size_t n, bool frames)
    {
        // At least one element is requested, so n = 0 does not ask for an empty block. Colours and
        // sizes stay uninitialised until EvaluateRenderData fills them; only the frames start at
        // 0.
        data.color = static_cast<ColorRGBA32*>(MIREL_MALLOC_ALIGNED(kMemParticles, std::max<size_t>(n, 1) * sizeof(ColorRGBA32), 16));
        data.size = static_cast<float*>(MIREL_MALLOC_ALIGNED(kMemParticles, std::max<size_t>(n, 1) * sizeof(float), 16));
        if (frames)
        {
            data.frame = static_cast<float*>(MIREL_MALLOC_ALIGNED(kMemParticles, std::max<size_t>(n, 1) * sizeof(float), 16));
            if (data.frame != nullptr)
                std::fill(data.frame, data.frame + n, 0.0f);
        }
    }
    ~RenderDataBlock()
    {
        MIREL_FREE(kMemParticles, data.color);
        MIREL_FREE(kMemParticles, data.size);
        MIREL_FREE(kMemParticles, data.frame);
    }
    // Must be checked before the arrays are used, as each of the allocations can fail on its own.
    // The frame array counts only when it was asked for.
    bool Valid(bool frames) const { return data.color != nullptr && data.size != nullptr && (!frames || data.frame != nullptr); }
    RenderDataBlock(const RenderDataBlock&) = delete;
    RenderDataBlock& operator=(const RenderDataBlock&) = delete;
};

// One mesh slot's streams, when it has vertices.
bool ReadMeshStreams(Mesh& mesh, ParticleMeshStreams& out)
{
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    static const float kNormal[3] = {0.0f, 0.0f, 1.0f};
    static const float kTangent[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const VertexData& vertices = mesh.GetVertexData();
    out.vertexCount = mesh.GetVertexCount();
    if (out.vertexCount == 0 || vertices.GetDataPtr() == nullptr || !vertices.GetChannel(kVertexChannelVertex).IsValid())
        return false;
    // A channel the mesh lacks points at one constant with stride 0, so stepping from vertex to
    // vertex reads the same value again: white, a zero texture coordinate, or the default normal
    // and tangent. The vertex writers then need no special case.
    auto stream = [&](int channel, const uint8_t*& data, uint32_t& stride, const void* fallback) {
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (!info.IsValid())
        {
            data = static_cast<const uint8_t*>(fallback);
            stride = 0;
            return;
        }
        const StreamInfo& s = vertices.GetStream(info.stream);
        data = vertices.GetDataPtr() + s.offset + info.offset;
        stride = s.stride;
    };
    stream(kVertexChannelVertex, out.position, out.positionStride, kZero);
    stream(kVertexChannelNormal, out.normal, out.normalStride, kNormal);
    stream(kVertexChannelColor, out.color, out.colorStride, kWhite);
    stream(kVertexChannelTexCoord0, out.uv, out.uvStride, kZero);
    stream(kVertexChannelTangent, out.tangent, out.tangentStride, kTangent);
    const Mesh::IndexContainer& indices = mesh.GetIndexBuffer();
    // The index container is measured in bytes, hence the division by the size of a 16-bit index.
    // The pointers are borrowed from the mesh and hold only while its data stays unchanged.
    out.indices = reinterpret_cast<const uint16_t*>(indices.data());
    out.indexCount = static_cast<uint32_t>(indices.size() / sizeof(uint16_t));
    return true;
}

void DrawMeshParticles(ParticleSystemRenderer& renderer, ParticleBuffer& buffer, const ParticleRenderData& data, const Quelvar::ChannelAssigns& channels,
                       const Matrix4x4f& view, const Matrix4x4f& world)
{
    ParticleMeshStreams meshes[ParticleSystemRenderer::kMaxMeshes];
    int meshCount = 0;
    for (const PPtr<Mesh>& slot : renderer.meshes)
    {
        Mesh* mesh = slot.Get();
        // The slot in meshes is kept only on success, so empty or vertexless slots are skipped and
        // the usable meshes sit together at the front, which meshOf relies on.
        if (mesh != nullptr && ReadMeshStreams(*mesh, meshes[meshCount]))
            ++meshCount;
    }
    if (meshCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    // Normal and tangent as the pass asks (a tangent brings its normal), with position, colour
    // and the first texture coordinate.
    uint32_t normalTangent = channels.sourceMask & ((1u << kVertexChannelNormal) | (1u << kVertexChannelTangent));
    // After this, a tangent without a normal cannot occur, so the choice of writer below has just
    // three cases. The mask passed to Reserve has to match the layout that writer produces.
    if (normalTangent & (1u << kVertexChannelTangent))
        normalTangent |= 1u << kVertexChannelNormal;
    const uint32_t mask = normalTangent | (1u << kVertexChannelVertex) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
    const size_t count = buffer.Count();
    // Splits 0 to 1 into equal parts, one per mesh: with three meshes, r = 0.5 fails 1/3, passes
    // 2/3 and picks index 1. The loop stops at the last mesh, whatever r is. The choice depends on
    // the particle's seed alone, so the sizing pass and the writing pass agree, and a particle
    // keeps its mesh from frame to frame while the usable meshes stay the same.
    auto meshOf = [&](size_t i) -> const ParticleMeshStreams& {
        const float r = ParticleRandom(buffer.randomSeed[i], kMeshSeedSalt);
        int k = 0;
        while (k + 1 < meshCount && !(r < static_cast<float>(k + 1) / static_cast<float>(meshCount)))
            ++k;
        return meshes[k];
    };
    size_t next = 0;
    while (next < count)
    {
        // Particles join while the batch's vertices and indices stay within 16-bit indices and
        // the index limit; one whose mesh alone is larger is not drawn.
        uint32_t vertices = 0, indices = 0;
        size_t end = next;
        while (end < count)
        {
            const ParticleMeshStreams& mesh = meshOf(end);
            if (mesh.vertexCount > kMeshBatchVertexLimit || mesh.indexCount > kMeshBatchIndexLimit)
            {
                if (end == next)
                    ++next;
                break;
            }
            if (vertices + mesh.vertexCount > kMeshBatchVertexLimit || indices + mesh.indexCount > kMeshBatchIndexLimit)
                break;
            vertices += mesh.vertexCount;
            indices += mesh.indexCount;
            ++end;
        }
        if (end == next)
            continue;
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        // When the buffer cannot be had, the remaining particles are not drawn; batches drawn
        // before this one stand.
        if (!vbo->Reserve(mask, vertices, indices, kDrawIndexedTriangles, &vertexMemory, &indexMemory))
            return;
        uint8_t* out = static_cast<uint8_t*>(vertexMemory);
        uint16_t* outIndices = static_cast<uint16_t*>(indexMemory);
        uint32_t written = 0, writtenIndices = 0;
        for (size_t i = next; i < end; ++i)
        {
            const ParticleMeshStreams& mesh = meshOf(i);
            // A quaternion for a turn by an angle about an axis holds the axis times the sine of
            // half the angle, and the cosine of that half. The axis has to be of unit length for
            // the result to be a pure rotation.
            const float half = 0.5f * buffer.rotation[i];
            const Vector3f axis = buffer.hasAxis ? buffer.axisOfRotation[i] : kParticleDefaultAxis;
            const float s = std::sin(half);
            const Quaternionf q(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
            Matrix4x4f T;
            T.SetTR(buffer.position[i], q);
            // Copied before the size goes in, so normals and tangents are turned but not
            // stretched.
            const Matrix3x3f rotation(T);
            Matrix4x4f vertexMatrix = T;
            const float size = data.size[i];
            // Scales the three rotation columns and leaves the translation in elements 12 to 14
            // alone: at size 2, a mesh vertex one unit from the mesh origin ends up two units from
            // the particle's position.
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    vertexMatrix[c * 4 + r] *= size;
            if (normalTangent == 0)
                out = WriteMeshVertices(mesh, data.color[i], vertexMatrix, rotation, out);
            else if (normalTangent == (1u << kVertexChannelNormal))
                out = WriteMeshVerticesWithNormals(mesh, data.color[i], vertexMatrix, rotation, out);
            else
                out = WriteMeshVerticesWithNormalsAndTangents(mesh, data.color[i], vertexMatrix, rotation, out);
            // Mesh indices count from 0, so they are moved up by the vertices already in the
            // batch: after a first mesh of 4 vertices, index 0 of the second becomes 4.
            for (uint32_t k = 0; k < mesh.indexCount; ++k)
                outIndices[writtenIndices + k] = static_cast<uint16_t>(mesh.indices[k] + written);
            written += mesh.vertexCount;
            writtenIndices += mesh.indexCount;
        }
        vbo->Release(written, writtenIndices);
        // Unlike the quads, mesh vertices are left in the simulation space, so the device needs
        // the real view matrix and the system's world matrix.
        device.SetViewMatrix(view);
        device.SetWorldMatrix(world);
        vbo->Draw(channels);
        next = end;
    }
}

// Depth, youngest or oldest first as 32-bit keys, sorted ascending.
struct SortKey
{
    int32_t index;
    int32_t key;
};
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(label, mode, kRendererType)
{
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::InitializeClass()
{
    // Batches of this renderer type reach RenderMultiple through this registration; CleanupClass
    // takes it out again by storing null.
    SetBatchMultiItemRender(kRendererType, &ParticleSystemRenderer::RenderMultiple);
}

void ParticleSystemRenderer::CleanupClass()
{
    SetBatchMultiItemRender(kRendererType, nullptr);
}

void ParticleSystemRenderer::RegisterClass()
{
    // The parent class has to be registered before a class that names it as its base, so it is
    // registered here if nobody has done so yet.
    if (Object::GetClassInfo(ClassID(Renderer)) == nullptr)
        Renderer::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Renderer), "ParticleSystemRenderer", sizeof(ParticleSystemRenderer),
                              &ProduceObject<ParticleSystemRenderer>, false);
}

void ParticleSystemRenderer::ComputeLocalBounds()
{
    m_TransformInfo.localAABB = m_LocalBounds;
}

void ParticleSystemRenderer::SetLocalBounds(const AABB& box)
{
    // The box is stored before BoundsChanged is called, because ComputeLocalBounds answers from
    // the stored copy.
    m_LocalBounds = box;
    BoundsChanged();
    SetQueuedForUpdate(true);
}

void ParticleSystemRenderer::Render(int, const Quelvar::ChannelAssigns& channels)
{
    // A single draw takes the batch path as a run of one, so both ways of drawing share the job
    // wait and the chunk logic.
    BatchItem item{Matrix4x4f::identity, this, 0, 0};
    RenderMultiple(&item, 1, channels);
}

size_t ParticleSystemRenderer::CountRenderedParticles(ParticleSystem& system)
{
    size_t n = system.particles.Count();
    ForEachRendererlessChild(system, [&](ParticleSystem& child) { n += child.particles.Count(); });
    return n;
}

void ParticleSystemRenderer::EnableAxisArraysRecursive(ParticleSystem& system)
{
    system.EnsureAxisArrays();
    ForEachRendererlessChild(system, [](ParticleSystem& child) { child.EnsureAxisArrays(); });
}

void ParticleSystemRenderer::UpdateBounds(ParticleSystem& system, ParticleSystemRenderer& renderer, MinMaxAABB& box, bool first)
{
    Transform* transform = renderer.GetGameObjectPtr() != nullptr ? renderer.GetGameObject().QueryComponent<Transform>() : nullptr;
    auto add = [&](ParticleSystem& s, bool start) {
        const MinMaxAABB own(s.runtime->boundsMin, s.runtime->boundsMax);
        AABB local(own);
        // Bounds of a system that simulates in world space are world bounds, so they are brought
        // into the renderer's local space by undoing position and rotation, but not scale. Without
        // a transform they are used as they are.
        if (!s.settings->localSpace && transform != nullptr)
            InverseTransformAABB(AABB(own), transform->GetPosition(), transform->GetRotation(), local);
        // Only the first system may replace the box; the children are added with start false, so
        // they can only grow it.
        if (start)
            box = MinMaxAABB(local);
        else
        {
            box.Encapsulate(local.GetMin());
            box.Encapsulate(local.GetMax());
        }
    };
    add(system, first);
    ForEachRendererlessChild(system, [&](ParticleSystem& child) { add(child, false); });
}

size_t ParticleSystemRenderer::GatherParticles(ParticleBuffer& destination, ParticleRenderData& data, ParticleSystem& system, size_t at, bool first)
{
    size_t appended = 0;
    auto gather = [&](ParticleSystem& s) {
        const size_t n = s.particles.Count();
        const size_t start = at + appended;
        // The destination already has its final size and is filled in place. A system that would
        // run past the end is left out whole, and appended does not move, so a later, smaller one
        // may still fit.
        if (n == 0 || start + n > destination.Count())
            return;
        destination.Append(s.particles, start, destination.hasAxis != 0 && s.particles.hasAxis != 0, false);
        // Gathered systems may simulate in different spaces, so those in local space are carried
        // into world space here. Points take the translation; velocities and axes are directions
        // and take only the rotation. GenerateGeometry counts on this when it keeps the identity
        // as world matrix.
        if (s.settings->localSpace)
        {
            const Matrix4x4f m = TransformMatrixNoScale(s);
            for (size_t i = start; i < start + n; ++i)
            {
                destination.position[i] = m.MultiplyPoint3(destination.position[i]);
                destination.velocity[i] = m.MultiplyVector3(destination.velocity[i]);
                destination.animatedVelocity[i] = m.MultiplyVector3(destination.animatedVelocity[i]);
                if (destination.hasAxis)
                    destination.axisOfRotation[i] = m.MultiplyVector3(destination.axisOfRotation[i]);
            }
        }
        // The modules read the system's own particles; their results land at the gathered place.
        ParticleRenderData shifted{data.color + start, data.size + start, data.frame != nullptr ? data.frame + start : nullptr};
        ParticleRenderData own{shifted.color, shifted.size, shifted.frame};
        // EvaluateRenderData writes at the buffer's own indices: shift the arrays back by 0.
        s.EvaluateRenderData(s.particles, own, 0, n);
        appended += n;
    };
    if (first || system.GetRenderer() == nullptr)
        gather(system);
    ForEachRendererlessChild(system, gather);
    return appended;
}

void ParticleSystemRenderer::GenerateGeometry(ParticleSystem& system, ParticleSystemRenderer& renderer, const Quelvar::ChannelAssigns& channels,
                                              ParticleQuadVertex* destination, size_t n)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view;
    std::memcpy(view.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    const ParticleRendererSettings& settings = renderer.settings;
    const bool meshMode = settings.renderMode == kParticleRenderMesh;
    const bool frames = system.textureSheet->enabled != 0;

    ParticleBuffer* buffer = &system.particles;
    ParticleBuffer local;
    void* block = nullptr;
    // n includes the children, so a larger n than the system's own count means some child has
    // particles. Without any, the system's live buffer is used directly and no copy is made.
    const bool gathered = buffer->Count() < n;
    if (gathered)
    {
        block = MIREL_MALLOC_ALIGNED(kMemParticles, ParticleBuffer::kMaxBytesPerParticle * n, 16);
        if (block == nullptr)
            return;
        local.hasAxis = meshMode ? 1 : 0;
        local.BindExternal(block, n);
        buffer = &local;
    }
    if (buffer->Count() == 0)
    {
        MIREL_FREE(kMemParticles, block);
        return;
    }
    if (meshMode)
        buffer->EnableAxis();
    const size_t count = buffer->Count();
    Matrix4x4f world = Matrix4x4f::identity;
    // Only ungathered local-space particles still need the system's matrix; gathered ones are in
    // world space by the time they are drawn.
    if (system.settings->localSpace && !gathered)
        world = TransformMatrixNoScale(system);

    RenderDataBlock render(count, frames);
    if (!render.Valid(frames))
    {
        MIREL_FREE(kMemParticles, block);
        return;
    }
    if (gathered)
    {
        GatherParticles(*buffer, render.data, system, 0, true);
        // Here the sort follows the evaluation, because colours and sizes came from each system's
        // own modules at its own indices. They are passed along so that they move together with
        // their particles.
        if (settings.sortMode != 0)
            SortParticles(view, *buffer, settings.sortMode, &render.data);
    }
    else
    {
        if (settings.sortMode != 0)
        {
            Matrix4x4f viewWorld;
            MultiplyMatrices3x4(view, world, viewWorld);
            // This sort reorders the system's live particles, which is possible only because the
            // update jobs have finished. Nothing has been evaluated yet, so there is no render
            // data to carry along.
            SortParticles(viewWorld, *buffer, settings.sortMode, nullptr);
        }
        system.EvaluateRenderData(*buffer, render.data, 0, count);
    }

    if (meshMode)
        DrawMeshParticles(renderer, *buffer, render.data, channels, view, world);
    else
    {
        const ParticleFrameParams params = MakeFrameParams(system, settings, view);
        Matrix4x4f M;
        // View and world are joined so that the quads come out in view space. The device's view
        // matrix is therefore the identity while they are drawn, here and in DrawBatch, and is put
        // back afterwards.
        MultiplyMatrices3x4(view, world, M);
        const Matrix3x3f N = CameraToWorldRotation(view);
        if (destination != nullptr)
            WriteParticleQuads(destination, params, settings, *buffer, render.data, 0, count, M, N);
        else if (DynamicVBO* vbo = device.GetDynamicVBO())
        {
            for (size_t first = 0; first < count;)
            {
                // A system too large for one chunk is drawn in pieces of four vertices per
                // particle. The pieces follow the sorted order, so the sorting holds across them.
                const size_t m = std::min<size_t>(kMaxParticlesPerChunk, count - first);
                void* vertices = nullptr;
                if (!vbo->Reserve(kQuadChannelMask, static_cast<uint32_t>(4 * m), 0, kDrawQuads, &vertices, nullptr))
                    break;
                WriteParticleQuads(static_cast<ParticleQuadVertex*>(vertices), params, settings, *buffer, render.data, first, first + m, M, N);
                vbo->Release(static_cast<uint32_t>(4 * m), 0);
                device.SetViewMatrix(Matrix4x4f::identity);
                vbo->Draw(channels);
                device.SetViewMatrix(view);
                first += m;
            }
        }
    }
    MIREL_FREE(kMemParticles, block);
}

void ParticleSystemRenderer::DrawBatch(const BatchItem* items, size_t k, size_t total, const Quelvar::ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f view;
    std::memcpy(view.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
    DynamicVBO* vbo = device.GetDynamicVBO();
    ParticleQuadVertex* chunk = nullptr;
    // A run that fits shares one reservation, which the systems fill one after another. Otherwise
    // chunk stays null, and GenerateGeometry reserves and draws for each system itself.
    if (total <= kMaxParticlesPerChunk)
    {
        void* vertices = nullptr;
        if (vbo == nullptr || !vbo->Reserve(kQuadChannelMask, static_cast<uint32_t>(4 * total), 0, kDrawQuads, &vertices, nullptr))
            return;
        chunk = static_cast<ParticleQuadVertex*>(vertices);
    }
    size_t written = 0;
    for (size_t i = 0; i < k; ++i)
    {
        ParticleSystem* system = SystemOf(items[i].renderer);
        if (system == nullptr)
            continue;
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(items[i].renderer);
        const size_t n = CountRenderedParticles(*system);
        if (n == 0 || renderer.GetRenderMode() == kParticleRenderMesh)
            continue;
        // Each system starts four vertices per particle after the previous one: following 10
        // particles, the next system writes from vertex 40.
        GenerateGeometry(*system, renderer, channels, chunk != nullptr ? chunk + 4 * written : nullptr, n);
        written += n;
    }
    if (chunk == nullptr)
        return;
    vbo->Release(static_cast<uint32_t>(4 * std::min(written, total)), 0);
    device.SetViewMatrix(Matrix4x4f::identity);
    vbo->Draw(channels);
    // A quad is two triangles and four vertices. A run of one item saved no draw call and is not
    // counted as batching.
    if (k > 1)
        device.AddBatchingStats(static_cast<int>(2 * total), static_cast<int>(4 * total), static_cast<int>(k));
    device.SetViewMatrix(view);
}

void ParticleSystemRenderer::RenderMultiple(const BatchItem* items, size_t count, const Quelvar::ChannelAssigns& channels)
{
    // Particle counts and arrays may still be changing in update jobs, so this wait must come
    // before the first count is taken.
    ParticleSystem::SyncJobs();
    // The items from runStart up to i are waiting to be drawn, and total is the sum of their
    // particles. Were the chunk limit 1000, counts of 600, 300 and 200 would draw the first two
    // together as 900 and start a new run with the 200, which is drawn after the loop.
    size_t runStart = 0, total = 0;
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystem* system = SystemOf(items[i].renderer);
        const size_t n = system != nullptr ? CountRenderedParticles(*system) : 0;
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(items[i].renderer);
        if (renderer.GetRenderMode() == kParticleRenderMesh)
        {
            // Mesh particles draw themselves, after the quads queued before them.
            if (total != 0)
                DrawBatch(items + runStart, i - runStart, total, channels);
            if (n != 0)
                GenerateGeometry(*system, renderer, channels, nullptr, n);
            runStart = i + 1;
            total = 0;
            continue;
        }
        if (total + n <= kMaxParticlesPerChunk)
        {
            total += n;
            continue;
        }
        if (total != 0)
        {
            DrawBatch(items + runStart, i - runStart, total, channels);
            runStart = i;
            total = n;
            // The item that ended the run can be too large for a chunk by itself. It is drawn at
            // once, so a waiting run never exceeds the limit.
            if (total > kMaxParticlesPerChunk)
            {
                DrawBatch(items + i, 1, n, channels);
                runStart = i + 1;
                total = 0;
            }
        }
        else
        {
            // One system alone above the chunk: it draws itself in pieces.
            DrawBatch(items + i, 1, n, channels);
            runStart = i + 1;
        }
    }
    if (total != 0)
        DrawBatch(items + runStart, count - runStart, total, channels);
}

void SortParticles(const Matrix4x4f& matrix, ParticleBuffer& buffer, int mode, ParticleRenderData* data)
{
    const size_t count = buffer.Count();
    if (mode == 0 || count < 2)
        return;
    SortKey stackKeys[kSortKeysOnStackBytes / sizeof(SortKey)];
    SortKey* keys = stackKeys;
    // The keys live on the heap for larger counts. If that allocation fails, the particles keep
    // their order and are still drawn.
    const bool onStack = count * sizeof(SortKey) + 15 < kSortKeysOnStackBytes;
    if (!onStack)
    {
        keys = static_cast<SortKey*>(MIREL_MALLOC_ALIGNED(kMemParticles, count * sizeof(SortKey), 16));
        if (keys == nullptr)
            return;
    }
    for (size_t i = 0; i < count; ++i)
    {
        // The key is clamped as a float before the cast, since 2147483520 is the largest float
        // below 2^31 and converting anything greater would overflow. Depths beyond about 53687
        // units therefore share one key, and a key that is not finite becomes 0.
        float key;
        if (mode == 1)
        {
            const Vector3f& p = buffer.position[i];
            // Elements 2, 6 and 10 are the row that yields view-space z; the translation is left
            // out because it shifts all keys alike. Farther particles have smaller z and come
            // first: -10 gives -400000 and -2 gives -80000, so near particles are drawn over far
            // ones.
            key = 40000.0f * (matrix[2] * p.x + matrix[6] * p.y + matrix[10] * p.z);
        }
        else
        {
            // lifetime counts down, so the difference is the time lived so far. Ages of 1 and 3
            // seconds give 40000 and 120000 in mode 2, youngest first; the negative factor of the
            // other modes puts the oldest first.
            const float age = buffer.startLifetime[i] - buffer.lifetime[i];
            key = (mode == 2 ? 40000.0f : -40000.0f) * age;
        }
        // Keys beyond the Int32 range (or not a number) are held to it.
        key = std::isfinite(key) ? std::clamp(key, -2147483520.0f, 2147483520.0f) : 0.0f;
        keys[i] = SortKey{static_cast<int32_t>(i), static_cast<int32_t>(key)};
    }
    // std::sort does not keep the order of equal keys, so particles whose keys match may trade
    // places.
    std::sort(keys, keys + count, [](const SortKey& a, const SortKey& b) { return a.key < b.key; });
    // Position j takes particle keys[j].index; apply by swaps, tracking where each original
    // particle is now (where[]) and which original is at each slot (held[]).
    dynamic_array<int32_t> where(kMemParticles), held(kMemParticles);
    where.resize_uninitialized(count);
    held.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        where[i] = held[i] = static_cast<int32_t>(i);
    for (size_t j = 0; j < count; ++j)
    {
        const int32_t wanted = keys[j].index;
        // Earlier swaps may have moved the wanted particle, so its present slot is looked up. For
        // A, B, C and the wanted order 2, 0, 1, step 0 swaps slots 0 and 2 to give C, B, A; step 1
        // finds A in slot 2 and swaps to give C, A, B; step 2 finds B in place. Slots below j are
        // final and are not touched again.
        const size_t from = static_cast<size_t>(where[wanted]);
        if (from == j)
            continue;
        buffer.Swap(j, from);
        if (data != nullptr)
        {
            std::swap(data->color[j], data->color[from]);
            std::swap(data->size[j], data->size[from]);
            if (data->frame != nullptr)
                std::swap(data->frame[j], data->frame[from]);
        }
        const int32_t displaced = held[j];
        // Both tables have to follow the swap: the particle pushed out of slot j now sits at from,
        // and a later step will look for it there.
        held[from] = displaced;
        where[displaced] = static_cast<int32_t>(from);
        held[j] = wanted;
        where[wanted] = static_cast<int32_t>(j);
    }
    if (!onStack)
        MIREL_FREE(kMemParticles, keys);
}
