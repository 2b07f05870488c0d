/*
 * Transforms vertices for dynamic batching and skins meshes on the CPU, handing the loops to
 * kernels where the layout allows. For batching, PlanTransformVertices inspects the channel layout
 * and picks an interleaved kernel or the per-channel loop; TransformVertices then runs that
 * choice, and its overload without a plan does both steps in one call. Skinning is separate:
 * DeformSkinnedMesh checks the record and picks a kernel by bone count and by the channels to
 * skin. Nothing is remembered between calls except in the caller's plan and record.
 */
#include "Runtime/Graphics/StandIn/VertexData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Math/TransformVertexKernels.h"

#include <cstring>

namespace
{
// Bytes per channel in the written vertex, indexed by channel number. A mask of position, normal
// and uv0 gives 12 + 12 + 8 = 32 bytes per vertex.
const size_t kDefaultChannelBytes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};

void ReadFloat3(const uint8_t* source, float out[3])
{
    std::memcpy(out, source, sizeof(float) * 3);
}

// The interleaved kernels serve the usual layout: position (then normal) at the start of one
// stream, the copied channels (colour, uv0, uv1) one after another in the same stream, no tangent.
// Answers the kernel (null when the layout is another) and the first copied channel.
TransformVerticesFunc ChooseKernel(const StrideIterator channels[kVertexChannelCount], uint32_t channelMask, int& copyChannel)
{
    copyChannel = -1;
    const StrideIterator& position = channels[0];
    // The kernels need a position and take no tangent, so bit 0 must be set with a real pointer
    // and bit 5 must be clear.
    if ((channelMask & 1u) == 0 || (channelMask & (1u << 5)) != 0 || position.pointer == nullptr)
        return nullptr;
    const bool normals = (channelMask & 2u) != 0;
    // A normal must directly follow its 12-byte position at the same stride, because the kernel is
    // given no separate pointer for it.
    if (normals && (channels[1].pointer != position.pointer + 12 || channels[1].stride != position.stride))
        return nullptr;
    const uint8_t* copy = nullptr;
    size_t copyBytes = 0;
    for (int c = 2; c <= 4; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const StrideIterator& channel = channels[c];
        // Each copied channel must begin where the last one ended, since the kernel gets a single
        // pointer for the whole block. A gap or another order sends the layout to the per-channel
        // loop.
        if (channel.pointer == nullptr || channel.stride != position.stride || (copy != nullptr && channel.pointer != copy + copyBytes))
            return nullptr;
        if (copy == nullptr)
        {
            copy = channel.pointer;
            copyChannel = c;
        }
        copyBytes += kDefaultChannelBytes[c];
    }
    // Equal strides do not prove a shared stream, so the copied block must also fit within one
    // stride of the position.
    if (copy != nullptr && (copy < position.pointer || copy + copyBytes > position.pointer + position.stride))
        return nullptr; // another stream
    // The tables are indexed by the copied size in 4-byte words: no copied channel gives 0, colour
    // and uv0 give (4 + 8) / 4 = 3, and all three give 20 / 4 = 5.
    return (normals ? TransformVertexKernelsPositionNormal : TransformVertexKernelsPosition)[copyBytes / 4];
}

// Whether some written channel lies outside the first one's stream (its pointer and stride).
bool KeepsChannelsInOtherStreams(const StrideIterator channels[kVertexChannelCount], uint32_t channelMask)
{
    const StrideIterator* first = nullptr;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        // A channel with a null pointer is written as zeros, so it belongs to no stream.
        if ((channelMask & (1u << c)) == 0 || channels[c].pointer == nullptr)
            continue;
        if (first == nullptr)
            first = &channels[c];
        else if (channels[c].stride != first->stride || channels[c].pointer < first->pointer ||
                 channels[c].pointer >= first->pointer + first->stride)
            return true;
    }
    return false;
}

// The plain per-channel loop: any layout, one vertex and one channel at a time.
void TransformEachChannel(const StrideIterator channels[kVertexChannelCount], uint32_t channelMask, uint8_t* destination,
                          const Matrix4x4f& matrix, int vertexCount)
{
    uint8_t* out = destination;
    for (int v = 0; v < vertexCount; ++v)
    {
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((channelMask & (1u << c)) == 0)
                continue;
            const size_t bytes = kDefaultChannelBytes[c];
            const StrideIterator& channel = channels[c];
            if (channel.pointer == nullptr)
            {
                // The zeros still take up the channel's bytes, so the channels after it keep their
                // offsets in the vertex.
                std::memset(out, 0, bytes);
                out += bytes;
                continue;
            }
            const uint8_t* source = channel.pointer + channel.stride * static_cast<size_t>(v);
            if (c == 0 || c == 1 || c == 5)
            {
                float in[3];
                ReadFloat3(source, in);
                const Vector3f value(in[0], in[1], in[2]);
                const Vector3f result = c == 0 ? matrix.MultiplyPoint3(value) : matrix.MultiplyVector3(value);
                const float written[3] = {result.x, result.y, result.z};
                std::memcpy(out, written, sizeof(written));
                if (c == 5)
                    std::memcpy(out + 12, source + 12, sizeof(float)); // w: handedness, copied
            }
            else
                std::memcpy(out, source, bytes);
            out += bytes;
        }
    }
}
} // namespace

