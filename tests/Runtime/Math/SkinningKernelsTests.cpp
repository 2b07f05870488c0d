/*
 * Runs the nine NEON skinning kernels, for 1, 2 or 4 bones and three vertex layouts, against a
 * scalar reference and compares the output bit for bit. MakeSkinData creates random bones,
 * vertices and influences; Skin selects the kernel, while ReferenceBlend and ReferenceSkinVertex
 * produce the expected vertex in two steps, first the blended matrix and then its products.
 * Weights are used as given, without being brought to a sum of 1.
 */
#include "Runtime/Math/SkinningKernels.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <cstdint>
#include <vector>

namespace
{
constexpr int kBoneCount = 8;

// The influence arrays run parallel to the vertices, one entry for each vertex, and bones holds 16
// floats for each matrix. All three influence forms are filled, so the same data can go through
// kernels with different bone counts.
struct SkinData
{
    std::vector<float> bones;
    std::vector<int32_t> one;
    std::vector<BoneInfluence2> two;
    std::vector<BoneInfluence> four;
    std::vector<float> vertices;
};

SkinData MakeSkinData(reference::RandomFloats& random, int vertexCount, int floatsPerVertex)
{
    SkinData d;
    d.bones.resize(16 * kBoneCount);
    random.Fill(d.bones.data(), d.bones.size());
    d.vertices.resize(static_cast<size_t>(vertexCount) * floatsPerVertex);
    random.Fill(d.vertices.data(), d.vertices.size(), -10, 10);
    for (int v = 0; v < vertexCount; ++v)
    {
        d.one.push_back(random.NextInt(0, kBoneCount - 1));
        BoneInfluence2 i2;
        BoneInfluence i4;
        for (int b = 0; b < 2; ++b)
        {
            // Weights are drawn independently and need not add up to 1. Kernel and reference both
            // have to take them as they are.
            i2.weight[b] = random.Next(0, 1);
            i2.boneIndex[b] = random.NextInt(0, kBoneCount - 1);
        }
        for (int b = 0; b < 4; ++b)
        {
            i4.weight[b] = random.Next(0, 1);
            i4.boneIndex[b] = random.NextInt(0, kBoneCount - 1);
        }
        d.two.push_back(i2);
        d.four.push_back(i4);
    }
    return d;
}

// Expected output of one vertex: position, then normal, then tangent (w copied).
void ReferenceSkinVertex(const float* m, const float* in, int floatsPerVertex, float* out)
{
    // The layout is 3 floats of position, 3 of normal and 4 of tangent, so the normal starts at 3,
    // the tangent at 6 and its w sits at 9.
    reference::SkinPoint(m, in, out);
    if (floatsPerVertex >= 6)
        reference::SkinDirection(m, in + 3, out + 3);
    if (floatsPerVertex == 10)
    {
        reference::SkinDirection(m, in + 6, out + 6);
        std::memcpy(&out[9], &in[9], sizeof(float));
    }
}

void ReferenceBlend(const SkinData& d, int bones, int v, float* m)
{
    // The one-bone form has no weight, so its matrix is copied without any arithmetic that could
    // change a bit.
    if (bones == 1)
        std::memcpy(m, &d.bones[16 * d.one[v]], 16 * sizeof(float));
    else if (bones == 2)
        reference::BlendBones(d.bones.data(), d.two[v].boneIndex, d.two[v].weight, 2, m);
    else
        reference::BlendBones(d.bones.data(), d.four[v].boneIndex, d.four[v].weight, 4, m);
}

// Runs the kernel for bones per vertex and layout (floats per vertex) over the whole range.
void Skin(const SkinData& d, int bones, int floatsPerVertex, size_t vertexCount, float* out)
{
    const float* b = d.bones.data();
    const float* begin = d.vertices.data();
    const float* end = begin + vertexCount * floatsPerVertex;
    // Joins both choices into one key: 2 bones and 6 floats give 206. The keys stay distinct
    // because a vertex has fewer than 100 floats. FAIL returns from the function, so this helper
    // has to return void.
    switch (bones * 100 + floatsPerVertex)
    {
    case 103: SkinVerticesNeon1BonePosition(b, begin, end, d.one.data(), out); break;
    case 106: SkinVerticesNeon1BonePositionNormal(b, begin, end, d.one.data(), out); break;
    case 110: SkinVerticesNeon1BonePositionNormalTangent(b, begin, end, d.one.data(), out); break;
    case 203: SkinVerticesNeon2BonesPosition(b, begin, end, d.two.data(), out); break;
    case 206: SkinVerticesNeon2BonesPositionNormal(b, begin, end, d.two.data(), out); break;
    case 210: SkinVerticesNeon2BonesPositionNormalTangent(b, begin, end, d.two.data(), out); break;
    case 403: SkinVerticesNeon4BonesPosition(b, begin, end, d.four.data(), out); break;
    case 406: SkinVerticesNeon4BonesPositionNormal(b, begin, end, d.four.data(), out); break;
    case 410: SkinVerticesNeon4BonesPositionNormalTangent(b, begin, end, d.four.data(), out); break;
    default: FAIL() << "no kernel";
    }
}

TEST(SkinningKernels, AllKernelsMatchScalarReferenceAndStayInsideTheOutput)
{
    reference::RandomFloats random(20);
    // One generator runs through all combinations, so adding or reordering a case changes the data
    // of those after it.
    for (int bones : {1, 2, 4})
        for (int floatsPerVertex : {3, 6, 10})
            for (size_t vertexCount : {size_t(0), size_t(1), size_t(2), size_t(37)})
            {
                SCOPED_TRACE(testing::Message() << bones << " bones, " << floatsPerVertex * 4 << "-byte vertices, " << vertexCount << " vertices");
                SkinData d = MakeSkinData(random, static_cast<int>(vertexCount), floatsPerVertex);
                // Negative tangent w: the handedness must come through untouched.
                for (size_t v = 0; floatsPerVertex == 10 && v < vertexCount; v += 2)
                    d.vertices[v * 10 + 9] = -1.0F;

                const size_t outFloats = vertexCount * floatsPerVertex;
                // Leaves 4 extra floats, 16 bytes, behind the output. A 3-float vertex stored as a
                // full 4-float register would spill into them at the last vertex. With no vertices
                // the whole buffer is guard space.
                std::vector<uint8_t> raw((outFloats + 4) * sizeof(float), kSentinelByte);
                float* out = reinterpret_cast<float*>(raw.data());
                Skin(d, bones, floatsPerVertex, vertexCount, out);

                std::vector<float> expected(outFloats);
                for (size_t v = 0; v < vertexCount; ++v)
                {
                    float m[16];
                    ReferenceBlend(d, bones, static_cast<int>(v), m);
                    ReferenceSkinVertex(m, &d.vertices[v * floatsPerVertex], floatsPerVertex, &expected[v * floatsPerVertex]);
                }
                EXPECT_TRUE(FloatsBitEqual(out, expected.data(), outFloats));
                for (size_t i = outFloats * sizeof(float); i < raw.size(); ++i)
                    ASSERT_EQ(raw[i], kSentinelByte) << "byte " << i << " written past the output";
            }
}

TEST(SkinningKernels, TwoBonesWithWeightsOneAndZeroEqualOneBone)
{
    reference::RandomFloats random(21);
    const int count = 16;
    SkinData d = MakeSkinData(random, count, 10);
    for (int v = 0; v < count; ++v)
    {
        // The second bone index stays random: its weight of 0 has to cancel that bone completely,
        // whichever one it is.
        d.two[v].boneIndex[0] = d.one[v];
        d.two[v].weight[0] = 1.0F;
        d.two[v].weight[1] = 0.0F;
    }
    std::vector<float> one(count * 10), two(count * 10);
    Skin(d, 1, 10, count, one.data());
    Skin(d, 2, 10, count, two.data());
    EXPECT_TRUE(FloatsBitEqual(two.data(), one.data(), one.size()));
}

TEST(SkinningKernels, WeightsAreNotRenormalised)
{
    // One translating bone with weights 0.5 + 0.25: the translation is scaled by 0.75 too.
    Matrix4x4f bone;
    bone.SetTranslate(Vector3f(4, 8, 12));
    // Both influences name the same bone, which moves (1, 2, 3) to (5, 10, 15). The weights add up
    // to 0.75, so the result is (3.75, 7.5, 11.25); renormalised weights would give the full (5,
    // 10, 15).
    const BoneInfluence2 influence = {{0.5F, 0.25F}, {0, 0}};
    const float in[3] = {1, 2, 3};
    float out[3];
    SkinVerticesNeon2BonesPosition(bone.GetPtr(), in, in + 3, &influence, out);
    const float expected[3] = {0.75F * 5, 0.75F * 10, 0.75F * 15};
    EXPECT_TRUE(FloatsBitEqual(out, expected, 3));
}
} // namespace
