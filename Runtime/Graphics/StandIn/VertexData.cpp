#include "Runtime/Graphics/StandIn/VertexData.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Math/TransformVertexKernels.h"

#include <cstring>

namespace
{
const size_t kDefaultChannelBytes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};

void ReadFloat3(const uint8_t* source, float out[3])
{
    std::memcpy(out, source, sizeof(float) * 3);
}

// The interleaved kernels serve the usual layout: position (then normal) at the start of one
// stream, the copied channels (colour, uv0, uv1) one after another in the same stream, no tangent.
bool TransformWithKernel(const StrideIterator channels[kVertexChannelCount], uint32_t channelMask, uint8_t* destination,
                         const Matrix4x4f& matrix, int vertexCount)
{
    const StrideIterator& position = channels[0];
    if ((channelMask & 1u) == 0 || (channelMask & (1u << 5)) != 0 || position.pointer == nullptr)
        return false;
    const bool normals = (channelMask & 2u) != 0;
    if (normals && (channels[1].pointer != position.pointer + 12 || channels[1].stride != position.stride))
        return false;
    const uint8_t* copy = nullptr;
    size_t copyBytes = 0;
    for (int c = 2; c <= 4; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const StrideIterator& channel = channels[c];
        if (channel.pointer == nullptr || channel.stride != position.stride || (copy != nullptr && channel.pointer != copy + copyBytes))
            return false;
        if (copy == nullptr)
            copy = channel.pointer;
        copyBytes += kDefaultChannelBytes[c];
    }
    if (copy != nullptr && (copy < position.pointer || copy + copyBytes > position.pointer + position.stride))
        return false; // another stream
    const TransformVerticesFunc kernel = (normals ? TransformVertexKernelsPositionNormal : TransformVertexKernelsPosition)[copyBytes / 4];
    if (kernel == nullptr)
        return false;
    kernel(position.pointer, position.pointer + position.stride * static_cast<size_t>(vertexCount), copy != nullptr ? copy : position.pointer,
           matrix.GetPtr(), destination, position.stride, nullptr);
    return true;
}
} // namespace

bool TransformVertices(const StrideIterator channels[kVertexChannelCount], uint32_t channelMask, uint8_t* destination,
                       const Matrix4x4f& matrix, int vertexCount)
{
    // The kernels take one interleaved stream: nothing lives elsewhere then.
    if (TransformWithKernel(channels, channelMask, destination, matrix, vertexCount))
        return false;

    bool multiStream = false;
    const StrideIterator* first = nullptr;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0 || channels[c].pointer == nullptr)
            continue;
        if (first == nullptr)
            first = &channels[c];
        else if (channels[c].stride != first->stride || channels[c].pointer < first->pointer ||
                 channels[c].pointer >= first->pointer + first->stride)
            multiStream = true;
    }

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
    return multiStream;
}

void SkinMeshInfo::Release(SkinMeshInfo& info)
{
    if (info.allocatedBuffer != nullptr)
        MIREL_FREE(kMemVertexData, info.allocatedBuffer);
    info.allocatedBuffer = nullptr;
}

bool DeformSkinnedMesh(SkinMeshInfo& info)
{
    if (info.inVertices == nullptr || info.outVertices == nullptr || info.influences == nullptr || info.bones == nullptr || info.vertexCount <= 0)
        return false;
    const uint8_t* begin = static_cast<const uint8_t*>(info.inVertices);
    const void* end = begin + static_cast<size_t>(info.inStride) * info.vertexCount;
    const int channels = info.skinTangents ? 2 : (info.skinNormals ? 1 : 0);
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
