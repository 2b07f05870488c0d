// CPU skinning: both paths (vector and generic) against a scalar reference written from the
// arithmetic, over the channel sets, bone counts and vertex layouts the skinned mesh renderer
// hands over; the records that are refused; smooth normals; jobs on the scheduler's workers.
#include "Runtime/Filters/Mesh/Skinning/MeshSkinning.h"

#include "Runtime/GfxDevice/Buffers/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/JobSchedulerLocal.h"
#include "tests/Runtime/Math/MathTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

// Reads the scheduler's job groups (the same access the scheduler's own tests have).
struct JobSchedulerTestAccess
{
    // -1 for a free group; 1 + the reserved jobs at BeginGroup, 1 less per finished job.
    static int ActiveCount(const JobScheduler& scheduler, int group) { return scheduler.m_Groups[group].activeCount.load(); }
};

namespace
{
// Size of each fixture's palette, and the bound for the random bone indices, so an influence stays
// inside the matrices that Record copies.
constexpr int kBoneCount = 7;
// Fill for destination buffers before skinning: a byte that still holds it afterwards counts as
// not written.
constexpr uint8_t kUnwritten = 0xA5;

// Whole byte arrays compared, the first differing bytes printed in hex with their vertex.
::testing::AssertionResult BytesEqual(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, size_t stride)
{
    // The sizes have to agree first, because the loop below indexes both arrays with the same i.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.size() << " != " << expected.size();
    std::ostringstream diff;
    int shown = 0;
    // Stops after eight differences to keep the message short. It can't end early without having
    // found one, so shown == 0 below still means that the whole arrays matched.
    for (size_t i = 0; i < actual.size() && shown < 8; ++i)
    {
        if (actual[i] == expected[i])
            continue;
        // With stride 40, byte 53 is reported as vertex 1, offset 13. The casts to int print
        // numbers instead of characters, and std::dec is put back because std::hex would otherwise
        // stay on for the next positions.
        diff << "\n  byte " << i << " (vertex " << i / stride << ", offset " << i % stride << "): " << std::hex << int(actual[i])
             << " != " << int(expected[i]) << std::dec;
        ++shown;
    }
    if (shown == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "bytes differ:" << diff.str();
}

// Source data of one skinned mesh: random bones (well away from denormals), vertices, the three
// influence forms (weights in 0..1, not summing to 1), and the record's matrices.
struct SkinFixture
{
    std::vector<Matrix4x4f> bones;
    std::vector<uint8_t> vertices;
    std::vector<int32_t> one;
    std::vector<BoneInfluence2> two;
    std::vector<BoneInfluence> four;
    int stride = 0;

    SkinFixture(uint32_t seed, int vertexCount, int inStride) : stride(inStride)
    {
        // One generator feeds bones, vertices and influences in turn, so a seed always gives the
        // same mesh, and reordering the draws below changes the data of every seed.
        reference::RandomFloats random(seed);
        bones.resize(kBoneCount);
        for (Matrix4x4f& bone : bones)
            random.Fill(bone.GetPtr(), 16);
        vertices.resize(static_cast<size_t>(vertexCount) * inStride);
        // The bound admits whole floats only, so the last copy ends inside the buffer even if the
        // stride were not a multiple of four.
        for (size_t i = 0; i + sizeof(float) <= vertices.size(); i += sizeof(float))
        {
            const float f = random.Next(-10, 10);
            std::memcpy(&vertices[i], &f, sizeof(f));
        }
        // All three influence forms are filled for every vertex, so one fixture can be skinned
        // with 1, 2 or 4 bones without being rebuilt.
        for (int v = 0; v < vertexCount; ++v)
        {
            one.push_back(random.NextInt(0, kBoneCount - 1));
            BoneInfluence2 i2;
            BoneInfluence i4;
            for (int b = 0; b < 2; ++b)
            {
                i2.weight[b] = random.Next(0, 1);
                i2.boneIndex[b] = random.NextInt(0, kBoneCount - 1);
            }
            for (int b = 0; b < 4; ++b)
            {
                i4.weight[b] = random.Next(0, 1);
                i4.boneIndex[b] = random.NextInt(0, kBoneCount - 1);
            }
            two.push_back(i2);
            four.push_back(i4);
        }
    }

    // Counted from the one-bone indices, which hold exactly one entry per vertex.
    int VertexCount() const { return static_cast<int>(one.size()); }

    const void* Influences(int bonesPerVertex) const
    {
        // The casts give the branches a common type. Any count other than 1 or 2 gets the
        // four-bone array.
        return bonesPerVertex == 1 ? static_cast<const void*>(one.data()) : bonesPerVertex == 2 ? static_cast<const void*>(two.data()) : four.data();
    }

    // The record over this source, with a copy of the bones it owns.
    SkinMeshInfo Record(int bonesPerVertex, bool normals, bool tangents, int outStride, int normalOffset, int tangentOffset, void* out) const
    {
        SkinMeshInfo info;
        // The matrix block belongs to the record, so each caller has to call Release on it. The
        // vertices and influences are only borrowed, so the fixture must outlive the record.
        info.AllocateBoneMatrices(kBoneCount);
        std::memcpy(info.skinMatrices, bones.data(), sizeof(Matrix4x4f) * kBoneCount);
        info.bonesPerVertex = bonesPerVertex;
        info.influences = Influences(bonesPerVertex);
        info.inVertices = vertices.data();
        info.outVertices = out;
        info.inStride = stride;
        info.outStride = outStride;
        // One offset serves both the source and the destination vertex, even where the two strides
        // differ.
        info.normalOffset = normalOffset;
        info.tangentOffset = tangentOffset;
        info.skinNormals = normals;
        info.skinTangents = tangents;
        info.vertexCount = VertexCount();
        return info;
    }

    // The vertex's blended matrix, from the reference.
    void Blend(int bonesPerVertex, int v, float* m) const
    {
        // The bones lie one after another in the vector, so the whole palette is read as one float
        // array with 16 floats per matrix: bone 3 starts at float 48.
        const float* b = bones[0].GetPtr();
        // A single bone has no weight, so its matrix is taken over unscaled. The other two forms
        // blend by weights that need not add up to 1.
        if (bonesPerVertex == 1)
            std::memcpy(m, b + 16 * one[v], 16 * sizeof(float));
        else if (bonesPerVertex == 2)
            reference::BlendBones(b, two[v].boneIndex, two[v].weight, 2, m);
        else
            reference::BlendBones(b, four[v].boneIndex, four[v].weight, 4, m);
    }

    // The destination the record should produce: `initial` bytes with the skinned channels
    // written (positions always; normals when asked; tangents only together with normals).
    std::vector<uint8_t> Expected(int bonesPerVertex, bool normals, bool tangents, int outStride, int normalOffset, int tangentOffset,
                                  const std::vector<uint8_t>& initial) const
    {
        // Starting from the bytes the destination held before makes the comparison cover gaps
        // between channels and bytes after the last vertex, not just the skinned values.
        std::vector<uint8_t> out = initial;
        for (int v = 0; v < VertexCount(); ++v)
        {
            float m[16], in[4], r[4];
            Blend(bonesPerVertex, v, m);
            const uint8_t* src = &vertices[static_cast<size_t>(v) * stride];
            uint8_t* dst = &out[static_cast<size_t>(v) * outStride];
            std::memcpy(in, src, 12);
            reference::SkinPoint(m, in, r);
            std::memcpy(dst, r, 12);
            // Leaves before the tangent step as well, which is how a request for tangents without
            // normals comes out as positions only.
            if (!normals)
                continue;
            std::memcpy(in, src + normalOffset, 12);
            reference::SkinDirection(m, in, r);
            std::memcpy(dst + normalOffset, r, 12);
            if (!tangents)
                continue;
            std::memcpy(in, src + tangentOffset, 16);
            reference::SkinDirection(m, in, r);
            std::memcpy(dst + tangentOffset, r, 12);
            // Copied from the source as raw bytes, past the matrix, so the expected w has the very
            // same bit pattern.
            std::memcpy(dst + tangentOffset + 12, src + tangentOffset + 12, 4); // w as it was
        }
        return out;
    }
};

// Vertex layouts the renderer hands over: the packed stream-0 layouts the vector path takes,
// streams with other channels between (which the generic kernels serve), and the odd requests.
struct LayoutCase
{
    const char* name;
    bool normals;
    bool tangents;
    int inStride;
    int outStride;
    // Byte offsets within a vertex, used for source and destination alike. They are 0 in the rows
    // where the channel is absent.
    int normalOffset;
    int tangentOffset;
    // Checked against the return value of DeformSkinnedMeshNeon, so a change in what that function
    // accepts has to be matched in the table below.
    bool vectorPath; // whether DeformSkinnedMeshNeon takes it
};

// The vector path takes a row only if both strides equal the sum of the requested channels: 12 for
// positions, 24 with normals, 40 with normals and a 16-byte tangent. The last two rows have stride
// 40 but ask for less than the vertex holds, so they are expected to be declined.
const LayoutCase kLayouts[] = {
    {"positions, packed", false, false, 12, 12, 0, 0, true},
    {"positions and normals, packed", true, false, 24, 24, 12, 0, true},
    {"positions, normals and tangents, packed", true, true, 40, 40, 12, 24, true},
    {"positions in a 20-byte vertex", false, false, 20, 20, 0, 0, false},
    {"positions, normals and tangents around texture coordinates", true, true, 48, 48, 20, 32, false},
    {"packed source into a wider destination", true, true, 40, 56, 12, 24, false},
    {"normals skinned in a stream that also holds tangents", true, false, 40, 40, 12, 24, false},
    {"tangents without normals: positions only", false, true, 40, 40, 12, 24, false},
};

enum class Path
{
    kDispatch,
    kGeneric,
    kVector,
};
const char* PathName(Path p)
{
    return p == Path::kDispatch ? "DeformSkinnedMesh" : p == Path::kGeneric ? "DeformSkinnedMeshGeneric" : "DeformSkinnedMeshNeon";
}

// Runs 8 layouts by 3 bone counts by 3 vertex counts by 3 paths, 216 cases in all, each with its
// own seed from 1001 up. The trace names the case, since a byte difference alone would not tell
// which one failed.
TEST(MeshSkinning, EveryKernelMatchesTheScalarReferenceOverEveryLayout)
{
    uint32_t seed = 1000;
    for (const LayoutCase& layout : kLayouts)
        for (int bones : {1, 2, 4})
            for (int vertexCount : {1, 2, 37})
                for (Path path : {Path::kDispatch, Path::kGeneric, Path::kVector})
                {
                    SCOPED_TRACE(testing::Message() << layout.name << ", " << bones << " bones, " << vertexCount << " vertices, " << PathName(path));
                    SkinFixture source(++seed, vertexCount, layout.inStride);
                    // Tangents of odd vertices are left-handed: w must come through untouched.
                    for (int v = 1; layout.tangents && v < vertexCount; v += 2)
                    {
                        // Replaces the random w that the fixture put there. The offset adds 12 to
                        // skip the tangent's x, y and z.
                        const float w = -1.0f;
                        std::memcpy(&source.vertices[v * layout.inStride + layout.tangentOffset + 12], &w, 4);
                    }
                    // One more vertex's worth of bytes: nothing may be written past the last vertex.
                    const std::vector<uint8_t> initial(static_cast<size_t>(vertexCount + 1) * layout.outStride, kUnwritten);
                    std::vector<uint8_t> out = initial;
                    SkinMeshInfo info = source.Record(bones, layout.normals, layout.tangents, layout.outStride, layout.normalOffset, layout.tangentOffset, out.data());
                    // Only the vector path can decline a record by its result here; for the other
                    // two this stays true and the full output is expected.
                    bool written = true;
                    if (path == Path::kDispatch)
                        EXPECT_TRUE(DeformSkinnedMesh(info));
                    else if (path == Path::kGeneric)
                        DeformSkinnedMeshGeneric(info);
                    else
                        written = DeformSkinnedMeshNeon(info);
                    // The matrices can go before the comparison, because Expected works from the
                    // fixture's own bones and not from the record's copy.
                    info.Release();

                    EXPECT_EQ(written, path != Path::kVector || layout.vectorPath);
                    // A declined record must leave the destination exactly as it was, so that a
                    // caller can still hand it to the generic kernels.
                    const std::vector<uint8_t> expected =
                        written ? source.Expected(bones, layout.normals, layout.tangents, layout.outStride, layout.normalOffset, layout.tangentOffset, initial)
                                : initial;
                    EXPECT_TRUE(BytesEqual(out, expected, layout.outStride));
                }
}

TEST(MeshSkinning, WeightsSummingToLessThanOneScaleTheWholeMatrix)
{
    // Four influences of one translating, rotating, scaling bone with weights summing to 0.9:
    // the blended matrix is 0.9 times the bone's, translation included, on both paths.
    Matrix4x4f bone;
    // A quaternion holds the sine and cosine of half the angle, hence 0.25 for a turn of 0.5 rad.
    bone.SetTRS(Vector3f(10, 20, 30), Quaternionf(0, 0, std::sin(0.25f), std::cos(0.25f)), Vector3f(2, 2, 2)); // 0.5 rad about z
    // All four influences name bone 0, so blending reduces to multiplying that one matrix by 0.4 +
    // 0.3 + 0.1 + 0.1 = 0.9.
    const BoneInfluence influence = {{0.4f, 0.3f, 0.1f, 0.1f}, {0, 0, 0, 0}};
    const Vector3f p(1, 2, 3), n(0, 1, 0);
    // The factor applies after the translation too. For z, that is (2 * 3 + 30) * 0.9 = 32.4,
    // where scaling only the rotated part would give 35.4.
    const Vector3f expectedPosition = bone.MultiplyPoint3(p) * 0.9f;
    const Vector3f expectedNormal = bone.MultiplyVector3(n) * 0.9f;
    // 24 bytes is exactly a position and a normal; 32 leaves 8 unused bytes behind them, which
    // makes the vertex not packed.
    for (int stride : {24, 32})
    {
        SCOPED_TRACE(stride == 24 ? "vector path" : "generic kernels");
        std::vector<float> in(stride / 4, 0.0f), out(stride / 4, 0.0f);
        std::memcpy(in.data(), &p, 12);
        // Float 3 is byte 12, the normalOffset set below.
        std::memcpy(in.data() + 3, &n, 12);
        SkinMeshInfo info;
        info.AllocateBoneMatrices(1);
        info.skinMatrices[0] = bone;
        info.bonesPerVertex = 4;
        info.influences = &influence;
        info.inVertices = in.data();
        info.outVertices = out.data();
        info.inStride = info.outStride = stride;
        info.normalOffset = 12;
        info.skinNormals = true;
        info.vertexCount = 1;
        EXPECT_TRUE(DeformSkinnedMesh(info));
        info.Release();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(out[i], expectedPosition[i], 1e-4f) << "position " << i;
            EXPECT_NEAR(out[3 + i], expectedNormal[i], 1e-5f) << "normal " << i;
        }
        // A unit normal times scale 2 times weight 0.9 has length 1.8; a renormalised one would
        // have length 1.
        EXPECT_NEAR(std::sqrt(out[3] * out[3] + out[4] * out[4] + out[5] * out[5]), 1.8f, 1e-5f) << "normal not renormalised";
    }
}

TEST(MeshSkinning, TangentHandednessSurvivesAMirroringBoneBitForBit)
{
    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(-1, 1, 1));
    // Negative zero and 0.5 are there to show that w is carried over as it is, not rebuilt from a
    // sign or multiplied by anything.
    const float handedness[] = {1.0f, -1.0f, -0.0f, 0.5f};
    const int count = 4;
    // The 4 bytes added by stride 44 follow the tangent, so the channel offsets stay the same and
    // only the packing is lost.
    for (int stride : {40, 44})
    {
        SCOPED_TRACE(stride == 40 ? "vector path" : "generic kernels");
        std::vector<float> in(count * stride / 4, 0.0f), out(count * stride / 4, 0.0f);
        // With one bone per vertex the influences are plain bone indices, here all 0 for the
        // single mirroring bone.
        std::vector<int32_t> influences(count, 0);
        for (int v = 0; v < count; ++v)
        {
            float* vertex = &in[v * stride / 4];
            // Position (1, 2, 3), normal (0, 0, 1), tangent (1, 0, 0) and its w: ten floats, the
            // full 40 bytes. Position and tangent both have x = 1, so the mirror must turn each
            // into -1.
            const float data[10] = {1, 2, 3, 0, 0, 1, 1, 0, 0, handedness[v]};
            std::memcpy(vertex, data, sizeof(data));
        }
        SkinMeshInfo info;
        info.AllocateBoneMatrices(1);
        info.skinMatrices[0] = mirror;
        info.bonesPerVertex = 1;
        info.influences = influences.data();
        info.inVertices = in.data();
        info.outVertices = out.data();
        info.inStride = info.outStride = stride;
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = info.skinTangents = true;
        info.vertexCount = count;
        EXPECT_TRUE(DeformSkinnedMesh(info));
        info.Release();
        for (int v = 0; v < count; ++v)
        {
            const float* vertex = &out[v * stride / 4];
            EXPECT_EQ(vertex[0], -1.0f) << "position mirrored";
            EXPECT_EQ(vertex[6], -1.0f) << "tangent mirrored";
            // Compared as bits because -0.0f == 0.0f is true for floats, so a lost sign on zero
            // would pass a plain comparison.
            uint32_t got, want;
            std::memcpy(&got, &vertex[9], 4);
            std::memcpy(&want, &handedness[v], 4);
            EXPECT_EQ(got, want) << "vertex " << v;
        }
    }
}

