#pragma once
// CompressedMesh: the stored form of a mesh whose compression level is 1, 2 or 3. Positions,
// texture coordinates, normals and tangents are quantised into float bit vectors, everything
// else (weights in 31sts, signs, bone indices, indices, colours) into integer bit vectors.
// Compress runs when such a mesh is written, Decompress on every load of one.
//
// The mesh's data passes through MeshArrays, the plain per-channel arrays of a mesh; a channel
// is present when its array is not empty.
#include "Runtime/Filters/Mesh/Compression/PackedBitVector.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

struct MeshArrays
{
    // A tangent: direction x, y, z and handedness w (+1 or -1).
    struct Tangent
    {
        float x, y, z, w;
    };

    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Tangent> tangents;
    std::vector<Vector2f> uv0;
    std::vector<Vector2f> uv1;
    std::vector<ColorRGBA32> colors;
    std::vector<BoneInfluence> skin;      // one per vertex when skinned
    std::vector<Matrix4x4f> bindPoses;
    std::vector<uint16_t> indices;        // the whole index buffer, all submeshes
};

// Bits per quantised item at a compression level (levels above 3 count as 3).
struct MeshCompressionBits
{
    int positions;
    int texCoords;   // before the range adjustment
    int normals;     // normals and tangents
};
MeshCompressionBits GetMeshCompressionBits(int level);

class CompressedMesh
{
public:
    // Fills this (emptied first) from the mesh at `level` (1 to 3; 0 leaves it empty).
    void Compress(const MeshArrays& mesh, int level);
    // Rebuilds the mesh's vertices, index buffer, skin and (when stored) bind poses. Stored data
    // is outside data: data that does not fit (a bit vector shorter than its items, item counts
    // that do not match the vertex count, an index past the vertices) is refused with an error
    // naming the field; the mesh is then left as it was and the answer is false.
    bool Decompress(MeshArrays& mesh) const;

    // True when all eleven vectors are empty (the form an uncompressed mesh stores).
    bool IsEmpty() const;
    void Clear() { *this = CompressedMesh(); }

    DECLARE_SERIALIZE_NO_PPTR(CompressedMesh)

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_BindPoses;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;
};

template<class TransferFunction>
void CompressedMesh::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_BindPoses, "m_BindPoses");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_Colors, "m_Colors");
}

// The largest vertex count a compressed mesh may decode to: what 16-bit indices address.
constexpr uint32_t kMaxCompressedMeshVertices = 65535;
// The most items any one stored vector may hold (far above what such a mesh needs); a vector of
// 0-bit items holds no data, so without a bound its count alone could ask for gigabytes.
constexpr uint32_t kMaxCompressedMeshItems = 1u << 24;
