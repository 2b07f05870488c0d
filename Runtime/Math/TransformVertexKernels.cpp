/*
 * Transforms a strided vertex array by one matrix and writes it tightly packed as position,
 * optional normal, copied block and optional tangent. The channels and the copy size are template
 * parameters, so each combination becomes its own function, reached through three tables indexed
 * by copy size. Run loads the matrix once, sends every vertex but the last through the wide form
 * of Vertex, and finishes with the exact form, which keeps reads and writes inside the buffers.
 */
#include "Runtime/Math/TransformVertexKernels.h"

#include "Runtime/Math/Internal/SimdFloat4.h"

#include <cstdint>
#include <cstring>

using namespace simd;

namespace
{
// kNormal / kTangent: which channels take part (tangents only with normals); kCopyBytes: size of
// the copied block.
template<bool kNormal, bool kTangent, size_t kCopyBytes>
struct VertexTransform
{
    // Output bytes per vertex, independent of the input stride: 12 for a bare position, and 12 +
    // 12 + 20 + 16 = 60 with normal, tangent and a 20-byte copy.
    static constexpr size_t kOutputSize = 12 + (kNormal ? 12 : 0) + kCopyBytes + (kTangent ? 16 : 0);
    // A vertex whose last field is the 12-byte position or normal ends with a 3-float store.
    static constexpr bool kEndsOnVector3 = !kTangent && kCopyBytes == 0;

    // The matrix columns, held for the whole run; c3 is the translation and is added to positions
    // only.
    const float4 c0, c1, c2, c3;

    // x, y and z of a 3-float field in all lanes. Before the last vertex 16 bytes may be read
    // (the next field or vertex follows); the last vertex reads exactly 12.
    template<bool kExact>
    static void Splat3(const float* p, float4& x, float4& y, float4& z)
    {
        // kExact is a template constant, so the choice costs nothing per vertex at run time.
        if (kExact)
        {
            x = Broadcast(p);
            y = Broadcast(p + 1);
            z = Broadcast(p + 2);
        }
        else
        {
            const float4 v = Load(p);
            x = Lane<0>(v);
            y = Lane<1>(v);
            z = Lane<2>(v);
        }
    }

    // exact: write the last field of the vertex without spilling past it.
    template<bool kExact>
    void Vertex(const uint8_t* vertex, const uint8_t* copy, const uint8_t* tangent, uint8_t* out) const
    {
        const float* p = reinterpret_cast<const float*>(vertex);
        float4 x, y, z;
        Splat3<kExact>(p, x, y, z);
        // The sum starts from c3, unlike the skinning kernels, which add it last. Floating-point
        // addition is not associative, so reordering the terms can change the low bits of the
        // result.
        const float4 position = ((c3 + c0 * x) + c1 * y) + c2 * z;
        // A 16-byte store spills 4 bytes into the next field, which is written after it.
        if (kExact && kEndsOnVector3 && !kNormal)
            Store3(reinterpret_cast<float*>(out), position);
        else
            Store(reinterpret_cast<float*>(out), position);
        // Steps by 12 although 16 bytes may have been written, so that the next field covers the
        // spill.
        out += 12;

        if (kNormal)
        {
            // The normal must directly follow the position in the input. It is read after the
            // position has been stored, so output that overlaps the input could corrupt it.
            Splat3<kExact>(p + 3, x, y, z);
            const float4 normal = (c0 * x + c1 * y) + c2 * z;
            // Only a normal that ends the vertex needs the short store; otherwise a copied block
            // or tangent follows and overwrites the 4 spilled bytes, even in the last vertex.
            if (kExact && kEndsOnVector3)
                Store3(reinterpret_cast<float*>(out), normal);
            else
                Store(reinterpret_cast<float*>(out), normal);
            out += 12;
        }

        // The smallest block copied by the kernels below is 4 bytes, just enough to cover the
        // spill of the store before it. The bytes pass through unchanged.
        if (kCopyBytes != 0)
        {
            std::memcpy(out, copy, kCopyBytes);
            out += kCopyBytes;
        }

        if (kTangent)
        {
            // Reads 16 bytes and keeps w as it was. The store below ends exactly at kOutputSize,
            // so it needs no exact form.
            const float4 t = Load(reinterpret_cast<const float*>(tangent));
            const float4 xyz = (c0 * Lane<0>(t) + c1 * Lane<1>(t)) + c2 * Lane<2>(t);
            Store(reinterpret_cast<float*>(out), SelectXYZ_W(xyz, t));
        }
    }