TEST(MeshSkinning, RecordsThatCannotBeSkinnedSafelyAreRefusedWithAMessage)
{
    // Each case breaks one rule of a record that is otherwise valid. A normal at 12 needs 24 bytes
    // and doesn't fit a destination stride of 20; a tangent at 28 needs 44 and doesn't fit 40. The
    // short-stride case switches normals and tangents off so that the position check is the one it
    // meets.
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing.
        void (*spoil)(SkinMeshInfo&);
        const char* message;
    } cases[] = {
        {"negative vertex count", [](SkinMeshInfo& i) { i.vertexCount = -3; }, "Skinning record with a negative vertex count was not skinned."},
        {"no source", [](SkinMeshInfo& i) { i.inVertices = nullptr; }, "Skinning record with no source or destination vertices was not skinned."},
        {"no destination", [](SkinMeshInfo& i) { i.outVertices = nullptr; }, "Skinning record with no source or destination vertices was not skinned."},
        {"no influences", [](SkinMeshInfo& i) { i.influences = nullptr; }, "Skinning record with no bone influences was not skinned."},
        {"no bones", [](SkinMeshInfo& i) { i.boneCount = 0; }, "Skinning record with no skin matrices was not skinned."},
        {"stride below a position", [](SkinMeshInfo& i) { i.inStride = 8; i.skinNormals = i.skinTangents = false; },
         "Skinning record with a vertex stride smaller than a position was not skinned."},
        {"normal past the destination stride", [](SkinMeshInfo& i) { i.outStride = 20; }, "Skinning record with a normal outside the vertex stride was not skinned."},
        {"negative normal offset", [](SkinMeshInfo& i) { i.normalOffset = -4; }, "Skinning record with a normal outside the vertex stride was not skinned."},
        {"tangent past the stride", [](SkinMeshInfo& i) { i.tangentOffset = 28; }, "Skinning record with a tangent outside the vertex stride was not skinned."},
    };
    const SkinFixture source(7, 3, 40);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out(3 * 40, kUnwritten);
        SkinMeshInfo info = source.Record(4, true, true, 40, 12, 24, out.data());
        // Keeps the allocated block reachable whatever a case does to the record; it is put back
        // before Release so that the block can be freed.
        Matrix4x4f* matrices = info.skinMatrices;
        c.spoil(info);
        // Created anew for each case, so messages of earlier cases don't enter the count.
        LogCapture log;
        EXPECT_FALSE(DeformSkinnedMesh(info));
        // The job entry point reports the same refusal as 0, where a skinned or empty record gives
        // 1.
        EXPECT_EQ(SkinMeshJob(&info), 0);
        // Two, because the direct call and the job each log the message once.
        EXPECT_EQ(log.CountContaining(c.message), 2u);
        EXPECT_TRUE(BytesEqual(out, std::vector<uint8_t>(out.size(), kUnwritten), 40)) << "nothing written";
        info.skinMatrices = matrices;
        info.Release();
    }
}

