/*
 * Runs the vertex transform kernels over random interleaved vertices and compares their packed
 * output byte for byte with a plain reference. A Layout supplies the offsets for building the
 * input, computing the reference and calling the kernel, so these three steps agree on where each
 * attribute lies. The last two tests check the unused table slots and a pure translation, where
 * only positions may change.
 */
#include "Runtime/Math/TransformVertexKernels.h"
#include "tests/Runtime/Math/MathTestSupport.h"

#include <cstdint>
#include <vector>

namespace
{

// Pairs a kernel table with the scalar functions for the same attributes. Index w in both arrays
// stands for a copied block of w * 4 bytes, so index 5 copies 20 bytes.
struct Family
{
    const char* name;
    bool normal, tangent;
    const TransformVerticesFunc* table;
    TransformVerticesFunc scalar[6];
};

// The scalar lists must stay in ascending copy size, because the test picks both forms with one
// index and builds a single layout for them.
const Family kFamilies[] = {
    {"Position", false, false, TransformVertexKernelsPosition,
     {TransformVerticesVfpPositionCopy0, TransformVerticesVfpPositionCopy4, TransformVerticesVfpPositionCopy8,
      TransformVerticesVfpPositionCopy12, TransformVerticesVfpPositionCopy16, TransformVerticesVfpPositionCopy20}},
    {"PositionNormal", true, false, TransformVertexKernelsPositionNormal,
     {TransformVerticesVfpPositionNormalCopy0, TransformVerticesVfpPositionNormalCopy4, TransformVerticesVfpPositionNormalCopy8,
      TransformVerticesVfpPositionNormalCopy12, TransformVerticesVfpPositionNormalCopy16, TransformVerticesVfpPositionNormalCopy20}},
    {"PositionNormalTangent", true, true, TransformVertexKernelsPositionNormalTangent,
     {TransformVerticesVfpPositionNormalTangentCopy0, TransformVerticesVfpPositionNormalTangentCopy4,
      TransformVerticesVfpPositionNormalTangentCopy8, TransformVerticesVfpPositionNormalTangentCopy12,
      TransformVerticesVfpPositionNormalTangentCopy16, TransformVerticesVfpPositionNormalTangentCopy20}},
};

// Interleaved input: position, [normal], copied block, [tangent], then `padding` spare bytes.
struct Layout
{
    bool normal, tangent;
    size_t copyBytes, padding;
    // With normal, tangent, 20 copied bytes and 4 of padding, the block starts at 24, the tangent
    // at 44, the stride is 64 and an output vertex takes 60 bytes.
    size_t CopyOffset() const { return normal ? 24 : 12; }
    // Without a tangent this is simply the end of the copied block; RunKernel passes it to the
    // kernel all the same.
    size_t TangentOffset() const { return CopyOffset() + copyBytes; }
    size_t Stride() const { return TangentOffset() + (tangent ? 16 : 0) + padding; }
    // Padding is left out because the output is packed, while the copied block and the tangent
    // keep their input order.
    size_t OutputSize() const { return 12 + (normal ? 12 : 0) + copyBytes + (tangent ? 16 : 0); }
};

std::vector<uint8_t> MakeVertices(reference::RandomFloats& random, const Layout& layout, size_t count)
{
    std::vector<uint8_t> data(layout.Stride() * count);
    for (size_t v = 0; v < count; ++v)
    {
        uint8_t* vertex = &data[v * layout.Stride()];
        float f[3 + 3 + 4];
        // Ten floats are drawn whatever the layout: position in 0 to 2, normal in 3 to 5, tangent
        // in 6 to 9. Position and normal are adjacent, so one copy of 24 bytes covers both.
        random.Fill(f, 10, -10, 10);
        // Alternating signs reveal a kernel that writes a constant handedness or takes it from the
        // wrong vertex.
        f[9] = v % 2 ? -1.0F : 1.0F; // tangent handedness
        std::memcpy(vertex, f, layout.normal ? 24 : 12);
        for (size_t b = 0; b < layout.copyBytes; ++b)
            vertex[layout.CopyOffset() + b] = static_cast<uint8_t>(random.NextInt(0, 255));
        if (layout.tangent)
            std::memcpy(vertex + layout.TangentOffset(), f + 6, 16);
    }
    return data;
}

// Appends the attributes in output order, so the result has exactly OutputSize() * count bytes and
// is empty for no vertices.
std::vector<uint8_t> ReferenceTransform(const Matrix4x4f& m, const Layout& layout, const std::vector<uint8_t>& data, size_t count)
{
    std::vector<uint8_t> out;
    for (size_t v = 0; v < count; ++v)
    {
        const uint8_t* vertex = &data[v * layout.Stride()];
        float in[4], r[4];
        std::memcpy(in, vertex, 12);
        reference::TransformPoint(m.GetPtr(), in, r);
        out.insert(out.end(), reinterpret_cast<uint8_t*>(r), reinterpret_cast<uint8_t*>(r) + 12);
        if (layout.normal)
        {
            std::memcpy(in, vertex + 12, 12);
            reference::SkinDirection(m.GetPtr(), in, r);
            out.insert(out.end(), reinterpret_cast<uint8_t*>(r), reinterpret_cast<uint8_t*>(r) + 12);
        }
        out.insert(out.end(), vertex + layout.CopyOffset(), vertex + layout.CopyOffset() + layout.copyBytes);
        if (layout.tangent)
        {
            std::memcpy(in, vertex + layout.TangentOffset(), 16);
            reference::SkinDirection(m.GetPtr(), in, r);
            // Handedness passes through untransformed, replacing whatever the fourth element held.
            r[3] = in[3];
            out.insert(out.end(), reinterpret_cast<uint8_t*>(r), reinterpret_cast<uint8_t*>(r) + 16);
        }
    }
    return out;
}

std::vector<uint8_t> RunKernel(TransformVerticesFunc kernel, const Matrix4x4f& m, const Layout& layout, const std::vector<uint8_t>& data, size_t count)
{
    // Exact-size output plus a sentinel tail that must survive.
    std::vector<uint8_t> out(layout.OutputSize() * count + 16, kSentinelByte);
    // No vertices: an empty vector has no storage, and offsets from a null pointer are undefined.
    static const uint8_t kNoVertices[64] = {};
    // With a count of zero, begin and end coincide. The largest offset formed is 24 + 20 = 44,
    // which stays inside the 64 bytes.
    const uint8_t* base = data.empty() ? kNoVertices : data.data();
    kernel(base, base + layout.Stride() * count, base + layout.CopyOffset(), m.GetPtr(), out.data(), layout.Stride(),
           base + layout.TangentOffset());
    return out;
}

::testing::AssertionResult BytesEqualWithSentinel(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected)
{
    // Indexing actual by the expected length relies on RunKernel having allocated at least that
    // many bytes.
    for (size_t i = 0; i < expected.size(); ++i)
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure() << "first difference at byte " << i << " (vertex byte " << i % 64 << ")";
    for (size_t i = expected.size(); i < actual.size(); ++i)
        if (actual[i] != kSentinelByte)
            return ::testing::AssertionFailure() << "byte " << i - expected.size() << " past the output was written";
    return ::testing::AssertionSuccess();
}

TEST(TransformVertexKernels, EveryKernelMatchesScalarReference)
{
    reference::RandomFloats random(30);
    // Gives 3 * 6 * 2 * 4 = 144 cases, each run in both forms against one expected result, so the
    // two forms must also agree bit for bit.
    for (const Family& family : kFamilies)
        for (size_t words = 0; words < 6; ++words)
            for (size_t padding : {size_t(0), size_t(12)})
                for (size_t count : {size_t(0), size_t(1), size_t(3), size_t(50)})
                {
                    SCOPED_TRACE(testing::Message() << family.name << " copy " << words * 4 << " padding " << padding << " count " << count);
                    const Layout layout{family.normal, family.tangent, words * 4, padding};
                    // Fatal on purpose, since the pointer is called a few lines further on.
                    ASSERT_NE(family.table[words], nullptr);
                    const Matrix4x4f m = RandomMatrix(random);
                    // Exactly sized input, so reading past the last vertex shows under the sanitizers.
                    const std::vector<uint8_t> data = MakeVertices(random, layout, count);
                    const std::vector<uint8_t> expected = ReferenceTransform(m, layout, data, count);
                    EXPECT_TRUE(BytesEqualWithSentinel(RunKernel(family.table[words], m, layout, data, count), expected)) << "vector form";
                    EXPECT_TRUE(BytesEqualWithSentinel(RunKernel(family.scalar[words], m, layout, data, count), expected)) << "scalar form";
                }
}

TEST(TransformVertexKernels, TablesHaveSixEntriesThenEmpty)
{
    for (const Family& family : kFamilies)
    {
        SCOPED_TRACE(family.name);
        // Slots 6 and 7 would stand for 24 and 28 copied bytes. They must exist and be null in
        // each table.
        EXPECT_EQ(family.table[6], nullptr);
        EXPECT_EQ(family.table[7], nullptr);
    }
    EXPECT_EQ(TransformVertexKernelsPositionNormalTangent[5], &TransformVerticesNeonPositionNormalTangentCopy20);
}

TEST(TransformVertexKernels, TranslationMovesPositionsOnly)
{
    reference::RandomFloats random(31);
    Matrix4x4f m;
    m.SetTranslate(Vector3f(5, -6, 7));
    // Input stride is 64 and output stride 60, but inside a vertex the offsets 12, 24 and 44 hold
    // for both, as only the trailing padding is dropped.
    const Layout layout{true, true, 20, 4};
    const size_t count = 9;
    const std::vector<uint8_t> data = MakeVertices(random, layout, count);
    const std::vector<uint8_t> out = RunKernel(TransformVertexKernelsPositionNormalTangent[5], m, layout, data, count);
    for (size_t v = 0; v < count; ++v)
    {
        SCOPED_TRACE(v);
        const uint8_t* in = &data[v * layout.Stride()];
        const uint8_t* o = &out[v * layout.OutputSize()];
        float pIn[3], pOut[3];
        std::memcpy(pIn, in, 12);
        std::memcpy(pOut, o, 12);
        const float moved[3] = {pIn[0] + 5, pIn[1] - 6, pIn[2] + 7};
        EXPECT_TRUE(FloatsNear(pOut, moved, 3, 1e-5F));
        // Exact comparison works for directions because the matrix only translates; the tangent's
        // 16 bytes include its handedness.
        EXPECT_EQ(std::memcmp(o + 12, in + 12, 12), 0) << "normal";
        EXPECT_EQ(std::memcmp(o + 24, in + 24, 20), 0) << "copied block";
        EXPECT_EQ(std::memcmp(o + 44, in + 44, 16), 0) << "tangent";
    }
}
} // namespace
