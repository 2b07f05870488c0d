/*
 * Builds one destination mesh from chosen submeshes of several sources, in two steps that must
 * agree with each other. CombineMeshes checks its input before it touches the destination, then
 * CombineVertices copies the whole vertex set of each valid instance, channel by channel, and
 * CombineIndices shifts each instance's triangles by the number of vertices placed before it. Both
 * steps walk the instances in the same order and skip with the same IsCombineInstanceValid test,
 * which keeps every index on its own instance's vertices. Bounds and stream formats come last,
 * once the data is in place.
 */
#include "Runtime/Filters/Mesh/MeshCombiner.h"

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Channels the destination gets when any valid source has them (TexCoord1 also for a lightmap
// scale-offset); positions always.
constexpr uint32_t kCombinedOptionalChannels =
    kVertexChannelMaskNormal | kVertexChannelMaskTangent | kVertexChannelMaskTexCoord0 | kVertexChannelMaskTexCoord1 | kVertexChannelMaskColor;
// Tolerance handed to ComputeTransformScaleType, whose answer decides between the two ways of
// turning normals.
constexpr float kCombineScaleEpsilon = 1e-5f;

// Decides two things that must match: whether CombineVertices gives the destination a second UV
// channel for this instance, and whether it rescales those UVs. Scale 1 and offset 0 would change
// nothing.
bool HasLightmapTilingOffset(const CombineInstance& instance)
{
    return instance.lightmapTilingOffset != Vector4f(1, 1, 0, 0);
}

// One source channel as floats (colours as their four bytes): the channel itself when stored
// that way, else a converted copy in scratch. Null pointer when the source lacks the channel.
StrideIterator CombineSourceChannel(const Mesh& mesh, int channel, dynamic_array<uint8_t>& scratch)
{
    // The iterator returned may point into scratch, so it holds only until the next call with the
    // same buffer. Callers finish one channel of one instance before they ask for another.
    const VertexData& data = mesh.GetVertexData();
    if (!data.HasChannel(channel))
        return StrideIterator();
    // The readers copy raw bytes into Vector or ColorRGBA32 values, so only these two formats can
    // be read in place.
    const int wantedFormat = channel == kVertexChannelColor ? kChannelFormatColor : kChannelFormatFloat;
    if (data.GetChannel(channel).format == wantedFormat)
        return data.GetChannelIterator(channel);
    const uint32_t count = mesh.GetVertexCount();
    // Positions and normals keep this three-float size; the other channels override it below.
    size_t elementSize = sizeof(Vector3f);
    if (channel == kVertexChannelTangent)
        elementSize = sizeof(Vector4f);
    else if (channel == kVertexChannelTexCoord0 || channel == kVertexChannelTexCoord1)
        elementSize = sizeof(Vector2f);
    else if (channel == kVertexChannelColor)
        elementSize = sizeof(ColorRGBA32);
    // Leaving the bytes uninitialised is enough, because the getter chosen below writes the
    // elements for the whole vertex count.
    scratch.resize_uninitialized(elementSize * count);
    void* out = scratch.data();
    switch (channel)
    {
    case kVertexChannelVertex: mesh.GetVertices(static_cast<Vector3f*>(out)); break;
    case kVertexChannelNormal: mesh.GetNormals(static_cast<Vector3f*>(out)); break;
    case kVertexChannelTangent: mesh.GetTangents(static_cast<Vector4f*>(out)); break;
    case kVertexChannelTexCoord0: mesh.GetUV(0, static_cast<Vector2f*>(out)); break;
    case kVertexChannelTexCoord1: mesh.GetUV(1, static_cast<Vector2f*>(out)); break;
    default: mesh.GetColors32(static_cast<ColorRGBA32*>(out)); break;
    }
    // The converted copy is tightly packed, so the stride is the element size, whereas a channel
    // read in place keeps the stride of its stream.
    StrideIterator it;
    it.pointer = scratch.data();
    it.stride = elementSize;
    return it;
}

// Reads element v at a byte stride. Going through memcpy puts no alignment demand on the vertex
// data, whatever the stride is.
template<class T>
T CombineReadAt(const StrideIterator& it, uint32_t v)
{
    T value;
    std::memcpy(&value, it.pointer + it.stride * v, sizeof(T));
    return value;
}

// Counterpart of CombineReadAt. The iterator exposes a const pointer, so the cast is legitimate
// only for iterators over the destination's own writable data. Only sizeof(T) bytes are written,
// which leaves other channels interleaved in the same stride alone.
template<class T>
void CombineWriteAt(const StrideIterator& it, uint32_t v, const T& value)
{
    std::memcpy(const_cast<uint8_t*>(it.pointer) + it.stride * v, &value, sizeof(T));
}

// How one instance turns normals: the inverse transpose of its 3x3 part for a non-uniform scale
// (renormalised afterwards), else its 3x3 part divided by the uniform scale.
struct CombineNormalTransform
{
    Matrix4x4f matrix;
    // Tells CombineTransformNormal that the matrix does not keep lengths, so the result has to be
    // renormalised.
    bool nonUniform;
};

// Computed once per instance so that the per-vertex loops only multiply. With a uniform scale of
// 2, the 3x3 entries are multiplied by 0.5 and a pure rotation remains. With a scale of (2, 1, 1),
// the inverse transpose scales by (0.5, 1, 1), which keeps normals perpendicular to the stretched
// surface.
CombineNormalTransform MakeCombineNormalTransform(const Matrix4x4f& transform)
{
    CombineNormalTransform result;
    float scale = 1.0f;
    const TransformScaleType type = ComputeTransformScaleType(transform, scale, kCombineScaleEpsilon);
    result.nonUniform = type == kNonUniformScaleTransform;
    if (result.nonUniform)
    {
        Matrix3x3f inverseTranspose(transform);
        inverseTranspose.InvertTranspose();
        result.matrix = Matrix4x4f(inverseTranspose);
        return result;
    }
    result.matrix = transform;
    // Only the upper 3x3 entries are divided; the rest of the matrix stays as it was.
    const float inverse = 1.0f / scale;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            result.matrix.Get(r, c) *= inverse;
    return result;
}

// After a scale of (2, 1, 1), the normal (0.6, 0.8, 0) becomes (0.3, 0.8, 0) with length about
// 0.85, hence the division. A zero vector stays zero instead of being divided by zero. In the
// uniform case the input's length is kept, so a source normal that was not unit length is not
// corrected.
Vector3f CombineTransformNormal(const CombineNormalTransform& normal, const Vector3f& n)
{
    Vector3f out = normal.matrix.MultiplyVector3(n);
    if (normal.nonUniform)
    {
        const float length = Magnitude(out);
        if (length > 0.0f)
            out = out / length;
    }
    return out;
}

// Expands along the first row. Only the sign matters to CombineIndices: a scale of (-1, 1, 1)
// gives -1, a mirror, while a rotation gives 1.
float CombineDeterminant3x3(const Matrix4x4f& m)
{
    return m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) -
           m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
           m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
}