TEST(MeshSkinning, EmptyRecordsAndUnsupportedBoneCountsWriteNothingAndSayNothing)
{
    const SkinFixture source(8, 4, 24);
    // One capture spans all the calls in this test, so the count at the end covers every path and
    // the empty record.
    LogCapture log;
    for (int bones : {0, 3, 5})
    {
        SCOPED_TRACE(bones);
        std::vector<uint8_t> out(4 * 24, kUnwritten);
        // Built as a valid four-bone record and changed afterwards, so the influences pointer is
        // set and the bone count is the only unusual thing about it.
        SkinMeshInfo info = source.Record(4, true, false, 24, 12, 0, out.data());
        info.bonesPerVertex = bones;
        // True although nothing is skinned: an unsupported bone count is treated as nothing to do,
        // unlike the refused records in the test above.
        EXPECT_TRUE(DeformSkinnedMesh(info));
        EXPECT_TRUE(DeformSkinnedMeshNeon(info)) << "the vector path does not decline them";
        DeformSkinnedMeshGeneric(info);
        info.Release();
        EXPECT_TRUE(BytesEqual(out, std::vector<uint8_t>(out.size(), kUnwritten), 24));
    }
    // Its pointers are never set, yet it is accepted, so a vertex count of zero has to be dealt
    // with before missing vertices are refused.
    SkinMeshInfo empty;
    EXPECT_TRUE(DeformSkinnedMesh(empty)) << "no vertices, nothing to point at";
    EXPECT_EQ(SkinMeshJob(&empty), 1);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(MeshSkinning, RecordOwnsAlignedSkinMatricesUntilReleased)
{
    SkinMeshInfo info;
    // Set to a nonzero value so that the check after Clear can show it was reset.
    info.vertexCount = 5;
    info.AllocateBoneMatrices(3);
    ASSERT_NE(info.skinMatrices, nullptr);
    EXPECT_EQ(info.boneCount, 3);
    // The block has to start on a 64-byte boundary, the size of one matrix of 16 floats. The
    // larger second allocation is held to the same rule.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.skinMatrices) % 64, 0u);
    info.AllocateBoneMatrices(40); // the first block is freed, not leaked (the leak check sees it)
    EXPECT_EQ(info.boneCount, 40);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.skinMatrices) % 64, 0u);
    info.Release();
    EXPECT_EQ(info.skinMatrices, nullptr);
    info.Release(); // twice is harmless
    info.Clear();
    EXPECT_EQ(info.vertexCount, 0);
    EXPECT_EQ(info.boneCount, 0);
}

