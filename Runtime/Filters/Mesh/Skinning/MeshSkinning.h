#pragma once
// CPU skinning of meshes: the skinning job record, the routine that skins one record and the job
// function the graphics device hands to the job scheduler; and the smooth-normal computation the
// mesh recalculates its normals with.
//
// Per vertex the skin matrices of its bones (1, 2 or 4) are blended with the vertex's weights as
// stored (no renormalisation: weights summing to 0.9 scale the blended matrix, translation
// included, by 0.9), the position is transformed as a point, the normal and the tangent's xyz by
// the upper 3x3 part (not renormalised), and the tangent's w is copied bit for bit.
//
// Threads: a record is filled on the main thread and skinned on any one thread; it touches only
// its own skin matrices, its source (read) and its destination (written), so any number of
// records are skinned in parallel.
#include <cstdint>

class Matrix4x4f;
struct StrideIterator;

// One skinning job. Plain data: the renderer fills it, the graphics device keeps a copy for the
// duration of its skinning pass and releases the skin matrices when the job is done (Release).
struct SkinMeshInfo
{
    int bonesPerVertex = 0;          // 1, 2 or 4
    // Per vertex: 4 bones BoneInfluence (32 bytes), 2 bones BoneInfluence2 (16 bytes), 1 bone an
    // int32_t bone index. Owned by the mesh, read only.
    const void* influences = nullptr;
    int boneCount = 0;               // entries of skinMatrices
    const void* inVertices = nullptr;  // first source vertex: position (3 floats) at offset 0
    void* outVertices = nullptr;       // first destination vertex, same channel offsets
    int inStride = 0;                // bytes between source vertices
    int outStride = 0;               // bytes between destination vertices
    int normalOffset = 0;            // bytes into a vertex: normal (3 floats)
    int tangentOffset = 0;           // bytes into a vertex: tangent (4 floats, w copied)
    bool skinNormals = false;
    bool skinTangents = false;       // only together with normals on the vector path
    int vertexCount = 0;
    // boneCount column-major matrices on a 64-byte boundary, owned by the record
    // (AllocateBoneMatrices, freed by Release; label kMemSkinning).
    Matrix4x4f* skinMatrices = nullptr;

    // Zeroes the record (frees nothing).
    void Clear();
    // Allocates boneCount uninitialised skin matrices (64-byte aligned) and sets boneCount.
    // A record that still holds matrices frees them first.
    void AllocateBoneMatrices(int boneCount);
    // Frees the skin matrices when present.
    void Release();
};

// Skins the record: the vector path, or the generic kernels when the vector path declines.
// False, with an error logged and nothing written, for a record that cannot be skinned safely:
// a negative vertex count; no source, destination, influences or skin matrices; strides or
// channel offsets that do not hold the channels being skinned. A bones-per-vertex value other
// than 1, 2 and 4 writes nothing (true). An empty record (0 vertices) writes nothing (true).
// The bone indices must lie below boneCount (the renderer checks the mesh's largest index).
bool DeformSkinnedMesh(SkinMeshInfo& info);

// The job function for the job scheduler: userData is a SkinMeshInfo; 1 when skinned, else 0.
int32_t SkinMeshJob(void* userData);

// The vector path over the packed stream-0 layout of skinned meshes (position at 0, normal at
// 12, tangent at 24; strides 12, 24 or 40, the destination packed the same): SSE kernels here.
// Declines (false, nothing written) when tangents are skinned without normals, and when the
// strides or offsets are not that packed layout. Other bones-per-vertex values than 1, 2 and 4
// write nothing and do not decline. Checks nothing else.
bool DeformSkinnedMeshNeon(const SkinMeshInfo& info);

// The scalar kernels (nine: 1, 2 and 4 bones by position; position and normal; position, normal
// and tangent). Honour any strides and offsets. Without normals only positions are written, also
// when tangents are asked for. Other bones-per-vertex values write nothing. Checks nothing else.
void DeformSkinnedMeshGeneric(const SkinMeshInfo& info);

// Area-weighted smooth normals: zeroes vertexCount normals, adds each triangle's unnormalised
// face normal cross(p1 - p0, p2 - p0) to its three vertices, then scales each normal by 1 over
// its length (a zero normal stays zero). triangles: 3 indices per triangle; a triangle with an
// index at or past vertexCount is skipped. normals is left pointing just past the last normal.
void ComputeSmoothNormals(StrideIterator positions, const uint32_t* triangles, int vertexCount, int triangleCount, StrideIterator& normals);
