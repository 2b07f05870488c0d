// Fuzz target: the stored forms of mesh compression, the compressed mesh and the compressed
// rotation curve, read as asset files hold them and decompressed. Input: see
// CompressedMeshFuzzInput.h.
//
// Whatever the bytes, a mesh that decompresses has every index inside its vertices and every
// channel one entry per vertex; what decompressed compresses again and decompresses to the same
// counts. A curve that decompresses has one key per stored time, and compresses and decompresses
// again to the same key count.
#include "tests/Fuzz/CompressedMeshFuzzInput.h"
#include "tests/Fuzz/FuzzSupport.h"

#include "Runtime/Filters/Mesh/Compression/CompressedAnimationCurve.h"
#include "Runtime/Filters/Mesh/Compression/CompressedMesh.h"
#include "Runtime/Utilities/Logging/Logging.h"

namespace
{
    void Quiet(const char*, const char*, LogType) {}

    void CheckMesh(const MeshArrays& mesh)
    {
        const size_t n = mesh.vertices.size();
        for (uint16_t index : mesh.indices)
            MIREL_FUZZ_CHECK(index < n, "index %u with %zu vertices", index, n);
        const size_t sizes[] = {mesh.normals.size(), mesh.tangents.size(), mesh.uv0.size(), mesh.uv1.size(), mesh.colors.size(), mesh.skin.size()};
        for (size_t size : sizes)
            MIREL_FUZZ_CHECK(size == 0 || size == n, "a channel of %zu entries with %zu vertices", size, n);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogCallback(Quiet, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int mode = data[0] % 4;
    if (mode == 0)
    {
        CompressedAnimationCurve compressed;
        CompressedMeshFuzz::Read(data + 1, size - 1, compressed);
        QuaternionCurve curve;
        if (!compressed.DecompressQuaternionCurve(curve))
            return 0;
        const AnimationCurveQuat::KeyframeContainer& keys = curve.curve.GetKeys();
        MIREL_FUZZ_CHECK(keys.size() == compressed.m_Times.GetNumItems(), "%zu keys from %u times", keys.size(), compressed.m_Times.GetNumItems());
        CompressedAnimationCurve again;
        again.CompressQuaternionCurve(curve);
        MIREL_FUZZ_CHECK(again.m_PreInfinity == compressed.m_PreInfinity && again.m_PostInfinity == compressed.m_PostInfinity,
                         "wrap fields %d %d came back as %d %d", compressed.m_PreInfinity, compressed.m_PostInfinity, again.m_PreInfinity,
                         again.m_PostInfinity);
        QuaternionCurve back;
        MIREL_FUZZ_CHECK(again.DecompressQuaternionCurve(back), "a re-compressed curve is refused");
        MIREL_FUZZ_CHECK(back.curve.GetKeys().size() == keys.size(), "%zu keys after re-compression, %zu before", back.curve.GetKeys().size(),
                         keys.size());
        // Loaded keys are evaluated as clips sample them: in and around their range, in both
        // directions (the look-ahead and the rewind of the segment search), never past the keys.
        if (!keys.empty())
        {
            float begin, end;
            curve.curve.GetRange(begin, end);
            const float times[] = {begin, end, 0.5f * (begin + end), begin - 1.0f, end + 1.0f, 0.25f * begin + 0.75f * end, begin, -1e30f, 1e30f};
            for (float t : times)
                (void)curve.curve.EvaluateClamped(t);
            (void)curve.curve.EvaluateUncached(0.5f * (begin + end));
        }
        return 0;
    }

    CompressedMesh compressed;
    CompressedMeshFuzz::Read(data + 1, size - 1, compressed);
    MeshArrays mesh;
    if (!compressed.Decompress(mesh))
    {
        MIREL_FUZZ_CHECK(mesh.vertices.empty() && mesh.indices.empty(), "a refused mesh was changed");
        return 0;
    }
    CheckMesh(mesh);

    CompressedMesh again;
    again.Compress(mesh, mode);
    MeshArrays back;
    MIREL_FUZZ_CHECK(again.Decompress(back), "a re-compressed mesh is refused");
    CheckMesh(back);
    MIREL_FUZZ_CHECK(back.vertices.size() == mesh.vertices.size() && back.indices == mesh.indices, "re-compression changed %zu vertices to %zu",
                     mesh.vertices.size(), back.vertices.size());
    return 0;
}
