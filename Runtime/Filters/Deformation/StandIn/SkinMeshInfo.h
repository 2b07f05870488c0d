#pragma once
// Stand-in for what the graphics device uses of CPU skinning: the skinning record and its job
// function over the Math skinning kernels. The skinning area replaces this file. The routine here
// is plain and correct, not tuned.

// One CPU-skinning job: bone matrices (16 floats each, 16-byte aligned), the source vertices
// (position, then normal and tangent when skinned, packed at `inStride`), one influence record per
// vertex (1 bone: an index each; 2: BoneInfluence2; 4: BoneInfluence) and the output, written
// packed (position, normal, tangent). `allocatedBuffer` is memory the renderer gave the record
// (kMemVertexData) and Release frees.
struct SkinMeshInfo
{
    const float* bones = nullptr;
    const void* inVertices = nullptr;
    void* outVertices = nullptr;
    const void* influences = nullptr;
    int vertexCount = 0;
    int inStride = 0;
    int bonesPerVertex = 1;
    bool skinNormals = false;
    bool skinTangents = false;
    void* allocatedBuffer = nullptr;

    // Frees the record's allocated buffer.
    static void Release(SkinMeshInfo& info);
};

// The CPU skinning routine: skins the record's vertices into its output pointer. False (nothing
// written) for a record without input, output or influences, or with a bone count other than
// 1, 2 and 4.
bool DeformSkinnedMesh(SkinMeshInfo& info);