// Indices one instance's submesh holds (a strip counts as its largest triangle list).
uint32_t CombineIndexCapacity(const CombineInstance& instance)
{
    // The unchecked submesh lookup relies on the caller having passed IsCombineInstanceValid
    // first.
    const SubMesh& sub = instance.mesh->GetSubMeshFast(static_cast<unsigned>(instance.subMeshIndex));
    // A strip of n indices describes at most n - 2 triangles, so 5 indices need room for 9. Below
    // 3 the unsigned subtraction would wrap, so the answer is 0.
    if (sub.topology == kMeshTopologyTriangleStrip)
        return sub.indexCount >= 3 ? 3 * sub.indexCount - 6 : 0;
    return sub.indexCount;
}

// Sums in 64 bits so that many large sources cannot wrap the total and slip under the vertex
// limit. A mesh used by two instances counts twice, since its vertices are copied twice.
uint64_t CombinedVertexCount(const CombineInstances& instances)
{
    uint64_t total = 0;
    for (const CombineInstance& instance : instances)
        if (IsCombineInstanceValid(instance))
            total += instance.mesh->GetVertexCount();
    return total;
}
} // namespace

bool IsCombineInstanceValid(const CombineInstance& instance)
{
    // The order of the tests matters: null is ruled out before the mesh is used, and a negative
    // index before the cast to unsigned would turn it into a huge one.
    return instance.mesh != nullptr && instance.subMeshIndex >= 0 && static_cast<unsigned>(instance.subMeshIndex) < instance.mesh->GetSubMeshCount() &&
           instance.mesh->GetVertexData().GetDataPtr() != nullptr;
}