// [SECTION] Smooth normals

struct NormalsFixture
{
    std::vector<Vector3f> positions;
    std::vector<uint32_t> triangles;
    // Normals interleaved in a 32-byte vertex (at byte 8) among bytes that must stay untouched.
    std::vector<uint8_t> vertices;

    // The buffer size is read from the member, because p has already been moved from. This relies
    // on positions being declared before vertices, as members are initialised in declaration
    // order.
    NormalsFixture(std::vector<Vector3f> p, std::vector<uint32_t> t) : positions(std::move(p)), triangles(std::move(t)), vertices(positions.size() * 32, kUnwritten) {}

    StrideIterator Compute()
    {
        // The iterator starts at byte 8 and steps 32 bytes, so normal v occupies bytes 8 to 19 of
        // its vertex.
        StrideIterator normals{vertices.data() + 8, 32};
        // Positions are read tightly packed, so source and destination use different strides. The
        // call moves normals forward as it writes, and the moved iterator is what gets returned.
        ComputeSmoothNormals(StrideIterator{reinterpret_cast<const uint8_t*>(positions.data()), sizeof(Vector3f)}, triangles.data(),
                             static_cast<int>(positions.size()), static_cast<int>(triangles.size() / 3), normals);
        return normals;
    }
    Vector3f Normal(size_t v) const
    {
        Vector3f n;
        // Copied out because the storage is a byte array, not an array of vectors.
        std::memcpy(&n, &vertices[v * 32 + 8], sizeof(n));
        return n;
    }
};

