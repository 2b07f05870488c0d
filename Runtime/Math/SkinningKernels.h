#pragma once
// Skinning kernels: blend the bone matrices of each vertex and transform its position (and
// normal, and tangent) by the blend. All take (bone matrices, input begin, input end,
// influences, output) and loop until the input reaches input end, writing the same packed
// layout to output:
//   Position                12 bytes: position
//   PositionNormal          24 bytes: position, normal
//   PositionNormalTangent   40 bytes: position, normal, tangent (xyz skinned, w copied)
// Bone matrices are 16 column-major floats each, on a 16-byte boundary. Weights are used as
// given (no renormalisation), the translation is blended too, and normals and tangents are not
// normalised. The output must not overlap the input; no byte past the last vertex is written.
#include <cstdint>

// 16 bytes.
struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

// 32 bytes.
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];
};

static_assert(sizeof(BoneInfluence2) == 16 && sizeof(BoneInfluence) == 32, "packed influence records");

void SkinVerticesNeon1BonePosition(const float* bones, const void* inBegin, const void* inEnd, const int32_t* influences, void* output);
void SkinVerticesNeon1BonePositionNormal(const float* bones, const void* inBegin, const void* inEnd, const int32_t* influences, void* output);
void SkinVerticesNeon1BonePositionNormalTangent(const float* bones, const void* inBegin, const void* inEnd, const int32_t* influences, void* output);
void SkinVerticesNeon2BonesPosition(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence2* influences, void* output);
void SkinVerticesNeon2BonesPositionNormal(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence2* influences, void* output);
void SkinVerticesNeon2BonesPositionNormalTangent(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence2* influences, void* output);
void SkinVerticesNeon4BonesPosition(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence* influences, void* output);
void SkinVerticesNeon4BonesPositionNormal(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence* influences, void* output);
void SkinVerticesNeon4BonesPositionNormalTangent(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence* influences, void* output);