void PlanTransformVertices(const StrideIterator channels[kVertexChannelCount], uint32_t channelMask, VertexTransformPlan& plan)
{
    plan.kernel = ChooseKernel(channels, channelMask, plan.copyChannel);
    // The kernels take one interleaved stream: nothing lives elsewhere then.
    plan.multiStream = plan.kernel == nullptr && KeepsChannelsInOtherStreams(channels, channelMask);
}

bool TransformVertices(const VertexTransformPlan& plan, const StrideIterator channels[kVertexChannelCount], uint32_t channelMask,
                       uint8_t* destination, const Matrix4x4f& matrix, int vertexCount)
{
    if (plan.kernel != nullptr)
    {
        const StrideIterator& position = channels[0];
        // The end pointer lies one stride past the start of the last vertex. Without a copied
        // channel the position pointer fills the copy argument, and the plan holds the table entry
        // for zero copied words.
        plan.kernel(position.pointer, position.pointer + position.stride * static_cast<size_t>(vertexCount),
                    plan.copyChannel >= 0 ? channels[plan.copyChannel].pointer : position.pointer, matrix.GetPtr(), destination, position.stride,
                    nullptr);
        return false;
    }
    TransformEachChannel(channels, channelMask, destination, matrix, vertexCount);
    return plan.multiStream;
}

bool TransformVertices(const StrideIterator channels[kVertexChannelCount], uint32_t channelMask, uint8_t* destination,
                       const Matrix4x4f& matrix, int vertexCount)
{
    VertexTransformPlan plan;
    PlanTransformVertices(channels, channelMask, plan);
    return TransformVertices(plan, channels, channelMask, destination, matrix, vertexCount);
}

void SkinMeshInfo::Release(SkinMeshInfo& info)
{
    if (info.allocatedBuffer != nullptr)
        MIREL_FREE(kMemVertexData, info.allocatedBuffer);
    // Clearing the pointer makes a second Release of the same record do nothing.
    info.allocatedBuffer = nullptr;
}

bool DeformSkinnedMesh(SkinMeshInfo& info)
{
    // Missing bones or a vertex count of zero or less also answer false. Past this check the count
    // is positive, so it converts to size_t below without wrapping.
    if (info.inVertices == nullptr || info.outVertices == nullptr || info.influences == nullptr || info.bones == nullptr || info.vertexCount <= 0)
        return false;
    const uint8_t* begin = static_cast<const uint8_t*>(info.inVertices);
    const void* end = begin + static_cast<size_t>(info.inStride) * info.vertexCount;
    // Tangents take precedence: skinTangents selects the kernel for position, normal and tangent
    // even when skinNormals is false.
    const int channels = info.skinTangents ? 2 : (info.skinNormals ? 1 : 0);
    // The bone count also decides which type the untyped influences pointer is read as, so the two
    // fields must agree.
    switch (info.bonesPerVertex)
    {
    case 1:
    {
        const int32_t* influences = static_cast<const int32_t*>(info.influences);
        if (channels == 0)
            SkinVerticesNeon1BonePosition(info.bones, begin, end, influences, info.outVertices);
        else if (channels == 1)
            SkinVerticesNeon1BonePositionNormal(info.bones, begin, end, influences, info.outVertices);
        else
            SkinVerticesNeon1BonePositionNormalTangent(info.bones, begin, end, influences, info.outVertices);
        return true;
    }
    case 2:
    {
        const BoneInfluence2* influences = static_cast<const BoneInfluence2*>(info.influences);
        if (channels == 0)
            SkinVerticesNeon2BonesPosition(info.bones, begin, end, influences, info.outVertices);
        else if (channels == 1)
            SkinVerticesNeon2BonesPositionNormal(info.bones, begin, end, influences, info.outVertices);
        else
            SkinVerticesNeon2BonesPositionNormalTangent(info.bones, begin, end, influences, info.outVertices);
        return true;
    }
    case 4:
    {
        const BoneInfluence* influences = static_cast<const BoneInfluence*>(info.influences);
        if (channels == 0)
            SkinVerticesNeon4BonesPosition(info.bones, begin, end, influences, info.outVertices);
        else if (channels == 1)
            SkinVerticesNeon4BonesPositionNormal(info.bones, begin, end, influences, info.outVertices);
        else
            SkinVerticesNeon4BonesPositionNormalTangent(info.bones, begin, end, influences, info.outVertices);
        return true;
    }
    default:
        return false;
    }
}
