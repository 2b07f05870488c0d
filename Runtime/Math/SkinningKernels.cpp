/*
 * Skins packed vertex arrays on the CPU with four-lane vector code. Each exported function fixes a
 * vertex layout and an influence type for the SkinVertices template, which walks input, output and
 * influences in step. For each vertex the BlendOf overload for the influence type builds one
 * matrix, and Direction applies it to the fields in turn. No state is kept between calls.
 */
#include "Runtime/Math/SkinningKernels.h"

#include "Runtime/Math/Internal/SimdFloat4.h"

#include <cstring>

using namespace simd;

namespace
{
// The four columns of one bone matrix or of a weighted sum of them.
struct Blend
{
    float4 c0, c1, c2, c3;
};

// index counts matrices, so bone 2 starts at float 32. No bone count is passed in, so the caller
// must keep every index in range.
inline Blend LoadBone(const float* bones, int32_t index)
{
    const float* m = bones + 16 * index;
    return {Load(m), Load(m + 4), Load(m + 8), Load(m + 12)};
}

// All four columns are scaled, translation included, so weights that sum to 1 keep the full
// translation.
inline Blend Weighted(const float* bones, int32_t index, float weight)
{
    const Blend b = LoadBone(bones, index);
    const float4 w = Splat(weight);
    return {b.c0 * w, b.c1 * w, b.c2 * w, b.c3 * w};
}

inline void Accumulate(Blend& sum, const Blend& b)
{
    sum.c0 = sum.c0 + b.c0;
    sum.c1 = sum.c1 + b.c1;
    sum.c2 = sum.c2 + b.c2;
    sum.c3 = sum.c3 + b.c3;
}

// The blended matrix: w0*B0 (+ w1*B1 (+ w2*B2 + w3*B3)), accumulated left to right.
inline Blend BlendOf(const float* bones, const int32_t* influence) { return LoadBone(bones, *influence); }

// Both bones are loaded even at weight 0, so an unused slot still needs a valid index.
inline Blend BlendOf(const float* bones, const BoneInfluence2* influence)
{
    Blend m = Weighted(bones, influence->boneIndex[0], influence->weight[0]);
    Accumulate(m, Weighted(bones, influence->boneIndex[1], influence->weight[1]));
    return m;
}

// As with two bones, all four slots are read whatever their weights.
inline Blend BlendOf(const float* bones, const BoneInfluence* influence)
{
    Blend m = Weighted(bones, influence->boneIndex[0], influence->weight[0]);
    for (int i = 1; i < 4; ++i)
        Accumulate(m, Weighted(bones, influence->boneIndex[i], influence->weight[i]));
    return m;
}

// ((c0*x + c1*y) + c2*z), plus c3 for points.
inline float4 Direction(const Blend& m, const float* d)
{
    // Each component is broadcast by itself, so only three floats are read and the last vertex's
    // input is not overrun.
    return (m.c0 * Broadcast(d) + m.c1 * Broadcast(d + 1)) + m.c2 * Broadcast(d + 2);
}

// Layout: 0 position, 1 position + normal, 2 position + normal + tangent.
template<int kLayout, class Influence>
void SkinVertices(const float* bones, const void* inBegin, const void* inEnd, const Influence* influence, void* output)
{
    // Floats per vertex: 12, 24 or 40 bytes. Input and output advance by the same amount.
    constexpr size_t kFloats = kLayout == 0 ? 3 : kLayout == 1 ? 6 : 10;
    const float* in = static_cast<const float*>(inBegin);
    const float* const end = static_cast<const float*>(inEnd);
    float* out = static_cast<float*>(output);

    // Every store is 16 bytes except the ones that end a vertex on a 12-byte field; those are
    // 16 bytes too (the next vertex overwrites the excess) except for the very last vertex.
    for (; in < end; in += kFloats, out += kFloats, ++influence)
    {
        Prefetch(in + 64); // 256 bytes ahead
        const Blend m = BlendOf(bones, influence);
        // With two position-only vertices end is in + 6: the first test is 3 >= 6, false, and the
        // second 6 >= 6, true.
        const bool last = in + kFloats >= end;

        // The fourth lane of this store lands on float 3 of the output vertex. Skinning in place
        // would therefore destroy the normal's x, or the next position's x, before it is read.
        const float4 position = Direction(m, in) + m.c3;
        if (kLayout == 0 && last)
            Store3(out, position);
        else
            Store(out, position);
        if (kLayout == 0)
            continue;

        // Leaves out c3, as a direction must not move with the bone's translation.
        const float4 normal = Direction(m, in + 3);
        if (kLayout == 1 && last)
            Store3(out + 3, normal);
        else
            Store(out + 3, normal);
        if (kLayout == 1)
            continue;

        // The tangent's w (handedness) is copied bit for bit.
        const float4 tangent = Load(in + 6);
        // The tangent fills floats 6 to 9, so a 16-byte store ends exactly at the vertex end and
        // the last vertex needs no special case.
        Store(out + 6, SelectXYZ_W(Direction(m, in + 6), tangent));
    }
}
} // namespace

// With one bone the influence is a bare index: the matrix is used unscaled, as if at weight 1.
void SkinVerticesNeon1BonePosition(const float* bones, const void* inBegin, const void* inEnd, const int32_t* influences, void* output)
{
    SkinVertices<0>(bones, inBegin, inEnd, influences, output);
}
void SkinVerticesNeon1BonePositionNormal(const float* bones, const void* inBegin, const void* inEnd, const int32_t* influences, void* output)
{
    SkinVertices<1>(bones, inBegin, inEnd, influences, output);
}
void SkinVerticesNeon1BonePositionNormalTangent(const float* bones, const void* inBegin, const void* inEnd, const int32_t* influences, void* output)
{
    SkinVertices<2>(bones, inBegin, inEnd, influences, output);
}
void SkinVerticesNeon2BonesPosition(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence2* influences, void* output)
{
    SkinVertices<0>(bones, inBegin, inEnd, influences, output);
}
void SkinVerticesNeon2BonesPositionNormal(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence2* influences, void* output)
{
    SkinVertices<1>(bones, inBegin, inEnd, influences, output);
}
void SkinVerticesNeon2BonesPositionNormalTangent(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence2* influences, void* output)
{
    SkinVertices<2>(bones, inBegin, inEnd, influences, output);
}
void SkinVerticesNeon4BonesPosition(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence* influences, void* output)
{
    SkinVertices<0>(bones, inBegin, inEnd, influences, output);
}
void SkinVerticesNeon4BonesPositionNormal(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence* influences, void* output)
{
    SkinVertices<1>(bones, inBegin, inEnd, influences, output);
}
void SkinVerticesNeon4BonesPositionNormalTangent(const float* bones, const void* inBegin, const void* inEnd, const BoneInfluence* influences, void* output)
{
    SkinVertices<2>(bones, inBegin, inEnd, influences, output);
}