    static void Run(const void* vertexBegin, const void* vertexEnd, const void* copyData, const float* m, void* output, size_t stride,
                    const void* tangentData)
    {
        const VertexTransform kernel{Load(m), Load(m + 4), Load(m + 8), Load(m + 12)};
        const uint8_t* vertex = static_cast<const uint8_t*>(vertexBegin);
        const uint8_t* const end = static_cast<const uint8_t*>(vertexEnd);
        const uint8_t* copy = static_cast<const uint8_t*>(copyData);
        const uint8_t* tangent = static_cast<const uint8_t*>(tangentData);
        uint8_t* out = static_cast<uint8_t*>(output);
        // Without this an empty range would still reach the final call below and process one
        // vertex.
        if (vertex >= end)
            return;

        // All vertices but the last with full-width stores, then the last one exactly.
        for (; end - vertex > static_cast<ptrdiff_t>(stride); vertex += stride, out += kOutputSize)
        {
            Prefetch(vertex + 512);
            kernel.template Vertex<false>(vertex, copy, tangent, out);
            // The copied block and the tangents advance by the vertex stride, so they must be
            // spaced like the vertices. A kernel without one of them never reads or steps its
            // pointer, which may then be null.
            if (kCopyBytes != 0)
                copy += stride;
            if (kTangent)
                tangent += stride;
        }
        // With stride 24 and three vertices, the distances to the end are 72, 48 and 24: the first
        // two pass the loop test and the third is left for this call. A remainder shorter than the
        // stride also counts as one vertex, so the end may come right after the last field used.
        kernel.template Vertex<true>(vertex, copy, tangent, out);
    }
};
} // namespace

// Wraps one instantiation in a plain function, so that all of them share a signature and fit in
// the tables below.
#define MIREL_DEFINE_TRANSFORM_VERTICES(name, normal, tangent, copyBytes)                                                      \
    void name(const void* vertexBegin, const void* vertexEnd, const void* copyData, const float* matrix, void* output, size_t stride, \
              const void* tangentData)                                                                                         \
    {                                                                                                                          \
        VertexTransform<normal, tangent, copyBytes>::Run(vertexBegin, vertexEnd, copyData, matrix, output, stride, tangentData); \
    }

// The number in each name is the copied size in bytes and must agree with the last argument, as
// the tables rely on it.
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy0, false, false, 0)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy4, false, false, 4)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy8, false, false, 8)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy12, false, false, 12)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy16, false, false, 16)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy20, false, false, 20)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy0, true, false, 0)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy4, true, false, 4)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy8, true, false, 8)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy12, true, false, 12)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy16, true, false, 16)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy20, true, false, 20)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy0, true, true, 0)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy4, true, true, 4)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy8, true, true, 8)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy12, true, true, 12)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy16, true, true, 16)
MIREL_DEFINE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy20, true, true, 20)

const TransformVerticesFunc TransformVertexKernelsPosition[8] = {
    TransformVerticesNeonPositionCopy0,  TransformVerticesNeonPositionCopy4,  TransformVerticesNeonPositionCopy8,
    TransformVerticesNeonPositionCopy12, TransformVerticesNeonPositionCopy16, TransformVerticesNeonPositionCopy20,
    nullptr,                             nullptr,
};
// Indexed like the position table by copied bytes / 4, so 12 bytes selects entry 3. Entries 6 and
// 7 (24 and 28 bytes) are null and must not be called.
const TransformVerticesFunc TransformVertexKernelsPositionNormal[8] = {
    TransformVerticesNeonPositionNormalCopy0,  TransformVerticesNeonPositionNormalCopy4,  TransformVerticesNeonPositionNormalCopy8,
    TransformVerticesNeonPositionNormalCopy12, TransformVerticesNeonPositionNormalCopy16, TransformVerticesNeonPositionNormalCopy20,
    nullptr,                                   nullptr,
};
// Same order and null entries as the other two tables; a kernel in the wrong slot would copy the
// wrong number of bytes and shift every later output vertex.
const TransformVerticesFunc TransformVertexKernelsPositionNormalTangent[8] = {
    TransformVerticesNeonPositionNormalTangentCopy0,  TransformVerticesNeonPositionNormalTangentCopy4,
    TransformVerticesNeonPositionNormalTangentCopy8,  TransformVerticesNeonPositionNormalTangentCopy12,
    TransformVerticesNeonPositionNormalTangentCopy16, TransformVerticesNeonPositionNormalTangentCopy20,
    nullptr,                                          nullptr,
};