void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST(MeshSkinning, SmoothNormalsWeighTrianglesByAreaAndLeaveTheRestOfTheVertexAlone)
{
    // Triangle A (0, 1, 2) in the xy plane has twice the area of triangle B (0, 2, 3) in the yz
    // plane: their face normals (0, 0, 4) and (2, 0, 0) add up on the shared vertices 0 and 2.
    NormalsFixture mesh({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {5, 5, 5}}, {0, 1, 2, 0, 2, 3});
    const StrideIterator end = mesh.Compute();
    // Five normals at 32 bytes each, from byte 8, put the iterator at byte 168.
    EXPECT_EQ(end.pointer, mesh.vertices.data() + 8 + 5 * 32) << "left just past the last normal";
    const double length = std::sqrt(2.0 * 2.0 + 4.0 * 4.0);
    // The sum (2, 0, 4) over its length of about 4.472 gives roughly (0.447, 0, 0.894). With equal
    // weights for both triangles x and z would be the same.
    const Vector3f shared(static_cast<float>(2 / length), 0, static_cast<float>(4 / length));
    ExpectVectorNear(mesh.Normal(0), shared);
    ExpectVectorNear(mesh.Normal(1), Vector3f(0, 0, 1));
    ExpectVectorNear(mesh.Normal(2), shared);
    ExpectVectorNear(mesh.Normal(3), Vector3f(1, 0, 0));
    EXPECT_EQ(mesh.Normal(4), Vector3f(0, 0, 0)) << "a vertex of no triangle keeps a zero normal";
    // Checks all the bytes before the normal, the two right after it and the last of the vertex; 8
    // to 19 are left out because the normal is there.
    for (size_t v = 0; v < mesh.positions.size(); ++v)
        for (size_t b : {0, 1, 2, 3, 4, 5, 6, 7, 20, 21, 31})
            ASSERT_EQ(mesh.vertices[v * 32 + b], kUnwritten) << "vertex " << v << " byte " << b;
}

