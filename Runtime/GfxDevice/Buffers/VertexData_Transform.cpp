// The batching transforms of VertexData.h: the mesh's form (present channels, generic path and 18
// interleaved fast paths that give the same bytes) and the device's per-mask form with its plan.
#include "Runtime/GfxDevice/Buffers/VertexData.h"

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/TransformVertexKernels.h"

#include <cmath>
#include <cstring>

// ---- The mesh's form --------------------------------------------------------------------------

namespace
{
// Both paths go through these two, so the arithmetic (and its order) is the same: m * (p, 1) and
// r * d, with m and r column-major (r: the upper 3x3 in columns of 4).
inline void TransformPointBytes(const float* m, const uint8_t* in, uint8_t* out)
{
    float p[3];
    std::memcpy(p, in, sizeof(p));
    const float r[3] = {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12],
                        m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
                        m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
    std::memcpy(out, r, sizeof(r));
}

inline void TransformDirectionBytes(const float* r, const uint8_t* in, uint8_t* out)
{
    float d[3];
    std::memcpy(d, in, sizeof(d));
    const float o[3] = {r[0] * d[0] + r[4] * d[1] + r[8] * d[2],
                        r[1] * d[0] + r[5] * d[1] + r[9] * d[2],
                        r[2] * d[0] + r[6] * d[1] + r[10] * d[2]};
    std::memcpy(out, o, sizeof(o));
}

// The upper 3x3 of the matrix divided by the length of its first column (kept as it is when that
// length is 1e-6 or less), in the matrix's own column layout.
void NormalMatrix(const Matrix4x4f& matrix, float r[16])
{
    const float* m = matrix.GetPtr();
    std::memcpy(r, m, sizeof(float) * 16);
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (length > 1e-6f)
    {
        const float inverse = 1.0f / length;
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                r[column * 4 + row] = m[column * 4 + row] * inverse;
    }
}

const size_t kOutputBytes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};

void TransformVerticesGeneric(const StrideIterator channels[kVertexChannelCount], uint32_t vertexCount, const float* m, const float* r, uint8_t* out)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            const StrideIterator& channel = channels[c];
            if (channel.pointer == nullptr)
                continue;
            const uint8_t* in = channel.pointer + channel.stride * static_cast<size_t>(v);
            if (c == kVertexChannelVertex)
                TransformPointBytes(m, in, out);
            else if (c == kVertexChannelNormal)
                TransformDirectionBytes(r, in, out);
            else if (c == kVertexChannelTangent)
            {
                TransformDirectionBytes(r, in, out);
                std::memcpy(out + 12, in + 12, sizeof(float));
            }
            else
                std::memcpy(out, in, kOutputBytes[c]);
            out += kOutputBytes[c];
        }
    }
}

// One interleaved stream: position at the vertex pointer, the normal 12 bytes after it, the
// copied block (colour and texture coordinates, kCopyBytes) and the tangent at their pointers.
template<bool kNormal, bool kTangent, size_t kCopyBytes>
void TransformVerticesInterleaved(const uint8_t* vertex, const uint8_t* normal, const uint8_t* copy, const uint8_t* tangent, size_t stride,
                                  uint32_t vertexCount, const float* m, const float* r, uint8_t* out)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        TransformPointBytes(m, vertex, out);
        vertex += stride;
        out += 12;
        if constexpr (kNormal)
        {
            TransformDirectionBytes(r, normal, out);
            normal += stride;
            out += 12;
        }
        if constexpr (kCopyBytes != 0)
        {
            std::memcpy(out, copy, kCopyBytes);
            copy += stride;
            out += kCopyBytes;
        }
        if constexpr (kTangent)
        {
            TransformDirectionBytes(r, tangent, out);
            std::memcpy(out + 12, tangent + 12, sizeof(float));
            tangent += stride;
            out += 16;
        }
    }
}

typedef void (*InterleavedRoutine)(const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, size_t, uint32_t, const float*, const float*, uint8_t*);

