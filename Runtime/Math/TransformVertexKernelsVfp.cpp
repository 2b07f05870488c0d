// Scalar forms of the vertex-transform kernels, for processors without a vector unit; same
// operations in the same order as the vector forms.
#include "Runtime/Math/TransformVertexKernels.h"

#include <cstdint>
#include <cstring>

namespace
{
// ((c3 + c0*x) + c1*y) + c2*z
inline void TransformPoint(const float* m, const uint8_t* in, uint8_t* out)
{
    float p[3];
    // Copying through memcpy lets the input sit at any byte alignment and avoids reading floats
    // through a pointer to bytes.
    std::memcpy(p, in, sizeof(p));
    // Column 3 (m[12] to m[14]) adds the translation. The bottom row of the matrix is not read, so
    // there is no divide by w. Keep the brackets: float addition is not associative, and another
    // grouping can change the last bits. With unit axes and translation (10, 0, 0), point (1, 2,
    // 3) becomes (11, 2, 3).
    const float r[3] = {((m[12] + m[0] * p[0]) + m[4] * p[1]) + m[8] * p[2],
                        ((m[13] + m[1] * p[0]) + m[5] * p[1]) + m[9] * p[2],
                        ((m[14] + m[2] * p[0]) + m[6] * p[1]) + m[10] * p[2]};
    std::memcpy(out, r, sizeof(r));
}

// (c0*x + c1*y) + c2*z
inline void TransformDirection(const float* m, const uint8_t* in, uint8_t* out)
{
    float d[3];
    std::memcpy(d, in, sizeof(d));
    // Without the translation term, the matrix of that example leaves direction (1, 2, 3)
    // unchanged. The 3x3 part is used directly, not its inverse transpose, which keeps normals
    // perpendicular under rotation and uniform scale.
    const float r[3] = {(m[0] * d[0] + m[4] * d[1]) + m[8] * d[2],
                        (m[1] * d[0] + m[5] * d[1]) + m[9] * d[2],
                        (m[2] * d[0] + m[6] * d[1]) + m[10] * d[2]};
    std::memcpy(out, r, sizeof(r));
}

// The template arguments are constants in each instance, so the tests in the loop can be settled
// at compile time. A vertex with normal, tangent and 8 copied bytes takes 12 + 12 + 8 + 16 = 48
// output bytes.
template<bool kNormal, bool kTangent, size_t kCopyBytes>
void TransformVerticesScalar(const void* vertexBegin, const void* vertexEnd, const void* copyData, const float* matrix, void* output,
                             size_t stride, const void* tangentData)
{
    // A local copy: the byte stores below could alias the caller's matrix, which would make the
    // compiler reload it for every vertex.
    float m[16];
    std::memcpy(m, matrix, sizeof(m));
    const uint8_t* vertex = static_cast<const uint8_t*>(vertexBegin);
    const uint8_t* const end = static_cast<const uint8_t*>(vertexEnd);
    const uint8_t* copy = static_cast<const uint8_t*>(copyData);
    const uint8_t* tangent = static_cast<const uint8_t*>(tangentData);
    uint8_t* out = static_cast<uint8_t*>(output);

    // Only the start of a vertex is tested: an empty range writes nothing, and a partial last
    // stride still counts as a vertex. With stride 32, both 96 and 65 bytes give three vertices. A
    // stride of 0 would never end a non-empty range.
    for (; vertex < end; vertex += stride)
    {
        TransformPoint(m, vertex, out);
        out += 12;
        if (kNormal)
        {
            TransformDirection(m, vertex + 12, out);
            out += 12;
        }
        // With nothing to copy, the pointer is neither read nor advanced, so its value does not
        // matter.
        if (kCopyBytes != 0)
        {
            std::memcpy(out, copy, kCopyBytes);
            out += kCopyBytes;
            copy += stride;
        }
        if (kTangent)
        {
            // This fills 12 of the tangent's 16 bytes. The w that follows does not depend on the
            // matrix, so a mirroring matrix leaves its sign alone.
            TransformDirection(m, tangent, out);
            std::memcpy(out + 12, tangent + 12, sizeof(float)); // w, bit for bit
            out += 16;
            tangent += stride;
        }
    }
}
} // namespace

#define MIREL_DEFINE_TRANSFORM_VERTICES_VFP(name, normal, tangent, copyBytes)                                                  \
    void name(const void* vertexBegin, const void* vertexEnd, const void* copyData, const float* matrix, void* output, size_t stride, \
              const void* tangentData)                                                                                         \
    {                                                                                                                          \
        TransformVerticesScalar<normal, tangent, copyBytes>(vertexBegin, vertexEnd, copyData, matrix, output, stride, tangentData); \
    }

// The size in the name and the last argument must agree. All kernels share one signature, so the
// compiler cannot catch a mismatch, which would shift every later output vertex.
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy0, false, false, 0)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy4, false, false, 4)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy8, false, false, 8)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy12, false, false, 12)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy16, false, false, 16)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionCopy20, false, false, 20)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy0, true, false, 0)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy4, true, false, 4)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy8, true, false, 8)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy12, true, false, 12)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy16, true, false, 16)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalCopy20, true, false, 20)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy0, true, true, 0)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy4, true, true, 4)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy8, true, true, 8)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy12, true, true, 12)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy16, true, true, 16)
MIREL_DEFINE_TRANSFORM_VERTICES_VFP(TransformVerticesVfpPositionNormalTangentCopy20, true, true, 20)