TEST(MeshSkinning, SmoothNormalsIgnoreDegenerateAndOutOfRangeTriangles)
{
    // Triangle 0 is real; triangle 1 is degenerate (collinear) through vertex 0; triangle 2 names
    // a vertex past the count and is skipped.
    NormalsFixture mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 0, 3, 4, 1, 2, 9});
    mesh.Compute();
    // Vertices 0, 3 and 4 lie on the x axis, so the cross product of that triangle's edges is zero
    // and only triangle 0 counts.
    EXPECT_EQ(mesh.Normal(0), Vector3f(0, 0, 1)) << "the degenerate triangle added nothing";
    // Vertex 1 is also named by the triangle with index 9. That triangle is dropped whole,
    // including its valid corners.
    EXPECT_EQ(mesh.Normal(1), Vector3f(0, 0, 1));
    // Vertices 3 and 4 belong to the degenerate triangle only; their zero sum must stay zero
    // instead of being divided by its length.
    EXPECT_EQ(mesh.Normal(3), Vector3f(0, 0, 0));
    EXPECT_EQ(mesh.Normal(4), Vector3f(0, 0, 0));
}

// [SECTION] Jobs on the scheduler's workers

TEST(MeshSkinning, JobsSkinOnTheWorkerThreadsInParallelAsTheirOwnRecordsSay)
{
    // Several meshes, one job each, as the graphics device's skinning pass submits them; the
    // main thread does not wait until the workers have finished every job.
    JobScheduler scheduler(3, JobScheduler::kDefaultGroupCount, -1);
    // The poll below depends on workers, because the main thread runs no jobs while it waits
    // there.
    ASSERT_EQ(scheduler.GetWorkerCount(), 3);
    const int kMeshes = 12;
    std::vector<SkinFixture> sources;
    std::vector<std::vector<uint8_t>> outputs;
    // Sized up front and never grown, since the submitted jobs keep pointers to the elements of
    // records and results.
    std::vector<SkinMeshInfo> records(kMeshes);
    // -1 tells a job that never ran from one that refused its record (0) or succeeded (1).
    std::vector<int32_t> results(kMeshes, -1);
    // Sources and outputs are completed in a loop of their own, so neither vector grows once a
    // record points into it. Vertex counts run from 97 to 108, giving each job a different amount
    // of work.
    for (int m = 0; m < kMeshes; ++m)
    {
        sources.emplace_back(500 + m, 97 + m, 40);
        outputs.emplace_back(static_cast<size_t>(97 + m) * 40, kUnwritten);
    }
    // Reserves all twelve jobs at once, so the group's active count starts at 13.
    const int group = scheduler.BeginGroup(kMeshes);
    ASSERT_NE(group, -1);
    for (int m = 0; m < kMeshes; ++m)
    {
        // Bone counts go 1, 2, 4, 1 and so on with m. The record must be complete before it is
        // submitted, as a worker may start on it at once.
        records[m] = sources[m].Record(m % 3 == 0 ? 1 : m % 3 == 1 ? 2 : 4, true, true, 40, 12, 24, outputs[m].data());
        ASSERT_TRUE(scheduler.SubmitJob(group, SkinMeshJob, &records[m], &results[m]));
    }
    // Bounds the poll, so jobs that never finish fail the check below instead of spinning forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The count reaches 1 when all reserved jobs have finished; the remaining 1 is the group's
    // own. Polling it, instead of calling WaitForGroup straight away, shows that the workers
    // needed no help from the main thread.
    while (JobSchedulerTestAccess::ActiveCount(scheduler, group) != 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(JobSchedulerTestAccess::ActiveCount(scheduler, group), 1) << "the workers finished every job";
    ASSERT_TRUE(scheduler.WaitForGroup(group));
    for (int m = 0; m < kMeshes; ++m)
    {
        SCOPED_TRACE(m);
        // Released only after the group has been waited for, since a running job still reads the
        // matrices.
        records[m].Release();
        EXPECT_EQ(results[m], 1);
        // The bone count has to follow the same pattern in m as the records above.
        const std::vector<uint8_t> expected =
            sources[m].Expected(m % 3 == 0 ? 1 : m % 3 == 1 ? 2 : 4, true, true, 40, 12, 24, std::vector<uint8_t>(outputs[m].size(), kUnwritten));
        EXPECT_TRUE(BytesEqual(outputs[m], expected, 40));
    }
}
} // namespace