// [position only, with normals, with normals and tangents][copied block in 4-byte words: colour 1,
// uv0 2, uv1 2 -> 0..5].
const InterleavedRoutine kInterleavedRoutines[3][6] = {
    {TransformVerticesInterleaved<false, false, 0>, TransformVerticesInterleaved<false, false, 4>, TransformVerticesInterleaved<false, false, 8>,
     TransformVerticesInterleaved<false, false, 12>, TransformVerticesInterleaved<false, false, 16>, TransformVerticesInterleaved<false, false, 20>},
    {TransformVerticesInterleaved<true, false, 0>, TransformVerticesInterleaved<true, false, 4>, TransformVerticesInterleaved<true, false, 8>,
     TransformVerticesInterleaved<true, false, 12>, TransformVerticesInterleaved<true, false, 16>, TransformVerticesInterleaved<true, false, 20>},
    {TransformVerticesInterleaved<true, true, 0>, TransformVerticesInterleaved<true, true, 4>, TransformVerticesInterleaved<true, true, 8>,
     TransformVerticesInterleaved<true, true, 12>, TransformVerticesInterleaved<true, true, 16>, TransformVerticesInterleaved<true, true, 20>},
};
// The fast routines read one interleaved stream: every present channel at the position's stride,
// inside the position's vertex, and the copied block (colour, uv0, uv1) contiguous. Checked here
// too, so that a caller's wrong flag cannot make a routine read another stream's bytes.
bool IsOneInterleavedStream(const StrideIterator channels[kVertexChannelCount])
{
    const StrideIterator& position = channels[kVertexChannelVertex];
    const uint8_t* expectedCopy = nullptr;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const StrideIterator& channel = channels[c];
        if (channel.pointer == nullptr)
            continue;
        if (channel.stride != position.stride || channel.pointer < position.pointer ||
            channel.pointer + kOutputBytes[c] > position.pointer + position.stride)
            return false;
        if (c >= kVertexChannelColor && c <= kVertexChannelTexCoord1)
        {
            if (expectedCopy != nullptr && channel.pointer != expectedCopy)
                return false;
            expectedCopy = channel.pointer + kOutputBytes[c];
        }
    }
    return true;
}
} // namespace

void TransformVertices(const StrideIterator channels[kVertexChannelCount], uint32_t vertexCount, const Matrix4x4f& matrix, void* destination,
                       bool useGenericPath)
{
    if (channels[kVertexChannelVertex].pointer == nullptr && !useGenericPath)
        useGenericPath = true;
    float r[16];
    NormalMatrix(matrix, r);
    const float* m = matrix.GetPtr();
    uint8_t* out = static_cast<uint8_t*>(destination);
    const bool hasNormal = channels[kVertexChannelNormal].pointer != nullptr;
    const bool hasTangent = channels[kVertexChannelTangent].pointer != nullptr;
    const bool hasColor = channels[kVertexChannelColor].pointer != nullptr;
    const bool hasUV0 = channels[kVertexChannelTexCoord0].pointer != nullptr;
    const bool hasUV1 = channels[kVertexChannelTexCoord1].pointer != nullptr;
    if (useGenericPath || (hasTangent && !hasNormal) || (hasColor && hasUV1 && !hasUV0) || !IsOneInterleavedStream(channels))
    {
        TransformVerticesGeneric(channels, vertexCount, m, r, out);
        return;
    }
    const int copyWords = (hasColor ? 1 : 0) + (hasUV0 ? 2 : 0) + (hasUV1 ? 2 : 0);
    const uint8_t* copy = hasColor ? channels[kVertexChannelColor].pointer : hasUV0 ? channels[kVertexChannelTexCoord0].pointer
                                                                          : channels[kVertexChannelTexCoord1].pointer;
    const int kind = hasTangent ? 2 : hasNormal ? 1 : 0;
    const StrideIterator& position = channels[kVertexChannelVertex];
    kInterleavedRoutines[kind][copyWords](position.pointer, channels[kVertexChannelNormal].pointer, copy, channels[kVertexChannelTangent].pointer,
                                          position.stride, vertexCount, m, r, out);
}

// ---- The device's form ------------------------------------------------------------------------

namespace
{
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
    if ((channelMask & 1u) == 0 || (channelMask & (1u << 5)) != 0 || position.pointer == nullptr)
        return nullptr;
    const bool normals = (channelMask & 2u) != 0;
    if (normals && (channels[1].pointer != position.pointer + 12 || channels[1].stride != position.stride))
        return nullptr;
    const uint8_t* copy = nullptr;
    size_t copyBytes = 0;
    for (int c = 2; c <= 4; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const StrideIterator& channel = channels[c];
        if (channel.pointer == nullptr || channel.stride != position.stride || (copy != nullptr && channel.pointer != copy + copyBytes))
            return nullptr;
        if (copy == nullptr)
        {
            copy = channel.pointer;
            copyChannel = c;
        }
        copyBytes += kDefaultChannelBytes[c];
    }
    if (copy != nullptr && (copy < position.pointer || copy + copyBytes > position.pointer + position.stride))
        return nullptr; // another stream
    return (normals ? TransformVertexKernelsPositionNormal : TransformVertexKernelsPosition)[copyBytes / 4];
}

// Whether some written channel lies outside the first one's stream (its pointer and stride).
bool KeepsChannelsInOtherStreams(const StrideIterator channels[kVertexChannelCount], uint32_t channelMask)
{
    const StrideIterator* first = nullptr;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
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

