#pragma once
// Vertex-transform kernels: transform the position (and normal, and tangent) of interleaved
// vertices by one matrix while copying a block of attributes next to them, for dynamic batching.
//
// Arguments: (vertex begin, vertex end, copied-block pointer, matrix, output, stride, tangent
// pointer). The loop runs while the vertex pointer is below vertex end; the vertex, copied-block
// and tangent pointers advance by stride (one stride for the whole interleaved buffer), the output
// by the packed output size. Input: position (3 floats), followed directly by the normal (3
// floats) when normals take part; the tangent (4 floats) at the tangent pointer; the copied block
// (0, 4, 8, 12, 16 or 20 bytes, usually colour and texture coordinates) at the copied-block
// pointer. Output per vertex, packed: position, normal, copied block, tangent.
//   position'   = ((c3 + c0*x) + c1*y) + c2*z
//   normal'     = (c0*nx + c1*ny) + c2*nz            (not normalised)
//   tangent'xyz = (c0*tx + c1*ty) + c2*tz, w copied  (not normalised)
// The matrix is 16 column-major floats. The output must not overlap the input; no byte past the
// last output vertex is written. The Neon forms are the vector kernels, the Vfp forms their
// scalar twins; both give identical results.
#include <cstddef>

typedef void (*TransformVerticesFunc)(const void* vertexBegin, const void* vertexEnd, const void* copyData,
                                      const float* matrix, void* output, size_t stride, const void* tangent);

#define MIREL_DECLARE_TRANSFORM_VERTICES(name) \
    void name(const void* vertexBegin, const void* vertexEnd, const void* copyData, const float* matrix, void* output, size_t stride, const void* tangent)

MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy0);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy4);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy8);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy12);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy16);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionCopy20);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy0);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy4);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy8);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy12);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy16);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalCopy20);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy0);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy4);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy8);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy12);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy16);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesNeonPositionNormalTangentCopy20);

MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionCopy0);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionCopy4);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionCopy8);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionCopy12);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionCopy16);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionCopy20);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalCopy0);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalCopy4);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalCopy8);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalCopy12);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalCopy16);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalCopy20);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalTangentCopy0);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalTangentCopy4);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalTangentCopy8);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalTangentCopy12);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalTangentCopy16);
MIREL_DECLARE_TRANSFORM_VERTICES(TransformVerticesVfpPositionNormalTangentCopy20);

#undef MIREL_DECLARE_TRANSFORM_VERTICES

// The vector kernels indexed by the copied block's size in 32-bit words (0 to 5); entries 6 and
// 7 are null.
extern const TransformVerticesFunc TransformVertexKernelsPosition[8];
extern const TransformVerticesFunc TransformVertexKernelsPositionNormal[8];
extern const TransformVerticesFunc TransformVertexKernelsPositionNormalTangent[8];