void CombineMeshes(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes, bool useMatrices)
{
    if (!destination.GetIsReadable())
    {
        ErrorStringObject(FormatString("Cannot combine into mesh that does not allow access: %s", destination.GetName()), destination.GetInstanceID());
        return;
    }
    // The whole array is checked before anything is written, so a refusal at the last instance
    // still leaves the destination as it was.
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const Mesh* mesh = instances[i].mesh;
        if (mesh == nullptr)
        {
            WarningStringObject(FormatString("Combine mesh instance %d is null.", static_cast<int>(i)), destination.GetInstanceID());
            continue;
        }
        // A bad index only warns and does not skip the rest of the loop body: the mesh must still
        // pass the access and self-combine checks, although the later steps ignore the instance.
        const int subMesh = instances[i].subMeshIndex;
        if (subMesh < 0 || static_cast<unsigned>(subMesh) >= mesh->GetSubMeshCount())
            WarningStringObject(FormatString("Submesh index %d is invalid for mesh %s.", subMesh, mesh->GetName()), mesh->GetInstanceID());
        if (!mesh->GetIsReadable())
        {
            ErrorStringObject(FormatString("Cannot combine mesh that does not allow access: %s", mesh->GetName()), mesh->GetInstanceID());
            return;
        }
        // The destination is cleared before the sources are read: as its own source it would be
        // read after it was emptied and resized.
        if (mesh == &destination)
        {
            ErrorStringObject(FormatString("Cannot combine a mesh into itself: %s", mesh->GetName()), mesh->GetInstanceID());
            return;
        }
    }
    // Indices are 16-bit: a larger total could not be addressed.
    if (CombinedVertexCount(instances) > Mesh::kMaxVertexCount)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", destination.GetInstanceID());
        return;
    }

    // This step clears the destination, so it has to run before CombineIndices sets up the
    // submeshes.
    CombineVertices(instances, destination, useMatrices);
    CombineIndices(instances, destination, mergeSubMeshes);
    destination.RecalculateBounds();
    destination.ApplyStreamFormats();
}

void CombineVertices(const CombineInstances& instances, Mesh& destination, bool useMatrices)
{
    // First pass: gather the totals, because the destination is sized once and then filled. The
    // 32-bit sum relies on the limit checked in CombineMeshes.
    uint32_t vertexCount = 0;
    uint32_t channels = kVertexChannelMaskVertex;
    bool skinned = false;
    uint32_t bindPoseCount = 0;
    for (const CombineInstance& instance : instances)
    {
        if (!IsCombineInstanceValid(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        vertexCount += mesh.GetVertexCount();
        channels |= mesh.GetAvailableChannels() & kCombinedOptionalChannels;
        if (HasLightmapTilingOffset(instance))
            channels |= kVertexChannelMaskTexCoord1;
        // One skinned source is enough to make the whole result skinned. Bind poses are counted
        // for every valid source, skinned or not, to match the copy loop at the end.
        skinned |= !mesh.GetBindposes().empty() && mesh.IsSkinned();
        bindPoseCount += static_cast<uint32_t>(mesh.GetBindposes().size());
    }

    // Filled as floats; ApplyStreamFormats below lays the result out in the mesh's own formats.
    destination.Clear(true);
    destination.ResizeVertices(vertexCount, channels, skinned ? kSkinnedStreamMasks : kDefaultStreamMasks, kFullPrecisionFormats);
    if (destination.GetVertexCount() != vertexCount)
        return; // no memory: the mesh stays cleared
    if (skinned)
    {
        Mesh::BoneInfluenceContainer& skin = destination.GetSkin();
        skin.resize_uninitialized(vertexCount);
        // Zeroed because sources without a matching skin write no influences of their own.
        std::memset(skin.data(), 0, sizeof(BoneInfluence) * vertexCount);
        destination.GetBindposes().resize_uninitialized(bindPoseCount);
    }

    // Scratch on the thread's temporary stack: no heap for ordinary instance counts.
    const bool transformNormals = useMatrices && (channels & (kVertexChannelMaskNormal | kVertexChannelMaskTangent)) != 0;
    dynamic_array<CombineNormalTransform> normalTransforms(kMemGeometryTemp);
    if (transformNormals)
    {
        // Kept parallel to instances, so that index i fits both arrays. Entries of invalid
        // instances stay uninitialised and must not be read; the channel loop skips them with the
        // same test.
        normalTransforms.resize_uninitialized(instances.size());
        for (size_t i = 0; i < instances.size(); ++i)
            if (IsCombineInstanceValid(instances[i]))
                normalTransforms[i] = MakeCombineNormalTransform(instances[i].transform);
    }

    const VertexData& target = destination.GetVertexData();
    dynamic_array<uint8_t> scratch(kMemGeometryTemp);
    // One pass over the instances per channel.
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        if ((channels & (1u << channel)) == 0)
            continue;
        const StrideIterator out = target.GetChannelIterator(channel);
        // Restarts at 0 for each channel and advances by the same counts, so a vertex lands in the
        // same slot in every channel.
        uint32_t first = 0;
        for (size_t i = 0; i < instances.size(); ++i)
        {
            const CombineInstance& instance = instances[i];
            if (!IsCombineInstanceValid(instance))
                continue;
            const Mesh& mesh = *instance.mesh;
            const uint32_t count = mesh.GetVertexCount();
            StrideIterator in = CombineSourceChannel(mesh, channel, scratch);
            switch (channel)
            {
            case kVertexChannelVertex:
                for (uint32_t v = 0; v < count; ++v)
                {
                    // Loaded data can hold vertices without positions: they combine at the origin.
                    const Vector3f p = in.pointer != nullptr ? CombineReadAt<Vector3f>(in, v) : Vector3f(0, 0, 0);
                    CombineWriteAt(out, first + v, useMatrices ? instance.transform.MultiplyPoint3(p) : p);
                }
                break;
            case kVertexChannelNormal:
                for (uint32_t v = 0; v < count; ++v)
                {
                    // Sources without normals get a fixed up vector, which is deliberately not
                    // turned by the instance's matrix.
                    Vector3f n = in.pointer != nullptr ? CombineReadAt<Vector3f>(in, v) : Vector3f(0, 1, 0);
                    if (in.pointer != nullptr && useMatrices)
                        n = CombineTransformNormal(normalTransforms[i], n);
                    CombineWriteAt(out, first + v, n);
                }
                break;
            case kVertexChannelTangent:
                for (uint32_t v = 0; v < count; ++v)
                {
                    Vector4f t = in.pointer != nullptr ? CombineReadAt<Vector4f>(in, v) : Vector4f(1, 0, 0, 1);
                    if (in.pointer != nullptr && useMatrices)
                    {
                        const Vector3f xyz = CombineTransformNormal(normalTransforms[i], Vector3f(t.x, t.y, t.z));
                        // Only the direction is transformed; w is carried over unchanged.
                        t = Vector4f(xyz.x, xyz.y, xyz.z, t.w);
                    }
                    CombineWriteAt(out, first + v, t);
                }
                break;
            case kVertexChannelTexCoord0:
                for (uint32_t v = 0; v < count; ++v)
                    CombineWriteAt(out, first + v, in.pointer != nullptr ? CombineReadAt<Vector2f>(in, v) : Vector2f(0, 0));
                break;
            case kVertexChannelTexCoord1:
            {
                // Without a second UV set the first one stands in, so a lightmap scale and offset
                // still has coordinates to act on. The failed lookup left scratch unused, so it
                // can be filled here.
                if (in.pointer == nullptr)
                    in = CombineSourceChannel(mesh, kVertexChannelTexCoord0, scratch);
                const Vector4f& so = instance.lightmapTilingOffset;
                const bool scaled = HasLightmapTilingOffset(instance);
                for (uint32_t v = 0; v < count; ++v)
                {
                    Vector2f uv = in.pointer != nullptr ? CombineReadAt<Vector2f>(in, v) : Vector2f(0, 0);
                    // With scale (0.5, 0.5) and offset (0.25, 0), the coordinate (0.5, 0.5)
                    // becomes (0.5, 0.25). If neither UV set exists, the zero default is written
                    // without the offset.
                    if (in.pointer != nullptr && scaled)
                        uv = Vector2f(uv.x * so.x + so.z, uv.y * so.y + so.w);
                    CombineWriteAt(out, first + v, uv);
                }
                break;
            }
            default: // colours
                for (uint32_t v = 0; v < count; ++v)
                    CombineWriteAt(out, first + v, in.pointer != nullptr ? CombineReadAt<ColorRGBA32>(in, v) : ColorRGBA32(255, 255, 255, 255));
                break;
            }
            first += count;
        }
    }

    if (!skinned)
        return;
    // Second walk over the sources, appending the bind poses one after another and moving bone
    // indices along with them.
    Mesh::BoneInfluenceContainer& skin = destination.GetSkin();
    Mesh::MatrixContainer& bindPoses = destination.GetBindposes();
    uint32_t first = 0;
    uint32_t bindPoseOffset = 0;
    for (const CombineInstance& instance : instances)
    {
        if (!IsCombineInstanceValid(instance))
            continue;
        const Mesh& mesh = *instance.mesh;
        const Mesh::BoneInfluenceContainer& sourceSkin = mesh.GetSkin();
        const uint32_t count = mesh.GetVertexCount();
        // A skin that does not cover each vertex exactly once is not copied, and those vertices
        // keep the zeroed influences.
        if (sourceSkin.size() == count)
        {
            for (uint32_t v = 0; v < count; ++v)
            {
                BoneInfluence influence = sourceSkin[v];
                // If the sources before this one brought 3 bind poses, bone 1 becomes bone 4.
                for (int k = 0; k < 4; ++k)
                    influence.boneIndex[k] += static_cast<int>(bindPoseOffset);
                skin[first + v] = influence;
            }
        }
        const Mesh::MatrixContainer& sourcePoses = mesh.GetBindposes();
        std::copy(sourcePoses.begin(), sourcePoses.end(), bindPoses.begin() + bindPoseOffset);
        // Advances even when the skin was not copied, because the poses were, and later sources
        // must point past them.
        bindPoseOffset += static_cast<uint32_t>(sourcePoses.size());
        first += count;
    }
}

void CombineIndices(const CombineInstances& instances, Mesh& destination, bool mergeSubMeshes)
{
    // Merged output collects all instances in one array, so the counts add up. Separate output
    // reuses the array for each instance, so the largest count is enough.
    uint32_t capacity = 0;
    for (const CombineInstance& instance : instances)
    {
        if (!IsCombineInstanceValid(instance))
            continue;
        const uint32_t count = CombineIndexCapacity(instance);
        capacity = mergeSubMeshes ? capacity + count : std::max(capacity, count);
    }

    dynamic_array<uint16_t> indices(kMemGeometryTemp);
    indices.reserve(capacity);
    Mesh::TemporaryIndexContainer triangles(kMemGeometryTemp);
    // Without merging, invalid instances also get a submesh, an empty one, so submesh i always
    // belongs to instance i.
    destination.SetSubMeshCount(mergeSubMeshes ? 1u : static_cast<unsigned>(instances.size()));
    uint32_t vertexOffset = 0;
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const CombineInstance& instance = instances[i];
        if (!mergeSubMeshes)
            indices.clear();
        if (IsCombineInstanceValid(instance))
        {
            instance.mesh->GetTriangles(triangles, static_cast<unsigned>(instance.subMeshIndex));
            // A mirroring matrix flips the winding: the triangle list is reversed.
            if (CombineDeterminant3x3(instance.transform) < 0.0f)
                std::reverse(triangles.begin(), triangles.end());
            // The offset turns source indices into destination ones: after a mesh of 4 vertices,
            // index 2 becomes 6. The narrowing cast relies on the vertex limit that CombineMeshes
            // enforces.
            for (uint32_t index : triangles)
                indices.push_back(static_cast<uint16_t>(index + vertexOffset));
            // Advances by the mesh's full vertex count, not by what the submesh uses, because
            // CombineVertices copies the full set.
            vertexOffset += instance.mesh->GetVertexCount();
        }
        if (!mergeSubMeshes)
            destination.SetIndicesComplex(indices.data(), static_cast<uint32_t>(indices.size()), static_cast<unsigned>(i), kMeshTopologyTriangles,
                                          Mesh::k16BitIndices);
    }
    if (mergeSubMeshes)
        destination.SetIndicesComplex(indices.data(), static_cast<uint32_t>(indices.size()), 0, kMeshTopologyTriangles, Mesh::k16BitIndices);
}
